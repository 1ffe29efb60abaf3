#include "plots/core/general_number.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace {

// Every power of ten a double holds exactly.
constexpr std::array<double, 23> powersOfTen{1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                             1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                             1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// The quick way covers the fixed notation of magnitudes from 1e-4 to below 1e15 with up to
// eight digits, which fit one 64-bit word of characters.
constexpr double smallestQuick = 1e-4;
constexpr double largestQuick = 1e15;
constexpr int mostQuickDigits = 8;

// "00" to "99", the first digit in the low byte.
constexpr std::array<uint16_t, 100> digitPairs = [] {
    std::array<uint16_t, 100> pairs{};
    for (std::size_t i = 0; i < pairs.size(); ++i) {
        pairs[i] = static_cast<uint16_t>(('0' + i / 10) | ('0' + i % 10) << 8);
    }
    return pairs;
}();

constexpr uint64_t allZeroDigits = 0x3030303030303030;

// How near a half the scaled value may come before its rounding is left to std::to_chars:
// far above the error of one correctly rounded product or quotient of values below 1e8.
constexpr double tieMargin = 1e-6;

std::size_t exactly(double value, int precision, char* out) {
    const auto result =
        std::to_chars(out, out + generalNumberRoom, value, std::chars_format::general, precision);
    return static_cast<std::size_t>(result.ptr - out);
}

// The decimal exponent x with 10^x <= magnitude < 10^(x+1), for magnitudes the quick way
// covers; where a product rounds across a power of ten, the scaled value shows it and the
// number goes the exact way.
int decimalExponent(double magnitude) {
    int exponent = 0;
    if (magnitude >= 1.0) {
        while (exponent + 1 < static_cast<int>(powersOfTen.size()) &&
               magnitude >= powersOfTen[static_cast<std::size_t>(exponent + 1)]) {
            ++exponent;
        }
        return exponent;
    }
    do {
        --exponent;
    } while (magnitude * powersOfTen[static_cast<std::size_t>(-exponent)] < 1.0);
    return exponent;
}

// The characters of a whole number of exactly `count` digits, the first in the low byte: the
// eight digits of the number with its leading zeros, less as many of those as lie before it.
uint64_t digitWord(uint32_t digits, int count) {
    const uint32_t high = digits / 10000;
    const uint32_t low = digits % 10000;
    const uint64_t eight = static_cast<uint64_t>(digitPairs[high / 100]) |
                           static_cast<uint64_t>(digitPairs[high % 100]) << 16 |
                           static_cast<uint64_t>(digitPairs[low / 100]) << 32 |
                           static_cast<uint64_t>(digitPairs[low % 100]) << 48;
    return eight >> (8 * (mostQuickDigits - count));
}

void store(char* out, uint64_t word) {
    std::memcpy(out, &word, sizeof word);
}

} // namespace

std::size_t formatGeneral(double value, int precision, char* out) {
    const double magnitude = std::fabs(value);
    if (std::endian::native != std::endian::little || precision < 1 ||
        precision > mostQuickDigits || !(magnitude >= smallestQuick) || magnitude >= largestQuick) {
        return exactly(value, precision, out);
    }
    int exponent = decimalExponent(magnitude);
    // magnitude × 10^shift has precision digits before the point.
    const int shift = precision - 1 - exponent;
    const double scaled = shift >= 0 ? magnitude * powersOfTen[static_cast<std::size_t>(shift)]
                                     : magnitude / powersOfTen[static_cast<std::size_t>(-shift)];
    const double lowest = powersOfTen[static_cast<std::size_t>(precision - 1)];
    if (scaled < lowest || scaled >= 10.0 * lowest) {
        return exactly(value, precision, out);
    }
    auto digits = static_cast<uint32_t>(scaled);
    const double beyond = scaled - static_cast<double>(digits);
    if (std::fabs(beyond - 0.5) < tieMargin) {
        return exactly(value, precision, out);
    }
    digits += beyond > 0.5 ? 1 : 0;
    if (digits == static_cast<uint32_t>(10.0 * lowest)) {
        digits /= 10;
        ++exponent;
    }
    if (exponent >= precision) {
        return exactly(value, precision, out);
    }

    // The digits in one word, and how many of them end in zeros: the bytes of the word that
    // differ from '0' stop at the last digit that is not.
    const uint64_t word = digitWord(digits, precision);
    const uint64_t used = precision == 8 ? ~uint64_t{0} : (uint64_t{1} << (8 * precision)) - 1;
    const int trailingZeros = std::countl_zero((word ^ allZeroDigits) & used) / 8 - (8 - precision);
    const int integerDigits = exponent >= 0 ? exponent + 1 : 0;
    const int fractionDigits = std::max(precision - trailingZeros - integerDigits, 0);

    // Whole words are stored and the length cuts what lies past the number.
    char* at = out;
    *at = '-';
    at += value < 0 ? 1 : 0;
    if (exponent < 0) {
        const int leadingZeros = -exponent - 1;
        store(at, allZeroDigits);
        at[1] = '.';
        at += 2 + leadingZeros;
        store(at, word);
        return static_cast<std::size_t>(at + fractionDigits - out);
    }
    store(at, word);
    at += integerDigits;
    if (fractionDigits > 0) {
        *at = '.';
        store(at + 1, word >> (8 * integerDigits));
        at += 1 + fractionDigits;
    }
    return static_cast<std::size_t>(at - out);
}
