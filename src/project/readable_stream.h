#pragma once

#include "project/readable_file.h"

#include <array>
#include <istream>
#include <streambuf>
#include <string>

// A file read as a text stream, opened as ReadableFile opens it: a name that leads to anything
// but a regular file gives a stream that failed at once, as a file that cannot be opened does.
class ReadableStream : public std::istream {
public:
    explicit ReadableStream(const std::string& name);
    ReadableStream(const ReadableStream&) = delete;
    ReadableStream& operator=(const ReadableStream&) = delete;

    bool isOpen() const { return buffer_.file.isOpen(); }

private:
    struct Buffer : std::streambuf {
        explicit Buffer(const std::string& name) : file(name) {}
        int_type underflow() override;

        ReadableFile file;
        std::array<char, 1 << 14> bytes{};
    };
    Buffer buffer_;
};
