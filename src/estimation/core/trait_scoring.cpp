#include "estimation/core/trait_scoring.h"

#include "estimation/core/trait_estimate.h"
#include "estimation/core/trait_score_table.h"
#include "estimation/core/work_files.h"
#include "project/project_files.h"
#include "project/staged_files.h"
#include "project/test_scores.h"

#include <fstream>

namespace {

// The progress shown after subject s (0-based): the tenth of the sample that
// ends there, the largest when several do; 0 for none.
int progressAfterSubject(int32_t subject, int32_t numSubjects) {
    int shown = 0;
    for (int tenth = 1; tenth <= 10; ++tenth) {
        if (static_cast<int64_t>(numSubjects) * tenth / 10 == subject + 1) {
            shown = 10 * tenth;
        }
    }
    return shown;
}

} // namespace

TraitScoringResult scoreSubjects(const QVScale& scale, const std::string& responseFile,
                                 const std::vector<QVItems>& items,
                                 const std::vector<QVOptions>& options,
                                 const std::function<void(int)>& setProgress) {
    const ProjectFiles files(scale.projectPath);
    const std::string& tableName = files.traitScores;
    const OptionTable table = optionTableOf(items, options);
    std::vector<float> testScores;
    computeTestScores(responseFile, scale.numSubjects, table, -1, testScores);

    std::ifstream labels(files.labels, std::ios::binary);
    if (!labels.is_open()) {
        return TraitScoringResult::labelsNotOpened;
    }
    // The table is written beside the earlier one, which it replaces only when complete.
    StagedFiles staged;
    TraitScoreTableWriter writer(staged.stage(tableName));
    if (!writer.isOpen() || !StagedFiles::replaceable(tableName)) {
        return TraitScoringResult::tableNotOpened;
    }
    std::ifstream responses(responseFile, std::ios::binary);
    writer.writeHeading(scale.numLabelChars);

    const OptionLogTerms logTerms(options, scale.numEvalPoints, scale.numSubjects);
    const auto numItems = static_cast<std::size_t>(scale.numItems);
    std::vector<char> row(numItems);
    std::string label(static_cast<std::size_t>(std::max(scale.numLabelChars, 0)), ' ');
    const int32_t start = scale.numEvalPoints / 2;
    for (int32_t s = 0; s < scale.numSubjects; ++s) {
        if (!responses.read(row.data(), static_cast<std::streamsize>(numItems))) {
            return TraitScoringResult::responsesShort;
        }
        if (const int shown = progressAfterSubject(s, scale.numSubjects); shown > 0) {
            setProgress(shown);
        }
        const int32_t point =
            maximizeLikelihoodOnGrid(start, row, logTerms, table.optionCodes, table.optionsPerItem);
        if (scale.numLabelChars > 0) {
            if (!labels.read(label.data(), static_cast<std::streamsize>(label.size()))) {
                return TraitScoringResult::labelsShort;
            }
            labels.get();
        }
        writer.writeRow(label, scale.numLabelChars, s + 1, testScores[static_cast<std::size_t>(s)],
                        scale.expectedScoreCurve[static_cast<std::size_t>(point)] / 1000.0f,
                        scale.traitValues[static_cast<std::size_t>(point)]);
    }
    if (!writer.close() || !staged.putInPlace(tableName)) {
        return TraitScoringResult::tableNotWritten;
    }
    return TraitScoringResult::done;
}
