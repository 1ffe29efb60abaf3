/*
 * Turns the options dialog's texts into analysis options, proposes defaults from the number of
 * subjects, refuses options that cannot be analysed and lays out the evaluation points.
 * proposedOptionTexts formats the values from suggestOptions, and readAnalysisOptions parses the
 * texts. checkAnalysisOptions must accept the options before evaluationPoints runs, because
 * evaluationPoints divides by the count minus one.
 */
#include "estimation/core/analysis_options.h"

#include "project/format.h"
#include "project/limits.h"
#include "project/number_text.h"

#include <cmath>

SuggestedOptions suggestOptions(int32_t numSubjects) {
    SuggestedOptions suggested;
    // The limits widen with sample size: 500 subjects fall in the second band and get -2.5 to 2.5,
    // while more than 10000 subjects get -3.5 to 3.5.
    float limit = 3.5f;
    if (numSubjects <= 100) {
        limit = 2.0f;
    } else if (numSubjects <= 1000) {
        limit = 2.5f;
    } else if (numSubjects <= 10000) {
        limit = 3.0f;
    }
    suggested.lowerLimit = -limit;
    suggested.upperLimit = limit;
    // For 500 subjects, 500^-0.2 is about 0.289, so the smoothing is about 0.317, shown as 0.32; 0
    // subjects give an infinite value that the check refuses.
    suggested.smoothing =
        static_cast<float>(1.1 * std::pow(static_cast<double>(numSubjects), -0.2));
    return suggested;
}

namespace {

// A number beyond the float range reads as infinite, which the checks refuse.
float realFromText(const std::string& text) {
    return weightFromText(text).value_or(INFINITY);
}

} // namespace

AnalysisOptionTexts proposedOptionTexts(int32_t numSubjects) {
    const SuggestedOptions suggested = suggestOptions(numSubjects);
    return {.displayValues = "51",
            .smoothing = formatFixed(suggested.smoothing, 2),
            .lowerLimit = formatFixed(suggested.lowerLimit, 1),
            .upperLimit = formatFixed(suggested.upperLimit, 1)};
}

AnalysisOptions readAnalysisOptions(const AnalysisOptionTexts& texts) {
    AnalysisOptions options;
    options.numEvalPoints = textToInt(texts.displayValues);
    options.smoothing = realFromText(texts.smoothing);
    options.lowerLimit = realFromText(texts.lowerLimit);
    options.upperLimit = realFromText(texts.upperLimit);
    return options;
}

std::optional<std::string> checkAnalysisOptions(const AnalysisOptions& options) {
    if (options.numEvalPoints <= 0) {
        return "Number of display values is not positive.";
    }
    if (options.numEvalPoints > limits::maxEvalPoints) {
        return "Number of display values > " +
               formatFixed(static_cast<float>(limits::maxEvalPoints), 0);
    }
    if (options.numEvalPoints < 3) {
        return "Number of display values is less than 3.";
    }
    // The test is written as not-greater-than so that NaN is refused here too; an infinite value
    // passes it and is reported by the next check as too large.
    if (!(options.smoothing > 0.0f)) {
        return "Smoothing parameter is not positive.";
    }
    if (!std::isfinite(options.smoothing)) {
        return "Smoothing parameter is too large.";
    }
    // The negated less-than refuses both NaN limits and equal limits.
    if (!std::isfinite(options.lowerLimit) || !std::isfinite(options.upperLimit) ||
        !(options.lowerLimit < options.upperLimit)) {
        return "Lower limit must be below upper limit.";
    }
    return std::nullopt;
}

std::vector<float> evaluationPoints(int32_t numEvalPoints, float lowerLimit, float upperLimit) {
    std::vector<float> points(static_cast<std::size_t>(numEvalPoints));
    // This needs numEvalPoints of at least 2; for 51 points from -3 to 3 the step is 0.12.
    const float step = (upperLimit - lowerLimit) / static_cast<float>(numEvalPoints - 1);
    for (int32_t i = 0; i < numEvalPoints; ++i) {
        // Each point is computed from its index rather than by adding the step repeatedly, so
        // rounding error does not build up along the grid; the middle point of -3 to 3 can still
        // land just off 0 in float, which the snap below corrects.
        float x = static_cast<float>(i) * step + lowerLimit;
        if (std::fabs(x) < 1e-6f) {
            x = 0.0f;
        }
        points[static_cast<std::size_t>(i)] = x;
    }
    return points;
}
