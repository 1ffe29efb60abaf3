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

// The check of a request before the file is read; empty when it can be read.
std::string requestError(const RawDataRequest& request) {
    const int32_t numItems = request.numItems;
    const int32_t numLabelChars = request.numLabelChars;
    const auto selectionCount = static_cast<int32_t>(request.selectionIndices.size());
    if (numItems < 0 || numLabelChars < 0) {
        return "The number of items or of label characters is negative.";
    }
    // Every label character is read from the first line of its record.
    if (numLabelChars > static_cast<int32_t>(RawLineReader::maxLineChars)) {
        return "There are more label characters than the " +
               std::to_string(RawLineReader::maxLineChars) +
               " characters of a record's first line.";
    }
    if (numItems > limits::maxItems || selectionCount > limits::maxSelectionItems) {
        return "There are more items or selection items than a project can hold.";
    }
    const int32_t itemFieldCount = numItems + selectionCount;
    if (itemFieldCount == 0) {
        return "There are no items to read.";
    }
    for (int32_t k = 0; k < selectionCount; ++k) {
        int32_t index = request.selectionIndices[k];
        bool ascending = k == 0 || index > request.selectionIndices[k - 1];
        if (!ascending || index < 0 || index >= itemFieldCount) {
            return "The selection item numbers must be distinct and within the items.";
        }
    }
    if (textToInt(request.linesPerSubject) < 0) {
        return "The number of lines per subject is negative.";
    }
    return {};
}

// Where the fields of a record lie, learnt from the key record, and how many records follow.
struct RecordLayout {
    // The label characters first, then the item and selection item fields in file order.
    std::vector<Field> fields;
    int32_t trailingLines = 0; // lines of a record after its last field
    int32_t numRecords = 0;
};

// The first pass over the file: the field layout and the number of records.
RawDataResult readRecordLayout(const RawDataRequest& request, RecordLayout& layout) {
    const int32_t numLabelChars = request.numLabelChars;
    const auto selectionCount = static_cast<int32_t>(request.selectionIndices.size());
    const int32_t fieldCount = numLabelChars + request.numItems + selectionCount;
    std::vector<Field>& fields = layout.fields;
    std::string line;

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
                         std::to_string(request.numItems) + " items and " +
                         std::to_string(selectionCount) + " selection items need " +
                         std::to_string(fieldCount) + ".");
    }
    const int64_t recordLines =
        std::max<int64_t>(textToInt(request.linesPerSubject), lastFieldLine);
    layout.trailingLines = static_cast<int32_t>(
        std::min<int64_t>(recordLines - lastFieldLine, std::numeric_limits<int32_t>::max()));
    skipTrailingLines(layoutReader, layout.trailingLines);
    const int64_t recordCount = layoutReader.countRemainingLines() / recordLines;
    if (layoutReader.sawNulByte()) {
        return dataError(nulMessage);
    }
    if (recordCount > std::numeric_limits<int32_t>::max()) {
        return dataError("The data file holds too many subject records.");
    }
    layout.numRecords = static_cast<int32_t>(recordCount);
    return {RawDataStatus::ok, {}, layout.numRecords};
}

// The second pass over the file, from the key record on.
class RecordReader {
public:
    RecordReader(const RawDataRequest& request, const RecordLayout& layout)
        : request_(request), layout_(layout), reader_(request.rawFile), numItems_(request.numItems),
          numLabelChars_(request.numLabelChars),
          itemFieldCount_(numItems_ + static_cast<int32_t>(request.selectionIndices.size())),
          isSelection_(itemFieldCount_, false), selectionCodes_(itemFieldCount_, ' ') {
        for (int32_t index : request.selectionIndices) {
            isSelection_[index] = true;
        }
        if (request.countsInFirstLine) {
            reader_.readLine(line_);
        }
    }

    // The key record: the answer key, the first code of every item and the codes the
    // selection items must match.
    void readKeyRecord(RawDataTables& tables);

    // Every subject record: the selected ones into the response and label files, their
    // responses counted into the tables.
    RawDataResult readSubjectRecords(RawDataTables& tables);

private:
    // The response or label character of a field of the record being read.
    char fieldChar(int32_t fieldIndex, int32_t& currentLine) {
        const Field& field = layout_.fields[fieldIndex];
        advanceToLine(reader_, line_, currentLine, field.line);
        return charAt(line_, field.column);
    }

    const RawDataRequest& request_;
    const RecordLayout& layout_;
    RawLineReader reader_;
    std::string line_;
    int32_t numItems_;
    int32_t numLabelChars_;
    int32_t itemFieldCount_;
    std::vector<bool> isSelection_;
    std::vector<char> selectionCodes_;
};

void RecordReader::readKeyRecord(RawDataTables& tables) {
    const std::size_t n = static_cast<std::size_t>(numItems_);
    tables.codeTable.assign(limits::maxOptionCodes * n, ' ');
    tables.answerKey.assign(n, ' ');
    tables.optionsPerItem.assign(n, 0);
    tables.frequencyTable.assign((limits::maxOptionCodes + 1) * n, 0);
    tables.weightTable.assign(limits::maxOptionsPerItem * n, 0.0f);

    reader_.readLine(line_);
    int32_t currentLine = 1;
    for (int32_t f = 0, item = 0; f < itemFieldCount_; ++f) {
        const char key = fieldChar(numLabelChars_ + f, currentLine);
        if (isSelection_[f]) {
            selectionCodes_[f] = key;
            continue;
        }
        tables.answerKey[item] = key;
        tables.codeTable[item] = key;
        tables.optionsPerItem[item] = 1;
        tables.frequencyTable[item] = 1; // the key record counts itself for now
        ++item;
    }
    skipTrailingLines(reader_, layout_.trailingLines);
}

