#pragma once

#include "compare/core/dif_statistics.h"
#include "project/records.h"

#include <ostream>
#include <span>
#include <string>

// Writes the DIF table: the two titles and a heading, then a block for the
// reference group's composite DIF and one for each focal group with its DIF
// and standard errors. Every block is laid out by the reference items (their
// option counts, types and correct options). Lines end in "\n", the last one
// too; numbers are written in the "C" locale whatever the stream's.
void writeDifTable(std::ostream& out, const std::string& title1, const std::string& title2,
                   std::span<const QVItems> referenceItems, const DifStatistics& statistics);
