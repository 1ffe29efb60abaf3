#pragma once

#include "project/readable_file.h"

#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

// Little-endian field encoding of the project file. A record is encoded into
// memory and written in one go, or read field by field from a buffered file.

class RecordEncoder {
public:
    void putInt(int32_t value);
    void putFloat(float value);
    void putByte(uint8_t value);
    // The characters and one zero byte, however long the text.
    void putText(const std::string& text);

    const std::vector<uint8_t>& bytes() const { return data; }
    void reserve(std::size_t size) { data.reserve(size); }

private:
    std::vector<uint8_t> data;
};

// Writes bytes at a position of an existing or new file, never truncating.
bool writeBytesAt(const std::string& fileName, int64_t position, std::span<const uint8_t> bytes);
// Pieces of bytes written one after the other from a position, at once, telling how many of
// the bytes went in before a write failed: all of them when the file was written and closed,
// none when it could not be opened or closed.
std::size_t bytesWrittenAt(const std::string& fileName, int64_t position,
                           std::span<const std::span<const uint8_t>> pieces);

// A project file open for reading, so that many records are read through one open. A project
// that cannot be written is still read.
class RecordFile {
public:
    explicit RecordFile(const std::string& fileName) : RecordFile(ReadableFile(fileName)) {}
    explicit RecordFile(ReadableFile file) : file_(std::move(file)) {}

    bool isOpen() const { return file_.isOpen(); }
    const ReadableFile& file() const { return file_; }
    // The open file, which this then no longer reads.
    ReadableFile takeFile() {
        window_.clear();
        return std::move(file_);
    }

    // The file's bytes from offset on, as many as a read ahead holds; empty at the end of the
    // file or when it cannot be read. Valid until the next call.
    std::span<const uint8_t> bytesFrom(int64_t offset) const;

private:
    ReadableFile file_;
    // Records are read one after the other: one read serves many of them.
    mutable std::vector<uint8_t> window_;
    mutable int64_t windowStart_ = 0;
    mutable std::size_t readAhead_ = 0;
};

class RecordDecoder {
public:
    RecordDecoder() = default;
    RecordDecoder(const RecordDecoder&) = delete;
    RecordDecoder& operator=(const RecordDecoder&) = delete;

    // Reads from the open file at position; false when the file is not open.
    bool open(const RecordFile& file, int64_t position);

    // Each getter leaves its target unchanged and marks the read short when
    // the file ends first.
    void getInt(int32_t& value);
    void getFloat(float& value);
    void getByte(uint8_t& value);
    void getChar(char& value);
    // Reads up to and including the zero byte; keeps the first width characters.
    void getText(std::string& text, std::size_t width);

    bool shortRead() const { return isShort; }
    int64_t position() const { return offset; }

private:
    bool readRaw(uint8_t* out, std::size_t count);
    bool fillBuffer();

    const RecordFile* file = nullptr;
    int64_t offset = 0;
    std::span<const uint8_t> buffer;
    std::size_t bufferPos = 0;
    bool isShort = false;
};
