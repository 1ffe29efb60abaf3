#include "estimation/core/trait_scoring.h"

#include "estimation/core/trait_estimate.h"
#include "estimation/core/trait_score_table.h"
#include "estimation/core/work_files.h"
#include "project/file_bytes.h"
#include "project/parallel.h"
#include "project/project_files.h"
#include "project/readable_file.h"
#include "project/staged_files.h"
#include "project/test_scores.h"

#include <algorithm>
#include <span>

namespace {

// Where the progress bar moves: after subject s (0-based) it shows the tenth of the sample
// that ends there, the largest when several do. In ascending order of subject.
struct ProgressStep {
    int64_t subject;
    int shown;
};
std::vector<ProgressStep> progressSteps(int32_t numSubjects) {
    std::vector<ProgressStep> steps;
    for (int tenth = 1; tenth <= 10; ++tenth) {
        const int64_t subject = static_cast<int64_t>(numSubjects) * tenth / 10 - 1;
        if (subject < 0) {
            continue;
        }
        if (!steps.empty() && steps.back().subject == subject) {
            steps.back().shown = 10 * tenth;
        } else {
            steps.push_back({subject, 10 * tenth});
        }
    }
    return steps;
}

// Subjects searched by one thread at a time.
constexpr int64_t subjectsPerBlock = 1024;

} // namespace

TraitScoringResult scoreSubjects(const QVScale& scale, const ReadableFile& responseFile,
                                 const std::vector<QVItems>& items,
                                 const std::vector<QVOptions>& options,
                                 const std::function<void(int)>& setProgress) {
    const ProjectFiles files(scale.projectPath);
    const std::string& tableName = files.traitScores;
    const OptionTable table = optionTableOf(items, options);
    const int32_t numSubjects = std::max(scale.numSubjects, 0);
    const auto numItems = static_cast<std::size_t>(std::max(scale.numItems, 0));
    const auto labelChars = static_cast<std::size_t>(std::max(scale.numLabelChars, 0));

    // Both files are measured before anything is read or written, so that nothing is made
    // larger than what they hold.
    if (!holdsProjectResponses(responseFile, scale.numSubjects, scale.numItems)) {
        return TraitScoringResult::responsesNotTheProjects;
    }
    if (!ReadableFile(files.labels).isOpen()) {
        return TraitScoringResult::labelsNotOpened;
    }
    // Each label and the line end after it, which the last one may lack.
    FileBytes labelBytes;
    if (labelChars > 0) {
        LabelFile labels = readLabelFile(files.labels, scale.numSubjects, scale.numLabelChars);
        switch (labels.fault.kind) {
        case LabelFileFault::Kind::none:
            break;
        case LabelFileFault::Kind::fewerLabels:
            return TraitScoringResult::labelsShort;
        case LabelFileFault::Kind::lineEnd:
        case LabelFileFault::Kind::moreLabels:
            return TraitScoringResult::labelsNotTheProjects;
        }
        labelBytes = std::move(labels.bytes);
    }

    // The table is written beside the earlier one, which it replaces only when complete.
    StagedFiles staged;
    TraitScoreTableWriter writer(staged.stage(tableName));
    if (!writer.isOpen() || !StagedFiles::replaceable(tableName)) {
        return TraitScoringResult::tableNotOpened;
    }
    writer.writeHeading(scale.numLabelChars);

    const OptionLogTerms logTerms(options, table.optionCodes, table.optionsPerItem,
                                  scale.numEvalPoints, scale.numSubjects);
    const int32_t start = scale.numEvalPoints / 2;
    const std::vector<ProgressStep> progress = progressSteps(numSubjects);
    auto nextStep = progress.begin();
    TraitScoringResult failure = TraitScoringResult::done;
    const WeightedColumns scoreColumns = testScoreColumns(table, -1, numItems);
    const int64_t numBlocks = (numSubjects + subjectsPerBlock - 1) / subjectsPerBlock;
    std::vector<std::string> blockRows(static_cast<std::size_t>(numBlocks));
    std::vector<int64_t> heldInBlock(static_cast<std::size_t>(numBlocks), 0);
    // Every thread takes blocks of subjects: it reads their responses into memory of its own,
    // which it keeps from block to block, and makes their test scores, points and rows.
    auto searchBlock = [&](int64_t block) {
        const int64_t begin = block * subjectsPerBlock;
        const int64_t end = std::min<int64_t>(begin + subjectsPerBlock, numSubjects);
        const auto count = static_cast<std::size_t>(end - begin);
        thread_local ByteBlock responses;
        if (responses.size() < count * numItems) {
            responses = ByteBlock(count * numItems);
        }
        const std::size_t got =
            responseFile.readAt(responses.data(), count * numItems,
                                static_cast<off_t>(static_cast<std::size_t>(begin) * numItems));
        std::fill(responses.data() + got, responses.data() + count * numItems, '\0');
        const std::size_t held = numItems > 0 ? got / numItems : count;
        heldInBlock[static_cast<std::size_t>(block)] = static_cast<int64_t>(held);
        const ResponseBytes blockResponses{responses.view().first(count * numItems), numItems};
        std::vector<float> testScores(count);
        scoreColumns.sum(blockResponses, testScores);
        std::vector<int32_t> points(held);
        maximizeLikelihoodsOnGrid(start, blockResponses.bytes.first(held * numItems), logTerms,
                                  points);
        std::string& rows = blockRows[static_cast<std::size_t>(block)];
        for (std::size_t k = 0; k < held; ++k) {
            const std::size_t s = static_cast<std::size_t>(begin) + k;
            const auto point = static_cast<std::size_t>(points[k]);
            const std::string_view label =
                labelChars > 0
                    ? std::string_view(labelBytes.block.data() + s * (labelChars + 1), labelChars)
                    : std::string_view();
            TraitScoreTableWriter::appendRow(
                rows, label, scale.numLabelChars, static_cast<int32_t>(s + 1), testScores[k],
                scale.expectedScoreCurve[point] / 1000.0f, scale.traitValues[point]);
        }
    };
    // This thread writes the rows in order and moves the progress bar; the file ending before
    // a subject's responses ends the scoring there.
    auto writeBlock = [&](int64_t block) {
        const int64_t begin = block * subjectsPerBlock;
        const int64_t end = std::min<int64_t>(begin + subjectsPerBlock, numSubjects);
        for (int64_t s = begin; s < end; ++s) {
            if (s >= begin + heldInBlock[static_cast<std::size_t>(block)]) {
                failure = TraitScoringResult::responsesNotTheProjects;
                return false;
            }
            if (nextStep != progress.end() && nextStep->subject == s) {
                setProgress(nextStep->shown);
                ++nextStep;
            }
        }
        std::string& rows = blockRows[static_cast<std::size_t>(block)];
        writer.writeRows(rows);
        rows = std::string();
        return true;
    };
    parallelForInOrder(numBlocks, searchBlock, writeBlock);
    if (failure != TraitScoringResult::done) {
        return failure;
    }
    if (!writer.close() || !staged.putInPlace(tableName)) {
        return TraitScoringResult::tableNotWritten;
    }
    return TraitScoringResult::done;
}
