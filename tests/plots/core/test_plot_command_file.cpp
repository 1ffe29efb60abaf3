/*
 * Tests the writer of plot command files by comparing its exact text for page headers, the title
 * graph and data graphs with expected output. GraphInput holds every argument of writePlotGraph,
 * with defaults that draw one plain curve, so each test changes only the fields it is about and
 * reads the text back through text() or write(). The cases trace how cell, decimals and tick
 * values set a graph's place and scale, how points, ticks and marks that are not finite are
 * dropped, and that numbers come out the same whatever the global locale or the stream's flags.
 */
#include "plots/core/plot_command_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <limits>
#include <locale>
#include <sstream>
#include <string>
#include <vector>

namespace {

// A mark this far left lies outside every x range used here, so it is never drawn; noMarks fills
// all five mark slots with it.
constexpr float noMark = -100.0f;
constexpr std::array<float, 5> noMarks{noMark, noMark, noMark, noMark, noMark};

std::string pageHeader(const pagespec& layout) {
    std::ostringstream out;
    writePlotPageHeader(layout, out);
    return out.str();
}

// PageSize is written as the plot height and then the width divided by 1000, so 8500 and 11000
// give 8.5 11. The origin becomes the left and bottom margins, and each keyword is padded so the
// values line up.
TEST(PlotPageHeader, WritesTheLayoutAfterPaddedKeywords) {
    pagespec shipped;
    shipped.setPlotHeight(8500);
    shipped.setPlotWidth(11000);
    shipped.setOrigin({72, 72});
    const struct {
        pagespec layout;
        std::string expected;
    } cases[] = {
        {pagespec(), "BeginPage\n"
                     "PageOrientation Landscape\n"
                     "LeftMargin   60\n"
                     "BottomMargin 110\n"
                     "PageSize     0.25 0.35\n"
                     "LineWidth    0.5\n"},
        {shipped, "BeginPage\n"
                  "PageOrientation Landscape\n"
                  "LeftMargin   72\n"
                  "BottomMargin 72\n"
                  "PageSize     8.5 11\n"
                  "LineWidth    0.5\n"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(pageHeader(c.layout), c.expected);
    }
}

// The title and its inner quotes are written as given, with no escaping. The empty second title
// still gets its own label, 0.25 lower at 5.75.
TEST(PlotTitleGraph, QuotesTheTitlesUnchangedAndEndsThePageAfterIt) {
    std::ostringstream out;
    writePlotTitleGraph("Exam \"A\" 2001 ", "", out);
    writePlotPageEnd(out);
    EXPECT_EQ(out.str(), "BeginGraph\n"
                         "LowerLeftCorner  0.0 0.0\n"
                         "GraphSize        9.0 6.5\n"
                         "GraphCoordinates 0.0 8.5 0.0 6.0\n"
                         "SetFont 24 Helvetica-Narrow-Bold\n"
                         "LabelAtPoint \"Exam \"A\" 2001 \"\n"
                         " 0.5 6.00 \n"
                         "LabelAtPoint \"\"\n"
                         " 0.5 5.75 \n"
                         "EndGraph\n"
                         "EndPage\n");
}

// The inputs of one data graph, with the records they point into.
struct GraphInput {
    std::string caption = "Item ";
    // With -1 no caption is written (see the several-curves test). A valid index selects the item
    // whose standard errors become error bars, and is written as index + 1.
    int32_t index = -1;
    // One default item; tests that set a larger index resize this so items[index] exists.
    std::vector<QVItems> items = std::vector<QVItems>(1);
    std::vector<float> xTicks{0.0f, 1.0f};
    int32_t xDecimals = 0;
    std::string xLabel = "Arc Length";
    std::vector<float> yTicks{0.0f, 1.0f};
    int32_t yDecimals = 0;
    std::string yLabel = "Probability";
    // Five x positions for vertical reference lines; slots holding noMark fall outside the range
    // and are dropped.
    std::array<float, 5> marks = noMarks;
    std::vector<float> xValues{0.0f, 1.0f};
    // Curve-major: curve k's value at xValues[i] is values[k * xValues.size() + i], so two curves
    // over four points need eight values.
    std::vector<float> values{0.0f, 1.0f};
    // One entry per curve. Its size is the curve count passed on, and each entry selects the
    // SetDash line written before that curve: 0 gives "SetDash 0;", while 1 and 7 both give
    // "SetDash 0 3;".
    std::vector<int32_t> kinds{0};
    // One character per curve. When there is more than one curve it is written at the curve's
    // first, middle and last finite points.
    std::string labels = "A";
    // Grid cell: row 0 puts the lower-left corner at 3.5 and row 1 at 0, and column c puts it at
    // 3c.
    int32_t row = 0;
    int32_t column = 0;
    bool errorBars = false;

    // Writes into the selected item's expectedItemScoreSe, so index must already be a valid
    // position in items, and that array must hold at least se.size() entries.
    void setStandardErrors(const std::vector<int32_t>& se) {
        std::copy(se.begin(), se.end(),
                  items[static_cast<std::size_t>(index)].expectedItemScoreSe.begin());
    }

    // The curve count handed to PlotGraphCurves is kinds.size(); values must hold that many runs
    // of xValues.size() entries.
    void write(std::ostream& out) const {
        const PlotGraphCurves curves{xValues, static_cast<int32_t>(kinds.size()), values, kinds,
                                     labels};
        writePlotGraph(caption, index, items, {xTicks, xDecimals, xLabel},
                       {yTicks, yDecimals, yLabel}, marks, curves, row, column, errorBars, out);
    }

    std::string text() const {
        std::ostringstream out;
        write(out);
        return out.str();
    }
};

// With one decimal on each axis the coordinates run from 1.65 to 3.65. The x ticks -2..2 therefore
// map at 0.5 per unit, putting 0 at 2.65, and the y ticks 0..1 map at 2 per unit, putting 0.5 at
// 2.65. The caption sits 0.15 right of the left edge and 0.25 above the top, at 1.8 3.9, with the
// item number 4 + 1 = 5 a further 0.5 to the right.
TEST(PlotGraph, CaptionedItemGraphWithReferenceLinesAndCutErrorBars) {
    GraphInput graph;
    graph.index = 4;
    graph.items.resize(5);
    graph.xTicks = {-2.0f, 0.0f, 2.0f};
    graph.xDecimals = 1;
    graph.xLabel = "Std. Normal Latent Trait";
    graph.yTicks = {0.0f, 0.5f, 1.0f};
    graph.yDecimals = 1;
    graph.yLabel = "Item Score";
    // Only the marks strictly right of the left edge and not beyond the right
    // edge are drawn: 0 and 2.
    graph.marks = {noMark, -2.0f, 0.0f, 2.0f, 3.0f};
    graph.xValues = {-2.0f, 0.0f, 2.0f};
    graph.values = {0.0f, 0.5f, 1.0f};
    graph.column = 1;
    graph.errorBars = true;
    // ±0.2, ±0.4 and ±0.6: the first bar is cut at 0, the last at 1.
    graph.setStandardErrors({100, 200, 300});
    // Bar ends traced: 0 - 0.2 is cut to 0, so the first bar runs from 1.65 to 1.65 + 0.2·2 =
    // 2.05. The middle bar, 0.5 ± 0.4, covers 0.1..0.9, which is 1.85..3.45. With a single curve
    // no curve labels are written.
    EXPECT_EQ(graph.text(), "BeginGraph\n"
                            "LowerLeftCorner 3 3.5\n"
                            "GraphSize 2 2\n"
                            "GraphCoordinates 1.65 3.65 1.65 3.65\n"
                            "LabelAtPoint \"Item \"\n"
                            "1.8 3.9\n"
                            "LabelAtPoint \"5\"\n"
                            "2.3 3.9\n"
                            "SetFont 15 Helvetica-Narrow\n"
                            "DrawAxes Box\n"
                            "LabelX ;; ;Std. Normal Latent Trait; ;;\n"
                            "LabelY ;; ;Item Score; ;;\n"
                            "VerticalReferenceLines\n"
                            "2.65 3.65 ;\n"
                            "SetFont 10 Helvetica-Narrow\n"
                            "CoordinatesX\n"
                            "1.65 \"-2\"\n"
                            "2.65 \"0\"\n"
                            "3.65 \"2\"\n"
                            ";\n"
                            "CoordinatesY\n"
                            "1.65 \"0\"\n"
                            "2.65 \"0.5\"\n"
                            "3.65 \"1\"\n"
                            ";\n"
                            "SetFont 10 Helvetica-Narrow\n"
                            "SetDash 0;  \n"
                            "PolyLine\n"
                            "1.65 1.65\n"
                            "2.65 2.65\n"
                            "3.65 3.65\n"
                            ";\n"
                            "SetDash 0;\n"
                            "Line   1.65 1.65 1.65 2.05\n"
                            "Line   2.65 1.85 2.65 3.45\n"
                            "Line   3.65 2.45 3.65 3.65\n"
                            "EndGraph\n");
}

// The caption is dropped because index stays -1, and no bars appear because errorBars stays false.
TEST(PlotGraph, SeveralCurvesAreLabelledAtFirstMiddleAndLastPoint) {
    GraphInput graph;
    graph.caption = "not shown";
    graph.xTicks = {0.0f, 10.0f, 20.0f};
    graph.yTicks = {0.0f, 1.0f / 3.0f, 2.0f / 3.0f, 1.0f};
    graph.xValues = {0.0f, 5.0f, 10.0f, 20.0f};
    graph.values = {0.1f, 0.123456f, 0.5f, 0.9f, 0.9f, 0.5f, 0.25f, 0.0f};
    graph.kinds = {0, 7};
    graph.labels = "AB";
    graph.row = 1;
    graph.column = 2;
    // The middle of four points is the third, x = 10 at 2.5. Curve positions keep six significant
    // digits: 0.123456 gives 1.5 + 0.246912 = 1.74691. Tick positions and labels keep four: 1/3
    // gives 2.167 and "0.3333".
    EXPECT_EQ(graph.text(), "BeginGraph\n"
                            "LowerLeftCorner 6 0\n"
                            "GraphSize 2 2\n"
                            "GraphCoordinates 1.5 3.5 1.5 3.5\n"
                            "SetFont 15 Helvetica-Narrow\n"
                            "DrawAxes Box\n"
                            "LabelX ;; ;Arc Length; ;;\n"
                            "LabelY ;; ;Probability; ;;\n"
                            "VerticalReferenceLines\n"
                            ";\n"
                            "SetFont 10 Helvetica-Narrow\n"
                            "CoordinatesX\n"
                            "1.5 \"0\"\n"
                            "2.5 \"10\"\n"
                            "3.5 \"20\"\n"
                            ";\n"
                            "CoordinatesY\n"
                            "1.5 \"0\"\n"
                            "2.167 \"0.3333\"\n"
                            "2.833 \"0.6667\"\n"
                            "3.5 \"1\"\n"
                            ";\n"
                            "SetFont 10 Helvetica-Narrow\n"
                            "SetDash 0;  \n"
                            "PolyLine\n"
                            "1.5 1.7\n"
                            "2 1.74691\n"
                            "2.5 2.5\n"
                            "3.5 3.3\n"
                            ";\n"
                            "LabelAtPoint \"A\"\n"
                            "1.5 1.7\n"
                            "LabelAtPoint \"A\"\n"
                            "2.5 2.5\n"
                            "LabelAtPoint \"A\"\n"
                            "3.5 3.3\n"
                            "SetDash 0 3;\n"
                            "PolyLine\n"
                            "1.5 3.3\n"
                            "2 2.5\n"
                            "2.5 2\n"
                            "3.5 1.5\n"
                            ";\n"
                            "LabelAtPoint \"B\"\n"
                            "1.5 3.3\n"
                            "LabelAtPoint \"B\"\n"
                            "2.5 2\n"
                            "LabelAtPoint \"B\"\n"
                            "3.5 1.5\n"
                            "EndGraph\n");
}

// Splits the text at newlines, leaving the newline characters out.
std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> all;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        all.push_back(line);
    }
    return all;
}

