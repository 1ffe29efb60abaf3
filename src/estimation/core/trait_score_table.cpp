/*
 * Writes and reads the trait score table. The writer puts out two heading lines, then rows that
 * appendRow builds into a string and writeRows writes, so rows built elsewhere come out in the
 * order they are written; writeRow is the one-row path through the same two calls. Both readers
 * share readRows, which skips the two heading lines, passes over blank lines and takes the last
 * three fields of every other row as numbers until numSubjects rows are taken. readTraitScores
 * feeds it lines from a file and keeps each expected score; readTraitScoreRows feeds it lines cut
 * from text and keeps the label and all three numbers.
 */
#include "estimation/core/trait_score_table.h"

#include "project/readable_stream.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>
#include <vector>

void TraitScoreTableWriter::writeHeading(int32_t numLabelChars) {
    std::ostream& out = report.out();
    out << "                         Trait Scores\n";
    if (numLabelChars > 0) {
        // With labels, the heading is shifted right by the label width plus the two blanks
        // appendRow puts after each label, e.g. 8 label characters give 10 blanks.
        out << std::string(static_cast<std::size_t>(numLabelChars) + 2, ' ');
    }
    out << "  Subj. No.  Actual Score   Expected Score  Display Score\n";
}

void TraitScoreTableWriter::writeRow(std::string_view label, int32_t numLabelChars,
                                     int32_t subjectNumber, float testScore, float expectedScore,
                                     float traitValue) {
    std::string row;
    appendRow(row, label, numLabelChars, subjectNumber, testScore, expectedScore, traitValue);
    writeRows(row);
}

void TraitScoreTableWriter::appendRow(std::string& rows, std::string_view label,
                                      int32_t numLabelChars, int32_t subjectNumber, float testScore,
                                      float expectedScore, float traitValue) {
    if (numLabelChars > 0) {
        rows.append(label);
        rows.append("  ");
    } else {
        // Without labels the subject number takes the label's place at the start of the row.
        appendNumber(rows, subjectNumber, 10);
    }
    appendNumber(rows, testScore, 15);
    appendNumber(rows, expectedScore, 15);
    appendNumber(rows, traitValue, 15);
    rows.push_back('\n');
}

void TraitScoreTableWriter::writeRows(std::string_view rows) {
    report.out().write(rows.data(), static_cast<std::streamsize>(rows.size()));
}

namespace {

// Line feeds are not listed because lines are already split at them.
bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

// Runs of blanks separate fields and never give an empty field, so "  Ann 12  13.5" gives "Ann",
// "12", "13.5"; each field views line and lives only as long as its storage.
std::vector<std::string_view> splitFields(std::string_view line) {
    std::vector<std::string_view> fields;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && isBlank(line[i])) {
            ++i;
        }
        const std::size_t start = i;
        while (i < line.size() && !isBlank(line[i])) {
            ++i;
        }
        if (i > start) {
            fields.push_back(line.substr(start, i - start));
        }
    }
    return fields;
}

// A whole field read as a finite number, whatever the process's locale.
bool parseNumber(std::string_view field, float& value) {
    const char* end = field.data() + field.size();
    const auto [ptr, ec] = std::from_chars(field.data(), end, value);
    // The whole field must be used and the value finite: "1.5x" fails because ptr stops before the
    // x, and "inf" parses but is refused.
    return ec == std::errc() && ptr == end && std::isfinite(value);
}

// The three numbers that end a row; nothing for a blank line, false for a row that does not
// end with three numbers.
enum class RowKind { blank, numbers, notNumeric };
RowKind parseRow(std::string_view line, float (&numbers)[3]) {
    const std::vector<std::string_view> fields = splitFields(line);
    if (fields.empty()) {
        return RowKind::blank;
    }
    if (fields.size() < 3) {
        return RowKind::notNumeric;
    }
    // Only the last three fields are read; anything before them, such as a label holding blanks,
    // is ignored, so "Ann Lee 12 13.5 0.4" gives 12, 13.5 and 0.4.
    const std::size_t first = fields.size() - 3;
    for (std::size_t k = 0; k < 3; ++k) {
        if (!parseNumber(fields[first + k], numbers[k])) {
            return RowKind::notNumeric;
        }
    }
    return RowKind::numbers;
}

// Reads the rows after the two heading lines, taking each through take, until numSubjects.
template <class NextLine, class Take>
TraitScoreReadResult readRows(NextLine nextLine, int32_t numSubjects, Take take) {
    TraitScoreReadResult result;
    std::string_view line;
    // The heading lines are not checked; when the text holds fewer, nextLine keeps failing and the
    // loop below ends at once.
    for (int headingLine = 0; headingLine < 2; ++headingLine) {
        nextLine(line);
    }
    // Reading stops at numSubjects rows even when more follow; blank lines do not count as rows.
    while (result.rowsRead < numSubjects && nextLine(line)) {
        float numbers[3];
        switch (parseRow(line, numbers)) {
        case RowKind::blank:
            continue;
        case RowKind::notNumeric:
            result.error = TraitScoreReadError::notNumeric;
            return result;
        case RowKind::numbers:
            take(line, numbers);
            ++result.rowsRead;
            break;
        }
    }
    // With numSubjects 0 or below no row is wanted, so no error is set.
    if (result.rowsRead < numSubjects) {
        result.error = TraitScoreReadError::tooFewRows;
    }
    return result;
}

} // namespace

TraitScoreReadResult readTraitScores(const std::string& fileName, int32_t numSubjects,
                                     std::vector<float>& scores) {
    ReadableStream in(fileName);
    if (!in.isOpen()) {
        return {TraitScoreReadError::cannotOpen, 0};
    }
    // scores is sized first so the take step can index it by subject; rowsRead never passes
    // numSubjects, so subject stays in range.
    scores.assign(static_cast<std::size_t>(std::max(numSubjects, 0)), 0.0f);
    std::string buffer;
    std::size_t subject = 0;
    // numbers[1] is the expected score, the middle of the three numbers.
    return readRows(
        [&](std::string_view& line) {
            if (!std::getline(in, buffer)) {
                return false;
            }
            // line views buffer, which the next getline overwrites; readRows uses each line before
            // asking for the next.
            line = buffer;
            return true;
        },
        numSubjects,
        [&](std::string_view, const float(&numbers)[3]) { scores[subject++] = numbers[1]; });
}

TraitScoreReadResult readTraitScoreRows(std::string_view text, int32_t numSubjects,
                                        int32_t numLabelChars, std::vector<TraitScoreRow>& rows) {
    rows.clear();
    // A negative count gives width 0 and so empty labels.
    const auto labelWidth = static_cast<std::size_t>(std::max(numLabelChars, 0));
    return readRows(
        [&](std::string_view& line) {
            if (text.empty()) {
                return false;
            }
            const std::size_t end = text.find('\n');
            line = text.substr(0, end);
            // A last line without a line feed is taken whole; a final line feed leaves text empty,
            // so no extra empty line follows, e.g. "a\nb\n" gives "a" and "b".
            text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
            return true;
        },
        numSubjects,
        [&](std::string_view line, const float(&numbers)[3]) {
            // The label is cut short when the row is shorter than the label width.
            rows.push_back({std::string(line.substr(0, std::min(labelWidth, line.size()))),
                            numbers[0], numbers[1], numbers[2]});
        });
}
