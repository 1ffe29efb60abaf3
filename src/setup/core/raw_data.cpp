#include "setup/core/raw_data.h"

#include "project/limits.h"
#include "project/number_text.h"
#include "project/parallel.h"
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

// What makes the text passed so far unfit to be read as responses; empty when nothing does.
std::string textError(const RawLineReader& reader, const std::string& rawFile) {
    if (reader.sawNulByte()) {
        return "The data file holds NUL bytes: it is not a text file of responses.";
    }
    if (const int64_t line = reader.markInsideLine(); line > 0) {
        return "The data file " + rawFile + " holds a byte order mark (the bytes EF BB BF) " +
               "inside line " + std::to_string(line) +
               ". A mark is passed over at the start of a line only: inside a line it moves every "
               "column after it.";
    }
    if (const int64_t line = reader.otherLineEndLine(); line > 0) {
        const std::string where = "The data file " + rawFile + " holds ";
        const std::string inside = " inside line " + std::to_string(line) + ", while its lines ";
        return reader.linesEndWithCr()
                   ? where + "a line feed (LF)" + inside +
                         "end with a carriage return (CR) alone. An LF there moves every column "
                         "after it; save the file with one kind of line end."
                   : where + "a carriage return (CR) alone" + inside +
                         "end with a line feed (LF) or CR LF. A CR alone moves every column "
                         "after it; save the file with one kind of line end.";
    }
    return {};
}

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
    if (numLabelChars > limits::maxLabelChars) {
        return "There are more label characters than the " + std::to_string(limits::maxLabelChars) +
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
    if (std::string message = textError(layoutReader, request.rawFile); !message.empty()) {
        return dataError(std::move(message));
    }
    if (static_cast<int32_t>(fields.size()) < fieldCount) {
        return dataError("The key record marks " + std::to_string(fields.size()) +
                         " fields with letters or digits, but the " +
                         std::to_string(numLabelChars) + " label characters, " +
                         std::to_string(request.numItems) + " items and " +
                         std::to_string(selectionCount) + " selection items need " +
                         std::to_string(fieldCount) + ".");
    }
    // A record's label is read from its first line only.
    const auto firstLineFields = static_cast<int32_t>(
        std::count_if(fields.begin(), fields.end(), [](const Field& f) { return f.line == 1; }));
    if (firstLineFields < numLabelChars) {
        return dataError("The key record's first line marks " + std::to_string(firstLineFields) +
                         " fields with letters or digits, but the " +
                         std::to_string(numLabelChars) +
                         " label characters must all stand in that line.");
    }
    const int64_t recordLines =
        std::max<int64_t>(textToInt(request.linesPerSubject), lastFieldLine);
    layout.trailingLines = static_cast<int32_t>(
        std::min<int64_t>(recordLines - lastFieldLine, std::numeric_limits<int32_t>::max()));
    skipTrailingLines(layoutReader, layout.trailingLines);
    const int64_t recordCount = layoutReader.countRemainingLines() / recordLines;
    if (std::string message = textError(layoutReader, request.rawFile); !message.empty()) {
        return dataError(std::move(message));
    }
    if (recordCount > std::numeric_limits<int32_t>::max()) {
        return dataError("The data file holds too many subject records.");
    }
    layout.numRecords = static_cast<int32_t>(recordCount);
    return {RawDataStatus::ok, {}, layout.numRecords};
}

// Subject records taken apart at a time: as many as fit in this much text.
constexpr std::size_t batchTextBytes = std::size_t{8} << 20;
constexpr int32_t batchRecords = 1 << 14;
// Records one thread takes apart at a time, and items whose responses one thread counts.
constexpr int64_t recordsPerBlock = 256;
constexpr int64_t itemsPerBlock = 16;

// Where one line of a record stands in the text of its batch.
struct LineSpan {
    std::size_t offset = 0;
    std::size_t length = 0;
};

// The subject records of one batch: the lines of each, then each record's responses and
// label and whether its selection items keep it.
struct RecordBatch {
    int32_t count = 0;
    std::vector<LineSpan> lines; // recordLines for each record
    std::vector<char> responses; // numItems for each record
    std::vector<char> labels;    // numLabelChars for each record
    std::vector<char> kept;
};

