#pragma once

#include "plots/core/plot_command_reader.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

// Plot command files read from memory, for the tests of the reader and of the pages drawn from
// it. Needs quorvane_plots_core.

struct ReadPlotPages {
    std::vector<PlotPage> pages;
    std::optional<PlotCommandNote> fault;
    std::vector<PlotCommandNote> warnings;
};

inline ReadPlotPages readPlotCommandText(const std::string& text) {
    ReadPlotPages read;
    std::size_t offset = 0;
    PlotCommandReader reader(
        [&](char* to, std::size_t count) {
            const std::size_t taken = std::min(count, text.size() - offset);
            std::memcpy(to, text.data() + offset, taken);
            offset += taken;
            return taken;
        },
        [&](const PlotCommandNote& note) { read.warnings.push_back(note); });
    PlotPage page;
    while (reader.nextPage(page))
        read.pages.push_back(page);
    read.fault = reader.fault();
    return read;
}

// One graph of one landscape page, whose map puts every position where a test can find it:
// with the margins at 72 points, the rectangle runs from (144, 144) to (432, 360) points on
// the page, and a graph coordinate (x, y) lies at (144 + 28.8 x, 144 + 216 y). It has its box,
// x ticks at 0, 5 and 10 and y ticks at 0 and 1, a reference line at 5, a solid line at y 0.25
// and a dashed one (3 points on, 3 off) at y 0.75, both from x 1 to 9, the axis labels and
// the caption "Item" at (1, 1.1).
inline const std::string& oneGraphFile() {
    static const std::string text = "BeginPage\n"
                                    "PageOrientation Landscape\n"
                                    "LeftMargin   72\n"
                                    "BottomMargin 72\n"
                                    "PageSize     8.5 11\n"
                                    "LineWidth    1\n"
                                    "BeginGraph\n"
                                    "LowerLeftCorner 1 1\n"
                                    "GraphSize 4 3\n"
                                    "GraphCoordinates 0 10 0 1\n"
                                    "LabelAtPoint \"Item\"\n"
                                    "1 1.1\n"
                                    "SetFont 15 Helvetica-Narrow\n"
                                    "DrawAxes Box\n"
                                    "LabelX ;; ;Exam Score; ;;\n"
                                    "LabelY ;; ;Probability; ;;\n"
                                    "VerticalReferenceLines\n"
                                    "5 ;\n"
                                    "SetFont 10 Helvetica-Narrow\n"
                                    "CoordinatesX\n"
                                    "0 \"0\"\n"
                                    "5 \"5\"\n"
                                    "10 \"10\"\n"
                                    ";\n"
                                    "CoordinatesY\n"
                                    "0 \"0\"\n"
                                    "1 \"1\"\n"
                                    ";\n"
                                    "SetDash 0;\n"
                                    "PolyLine\n"
                                    "1 0.25\n"
                                    "9 0.25\n"
                                    ";\n"
                                    "SetDash 0 3;\n"
                                    "PolyLine\n"
                                    "1 0.75\n"
                                    "9 0.75\n"
                                    ";\n"
                                    "EndGraph\n"
                                    "EndPage\n";
    return text;
}
