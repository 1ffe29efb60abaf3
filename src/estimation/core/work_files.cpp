#include "estimation/core/work_files.h"

#include "project/file_bytes.h"

#include <algorithm>

namespace {

std::uintmax_t countOf(int32_t count) {
    return static_cast<std::uintmax_t>(std::max(count, 0));
}

} // namespace

std::uintmax_t responseFileSize(int32_t numSubjects, int32_t numItems) {
    return countOf(numSubjects) * countOf(numItems);
}

std::uintmax_t labelFileSize(int32_t numSubjects, int32_t numLabelChars) {
    if (numSubjects <= 0 || numLabelChars <= 0) {
        return 0;
    }
    return countOf(numSubjects) * (countOf(numLabelChars) + 1) - 1;
}

bool holdsProjectResponses(const std::string& fileName, int32_t numSubjects, int32_t numItems) {
    return fileSizeIs(fileName, responseFileSize(numSubjects, numItems));
}

std::optional<std::string> responseFileMessage(const std::string& fileName, int32_t numSubjects,
                                               int32_t numItems) {
    if (holdsProjectResponses(fileName, numSubjects, numItems)) {
        return std::nullopt;
    }
    const std::string responses = std::to_string(numItems) + " responses for each of " +
                                  std::to_string(numSubjects) + " subjects";
    if (!fileHolds(fileName, responseFileSize(numSubjects, numItems))) {
        return "Response file " + fileName + " is too short: it must hold " + responses;
    }
    return "Response file " + fileName + " is not this project's response file: it holds more " +
           "than the " + responses;
}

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
