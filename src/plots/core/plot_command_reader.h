#pragma once

#include "plots/core/plot_page.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// What is wrong in a plot command file, or what of it cannot be drawn: where (its 1-based
// line, 0 for the file as a whole) and what.
struct PlotCommandNote {
    int64_t line = 0;
    std::string what;
};

// Reads a plot command file (.qvw) one page at a time, so that only the page at hand is held:
// the file as the Plot file step writes it and as a user may edit it (LF, CR LF or CR line
// ends, blank lines, blanks and tabs between fields). Quoted texts are taken as UTF-8 when
// they are valid UTF-8, else as Latin-1. A graph maps its GraphCoordinates rectangle onto the
// rectangle of LowerLeftCorner and GraphSize (inches from the margins), and every position of
// the graph goes through that map. A point that cannot be placed (a number that is not
// finite, a graph whose coordinates span no range) is left out with a warning that names its
// line, or the line of the graph's map where that is the cause; the reading goes on.
class PlotCommandReader {
public:
    // Puts up to count bytes of the file at to, in order; fewer only at its end.
    using ByteSource = std::function<std::size_t(char* to, std::size_t count)>;
    using WarningSink = std::function<void(const PlotCommandNote&)>;

    explicit PlotCommandReader(ByteSource source, WarningSink warn = {});
    ~PlotCommandReader();
    PlotCommandReader(const PlotCommandReader&) = delete;
    PlotCommandReader& operator=(const PlotCommandReader&) = delete;

    // Reads the next page into page. False at the end of the file and at the first fault,
    // which fault() then tells; a file that holds no page is a fault.
    bool nextPage(PlotPage& page);

    const std::optional<PlotCommandNote>& fault() const;
    // The bytes the source gave.
    std::uintmax_t bytesRead() const;

private:
    struct Parser;
    std::unique_ptr<Parser> parser_;
};
