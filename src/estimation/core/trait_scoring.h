#pragma once

#include "project/readable_file.h"
#include "project/records.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// Whatever ends scoring early leaves an earlier trait score table as it was.
enum class TraitScoringResult {
    done,
    tableNotOpened,          // the trait score table cannot be created
    labelsNotOpened,         // the label file cannot be opened
    labelsShort,             // the label file ends before the last subject's label
    labelsNotTheProjects,    // the label file holds more than the project's labels, or its
                             // lines do not end as the New step writes them
    responsesNotTheProjects, // the response file does not hold exactly the project's responses
    tableNotWritten,         // writing the table failed part-way
};

// Scores every subject of an analysed project: reads the responses of the open
// response file and the project's labels, finds each subject's most likely evaluation
// point and writes the project's trait score table, whole or not at all. setProgress is told
// 10, 20, ... 100 as the subjects pass each tenth of the sample.
TraitScoringResult scoreSubjects(const QVScale& scale, const ReadableFile& responseFile,
                                 const std::vector<QVItems>& items,
                                 const std::vector<QVOptions>& options,
                                 const std::function<void(int)>& setProgress);