// How often the selected subjects gave each response byte to each item, and the first of
// them who did (-1 for none): numItems rows of 256.
struct ResponseTally {
    std::vector<int32_t> counts;
    std::vector<int32_t> firstSeen;
};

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

    // Reads the lines of up to the next count records into the batch, which holds their
    // text until the next batch.
    void readBatch(RecordBatch& batch, int32_t count);
    // Each record's label, responses and selection, the records side by side.
    void takeApart(RecordBatch& batch) const;
    // Counts the responses of the kept records, the first of them being selected subject
    // firstSelected; the items side by side.
    void tally(const RecordBatch& batch, int32_t firstSelected, ResponseTally& counted) const;
    // The codes of each item in order of first appearance after the key, and their
    // frequencies; an error when an item has too many.
    RawDataResult fillCodeTables(const ResponseTally& counted, RawDataTables& tables) const;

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

void RecordReader::readBatch(RecordBatch& batch, int32_t count) {
    const auto recordLines = static_cast<std::size_t>(layout_.fields.back().line);
    reader_.endBatch();
    reader_.beginBatch();
    batch.count = 0;
    batch.lines.clear();
    // Every record's lines up to the last field's, then one character for each further line.
    while (batch.count < count && reader_.batchSize() < batchTextBytes) {
        for (std::size_t k = 0; k < recordLines; ++k) {
            LineSpan line;
            reader_.readLineInBatch(line.offset, line.length);
            batch.lines.push_back(line);
        }
        skipTrailingLines(reader_, layout_.trailingLines);
        ++batch.count;
    }
}

void RecordReader::takeApart(RecordBatch& batch) const {
    const auto recordLines = static_cast<std::size_t>(layout_.fields.back().line);
    const auto records = static_cast<std::size_t>(batch.count);
    const auto items = static_cast<std::size_t>(numItems_);
    const auto labelChars = static_cast<std::size_t>(numLabelChars_);
    batch.responses.resize(records * items);
    batch.labels.resize(records * labelChars);
    batch.kept.resize(records);
    const char* text = reader_.batchText();
    parallelForBlocks(batch.count, recordsPerBlock, [&](int64_t begin, int64_t end) {
        for (auto r = static_cast<std::size_t>(begin); r < static_cast<std::size_t>(end); ++r) {
            const LineSpan* lines = batch.lines.data() + r * recordLines;
            auto fieldChar = [&](const Field& field) {
                const LineSpan& line = lines[field.line - 1];
                return static_cast<std::size_t>(field.column) <= line.length
                           ? text[line.offset + static_cast<std::size_t>(field.column) - 1]
                           : ' ';
            };
            for (std::size_t k = 0; k < labelChars; ++k) {
                const Field onFirstLine{layout_.fields[k].column, 1};
                batch.labels[r * labelChars + k] = fieldChar(onFirstLine);
            }
            bool keep = true;
            char* responses = batch.responses.data() + r * items;
            for (int32_t f = 0, item = 0; f < itemFieldCount_; ++f) {
                const char response = fieldChar(layout_.fields[numLabelChars_ + f]);
                if (isSelection_[f]) {
                    keep = keep && response == selectionCodes_[f];
                } else {
                    responses[item++] = response;
                }
            }
            batch.kept[r] = keep ? 1 : 0;
        }
    });
}

void RecordReader::tally(const RecordBatch& batch, int32_t firstSelected,
                         ResponseTally& counted) const {
    const auto items = static_cast<std::size_t>(numItems_);
    parallelForBlocks(numItems_, itemsPerBlock, [&](int64_t firstItem, int64_t endItem) {
        int32_t subject = firstSelected;
        for (std::size_t r = 0; r < static_cast<std::size_t>(batch.count); ++r) {
            if (batch.kept[r] == 0) {
                continue;
            }
            const char* responses = batch.responses.data() + r * items;
            for (auto i = static_cast<std::size_t>(firstItem);
                 i < static_cast<std::size_t>(endItem); ++i) {
                const std::size_t cell = i * 256 + static_cast<unsigned char>(responses[i]);
                if (counted.counts[cell]++ == 0) {
                    counted.firstSeen[cell] = subject;
                }
            }
            ++subject;
        }
    });
}