RawDataResult RecordReader::readSubjectRecords(RawDataTables& tables) {
    const int32_t numRecords = layout_.numRecords;
    FilePtr responses(std::fopen(request_.responseFile.c_str(), "wb"));
    if (!responses) {
        return {RawDataStatus::workFileError, {}, numRecords};
    }
    FilePtr labels(std::fopen(request_.labelFile.c_str(), "wb"));
    if (!labels) {
        return {RawDataStatus::workFileError, {}, numRecords};
    }
    std::setvbuf(responses.get(), nullptr, _IOFBF, writeBufferSize);

    // Which responses are omitted, and the code row of each response byte
    // of each item (-1 for none yet).
    const std::size_t n = static_cast<std::size_t>(numItems_);
    std::array<bool, 256> omitted{};
    for (char c : request_.omitChars) {
        omitted[static_cast<unsigned char>(c)] = true;
    }
    std::vector<int8_t> codeRows(n * 256, -1);
    for (std::size_t i = 0; i < n; ++i) {
        codeRows[i * 256 + static_cast<unsigned char>(tables.answerKey[i])] = 0;
    }
    const int32_t omittedOffset = RawDataTables::omittedRow * numItems_;
    std::string labelText(numLabelChars_, ' ');
    std::vector<char> record(n);
    int32_t selected = 0;
    for (int32_t s = 0; s < numRecords; ++s) {
        reader_.readLine(line_);
        int32_t currentLine = 1;
        for (int32_t k = 0; k < numLabelChars_; ++k) {
            labelText[k] = charAt(line_, layout_.fields[k].column);
        }
        bool keep = true;
        for (int32_t f = 0, item = 0; f < itemFieldCount_; ++f) {
            const char response = fieldChar(numLabelChars_ + f, currentLine);
            if (isSelection_[f]) {
                keep = keep && response == selectionCodes_[f];
            } else {
                record[item++] = response;
            }
        }
        skipTrailingLines(reader_, layout_.trailingLines);
        if (!keep) {
            continue;
        }
        ++selected;
        if (numLabelChars_ > 0) {
            labelText.push_back('\n');
            std::fwrite(labelText.data(), 1, labelText.size(), labels.get());
            labelText.pop_back();
        }
        std::fwrite(record.data(), 1, record.size(), responses.get());
        for (int32_t i = 0; i < numItems_; ++i) {
            const auto response = static_cast<unsigned char>(record[i]);
            if (omitted[response]) {
                ++tables.frequencyTable[omittedOffset + i];
                continue;
            }
            int8_t& row = codeRows[static_cast<std::size_t>(i) * 256 + response];
            if (row >= 0) {
                ++tables.frequencyTable[row * numItems_ + i];
                continue;
            }
            int32_t& codes = tables.optionsPerItem[i];
            if (codes == limits::maxOptionsPerItem) {
                return dataError("Item " + std::to_string(i + 1) + " has more than " +
                                 std::to_string(limits::maxOptionsPerItem) +
                                 " different responses.");
            }
            row = static_cast<int8_t>(codes);
            tables.codeTable[codes * numItems_ + i] = record[i];
            tables.frequencyTable[codes * numItems_ + i] = 1;
            ++codes;
        }
    }
    if (reader_.sawNulByte()) {
        return dataError(nulMessage);
    }
    for (int32_t i = 0; i < numItems_; ++i) {
        --tables.frequencyTable[i];
    }
    bool written = std::fflush(responses.get()) == 0 && std::ferror(responses.get()) == 0 &&
                   std::fflush(labels.get()) == 0 && std::ferror(labels.get()) == 0;
    responses.reset();
    labels.reset();
    if (!written) {
        return {RawDataStatus::workFileError, {}, numRecords};
    }
    const bool selects = !request_.selectionIndices.empty();
    return {RawDataStatus::ok, {}, selects ? selected : numRecords};
}

// Multiple-choice items weigh their key 1 and every other option 0; scale items weigh each
// option by its code.
void assignWeights(char defaultItemType, int32_t numItems, RawDataTables& tables) {
    for (int32_t i = 0; i < numItems; ++i) {
        for (int32_t m = 0; m < tables.optionsPerItem[i]; ++m) {
            char code = tables.codeTable[m * numItems + i];
            float weight = defaultItemType == 'M' ? (m == 0 ? 1.0f : 0.0f) : scaleWeight(code);
            tables.weightTable[m * numItems + i] = weight;
        }
    }
}

} // namespace

RawDataResult readRawData(const RawDataRequest& request, RawDataTables& tables) {
    if (std::string message = requestError(request); !message.empty()) {
        return dataError(std::move(message));
    }
    RecordLayout layout;
    if (RawDataResult read = readRecordLayout(request, layout); read.status != RawDataStatus::ok) {
        return read;
    }
    RecordReader records(request, layout);
    records.readKeyRecord(tables);
    const RawDataResult read = records.readSubjectRecords(tables);
    if (read.status == RawDataStatus::ok) {
        assignWeights(request.defaultItemType, request.numItems, tables);
    }
    return read;
}
