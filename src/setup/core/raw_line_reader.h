#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Reads a raw response file as the text stream the data layout is defined
// on: CR LF is one line end, and a line is at most 299 characters long, the
// rest of a longer line coming as the next line (a line of exactly 299
// characters is followed by an empty one).
class RawLineReader {
public:
    static constexpr std::size_t maxLineChars = 299;

    explicit RawLineReader(const std::string& fileName);
    ~RawLineReader();
    RawLineReader(const RawLineReader&) = delete;
    RawLineReader& operator=(const RawLineReader&) = delete;

    bool isOpen() const { return fd >= 0; }

    // False, with the line emptied, when no character is left.
    bool readLine(std::string& line);
    // Consumes one character (a CR LF being one); false at the end.
    bool skipChar();
    // The number of lines still to come, the reader left at the end.
    int64_t countRemainingLines();
    // Whether any byte passed so far was a NUL.
    bool sawNulByte() const { return nulSeen; }

private:
    // Makes at least want bytes available unless the file ends first.
    void ensure(std::size_t want);
    std::size_t available() const { return end - pos; }
    void noteNul(const char* from, std::size_t count);

    int fd = -1;
    bool atEof = false;
    bool nulSeen = false;
    std::vector<char> buffer;
    std::size_t pos = 0;
    std::size_t end = 0;
};
