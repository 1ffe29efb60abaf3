/*
 * Draws small principal component plots on a recording canvas and checks the recorded operations
 * as text. A fixture builds three two-option items over a three-point grid, with score vectors
 * laid out component by component. Each test draws the plot, keeps only the operations after the
 * last text with glyphOps, and compares them through described or reads points from them. Each
 * glyph takes five operations: a pen, two segments along the expected score curve, and two axis
 * lines from its corner.
 */
#include "plots/drawing/principal_component_plot.h"

#include "platform/scripted/recording.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using Kind = qvp::DrawOp::Kind;

// Items for glyphs: only the option weights and the expected score curve count.
struct GlyphItems {
    // Shared by all items added; an item refers to its options by position in this vector.
    std::vector<QVItems> items;
    std::vector<QVOptions> options;

    // Appends one option per weight and stores each option's position in options, so indices from
    // earlier calls stay valid; the copy assumes expected fits in expectedItemScore.
    void add(const std::vector<float>& weights, const std::vector<float>& expected) {
        QVItems item;
        item.numItemOptions = static_cast<int32_t>(weights.size());
        for (std::size_t k = 0; k < weights.size(); ++k) {
            item.itemOptionIndex[k] = static_cast<int32_t>(options.size());
            QVOptions option;
            option.weight = weights[k];
            options.push_back(option);
        }
        std::copy(expected.begin(), expected.end(), item.expectedItemScore.begin());
        items.push_back(item);
    }
};

std::vector<std::string> described(const std::vector<qvp::DrawOp>& ops) {
    std::vector<std::string> lines;
    for (const qvp::DrawOp& op : ops) {
        lines.push_back(qvp::describe(op));
    }
    return lines;
}

// The glyphs come after the last text of the heading and the frame.
std::vector<qvp::DrawOp> glyphOps(const qvp::Recording& recording) {
    const std::vector<qvp::DrawOp>& ops = recording.ops();
    // Searching from the back keeps only operations after the last Text, since base() of the
    // reverse iterator is the element after the match; with no text at all it is begin, and every
    // operation is returned.
    const auto lastText = std::find_if(ops.rbegin(), ops.rend(),
                                       [](const qvp::DrawOp& op) { return op.kind == Kind::Text; });
    return {lastText.base(), ops.end()};
}

// Three items over the grid -2, 0, 2 on the default screen layout (h 5, a
// 350 x 250 box at (60, 110)): the outer two fix both axes at -2 .. 2 by 0.5,
// the first lands at (200.1, 200.1).
class PrincipalComponentPlotTest : public testing::Test {
protected:
    PrincipalComponentPlotTest() {
        // Weights 0 and 1 give a score range of 0 to 1, so the first item's curve rises to a
        // quarter, a half and all of the glyph's height; the other two items share a curve that
        // starts at 0.
        records.add({0.0f, 1.0f}, {0.25f, 0.5f, 1.0f});
        records.add({0.0f, 1.0f}, {0.0f, 0.5f, 1.0f});
        records.add({0.0f, 1.0f}, {0.0f, 0.5f, 1.0f});
    }
    PrincipalComponentPlot plot() const {
        return {"Title one", "Title two", 0, 1, grid, records.items, records.options, scores};
    }

    pagespec layout;
    GlyphItems records;
    std::vector<float> grid{-2.0f, 0.0f, 2.0f};
    // Component 1, then component 2.
    std::vector<float> scores{-0.398857f, -1.8f, 1.8f, 0.5584f, -1.8f, 1.8f};
    qvp::RecordingCanvas screen{{640, 480}};
};

TEST_F(PrincipalComponentPlotTest, GlyphOfTheWorkedExample) {
    drawPrincipalComponentPlot(screen, layout, plot());
    const std::vector<std::string> glyphs = described(glyphOps(screen.recording()));
    // Three items at five operations each.
    ASSERT_EQ(glyphs.size(), 15u);
    const std::vector<std::string> first(glyphs.begin(), glyphs.begin() + 5);
    // The glyph spans 35 across and 25 up from its corner at (200, 200): grid points at 0, 17.5
    // and 35 across, and curve heights 0.25, 0.5 and 1 of 25, land on the whole pixels 200, 217
    // and 235 across and 193, 187 and 175 up.
    EXPECT_EQ(first, (std::vector<std::string>{
                         "pen rgb(0,0,128) width 1 solid",
                         "line (200,193)-(217,187) rgb(0,0,128) width 1 solid",
                         "line (217,187)-(235,175) rgb(0,0,128) width 1 solid",
                         "line (200,200)-(200,175) rgb(0,0,128) width 1 solid",
                         "line (200,200)-(235,200) rgb(0,0,128) width 1 solid",
                     }));
}

TEST_F(PrincipalComponentPlotTest, TitlesAndComponentCaptionsWithoutReferenceMarks) {
    drawPrincipalComponentPlot(screen, layout, plot());
    std::vector<std::string> texts;
    for (const qvp::DrawOp& op : screen.recording().texts()) {
        texts.push_back("(" + std::to_string(op.from.x) + "," + std::to_string(op.from.y) + ") " +
                        op.text);
    }
    // Captions count components from 1 while the plot's fields count from 0.
    const std::vector<std::string> heading(texts.begin(), texts.begin() + 4);
    EXPECT_EQ(heading, (std::vector<std::string>{"(10,10) Title one", "(10,35) Title two",
                                                 "(149,400) Component 1", "(10,70) Component 2"}));
    EXPECT_EQ(texts.size(), 4u + 9u + 9u); // nine tick labels on each axis
    for (const qvp::DrawOp& op : screen.recording().ops(Kind::Pen)) {
        // Every pen in the recording must be solid, frame and ticks included, not only those in
        // the glyphs.
        EXPECT_FALSE(op.pen.dashed);
    }
}

