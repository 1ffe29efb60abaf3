/*
 * Turns the answered New dialogs into a project. Small helpers derive the project path, default
 * title and date stamp, and parse the counts line and selection indices. buildNewProject reads the
 * raw file into staged response and label files and builds item and option records from the
 * reader's tables. It then stages the item report, computes test scores and item-test correlations
 * from the staged responses, and writes the staged project file. Final names are checked first and
 * files move into place only afterwards, the project file last.
 */
#include "setup/core/new_project.h"

#include "project/file_name_text.h"
#include "project/limits.h"
#include "project/number_text.h"
#include "project/project_file.h"
#include "project/project_files.h"
#include "project/sorts.h"
#include "project/staged_files.h"
#include "setup/core/item_summary.h"
#include "setup/core/raw_data.h"

#include <algorithm>
#include <cstdio>

namespace {

const std::string workFileMessage =
    "Unable to process new data, terminating processing of this file";
// A failed result keeps ok false and a default project; only the message is set.
NewProjectResult failure(std::string message) {
    NewProjectResult result;
    result.errorMessage = std::move(message);
    return result;
}

// Progress is optional; without a callback the percentages are dropped.
void report(const NewProjectEvents& events, int32_t percent) {
    if (events.progress) {
        events.progress(percent);
    }
}

// Items and options from the reader's tables, each item's options in
// ascending order of their codes.
void buildRecords(const RawDataTables& tables, int32_t numItems, char defaultItemType,
                  NewProject& project) {
    // The option array holds every item's options back to back, so its size is the sum of the
    // per-item counts.
    int32_t numOptions = 0;
    for (int32_t count : tables.optionsPerItem) {
        numOptions += count;
    }
    project.items.assign(numItems, QVItems());
    project.options.assign(numOptions, QVOptions());
    OptionTable& table = project.optionTable;
    table.optionsPerItem = tables.optionsPerItem;
    table.optionCodes.assign(numOptions, ' ');
    table.optionWeights.assign(numOptions, 0.0f);

    int32_t running = 0;
    std::vector<int32_t> codes(limits::maxOptionsPerItem);
    std::vector<int32_t> order(limits::maxOptionsPerItem);
    for (int32_t i = 0; i < numItems; ++i) {
        QVItems& item = project.items[i];
        item.itemType = defaultItemType;
        item.numItemOptions = tables.optionsPerItem[i];
        // Reader tables are laid out row by row with numItems entries per row: with 10 items, slot
        // 2 of item 3 sits at 2*10+3 = 23. The omitted count has its own row.
        item.omittedCount = tables.frequencyTable[RawDataTables::omittedRow * numItems + i];
        for (int32_t m = 0; m < item.numItemOptions; ++m) {
            // Read as unsigned char so codes above 127 sort after plain ASCII instead of as
            // negative numbers.
            codes[m] = static_cast<unsigned char>(tables.codeTable[m * numItems + i]);
        }
        indexSortInt(item.numItemOptions, codes.data(), order.data());
        // order[k] is the reader slot holding the k-th smallest code. running keeps counting
        // across items, so each item's options follow the previous item's.
        for (int32_t k = 0; k < item.numItemOptions; ++k, ++running) {
            const int32_t m = order[k];
            const char code = tables.codeTable[m * numItems + i];
            const float weight = tables.weightTable[m * numItems + i];
            item.itemOptionIndex[k] = running;
            QVOptions& option = project.options[running];
            option.frequency = tables.frequencyTable[m * numItems + i];
            option.optionCode = code;
            option.weight = weight;
            // Set only when a code matches the item's answer key; with no match, correctOption
            // keeps the value it had from QVItems().
            if (code == tables.answerKey[i]) {
                item.correctOption = k;
            }
            table.optionCodes[running] = code;
            table.optionWeights[running] = weight;
        }
    }
}

} // namespace

std::string projectPathOf(const std::string& rawFileName) {
    // Only '/' counts as a separator: "data/test.raw" gives "data/test", while "dir.v2/raw" is
    // kept whole because its last '.' lies before the name.
    const std::size_t nameStart = rawFileName.find_last_of('/');
    const std::size_t dot = rawFileName.find_last_of('.');
    if (dot == std::string::npos || (nameStart != std::string::npos && dot < nameStart)) {
        return rawFileName;
    }
    return rawFileName.substr(0, dot);
}

