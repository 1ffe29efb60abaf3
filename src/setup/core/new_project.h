#pragma once

#include "project/records.h"
#include "project/test_scores.h"

#include <cstdint>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

// The GUI-free part of making a project from a raw response file: what the
// New step does once its dialogs have been answered.

// The raw file's name without the part from its last '.' on; a name whose
// last component holds no '.' is kept whole.
std::string projectPathOf(const std::string& rawFileName);

// The proposed first title line: the project's file name, as a text, and " data".
std::string defaultTitleOf(const std::string& projectPath);

// Year and 0-based day of the year of a local time.
void stampDate(QVScale& scale, const std::tm& localTime);

// The two counts of a counts line; a missing number gives 0.
struct CountsLine {
    int64_t numItems = 0;
    int64_t numLabelChars = 0;
};
CountsLine parseCountsLine(const std::string& line);

// Checks the number of items in the file; empty when it is usable.
std::string checkItemCount(int64_t numItems);

// The selection items typed in the selection dialog: 0-based, ascending.
struct SelectionInput {
    std::vector<int32_t> indices;
    std::string errorMessage; // empty when the input is accepted
};
SelectionInput parseSelectionIndices(const std::string& countText, const std::string& indicesText,
                                     int32_t numItemsInFile);

struct NewProjectInput {
    std::string rawFile;
    std::string projectPath;
    bool countsInFirstLine = false;
    std::string omitChars;
    int32_t numItems = 0; // analysed items, selection items excluded
    int32_t numLabelChars = 0;
    std::vector<int32_t> selectionIndices;
    std::string linesPerSubject;
    char defaultItemType = 'M';
    std::string title1;
    std::string title2;
    std::string scoreLabel;
    std::tm localTime{};
};

struct NewProject {
    QVScale scale;
    std::vector<QVItems> items;
    std::vector<QVOptions> options;
    OptionTable optionTable;
};

struct NewProjectResult {
    bool ok = false;
    std::string errorMessage; // for the "Error" box when not ok
    NewProject project;
};

struct NewProjectEvents {
    std::function<void(int32_t)> progress;           // percent
    std::function<void(const std::string&)> warning; // for the "Warning" box
};

// Reads the raw file, builds the records, and writes the .exo, .lab, .itm
// and .qv files at the project path. Everything is written beside its final
// name first and put in place only when the whole project succeeded, so a
// failure leaves the files of an earlier project as they were.
NewProjectResult buildNewProject(const NewProjectInput& input, const NewProjectEvents& events);