TEST_F(PrincipalComponentPlotTest, ScoresOfTheComponentsNamed) {
    // Three components; the plot of component 3 across and component 1 up
    // places the items as the two-component plot whose scores are those.
    const std::vector<float> twoComponents = scores;
    // With three items per component, xComponent 2 reads the last three values (the old component
    // 1) and yComponent 0 reads the first three (the old component 2); the 9s of the middle
    // component must not show up.
    scores = {0.5584f, -1.8f, 1.8f, 9.0f, 9.0f, 9.0f, -0.398857f, -1.8f, 1.8f};
    PrincipalComponentPlot chosen = plot();
    chosen.xComponent = 2;
    chosen.yComponent = 0;
    drawPrincipalComponentPlot(screen, layout, chosen);

    qvp::RecordingCanvas expected({640, 480});
    PrincipalComponentPlot reference = plot();
    reference.scores = twoComponents;
    drawPrincipalComponentPlot(expected, layout, reference);
    EXPECT_EQ(described(glyphOps(screen.recording())), described(glyphOps(expected.recording())));
    // Index 2 is shown as Component 3 because captions count from 1.
    EXPECT_EQ(screen.recording().texts()[2].text, "Component 3");
    EXPECT_EQ(screen.recording().texts()[3].text, "Component 1");
}

TEST_F(PrincipalComponentPlotTest, RangesHoldZero) {
    // All scores positive: the item at (0, 0) lies on the box's bottom-left
    // part, inside it.
    scores = {0.0f, 1.0f, 2.0f, 0.0f, 0.5f, 1.5f};
    drawPrincipalComponentPlot(screen, layout, plot());
    const std::vector<qvp::DrawOp> glyphs = glyphOps(screen.recording());
    ASSERT_EQ(glyphs.size(), 15u);
    // The fourth operation of the first glyph is its upward axis line, which starts at the glyph's
    // corner; here the item at (0, 0) must fall inside the 350 x 250 box at (60, 110).
    const qvp::Point corner = glyphs[3].from;
    EXPECT_GE(corner.x, 60);
    EXPECT_LE(corner.x, 410);
    EXPECT_GE(corner.y, 110);
    EXPECT_LE(corner.y, 360);
}

TEST_F(PrincipalComponentPlotTest, GlyphsThatSpanNothingLieAlongAnAxisLine) {
    struct Case {
        const char* name;
        std::vector<float> weights;
        int32_t numItemOptions;
        std::vector<float> grid;
        pagespec layout;
        bool flatAcross; // every point at the corner's height
        bool flatUp;     // every point at the corner's x
    };
    pagespec noBox;
    noBox.setPlotWidth(0);
    noBox.setPlotHeight(0);
    // Each case removes the span in one or both directions: equal weights, an option count beyond
    // the two options made, a grid whose first and last points are both 1, or a box of no size.
    // The glyph must still be drawn, flat along the corner's line.
    const Case cases[] = {
        {"all options of one weight", {1.0f, 1.0f}, 2, grid, layout, true, false},
        {"options beyond the option array", {0.0f, 1.0f}, 7, grid, layout, true, false},
        {"a grid with equal ends", {0.0f, 1.0f}, 2, {1.0f, 2.0f, 1.0f}, layout, false, true},
        {"a box of no size", {0.0f, 1.0f}, 2, grid, noBox, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GlyphItems one;
        one.add(c.weights, {0.25f, 0.5f, 1.0f});
        // Set after add, so options still holds only two entries while the item claims seven.
        one.items[0].numItemOptions = c.numItemOptions;
        const std::vector<float> oneScore{0.5f, 0.5f};
        qvp::RecordingCanvas canvas({640, 480});
        drawPrincipalComponentPlot(canvas, c.layout,
                                   {"", "", 0, 1, c.grid, one.items, one.options, oneScore});
        const std::vector<qvp::DrawOp> glyph = glyphOps(canvas.recording());
        // One item gives one glyph of five operations.
        ASSERT_EQ(glyph.size(), 5u);
        const qvp::Point corner = glyph[3].from;
        for (const qvp::DrawOp& segment : {glyph[1], glyph[2]}) {
            for (const qvp::Point& point : {segment.from, segment.to}) {
                if (c.flatAcross) {
                    EXPECT_EQ(point.y, corner.y);
                }
                if (c.flatUp) {
                    EXPECT_EQ(point.x, corner.x);
                }
            }
        }
    }
}

TEST_F(PrincipalComponentPlotTest, ScoresShortOfAComponentGiveNoGlyphs) {
    // Five values cannot hold two components for three items, which needs six; the heading is
    // still drawn.
    scores.resize(5);
    drawPrincipalComponentPlot(screen, layout, plot());
    EXPECT_TRUE(glyphOps(screen.recording()).empty());
    EXPECT_FALSE(screen.recording().texts().empty());
}

} // namespace
