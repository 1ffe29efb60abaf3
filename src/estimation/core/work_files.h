#pragma once

#include "project/records.h"
#include "project/test_scores.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The bytes of a response file: numItems responses of each of numSubjects subjects.
std::uintmax_t responseFileSize(int32_t numSubjects, int32_t numItems);

// The fewest bytes of a label file with the labels of numSubjects subjects: each label and its
// line end, which the last one may lack.
std::uintmax_t labelFileSize(int32_t numSubjects, int32_t numLabelChars);

// Whether fileName can be the response file of a project of numSubjects subjects and numItems
// items: a file of exactly their responses. Any other file belongs to another project, or is
// not a response file at all.
bool holdsProjectResponses(const std::string& fileName, int32_t numSubjects, int32_t numItems);

// The message for a file that cannot be the response file of such a project, or nothing when it
// can.
std::optional<std::string> responseFileMessage(const std::string& fileName, int32_t numSubjects,
                                               int32_t numItems);

// The option counts, codes and weights of a project's records, item after
// item, as the test scores are computed from them.
OptionTable optionTableOf(const std::vector<QVItems>& items, const std::vector<QVOptions>& options);
