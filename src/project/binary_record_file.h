#pragma once

#include <cstdint>
#include <string>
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

private:
    std::vector<uint8_t> data;
};

// Writes bytes at a position of an existing or new file, never truncating.
bool writeBytesAt(const std::string& fileName, int64_t position, const std::vector<uint8_t>& bytes);

class RecordDecoder {
public:
    RecordDecoder() = default;
    ~RecordDecoder();
    RecordDecoder(const RecordDecoder&) = delete;
    RecordDecoder& operator=(const RecordDecoder&) = delete;

    // Opens the file for reading and positions it; false when it cannot be
    // opened. A project that cannot be written is still read.
    bool open(const std::string& fileName, int64_t position);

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

    int fd = -1;
    int64_t offset = 0;
    std::vector<uint8_t> buffer;
    std::size_t bufferPos = 0;
    bool isShort = false;
};
