#include "setup/core/raw_data.h"

#include "project/limits.h"
#include "project/number_text.h"
#include "project/parallel.h"
#include "setup/core/raw_line_reader.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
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
RawDataResult readRecordLayout(const RawDataRequest& request, RawLineReader& layoutReader,
                               RecordLayout& layout) {
    const int32_t numLabelChars = request.numLabelChars;
    const auto selectionCount = static_cast<int32_t>(request.selectionIndices.size());
    const int32_t fieldCount = numLabelChars + request.numItems + selectionCount;
    std::vector<Field>& fields = layout.fields;
    std::string line;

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

// Text read ahead at a time for the subject records, and subject records read at a time
// when they are read line by line.
constexpr std::size_t aheadBytes = std::size_t{4} << 20;
constexpr std::size_t batchTextBytes = std::size_t{4} << 20;
constexpr int32_t batchRecords = 1 << 14;
// Records one thread takes apart at a time, and items whose responses one thread counts.
constexpr int64_t recordsPerBlock = 256;
constexpr int64_t itemsPerBlock = 32;

using Line = RawLineReader::Line;

// Where one line of a record stands in the text of its batch.
struct LineSpan {
    std::size_t offset = 0;
    std::size_t length = 0;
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
    // Reads with the reader of the first pass, from the start of the file again.
    RecordReader(const RawDataRequest& request, const RecordLayout& layout, RawLineReader& reader)
        : request_(request), layout_(layout), reader_(reader), numItems_(request.numItems),
          numLabelChars_(request.numLabelChars),
          itemFieldCount_(numItems_ + static_cast<int32_t>(request.selectionIndices.size())),
          isSelection_(itemFieldCount_, false), selectionCodes_(itemFieldCount_, ' ') {
        for (int32_t index : request.selectionIndices) {
            isSelection_[index] = true;
        }
        startReading();
    }

    // The key record: the answer key, the first code of every item and the codes the
    // selection items must match.
    void readKeyRecord(RawDataTables& tables);

    // Every subject record: the selected ones' responses and labels into the tables and the
    // response and label files, their responses counted into the tables.
    RawDataResult readSubjectRecords(RawDataTables& tables);

private:
    // Reads from the start of the file, passing over its counts line, if it has one.
    void startReading() {
        reader_.rewind();
        if (request_.countsInFirstLine) {
            reader_.readLine(line_);
        }
    }

    // The response or label character of a field of the record being read.
    char fieldChar(int32_t fieldIndex, int32_t& currentLine) {
        const Field& field = layout_.fields[fieldIndex];
        advanceToLine(reader_, line_, currentLine, field.line);
        return charAt(line_, field.column);
    }

    // Every subject record from lines read ahead in parts side by side, a record's blank
    // lines after its last field among them. False, with what was taken to be taken again,
    // when such a line is not blank: the character that passes over it would shift the
    // records after it, which only a reading line by line follows.
    bool readRecordsAhead();
    // Every subject record, line by line: its lines up to its last field's, then one
    // character for each further line.
    void readRecordsLineByLine();
    // Reads the lines of up to the next count records into lines, which hold their text until
    // the next batch; the number of records read.
    int32_t readBatch(std::vector<Line>& lines, int32_t count);
    // Takes apart count records whose lines follow one another in lines, stride lines apart:
    // each record's label, responses and selection side by side; the selected ones are
    // counted and written to the work files after those taken before.
    void takeRecords(const Line* lines, std::size_t stride, int32_t count);
    // Counts the responses of the rows of subjects firstSubject on, count of them, the items
    // side by side.
    void tally(int32_t firstSubject, int32_t count);
    // The codes of each item in order of first appearance after the key, and their
    // frequencies; an error when an item has too many.
    RawDataResult fillCodeTables(RawDataTables& tables) const;

    const RawDataRequest& request_;
    const RecordLayout& layout_;
    RawLineReader& reader_;
    std::string line_;
    int32_t numItems_;
    int32_t numLabelChars_;
    int32_t itemFieldCount_;
    std::vector<bool> isSelection_;
    std::vector<char> selectionCodes_;
    int32_t selected_ = 0; // subjects selected so far
    // The selected records of one part: their responses, numItems each, and the text of their
    // labels for the label file, the records' labels, numLabelChars each, before.
    struct TakenRecords {
        ByteBlock rows;
        std::vector<char> labels;
        std::vector<char> labelText;
        std::size_t selected = 0;
    };
    // Two, for a part's records are written out while the next part's are taken.
    std::array<TakenRecords, 2> taken_;
    std::size_t filling_ = 0; // the one the records being taken apart go to
    bool waiting_ = false;    // whether the other one waits to be written
    std::vector<char> kept_;  // whether each record being taken apart is selected
    ResponseTally counted_;
    std::FILE* responses_ = nullptr; // the work files, written as records are taken
    std::FILE* labelFile_ = nullptr;
    // Writes the selected records of the part before, if any wait.
    void writeWaiting();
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

bool RecordReader::readRecordsAhead() {
    const auto fieldLines = static_cast<std::size_t>(layout_.fields.back().line);
    const std::size_t stride = fieldLines + static_cast<std::size_t>(layout_.trailingLines);
    std::vector<Line> lines;
    std::vector<char> carried; // the text of the lines of a record begun in an earlier read
    for (int32_t read = 0; read < layout_.numRecords;) {
        if (!reader_.readLinesAhead(lines, aheadBytes)) {
            return false;
        }
        const auto complete = static_cast<int32_t>(std::min<std::size_t>(
            lines.size() / stride, static_cast<std::size_t>(layout_.numRecords - read)));
        for (std::size_t k = 0; k < static_cast<std::size_t>(complete) * stride; ++k) {
            if (k % stride >= fieldLines && (lines[k].length != 0 || !lines[k].endsLine)) {
                return false;
            }
        }
        takeRecords(lines.data(), stride, complete);
        read += complete;
        // The lines of a record begun here wait for the rest of it, the next read replacing
        // what the reader holds.
        const auto taken = static_cast<std::ptrdiff_t>(static_cast<std::size_t>(complete) * stride);
        std::vector<Line> waiting(lines.begin() + taken, lines.end());
        std::vector<char> text;
        for (const Line& line : waiting) {
            text.insert(text.end(), line.text, line.text + line.length);
        }
        carried = std::move(text);
        std::size_t at = 0;
        for (Line& line : waiting) {
            line.text = carried.data() + at;
            at += line.length;
        }
        lines = std::move(waiting);
    }
    return true;
}

int32_t RecordReader::readBatch(std::vector<Line>& lines, int32_t count) {
    const auto recordLines = static_cast<std::size_t>(layout_.fields.back().line);
    reader_.endBatch();
    reader_.beginBatch();
    std::vector<LineSpan> spans;
    int32_t records = 0;
    // Every record's lines up to the last field's, then one character for each further line.
    while (records < count && reader_.batchSize() < batchTextBytes) {
        for (std::size_t k = 0; k < recordLines; ++k) {
            LineSpan line;
            reader_.readLineInBatch(line.offset, line.length);
            spans.push_back(line);
        }
        skipTrailingLines(reader_, layout_.trailingLines);
        ++records;
    }
    // The batch's text stays where it is until the next batch.
    lines.clear();
    for (const LineSpan& span : spans) {
        lines.push_back({reader_.batchText() + span.offset, span.length, true});
    }
    return records;
}

void RecordReader::readRecordsLineByLine() {
    const auto recordLines = static_cast<std::size_t>(layout_.fields.back().line);
    std::vector<Line> lines;
    for (int32_t read = 0; read < layout_.numRecords;) {
        const int32_t records = readBatch(lines, std::min(layout_.numRecords - read, batchRecords));
        takeRecords(lines.data(), recordLines, records);
        read += records;
    }
    reader_.endBatch();
}

void RecordReader::takeRecords(const Line* lines, std::size_t stride, int32_t count) {
    const auto items = static_cast<std::size_t>(numItems_);
    const auto labelChars = static_cast<std::size_t>(numLabelChars_);
    const auto records = static_cast<std::size_t>(count);
    TakenRecords& taken = taken_[filling_];
    if (taken.rows.size() < records * items) {
        // With room to spare: parts hold about as many records each, and fresh memory is dear.
        taken.rows = ByteBlock(records * items + records * items / 4);
    }
    taken.labels.resize(records * labelChars);
    // Every record has a row of its own; the rows of those that are not selected are then
    // taken by the selected ones after them.
    char* const responses = taken.rows.data();
    char* const labels = taken.labels.data();
    kept_.resize(records);
    // The first thread free writes out the part before while the others take this one apart.
    const int64_t blocks = (count + recordsPerBlock - 1) / recordsPerBlock;
    parallelFor(1 + blocks, [&](int64_t block) {
        if (block == 0) {
            writeWaiting();
            return;
        }
        const auto begin = static_cast<std::size_t>((block - 1) * recordsPerBlock);
        const std::size_t end = std::min(records, begin + recordsPerBlock);
        for (std::size_t r = begin; r < end; ++r) {
            const Line* record = lines + r * stride;
            auto fieldChar = [&](const Field& field) {
                const Line& line = record[field.line - 1];
                return static_cast<std::size_t>(field.column) <= line.length
                           ? line.text[static_cast<std::size_t>(field.column) - 1]
                           : ' ';
            };
            for (std::size_t k = 0; k < labelChars; ++k) {
                const Field onFirstLine{layout_.fields[k].column, 1};
                labels[r * labelChars + k] = fieldChar(onFirstLine);
            }
            bool keep = true;
            char* row = responses + r * items;
            for (int32_t f = 0, item = 0; f < itemFieldCount_; ++f) {
                const char response = fieldChar(layout_.fields[numLabelChars_ + f]);
                if (isSelection_[f]) {
                    keep = keep && response == selectionCodes_[f];
                } else {
                    row[item++] = response;
                }
            }
            kept_[r] = keep ? 1 : 0;
        }
    });
    std::size_t selected = 0;
    for (std::size_t r = 0; r < records; ++r) {
        if (kept_[r] == 0) {
            continue;
        }
        if (selected != r) {
            std::memmove(responses + selected * items, responses + r * items, items);
            std::memmove(labels + selected * labelChars, labels + r * labelChars, labelChars);
        }
        ++selected;
    }
    tally(selected_, static_cast<int32_t>(selected));
    selected_ += static_cast<int32_t>(selected);
    taken.selected = selected;
    taken.labelText.clear();
    for (std::size_t r = 0; labelChars > 0 && r < selected; ++r) {
        taken.labelText.insert(taken.labelText.end(), labels + r * labelChars,
                               labels + (r + 1) * labelChars);
        taken.labelText.push_back('\n');
    }
    waiting_ = true;
    filling_ = 1 - filling_;
}

void RecordReader::writeWaiting() {
    if (!waiting_) {
        return;
    }
    const TakenRecords& taken = taken_[1 - filling_];
    std::fwrite(taken.rows.data(), 1, taken.selected * static_cast<std::size_t>(numItems_),
                responses_);
    std::fwrite(taken.labelText.data(), 1, taken.labelText.size(), labelFile_);
    waiting_ = false;
}

void RecordReader::tally(int32_t firstSubject, int32_t count) {
    const auto items = static_cast<std::size_t>(numItems_);
    parallelForBlocks(numItems_, itemsPerBlock, [&](int64_t firstItem, int64_t endItem) {
        for (int32_t subject = firstSubject; subject < firstSubject + count; ++subject) {
            const char* responses = taken_[filling_].rows.data() +
                                    static_cast<std::size_t>(subject - firstSubject) * items;
            for (auto i = static_cast<std::size_t>(firstItem);
                 i < static_cast<std::size_t>(endItem); ++i) {
                const std::size_t cell = i * 256 + static_cast<unsigned char>(responses[i]);
                if (counted_.counts[cell]++ == 0) {
                    counted_.firstSeen[cell] = subject;
                }
            }
        }
    });
}

RawDataResult RecordReader::fillCodeTables(RawDataTables& tables) const {
    const ResponseTally& counted = counted_;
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
    FilePtr responses;
    FilePtr labels;
    // The work files created, or emptied of what an earlier reading wrote.
    auto createWorkFiles = [&] {
        responses.reset(std::fopen(request_.responseFile.c_str(), "wb"));
        labels.reset(responses ? std::fopen(request_.labelFile.c_str(), "wb") : nullptr);
        responses_ = responses.get();
        labelFile_ = labels.get();
        selected_ = 0;
        waiting_ = false;
        const auto cells = static_cast<std::size_t>(numItems_) * 256;
        counted_.counts.assign(cells, 0);
        counted_.firstSeen.assign(cells, -1);
        return responses && labels;
    };
    if (!createWorkFiles()) {
        return {RawDataStatus::workFileError, {}, numRecords};
    }
    if (!readRecordsAhead()) {
        startReading();
        readKeyRecord(tables);
        if (!createWorkFiles()) {
            return {RawDataStatus::workFileError, {}, numRecords};
        }
        readRecordsLineByLine();
    }
    writeWaiting();
    if (RawDataResult filled = fillCodeTables(tables); filled.status != RawDataStatus::ok) {
        return filled;
    }
    if (std::string message = textError(reader_, request_.rawFile); !message.empty()) {
        return dataError(std::move(message));
    }
    bool written = std::fflush(responses.get()) == 0 && std::ferror(responses.get()) == 0 &&
                   std::fflush(labels.get()) == 0 && std::ferror(labels.get()) == 0;
    // The disk starts on the work files now, while the project is made: a file system may
    // start writing a file renamed over an earlier one at the rename, which would otherwise
    // keep the step waiting when the files are put in place.
    for (std::FILE* file : {responses.get(), labels.get()}) {
        ::sync_file_range(::fileno(file), 0, 0, SYNC_FILE_RANGE_WRITE);
    }
    responses.reset();
    labels.reset();
    if (!written) {
        return {RawDataStatus::workFileError, {}, numRecords};
    }
    const bool selects = !request_.selectionIndices.empty();
    return {RawDataStatus::ok, {}, selects ? selected_ : numRecords};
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
    RawLineReader reader(request.rawFile);
    if (RawDataResult read = readRecordLayout(request, reader, layout);
        read.status != RawDataStatus::ok) {
        return read;
    }
    RecordReader records(request, layout, reader);
    records.readKeyRecord(tables);
    const RawDataResult read = records.readSubjectRecords(tables);
    if (read.status == RawDataStatus::ok) {
        assignWeights(request.defaultItemType, request.numItems, tables);
    }
    return read;
}
