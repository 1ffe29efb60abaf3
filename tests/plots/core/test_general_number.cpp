/*
 * Checks formatGeneral, which writes a double into a fixed buffer, against the text std::to_chars
 * gives in its general format at the same precision. One test pins hand-picked cases such as
 * signed zero, rounding ties and the switch to exponent form. The other compares half a million
 * generated values at precisions 4 and 6.
 */
#include "plots/core/general_number.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

// Formats through the function under test into a buffer of generalNumberRoom characters, and
// builds the string from the buffer start up to what formatGeneral returns.
std::string quick(double value, int precision) {
    std::array<char, generalNumberRoom> characters{};
    return {characters.data(), formatGeneral(value, precision, characters.data())};
}

// Reference text: std::to_chars with a precision in general format writes what printf's %g writes;
// 64 characters are ample for any double at the precisions used here.
std::string exact(double value, int precision) {
    std::array<char, 64> characters{};
    const auto end = std::to_chars(characters.data(), characters.data() + characters.size(), value,
                                   std::chars_format::general, precision)
                         .ptr;
    return {characters.data(), end};
}

// Traced cases: 999999.5 at precision 6 is an exact tie that rounds to the even 1000000, whose
// exponent 6 is not below the precision, so the exponent form 1e+06 follows. 2.5 at precision 1
// rounds to the even 2. 0.00001 has exponent -5, below -4, so it also takes the exponent form.
TEST(GeneralNumber, WritesWhatTheGeneralFormatWrites) {
    const struct {
        double value;
        int precision;
        const char* text;
    } cases[] = {
        {0.0, 6, "0"},
        {-0.0, 6, "-0"},
        {1.65f, 6, "1.65"},
        {1.65, 6, "1.65"},
        {3.5, 6, "3.5"},
        {2.0, 4, "2"},
        {-1.25, 4, "-1.25"},
        {1.0f / 3.0f, 4, "0.3333"},
        {0.0001, 6, "0.0001"},
        {0.000123456789, 6, "0.000123457"},
        {0.00001, 6, "1e-05"},
        {999999.5, 6, "1e+06"},
        {999999.4, 6, "999999"},
        {9.99995, 4, "10"},
        {123456.0, 4, "1.235e+05"},
        {0.5, 1, "0.5"},
        {2.5, 1, "2"},
        {std::numeric_limits<double>::infinity(), 6, "inf"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(quick(c.value, c.precision), c.text) << c.value << " at " << c.precision;
    }
}

TEST(GeneralNumber, AgreesWithTheExactConversionOverEveryMagnitude) {
    // A fixed seed gives the same values on every run. Mantissas from 1 to 10, times powers from
    // 1e-7 to 1e17, reach both the fixed and the exponent forms; every other value is negated, and
    // each is also added as its float rounding.
    std::mt19937 random(7);
    std::uniform_real_distribution<double> mantissa(1.0, 10.0);
    std::uniform_int_distribution<int> decade(-7, 17);
    std::vector<double> values;
    for (int i = 0; i < 100000; ++i) {
        const double value = mantissa(random) * std::pow(10.0, decade(random));
        values.push_back(i % 2 == 0 ? value : -value);
        values.push_back(static_cast<float>(value));
    }
    // Plot positions: single-precision values near the graph area, and decimal halves that
    // lie on or next to a rounding tie.
    for (int i = 0; i < 100000; ++i) {
        values.push_back(static_cast<float>(1.5 + 2.15 * i / 100000.0));
        // (2i+1)/2000000 lies halfway between two multiples of 1e-6, for example 0.0000015 for i =
        // 1. Its binary value and its neighbours one step toward 0 and toward 1 then test the
        // rounding on either side of the tie.
        const double half = (2 * i + 1) / 2000000.0;
        values.push_back(half);
        values.push_back(std::nextafter(half, 0.0));
        values.push_back(std::nextafter(half, 1.0));
    }
    int mismatches = 0;
    for (const double value : values) {
        for (const int precision : {4, 6}) {
            // ++mismatches runs only when the texts differ, so every mismatch is counted but only
            // the first ten are reported.
            if (quick(value, precision) != exact(value, precision) && ++mismatches <= 10) {
                ADD_FAILURE() << value << " at " << precision << ": " << quick(value, precision)
                              << " instead of " << exact(value, precision);
            }
        }
    }
    EXPECT_EQ(mismatches, 0);
}

} // namespace
