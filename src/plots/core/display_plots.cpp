/*
 * Turns project records into plot values. Each plot builder starts from curvesOver, which copies
 * the axis positions (at most limits::maxEvalPoints) and lays out the curves back to back in one
 * flat array; it then fills the curves, sets the vertical ticks and label, and for item plots on
 * the rest score shifts the positions. Shared helpers find an item's options, form weighted sums
 * of per-option values stored in thousandths, and find the finite range the ticks must cover. The
 * credibility plot builds a subject's weight over the trait grid from the chosen options and marks
 * where its cumulative area passes 2.5 and 97.5 percent.
 */
#include "plots/core/display_plots.h"

#include "project/format.h"
#include "project/limits.h"

#include <algorithm>
#include <cmath>

namespace {

// These follow the display variable numbers of setupTraitAxis; 3, arc length, falls to the default
// branches.
constexpr int32_t traitVariable = 0;
constexpr int32_t scoreVariable = 1;
constexpr int32_t restScoreVariable = 2;

// The axis's positions, held to limits::maxEvalPoints even when the axis holds more.
int32_t pointCount(const TraitAxis& axis) {
    return static_cast<int32_t>(
        std::min(axis.xValues.size(), static_cast<std::size_t>(limits::maxEvalPoints)));
}

std::size_t at(int32_t point) {
    return static_cast<std::size_t>(point);
}

// The options of an item: consecutive from the first entry of its index list, as many as it
// has, as far as the option array holds them.
std::vector<std::size_t> optionsOf(const PlotRecords& records, int32_t item) {
    const QVItems& record = records.items[at(item)];
    const int32_t first = record.itemOptionIndex[0];
    const int32_t count = std::clamp(record.numItemOptions, 0, limits::maxOptionsPerItem);
    std::vector<std::size_t> found;
    // A negative first index gives no options, and options past the end of the option array are
    // dropped: first 10 with a count of 3 over 11 options gives only option 10.
    for (int32_t k = 0; k < count && first >= 0; ++k) {
        const auto option = static_cast<std::size_t>(first) + static_cast<std::size_t>(k);
        if (option < records.options.size()) {
            found.push_back(option);
        }
    }
    return found;
}

// The smallest and largest finite value; 0 and 0 when there is none.
struct Range {
    float low = 0.0f;
    float high = 0.0f;
};

Range finiteRange(std::span<const float> values) {
    bool any = false;
    Range range;
    for (float value : values) {
        if (!std::isfinite(value)) {
            continue;
        }
        // The first finite value seeds both ends, so all-negative values do not keep the default
        // high of 0.
        range.low = any ? std::min(range.low, value) : value;
        range.high = any ? std::max(range.high, value) : value;
        any = true;
    }
    return range;
}

// A plot of `count` curves over the axis's positions, the vertical axis still to be made.
DisplayPlotValues curvesOver(const TraitAxis& axis, int32_t count) {
    DisplayPlotValues plot;
    plot.points = pointCount(axis);
    // The positions are copied into the plot because moveToRestScore shifts them per item.
    plot.x.assign(axis.xValues.begin(), axis.xValues.begin() + plot.points);
    // Curve k holds values[k*points, (k+1)*points); every kind starts 0 and every label a blank.
    plot.values.assign(at(count) * at(plot.points), 0.0f);
    plot.kinds.assign(at(count), 0);
    plot.labels.assign(at(count), ' ');
    return plot;
}

std::span<float> curve(DisplayPlotValues& plot, int32_t index) {
    return std::span<float>(plot.values).subspan(at(index) * at(plot.points), at(plot.points));
}

// The sum over the item's options of a per-point value times the option's weight, with the
// per-point values stored in thousandths.
float weightedSum(const PlotRecords& records, const std::vector<std::size_t>& options,
                  const PointInts QVOptions::*values, int32_t point) {
    double sum = 0.0;
    for (std::size_t option : options) {
        const QVOptions& record = records.options[option];
        // Weights 0 and 1 with values 300 and 700 at a point give 0.7.
        sum += static_cast<double>((record.*values)[at(point)]) * record.weight / 1000.0;
    }
    return static_cast<float>(sum);
}

// With the rest score on the horizontal axis each point of an item's plot moves left by the
// item's expected score there.
void moveToRestScore(DisplayPlotValues& plot, const PlotRecords& records,
                     const std::vector<std::size_t>& options, int32_t displayVariable) {
    if (displayVariable != restScoreVariable) {
        return;
    }
    // The weight-summed option curve is the item's expected score, so each position becomes the
    // total score less this item's part.
    for (int32_t u = 0; u < plot.points; ++u) {
        plot.x[at(u)] -= weightedSum(records, options, &QVOptions::optionCurve, u);
    }
}

// Stored thousandths come back to plain size through double, so 1500 gives 1.5.
float thousandths(float value) {
    return static_cast<float>(value / 1000.0);
}

// A stored negative variance has no spread.
float deviationOf(float varianceInThousandths) {
    // The variance is brought out of thousandths first, so 2500 gives a deviation of about 1.58.
    return std::sqrt(std::max(thousandths(varianceInThousandths), 0.0f));
}

// The variance of the expected score under the density of the score, by the trapezoid rule
// over the evaluation points.
double expectedScoreVariance(const QVScale& scale, int32_t n) {
    double m1 = 0.0;
    double m2 = 0.0;
    // m1 and m2 are the first and second moments of the expected score, integrated over that score
    // itself; the result is a variance when the density integrates to one over it. Fewer than two
    // points leave both 0, and the variance 0.
    for (int32_t u = 1; u < n; ++u) {
        const double e0 = thousandths(scale.expectedScoreCurve[at(u - 1)]);
        const double e1 = thousandths(scale.expectedScoreCurve[at(u)]);
        const double d0 = scale.scoreDensity[at(u - 1)];
        const double d1 = scale.scoreDensity[at(u)];
        m1 += (e0 * d0 + e1 * d1) * (e1 - e0) * 0.5;
        m2 += (e0 * e0 * d0 + e1 * e1 * d1) * (e1 - e0) * 0.5;
    }
    return m2 - m1 * m1;
}

const PointFloats& densityOf(const QVScale& scale, int32_t displayVariable) {
    // Score and rest score share the score density; any other variable, 3 included, gets the
    // arc-length density.
    switch (displayVariable) {
    case traitVariable:
        return scale.traitDensity;
    case scoreVariable:
    case restScoreVariable:
        return scale.scoreDensity;
    default:
        return scale.arcLengthDensity;
    }
}

// The test information on the scale of the display variable.
std::span<const float> informationOf(const QVScale& scale, int32_t displayVariable, int32_t n) {
    // The first n entries are read for the trait variable and the next n for any other variable.
    const std::size_t offset = displayVariable == traitVariable ? 0 : at(n);
    return std::span<const float>(scale.testInformation).subspan(offset, at(n));
}

void fillTestCurve(TestPlot plot, const QVScale& scale, int32_t displayVariable,
                   DisplayPlotValues& values) {
    const int32_t n = values.points;
    std::span<float> first = curve(values, 0);
    const std::span<const float> information = informationOf(scale, displayVariable, n);
    // Reliability scales the information by the score's variance; on the standard normal trait
    // that variance is 1.
    const double variance =
        displayVariable == traitVariable ? 1.0 : expectedScoreVariance(scale, n);
    for (int32_t u = 0; u < n; ++u) {
        const std::size_t p = at(u);
        switch (plot) {
        case TestPlot::expectedScore:
            first[p] = thousandths(scale.expectedScoreCurve[p]);
            break;
        case TestPlot::arcLength:
            first[p] = scale.arcLengthValues[p];
            break;
        case TestPlot::observedScoreDeviation:
            first[p] = deviationOf(scale.scoreVarianceCurve[p]);
            break;
        case TestPlot::density:
            first[p] = densityOf(scale, displayVariable)[p];
            break;
        case TestPlot::information:
            first[p] = information[p];
            break;
        case TestPlot::estimatedScoreError:
            // Zero information gives an infinite error, which finiteRange leaves out of the tick
            // range.
            first[p] = static_cast<float>(1.0 / std::sqrt(static_cast<double>(information[p])));
            break;
        case TestPlot::reliability: {
            // Information 3 with variance 1 gives 3 / 4 = 0.75.
            const double scaled = static_cast<double>(information[p]) * variance;
            first[p] = static_cast<float>(scaled / (scaled + 1.0));
            break;
        }
        }
    }
}

const char* testPlotLabel(TestPlot plot) {
    switch (plot) {
    case TestPlot::expectedScore:
        return "Expected Score";
    case TestPlot::arcLength:
        return "Arc Length";
    case TestPlot::observedScoreDeviation:
        return "Std Deviation of Score";
    case TestPlot::density:
        return "Density of Score";
    case TestPlot::information:
        return "Information";
    case TestPlot::estimatedScoreError:
        return "Standard Error";
    case TestPlot::reliability:
        return "Reliability";
    }
    return "";
}

// Plots of spread and amount start their axis at 0; the others span their curve.
bool startsAtZero(TestPlot plot) {
    return plot == TestPlot::density || plot == TestPlot::information ||
           plot == TestPlot::estimatedScoreError;
}

// The option whose code is the response to the item: the first of its options that has it.
std::optional<std::size_t> chosenOption(const PlotRecords& records, std::size_t item,
                                        char response) {
    // Only the first match counts, so a code shared by two options of an item picks the earlier.
    for (std::size_t option : optionsOf(records, static_cast<int32_t>(item))) {
        if (records.options[option].optionCode == response) {
            return option;
        }
    }
    return std::nullopt;
}

// The options a subject chose, one per item whose response matches one of its options.
std::vector<std::size_t> chosenOptions(const PlotRecords& records,
                                       std::span<const char> responses) {
    std::vector<std::size_t> chosen;
    // Responses are matched to items by position; items past the responses, and responses matching
    // no option, add nothing.
    for (std::size_t j = 0; j < records.items.size() && j < responses.size(); ++j) {
        if (const auto option = chosenOption(records, j, responses[j])) {
            chosen.push_back(*option);
        }
    }
    return chosen;
}

// Below this a point's log-likelihood counts as impossible.
constexpr double impossible = -1.0e20;

// The log-likelihood of the chosen options at each point, with the standard normal prior: an
// option of zero probability there makes the point impossible.
std::vector<double> logLikelihoods(const PlotRecords& records,
                                   const std::vector<std::size_t>& chosen, int32_t n) {
    std::vector<double> likelihood(at(n));
    for (int32_t u = 0; u < n; ++u) {
        const double z = records.scale.traitValues[at(u)];
        // The prior is the log of the standard normal density without its constant, which the
        // scaling by the largest value in credibilityPlot removes anyway.
        double l = -z * z * 0.5;
        for (std::size_t option : chosen) {
            const double p = records.options[option].optionCurve[at(u)] / 1000.0;
            // A zero or negative option probability marks the point impossible at once rather than
            // taking its log.
            if (p <= 0.0) {
                l = impossible;
                break;
            }
            l += std::log(p);
        }
        likelihood[at(u)] = l;
    }
    return likelihood;
}

// Whether the ticks' labels with that many decimals still differ from one tick to the next.
bool labelsDiffer(const AxisTicks& ticks, int32_t decimals) {
    // Comparing neighbours is enough because the ticks ascend.
    for (int32_t k = 1; k < ticks.count; ++k) {
        if (formatFixed(ticks.values[at(k - 1)], decimals) ==
            formatFixed(ticks.values[at(k)], decimals)) {
            return false;
        }
    }
    return true;
}

} // namespace

