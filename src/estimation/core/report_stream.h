#pragma once

#include "project/conversions.h"

#include <charconv>
#include <fstream>
#include <string>
#include <type_traits>

// A text report written with the stream's default number formatting in the
// "C" locale, whatever the user's locale, with "\n" line ends. Its writers hold
// every float finite (heldFinite) as they write it.
class ReportStream {
public:
    explicit ReportStream(const std::string& fileName);

    bool isOpen() const { return file.is_open(); }
    std::ofstream& out() { return file; }
    // Flushes and closes; false when any write failed.
    bool close();

private:
    std::ofstream file;
};

// A number right-aligned in a field of the given width, as the stream writes it by default:
// integers in decimal; floats with six significant digits, trailing zeros dropped, exponent
// form only for very large or very small magnitudes, and held finite. Appended to text, which
// is then written whole: the stream's own formatting takes many times as long.
template <typename Number> void appendNumber(std::string& text, Number value, int width) {
    char digits[32];
    std::to_chars_result written{};
    if constexpr (std::is_floating_point_v<Number>) {
        static_assert(std::is_same_v<Number, float>, "the reports hold floats");
        written =
            std::to_chars(digits, digits + sizeof digits, static_cast<double>(heldFinite(value)),
                          std::chars_format::general, 6);
    } else {
        written = std::to_chars(digits, digits + sizeof digits, value);
    }
    const auto length = static_cast<int>(written.ptr - digits);
    if (length < width) {
        text.append(static_cast<std::size_t>(width - length), ' ');
    }
    text.append(digits, written.ptr);
}
