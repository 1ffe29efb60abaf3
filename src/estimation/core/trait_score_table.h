#pragma once

#include "estimation/core/report_stream.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The trait score table: two heading lines, then one row per subject with its
// label (or 1-based number), test score, expected score and trait value.
class TraitScoreTableWriter {
public:
    // Creates the table or empties an existing one.
    explicit TraitScoreTableWriter(const std::string& fileName) : report(fileName) {}

    bool isOpen() const { return report.isOpen(); }
    void writeHeading(int32_t numLabelChars);
    // With label characters the label is written as it is, blanks included;
    // without, the subject's 1-based number stands in its place.
    void writeRow(std::string_view label, int32_t numLabelChars, int32_t subjectNumber,
                  float testScore, float expectedScore, float traitValue);
    // The text of a row as writeRow writes it, appended to rows, so that rows can be made on
    // any thread and written in order by writeRows.
    static void appendRow(std::string& rows, std::string_view label, int32_t numLabelChars,
                          int32_t subjectNumber, float testScore, float expectedScore,
                          float traitValue);
    void writeRows(std::string_view rows);
    bool close() { return report.close(); }

private:
    ReportStream report;
};

enum class TraitScoreReadError {
    none,
    cannotOpen,
    tooFewRows, // the table ends before the last subject's row
    notNumeric, // a row whose last three fields are not all numbers
};

struct TraitScoreReadResult {
    TraitScoreReadError error = TraitScoreReadError::none;
    int32_t rowsRead = 0; // complete rows before the error, or numSubjects
};

// One row of the table as written: the label (empty without label characters, where the
// subject's number stands in its place) and the three numbers.
struct TraitScoreRow {
    std::string label;
    float testScore = 0.0f;
    float expectedScore = 0.0f;
    float traitValue = 0.0f;
};

// The rows of a whole table held in text, read as readTraitScores reads them; the label is the
// first numLabelChars characters of its row.
TraitScoreReadResult readTraitScoreRows(std::string_view text, int32_t numSubjects,
                                        int32_t numLabelChars, std::vector<TraitScoreRow>& rows);

// Reads the expected score of each of numSubjects subjects into scores. A row
// is one line whose last three fields are the numbers, so a label holding
// blanks does not shift the rows after it; blank lines are passed over.
TraitScoreReadResult readTraitScores(const std::string& fileName, int32_t numSubjects,
                                     std::vector<float>& scores);
