#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

// A block of bytes that is not cleared when it is made: the threads that fill it are the
// ones that first touch its memory, which on a large block costs as much as the reading. A
// large block is asked of the system in huge pages where it has them, so that touching it
// takes one fault for every 2 MiB instead of one for every page.
class ByteBlock {
public:
    ByteBlock() = default;
    explicit ByteBlock(std::size_t size) : bytes(allocateBytes(size)), count(size) {}
    ByteBlock(const ByteBlock& other) : ByteBlock(other.count) {
        std::copy(other.data(), other.data() + count, data());
    }
    ByteBlock& operator=(const ByteBlock& other) {
        if (this != &other) {
            *this = ByteBlock(other);
        }
        return *this;
    }
    ByteBlock(ByteBlock&&) noexcept = default;
    ByteBlock& operator=(ByteBlock&&) noexcept = default;
    ~ByteBlock() = default;

    char* data() { return bytes.get(); }
    const char* data() const { return bytes.get(); }
    std::size_t size() const { return count; }
    std::span<const char> view() const { return {bytes.get(), count}; }

private:
    static char* allocateBytes(std::size_t size);
    struct FreeBytes {
        void operator()(char* bytes) const;
    };

    std::unique_ptr<char, FreeBytes> bytes;
    std::size_t count = 0;
};

// The first size bytes of a file, read in pieces on every thread, and how many of them the
// file held; the rest read as NUL, all of them when the name leads to no regular file.
struct FileBytes {
    ByteBlock block;
    std::size_t bytesRead = 0;
    bool opened = false;
};
FileBytes readFileBytes(const std::string& fileName, std::size_t size);
// The same of a file already open.
class ReadableFile;
FileBytes readFileBytes(const ReadableFile& file, std::size_t size);
// The size bytes of the open file from offset on into bytes, read in pieces on every thread,
// and how many of them it held; the rest read as NUL.
std::size_t readBytesAt(const ReadableFile& file, char* bytes, std::size_t size, off_t offset);

// The size of fileName when it is a regular file; nothing for anything else.
std::optional<std::uintmax_t> regularFileSize(const std::string& fileName);
