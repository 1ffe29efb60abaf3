#pragma once

#include "estimation/core/analysis_options.h"
#include "estimation/core/response_matrix.h"
#include "project/records.h"
#include "project/staged_files.h"

#include <cstdint>
#include <ctime>
#include <functional>
#include <span>
#include <vector>

// The whole analysis of a project once its options are chosen and its scores are known:
// normal scores, option curves, standard errors, expected score and arc length, the curve
// approximations and the test information, then the expected score table (.out) and the
// numerical results file (.prb) of the project, written whole beside their final names. The
// caller puts them in place once the project itself is rewritten. The records come back
// analysed.

struct AnalysisSettings {
    AnalysisOptions options; // checked: checkAnalysisOptions found nothing
    bool restScores = false;
    bool monotone = false;
    std::tm localTime{}; // the time stamped on the numerical results file
};

struct AnalysisEvents {
    std::function<void(int32_t)> progress; // percent
    // The expected score is not monotone; false ends the analysis.
    std::function<bool()> continueNotMonotone;
    // The variance of the observed score is negative at some point; false ends the analysis.
    std::function<bool()> continueNegativeVariance;
};

enum class AnalysisStatus {
    done,
    stopped,           // a question was answered No
    outOfStoredRange,  // the expected score or its variance leaves what the project holds
    traitFitFailed,    // the logistic-quadratic fit on the trait scale
    scoreFitFailed,    // the logistic-quadratic fit on the expected-score scale
    tableNotWritten,   // the expected score table
    resultsNotWritten, // the numerical results file
};

// scores holds one test score (or earlier trait estimate) per subject of the response matrix.
AnalysisStatus analyseProject(const ResponseMatrix& responses, std::span<const float> scores,
                              QVScale& scale, std::vector<QVItems>& items,
                              std::vector<QVOptions>& options, const AnalysisSettings& settings,
                              const AnalysisEvents& events, StagedFiles& reports);
