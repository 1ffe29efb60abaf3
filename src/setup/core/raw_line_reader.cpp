#include "setup/core/raw_line_reader.h"

#include "project/parallel.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <unistd.h>
#include <utility>

namespace {
constexpr std::size_t bufferSize = 1 << 20;
// The UTF-8 byte order mark many editors put at the start of a file is not text.
constexpr std::string_view byteOrderMark = "\xEF\xBB\xBF";
// The first part of the file whose line ends say how its lines end: hundreds of lines at
// the least, and read with the first lines anyway.
constexpr std::size_t lineEndSample = 1 << 18;
// The text counted at a time, and the least text of a part that a thread reads on its own.
constexpr std::size_t countedBytes = std::size_t{4} << 20;
// The least text a thread reads from the file on its own, and the least read at a time:
// enough for the first part of the file whose line ends tell how its lines end.
constexpr std::size_t readPieceBytes = std::size_t{1} << 20;
constexpr std::size_t leastReadBytes = lineEndSample + (std::size_t{1} << 12);
constexpr std::size_t leastPartBytes = std::size_t{1} << 14;

// Whether CR alone ends more lines than LF, CR LF counting as LF, among the first count bytes
// of text, which holds the byte after them unless they end the file. A last CR counts as CR
// alone: in a short file of CR lines it is one of them.
bool crAloneEndsMoreLines(std::string_view text, std::size_t count) {
    const std::size_t followed = std::min(count, text.size() - 1);
    std::size_t lf = 0;
    std::size_t crAlone = 0;
    for (std::size_t k = 0; k < followed; ++k) {
        lf += text[k] == '\n' ? 1 : 0;
        crAlone += text[k] == '\r' && text[k + 1] != '\n' ? 1 : 0;
    }
    if (followed < count) {
        lf += text[followed] == '\n' ? 1 : 0;
        crAlone += text[followed] == '\r' ? 1 : 0;
    }
    return crAlone > lf;
}
} // namespace

RawLineReader::RawLineReader(const std::string& fileName) : RawLineReader(ReadableFile(fileName)) {}

RawLineReader::RawLineReader(ReadableFile opened)
    : file(std::move(opened)), buffer(bufferSize), text(buffer.data()) {}

void RawLineReader::rewind() {
    RawLineReader start(std::move(file));
    // The text read so far is read again from the file, into the same memory.
    start.buffer = std::move(buffer);
    start.text = start.buffer.data();
    *this = std::move(start);
}

RawLineReader::RawLineReader(std::string_view part, char ending)
    : atEof(true), lineEndKnown(true), lineEnd(ending), otherEnd(ending == '\n' ? '\r' : '\n'),
      text(part.data()), end(part.size()) {}

void RawLineReader::ensure(std::size_t want) {
    if (available() >= want || atEof || !file.isOpen()) {
        return;
    }
    // The bytes before pos are done with, except those of a batch.
    const std::size_t keep = inBatch ? batchStart : pos;
    if (keep > 0) {
        std::memmove(buffer.data(), buffer.data() + keep, end - keep);
        end -= keep;
        pos -= keep;
        batchStart -= std::min(batchStart, keep);
        plainUntil -= std::min(plainUntil, keep);
    }
    if (buffer.size() - pos < want) {
        // Only the bytes in use move: fresh memory is not cleared.
        ByteBlock grown(std::max(2 * buffer.size(), pos + want));
        std::memcpy(grown.data(), buffer.data(), end);
        buffer = std::move(grown);
        text = buffer.data();
    }
    // The bytes wanted and a little more, a large room in pieces side by side; a piece the
    // file does not fill is where it ends. A reader of a few lines touches no more memory
    // than its first lines take.
    const std::size_t room =
        std::min(buffer.size() - end, std::max(want - available(), leastReadBytes));
    const std::size_t pieces = std::max<std::size_t>(1, room / readPieceBytes);
    std::vector<std::size_t> got(pieces, 0);
    parallelFor(static_cast<int64_t>(pieces), [&](int64_t index) {
        const auto piece = static_cast<std::size_t>(index);
        const std::size_t from = piece * room / pieces;
        const std::size_t to = (piece + 1) * room / pieces;
        got[piece] = file.readAt(buffer.data() + end + from, to - from,
                                 static_cast<off_t>(fileOffset + from));
    });
    std::size_t read = 0;
    for (std::size_t piece = 0; piece < pieces && !atEof; ++piece) {
        read += got[piece];
        atEof = got[piece] < (piece + 1) * room / pieces - piece * room / pieces;
    }
    end += read;
    fileOffset += read;
}

