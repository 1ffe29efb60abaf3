/*
 * Writes the plot command pages of an analysed project through the page-writing calls of the plot
 * command file. Each page opens with the page header and the title graph and closes with a page
 * end. writePlotFilePages bundles the records, axis, layout and stream into one PlotFile, then
 * writes the option-curve pages, the expected item score pages and the single summary page, in
 * that order. The first two share itemPages, which puts one graph per item into a grid of two rows
 * and three columns. Every curve is cut to points() evaluation points.
 */
#include "plots/core/plot_file_pages.h"

#include "plots/core/plot_command_file.h"
#include "plots/core/test_curves.h"
#include "project/limits.h"

#include <algorithm>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr int32_t columnsPerRow = 3;
constexpr int32_t graphsPerPage = 2 * columnsPerRow;
constexpr std::string_view itemCaption = "Item ";
constexpr int32_t solid = 0;
constexpr int32_t dashed = 1;

// The fixed axis of probabilities: 0 to 1 in steps of 0.2.
AxisTicks probabilityTicks() {
    // The division is done in double before narrowing to float, so i / 5.0 gives 0, 0.2, 0.4, 0.6,
    // 0.8 and 1 for i from 0 to 5.
    AxisTicks ticks;
    ticks.count = 6;
    ticks.decimals = 1;
    for (int32_t i = 0; i < ticks.count; ++i) {
        ticks.values[static_cast<std::size_t>(i)] = static_cast<float>(i / 5.0);
    }
    return ticks;
}

// Only the first ticks.count values are passed on, and the span views the ticks' own storage, so
// ticks must outlive the returned axis.
PlotGraphAxis graphAxis(const AxisTicks& ticks, std::string_view label) {
    return {std::span<const float>(ticks.values.data(), static_cast<std::size_t>(ticks.count)),
            ticks.decimals, label};
}

// What every graph of the file shares: the records, the horizontal axis and
// the page layout.
struct PlotFile {
    // These are references and spans, so a PlotFile must not outlive the records, axis, layout and
    // stream it was built from.
    const QVScale& scale;
    std::span<const QVItems> items;
    std::span<const QVOptions> options;
    const TraitAxis& axis;
    const pagespec& layout;
    std::ostream& out;

    // The records hold no more points than this.
    std::size_t points() const {
        // When the axis holds fewer x values than the limit, that smaller count wins: 40 x values
        // under a larger limit give 40 points.
        return std::min(axis.xValues.size(), static_cast<std::size_t>(limits::maxEvalPoints));
    }
    std::span<const float> xValues() const {
        return std::span<const float>(axis.xValues).first(points());
    }

    void beginPage() const {
        writePlotPageHeader(layout, out);
        writePlotTitleGraph(scale.title1, scale.title2, out);
    }

    void graph(int32_t index, const AxisTicks& yTicks, std::string_view yLabel,
               const PlotGraphCurves& curves, int32_t row, int32_t column, bool errorBars) const {
        // The horizontal axis always comes from the trait axis, together with its reference marks;
        // only the vertical axis changes from graph to graph.
        writePlotGraph(itemCaption, index, items, graphAxis(axis.ticks, axis.caption),
                       graphAxis(yTicks, yLabel), axis.referenceMarks, curves, row, column,
                       errorBars, out);
    }

    // One graph of a single solid curve.
    void singleCurveGraph(int32_t index, const AxisTicks& yTicks, std::string_view yLabel,
                          std::span<const float> values, int32_t row, int32_t column,
                          bool errorBars) const {
        // There is one kind for the one curve, and labels is a single blank, one character for
        // that curve.
        static constexpr int32_t kinds[] = {solid};
        graph(index, yTicks, yLabel,
              {.xValues = xValues(), .count = 1, .values = values, .kinds = kinds, .labels = " "},
              row, column, errorBars);
    }

