#pragma once

#include <cctype>
#include <cstddef>
#include <string_view>

// Whether text holds "nan" or "inf" as a word of its own, as a number that is not finite is
// written by the streams and the character conversions.
inline bool holdsNonFiniteWord(std::string_view text) {
    for (std::string_view word : {"nan", "inf"}) {
        for (std::size_t at = text.find(word); at != std::string_view::npos;
             at = text.find(word, at + 1)) {
            const std::size_t after = at + word.size();
            const bool startsWord =
                at == 0 || !std::isalnum(static_cast<unsigned char>(text[at - 1]));
            const bool endsWord =
                after == text.size() || !std::isalnum(static_cast<unsigned char>(text[after]));
            if (startsWord && endsWord)
                return true;
        }
    }
    return false;
}
