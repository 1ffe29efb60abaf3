/*
 * Draws the four plots of the Compare step on a screen or a printer page: one option across
 * groups, the expected item score across groups, the score densities, and one group's expected
 * scores against another's. Each routine collects its curves in a CurveArrays, with every curve
 * carrying its own grid trimmed to the clamped evaluation point count. It then builds axes from a
 * TraitAxis and takes one of two routes. On a printer it hands everything to drawPrinterPlot and
 * writes its texts below the box. On a screen it draws the heading, its texts right of the frame,
 * the axes and then the curves. The reference group is always groups.front(), and DIF numbers come
 * from comparison.statistics.
 */
#include "compare/steps/comparison_plots.h"

#include "plots/drawing/plot_drawing.h"
#include "plots/drawing/plot_frame.h"
#include "project/conversions.h"
#include "project/format.h"
#include "project/limits.h"

#include <algorithm>
#include <cstddef>

namespace {

// Goes through float and formatFixed with no decimals, so 3 gives "3".
std::string wholeNumber(int32_t value) {
    return formatFixed(static_cast<float>(value), 0);
}

// Turns a position computed in double device units into a canvas point through truncateToInt on
// each coordinate.
qvp::Point at(double x, double y) {
    return {truncateToInt(x), truncateToInt(y)};
}

// The label is the character that many places after '1', so group 0 is drawn as '1' and group 2 as
// '3'.
char curveLabel(int32_t group) {
    return static_cast<char>('1' + group);
}

// A fixed axis from 0 to 1 in steps of 0.2, printed with one decimal, for probabilities and for
// 'M' item scores.
AxisTicks probabilityTicks() {
    AxisTicks ticks;
    ticks.count = 6;
    ticks.decimals = 1;
    ticks.values = {0.0f, 0.2f, 0.4f, 0.6f, 0.8f, 1.0f};
    return ticks;
}

std::size_t pointsOf(const Comparison& comparison) {
    // Clamps to the range 0 to limits::maxEvalPoints, so a negative count gives curves with no
    // points. Every grid and value array is cut to this length.
    return static_cast<std::size_t>(std::clamp(comparison.numEvalPoints, 0, limits::maxEvalPoints));
}

// The step shows its plots over the standard normal trait (0) or the expected score (1).
std::span<const float> gridFor(const QVScale& scale, int32_t displayVariable, std::size_t n) {
    // first(n) needs the chosen grid to hold at least n values.
    const PointFloats& grid = displayVariable == 0 ? scale.traitValues : scale.scoreValues;
    return std::span<const float>(grid).first(n);
}

// A DIF value beside the plot: a blank more before a positive value, so that a minus sign
// takes the place of a blank.
std::string difText(float value) {
    // Both signs give the same width: 0.125 gives "  0.125" and -0.125 gives " -0.125". Zero is
    // not positive and gets one blank.
    return (value > 0.0f ? "  " : " ") + formatFixed(value, 3);
}

// Curves with a grid each, in the layout of the curve drawing.
class CurveArrays {
public:
    // Every curve added takes exactly points_ values, so curve k fills slots k*points_ up to
    // (k+1)*points_ in both x_ and values_.
    explicit CurveArrays(std::size_t points) : points_(points) {}

    void add(std::span<const float> grid, std::span<const float> values, int32_t kind, char label) {
        // Needs grid and values to hold at least points_ entries each; only the first points_ are
        // copied.
        x_.insert(x_.end(), grid.begin(), grid.begin() + static_cast<std::ptrdiff_t>(points_));
        values_.insert(values_.end(), values.begin(),
                       values.begin() + static_cast<std::ptrdiff_t>(points_));
        kinds_.push_back(kind);
        labels_.push_back(label);
    }
    void add(std::span<const float> grid, const PointInts& proportions, int32_t kind, char label) {
        std::vector<float> values(points_);
        for (std::size_t i = 0; i < points_; ++i) {
            // Proportions are held in thousandths, so 437 becomes 0.437 on the probability axis.
            values[i] = static_cast<float>(proportions[i]) / 1000.0f;
        }
        add(grid, values, kind, label);
    }