    // One graph per item, six to a page in two rows of three; the last page
    // ends after the last item wherever it stands.
    void itemPages(
        const std::function<void(int32_t item, int32_t row, int32_t column)>& itemGraph) const {
        const auto count = static_cast<int32_t>(items.size());
        for (int32_t i = 0; i < count; ++i) {
            // With 8 items, items 0 to 5 fill the first page, and item 4 sits in cell 4, which is
            // row 1, column 1. Item 6 opens a second page, and item 7, being the last, closes it
            // after two graphs. With no items, no page is written.
            const int32_t cell = i % graphsPerPage;
            if (cell == 0) {
                beginPage();
            }
            itemGraph(i, cell / columnsPerRow, cell % columnsPerRow);
            if (cell == graphsPerPage - 1 || i == count - 1) {
                writePlotPageEnd(out);
            }
        }
    }
};

void writeOptionPages(const PlotFile& file) {
    const AxisTicks yTicks = probabilityTicks();
    const std::size_t n = file.points();
    std::vector<float> values;
    std::vector<int32_t> kinds;
    std::string labels;
    // The buffers are reused from item to item and cleared at the start of each, so nothing may
    // keep them past the graph call.
    file.itemPages([&](int32_t i, int32_t row, int32_t column) {
        const QVItems& item = file.items[static_cast<std::size_t>(i)];
        // The subscript below stays in range only because writePlotFilePages requires the records
        // to pass itemOptionsLieInArray.
        const auto first = static_cast<std::size_t>(item.itemOptionIndex[0]);
        values.clear();
        kinds.clear();
        labels.clear();
        for (int32_t k = 0; k < item.numItemOptions; ++k) {
            const QVOptions& option = file.options[first + static_cast<std::size_t>(k)];
            for (std::size_t j = 0; j < n; ++j) {
                // values holds the curves one after another, n floats per option, so option k
                // starts at k * n. The records hold probabilities in thousandths, so 750 becomes
                // 0.75.
                values.push_back(static_cast<float>(option.optionCurve[j] / 1000.0));
            }
            // Every option of an item of type 'S' is drawn solid; for other items only the correct
            // option is solid and the rest are dashed.
            kinds.push_back(item.itemType == 'S' || k == item.correctOption ? solid : dashed);
            // Each option adds one character, its code, so labels ends with numItemOptions
            // characters.
            labels.push_back(option.optionCode);
        }
        file.graph(i, yTicks, "Probability",
                   {.xValues = file.xValues(),
                    .count = item.numItemOptions,
                    .values = values,
                    .kinds = kinds,
                    .labels = labels},
                   row, column, false);
    });
}

void writeItemPages(const PlotFile& file) {
    const AxisTicks probability = probabilityTicks();
    const std::size_t n = file.points();
    std::vector<float> weights;
    file.itemPages([&](int32_t i, int32_t row, int32_t column) {
        const QVItems& item = file.items[static_cast<std::size_t>(i)];
        AxisTicks yTicks = probability;
        // Items of type 'M' keep the 0 to 1 probability axis. Any other item gets an axis built by
        // niceAxisTicks from finiteRange over its option weights.
        if (item.itemType != 'M') {
            const auto first = static_cast<std::size_t>(item.itemOptionIndex[0]);
            weights.clear();
            for (int32_t k = 0; k < item.numItemOptions; ++k) {
                weights.push_back(file.options[first + static_cast<std::size_t>(k)].weight);
            }
            const ValueRange range = finiteRange(weights);
            yTicks = niceAxisTicks(range.smallest, range.largest);
        }
        // Error bars are requested only here, for the expected item score.
        file.singleCurveGraph(i, yTicks, "Item Score",
                              std::span<const float>(item.expectedItemScore).first(n), row, column,
                              true);
    });
}

struct SummaryGraph {
    int32_t row = 0;
    int32_t column = 0;
    std::string_view yLabel;
    std::vector<float> values;
    // When true, the axis starts at 0 whatever the curve's smallest value; otherwise it starts at
    // the smallest finite value.
    bool axisFromZero = false;
};

