#pragma once

#include <cstdint>

// Truncation toward zero that saturates at the int32 range and maps NaN to 0,
// so that no conversion of a float to a stored integer or a device coordinate
// is undefined.
int32_t truncateToInt(double value);

// Whether value is a number whose whole part is an int32, which truncateToInt then gives
// unchanged instead of saturating it or taking it as 0.
bool wholePartFitsInt(double value);

// A float as a text file holds it, with numbers only: infinities held at the largest finite
// floats and NaN taken as 0.
float heldFinite(float value);

// 2^24: every whole number below it is a float, and every float from it on is a whole number.
inline constexpr float floatWholeNumbers = 16777216.0f;
