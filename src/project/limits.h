#pragma once

#include <cstdint>

// Limits of the data model. The program-wide state holds them as ordinary
// variables (set when the main form is created); these are their values, and
// the record readers use them to refuse damaged counts before allocating.
namespace limits {
inline constexpr int32_t maxItems = 400;
inline constexpr int32_t maxOptionsPerItem = 20;
inline constexpr int32_t maxEvalPoints = 101;
inline constexpr int32_t maxOptionCodes = 26;
inline constexpr int32_t maxSelectionItems = 10;
inline constexpr int32_t maxCompareFiles = 20;
inline constexpr int32_t rawLineLength = 300;
inline constexpr int32_t lineBufferSize = rawLineLength + 1;
// The most characters one read of a raw line takes.
inline constexpr int32_t rawLineChars = rawLineLength - 1;
// A record's label characters all stand in its first line.
inline constexpr int32_t maxLabelChars = rawLineChars;
// The most options a project can hold.
inline constexpr int32_t maxOptions = maxItems * maxOptionsPerItem;
} // namespace limits
