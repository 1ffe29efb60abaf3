#pragma once

#include <cstdint>
#include <span>
#include <string>

// Writes the expected score table: per evaluation point its index, the trait
// value, the expected test score E/1000, the slope and the standard error of
// the observed score sqrt(V/1000), 0 where V is negative. False when the file
// cannot be written.
bool writeExpectedScoreTable(std::span<const float> points, std::span<const int32_t> expected,
                             std::span<const int32_t> variance, std::span<const float> slope,
                             const std::string& fileName);