void RawLineReader::passMarksAtLineStart() {
    while (atLineStart) {
        ensure(byteOrderMark.size());
        if (!std::string_view(text + pos, available()).starts_with(byteOrderMark)) {
            return;
        }
        pos += byteOrderMark.size();
    }
}

void RawLineReader::learnLineEnd(std::size_t window) {
    if (std::string_view(text + pos, window).find_first_of("\r\n") == std::string_view::npos) {
        return;
    }
    lineEndKnown = true;
    ensure(lineEndSample + 1);
    const std::string_view sample(text + pos, available());
    if (crAloneEndsMoreLines(sample, std::min(sample.size(), lineEndSample))) {
        lineEnd = '\r';
        otherEnd = '\n';
    }
}

void RawLineReader::noteText(std::size_t count) {
    const char* from = text + pos;
    if (otherEndLine == 0 && std::memchr(from, otherEnd, count) != nullptr) {
        otherEndLine = lineNumber;
    }
    if (pos + count <= plainUntil) {
        return;
    }
    if (!nulSeen && std::memchr(from, '\0', count) != nullptr) {
        nulSeen = true;
    }
    plainUntil = plainTextEnd(pos + count);
    if (markLine != 0) {
        return;
    }
    // A mark begun among these bytes may end after them, in the next piece of a long line.
    const std::string_view passed(from, count);
    for (std::size_t at = passed.find(byteOrderMark[0]); at != std::string_view::npos;
         at = passed.find(byteOrderMark[0], at + 1)) {
        if (std::string_view(from + at, available() - at).starts_with(byteOrderMark)) {
            markLine = lineNumber;
            return;
        }
    }
}

std::size_t RawLineReader::plainTextEnd(std::size_t from) const {
    const char* bytes = text + from;
    std::size_t length = end - from;
    // The first byte of a mark first: UTF-8 text may hold it often, and it bounds the
    // search for a NUL.
    if (const void* at = markLine == 0 ? std::memchr(bytes, byteOrderMark[0], length) : nullptr) {
        length = static_cast<std::size_t>(static_cast<const char*>(at) - bytes);
    }
    if (const void* at = nulSeen ? nullptr : std::memchr(bytes, '\0', length)) {
        length = static_cast<std::size_t>(static_cast<const char*>(at) - bytes);
    }
    return from + length;
}

void RawLineReader::advance(std::size_t textCount, std::size_t count, bool endsLine) {
    noteText(textCount);
    pos += count;
    atLineStart = endsLine;
    if (endsLine) {
        ++lineNumber;
    }
}

bool RawLineReader::nextLine(std::size_t& start, std::size_t& length) {
    passMarksAtLineStart();
    // Room for the longest line, its line end of up to two bytes, and the byte after.
    ensure(maxLineChars + 2);
    const std::size_t window = std::min(available(), maxLineChars + 1);
    if (!lineEndKnown) {
        learnLineEnd(window);
    }
    start = pos;
    length = 0;
    if (available() == 0) {
        return false;
    }
    const char* line = text + pos;
    const char* found = static_cast<const char*>(std::memchr(line, lineEnd, window));
    if (found == nullptr && atEof && available() <= window && line[available() - 1] == '\r') {
        found = line + available() - 1;
    }
    if (found != nullptr) {
        const auto endAt = static_cast<std::size_t>(found - line);
        length = endAt;
        if (*found == '\n' && length > 0 && line[length - 1] == '\r') {
            --length;
        }
        if (length < maxLineChars) {
            advance(length, endAt + 1, true);
            return true;
        }
    }
    length = std::min(available(), maxLineChars);
    advance(length, length, false);
    return true;
}

bool RawLineReader::readLine(std::string& line) {
    std::size_t start = 0;
    std::size_t length = 0;
    const bool read = nextLine(start, length);
    line.assign(text + start, length);
    return read;
}

void RawLineReader::beginBatch() {
    inBatch = true;
    batchStart = pos;
}

void RawLineReader::endBatch() {
    inBatch = false;
}

bool RawLineReader::readLineInBatch(std::size_t& offset, std::size_t& length) {
    std::size_t start = 0;
    const bool read = nextLine(start, length);
    offset = start - batchStart;
    return read;
}