// The start of each coordinate range is 1.5 plus 0.15 per decimal, so 3 y decimals give
// 1.95..3.95; the span is 2 in every case listed.
TEST(PlotGraph, CellAndDecimalsPlaceTheGraph) {
    const struct {
        int32_t row;
        int32_t column;
        int32_t xDecimals;
        int32_t yDecimals;
        std::string corner;
        std::string coordinates;
    } cases[] = {
        {0, 0, 0, 0, "LowerLeftCorner 0 3.5", "GraphCoordinates 1.5 3.5 1.5 3.5"},
        {0, 2, 1, 1, "LowerLeftCorner 6 3.5", "GraphCoordinates 1.65 3.65 1.65 3.65"},
        {1, 0, 0, 3, "LowerLeftCorner 0 0", "GraphCoordinates 1.5 3.5 1.95 3.95"},
        {1, 1, 2, 0, "LowerLeftCorner 3 0", "GraphCoordinates 1.8 3.8 1.5 3.5"},
    };
    for (const auto& c : cases) {
        GraphInput graph;
        graph.row = c.row;
        graph.column = c.column;
        graph.xDecimals = c.xDecimals;
        graph.yDecimals = c.yDecimals;
        const auto all = lines(graph.text());
        // ASSERT ends the test here, so all[3] is never read from a text that is too short.
        ASSERT_GE(all.size(), 4u);
        EXPECT_EQ(all[1], c.corner) << "row " << c.row << " column " << c.column;
        EXPECT_EQ(all[3], c.coordinates) << "decimals " << c.xDecimals << ", " << c.yDecimals;
    }
}