    CurveSet set() const {
        // count is the number of curves added. oneGridPerCurve tells the drawing that each curve
        // reads its own slice of x.
        return {.count = static_cast<int32_t>(kinds_.size()),
                .points = static_cast<int32_t>(points_),
                .x = x_,
                .values = values_,
                .kinds = kinds_,
                .labels = labels_,
                .oneGridPerCurve = true};
    }

private:
    std::size_t points_;
    std::vector<float> x_;
    std::vector<float> values_;
    std::vector<int32_t> kinds_;
    std::vector<char> labels_;
};

// The heading, axes and curves of a plot on its medium; the plot's own marks follow.
void drawPlot(qvp::Canvas& canvas, const pagespec& layout, PlotMedium medium,
              const PlotHeading& heading, const PlotAxes& axes, const CurveArrays& curves) {
    // drawPrinterPlot draws heading, axes and curves in one call. The screen draws them as three
    // calls, with axes before curves.
    if (medium == PlotMedium::printer) {
        drawPrinterPlot(canvas, layout, heading, axes, curves.set());
        return;
    }
    drawPlotHeading(canvas, layout, heading);
    drawScreenAxes(canvas, layout, axes);
    drawCurveSet(canvas, layout, curves.set(), axes.x, axes.y);
}

// The x ticks, reference marks and x caption come from the trait axis; only the y ticks and y
// caption differ per plot.
PlotAxes axesOver(const TraitAxis& axis, const AxisTicks& y, std::string yLabel) {
    return {.x = axis.ticks,
            .y = y,
            .referenceMarks = axis.referenceMarks,
            .xLabel = axis.caption,
            .yLabel = std::move(yLabel)};
}

// The printed texts of a plot stand below its box, from 12 character units down.
double belowPrintedBox(const PlotFrame& frame) {
    return frame.bottom() + 12.0 * frame.charHeight();
}

} // namespace

std::span<const QVOptions> ComparedGroup::itemOptions(int32_t item) const {
    const auto j = static_cast<std::size_t>(item);
    // A negative item turns into a huge index and fails the size test, as an unstarted item does,
    // so both give an empty span.
    if (j >= optionStarts.size() || optionStarts[j] < 0) {
        return {};
    }
    // Requires that the start plus numItemOptions of the item stays within options.
    return std::span<const QVOptions>(options).subspan(
        static_cast<std::size_t>(optionStarts[j]),
        static_cast<std::size_t>(items[j].numItemOptions));
}

void drawOptionComparison(qvp::Canvas& canvas, const pagespec& layout, PlotMedium medium,
                          const Comparison& comparison, const TraitAxis& axis,
                          int32_t displayVariable, int32_t item, int32_t option) {
    const std::size_t n = pointsOf(comparison);
    const ComparedGroup& reference = comparison.groups.front();
    const std::span<const QVOptions> referenceOptions = reference.itemOptions(item);
    const auto numGroups = comparison.numGroups();

    // The option of each group with the reference option's response character.
    std::vector<const QVOptions*> matched(static_cast<std::size_t>(numGroups), nullptr);
    CurveArrays curves(n);
    // An option outside the reference item's options adds no curve and leaves every matched entry
    // null, so no DIF rows are written either.
    if (option >= 0 && static_cast<std::size_t>(option) < referenceOptions.size()) {
        const QVOptions& referenceOption = referenceOptions[static_cast<std::size_t>(option)];
        matched[0] = &referenceOption;
        // The reference curve has kind 1 and every focal curve kind 2, each on its own group's
        // grid.
        curves.add(gridFor(reference.scale, displayVariable, n), referenceOption.optionCurve, 1,
                   curveLabel(0));
        for (int32_t g = 1; g < numGroups; ++g) {
            const ComparedGroup& focal = comparison.groups[static_cast<std::size_t>(g)];
            // The focal option is looked up by the reference option's code. A null result leaves
            // that group without a curve here and without a DIF row below.
            matched[static_cast<std::size_t>(g)] =
                optionCoded(focal.itemOptions(item), referenceOption.optionCode);
            if (matched[static_cast<std::size_t>(g)] != nullptr) {
                curves.add(gridFor(focal.scale, displayVariable, n),
                           matched[static_cast<std::size_t>(g)]->optionCurve, 2, curveLabel(g));
            }
        }
    }

    const QVScale& scale = reference.scale;
    const PlotAxes axes = axesOver(axis, probabilityTicks(), "Probability");
    const PlotFrame frame(layout, axes.x, axes.y);
    const double ch = frame.charHeight();
    // The standard error is read and shown only when at least one focal group exists; otherwise it
    // stays 0.
    const bool hasStandardError = numGroups > 1;
    const float standardError = hasStandardError ? comparison.statistics.standardError(1, item) : 0;
    const std::string itemLabel = reference.items[static_cast<std::size_t>(item)].label;

    if (medium == PlotMedium::printer) {
        // Paper passes the bare item index with " Item ". The screen heading below builds the item
        // label, the 1-based item number and "  Option " with the option index.
        drawPlot(canvas, layout, medium, {scale.title1, scale.title2, " Item ", item}, axes,
                 curves);
        const double top = belowPrintedBox(frame);
        canvas.drawText(at(frame.left(), top), "Focal Group DIF");
        for (int32_t g = 1; g < numGroups; ++g) {
            if (matched[static_cast<std::size_t>(g)] == nullptr) {
                continue;
            }
            // Rows start 3 character heights under the printed top and step 2 per focal group, so
            // group 1 sits at 3 and group 2 at 5. A skipped group keeps its empty row.
            canvas.drawText(at(frame.left(), top + (3.0 + 2.0 * (g - 1)) * ch),
                            comparison.groups[static_cast<std::size_t>(g)].label +
                                difText(comparison.statistics.value(g, item, option)));
        }
        if (hasStandardError) {
            // Stands on the heading's line, 35 character units right of the box's left edge.
            canvas.drawText(at(frame.left() + 35.0 * ch, top),
                            "Standard Error = " + formatFixed(standardError, 3));
        }
        return;
    }

    drawPlotHeading(canvas, layout,
                    {scale.title1, scale.title2,
                     itemLabel + " Item " + wholeNumber(item + 1) + "  Option ", option});
    const double labelX = frame.right() + 2.0 * ch;
    // Row r lies 5r character heights under the frame top: row 0 is the heading and row g is focal
    // group g. For example, group 3 sits 15 heights down.
    const auto row = [&](int32_t r) { return frame.top() + 5.0 * r * ch; };
    canvas.drawText(at(labelX, row(0)), "Focal Group DIF");
    for (int32_t g = 1; g < numGroups; ++g) {
        if (matched[static_cast<std::size_t>(g)] == nullptr) {
            continue;
        }
        canvas.drawText(at(labelX, row(g)), comparison.groups[static_cast<std::size_t>(g)].label);
        // Labels start 2 character units right of the frame and values 18, so labels up to 8
        // characters fit before the value.
        canvas.drawText(at(frame.right() + 18.0 * ch, row(g)),
                        difText(comparison.statistics.value(g, item, option)));
    }
    if (hasStandardError) {
        // The caption takes the row after the last group and its value the next one: with 3
        // groups, rows 3 and 4.
        canvas.drawText(at(labelX, row(numGroups)), "Standard Error");
        canvas.drawText(at(labelX, row(numGroups + 1)), formatFixed(standardError, 3));
    }
    // Texts are drawn first; the axes and curves follow.
    drawScreenAxes(canvas, layout, axes);
    drawCurveSet(canvas, layout, curves.set(), axes.x, axes.y);
}

