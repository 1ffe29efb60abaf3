/*
 * Checks the display-plot layer: drawDisplayPlot on a recording screen canvas and
 * drawPrintedDisplayPlot on a recording printer, both fed a TraitAxis and a DisplayPlotValues,
 * along with printPlotPage, printJobName and plots built from damaged records. The drawing tests
 * compare the describe() strings of the ops recorded after the curve's last segment. They
 * therefore cover only the marks laid over the plain curve: circles, error bars, the
 * observed-score line and the limit lines. printPlotPage wraps its callback in one document of one
 * page, and it records nothing unless a printer was attached first.
 */
#include "plots/drawing/display_plot.h"

#include "platform/scripted/recording.h"
#include "plots/drawing/plot_marks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

namespace {

using Kind = qvp::DrawOp::Kind;

// Marks a point with no circle. The item-plot test expects no circle to be drawn for it, while its
// error bar still is.
constexpr float nan = std::numeric_limits<float>::quiet_NaN();

// The ops after the curve, described without their fonts.
std::vector<std::string> describedFrom(const std::vector<qvp::DrawOp>& ops, std::size_t first) {
    std::vector<std::string> described;
    for (std::size_t i = first; i < ops.size(); ++i) {
        std::string line = qvp::describe(ops[i]);
        // Text ops end in " font \"...\"", and that part is cut here so the expected lists need
        // not spell out fonts; font changes still appear as ops of their own.
        if (ops[i].kind == Kind::Text) {
            line.erase(line.rfind(" font \""));
        }
        described.push_back(line);
    }
    return described;
}

// The index of the op described so; the end when there is none.
std::size_t indexOf(const std::vector<qvp::DrawOp>& ops, const std::string& described) {
    for (std::size_t i = 0; i < ops.size(); ++i) {
        if (qvp::describe(ops[i]) == described) {
            return i;
        }
    }
    // Returning ops.size() when nothing matches lets describedAfter clamp index + 1 to the end, so
    // a missing op yields an empty list instead of reading past the vector.
    return ops.size();
}

// The ops after the one described so.
std::vector<std::string> describedAfter(const std::vector<qvp::DrawOp>& ops,
                                        const std::string& described) {
    return describedFrom(ops, std::min(indexOf(ops, described) + 1, ops.size()));
}

// The curve's last segment, from 0.5 at x 20 to 0 at x 40; the marks under test are recorded after
// it. On paper the same segment lies at ten times these coordinates, drawn with a pen of width 2.
constexpr const char* lastScreenSegment = "line (234,234)-(409,359) rgb(0,0,0) width 1 solid";
constexpr const char* lastPrintedSegment = "line (2350,2350)-(4100,3600) rgb(0,0,0) width 2 solid";

// The worked-example frame: the default layout (h 5, a 350 x 250 box at (60, 110)), x ticks
// 0 .. 40 by 10 and the probabilities, three points at 0, 20 and 40.
class DisplayPlotDrawing : public testing::Test {
protected:
    DisplayPlotDrawing() {
        axis.caption = "Score";
        axis.ticks.count = 5;
        for (int32_t i = 0; i < 5; ++i) {
            axis.ticks.values[i] = 10.0f * static_cast<float>(i);
        }
        axis.referenceMarks = noReferenceMarks;
        axis.xValues = {0.0f, 20.0f, 40.0f};
        plot.yLabel = "Item Score";
        plot.y = probabilityTicks();
        plot.points = 3;
        plot.x = axis.xValues;
        // Values 1, 0.5 and 0 at x 0, 20 and 40. Kind 0 draws the curve in black, as both segment
        // descriptions show.
        plot.values = {1.0f, 0.5f, 0.0f};
        plot.kinds = {0};
        plot.labels = {' '};
        // printerLayout is the default layout scaled by ten: h 50 and a 3500 x 2500 box at (600,
        // 1100), with the font "10.Courier".
        printerLayout.setCharHeight(50);
        printerLayout.setPlotWidth(3500);
        printerLayout.setPlotHeight(2500);
        printerLayout.setOrigin({600, 1100});
        printerLayout.setFont("10.Courier");
    }

    const std::vector<qvp::DrawOp>& printed() {
        // Attaching is what lets printPlotPage record anything, and the attach itself becomes the
        // first recorded op.
        printer.attach({"Office"});
        printPlotPage(printer, jobName, [&](qvp::Canvas& page) {
            drawPrintedDisplayPlot(page, printerLayout, heading, axis, plot);
        });
        return printer.recording().ops();
    }

