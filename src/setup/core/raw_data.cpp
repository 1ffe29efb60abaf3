#include "setup/core/raw_data.h"

#include "project/limits.h"
#include "project/number_text.h"
#include "setup/core/raw_line_reader.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <limits>
#include <memory>

namespace {

struct Field {
    int32_t column; // 1-based
    int32_t line;   // 1-based within the record
};

bool marksField(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

char charAt(const std::string& line, int32_t column) {
    return static_cast<std::size_t>(column) <= line.size() ? line[column - 1] : ' ';
}

float scaleWeight(char code) {
    if (code >= 'a' && code <= 'z') {
        return static_cast<float>(code - 'a' + 1);
    }
    if (code >= 'A' && code <= 'Z') {
        return static_cast<float>(code - 'A' + 1);
    }
    if (code >= '0' && code <= '9') {
        return static_cast<float>(code - '0');
    }
    return 0.0f;
}

constexpr std::size_t writeBufferSize = 1 << 20;

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

RawDataResult dataError(std::string message) {
    return {RawDataStatus::dataError, std::move(message), 0};
}

const std::string nulMessage = "The data file holds NUL bytes: it is not a text file of responses.";

// Reads the lines of one record up to the line of the field.
void advanceToLine(RawLineReader& reader, std::string& line, int32_t& currentLine,
                   int32_t fieldLine) {
    while (currentLine < fieldLine) {
        reader.readLine(line);
        ++currentLine;
    }
}

void skipTrailingLines(RawLineReader& reader, int32_t count) {
    for (int32_t k = 0; k < count; ++k) {
        reader.skipChar();
    }
}

} // namespace

RawDataResult readRawData(const RawDataRequest& request, RawDataTables& tables) {
    const int32_t numItems = request.numItems;
    const int32_t numLabelChars = request.numLabelChars;
    const auto selectionCount = static_cast<int32_t>(request.selectionIndices.size());

    if (numItems < 0 || numLabelChars < 0) {
        return dataError("The number of items or of label characters is negative.");
    }
    // Every label character is read from the first line of its record.
    if (numLabelChars > static_cast<int32_t>(RawLineReader::maxLineChars)) {
        return dataError("There are more label characters than the " +
                         std::to_string(RawLineReader::maxLineChars) +
                         " characters of a record's first line.");
    }
    if (numItems > limits::maxItems || selectionCount > limits::maxSelectionItems) {
        return dataError("There are more items or selection items than a project can hold.");
    }
    const int32_t itemFieldCount = numItems + selectionCount;
    if (itemFieldCount == 0) {
        return dataError("There are no items to read.");
    }
    for (int32_t k = 0; k < selectionCount; ++k) {
        int32_t index = request.selectionIndices[k];
        bool ascending = k == 0 || index > request.selectionIndices[k - 1];
        if (!ascending || index < 0 || index >= itemFieldCount) {
            return dataError("The selection item numbers must be distinct and within the items.");
        }
    }
    const int64_t typedLines = textToInt(request.linesPerSubject);
    if (typedLines < 0) {
        return dataError("The number of lines per subject is negative.");
    }

    const int32_t fieldCount = numLabelChars + itemFieldCount;
    // The field table holds whatever the limits on items, selection items
    // and label characters allow.
    std::vector<Field> fields;
    std::string line;

    // Pass 1: the field layout and the number of records.
    RawLineReader layoutReader(request.rawFile);
    if (!layoutReader.isOpen()) {
        return dataError("Unable to open file " + request.rawFile);
    }
    if (request.countsInFirstLine) {
        layoutReader.readLine(line);
    }
    int32_t lastFieldLine = 0;
    for (int32_t lineNumber = 1; static_cast<int32_t>(fields.size()) < fieldCount; ++lineNumber) {
        if (!layoutReader.readLine(line)) {
            break;
        }
        for (std::size_t c = 0; c < line.size() && static_cast<int32_t>(fields.size()) < fieldCount;
             ++c) {
            if (marksField(line[c])) {
                fields.push_back({static_cast<int32_t>(c + 1), lineNumber});
                lastFieldLine = lineNumber;
            }
        }
    }
    if (layoutReader.sawNulByte()) {
        return dataError(nulMessage);
    }
    if (static_cast<int32_t>(fields.size()) < fieldCount) {
        return dataError("The key record marks " + std::to_string(fields.size()) +
                         " fields with letters or digits, but the " +
                         std::to_string(numLabelChars) + " label characters, " +
                         std::to_string(numItems) + " items and " + std::to_string(selectionCount) +
                         " selection items need " + std::to_string(fieldCount) + ".");
    }
    const int64_t recordLines = std::max<int64_t>(typedLines, lastFieldLine);
    const auto trailingLines = static_cast<int32_t>(
        std::min<int64_t>(recordLines - lastFieldLine, std::numeric_limits<int32_t>::max()));
    skipTrailingLines(layoutReader, trailingLines);
    const int64_t recordCount = layoutReader.countRemainingLines() / recordLines;
    if (layoutReader.sawNulByte()) {
        return dataError(nulMessage);
    }
    if (recordCount > std::numeric_limits<int32_t>::max()) {
        return dataError("The data file holds too many subject records.");
    }
    const auto numRecords = static_cast<int32_t>(recordCount);

    std::vector<bool> isSelection(itemFieldCount, false);
    for (int32_t index : request.selectionIndices) {
        isSelection[index] = true;
    }

    const std::size_t n = static_cast<std::size_t>(numItems);
    tables.codeTable.assign(limits::maxOptionCodes * n, ' ');
    tables.answerKey.assign(n, ' ');
    tables.optionsPerItem.assign(n, 0);
    tables.frequencyTable.assign((limits::maxOptionCodes + 1) * n, 0);
    tables.weightTable.assign(limits::maxOptionsPerItem * n, 0.0f);
    std::vector<char> selectionCodes(itemFieldCount, ' ');
    const int32_t omittedOffset = RawDataTables::omittedRow * numItems;

    // Pass 2: the key record, then the subject records.
    RawLineReader reader(request.rawFile);
    if (request.countsInFirstLine) {
        reader.readLine(line);
    }
    reader.readLine(line);
    int32_t currentLine = 1;
    for (int32_t f = 0, item = 0; f < itemFieldCount; ++f) {
        const Field& field = fields[numLabelChars + f];
        advanceToLine(reader, line, currentLine, field.line);
        char key = charAt(line, field.column);
        if (isSelection[f]) {
            selectionCodes[f] = key;
            continue;
        }
        tables.answerKey[item] = key;
        tables.codeTable[item] = key;
        tables.optionsPerItem[item] = 1;
        tables.frequencyTable[item] = 1; // the key record counts itself for now
        ++item;
    }
    skipTrailingLines(reader, trailingLines);

    FilePtr responses(std::fopen(request.responseFile.c_str(), "wb"));
    if (!responses) {
        return {RawDataStatus::workFileError, {}, numRecords};
    }
    FilePtr labels(std::fopen(request.labelFile.c_str(), "wb"));
    if (!labels) {
        return {RawDataStatus::workFileError, {}, numRecords};
    }
    std::setvbuf(responses.get(), nullptr, _IOFBF, writeBufferSize);

    // Which responses are omitted, and the code row of each response byte
    // of each item (-1 for none yet).
    std::array<bool, 256> omitted{};
    for (char c : request.omitChars) {
        omitted[static_cast<unsigned char>(c)] = true;
    }
    std::vector<int8_t> codeRows(n * 256, -1);
    for (std::size_t i = 0; i < n; ++i) {
        codeRows[i * 256 + static_cast<unsigned char>(tables.answerKey[i])] = 0;
    }
    std::string labelText(numLabelChars, ' ');
    std::vector<char> record(n);
    int32_t selected = 0;
    for (int32_t s = 0; s < numRecords; ++s) {
        reader.readLine(line);
        currentLine = 1;
        for (int32_t k = 0; k < numLabelChars; ++k) {
            labelText[k] = charAt(line, fields[k].column);
        }
        bool keep = true;
        for (int32_t f = 0, item = 0; f < itemFieldCount; ++f) {
            const Field& field = fields[numLabelChars + f];
            advanceToLine(reader, line, currentLine, field.line);
            char response = charAt(line, field.column);
            if (isSelection[f]) {
                keep = keep && response == selectionCodes[f];
            } else {
                record[item++] = response;
            }
        }
        skipTrailingLines(reader, trailingLines);
        if (!keep) {
            continue;
        }
        ++selected;
        if (numLabelChars > 0) {
            labelText.push_back('\n');
            std::fwrite(labelText.data(), 1, labelText.size(), labels.get());
            labelText.pop_back();
        }
        std::fwrite(record.data(), 1, record.size(), responses.get());
        for (int32_t i = 0; i < numItems; ++i) {
            const auto response = static_cast<unsigned char>(record[i]);
            if (omitted[response]) {
                ++tables.frequencyTable[omittedOffset + i];
                continue;
            }
            int8_t& row = codeRows[static_cast<std::size_t>(i) * 256 + response];
            if (row >= 0) {
                ++tables.frequencyTable[row * numItems + i];
                continue;
            }
            int32_t& codes = tables.optionsPerItem[i];
            if (codes == limits::maxOptionsPerItem) {
                return dataError("Item " + std::to_string(i + 1) + " has more than " +
                                 std::to_string(limits::maxOptionsPerItem) +
                                 " different responses.");
            }
            row = static_cast<int8_t>(codes);
            tables.codeTable[codes * numItems + i] = record[i];
            tables.frequencyTable[codes * numItems + i] = 1;
            ++codes;
        }
    }
    if (reader.sawNulByte()) {
        return dataError(nulMessage);
    }
    for (int32_t i = 0; i < numItems; ++i) {
        --tables.frequencyTable[i];
    }
    bool written = std::fflush(responses.get()) == 0 && std::ferror(responses.get()) == 0 &&
                   std::fflush(labels.get()) == 0 && std::ferror(labels.get()) == 0;
    responses.reset();
    labels.reset();
    if (!written) {
        return {RawDataStatus::workFileError, {}, numRecords};
    }

    for (int32_t i = 0; i < numItems; ++i) {
        for (int32_t m = 0; m < tables.optionsPerItem[i]; ++m) {
            char code = tables.codeTable[m * numItems + i];
            float weight =
                request.defaultItemType == 'M' ? (m == 0 ? 1.0f : 0.0f) : scaleWeight(code);
            tables.weightTable[m * numItems + i] = weight;
        }
    }
    return {RawDataStatus::ok, {}, selectionCount > 0 ? selected : numRecords};
}
