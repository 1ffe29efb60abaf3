#include "project/format.h"

#include "project/conversions.h"

#include <cmath>

namespace {

// The next decimal digit of a running value: the first digit after the point
// of p = 10 * running, taken from p exactly, then running becomes p in single
// precision. Truncating here is what keeps 0.995 from becoming 1.00. Once the
// running value is whole every further digit is 0, and it is left as it is
// rather than grown past the float range.
char nextDigit(float& running) {
    if (running >= floatWholeNumbers) {
        return '0';
    }
    double p = 10.0 * static_cast<double>(running);
    int digit = static_cast<int>(10.0 * (p - std::floor(p)));
    running = static_cast<float>(p);
    return static_cast<char>('0' + digit);
}

} // namespace

std::string formatFixed(float value, int32_t decimals) {
    std::string text;
    if (value < 0.0f) {
        text.push_back('-');
    }
    float h = std::fabs(static_cast<float>(static_cast<double>(value) * 1.000001));
    if (!std::isfinite(h)) {
        // The nudge must not push a value near the float maximum to infinity.
        h = std::fabs(value);
    }
    if (!std::isfinite(h)) {
        // No digits to show: a number that is not finite reads as zero.
        text.push_back('0');
        if (decimals > 0) {
            text.push_back('.');
            text.append(static_cast<std::size_t>(decimals), '0');
        }
        return text;
    }
    int e = h == 0.0f ? 0 : static_cast<int>(std::floor(std::log10(static_cast<double>(h))));
    int integerDigits = e + 1;
    if (integerDigits <= 0) {
        text.push_back('0');
    } else {
        float w = static_cast<float>(static_cast<double>(h) / std::pow(10.0, e + 2));
        for (int k = 0; k < integerDigits; ++k) {
            text.push_back(nextDigit(w));
        }
    }
    if (decimals > 0) {
        text.push_back('.');
        float b = static_cast<float>(static_cast<double>(h) / 10.0);
        for (int k = 0; k < decimals; ++k) {
            text.push_back(nextDigit(b));
        }
    }
    return text;
}
