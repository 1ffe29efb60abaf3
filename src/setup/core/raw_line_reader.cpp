#include "setup/core/raw_line_reader.h"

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

RawLineReader::RawLineReader(ReadableFile opened) : file(std::move(opened)), buffer(bufferSize) {}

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
        buffer.resize(std::max(2 * buffer.size(), pos + want));
    }
    while (end - pos < want && !atEof) {
        ssize_t got = ::read(file.descriptor(), buffer.data() + end, buffer.size() - end);
        if (got <= 0) {
            atEof = true;
        } else {
            end += static_cast<std::size_t>(got);
        }
    }
}

void RawLineReader::passMarksAtLineStart() {
    while (atLineStart) {
        ensure(byteOrderMark.size());
        if (!std::string_view(buffer.data() + pos, available()).starts_with(byteOrderMark)) {
            return;
        }
        pos += byteOrderMark.size();
    }
}

void RawLineReader::learnLineEnd(std::size_t window) {
    if (std::string_view(buffer.data() + pos, window).find_first_of("\r\n") ==
        std::string_view::npos) {
        return;
    }
    lineEndKnown = true;
    ensure(lineEndSample + 1);
    const std::string_view text(buffer.data() + pos, available());
    if (crAloneEndsMoreLines(text, std::min(text.size(), lineEndSample))) {
        lineEnd = '\r';
        otherEnd = '\n';
    }
}

void RawLineReader::noteText(std::size_t count) {
    const char* from = buffer.data() + pos;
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
    const char* text = buffer.data() + from;
    std::size_t length = end - from;
    // The first byte of a mark first: UTF-8 text may hold it often, and it bounds the
    // search for a NUL.
    if (const void* at = markLine == 0 ? std::memchr(text, byteOrderMark[0], length) : nullptr) {
        length = static_cast<std::size_t>(static_cast<const char*>(at) - text);
    }
    if (const void* at = nulSeen ? nullptr : std::memchr(text, '\0', length)) {
        length = static_cast<std::size_t>(static_cast<const char*>(at) - text);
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
    const char* text = buffer.data() + pos;
    const char* found = static_cast<const char*>(std::memchr(text, lineEnd, window));
    if (found == nullptr && atEof && available() <= window && text[available() - 1] == '\r') {
        found = text + available() - 1;
    }
    if (found != nullptr) {
        const auto endAt = static_cast<std::size_t>(found - text);
        length = endAt;
        if (*found == '\n' && length > 0 && text[length - 1] == '\r') {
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
    line.assign(buffer.data() + start, length);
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
    const char* start = buffer.data() + pos;
    const bool crLf = lineEnd == '\n' && available() >= 2 && start[0] == '\r' && start[1] == '\n';
    const bool lastCr = available() == 1 && start[0] == '\r';
    const bool endsLine = crLf || lastCr || start[0] == lineEnd;
    advance(endsLine ? 0 : 1, crLf ? 2 : 1, endsLine);
    return true;
}

int64_t RawLineReader::countRemainingLines() {
    int64_t lines = 0;
    std::size_t start = 0;
    std::size_t length = 0;
    while (nextLine(start, length)) {
        ++lines;
    }
    return lines;
}
