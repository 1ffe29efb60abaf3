#pragma once

#include "plots/core/axes.h"
#include "project/plot_layout.h"
#include "project/records.h"

#include <cstddef>
#include <cstdint>
#include <ostream>
#include <span>

// The pages of the plot command file (.qvw) of an analysed project, six
// graphs to a page under the project's titles: the option curves of every
// item, then every item's expected score with its error bars, then one page
// of the test-level curves.

// Whether the options of every item, its numItemOptions consecutive options
// from its first itemOptionIndex entry, lie in an option array of this size.
bool itemOptionsLieInArray(std::span<const QVItems> items, std::size_t numOptions);

// Room enough, as a rule, for the pages of these items over this many points: for reserving
// the buffer that the pages are written to.
std::size_t plotFilePagesSizeHint(std::span<const QVItems> items, std::size_t numEvalPoints);

// Writes every page for the display variable whose horizontal axis is axis,
// over the evaluation points of axis.xValues, with the page layout of the
// plot-file settings. The records must pass itemOptionsLieInArray.
void writePlotFilePages(const QVScale& scale, std::span<const QVItems> items,
                        std::span<const QVOptions> options, int32_t displayVariable,
                        const TraitAxis& axis, const pagespec& layout, std::ostream& out);
