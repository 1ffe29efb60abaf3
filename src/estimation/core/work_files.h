#pragma once

#include "project/file_bytes.h"
#include "project/readable_file.h"
#include "project/records.h"
#include "project/test_scores.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The bytes of a response file: numItems responses of each of numSubjects subjects.
std::uintmax_t responseFileSize(int32_t numSubjects, int32_t numItems);

// The bytes of the label file the New step writes for numSubjects subjects: each label of
// numLabelChars characters and a line feed.
std::uintmax_t labelFileSize(int32_t numSubjects, int32_t numLabelChars);

// Where a label file first parts from the one the New step writes. The last label may lack its
// line end.
struct LabelFileFault {
    enum class Kind {
        none,
        lineEnd,     // a line does not end right after its label with LF alone
        fewerLabels, // the file ends before the last label
        moreLabels,  // the file goes on after the last label and its line end
    };
    Kind kind = Kind::none;
    int64_t line = 0;           // lineEnd: the first such line, 1-based
    bool crLf = false;          // lineEnd: it ends with CR LF
    bool shorter = false;       // lineEnd: it ends before its label does
    std::size_t lineLength = 0; // lineEnd: the characters it holds, when shorter
};

// The first bytes of a project's label file, as many as the labels of numSubjects subjects of
// numLabelChars characters (at least 1) take and one more, and where they part from those
// labels.
struct LabelFile {
    FileBytes bytes;
    LabelFileFault fault;
};
LabelFile readLabelFile(const std::string& fileName, int32_t numSubjects, int32_t numLabelChars);

// The message for a label file that is not such a project's, or nothing when it is.
std::optional<std::string> labelFileMessage(const std::string& fileName, int32_t numSubjects,
                                            int32_t numLabelChars);

// Whether the open file can be the response file of a project of numSubjects subjects and
// numItems items: a file of exactly their responses. Any other file belongs to another project,
// or is not a response file at all.
bool holdsProjectResponses(const ReadableFile& file, int32_t numSubjects, int32_t numItems);

// The message for the open file fileName when it cannot be the response file of such a
// project, or nothing when it can.
std::optional<std::string> responseFileMessage(const std::string& fileName,
                                               const ReadableFile& file, int32_t numSubjects,
                                               int32_t numItems);

// The option counts, codes and weights of a project's records, item after
// item, as the test scores are computed from them.
OptionTable optionTableOf(const std::vector<QVItems>& items, const std::vector<QVOptions>& options);
