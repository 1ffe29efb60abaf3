#pragma once

#include "platform/canvas.h"
#include "project/plot_layout.h"
#include "project/records.h"

#include <cstdint>
#include <span>
#include <string>

// One plot of the items by their scores on two principal components.
struct PrincipalComponentPlot {
    std::string title1;
    std::string title2;
    int32_t xComponent = 0; // 0-based, across
    int32_t yComponent = 1; // 0-based, up
    // The horizontal positions of the evaluation points for the display
    // variable in use: they shape every item's glyph across.
    std::span<const float> grid;
    std::span<const QVItems> items;
    std::span<const QVOptions> options;
    // Component after component, one score per item each. Scores that do not
    // hold both components for every item give a plot without glyphs.
    std::span<const float> scores;
};

// The two title lines, the frame with the captions "Component k" and no
// reference marks, over ranges that hold 0 and every item's scores; at each
// item's point, unlabelled and unclipped, a glyph in dark blue: its expected
// score curve over the grid, a tenth of the box wide and a tenth high for the
// item's weight range, above and right of two short axis lines. A glyph whose
// grid or weight range spans nothing draws its curve along its axis line.
// Drawn on the screen only.
void drawPrincipalComponentPlot(qvp::Canvas& canvas, const pagespec& layout,
                                const PrincipalComponentPlot& plot);
