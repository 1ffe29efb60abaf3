#pragma once

#include "platform/scripted/recording.h"
#include "project/plot_layout.h"

#include <array>
#include <functional>
#include <string>
#include <vector>

// Where a text lands on the surface it is drawn on.
using DrawnTextArea = std::function<qvp::Rect(const qvp::DrawOp&)>;

// The texts of a plot that reach the outline of its box, each described with the area it
// covers. The outline is as thick as the pen that draws it, on both sides of its line. Single
// characters are left out: they are the curve labels and the circles of the observed
// averages, which stand on the data and may meet the box where the data does.
inline std::vector<std::string> textsOnBoxOutline(const std::vector<qvp::DrawOp>& ops,
                                                  const pagespec& layout, int penWidth,
                                                  const DrawnTextArea& drawnArea) {
    const auto [x0, y0] = layout.getOrigin();
    const int width = layout.getPlotWidth();
    const int height = layout.getPlotHeight();
    const int before = penWidth / 2;
    const std::array<qvp::Rect, 4> outline = {{
        {x0 - before, y0 - before, penWidth, height + penWidth},
        {x0 + width - before, y0 - before, penWidth, height + penWidth},
        {x0 - before, y0 - before, width + penWidth, penWidth},
        {x0 - before, y0 + height - before, width + penWidth, penWidth},
    }};
    const auto overlap = [](const qvp::Rect& a, const qvp::Rect& b) {
        return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height &&
               b.y < a.y + a.height;
    };
    std::vector<std::string> found;
    for (const qvp::DrawOp& op : ops) {
        if (op.kind != qvp::DrawOp::Kind::Text || op.text.size() < 2) {
            continue;
        }
        const qvp::Rect area = drawnArea(op);
        for (const qvp::Rect& edge : outline) {
            if (overlap(area, edge)) {
                found.push_back(qvp::describe(op) + " covers " + std::to_string(area.width) + "x" +
                                std::to_string(area.height) + " at (" + std::to_string(area.x) +
                                "," + std::to_string(area.y) + ")");
                break;
            }
        }
    }
    return found;
}
