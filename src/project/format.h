#pragma once

#include <cstdint>
#include <string>

// A float as text with a fixed number of decimals, digits truncated, never
// rounded; the one formatter for dialog texts, messages, plot labels and the
// DIF table.
std::string formatFixed(float value, int32_t decimals);
