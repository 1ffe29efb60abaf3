#pragma once

#include <string>

// New's messages for a line end of the other kind inside a line of the data file, "@raw"
// standing for its name.
inline std::string crAloneInsideMessage(int line) {
    return "The data file @raw holds a carriage return (CR) alone inside line " +
           std::to_string(line) +
           ", while its lines end with a line feed (LF) or CR LF. A CR alone moves every column "
           "after it; save the file with one kind of line end.";
}

inline std::string lfInsideMessage(int line) {
    return "The data file @raw holds a line feed (LF) inside line " + std::to_string(line) +
           ", while its lines end with a carriage return (CR) alone. An LF there moves every "
           "column after it; save the file with one kind of line end.";
}
