#pragma once

#include "plots/core/axes.h"
#include "project/records.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

// The records of an analysed project that the Display plots are computed from.
struct PlotRecords {
    const QVScale& scale;
    std::span<const QVItems> items;
    std::span<const QVOptions> options;
};

// What one Display plot draws, in the values of its axes: the vertical axis, the curves over
// the evaluation points and the marks drawn over them. A value that is not finite stays in
// place, for the drawing to leave out; the vertical axis is made from the finite ones.
struct DisplayPlotValues {
    std::string yLabel;
    AxisTicks y;
    int32_t points = 0;
    // The horizontal position of each point, shared by every curve.
    std::vector<float> x;
    // Curve after curve, `points` values each.
    std::vector<float> values;
    // The pen of each curve: 0 black, 1 dark green, 2 dark red.
    std::vector<int32_t> kinds;
    std::vector<char> labels;

    // Item plots: a circle at the observed average item score of each point, and an error
    // bar from barLows to barHighs, both at the points' horizontal positions.
    std::vector<float> circles;
    std::vector<float> barLows;
    std::vector<float> barHighs;

    // Credibility plots: the two points that bracket 95 percent of the credibility, marked by
    // lines from the bottom of the box up to the curve, and the subject's observed score,
    // marked by a line across the box.
    std::vector<int32_t> limitPoints;
    std::optional<float> observedScore;

    int32_t curveCount() const;
};

// The single plots of the Display list, numbered as their list entries.
enum class TestPlot : int32_t {
    expectedScore = 2,
    arcLength = 3,
    observedScoreDeviation = 4,
    density = 5,
    information = 6,
    estimatedScoreError = 7,
    reliability = 8,
};

// The vertical axis of probabilities: 0.0, 0.2, ... 1.0 with one decimal.
AxisTicks probabilityTicks();

// The vertical axis of an item's score: probabilities for a multiple-choice item, otherwise
// ticks from the smallest to the largest weight of its options.
AxisTicks itemScoreTicks(const PlotRecords& records, int32_t item);

// Every function below takes the horizontal axis set up for displayVariable; the plots have
// as many points as its xValues. An item index must lie inside the records' items.

// One curve per option of the item.
DisplayPlotValues optionPlot(const PlotRecords& records, int32_t item, const TraitAxis& axis,
                             int32_t displayVariable);

// The item's expected score with its error bars and the observed averages.
DisplayPlotValues itemPlot(const PlotRecords& records, int32_t item, const TraitAxis& axis,
                           int32_t displayVariable);

// A plot of the whole test.
DisplayPlotValues testPlot(TestPlot plot, const QVScale& scale, const TraitAxis& axis,
                           int32_t displayVariable);

// How credible each point is as the true value of one subject, given the subject's
// responses, one per item in item order.
DisplayPlotValues credibilityPlot(const PlotRecords& records, std::span<const char> responses,
                                  const TraitAxis& axis, int32_t displayVariable);