std::string defaultTitleOf(const std::string& projectPath) {
    const std::size_t slash = projectPath.find_last_of('/');
    return textOfFileName(slash == std::string::npos ? projectPath
                                                     : projectPath.substr(slash + 1)) +
           " data";
}

void stampDate(QVScale& scale, const std::tm& localTime) {
    // A tm_year below 50 is read as a two-digit year of the 2000s (24 gives 2024); any other value
    // is read as years since 1900 (124 gives 2024).
    scale.stampYear = localTime.tm_year + (localTime.tm_year < 50 ? 2000 : 1900);
    scale.stampDay = localTime.tm_yday;
}

CountsLine parseCountsLine(const std::string& line) {
    CountsLine counts;
    std::size_t at = 0;
    // Skips spaces and tabs, then takes an optional sign and the digits that follow. Scanning
    // stops at the first other character, so "  25 10x" gives 25 and 10.
    auto next = [&](int64_t& value) {
        while (at < line.size() && (line[at] == ' ' || line[at] == '\t')) {
            ++at;
        }
        const std::size_t start = at;
        if (at < line.size() && (line[at] == '+' || line[at] == '-')) {
            ++at;
        }
        while (at < line.size() && line[at] >= '0' && line[at] <= '9') {
            ++at;
        }
        value = textToInt(line.substr(start, at - start));
    };
    next(counts.numItems);
    next(counts.numLabelChars);
    return counts;
}

std::string checkItemCount(int64_t numItems) {
    // Zero gets its own message; negative and too-large counts share the second one.
    if (numItems == 0) {
        return "Number of items is not positive";
    }
    // A negative count is a very large one to the unsigned check.
    if (numItems < 0 || numItems > limits::maxItems) {
        return "Number of items exceeds 400";
    }
    return {};
}

SelectionInput parseSelectionIndices(const std::string& countText, const std::string& indicesText,
                                     int32_t numItemsInFile) {
    SelectionInput input;
    const int64_t count = textToInt(countText);
    // The count is checked before any index is read, so a bad count reports nothing about the
    // indices.
    if (count < 0 || count > limits::maxSelectionItems) {
        input.errorMessage = "The number of selection items must be from 0 to " +
                             std::to_string(limits::maxSelectionItems);
        return input;
    }
    constexpr std::size_t maxTokenChars = 5;
    std::size_t at = 0;
    // Tokens are separated by spaces; once count indices are read, any further text is ignored.
    while (static_cast<int64_t>(input.indices.size()) < count && at < indicesText.size()) {
        while (at < indicesText.size() && indicesText[at] == ' ') {
            ++at;
        }
        const std::size_t start = at;
        while (at < indicesText.size() && indicesText[at] != ' ' && at - start < maxTokenChars) {
            ++at;
        }
        // A token still going after 5 characters ends the loop at a non-space, which is an error:
        // "123456" fails and "12345 6" does not.
        if (at < indicesText.size() && indicesText[at] != ' ') {
            input.errorMessage = "More than 5 consecutive characters";
            return input;
        }
        // Typed indices are 1-based; with 40 items, "1" gives 0 and "41" is out of range.
        const int64_t index = int64_t{textToInt(indicesText.substr(start, at - start))} - 1;
        if (index < 0 || index >= numItemsInFile) {
            input.errorMessage = "An item index is out of range";
            return input;
        }
        input.indices.push_back(static_cast<int32_t>(index));
    }
    if (static_cast<int64_t>(input.indices.size()) < count) {
        input.errorMessage = "Insufficient indices input";
        return input;
    }
    // Sorting first brings repeats next to each other, so adjacent_find catches any duplicate; the
    // indices also come back ascending whatever order they were typed in.
    std::sort(input.indices.begin(), input.indices.end());
    if (std::adjacent_find(input.indices.begin(), input.indices.end()) != input.indices.end()) {
        input.errorMessage = "An item index is given twice";
    }
    return input;
}

