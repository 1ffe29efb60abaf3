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

} // namespace

std::string textOfFileName(std::string_view fileName) {
    std::string text;
    text.reserve(fileName.size());
    std::size_t at = 0;
    while (at < fileName.size()) {
        const auto lead = static_cast<unsigned char>(fileName[at]);
        const int length = sequenceLength(lead);
        bool whole = length > 0 && at + static_cast<std::size_t>(length) <= fileName.size();
        for (int k = 1; whole && k < length; ++k)
            whole = isContinuation(static_cast<unsigned char>(fileName[at + k]));
        if (!whole) {
            text += '?';
            ++at;
            continue;
        }
        if (length == 1) {
            text += static_cast<char>(lead);
        } else if (length == 2) {
            // Two bytes hold U+0080 to U+07FF; Latin-1 ends at U+00FF, led by C2 and C3.
            const auto next = static_cast<unsigned char>(fileName[at + 1]);
            text += lead <= 0xc3 ? static_cast<char>(((lead & 0x1f) << 6) | (next & 0x3f)) : '?';
        } else {
            text += '?';
        }
        at += static_cast<std::size_t>(length);
    }
    return text;
}