void drawItemComparison(qvp::Canvas& canvas, const pagespec& layout, PlotMedium medium,
                        const Comparison& comparison, const TraitAxis& axis,
                        int32_t displayVariable, int32_t item) {
    const std::size_t n = pointsOf(comparison);
    const auto j = static_cast<std::size_t>(item);
    CurveArrays curves(n);
    // Every group, the reference included, adds the expected score of the same item index, so item
    // must exist in each group's items.
    for (int32_t g = 0; g < comparison.numGroups(); ++g) {
        const ComparedGroup& group = comparison.groups[static_cast<std::size_t>(g)];
        curves.add(gridFor(group.scale, displayVariable, n), group.items[j].expectedItemScore,
                   g == 0 ? 1 : 2, curveLabel(g));
    }

    const ComparedGroup& reference = comparison.groups.front();
    const QVItems& referenceItem = reference.items[j];
    AxisTicks y = probabilityTicks();
    // Items of type 'M' keep the 0 to 1 axis. Other items span their reference options' lowest to
    // highest weight, e.g. weights 0, 1 and 2 give niceAxisTicks(0, 2); an item without options
    // gives 0 to 0.
    if (referenceItem.itemType != 'M') {
        const std::span<const QVOptions> options = reference.itemOptions(item);
        float lowest = 0.0f;
        float highest = 0.0f;
        if (!options.empty()) {
            const auto [least, most] = std::minmax_element(
                options.begin(), options.end(),
                [](const QVOptions& a, const QVOptions& b) { return a.weight < b.weight; });
            lowest = least->weight;
            highest = most->weight;
        }
        y = niceAxisTicks(lowest, highest);
    }
    const PlotAxes axes = axesOver(axis, y, "Item Score");
    const PlotFrame frame(layout, axes.x, axes.y);
    const double ch = frame.charHeight();
    const float composite =
        comparison.referenceOptionCount(item) > 0 ? comparison.statistics.value(0, item, 0) : 0.0f;
    const QVScale& scale = reference.scale;

    if (medium == PlotMedium::printer) {
        drawPlot(canvas, layout, medium, {scale.title1, scale.title2, " Item ", item}, axes,
                 curves);
        canvas.drawText(at(frame.left(), belowPrintedBox(frame)),
                        "Composite DIF = " + formatFixed(composite, 3));
        return;
    }
    drawPlotHeading(canvas, layout,
                    {scale.title1, scale.title2, referenceItem.label + " Item ", item});
    // Caption and value stand 2 character units right of the frame, the value 5 character heights
    // under the caption.
    canvas.drawText(at(frame.right() + 2.0 * ch, frame.top()), "Composite DIF");
    canvas.drawText(at(frame.right() + 2.0 * ch, frame.top() + 5.0 * ch),
                    formatFixed(composite, 3));
    drawScreenAxes(canvas, layout, axes);
    drawCurveSet(canvas, layout, curves.set(), axes.x, axes.y);
}

