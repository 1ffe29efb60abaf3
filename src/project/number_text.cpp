/*
 * Parses typed integers and weights by hand, scanning blanks, sign and digits itself. Only the
 * recognised span of a weight is handed to strtod_l, in the C locale. textToInt saturates instead
 * of overflowing. weightFromText reports a value beyond the float range as empty.
 */
#include "project/number_text.h"

#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <locale.h>
#include <string>

namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

std::size_t skipBlanks(std::string_view text) {
    std::size_t at = 0;
    while (at < text.size() && isBlank(text[at])) {
        ++at;
    }
    return at;
}

std::size_t skipDigits(std::string_view text, std::size_t at) {
    while (at < text.size() && isDigit(text[at])) {
        ++at;
    }
    return at;
}

// The number is read in the "C" locale whatever the user's locale says.
double parseDecimal(const std::string& number) {
    // The C locale object is made once, on first use, and kept for the life of the process.
    static locale_t classic = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return strtod_l(number.c_str(), nullptr, classic);
}

} // namespace

int32_t clampToInt32(int64_t value) {
    constexpr int64_t lowest = std::numeric_limits<int32_t>::min();
    constexpr int64_t highest = std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(value < lowest ? lowest : (value > highest ? highest : value));
}

int32_t textToInt(std::string_view text) {
    std::size_t at = skipBlanks(text);
    bool negative = false;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
        negative = text[at] == '-';
        ++at;
    }
    // Past 2^32 the value is held at the range's end anyway.
    constexpr int64_t ceiling = int64_t{1} << 32;
    int64_t value = 0;
    for (; at < text.size() && isDigit(text[at]); ++at) {
        // Once value reaches 2^32, further digits are read but ignored, so the int64 never
        // overflows and the clamp still yields the range end.
        if (value < ceiling) {
            value = value * 10 + (text[at] - '0');
        }
    }
    return clampToInt32(negative ? -value : value);
}

int32_t indexFromNumberText(std::string_view text) {
    // Subtracting in 64 bits keeps INT32_MIN from wrapping: "5" gives 4, and "0" gives -1.
    return clampToInt32(int64_t{textToInt(text)} - 1);
}

std::optional<float> weightFromText(std::string_view text) {
    std::size_t start = skipBlanks(text);
    std::size_t at = start;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
        ++at;
    }
    std::size_t integerEnd = skipDigits(text, at);
    bool hasDigits = integerEnd > at;
    at = integerEnd;
    if (at < text.size() && text[at] == '.') {
        std::size_t fractionEnd = skipDigits(text, at + 1);
        hasDigits = hasDigits || fractionEnd > at + 1;
        at = fractionEnd;
    }
    // A sign or point with no digit, such as "-." or an empty text, reads as 0 rather than as
    // empty.
    if (!hasDigits) {
        return 0.0f;
    }
    // An exponent counts only when digits follow its letter and sign.
    if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
        std::size_t exponentDigits = at + 1;
        if (exponentDigits < text.size() &&
            (text[exponentDigits] == '+' || text[exponentDigits] == '-')) {
            ++exponentDigits;
        }
        std::size_t exponentEnd = skipDigits(text, exponentDigits);
        // Texts such as "2e" or "2e+" stop before the e, so only "2" is parsed.
        if (exponentEnd > exponentDigits) {
            at = exponentEnd;
        }
    }
    double value = parseDecimal(std::string(text.substr(start, at - start)));
    // A finite double beyond FLT_MAX, such as 1e39, would become infinity as a float, so it is
    // refused.
    if (!std::isfinite(value) || std::fabs(value) > FLT_MAX) {
        return std::nullopt;
    }
    return static_cast<float>(value);
}
