#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// What the options dialog proposes for a project of numSubjects subjects.
struct SuggestedOptions {
    float lowerLimit = 0.0f;
    float upperLimit = 0.0f;
    float smoothing = 0.0f; // 1.1 N^-0.2
};
SuggestedOptions suggestOptions(int32_t numSubjects);

// The four typed options of the options dialog.
struct AnalysisOptionTexts {
    std::string displayValues;
    std::string smoothing;
    std::string lowerLimit;
    std::string upperLimit;
};

// The texts the dialog proposes: 51 points and the suggested options, as shown.
AnalysisOptionTexts proposedOptionTexts(int32_t numSubjects);

// The options of one analysis as read from the dialog's texts.
struct AnalysisOptions {
    int32_t numEvalPoints = 0;
    float smoothing = 0.0f;
    float lowerLimit = 0.0f;
    float upperLimit = 0.0f;
};

// Reads the texts as the runtime's number conversions do: leading digits,
// 0 for a text without a number.
AnalysisOptions readAnalysisOptions(const AnalysisOptionTexts& texts);

// The first message that refuses the options, or nothing when they can be
// analysed: a positive count of at most maxEvalPoints and at least 3 points
// (the slopes need two neighbours), a positive finite smoothing parameter,
// and finite limits with lower below upper.
std::optional<std::string> checkAnalysisOptions(const AnalysisOptions& options);

// n points evenly spaced from lower to upper, in single precision; a point
// within 1e-6 of 0 is exactly 0.
std::vector<float> evaluationPoints(int32_t numEvalPoints, float lowerLimit, float upperLimit);
