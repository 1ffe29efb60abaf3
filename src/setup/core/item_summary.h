#pragma once

#include "project/records.h"

#include <string>
#include <vector>

// Writes the item report (.itm): the project's counts, then for every item
// its type, correct option, options with codes, weights and frequencies,
// and omitted count. The counts are the scale's numSubjects and the sizes of
// the arrays; the options of the items stand consecutively, item after
// item. False, with nothing written, when the file cannot be created.
bool writeItemSummary(const std::string& reportPath, const QVScale& scale,
                      const std::vector<QVItems>& items, const std::vector<QVOptions>& options);

// The report's text, as written by writeItemSummary.
std::string formatItemSummary(const QVScale& scale, const std::vector<QVItems>& items,
                              const std::vector<QVOptions>& options);