void drawDensityComparison(qvp::Canvas& canvas, const pagespec& layout, PlotMedium medium,
                           const Comparison& comparison, const TraitAxis& axis) {
    // Every density is drawn over the axis's own x values, so n is also capped by their count.
    const std::size_t n = std::min(pointsOf(comparison), axis.xValues.size());
    CurveArrays curves(n);
    float highest = 0.0f;
    for (int32_t g = 0; g < comparison.numGroups(); ++g) {
        // first(n) needs each group's scoreDensity to hold at least n values.
        const std::span<const float> density =
            std::span<const float>(
                comparison.groups[static_cast<std::size_t>(g)].scale.scoreDensity)
                .first(n);
        for (const float value : density) {
            // The highest value over all groups sets the y range, so each curve fits. Starting at
            // 0 keeps 0 as the axis floor.
            highest = std::max(highest, value);
        }
        curves.add(axis.xValues, density, 0, curveLabel(g));
    }
    const QVScale& scale = comparison.groups.front().scale;
    // The heading carries no item text and -1 where the item plots pass their item index.
    drawPlot(canvas, layout, medium, {scale.title1, scale.title2, "", -1},
             axesOver(axis, niceAxisTicks(0.0f, highest), "Density of Score"), curves);
}

void drawScoreComparison(qvp::Canvas& canvas, const pagespec& layout, PlotMedium medium,
                         const Comparison& comparison, const TraitAxis& scoreAxis, int32_t group,
                         int32_t against) {
    const std::size_t n = pointsOf(comparison);
    // group and against index groups directly and must both be valid.
    const QVScale& up = comparison.groups[static_cast<std::size_t>(group)].scale;
    const QVScale& across = comparison.groups[static_cast<std::size_t>(against)].scale;
    CurveArrays curves(n);
    // Evaluation point i pairs the expected score of against (x) with that of group (y).
    curves.add(std::span<const float>(across.scoreValues).first(n),
               std::span<const float>(up.scoreValues).first(n), 0, curveLabel(0));
    // Groups are numbered from 1 in the heading, so groups 0 and 2 read " Group 1 versus" and "
    // Group 3".
    const PlotHeading heading{" Group " + wholeNumber(group + 1) + " versus",
                              " Group " + wholeNumber(against + 1), "", -1};
    // Both axes use the same score ticks, so the line from the lower left to the upper right
    // corner joins equal values at both ends.
    const PlotAxes axes{.x = scoreAxis.ticks,
                        .y = scoreAxis.ticks,
                        .referenceMarks = across.scoreReferenceValues,
                        .xLabel = scoreAxis.caption,
                        .yLabel = scoreAxis.caption};
    const PlotFrame frame(layout, axes.x, axes.y);
    // The quantiles of the group shown up, across the box, and the diagonal.
    const auto drawMarks = [&](const qvp::Pen& quantilePen, const qvp::Pen& diagonalPen) {
        canvas.setPen(quantilePen);
        for (const float quantile : up.scoreReferenceValues) {
            // Each quantile of the group shown up becomes a horizontal line across the frame; the
            // quantiles of the other group come in through referenceMarks on the x axis.
            const int32_t y = frame.deviceY(quantile);
            canvas.drawLine({frame.left(), y}, {frame.right(), y});
        }
        canvas.setPen(diagonalPen);
        canvas.drawLine({frame.left(), frame.bottom()}, {frame.right(), frame.top()});
    };

    if (medium == PlotMedium::printer) {
        drawPlot(canvas, layout, medium, heading, axes, curves);
        // On paper the quantile lines and the diagonal share one black pen of width 2.
        const qvp::Pen printed{qvp::black, 2, true};
        drawMarks(printed, printed);
        return;
    }
    drawPlotHeading(canvas, layout, heading);
    drawScreenAxes(canvas, layout, axes);
    // The screen draws the marks before the curves, so the curve lies on top of them.
    drawMarks({qvp::darkRed, 1, true}, {qvp::darkBlue, 1, true});
    drawCurveSet(canvas, layout, curves.set(), axes.x, axes.y);
}