int32_t DisplayPlotValues::curveCount() const {
    // kinds is sized by curvesOver to one entry per curve, so its size is the curve count.
    return static_cast<int32_t>(kinds.size());
}

AxisTicks probabilityTicks() {
    AxisTicks ticks;
    ticks.count = 6;
    ticks.decimals = 1;
    for (int32_t k = 0; k < ticks.count; ++k) {
        // The ticks 0, 0.2, ..., 1.0 are each computed from k rather than by adding 0.2
        // repeatedly.
        ticks.values[at(k)] = static_cast<float>(k / 5.0);
    }
    return ticks;
}

AxisTicks itemScoreTicks(const PlotRecords& records, int32_t item) {
    // Items of type 'M' get the fixed 0 to 1 axis; others span the smallest to largest finite
    // option weight.
    if (records.items[at(item)].itemType == 'M') {
        return probabilityTicks();
    }
    std::vector<float> weights;
    for (std::size_t option : optionsOf(records, item)) {
        weights.push_back(records.options[option].weight);
    }
    const Range range = finiteRange(weights);
    return niceAxisTicks(range.low, range.high);
}

DisplayPlotValues optionPlot(const PlotRecords& records, int32_t item, const TraitAxis& axis,
                             int32_t displayVariable) {
    const std::vector<std::size_t> options = optionsOf(records, item);
    DisplayPlotValues plot = curvesOver(axis, static_cast<int32_t>(options.size()));
    plot.yLabel = "Probability";
    plot.y = probabilityTicks();
    const QVItems& record = records.items[at(item)];
    // Items of type 'S' leave every kind 0; any other type marks the correct option 1 and the rest
    // 2, with correctOption counted from 0 among the item's options.
    const bool keyed = record.itemType != 'S';
    for (std::size_t k = 0; k < options.size(); ++k) {
        const QVOptions& option = records.options[options[k]];
        std::span<float> values = curve(plot, static_cast<int32_t>(k));
        for (int32_t u = 0; u < plot.points; ++u) {
            values[at(u)] = static_cast<float>(option.optionCurve[at(u)] / 1000.0);
        }
        plot.labels[k] = option.optionCode;
        if (keyed) {
            plot.kinds[k] = static_cast<int32_t>(k) == record.correctOption ? 1 : 2;
        }
    }
    moveToRestScore(plot, records, options, displayVariable);
    return plot;
}