// The flat graph's y scale runs from the lone tick 1 up to 2, so value 1 lands on the bottom edge
// at 1.5. The bars are cut to the ticks themselves, 1..1, and shrink to points. In the narrow
// graph the x scale is 2..3: both ticks sit at 1.5 and x = 2.5 lands at 2.5.
TEST(PlotGraph, EqualEndTicksSpanOneUnitAboveTheFirst) {
    // A scale item whose options share one weight: a single y tick, a flat
    // curve on the bottom edge and error bars cut to that tick.
    GraphInput flat;
    flat.index = 0;
    flat.yTicks = {1.0f};
    flat.values = {1.0f, 1.0f};
    flat.errorBars = true;
    flat.setStandardErrors({100, 0});
    // Equal end ticks on the x axis: every point lies in the unit above them.
    GraphInput narrow;
    narrow.xTicks = {2.0f, 2.0f};
    narrow.xValues = {2.0f, 2.5f};
    const struct {
        const GraphInput& graph;
        std::string expected;
    } cases[] = {
        {flat, "BeginGraph\n"
               "LowerLeftCorner 0 3.5\n"
               "GraphSize 2 2\n"
               "GraphCoordinates 1.5 3.5 1.5 3.5\n"
               "LabelAtPoint \"Item \"\n"
               "1.65 3.75\n"
               "LabelAtPoint \"1\"\n"
               "2.15 3.75\n"
               "SetFont 15 Helvetica-Narrow\n"
               "DrawAxes Box\n"
               "LabelX ;; ;Arc Length; ;;\n"
               "LabelY ;; ;Probability; ;;\n"
               "VerticalReferenceLines\n"
               ";\n"
               "SetFont 10 Helvetica-Narrow\n"
               "CoordinatesX\n"
               "1.5 \"0\"\n"
               "3.5 \"1\"\n"
               ";\n"
               "CoordinatesY\n"
               "1.5 \"1\"\n"
               ";\n"
               "SetFont 10 Helvetica-Narrow\n"
               "SetDash 0;  \n"
               "PolyLine\n"
               "1.5 1.5\n"
               "3.5 1.5\n"
               ";\n"
               "SetDash 0;\n"
               "Line    1.5 1.5 1.5 1.5\n"
               "Line    3.5 1.5 3.5 1.5\n"
               "EndGraph\n"},
        {narrow, "BeginGraph\n"
                 "LowerLeftCorner 0 3.5\n"
                 "GraphSize 2 2\n"
                 "GraphCoordinates 1.5 3.5 1.5 3.5\n"
                 "SetFont 15 Helvetica-Narrow\n"
                 "DrawAxes Box\n"
                 "LabelX ;; ;Arc Length; ;;\n"
                 "LabelY ;; ;Probability; ;;\n"
                 "VerticalReferenceLines\n"
                 ";\n"
                 "SetFont 10 Helvetica-Narrow\n"
                 "CoordinatesX\n"
                 "1.5 \"2\"\n"
                 "1.5 \"2\"\n"
                 ";\n"
                 "CoordinatesY\n"
                 "1.5 \"0\"\n"
                 "3.5 \"1\"\n"
                 ";\n"
                 "SetFont 10 Helvetica-Narrow\n"
                 "SetDash 0;  \n"
                 "PolyLine\n"
                 "1.5 1.5\n"
                 "2.5 3.5\n"
                 ";\n"
                 "EndGraph\n"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.graph.text(), c.expected);
    }
}

