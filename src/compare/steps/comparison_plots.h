#pragma once

#include "compare/core/dif_statistics.h"
#include "platform/canvas.h"
#include "plots/core/axes.h"
#include "project/plot_layout.h"
#include "project/records.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

// One compared project as the Compare step holds it.
struct ComparedGroup {
    QVScale scale;
    std::vector<QVItems> items;
    std::vector<QVOptions> options;
    // The first option of each item in options; -1 for an item whose options are not all
    // there.
    std::vector<int32_t> optionStarts;
    std::string label; // at most 8 characters

    // The options of item j; none for an item without a start.
    std::span<const QVOptions> itemOptions(int32_t item) const;
};

// What the comparison plots show: the groups, the reference group first, and their DIF
// statistics, over the reference group's evaluation points.
struct Comparison {
    std::vector<ComparedGroup> groups;
    DifStatistics statistics;
    int32_t numEvalPoints = 0;

    int32_t numGroups() const { return static_cast<int32_t>(groups.size()); }
    int32_t numItems() const { return static_cast<int32_t>(groups.front().items.size()); }
    // The number of options of reference item j, by which the plots of every group are laid
    // out.
    int32_t referenceOptionCount(int32_t item) const { return statistics.numOptionSlots(item); }
};

enum class PlotMedium { screen, printer };

// Each routine draws one comparison plot with the layout of its medium. On the screen: the
// heading, the axes, the curves and the plot's own texts and lines, the window cleared by the
// caller; on a printer page, started and ended by the caller: the same through
// drawPrinterPlot, with the printed texts and lines of the plot.

// Option `option` of reference item `item` against the option of every focal group with the
// same response character, over each group's own grid for the display variable, with the
// focal groups' DIF beside the plot (below it on paper).
void drawOptionComparison(qvp::Canvas& canvas, const pagespec& layout, PlotMedium medium,
                          const Comparison& comparison, const TraitAxis& axis,
                          int32_t displayVariable, int32_t item, int32_t option);

// The expected score of item `item` in every group with the composite DIF of its first option.
void drawItemComparison(qvp::Canvas& canvas, const pagespec& layout, PlotMedium medium,
                        const Comparison& comparison, const TraitAxis& axis,
                        int32_t displayVariable, int32_t item);

// The score density of every group over the reference group's grid.
void drawDensityComparison(qvp::Canvas& canvas, const pagespec& layout, PlotMedium medium,
                           const Comparison& comparison, const TraitAxis& axis);

// The expected scores of group `group` (up) against those of group `against` (across) on the
// expected score axis, with the score quantiles of both and the diagonal.
void drawScoreComparison(qvp::Canvas& canvas, const pagespec& layout, PlotMedium medium,
                         const Comparison& comparison, const TraitAxis& scoreAxis, int32_t group,
                         int32_t against);
