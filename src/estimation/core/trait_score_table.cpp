#include "estimation/core/trait_score_table.h"

#include "project/readable_stream.h"

#include <charconv>
#include <cmath>

void TraitScoreTableWriter::writeHeading(int32_t numLabelChars) {
    std::ostream& out = report.out();
    out << "                         Trait Scores\n";
    if (numLabelChars > 0) {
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
                                      int32_t numLabelChars, int32_t subjectNumber,
                                      float testScore, float expectedScore, float traitValue) {
    if (numLabelChars > 0) {
        rows.append(label);
        rows.append("  ");
    } else {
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

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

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
    return ec == std::errc() && ptr == end && std::isfinite(value);
}

} // namespace

TraitScoreReadResult readTraitScores(const std::string& fileName, int32_t numSubjects,
                                     std::vector<float>& scores) {
    TraitScoreReadResult result;
    ReadableStream in(fileName);
    if (!in.isOpen()) {
        result.error = TraitScoreReadError::cannotOpen;
        return result;
    }
    scores.assign(static_cast<std::size_t>(std::max(numSubjects, 0)), 0.0f);
    std::string line;
    for (int headingLine = 0; headingLine < 2; ++headingLine) {
        std::getline(in, line);
    }
    while (result.rowsRead < numSubjects && std::getline(in, line)) {
        const std::vector<std::string_view> fields = splitFields(line);
        if (fields.empty()) {
            continue;
        }
        float numbers[3];
        const std::size_t first = fields.size() >= 3 ? fields.size() - 3 : 0;
        bool numeric = fields.size() >= 3;
        for (std::size_t k = 0; numeric && k < 3; ++k) {
            numeric = parseNumber(fields[first + k], numbers[k]);
        }
        if (!numeric) {
            result.error = TraitScoreReadError::notNumeric;
            return result;
        }
        scores[static_cast<std::size_t>(result.rowsRead)] = numbers[1];
        ++result.rowsRead;
    }
    if (result.rowsRead < numSubjects) {
        result.error = TraitScoreReadError::tooFewRows;
    }
    return result;
}