// In curve x the nan at point 0 is dropped, leaving labels and points at 2.5 and 3.5. In curve y
// the inf at point 1 is dropped. The error bars follow curve x's finite points. Of the marks, only
// 0.5 is finite and inside the range, and it becomes 2.5.
TEST(PlotGraph, PointsThatAreNotFiniteAreLeftOut) {
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    constexpr float inf = std::numeric_limits<float>::infinity();
    GraphInput graph;
    graph.index = 0;
    graph.xValues = {0.0f, 0.5f, 1.0f};
    graph.values = {nan, 0.5f, 1.0f, 0.0f, inf, 1.0f};
    graph.kinds = {0, 1};
    graph.labels = "xy";
    graph.errorBars = true;
    graph.marks = {nan, inf, -inf, 0.5f, noMark};
    const std::string text = graph.text();
    EXPECT_EQ(text.find("nan"), std::string::npos) << text;
    EXPECT_EQ(text.find("inf"), std::string::npos) << text;
    // Cuts out the reference-line block, up to the next SetFont, so it can be compared alone.
    const std::string fromReferenceLines = text.substr(text.find("VerticalReferenceLines\n"));
    EXPECT_EQ(fromReferenceLines.substr(0, fromReferenceLines.find("SetFont")),
              "VerticalReferenceLines\n2.5 ;\n");
    const std::string fromCurves = text.substr(text.find("SetDash"));
    EXPECT_EQ(fromCurves, "SetDash 0;  \n"
                          "PolyLine\n"
                          "2.5 2.5\n"
                          "3.5 3.5\n"
                          ";\n"
                          "LabelAtPoint \"x\"\n"
                          "2.5 2.5\n"
                          "LabelAtPoint \"x\"\n"
                          "3.5 3.5\n"
                          "SetDash 0 3;\n"
                          "PolyLine\n"
                          "1.5 1.5\n"
                          "3.5 3.5\n"
                          ";\n"
                          "LabelAtPoint \"y\"\n"
                          "1.5 1.5\n"
                          "LabelAtPoint \"y\"\n"
                          "3.5 3.5\n"
                          "SetDash 0;\n"
                          "Line    2.5 2.5 2.5 2.5\n"
                          "Line    3.5 3.5 3.5 3.5\n"
                          "EndGraph\n");
}

