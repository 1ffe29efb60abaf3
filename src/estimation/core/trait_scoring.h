#pragma once

#include "project/records.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

enum class TraitScoringResult {
    done,
    tableNotOpened,  // the trait score table cannot be created
    labelsNotOpened, // the label file cannot be opened; the table is left empty
    labelsShort,     // the label file ends before the last subject; the table is left empty
    responsesShort,  // the response file ends before the last subject; the table is left empty
    tableNotWritten, // writing the table failed part-way
};

// Scores every subject of an analysed project: reads the responses of
// responseFile and the labels of projectPath + ".lab", finds each subject's most likely evaluation
// point and writes the trait score table projectPath + ".abi". setProgress is told 10, 20, ... 100
// as the subjects pass each tenth of the sample.
TraitScoringResult scoreSubjects(const QVScale& scale, const std::string& responseFile,
                                 const std::vector<QVItems>& items,
                                 const std::vector<QVOptions>& options,
                                 const std::function<void(int)>& setProgress);
