/*
 * Gives std::istream reading the checks of ReadableFile, through a stream buffer that refills a 16
 * KiB array with read().
 */
#include "project/readable_stream.h"

#include <unistd.h>

#include <cerrno>

ReadableStream::ReadableStream(const std::string& name) : std::istream(nullptr), buffer_(name) {
    rdbuf(&buffer_);
    // Set after rdbuf, which clears the stream's state, so the failbit for an unopened file stays
    // set.
    if (!buffer_.file.isOpen())
        setstate(std::ios::failbit);
}

ReadableStream::Buffer::int_type ReadableStream::Buffer::underflow() {
    if (!file.isOpen())
        return traits_type::eof();
    ssize_t got = 0;
    do {
        got = ::read(file.descriptor(), bytes.data(), bytes.size());
    } while (got < 0 && errno == EINTR);
    if (got <= 0)
        return traits_type::eof();
    setg(bytes.data(), bytes.data(), bytes.data() + got);
    return traits_type::to_int_type(bytes.front());
}
