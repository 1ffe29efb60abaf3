#include "estimation/core/work_files.h"

#include <filesystem>
#include <fstream>

std::optional<std::string> shortResponseFileMessage(const std::string& fileName,
                                                    int32_t numSubjects, int32_t numItems) {
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(fileName, error);
    const auto needed = static_cast<std::uintmax_t>(std::max(numSubjects, 0)) *
                        static_cast<std::uintmax_t>(std::max(numItems, 0));
    if (!error && size >= needed) {
        return std::nullopt;
    }
    return "Response file " + fileName + " is too short: it must hold " + std::to_string(numItems) +
           " responses for each of " + std::to_string(numSubjects) + " subjects";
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