// Ticks too far apart for a float to hold their span are scaled as equal end ticks are, and
// a tick whose value or position is then not finite is left out like a point.
TEST(PlotGraph, TicksWhoseValueOrPositionIsNotFiniteAreLeftOut) {
    // largest - (-largest) overflows a float, so the x scale falls back to the unit above
    // -largest. That tick lands at 1.5 and is labelled to four digits. The ticks 0 and largest map
    // beyond float range and are dropped, as are the nan y tick and the second point, leaving a
    // one-point PolyLine.
    const float largest = std::numeric_limits<float>::max();
    GraphInput graph;
    graph.xTicks = {-largest, 0.0f, largest};
    graph.yTicks = {0.0f, 1.0f, std::numeric_limits<float>::quiet_NaN()};
    graph.xValues = {-largest, largest};
    const std::string text = graph.text();
    const std::string fromTicks = text.substr(text.find("CoordinatesX"));
    EXPECT_EQ(fromTicks.substr(0, fromTicks.find("SetFont")), "CoordinatesX\n"
                                                              "1.5 \"-3.403e+38\"\n"
                                                              ";\n"
                                                              "CoordinatesY\n"
                                                              "1.5 \"0\"\n"
                                                              "3.5 \"1\"\n"
                                                              ";\n");
    EXPECT_EQ(text.substr(text.find("PolyLine")), "PolyLine\n"
                                                  "1.5 1.5\n"
                                                  ";\n"
                                                  "EndGraph\n");
}

