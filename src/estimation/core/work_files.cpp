/*
 * Computes the sizes a project's response and label files must have, checks files against them and
 * words any mismatch as a message. readLabelFile reads at most one byte more than the expected
 * label file and passes those bytes, with the file's full size, to findLabelFileFault, which walks
 * the fixed-width lines and reports the first place they differ; labelFileMessage words that
 * fault. Response files are judged on size alone by holdsProjectResponses, which
 * responseFileMessage uses. optionTableOf copies the item and option records into flat lists.
 */
#include "estimation/core/work_files.h"

#include "project/file_bytes.h"

#include <algorithm>
#include <string_view>

namespace {

// Negative counts count as zero, so no size is built from a negative number.
std::uintmax_t countOf(int32_t count) {
    return static_cast<std::uintmax_t>(std::max(count, 0));
}

} // namespace

std::uintmax_t responseFileSize(int32_t numSubjects, int32_t numItems) {
    return countOf(numSubjects) * countOf(numItems);
}

std::uintmax_t labelFileSize(int32_t numSubjects, int32_t numLabelChars) {
    if (numLabelChars <= 0) {
        return 0;
    }
    // Each label takes its characters and a line feed: 3 subjects of 8 characters take 3 × 9 = 27
    // bytes.
    return countOf(numSubjects) * (countOf(numLabelChars) + 1);
}

namespace {

LabelFileFault findLabelFileFault(std::string_view held, std::uintmax_t fileSize,
                                  int32_t numSubjects, int32_t numLabelChars) {
    using Kind = LabelFileFault::Kind;
    const std::size_t labelChars = countOf(numLabelChars);
    const std::size_t subjects = countOf(numSubjects);
    // Without label characters nothing is read from the file.
    if (labelChars == 0) {
        return {};
    }
    for (std::size_t s = 0; s < subjects; ++s) {
        // The start is clamped so substr never throws when the held bytes end early; a subject
        // past them gets an empty line.
        const std::size_t start = std::min(s * (labelChars + 1), held.size());
        // Each line is the label and one more byte for its line end.
        const std::string_view line = held.substr(start, labelChars + 1);
        const auto number = static_cast<int64_t>(s + 1);
        // A line feed inside the label area means the line is short; its position is the line's
        // length, so "Ann\n" with 8 label characters gives 3.
        if (const std::size_t lineFeed = line.find('\n'); lineFeed < labelChars) {
            return {Kind::lineEnd, number, false, true, lineFeed};
        }
        if (line.size() <= labelChars) {
            // Only the last subject may stop at its full label without a line end; any other short
            // line means the file ends before its labels do.
            const bool lastWithoutLineEnd = line.size() == labelChars && s + 1 == subjects;
            return lastWithoutLineEnd ? LabelFileFault{} : LabelFileFault{Kind::fewerLabels};
        }
        if (line[labelChars] != '\n') {
            // A CR where the LF belongs, followed by LF, is told apart as CR LF; any other byte
            // there makes the line longer than its label.
            const bool crLf =
                line[labelChars] == '\r' && held.substr(start + labelChars + 1, 1) == "\n";
            return {Kind::lineEnd, number, crLf};
        }
    }
    // The file's full size is used, not the held bytes, since at most one byte beyond the labels
    // was read.
    if (fileSize > labelFileSize(numSubjects, numLabelChars)) {
        return {Kind::moreLabels};
    }
    return {};
}

} // namespace

LabelFile readLabelFile(const std::string& fileName, int32_t numSubjects, int32_t numLabelChars) {
    const std::uintmax_t fileSize = regularFileSize(fileName).value_or(0);
    // The extra byte lets the CR LF check see the LF after the last line's CR; a file that cannot
    // be sized reads as empty and so yields fewerLabels when labels are wanted.
    const std::uintmax_t wanted = labelFileSize(numSubjects, numLabelChars) + 1;
    LabelFile file;
    file.bytes = readFileBytes(fileName, static_cast<std::size_t>(std::min(fileSize, wanted)));
    file.fault = findLabelFileFault(std::string_view(file.bytes.block.data(), file.bytes.bytesRead),
                                    fileSize, numSubjects, numLabelChars);
    return file;
}

std::optional<std::string> labelFileMessage(const std::string& fileName, int32_t numSubjects,
                                            int32_t numLabelChars) {
    using Kind = LabelFileFault::Kind;
    const LabelFileFault fault = readLabelFile(fileName, numSubjects, numLabelChars).fault;
    const std::string labelChars = std::to_string(numLabelChars);
    switch (fault.kind) {
    case Kind::none:
        return std::nullopt;
    case Kind::fewerLabels:
        return "Label file " + fileName + " holds fewer labels than the " +
               std::to_string(numSubjects) + " subjects of the project";
    case Kind::moreLabels:
        return "Label file " + fileName + " is not this project's label file: it holds more " +
               "than a label of " + labelChars + " characters and its line end for each of " +
               std::to_string(numSubjects) + " subjects";
    case Kind::lineEnd:
        break;
    }
    // shorter picks the message that gives the line's length.
    const std::string how = fault.crLf ? "ends with CR LF, not LF alone"
                            : fault.shorter
                                ? "holds " + std::to_string(fault.lineLength) + " characters"
                                : "holds more than " + labelChars + " characters";
    return "Label file " + fileName + " does not end its lines as the New step writes them, " +
           "each after a label of " + labelChars + " characters: line " +
           std::to_string(fault.line) + " " + how;
}

bool holdsProjectResponses(const ReadableFile& file, int32_t numSubjects, int32_t numItems) {
    // The size must match exactly, so a longer file is refused as well as a shorter one.
    return file.isOpen() && file.size() == responseFileSize(numSubjects, numItems);
}

std::optional<std::string> responseFileMessage(const std::string& fileName,
                                               const ReadableFile& file, int32_t numSubjects,
                                               int32_t numItems) {
    if (holdsProjectResponses(file, numSubjects, numItems)) {
        return std::nullopt;
    }
    const std::string responses = std::to_string(numItems) + " responses for each of " +
                                  std::to_string(numSubjects) + " subjects";
    // A file that is not open is reported as too short.
    if (!file.isOpen() || file.size() < responseFileSize(numSubjects, numItems)) {
        return "Response file " + fileName + " is too short: it must hold " + responses;
    }
    return "Response file " + fileName + " is not this project's response file: it holds more " +
           "than the " + responses;
}

// Records are copied in order; the counts are not checked against each other.
OptionTable optionTableOf(const std::vector<QVItems>& items,
                          const std::vector<QVOptions>& options) {
    OptionTable table;
    for (const QVItems& item : items) {
        table.optionsPerItem.push_back(item.numItemOptions);
    }
    for (const QVOptions& option : options) {
        table.optionCodes.push_back(option.optionCode);
        table.optionWeights.push_back(option.weight);
    }
    return table;
}
