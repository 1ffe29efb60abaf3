#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

// Numbers typed into dialog boxes, read as the runtime reads them.

// A 64-bit value held at the ends of the 32-bit range.
int32_t clampToInt32(int64_t value);

// A typed whole number as the runtime reads one: leading blanks, an optional
// sign, decimal digits up to the first other character; a text without
// digits gives 0. Values beyond the 32-bit range are held at its ends.
int32_t textToInt(std::string_view text);

// The 0-based index of a 1-based number typed into a navigation box.
int32_t indexFromNumberText(std::string_view text);

// A typed weight: an optional sign, digits with an optional decimal point and
// exponent, read up to the first other character; a text without a number
// gives 0. Empty when the number is beyond the range of a 32-bit float.
std::optional<float> weightFromText(std::string_view text);
