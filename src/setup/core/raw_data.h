#pragma once

#include <cstdint>
#include <string>
#include <vector>

// What the reader needs to know about a raw response file besides its text.
struct RawDataRequest {
    std::string rawFile;
    std::string responseFile; // the .exo to write
    std::string labelFile;    // the .lab to write
    bool countsInFirstLine = false;
    std::string omitChars;
    int32_t numItems = 0;      // analysed items, selection items excluded
    int32_t numLabelChars = 0; // label characters per subject
    // 0-based numbers of the selection items among the item fields,
    // ascending and distinct.
    std::vector<int32_t> selectionIndices;
    std::string linesPerSubject; // as typed
    char defaultItemType = 'M';
};

// Tables indexed (row r, item i) at r * numItems + i.
struct RawDataTables {
    // Row of frequencyTable that counts omitted responses.
    static constexpr int32_t omittedRow = 26;

    std::vector<char> codeTable;         // 26 rows; row 0 is the answer key
    std::vector<char> answerKey;         // one per item
    std::vector<int32_t> optionsPerItem; // one per item
    std::vector<int32_t> frequencyTable; // 27 rows; row 26 counts omitted responses
    std::vector<float> weightTable;      // 20 rows
};

enum class RawDataStatus {
    ok,
    workFileError, // a work file cannot be created
    dataError,     // the file does not fit its described layout
};

struct RawDataResult {
    RawDataStatus status = RawDataStatus::ok;
    std::string message; // what is wrong with the data, for dataError
    int32_t numSubjects = 0;
};

// Reads the raw file: learns the fields from the key record, selects the
// subjects, writes the response and label files and fills the tables. The
// work files may be left part-written on failure; the caller removes them.
RawDataResult readRawData(const RawDataRequest& request, RawDataTables& tables);
