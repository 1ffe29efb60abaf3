#pragma once

#include <cstdint>

// Truncation toward zero that saturates at the int32 range and maps NaN to 0,
// so that no conversion of a float to a stored integer or a device coordinate
// is undefined.
int32_t truncateToInt(double value);
