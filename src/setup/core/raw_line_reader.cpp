#include "setup/core/raw_line_reader.h"

#include <cstring>
#include <fcntl.h>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace {
constexpr std::size_t bufferSize = 1 << 20;
} // namespace

RawLineReader::RawLineReader(const std::string& fileName) : buffer(bufferSize) {
    fd = ::open(fileName.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat info {};
    if (fd >= 0 && (::fstat(fd, &info) != 0 || S_ISDIR(info.st_mode))) {
        ::close(fd);
        fd = -1;
    }
    // The UTF-8 byte order mark many editors put at the start of a file is not text.
    constexpr std::string_view byteOrderMark = "\xEF\xBB\xBF";
    ensure(byteOrderMark.size());
    if (std::string_view(buffer.data(), available()).starts_with(byteOrderMark)) {
        pos += byteOrderMark.size();
    }
}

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

void RawLineReader::noteNul(const char* from, std::size_t count) {
    if (!nulSeen && std::memchr(from, '\0', count) != nullptr) {
        nulSeen = true;
    }
}

bool RawLineReader::nextLine(std::size_t& start, std::size_t& length) {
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
            noteNul(text, length);
            pos += rawLength + 1;
            return true;
        }
    }
    length = std::min(available(), maxLineChars);
    noteNul(text, length);
    pos += length;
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
    ensure(2);
    if (available() == 0) {
        return false;
    }
    const char* start = buffer.data() + pos;
    noteNul(start, 1);
    pos += (available() >= 2 && start[0] == '\r' && start[1] == '\n') ? 2 : 1;
    return true;
}

int64_t RawLineReader::countRemainingLines() {
    int64_t lines = 0;
    // Characters of the current line seen so far, CR LF not yet resolved.
    std::size_t lineLength = 0;
    bool pendingCr = false;
    for (;;) {
        ensure(1);
        if (available() == 0) {
            break;
        }
        const char* start = buffer.data() + pos;
        std::size_t count = available();
        noteNul(start, count);
        const char* cursor = start;
        const char* stop = start + count;
        while (cursor < stop) {
            const char* newline =
                static_cast<const char*>(std::memchr(cursor, '\n', stop - cursor));
            if (newline == nullptr) {
                std::size_t piece = static_cast<std::size_t>(stop - cursor);
                lineLength += piece + (pendingCr ? 1 : 0);
                pendingCr = stop[-1] == '\r';
                if (pendingCr) {
                    --lineLength;
                }
                cursor = stop;
                break;
            }
            std::size_t piece = static_cast<std::size_t>(newline - cursor);
            std::size_t length = lineLength + piece + (pendingCr ? 1 : 0);
            if (piece > 0 && newline[-1] == '\r') {
                --length;
            } else if (piece == 0 && pendingCr) {
                --length;
            }
            lines += static_cast<int64_t>(length / maxLineChars) + 1;
            lineLength = 0;
            pendingCr = false;
            cursor = newline + 1;
        }
        pos = end;
    }
    // A last line without a line end.
    std::size_t length = lineLength + (pendingCr ? 1 : 0);
    if (length > 0) {
        lines += static_cast<int64_t>((length + maxLineChars - 1) / maxLineChars);
    }
    return lines;
}
