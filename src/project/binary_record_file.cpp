/*
 * Reads and writes little-endian binary records. RecordEncoder appends ints, floats as raw IEEE
 * bits, single bytes and zero-terminated texts to its data vector. writeBytesAt and bytesWrittenAt
 * put byte pieces into a file at an offset through one shared loop of positional vectored writes.
 * For reading, RecordFile::bytesFrom keeps a growing read-ahead window and RecordDecoder serves
 * values from it. When the file ends, the decoder sets isShort, and from then on every get leaves
 * its target unchanged.
 */
#include "project/binary_record_file.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <sys/uio.h>
#include <unistd.h>

namespace {

// The least significant byte goes first, so 0x01020304 is stored as 04 03 02 01.
void appendLittleEndian(std::vector<uint8_t>& out, uint32_t bits) {
    for (int shift = 0; shift < 32; shift += 8) {
        out.push_back(static_cast<uint8_t>(bits >> shift));
    }
}

uint32_t fromLittleEndian(const uint8_t* bytes) {
    return static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
           static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
}

} // namespace

void RecordEncoder::putInt(int32_t value) {
    // The cast keeps the two's complement bits, so -1 is stored as FF FF FF FF.
    appendLittleEndian(data, static_cast<uint32_t>(value));
}

void RecordEncoder::putFloat(float value) {
    appendLittleEndian(data, std::bit_cast<uint32_t>(value));
}

void RecordEncoder::putByte(uint8_t value) {
    data.push_back(value);
}

void RecordEncoder::putText(const std::string& text) {
    data.insert(data.end(), text.begin(), text.end());
    // getText stops at the first 0, so a text that contains a 0 byte is read back cut there.
    data.push_back(0);
}

namespace {

// The bytes of pieces that went in, and whether the file opened and closed.
struct WriteOutcome {
    bool opened = false;
    std::size_t written = 0;
    bool closed = false;
};

// The pieces one after the other from position on, as few writes as the system takes.
WriteOutcome writeAt(const std::string& fileName, int64_t position,
                     std::span<const std::span<const uint8_t>> pieces) {
    WriteOutcome outcome;
    // O_CREAT without O_TRUNC leaves any bytes past the written range as they were.
    int fd = ::open(fileName.c_str(), O_RDWR | O_CREAT, 0666);
    if (fd < 0) {
        return outcome;
    }
    outcome.opened = true;
    std::size_t piece = 0; // the first piece not wholly written, and how much of it is
    std::size_t within = 0;
    std::vector<iovec> vectors;
    for (;;) {
        // Skips finished and empty pieces; an all-empty list writes nothing and still closes the
        // file.
        while (piece < pieces.size() && within == pieces[piece].size()) {
            ++piece;
            within = 0;
        }
        if (piece == pieces.size()) {
            break;
        }
        vectors.clear();
        // A call takes at most IOV_MAX pieces, and the rest go in later rounds.
        for (std::size_t k = piece; k < pieces.size() && vectors.size() < IOV_MAX; ++k) {
            const std::size_t skip = k == piece ? within : 0;
            vectors.push_back(
                {const_cast<uint8_t*>(pieces[k].data() + skip), pieces[k].size() - skip});
        }
        const ssize_t written =
            ::pwritev(fd, vectors.data(), static_cast<int>(vectors.size()),
                      static_cast<off_t>(position + static_cast<int64_t>(outcome.written)));
        // An interrupted call is retried. A zero count or any other error ends the loop, leaving
        // written short.
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            break;
        }
        outcome.written += static_cast<std::size_t>(written);
        // Advances piece and within by the count written. For example, with pieces of 3 and 5
        // bytes and 4 written, the cursor ends at piece 1, within 1. A piece finished exactly is
        // stepped past by the loop at the top.
        for (auto left = static_cast<std::size_t>(written); left > 0;) {
            const std::size_t taken = std::min(left, pieces[piece].size() - within);
            within += taken;
            left -= taken;
            if (within == pieces[piece].size() && left > 0) {
                ++piece;
                within = 0;
            }
        }
    }
    outcome.closed = ::close(fd) == 0;
    return outcome;
}

} // namespace

