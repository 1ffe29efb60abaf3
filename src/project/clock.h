#pragma once

#include <ctime>
#include <optional>

// The local time behind the project's date stamp and the reports' time
// lines. Tests and the script player fix it so that dated files can be
// compared byte for byte.
std::tm currentLocalTime();

// Makes currentLocalTime() return this moment until cleared with nullopt.
void fixClock(std::optional<std::time_t> moment);
