#include "project/file_name_text.h"

namespace {

// The length of the UTF-8 sequence that byte begins, 0 when it begins none.
int sequenceLength(unsigned char byte) {
    if (byte < 0x80)
        return 1;
    if (byte >= 0xc2 && byte <= 0xdf)
        return 2;
    if (byte >= 0xe0 && byte <= 0xef)
        return 3;
    if (byte >= 0xf0 && byte <= 0xf4)
        return 4;
    return 0;
}

bool isContinuation(unsigned char byte) {
    return (byte & 0xc0) == 0x80;
}

// Calls take(character) for each character of the text in order: a whole UTF-8 sequence, or a
// single byte that is not part of one.
template <class Take> void forEachCharacter(std::string_view text, Take take) {
    std::size_t at = 0;
    while (at < text.size()) {
        const int length = sequenceLength(static_cast<unsigned char>(text[at]));
        bool whole = length > 0 && at + static_cast<std::size_t>(length) <= text.size();
        for (int k = 1; whole && k < length; ++k)
            whole = isContinuation(static_cast<unsigned char>(text[at + k]));
        const std::size_t taken = whole ? static_cast<std::size_t>(length) : 1;
        take(text.substr(at, taken));
        at += taken;
    }
}

} // namespace

std::string textOfFileName(std::string_view fileName) {
    std::string text;
    text.reserve(fileName.size());
    forEachCharacter(fileName, [&text](std::string_view character) {
        const auto lead = static_cast<unsigned char>(character[0]);
        if (character.size() == 1) {
            // A byte of its own beyond ASCII is part of no character.
            text += lead < 0x80 ? static_cast<char>(lead) : '?';
        } else if (character.size() == 2 && lead <= 0xc3) {
            // Two bytes hold U+0080 to U+07FF; Latin-1 ends at U+00FF, led by C2 and C3.
            const auto next = static_cast<unsigned char>(character[1]);
            text += static_cast<char>(((lead & 0x1f) << 6) | (next & 0x3f));
        } else {
            text += '?';
        }
    });
    return text;
}

std::string printableAscii(std::string_view text) {
    std::string printable;
    printable.reserve(text.size());
    forEachCharacter(text, [&printable](std::string_view character) {
        const auto c = static_cast<unsigned char>(character[0]);
        printable += character.size() == 1 && c >= 0x20 && c < 0x7f ? static_cast<char>(c) : '_';
    });
    return printable;
}