bool RawLineReader::skipChar() {
    passMarksAtLineStart();
    ensure(byteOrderMark.size());
    if (available() == 0) {
        return false;
    }
    if (!lineEndKnown) {
        learnLineEnd(1);
    }
    const char* start = text + pos;
    const bool crLf = lineEnd == '\n' && available() >= 2 && start[0] == '\r' && start[1] == '\n';
    const bool lastCr = available() == 1 && start[0] == '\r';
    const bool endsLine = crLf || lastCr || start[0] == lineEnd;
    advance(endsLine ? 0 : 1, crLf ? 2 : 1, endsLine);
    return true;
}

int64_t RawLineReader::countRemainingLines() {
    int64_t lines = 0;
    for (int64_t read = 0; readAheadInParts(nullptr, countedBytes, read);) {
        lines += read;
    }
    return lines;
}

bool RawLineReader::readLinesAhead(std::vector<Line>& lines, std::size_t bytes) {
    int64_t read = 0;
    return readAheadInParts(&lines, bytes, read);
}

bool RawLineReader::readAheadInParts(std::vector<Line>* lines, std::size_t bytes, int64_t& count) {
    count = 0;
    auto readOneLine = [&] {
        std::size_t start = 0;
        std::size_t length = 0;
        if (!nextLine(start, length)) {
            return false;
        }
        if (lines != nullptr) {
            lines->push_back({text + start, length, atLineStart});
        }
        count = 1;
        return true;
    };
    // A part read on its own must begin a line, and its lines must be known to end as the
    // file's do.
    if (!atLineStart || !lineEndKnown) {
        return readOneLine();
    }
    ensure(bytes);
    std::string_view ahead(text + pos, available());
    if (!atEof) {
        const std::size_t lastEnd = ahead.rfind(lineEnd);
        if (lastEnd == std::string_view::npos) {
            return readOneLine(); // a line longer than what is in reach
        }
        ahead = ahead.substr(0, lastEnd + 1);
    }
    if (ahead.empty()) {
        return readOneLine();
    }
    // Parts that begin where lines begin: after a line end.
    std::vector<std::size_t> starts = {0};
    const auto parts = static_cast<std::size_t>(std::clamp<int64_t>(
        static_cast<int64_t>(ahead.size() / leastPartBytes), 1, 2 * int64_t{workerThreadCount()}));
    for (std::size_t part = 1; part < parts; ++part) {
        const std::size_t from = std::max(ahead.size() * part / parts, starts.back());
        const std::size_t lineEndAt = ahead.find(lineEnd, from);
        if (lineEndAt == std::string_view::npos || lineEndAt + 1 >= ahead.size()) {
            break;
        }
        if (lineEndAt + 1 > starts.back()) {
            starts.push_back(lineEndAt + 1);
        }
    }
    struct PartRead {
        std::vector<Line> lines;
        int64_t count = 0;
        int64_t lineEnds = 0;
        bool nul = false;
        int64_t markLine = 0;
        int64_t otherEndLine = 0;
        bool endsAtLineStart = false;
    };
    std::vector<PartRead> reads(starts.size());
    parallelFor(static_cast<int64_t>(starts.size()), [&](int64_t index) {
        const auto k = static_cast<std::size_t>(index);
        const std::size_t partEnd = k + 1 < starts.size() ? starts[k + 1] : ahead.size();
        RawLineReader part(ahead.substr(starts[k], partEnd - starts[k]), lineEnd);
        PartRead& read = reads[k];
        std::size_t start = 0;
        std::size_t length = 0;
        while (part.nextLine(start, length)) {
            ++read.count;
            if (lines != nullptr) {
                read.lines.push_back({part.text + start, length, part.atLineStart});
            }
        }
        read.lineEnds = part.lineNumber - 1;
        read.nul = part.nulSeen;
        read.markLine = part.markLine;
        read.otherEndLine = part.otherEndLine;
        read.endsAtLineStart = part.atLineStart;
    });
    // What the parts noted, on the lines of the file.
    for (const PartRead& read : reads) {
        if (markLine == 0 && read.markLine > 0) {
            markLine = lineNumber + read.markLine - 1;
        }
        if (otherEndLine == 0 && read.otherEndLine > 0) {
            otherEndLine = lineNumber + read.otherEndLine - 1;
        }
        nulSeen = nulSeen || read.nul;
        lineNumber += read.lineEnds;
        count += read.count;
        if (lines != nullptr) {
            lines->insert(lines->end(), read.lines.begin(), read.lines.end());
        }
        atLineStart = read.endsAtLineStart;
    }
    pos += ahead.size();
    plainUntil = std::max(plainUntil, pos);
    return true;
}