    pagespec layout;
    pagespec printerLayout;
    PlotHeading heading{"Title one", "Title two", " Item ", 0};
    const std::string jobName = printJobName("/home/user/exam", "Item 1");
    TraitAxis axis;
    DisplayPlotValues plot;
    qvp::RecordingCanvas screen{{640, 480}};
    qvp::RecordingPrinterCanvas printer;
};

TEST_F(DisplayPlotDrawing, ItemPlotCirclesThenErrorBarsOnScreenBarsThenCirclesOnPaper) {
    // The third circle is NaN and is left out, but its bar from 0 to 0.25 is still drawn. On
    // screen the circles come before the green bars. On paper the bars, in black, come before the
    // circles. The first bar runs from 0.75, at y 172, up to 1, at the box top 110.
    plot.circles = {0.9f, 0.5f, nan};
    plot.barLows = {0.75f, 0.25f, 0.0f};
    plot.barHighs = {1.0f, 0.75f, 0.25f};
    drawDisplayPlot(screen, layout, heading, axis, plot);
    const auto& ops = screen.recording().ops();
    EXPECT_EQ(describedAfter(ops, lastScreenSegment),
              (std::vector<std::string>{
                  "pen rgb(0,0,0) width 1 solid",
                  "font \"5.Courier          \"",
                  "text (60,129) \"o\"",
                  "text (234,228) \"o\"",
                  "pen rgb(0,128,0) width 1 solid",
                  "line (60,172)-(60,110) rgb(0,128,0) width 1 solid",
                  "line (234,297)-(234,172) rgb(0,128,0) width 1 solid",
                  "line (409,359)-(409,297) rgb(0,128,0) width 1 solid",
              }));

    // On paper 0.75 lands at 1725, a quarter of the 2500-high box below its top at 1100.
    const auto& page = printed();
    EXPECT_EQ(describedAfter(page, lastPrintedSegment),
              (std::vector<std::string>{
                  "pen rgb(0,0,0) width 2 solid",
                  "line (600,1725)-(600,1100) rgb(0,0,0) width 2 solid",
                  "line (2350,2975)-(2350,1725) rgb(0,0,0) width 2 solid",
                  "line (4100,3600)-(4100,2975) rgb(0,0,0) width 2 solid",
                  "pen rgb(0,0,0) width 2 solid",
                  "font \"10.Courier\"",
                  "text (600,1290) \"o\"",
                  "text (2350,2290) \"o\"",
                  "end page",
                  "end document",
              }));
}

// The observed score crosses the box before the curve is drawn; the limit lines rise from
// the bottom to the curve on the screen only.
TEST_F(DisplayPlotDrawing, CredibilityLinesOnScreenAndPaper) {
    plot.yLabel = "Credibility";
    // An observedScore of 20 puts a width-2 line at x 234, from the box top 110 to its bottom 360.
    // limitPoints 0 and 2 raise lines from the bottom up to the curve: to 110 at x 0 and to 359 at
    // x 40.
    plot.observedScore = 20.0f;
    plot.limitPoints = {0, 2};
    drawDisplayPlot(screen, layout, {"", "", " Subject ", 4}, axis, plot);
    const auto& ops = screen.recording().ops();
    // The observed line is found by its description, and the comparison starts one op earlier so
    // that it takes in the pen set just before it.
    const std::size_t observed = indexOf(ops, "line (234,110)-(234,360) rgb(0,0,0) width 2 solid");
    ASSERT_LT(observed, ops.size());
    EXPECT_EQ(describedFrom(ops, observed - 1),
              (std::vector<std::string>{
                  "pen rgb(0,0,0) width 2 solid",
                  "line (234,110)-(234,360) rgb(0,0,0) width 2 solid",
                  "font \"5.Courier          \"",
                  "pen rgb(0,0,0) width 1 solid",
                  "pen rgb(0,0,0) width 1 solid",
                  "line (60,110)-(234,234) rgb(0,0,0) width 1 solid",
                  "line (234,234)-(409,359) rgb(0,0,0) width 1 solid",
                  "pen rgb(0,0,0) width 1 solid",
                  "line (60,360)-(60,110) rgb(0,0,0) width 1 solid",
                  "pen rgb(0,0,0) width 1 solid",
                  "line (409,360)-(409,359) rgb(0,0,0) width 1 solid",
              }));

    const auto& page = printed();
    // On paper the observed line comes after the curve, and no limit lines are drawn at all.
    EXPECT_EQ(describedAfter(page, lastPrintedSegment),
              (std::vector<std::string>{
                  "pen rgb(0,0,0) width 2 solid",
                  "line (2350,1100)-(2350,3600) rgb(0,0,0) width 2 solid",
                  "end page",
                  "end document",
              }));
}

TEST_F(DisplayPlotDrawing, OnePageADocumentAndNothingWithoutAPrinter) {
    // With no printer attached, the whole page callback leaves no trace.
    printPlotPage(printer, jobName, [&](qvp::Canvas& page) {
        drawPrintedDisplayPlot(page, printerLayout, heading, axis, plot);
    });
    EXPECT_TRUE(printer.recording().ops().empty());

    printed();
    const auto& ops = printer.recording().ops();
    ASSERT_GE(ops.size(), 5u);
    // Op 0 is the attach. The document and the page open right after it and close at the very end,
    // with the plot between them.
    EXPECT_EQ(ops[1].kind, Kind::StartDocument);
    EXPECT_EQ(ops[2].kind, Kind::StartPage);
    EXPECT_EQ(ops[ops.size() - 2].kind, Kind::EndPage);
    EXPECT_EQ(ops.back().kind, Kind::EndDocument);
    EXPECT_EQ(printer.recording().pageCount(), 1);
    EXPECT_EQ(printer.recording().jobNames(), std::vector<std::string>{jobName});
}

// The project is named by the last part of its path, which has no extension, dots and all. The
// name is printable ASCII whatever the project's name holds: each other character, a UTF-8
// character whole, a control character or a byte that is part of no character, is one "_".
TEST(PrintJobName, ProgramProjectAndPlotInPrintableAscii) {
    struct Case {
        const char* projectPath;
        const char* expected;
    };
    // Every case ends in the program name, the last path part and the plot name "Item 3". In the
    // ideograph case the two ideographs give "__" and the spaces stay, while the dash and the
    // emoji, of three and four bytes, each give a single "_".
    const Case cases[] = {
        {"/home/user/quorvane/exam", "Quorvane - exam - Item 3"},
        {"exam", "Quorvane - exam - Item 3"},
        {"/data/2001.spring/exam.v2", "Quorvane - exam.v2 - Item 3"},
        {"/home/user/Pr\u00fcfung", "Quorvane - Pr_fung - Item 3"},
        {"/home/user/\u8a66\u9a13 \u2013 \U0001f600", "Quorvane - __ _ _ - Item 3"},
        {"/home/user/a\tb\nc\x7f", "Quorvane - a_b_c_ - Item 3"},
        {"/home/user/Pr\xfc"
         "fung\xc3",
         "Quorvane - Pr_fung_ - Item 3"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(printJobName(c.projectPath, "Item 3"), c.expected) << c.projectPath;
    }
}

// A layout of no size and a vertical axis of one tick, as Settings and a constant curve can
// give: every mark lands on the box's single point.
TEST_F(DisplayPlotDrawing, NoSizeAndNoHeightStillPlaceEveryMark) {
    layout.setPlotWidth(0);
    layout.setPlotHeight(0);
    plot.y = niceAxisTicks(0.5f, 0.5f);
    // count is set to 1 whatever niceAxisTicks gave, which makes the vertical axis a single tick
    // at 0.5.
    plot.y.count = 1;
    plot.circles = {0.5f, 0.5f, 0.5f};
    plot.barLows = {0.5f, 0.5f, 0.5f};
    plot.barHighs = {0.5f, 0.5f, 0.5f};
    plot.observedScore = 40.0f;
    plot.limitPoints = {0, 2};
    drawDisplayPlot(screen, layout, heading, axis, plot);
    for (const auto& op : screen.recording().ops()) {
        if (op.kind == Kind::Text && op.text == "o") {
            EXPECT_EQ(op.from, (qvp::Point{60, 104}));
        }
        if (op.kind == Kind::Line) {
            EXPECT_EQ(op.from.x, op.from.x == 55 ? 55 : 60) << qvp::describe(op);
            EXPECT_GE(op.from.y, 105) << qvp::describe(op);
            EXPECT_LE(op.from.y, 115) << qvp::describe(op);
        }
    }
}

// A damaged project can hold values that are not numbers anywhere: every plot of it is still
// drawn, with no point and no label made from such a value.
TEST(DamagedRecords, ValuesThatAreNotNumbersDrawDefinedPictures) {
    constexpr float inf = std::numeric_limits<float>::infinity();
    QVScale scale;
    // Five points, with every stored curve NaN, one trait value infinite, all information at -inf
    // and every reference value infinite.
    scale.numEvalPoints = 5;
    for (auto* vector : {&scale.traitValues, &scale.scoreValues, &scale.arcLengthValues,
                         &scale.expectedScoreCurve, &scale.scoreVarianceCurve, &scale.traitDensity,
                         &scale.scoreDensity, &scale.arcLengthDensity}) {
        std::fill(vector->begin(), vector->end(), nan);
    }
    scale.traitValues[4] = inf;
    std::fill(scale.testInformation.begin(), scale.testInformation.end(), -inf);
    scale.scoreReferenceValues.fill(inf);
    std::vector<QVItems> items(1);
    // One item of type 'S' with two options, one with a NaN weight and one with an infinite
    // weight. The single response 'A' matches the first option's code.
    items[0].numItemOptions = 2;
    items[0].itemType = 'S';
    items[0].itemOptionIndex = {0, 1};
    items[0].expectedItemScore.fill(nan);
    std::vector<QVOptions> options(2);
    options[0].weight = nan;
    options[1].weight = inf;
    options[0].optionCode = 'A';
    const PlotRecords records{scale, items, options};
    const std::vector<char> responses{'A'};

    for (int32_t variable = 0; variable <= 3; ++variable) {
        TraitAxis axis;
        // setupTraitAxis is given a copy, so the loop counter itself is never passed to it.
        int32_t shown = variable;
        setupTraitAxis(shown, scale, 5, axis);
        std::vector<DisplayPlotValues> plots{optionPlot(records, 0, axis, variable),
                                             itemPlot(records, 0, axis, variable),
                                             credibilityPlot(records, responses, axis, variable)};
        // Each test-plot kind from 2 to 8 is built in addition to the option, item and credibility
        // plots.
        for (int32_t kind = 2; kind <= 8; ++kind) {
            plots.push_back(testPlot(static_cast<TestPlot>(kind), scale, axis, variable));
        }
        for (const DisplayPlotValues& plot : plots) {
            qvp::RecordingCanvas screen({640, 480});
            drawDisplayPlot(screen, pagespec(), {"", "", " Item ", 0}, axis, plot);
            qvp::RecordingCanvas paper({5100, 6600});
            drawPrintedDisplayPlot(paper, pagespec(), {"", "", " Item ", 0}, axis, plot);
            for (const qvp::Recording* recording : {&screen.recording(), &paper.recording()}) {
                for (const auto& op : recording->texts()) {
                    // Text holding "nan" or "inf" would mean a tick or other label had been
                    // formatted from an undefined value.
                    EXPECT_EQ(op.text.find("nan"), std::string::npos) << op.text;
                    EXPECT_EQ(op.text.find("inf"), std::string::npos) << op.text;
                }
            }
        }
    }
}

// Expected scores too small for any step, a denormal in thousandths: the vertical axis is one
// tick with the unit range above it, and every label stands in the window.
TEST(DamagedRecords, ExpectedScoresBelowTheFloatResolutionDrawAReadableAxis) {
    QVScale scale;
    scale.numEvalPoints = 5;
    scale.traitValues = {-2.0f, -1.0f, 0.0f, 1.0f, 2.0f};
    // -6.6e-39 is a denormal float, below the smallest normal one. The axis made from it is a
    // single tick at -1 with no decimals.
    std::fill(scale.expectedScoreCurve.begin(), scale.expectedScoreCurve.begin() + 5, -6.6e-39f);
    TraitAxis axis;
    int32_t variable = 0;
    setupTraitAxis(variable, scale, 5, axis);
    const DisplayPlotValues plot = testPlot(TestPlot::expectedScore, scale, axis, variable);
    ASSERT_EQ(plot.y.count, 1);
    EXPECT_EQ(plot.y.values[0], -1.0f);
    EXPECT_EQ(plot.y.decimals, 0);

    qvp::RecordingCanvas screen({640, 480});
    drawDisplayPlot(screen, pagespec(), {"", "", " Item ", 0}, axis, plot);
    bool tickLabel = false;
    for (const auto& op : screen.recording().texts()) {
        tickLabel = tickLabel || op.text == "-1";
        EXPECT_GE(op.from.x, 0) << op.text;
        // Taking 5, the default character height h, as the width of each character keeps every
        // label's right end inside the 640-wide window.
        EXPECT_LT(op.from.x + 5 * static_cast<int32_t>(op.text.size()), 640) << op.text;
    }
    EXPECT_TRUE(tickLabel);
}

} // namespace