NewProjectResult buildNewProject(const NewProjectInput& input, const NewProjectEvents& events) {
    const ProjectFiles files(input.projectPath);
    StagedFiles staged;
    NewProjectResult result;
    NewProject& project = result.project;
    QVScale& scale = project.scale;
    scale.analyzed = false;
    scale.title1 = input.title1;
    scale.title2 = input.title2;
    scale.scoreLabel = input.scoreLabel;
    scale.omitChars = input.omitChars;
    stampDate(scale, input.localTime);
    scale.numItems = input.numItems;
    scale.numLabelChars = input.numLabelChars;
    scale.projectPath = input.projectPath;
    report(events, 20);

    RawDataRequest request;
    request.rawFile = input.rawFile;
    // The reader writes the response and label files under staged names, leaving any existing
    // project files untouched.
    request.responseFile = staged.stage(files.responses);
    request.labelFile = staged.stage(files.labels);
    request.countsInFirstLine = input.countsInFirstLine;
    request.omitChars = input.omitChars;
    request.numItems = input.numItems;
    request.numLabelChars = input.numLabelChars;
    request.selectionIndices = input.selectionIndices;
    request.linesPerSubject = input.linesPerSubject;
    request.defaultItemType = input.defaultItemType;
    RawDataTables tables;
    const RawDataResult read = readRawData(request, tables);
    if (read.status == RawDataStatus::workFileError) {
        return failure(workFileMessage);
    }
    if (read.status == RawDataStatus::dataError) {
        return failure(read.message);
    }

    for (int32_t i = 0; i < input.numItems; ++i) {
        // A single-option item only raises a warning; the build goes on.
        if (tables.optionsPerItem[i] < 2 && events.warning) {
            events.warning("Item " + std::to_string(i + 1) + " has only one option." +
                           "  Eliminate this item before analyzing the test.");
        }
    }
    report(events, 50);
    buildRecords(tables, input.numItems, input.defaultItemType, project);
    scale.numSubjects = read.numSubjects;
    scale.numOptions = static_cast<int32_t>(project.options.size());
    scale.numEvalPoints = 51;

    report(events, 60);
    // Whether the report was written is kept and checked only when files are about to go in place,
    // after the scores have been checked.
    const bool reportWritten =
        writeItemSummary(staged.stage(files.itemReport), scale, project.items, project.options);

    report(events, 70);
    std::vector<float> testScores;
    // Scores come from the staged response file just written. Without variation the whole build
    // fails, even though the correlations were already stored.
    if (!computeTestScoresAndCorrelations(request.responseFile, read.numSubjects,
                                          project.optionTable, project.items, input.omitChars,
                                          testScores)) {
        return failure("There is no variation in test scores");
    }
    report(events, 80);

    report(events, 90);
    const std::string projectPart = staged.stage(files.project);
    // Creating and closing the staged project file first gives an early "Unable to open" error
    // before writeNewProject runs.
    std::FILE* projectFile = std::fopen(projectPart.c_str(), "wb");
    if (projectFile == nullptr || std::fclose(projectFile) != 0) {
        return failure("Unable to open .qv file");
    }
    const ProjectWriteError written =
        writeNewProject(projectPart, scale, project.items, project.options);
    if (written != ProjectWriteError::none) {
        return failure(projectWriteMessage(written, "Unable to open .qv file"));
    }
    // Nothing goes in place unless everything can: a folder where a file must go would
    // otherwise leave new work files beside the old project.
    const std::string reportFailure = "Unable to write the item report " + files.itemReport;
    // Every final name is checked as replaceable before anything moves, so a failure here leaves
    // the earlier project's files as they were.
    if (!reportWritten || !StagedFiles::replaceable(files.itemReport)) {
        return failure(reportFailure);
    }
    if (!StagedFiles::replaceable(files.responses) || !StagedFiles::replaceable(files.labels)) {
        return failure(workFileMessage);
    }
    if (!StagedFiles::replaceable(files.project)) {
        return failure("Unable to open .qv file");
    }
    // The project file goes in place last: until then no half-made project
    // can be opened under this name.
    if (!staged.putInPlace(files.responses) || !staged.putInPlace(files.labels)) {
        return failure(workFileMessage);
    }
    if (!staged.putInPlace(files.itemReport)) {
        return failure(reportFailure);
    }
    if (!staged.putInPlace(files.project)) {
        return failure("Unable to open .qv file");
    }
    // Reached only after all four files are in place.
    report(events, 100);
    result.ok = true;
    return result;
}