void writeSummaryPage(const PlotFile& file, int32_t displayVariable) {
    const QVScale& scale = file.scale;
    const auto n = static_cast<int32_t>(file.points());
    std::vector<SummaryGraph> graphs;
    // Display variable 1 drops the expected score graph, which leaves cell (0, 0) empty and five
    // graphs on the page. The variable is also passed to the information, error and reliability
    // curves.
    if (displayVariable != 1) {
        graphs.push_back({0, 0, "Expected Score", expectedScoreValues(scale, n), false});
    }
    graphs.push_back(
        {0, 1, "Std Deviation of Score", observedScoreDeviationValues(scale, n), false});
    graphs.push_back({0, 2, "Density of Score", scoreDensityValues(scale, n), true});
    graphs.push_back({1, 0, "Information", testInformationValues(scale, n, displayVariable), true});
    graphs.push_back(
        {1, 1, "Standard Error", estimatedScoreErrorValues(scale, n, displayVariable), true});
    graphs.push_back({1, 2, "Reliability", reliabilityValues(scale, n, displayVariable), false});

    file.beginPage();
    for (const SummaryGraph& graph : graphs) {
        const ValueRange range = finiteRange(graph.values);
        const AxisTicks yTicks =
            niceAxisTicks(graph.axisFromZero ? 0.0f : range.smallest, range.largest);
        // -1 is passed where item graphs pass their item index.
        file.singleCurveGraph(-1, yTicks, graph.yLabel, graph.values, graph.row, graph.column,
                              false);
    }
    writePlotPageEnd(file.out);
}

} // namespace

// An empty item list passes. The sum is taken in size_t only after first is known to be
// non-negative, so first 10 with 4 options fits an array of 14 but not one of 13.
bool itemOptionsLieInArray(std::span<const QVItems> items, std::size_t numOptions) {
    for (const QVItems& item : items) {
        const int32_t first = item.itemOptionIndex[0];
        if (item.numItemOptions < 0 || item.numItemOptions > limits::maxOptionsPerItem ||
            first < 0 ||
            static_cast<std::size_t>(first) + static_cast<std::size_t>(item.numItemOptions) >
                numOptions) {
            return false;
        }
    }
    return true;
}

std::size_t plotFilePagesSizeHint(std::span<const QVItems> items, std::size_t numEvalPoints) {
    // A point line holds two numbers of at most 13 characters; an error bar line counts as two.
    constexpr std::size_t pointLine = 28;
    // Everything of a graph but its points: axes, ticks, labels.
    constexpr std::size_t graphFrame = 1536;
    // The count starts at six point lines for the summary graphs. Each item adds one line per
    // option, plus three for its expected score curve and its error bars, which count as two.
    std::size_t pointLines = graphsPerPage;
    for (const QVItems& item : items) {
        pointLines += static_cast<std::size_t>(std::max(item.numItemOptions, 0)) + 3;
    }
    // This is two graphs per item (option curves and expected score), the six summary graphs, then
    // 2 × items / 6 in integer division plus 3 more frames.
    const std::size_t graphs = 2 * items.size() + graphsPerPage + 2 * items.size() / 6 + 3;
    // For 10 items of 4 options over 50 points, there are 76 point lines, giving 76 × 50 × 28 =
    // 106400 bytes, and 32 frames of 1536 bytes, giving 49152; the hint is 155552.
    return pointLines * numEvalPoints * pointLine + graphs * graphFrame;
}

void writePlotFilePages(const QVScale& scale, std::span<const QVItems> items,
                        std::span<const QVOptions> options, int32_t displayVariable,
                        const TraitAxis& axis, const pagespec& layout, std::ostream& out) {
    const PlotFile file{scale, items, options, axis, layout, out};
    // The writers run in the order the pages lie in the file: option pages, item pages, then the
    // summary page.
    writeOptionPages(file);
    writeItemPages(file);
    writeSummaryPage(file, displayVariable);
}