// A decimal comma and digit grouping, as a user's locale may have them.
class CommaNumbers : public std::numpunct<char> {
protected:
    char do_decimal_point() const override { return ','; }
    char do_thousands_sep() const override { return '.'; }
    std::string do_grouping() const override { return "\1"; }
};

// The ostringstream is created here so that each call takes whichever global locale is current.
// Precision 2 and fixed are set to show that the writer does not use the stream's own number
// settings.
std::string wholePage() {
    std::ostringstream out;
    out.precision(2);
    out.setf(std::ios::fixed);
    pagespec layout;
    layout.setPlotWidth(12345);
    writePlotPageHeader(layout, out);
    writePlotTitleGraph("Title", "Second", out);
    GraphInput graph;
    graph.index = 11;
    // Twelve items make index 11 valid; it is written as 12.
    graph.items.resize(12);
    graph.yTicks = {0.0f, 0.25f, 1250.0f};
    graph.xDecimals = 1;
    graph.values = {0.5f, 1000.5f};
    graph.errorBars = true;
    // With y ticks 0..1250 and no y decimals, 1000.5 lands at 1.5 + 1000.5·2/1250 = 3.1008, and x
    // = 1 with one x decimal lands at 3.65.
    graph.setStandardErrors({250, 250});
    graph.write(out);
    writePlotPageEnd(out);
    return out.str();
}

TEST(PlotCommandFile, NumbersIgnoreTheLocaleAndTheStreamSettings) {
    const std::string plain = wholePage();
    // std::locale::global returns the locale it replaces; the new locale takes ownership of the
    // CommaNumbers facet.
    const std::locale previous =
        std::locale::global(std::locale(std::locale::classic(), new CommaNumbers));
    const std::string underComma = wholePage();
    // Restored right after the second write, so the rest of the run uses the previous locale.
    std::locale::global(previous);
    EXPECT_EQ(underComma, plain);
    // Each fragment would differ if the stream or the locale took part: 12.345 keeps three
    // decimals despite precision 2, and 12, 1250 and 3.1008 show no comma or grouping.
    EXPECT_NE(plain.find("PageSize     0.25 12.345\n"), std::string::npos) << plain;
    EXPECT_NE(plain.find("LabelAtPoint \"12\"\n"), std::string::npos) << plain;
    EXPECT_NE(plain.find("3.5 \"1250\"\n"), std::string::npos) << plain;
    EXPECT_NE(plain.find("3.65 3.1008\n"), std::string::npos) << plain;
}

} // namespace
