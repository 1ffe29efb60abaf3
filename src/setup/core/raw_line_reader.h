#pragma once

#include "project/file_bytes.h"
#include "project/limits.h"
#include "project/readable_file.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Reads a raw response file as the text stream the data layout is defined on: a line is at
// most 299 characters long, the rest of a longer line coming as the next line (a line of
// exactly 299 characters is followed by an empty one). The file's lines end with LF, CR LF
// counting as one line end too, or with CR alone, as old Mac editors write them: whichever
// of the two ends more lines in the first part of the file, LF on a tie, so that a stray one
// in the first line does not decide. The other kind inside a line stays text, and the reader
// notes the line where it saw the first; a CR that is the file's last byte ends its last line
// either way. A UTF-8 byte order mark at the start of a line is passed over, as are several
// there: files joined into one carry a mark at the start of each. A mark anywhere else stays
// text, and the reader notes the line where it saw the first.
class RawLineReader {
public:
    static constexpr auto maxLineChars = static_cast<std::size_t>(limits::rawLineChars);

    explicit RawLineReader(const std::string& fileName);
    // Reads the file already open, from its start.
    explicit RawLineReader(ReadableFile opened);
    // Reads text taken from a file at the start of one of its lines, whose lines end with
    // lineEnd, as the file reads there; the text's end is the file's.
    RawLineReader(std::string_view text, char lineEnd);
    RawLineReader(const RawLineReader&) = delete;
    RawLineReader& operator=(const RawLineReader&) = delete;
    RawLineReader(RawLineReader&&) noexcept = default;
    RawLineReader& operator=(RawLineReader&&) noexcept = default;

    bool isOpen() const { return file.isOpen(); }

    // Starts reading the file again from its start, as a reader just made on it.
    void rewind();

    // False, with the line emptied, when no character is left.
    bool readLine(std::string& line);

    // A line as where its characters stand, and whether a line end ended it (a part of a
    // longer line and a last line without line end have none).
    struct Line {
        const char* text = nullptr;
        std::size_t length = 0;
        bool endsLine = false;
    };
    // Reads the next lines, as readLine reads them, appending them to lines: every line of
    // the file up to the last line end in reach of about bytes more text (at least one line),
    // read in parts side by side on every thread. False, with none read, when no character
    // is left. The lines' characters stay where they are until the next read.
    bool readLinesAhead(std::vector<Line>& lines, std::size_t bytes);

    // A batch: the text of every line read from beginBatch on stays in the buffer until
    // endBatch, so that many lines can be taken apart at once.
    void beginBatch();
    void endBatch();
    // The next line as where it starts, counted from batchText(), and its length; false,
    // with length 0, when no character is left.
    bool readLineInBatch(std::size_t& offset, std::size_t& length);
    const char* batchText() const { return text + batchStart; }
    // The bytes passed since beginBatch.
    std::size_t batchSize() const { return pos - batchStart; }
    // Consumes one character (a line end being one); false at the end.
    bool skipChar();
    // The number of lines still to come, the reader left at the end.
    int64_t countRemainingLines();
    // Whether any byte passed so far was a NUL.
    bool sawNulByte() const { return nulSeen; }
    // The 1-based line of the file (line ends counted, long lines whole) of the first byte
    // order mark passed so far that stood inside a line; 0 for none.
    int64_t markInsideLine() const { return markLine; }
    // Whether the file's lines end with CR alone; told once the first line end is in reach.
    bool linesEndWithCr() const { return lineEnd == '\r'; }
    // The 1-based line, counted as for markInsideLine, of the first line end of the other
    // kind passed so far: a CR alone in a file of LF lines, an LF in a file of CR lines; 0
    // for none.
    int64_t otherLineEndLine() const { return otherEndLine; }

private:
    // Reads ahead as readLinesAhead does, counting the lines and appending them to lines
    // unless it is null.
    bool readAheadInParts(std::vector<Line>* lines, std::size_t bytes, int64_t& count);
    // Makes at least want bytes available unless the file ends first.
    void ensure(std::size_t want);
    // The next line as where it starts in the buffer and its length.
    bool nextLine(std::size_t& start, std::size_t& length);
    std::size_t available() const { return end - pos; }
    // Passes over the marks at the start of a line.
    void passMarksAtLineStart();
    // Learns how the lines end from the first part of the file from pos on, once a CR or LF
    // stands among the window bytes from pos.
    void learnLineEnd(std::size_t window);
    // Notes a NUL, a mark or a line end of the other kind among the count bytes of text
    // from pos, which are being passed.
    void noteText(std::size_t count);
    // Where, from the buffer position from on, the first NUL or first byte of a mark stands
    // among the bytes read, counting only what is still to be noted; end for none.
    std::size_t plainTextEnd(std::size_t from) const;
    // Moves past count bytes: textCount bytes of text, then, when endsLine, a line end.
    void advance(std::size_t textCount, std::size_t count, bool endsLine);

    ReadableFile file;
    bool atEof = false;
    bool nulSeen = false;
    bool atLineStart = true;
    int64_t lineNumber = 1;
    int64_t markLine = 0;
    bool lineEndKnown = false;
    char lineEnd = '\n';  // the byte that ends a line
    char otherEnd = '\r'; // the byte of the other kind of line end
    int64_t otherEndLine = 0;
    // The bytes from pos up to here hold no NUL and no first byte of a mark: nearly every
    // line is noted without being looked at for them.
    std::size_t plainUntil = 0;
    ByteBlock buffer;
    std::size_t fileOffset = 0; // where the bytes after the buffer's stand in the file
    const char* text = nullptr; // the buffer's bytes, or the text read from memory
    std::size_t pos = 0;
    std::size_t end = 0;
    bool inBatch = false;
    std::size_t batchStart = 0; // the bytes from here on are kept while in a batch
};
