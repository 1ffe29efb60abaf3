#include "setup/core/raw_line_reader.h"

#include "project/readable_file.h"

#include <cstring>
#include <string_view>
#include <unistd.h>

namespace {
constexpr std::size_t bufferSize = 1 << 20;
// The UTF-8 byte order mark many editors put at the start of a file is not text.
constexpr std::string_view byteOrderMark = "\xEF\xBB\xBF";
} // namespace

RawLineReader::RawLineReader(const std::string& fileName)
    : fd(ReadableFile(fileName).release()), buffer(bufferSize) {}

RawLineReader::~RawLineReader() {
    if (fd >= 0) {
        ::close(fd);
    }
}

void RawLineReader::ensure(std::size_t want) {
    if (available() >= want || atEof || fd < 0) {
        return;
    }
    // The bytes before pos are done with, except those of a batch.
    const std::size_t keep = inBatch ? batchStart : pos;
    if (keep > 0) {
        std::memmove(buffer.data(), buffer.data() + keep, end - keep);
        end -= keep;
        pos -= keep;
        batchStart -= std::min(batchStart, keep);
    }
    if (buffer.size() - pos < want) {
        buffer.resize(std::max(2 * buffer.size(), pos + want));
    }
    while (end - pos < want && !atEof) {
        ssize_t got = ::read(fd, buffer.data() + end, buffer.size() - end);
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

void RawLineReader::noteText(std::size_t count) {
    const char* from = buffer.data() + pos;
    if (!nulSeen && std::memchr(from, '\0', count) != nullptr) {
        nulSeen = true;
    }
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

void RawLineReader::advance(std::size_t count, bool endsLine) {
    noteText(count);
    pos += count;
    atLineStart = endsLine;
    if (endsLine) {
        ++lineNumber;
    }
}

bool RawLineReader::nextLine(std::size_t& start, std::size_t& length) {
    passMarksAtLineStart();
    // Room for the longest line, its CR and its LF.
    ensure(maxLineChars + 2);
    start = pos;
    length = 0;
    if (available() == 0) {
        return false;
    }
    const char* text = buffer.data() + pos;
    std::size_t window = std::min(available(), maxLineChars + 1);
    const char* newline = static_cast<const char*>(std::memchr(text, '\n', window));
    if (newline != nullptr) {
        std::size_t rawLength = static_cast<std::size_t>(newline - text);
        length = rawLength;
        if (length > 0 && text[length - 1] == '\r') {
            --length;
        }
        if (length < maxLineChars) {
            advance(rawLength + 1, true);
            return true;
        }
    }
    length = std::min(available(), maxLineChars);
    advance(length, false);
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
    const char* start = buffer.data() + pos;
    const bool crLf = available() >= 2 && start[0] == '\r' && start[1] == '\n';
    advance(crLf ? 2 : 1, crLf || start[0] == '\n');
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