DisplayPlotValues itemPlot(const PlotRecords& records, int32_t item, const TraitAxis& axis,
                           int32_t displayVariable) {
    const std::vector<std::size_t> options = optionsOf(records, item);
    const QVItems& record = records.items[at(item)];
    DisplayPlotValues plot = curvesOver(axis, 1);
    plot.yLabel = "Item Score";
    plot.y = itemScoreTicks(records, item);
    const float firstTick = plot.y.values[0];
    // The count is clamped to at least 1 so an empty tick set still reads values[0], never index
    // -1; the error bars are then held to the first and last tick.
    const float lastTick = plot.y.values[at(std::clamp(plot.y.count, 1, AxisTicks::capacity) - 1)];
    std::span<float> expected = curve(plot, 0);
    for (int32_t u = 0; u < plot.points; ++u) {
        const float score = record.expectedItemScore[at(u)];
        // The bar reaches two standard errors each way from the stored thousandths: 50 gives a
        // half-width of 0.1.
        const auto bar = static_cast<float>(2.0 * record.expectedItemScoreSe[at(u)] / 1000.0);
        expected[at(u)] = score;
        // The circles are the observed item score, the weight-summed observed proportions.
        plot.circles.push_back(weightedSum(records, options, &QVOptions::observedProportion, u));
        plot.barLows.push_back(std::max(score - bar, firstTick));
        plot.barHighs.push_back(std::min(score + bar, lastTick));
    }
    moveToRestScore(plot, records, options, displayVariable);
    return plot;
}

