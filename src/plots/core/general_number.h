#pragma once

#include <cstddef>

// A number in the general format of the "C" locale, as std::to_chars writes it with
// std::chars_format::general: at most `precision` significant digits, trailing zeros and a
// trailing point dropped, exponent form for very large or very small magnitudes. The plot
// command file writes hundreds of thousands of them; the magnitudes of its positions and ticks
// take a quicker way to the same characters.

// Room that out must have.
inline constexpr std::size_t generalNumberRoom = 32;

// Writes the number at out and returns how many characters it wrote.
std::size_t formatGeneral(double value, int precision, char* out);
