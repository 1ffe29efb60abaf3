#pragma once

#include <ostream>
#include <string>
#include <vector>

// The converter's exit statuses.
namespace plotConverterExit {
inline constexpr int converted = 0;
inline constexpr int refused = 1; // input it cannot convert, or an output it cannot write
inline constexpr int usage = 2;
} // namespace plotConverterExit

// quorvane-plot FILE.qvw [-o OUT] [--paper letter|a4]: the arguments after the program's
// name. Warnings and the one message of a refusal go to err, the usage of --help to out.
int runPlotConverter(const std::vector<std::string>& arguments, std::ostream& out,
                     std::ostream& err);
