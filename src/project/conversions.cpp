/*
 * Converts doubles and floats into values that are never undefined or non-finite. Conversion to
 * int32 truncates toward zero, saturates at the range ends and maps NaN to 0. A float keeps its
 * sign but is held within the finite range.
 */
#include "project/conversions.h"

#include <algorithm>
#include <cmath>
#include <limits>

int32_t truncateToInt(double value) {
    if (std::isnan(value)) {
        return 0;
    }
    if (value >= static_cast<double>(std::numeric_limits<int32_t>::max())) {
        return std::numeric_limits<int32_t>::max();
    }
    if (value <= static_cast<double>(std::numeric_limits<int32_t>::min())) {
        return std::numeric_limits<int32_t>::min();
    }
    return static_cast<int32_t>(value);
}

bool wholePartFitsInt(double value) {
    // The open bounds min-1 and max+1 also admit fractions whose whole part fits: 2147483647.9
    // passes, while 2147483648.0 does not.
    return value > static_cast<double>(std::numeric_limits<int32_t>::min()) - 1.0 &&
           value < static_cast<double>(std::numeric_limits<int32_t>::max()) + 1.0;
}

float heldFinite(float value) {
    if (std::isnan(value)) {
        return 0.0f;
    }
    return std::clamp(value, std::numeric_limits<float>::lowest(),
                      std::numeric_limits<float>::max());
}