RawDataResult RecordReader::fillCodeTables(const ResponseTally& counted,
                                           RawDataTables& tables) const {
    std::array<bool, 256> omitted{};
    for (char c : request_.omitChars) {
        omitted[static_cast<unsigned char>(c)] = true;
    }
    // The item whose codes overflow first: at the earliest subject, the first item there.
    int32_t overflowSubject = -1;
    int32_t overflowItem = -1;
    std::vector<int32_t> codes;
    for (int32_t i = 0; i < numItems_; ++i) {
        const int32_t* counts = counted.counts.data() + static_cast<std::size_t>(i) * 256;
        const int32_t* firstSeen = counted.firstSeen.data() + static_cast<std::size_t>(i) * 256;
        const auto key = static_cast<unsigned char>(tables.answerKey[i]);
        codes.clear();
        int32_t omittedCount = 0;
        for (int32_t byte = 0; byte < 256; ++byte) {
            if (omitted[byte]) {
                omittedCount += counts[byte];
            } else if (byte != key && counts[byte] > 0) {
                codes.push_back(byte);
            }
        }
        std::sort(codes.begin(), codes.end(),
                  [&](int32_t a, int32_t b) { return firstSeen[a] < firstSeen[b]; });
        tables.frequencyTable[RawDataTables::omittedRow * numItems_ + i] = omittedCount;
        tables.frequencyTable[i] = omitted[key] ? 0 : counts[key];
        const auto kept = std::min<std::size_t>(codes.size(), limits::maxOptionsPerItem - 1);
        if (codes.size() > kept) {
            const int32_t subject = firstSeen[codes[kept]];
            if (overflowSubject < 0 || subject < overflowSubject) {
                overflowSubject = subject;
                overflowItem = i;
            }
        }
        for (std::size_t m = 0; m < kept; ++m) {
            const auto row = static_cast<int32_t>(m + 1);
            tables.codeTable[row * numItems_ + i] = static_cast<char>(codes[m]);
            tables.frequencyTable[row * numItems_ + i] = counts[codes[m]];
        }
        tables.optionsPerItem[i] = static_cast<int32_t>(kept + 1);
    }
    if (overflowItem >= 0) {
        return dataError("Item " + std::to_string(overflowItem + 1) + " has more than " +
                         std::to_string(limits::maxOptionsPerItem) + " different responses.");
    }
    return {};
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

    // Batch after batch: the records' lines found in file order, taken apart side by side,
    // written in file order, and their responses counted item by item in subject order.
    const std::size_t items = static_cast<std::size_t>(numItems_);
    const std::size_t labelChars = static_cast<std::size_t>(numLabelChars_);
    ResponseTally counted{std::vector<int32_t>(items * 256, 0),
                          std::vector<int32_t>(items * 256, -1)};
    RecordBatch batch;
    std::string labelText;
    int32_t selected = 0;
    for (int32_t read = 0; read < numRecords; read += batch.count) {
        readBatch(batch, std::min(numRecords - read, batchRecords));
        takeApart(batch);
        tally(batch, selected, counted);
        labelText.clear();
        const auto records = static_cast<std::size_t>(batch.count);
        const bool allKept = std::find(batch.kept.begin(), batch.kept.end(), 0) == batch.kept.end();
        for (std::size_t r = 0; r < records; ++r) {
            if (batch.kept[r] == 0) {
                continue;
            }
            ++selected;
            if (labelChars > 0) {
                labelText.append(batch.labels.data() + r * labelChars, labelChars);
                labelText.push_back('\n');
            }
            if (!allKept) {
                std::fwrite(batch.responses.data() + r * items, 1, items, responses.get());
            }
        }
        if (allKept) {
            std::fwrite(batch.responses.data(), 1, records * items, responses.get());
        }
        std::fwrite(labelText.data(), 1, labelText.size(), labels.get());
    }
    reader_.endBatch();
    if (RawDataResult filled = fillCodeTables(counted, tables);
        filled.status != RawDataStatus::ok) {
        return filled;
    }
    if (std::string message = textError(reader_, request_.rawFile); !message.empty()) {
        return dataError(std::move(message));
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