DisplayPlotValues testPlot(TestPlot plot, const QVScale& scale, const TraitAxis& axis,
                           int32_t displayVariable) {
    // Only the standard error on the score scale gets a second curve, the observed score
    // deviation, with kind 1 for the estimated curve and 2 for the observed one.
    const bool withObservedError =
        plot == TestPlot::estimatedScoreError && displayVariable == scoreVariable;
    DisplayPlotValues values = curvesOver(axis, withObservedError ? 2 : 1);
    values.yLabel = testPlotLabel(plot);
    fillTestCurve(plot, scale, displayVariable, values);
    if (withObservedError) {
        std::span<float> observed = curve(values, 1);
        for (int32_t u = 0; u < values.points; ++u) {
            observed[at(u)] = deviationOf(scale.scoreVarianceCurve[at(u)]);
        }
        values.kinds = {1, 2};
    }
    // The range covers every curve, so both curves of the error plot fit the axis.
    const Range range = finiteRange(values.values);
    // When no value is finite the range is 0 to 0, which niceAxisTicks turns into its no-range
    // ticks.
    values.y =
        startsAtZero(plot) ? niceAxisTicks(0.0f, range.high) : niceAxisTicks(range.low, range.high);
    return values;
}

DisplayPlotValues credibilityPlot(const PlotRecords& records, std::span<const char> responses,
                                  const TraitAxis& axis, int32_t displayVariable) {
    DisplayPlotValues plot = curvesOver(axis, 1);
    plot.yLabel = "Credibility";
    const int32_t n = plot.points;
    const std::vector<std::size_t> chosen = chosenOptions(records, responses);
    const std::vector<double> likelihood = logLikelihoods(records, chosen, n);

    // Subtracting the largest log-likelihood before exp makes the peak 1 and keeps very negative
    // sums from all underflowing to 0; when every point is impossible no density is set.
    double largest = impossible;
    for (double l : likelihood) {
        if (l > impossible) {
            largest = std::max(largest, l);
        }
    }
    std::vector<double> density(at(n), 0.0);
    for (int32_t u = 0; u < n; ++u) {
        if (likelihood[at(u)] > impossible) {
            density[at(u)] = std::exp(likelihood[at(u)] - largest);
        }
    }

    // The cumulative area under the curve over the horizontal positions.
    std::vector<double> cumulative(at(n), 0.0);
    // A step that does not move right adds no area, so shifted or repeated positions never take
    // area away.
    for (int32_t u = 1; u < n; ++u) {
        const double dx = static_cast<double>(axis.xValues[at(u)]) - axis.xValues[at(u - 1)];
        cumulative[at(u)] = cumulative[at(u - 1)];
        if (dx > 0.0) {
            cumulative[at(u)] += (density[at(u - 1)] + density[at(u)]) * dx * 0.5;
        }
    }
    // With no area (every point impossible, or fewer than two points) total becomes 1, leaving the
    // curve at zero and avoiding a division by zero.
    double total = n > 0 ? cumulative[at(n - 1)] : 0.0;
    if (!(total > 0.0) || !std::isfinite(total)) {
        total = 1.0;
    }
    std::span<float> values = curve(plot, 0);
    float highest = 0.0f;
    // After the division the curve has unit area and the cumulative shares end at 1.
    for (int32_t u = 0; u < n; ++u) {
        cumulative[at(u)] /= total;
        values[at(u)] = static_cast<float>(density[at(u)] / total);
        highest = std::max(highest, values[at(u)]);
    }

    const double lowerShare = 0.025f;
    const double upperShare = 0.975f;
    // lower is the point before the first one from index 1 whose share passes 2.5 percent, or n-2
    // if none does: shares 0, 0.01, 0.2, ... give lower 1.
    int32_t lower = std::max(n - 2, 0);
    for (int32_t k = 1; k <= n - 2; ++k) {
        if (cumulative[at(k)] > lowerShare) {
            lower = k - 1;
            break;
        }
    }
    int32_t upper = std::max(n - 1, 0);
    // upper is the point after the last one whose share is below 97.5 percent, or n-1 if none is:
    // shares 0.9, 0.98, 1.0 at the last three points give upper n-2.
    for (int32_t k = n - 2; k >= 0; --k) {
        if (cumulative[at(k)] < upperShare) {
            upper = k + 1;
            break;
        }
    }
    // With no points the limits are left as they were.
    if (n > 0) {
        plot.limitPoints = {lower, upper};
    }

    // Below 1 the ticks can do with one decimal fewer, as long as no two labels read alike.
    plot.y = niceAxisTicks(0.0f, highest);
    // Ticks 0, 0.2, 0.4 with two decimals drop to one, as 0.0, 0.2 and 0.4 still differ.
    if (highest < 1.0f && plot.y.decimals > 0 && labelsDiffer(plot.y, plot.y.decimals - 1)) {
        --plot.y.decimals;
    }
    // Only on the score scale does the plot carry the observed score, the sum of the chosen
    // options' weights; unmatched responses add nothing.
    if (displayVariable == scoreVariable) {
        float score = 0.0f;
        for (std::size_t option : chosen) {
            score += records.options[option].weight;
        }
        plot.observedScore = score;
    }
    return plot;
}
