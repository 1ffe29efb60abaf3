/*
 * Turns the per-point vectors stored in a scale record into the curves plotted for a test. Each
 * curve is cut to the first numEvalPoints values and rescaled where the stored form differs from
 * what is shown. Reliability builds on the information curve and, off the trait scale, on the
 * expected-score variance, which integrates the rescaled expected score against its density.
 * finiteRange then gives an axis range that skips the non-finite values the error curve uses to
 * mark gaps.
 */
#include "plots/core/test_curves.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>

namespace {

std::size_t pointCount(int32_t numEvalPoints) {
    // A negative count becomes 0 and one above maxEvalPoints is cut to it; 500 with a maximum of
    // 200 gives 200. span::first needs the count to lie within the vector, so each stored vector
    // must hold at least that many values.
    return static_cast<std::size_t>(std::clamp(numEvalPoints, 0, limits::maxEvalPoints));
}

std::vector<float> firstPoints(std::span<const float> vector, int32_t numEvalPoints) {
    const auto values = vector.first(pointCount(numEvalPoints));
    return {values.begin(), values.end()};
}

// The information vector holds the trait scale's points, then the expected
// score's.
std::span<const float> informationOf(const QVScale& scale, int32_t numEvalPoints,
                                     int32_t displayVariable) {
    const std::size_t n = pointCount(numEvalPoints);
    // Display variable 0 takes the first n values and any other takes the next n, so
    // testInformation must hold 2n values.
    return std::span<const float>(scale.testInformation).subspan(displayVariable == 0 ? 0 : n, n);
}

} // namespace

std::vector<float> expectedScoreValues(const QVScale& scale, int32_t numEvalPoints) {
    std::vector<float> values = firstPoints(scale.expectedScoreCurve, numEvalPoints);
    for (float& value : values) {
        // The division is done in double and rounded to float once: a stored 2500 gives 2.5.
        value = static_cast<float>(value / 1000.0);
    }
    return values;
}

std::vector<float> arcLengthCurveValues(const QVScale& scale, int32_t numEvalPoints) {
    return firstPoints(scale.arcLengthValues, numEvalPoints);
}

std::vector<float> observedScoreDeviationValues(const QVScale& scale, int32_t numEvalPoints) {
    std::vector<float> values = firstPoints(scale.scoreVarianceCurve, numEvalPoints);
    for (float& value : values) {
        // A stored 4000 gives sqrt(4) = 2.
        value = value < 0.0f ? 0.0f : static_cast<float>(std::sqrt(value / 1000.0));
    }
    return values;
}

std::vector<float> densityValues(const QVScale& scale, int32_t numEvalPoints,
                                 int32_t displayVariable) {
    switch (displayVariable) {
    case 0:
        return firstPoints(scale.traitDensity, numEvalPoints);
    case 3:
        return firstPoints(scale.arcLengthDensity, numEvalPoints);
    default:
        return scoreDensityValues(scale, numEvalPoints);
    }
}

std::vector<float> scoreDensityValues(const QVScale& scale, int32_t numEvalPoints) {
    return firstPoints(scale.scoreDensity, numEvalPoints);
}

std::vector<float> testInformationValues(const QVScale& scale, int32_t numEvalPoints,
                                         int32_t displayVariable) {
    const auto information = informationOf(scale, numEvalPoints, displayVariable);
    return {information.begin(), information.end()};
}

std::vector<float> estimatedScoreErrorValues(const QVScale& scale, int32_t numEvalPoints,
                                             int32_t displayVariable) {
    std::vector<float> values = testInformationValues(scale, numEvalPoints, displayVariable);
    for (float& value : values) {
        // Information 4 gives 1 / 2 = 0.5. Information of 0 or less gives NaN, so the plot leaves
        // that point out.
        value = value > 0.0f ? static_cast<float>(1.0 / std::sqrt(static_cast<double>(value)))
                             : std::numeric_limits<float>::quiet_NaN();
    }
    return values;
}

double expectedScoreVariance(const QVScale& scale, int32_t numEvalPoints) {
    const std::vector<float> score = expectedScoreValues(scale, numEvalPoints);
    const std::vector<float> density = scoreDensityValues(scale, numEvalPoints);
    double m1 = 0.0;
    double m2 = 0.0;
    // Each interval adds the mean of e·d, and of e²·d, at its two ends times its step in e. Fewer
    // than two points leave both sums at 0, so the variance is 0. Where the expected score falls,
    // the step is negative.
    for (std::size_t u = 1; u < score.size(); ++u) {
        const double e0 = score[u - 1];
        const double e1 = score[u];
        const double d0 = density[u - 1];
        const double d1 = density[u];
        const double width = (e1 - e0) * 0.5;
        m1 += (e0 * d0 + e1 * d1) * width;
        m2 += (e0 * e0 * d0 + e1 * e1 * d1) * width;
    }
    // E[e²] − E[e]², with the density used as stored and not renormalised.
    return m2 - m1 * m1;
}

std::vector<float> reliabilityValues(const QVScale& scale, int32_t numEvalPoints,
                                     int32_t displayVariable) {
    const double variance =
        displayVariable == 0 ? 1.0 : expectedScoreVariance(scale, numEvalPoints);
    std::vector<float> values = testInformationValues(scale, numEvalPoints, displayVariable);
    for (float& value : values) {
        // Information 3 with variance 1 gives signal 3 and reliability 3 / 4 = 0.75.
        const double signal = value * variance;
        value = static_cast<float>(signal / (1.0 + signal));
    }
    return values;
}

ValueRange finiteRange(std::span<const float> values) {
    ValueRange range;
    bool any = false;
    for (const float value : values) {
        if (!std::isfinite(value)) {
            continue;
        }
        // The first finite value sets both ends, so the defaults of 0 survive only when no value
        // is finite.
        if (!any || value < range.smallest) {
            range.smallest = value;
        }
        if (!any || value > range.largest) {
            range.largest = value;
        }
        any = true;
    }
    return range;
}