bool writeBytesAt(const std::string& fileName, int64_t position, std::span<const uint8_t> bytes) {
    const WriteOutcome outcome = writeAt(fileName, position, {&bytes, 1});
    // Success needs the file opened, every byte written and the close to succeed.
    return outcome.opened && outcome.written == bytes.size() && outcome.closed;
}

std::size_t bytesWrittenAt(const std::string& fileName, int64_t position,
                           std::span<const std::span<const uint8_t>> pieces) {
    const WriteOutcome outcome = writeAt(fileName, position, pieces);
    // A failed open or close gives 0; otherwise the count may be short of the total.
    return outcome.closed ? outcome.written : 0;
}

std::span<const uint8_t> RecordFile::bytesFrom(int64_t offset) const {
    // About one record at first; a file read record after record reads further ahead.
    constexpr std::size_t firstReadAhead = 1 << 12;
    constexpr std::size_t mostReadAhead = 1 << 16;
    const int64_t windowEnd = windowStart_ + static_cast<int64_t>(window_.size());
    if (offset < windowStart_ || offset >= windowEnd) {
        // Each miss grows the read-ahead, through 4096, 8192 and so on up to 65536, and it never
        // shrinks. The window then restarts at offset and is cut to the count readAt returns.
        readAhead_ = readAhead_ == 0 ? firstReadAhead : std::min(2 * readAhead_, mostReadAhead);
        window_.resize(readAhead_);
        windowStart_ = offset;
        window_.resize(file_.readAt(reinterpret_cast<char*>(window_.data()), readAhead_,
                                    static_cast<off_t>(offset)));
    }
    const auto from = static_cast<std::size_t>(offset - windowStart_);
    // The span points into the window, so it stays good only until a later call misses. An offset
    // past the read bytes gives an empty span.
    return std::span<const uint8_t>(window_).subspan(std::min(from, window_.size()));
}

bool RecordDecoder::open(const RecordFile& recordFile, int64_t position) {
    if (!recordFile.isOpen()) {
        return false;
    }
    file = &recordFile;
    offset = position;
    return true;
}

bool RecordDecoder::fillBuffer() {
    buffer = file->bytesFrom(offset);
    bufferPos = 0;
    // An empty window means nothing could be read at offset.
    return !buffer.empty();
}

bool RecordDecoder::readRaw(uint8_t* out, std::size_t count) {
    if (isShort) {
        return false;
    }
    // Most values lie whole in the buffer: the project's records are read value by value.
    if (buffer.size() - bufferPos >= count) {
        std::memcpy(out, buffer.data() + bufferPos, count);
        bufferPos += count;
        offset += static_cast<int64_t>(count);
        return true;
    }
    std::size_t done = 0;
    while (done < count) {
        if (bufferPos == buffer.size() && !fillBuffer()) {
            // isShort stays set, and the get methods assign only on success, so the caller's value
            // keeps its old contents.
            isShort = true;
            return false;
        }
        out[done++] = buffer[bufferPos++];
        ++offset;
    }
    return true;
}

void RecordDecoder::getInt(int32_t& value) {
    uint8_t bytes[4];
    if (readRaw(bytes, 4)) {
        value = static_cast<int32_t>(fromLittleEndian(bytes));
    }
}

void RecordDecoder::getFloat(float& value) {
    uint8_t bytes[4];
    if (readRaw(bytes, 4)) {
        value = std::bit_cast<float>(fromLittleEndian(bytes));
    }
}

void RecordDecoder::getByte(uint8_t& value) {
    uint8_t byte;
    if (readRaw(&byte, 1)) {
        value = byte;
    }
}

void RecordDecoder::getChar(char& value) {
    // The byte is preset from value, so a short read leaves the char unchanged.
    uint8_t byte = static_cast<uint8_t>(value);
    getByte(byte);
    value = static_cast<char>(byte);
}

void RecordDecoder::getText(std::string& text, std::size_t width) {
    std::string kept;
    uint8_t byte = 0;
    while (readRaw(&byte, 1) && byte != 0) {
        // Bytes past width are read but dropped, so the decoder still ends after the terminator.
        if (kept.size() < width) {
            kept.push_back(static_cast<char>(byte));
        }
    }
    // A text cut short by the end of the file still ends there.
    text = kept;
}
