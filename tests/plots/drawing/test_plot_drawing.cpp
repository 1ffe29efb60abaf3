/*
 * Checks the plot primitives: drawPlotHeading for the titles and the caption; drawScreenAxes for
 * the box, the captions, the reference marks and the ticks; drawCurveSet for the curves and their
 * letters; drawPrinterPlot for a whole printed page; and PlotFrame, which maps values to device
 * points. The tests draw onto recording canvases and compare the ops as describe() strings, or
 * pick out lines by pen and texts by content. The fixture's default layout and axes give the
 * worked examples, whose every position is listed. The other tests vary one input at a time, down
 * to axes that span nothing, points that are not finite and layouts at INT_MIN and INT_MAX.
 */
#include "plots/drawing/plot_drawing.h"

#include "platform/scripted/recording.h"
#include "plots/drawing/plot_frame.h"
#include "project/format.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>
#include <vector>

namespace {

using Kind = qvp::DrawOp::Kind;

constexpr float nan = std::numeric_limits<float>::quiet_NaN();
constexpr float inf = std::numeric_limits<float>::infinity();

// Gives count ticks at first, first + step and so on. With a step of 0 every tick is equal, which
// gives an axis that spans nothing.
AxisTicks evenTicks(float first, float step, int32_t count, int32_t decimals) {
    AxisTicks ticks;
    ticks.count = count;
    ticks.decimals = decimals;
    for (int32_t i = 0; i < count; ++i) {
        ticks.values[i] = first + step * static_cast<float>(i);
    }
    return ticks;
}

// Six ticks from 0 to 1 by 0.2, printed with one decimal.
AxisTicks probabilityTicks() {
    AxisTicks ticks;
    ticks.count = 6;
    ticks.decimals = 1;
    for (int32_t k = 0; k < 6; ++k) {
        ticks.values[k] = static_cast<float>(k) / 5.0f;
    }
    return ticks;
}

pagespec layoutOf(int32_t charHeight, int32_t width, int32_t height, int32_t x0, int32_t y0) {
    pagespec layout;
    layout.setCharHeight(charHeight);
    layout.setPlotWidth(width);
    layout.setPlotHeight(height);
    layout.setOrigin({x0, y0});
    return layout;
}

// Each op as describe() gives it, one to an entry; texts without the font,
// which must be the layout's.
void expectOps(const std::vector<qvp::DrawOp>& ops, const std::string& font,
               const std::vector<std::string>& expected) {
    std::vector<std::string> described;
    for (const auto& op : ops) {
        std::string line = qvp::describe(op);
        if (op.kind == Kind::Text) {
            EXPECT_EQ(op.font, font) << line;
            // Cutting from the last " font \"" onward drops the font name that was checked just
            // above.
            line.erase(line.rfind(" font \""));
        }
        described.push_back(line);
    }
    // Comparing the whole list at once shows every op that is out of place in a single failure
    // message.
    EXPECT_EQ(described, expected);
}

// Two curves over three shared points, kept alive for the spans of a CurveSet.
struct TwoCurves {
    std::vector<float> x{0.0f, 20.0f, 40.0f};
    // Stored curve by curve: A's values 1, 0.5 and 0 come first, then B's 0.2, 0.4 and 0.6.
    std::vector<float> values{1.0f, 0.5f, 0.0f, 0.2f, 0.4f, 0.6f};
    std::vector<int32_t> kinds{1, 2};
    std::vector<char> labels{'A', 'B'};
    // false makes both curves share the three x values. With true, each curve reads its own slice
    // of x, as EachCurveOverItsOwnGrid shows.
    CurveSet set() const { return {2, 3, x, values, kinds, labels, false}; }
};

// The defaults of a layout (h 5, a 350 x 250 box at (60, 110)) with x ticks
// 0 .. 40 by 10 and the probability ticks.
class PlotDrawing : public testing::Test {
protected:
    pagespec layout;
    // The third member holds the reference marks, drawn as dashed lines labelled 5% to 95% in this
    // order.
    PlotAxes axes{evenTicks(0.0f, 10.0f, 5, 0),
                  probabilityTicks(),
                  {5.0f, 12.0f, 20.0f, 28.0f, 35.0f},
                  "Sum Score of the 40 item",
                  "Probability"};
    // Index 2 is shown as " Item 3", because the caption counts from one.
    PlotHeading heading{"Title one", "Title two", " Item ", 2};
    TwoCurves curves;
    qvp::RecordingCanvas screen{{640, 480}};
    qvp::RecordingPrinterCanvas printer;

    // The printer is attached and a document and a page are opened around every plot, since
    // drawPrinterPlot adds nothing without them, as the last test shows.
    void printPage(const pagespec& printerLayout) {
        printer.attach({"Office"});
        printer.startDocument("Plot");
        printer.startPage();
        drawPrinterPlot(printer, printerLayout, heading, axes, curves.set());
        printer.endPage();
        printer.endDocument();
    }
};

TEST_F(PlotDrawing, ScreenPlotOfTheWorkedExample) {
    // Positions follow from h 5 and the 350 x 250 box at (60, 110). The titles stand at (2h, 2h)
    // and (2h, 7h). The x caption is 8h below the bottom, at 400. X tick labels are 4h below it,
    // at 380. Y tick labels are 7h left of the box, at 25, and h above their ticks. The percent
    // labels are 3h above the top, at 95. Y tick marks are drawn on both sides, at tickY, which is
    // one pixel off deviceY: 1.0 lies at 111 for the mark and at 110 for the curve.
    drawPlotHeading(screen, layout, heading);
    drawScreenAxes(screen, layout, axes);
    drawCurveSet(screen, layout, curves.set(), axes.x, axes.y);
    expectOps(screen.recording().ops(), layout.getFont(),
              {
                  "pen rgb(0,0,0) width 1 solid",
                  "font \"5.Courier          \"",
                  "text (10,10) \"Title one\"",
                  "text (10,35) \"Title two\"",
                  "text (176,60) \" Item 3\"",
                  "pen rgb(0,0,128) width 1 solid",
                  "line (60,360)-(410,360) rgb(0,0,128) width 1 solid",
                  "line (60,110)-(410,110) rgb(0,0,128) width 1 solid",
                  "line (60,110)-(60,360) rgb(0,0,128) width 1 solid",
                  "line (410,110)-(410,360) rgb(0,0,128) width 1 solid",
                  "text (116,400) \"Sum Score of the 40 item\"",
                  "text (10,70) \"Probability\"",
                  "pen rgb(128,0,0) width 1 dashed",
                  "line (103,110)-(103,360) rgb(128,0,0) width 1 dashed",
                  "line (164,110)-(164,360) rgb(128,0,0) width 1 dashed",
                  "line (234,110)-(234,360) rgb(128,0,0) width 1 dashed",
                  "line (304,110)-(304,360) rgb(128,0,0) width 1 dashed",
                  "line (366,110)-(366,360) rgb(128,0,0) width 1 dashed",
                  "font \"5.Courier          \"",
                  "text (103,95) \" 5%\"",
                  "text (164,95) \"25%\"",
                  "text (234,95) \"50%\"",
                  "text (304,95) \"75%\"",
                  "text (366,95) \"95%\"",
                  "pen rgb(0,0,128) width 1 solid",
                  "line (60,360)-(60,365) rgb(0,0,128) width 1 solid",
                  "line (147,360)-(147,365) rgb(0,0,128) width 1 solid",
                  "line (234,360)-(234,365) rgb(0,0,128) width 1 solid",
                  "line (322,360)-(322,365) rgb(0,0,128) width 1 solid",
                  "line (409,360)-(409,365) rgb(0,0,128) width 1 solid",
                  "line (60,360)-(55,360) rgb(0,0,128) width 1 solid",
                  "line (410,360)-(415,360) rgb(0,0,128) width 1 solid",
                  "line (60,311)-(55,311) rgb(0,0,128) width 1 solid",
                  "line (410,311)-(415,311) rgb(0,0,128) width 1 solid",
                  "line (60,261)-(55,261) rgb(0,0,128) width 1 solid",
                  "line (410,261)-(415,261) rgb(0,0,128) width 1 solid",
                  "line (60,211)-(55,211) rgb(0,0,128) width 1 solid",
                  "line (410,211)-(415,211) rgb(0,0,128) width 1 solid",
                  "line (60,161)-(55,161) rgb(0,0,128) width 1 solid",
                  "line (410,161)-(415,161) rgb(0,0,128) width 1 solid",
                  "line (60,111)-(55,111) rgb(0,0,128) width 1 solid",
                  "line (410,111)-(415,111) rgb(0,0,128) width 1 solid",
                  "text (60,380) \"0\"",
                  "text (147,380) \"10\"",
                  "text (234,380) \"20\"",
                  "text (322,380) \"30\"",
                  "text (409,380) \"40\"",
                  "text (25,355) \"0.0\"",
                  "text (25,306) \"0.2\"",
                  "text (25,256) \"0.4\"",
                  "text (25,206) \"0.6\"",
                  "text (25,156) \"0.8\"",
                  "text (25,106) \"1.0\"",
                  "font \"5.Courier          \"",
                  "pen rgb(0,0,0) width 1 solid",
                  "pen rgb(0,128,0) width 1 solid",
                  "line (60,110)-(234,234) rgb(0,128,0) width 1 solid",
                  "line (234,234)-(409,359) rgb(0,128,0) width 1 solid",
                  "text (60,110) \"A\"",
                  "text (234,234) \"A\"",
                  "text (409,359) \"A\"",
                  "pen rgb(128,0,0) width 1 solid",
                  "line (60,309)-(234,259) rgb(128,0,0) width 1 solid",
                  "line (234,259)-(409,209) rgb(128,0,0) width 1 solid",
                  "text (60,309) \"B\"",
                  "text (234,259) \"B\"",
                  "text (409,209) \"B\"",
              });
}

TEST_F(PlotDrawing, PrinterPlotOfTheWorkedExample) {
    // The paper layout is the screen's scaled by ten. On paper the reference lines and tick marks
    // are black, the y tick marks stand only on the left, the x tick labels sit one h further left
    // than on screen, and every pen has width 2, while the curve colours stay the same.
    pagespec paper = layoutOf(50, 3500, 2500, 600, 1100);
    paper.setFont("10.Courier");
    printPage(paper);
    expectOps(printer.recording().page(0), paper.getFont(),
              {
                  "pen rgb(0,0,0) width 2 solid",
                  "font \"10.Courier\"",
                  "text (100,100) \"Title one\"",
                  "text (100,350) \"Title two\"",
                  "text (1766,600) \" Item 3\"",
                  "pen rgb(0,0,128) width 2 solid",
                  "line (600,3600)-(4100,3600) rgb(0,0,128) width 2 solid",
                  "line (600,1100)-(4100,1100) rgb(0,0,128) width 2 solid",
                  "line (600,1100)-(600,3600) rgb(0,0,128) width 2 solid",
                  "line (4100,1100)-(4100,3600) rgb(0,0,128) width 2 solid",
                  "text (1166,4000) \"Sum Score of the 40 item\"",
                  "text (100,700) \"Probability\"",
                  "pen rgb(0,0,0) width 2 dashed",
                  "line (1037,1100)-(1037,3600) rgb(0,0,0) width 2 dashed",
                  "line (1650,1100)-(1650,3600) rgb(0,0,0) width 2 dashed",
                  "line (2350,1100)-(2350,3600) rgb(0,0,0) width 2 dashed",
                  "line (3050,1100)-(3050,3600) rgb(0,0,0) width 2 dashed",
                  "line (3662,1100)-(3662,3600) rgb(0,0,0) width 2 dashed",
                  "font \"10.Courier\"",
                  "text (1037,950) \" 5%\"",
                  "text (1650,950) \"25%\"",
                  "text (2350,950) \"50%\"",
                  "text (3050,950) \"75%\"",
                  "text (3662,950) \"95%\"",
                  "pen rgb(0,0,0) width 2 solid",
                  "line (600,3600)-(600,3650) rgb(0,0,0) width 2 solid",
                  "line (1475,3600)-(1475,3650) rgb(0,0,0) width 2 solid",
                  "line (2350,3600)-(2350,3650) rgb(0,0,0) width 2 solid",
                  "line (3225,3600)-(3225,3650) rgb(0,0,0) width 2 solid",
                  "line (4100,3600)-(4100,3650) rgb(0,0,0) width 2 solid",
                  "line (600,3600)-(550,3600) rgb(0,0,0) width 2 solid",
                  "line (600,3100)-(550,3100) rgb(0,0,0) width 2 solid",
                  "line (600,2600)-(550,2600) rgb(0,0,0) width 2 solid",
                  "line (600,2100)-(550,2100) rgb(0,0,0) width 2 solid",
                  "line (600,1600)-(550,1600) rgb(0,0,0) width 2 solid",
                  "line (600,1100)-(550,1100) rgb(0,0,0) width 2 solid",
                  "text (550,3800) \"0\"",
                  "text (1425,3800) \"10\"",
                  "text (2300,3800) \"20\"",
                  "text (3175,3800) \"30\"",
                  "text (4050,3800) \"40\"",
                  "text (250,3550) \"0.0\"",
                  "text (250,3050) \"0.2\"",
                  "text (250,2550) \"0.4\"",
                  "text (250,2050) \"0.6\"",
                  "text (250,1550) \"0.8\"",
                  "text (250,1050) \"1.0\"",
                  "font \"10.Courier\"",
                  "pen rgb(0,0,0) width 2 solid",
                  "pen rgb(0,128,0) width 2 solid",
                  "line (600,1100)-(2350,2350) rgb(0,128,0) width 2 solid",
                  "line (2350,2350)-(4100,3600) rgb(0,128,0) width 2 solid",
                  "text (600,1100) \"A\"",
                  "text (2350,2350) \"A\"",
                  "text (4100,3600) \"A\"",
                  "pen rgb(128,0,0) width 2 solid",
                  "line (600,3100)-(2350,2600) rgb(128,0,0) width 2 solid",
                  "line (2350,2600)-(4100,2099) rgb(128,0,0) width 2 solid",
                  "text (600,3100) \"B\"",
                  "text (2350,2600) \"B\"",
                  "text (4100,2099) \"B\"",
              });
}

// Selects by the whole Pen, colour, width and dash together, so the same colour at another width
// is not found.
std::vector<qvp::DrawOp> linesWith(const qvp::Recording& recording, const qvp::Pen& pen) {
    std::vector<qvp::DrawOp> found;
    for (const auto& op : recording.lines()) {
        if (op.pen == pen) {
            found.push_back(op);
        }
    }
    return found;
}

// Keeps the recorded order, so callers can index the result by position.
std::vector<qvp::DrawOp> textsReading(const qvp::Recording& recording,
                                      const std::vector<std::string>& texts) {
    std::vector<qvp::DrawOp> found;
    for (const auto& op : recording.texts()) {
        if (std::find(texts.begin(), texts.end(), op.text) != texts.end()) {
            found.push_back(op);
        }
    }
    return found;
}

TEST_F(PlotDrawing, HeadingCaptionOnlyForAnIndex) {
    struct Case {
        int32_t index;
        std::vector<std::string> texts;
    };
    // A negative index gives no caption line, and index n is shown as n + 1.
    const Case cases[] = {
        {-1, {"Title one", "Title two"}},
        {-7, {"Title one", "Title two"}},
        {0, {"Title one", "Title two", " Item 1"}},
        {49, {"Title one", "Title two", " Item 50"}},
        {999999, {"Title one", "Title two", " Item 1000000"}},
    };
    for (const Case& c : cases) {
        qvp::RecordingCanvas canvas({640, 480});
        drawPlotHeading(canvas, layout, {"Title one", "Title two", " Item ", c.index});
        std::vector<std::string> texts;
        for (const auto& op : canvas.recording().texts()) {
            texts.push_back(op.text);
        }
        EXPECT_EQ(texts, c.texts) << c.index;
    }
    qvp::RecordingCanvas canvas({640, 480});
    drawPlotHeading(canvas, layout, {"", "", " Subject ", INT_MAX});
    // Only the first 14 characters are compared, a prefix that the digits of 2147483647 and of
    // 2147483648 share.
    EXPECT_EQ(canvas.recording().texts().back().text.substr(0, 14), " Subject 21474");
}

TEST_F(PlotDrawing, ReferenceMarksOnlyAboveMinusAHundred) {
    struct Case {
        float firstMark;
        std::size_t drawn;
    };
    // The first mark alone decides. At -100 or below, none of the five lines or labels is drawn;
    // above it, all five are, although the other four marks never change.
    const Case cases[] = {{-100.0f, 0}, {-1.0e10f, 0}, {-99.9f, 5}, {5.0f, 5}};
    const std::vector<std::string> percents{" 5%", "25%", "50%", "75%", "95%"};
    for (const Case& c : cases) {
        axes.referenceMarks[0] = c.firstMark;
        qvp::RecordingCanvas canvas({640, 480});
        drawScreenAxes(canvas, layout, axes);
        // On screen the reference lines are dark red, width 1 and dashed; on paper they are black,
        // width 2 and dashed.
        EXPECT_EQ(linesWith(canvas.recording(), {qvp::darkRed, 1, true}).size(), c.drawn);
        EXPECT_EQ(textsReading(canvas.recording(), percents).size(), c.drawn);

        qvp::RecordingPrinterCanvas paper;
        paper.attach({"Office"});
        paper.startDocument("Plot");
        paper.startPage();
        drawPrinterPlot(paper, layout, heading, axes, curves.set());
        EXPECT_EQ(linesWith(paper.recording(), {qvp::black, 2, true}).size(), c.drawn);
        EXPECT_EQ(textsReading(paper.recording(), percents).size(), c.drawn);
    }
    qvp::RecordingCanvas bare({640, 480});
    // Axes left at their defaults draw no reference lines.
    drawScreenAxes(bare, layout, PlotAxes{});
    EXPECT_TRUE(linesWith(bare.recording(), {qvp::darkRed, 1, true}).empty());
}

TEST_F(PlotDrawing, FifteenYTicksOrMoreHaveMarksButNoLabels) {
    for (int32_t count : {14, 15, 20}) {
        axes.y = evenTicks(0.0f, 1.0f, count, 0);
        qvp::RecordingCanvas canvas({640, 480});
        drawScreenAxes(canvas, layout, axes);
        const auto marks = linesWith(canvas.recording(), {qvp::darkBlue, 1, false});
        // Four box edges, the x tick marks, two marks for every y tick.
        EXPECT_EQ(marks.size(), 4u + 5u + 2u * static_cast<std::size_t>(count));
        const auto labels = textsReading(canvas.recording(), {"0", "1", "13"});
        // With 14 ticks from 0 to 13, "0", "1" and "13" are all y labels, and the x axis's "0"
        // makes 4. From 15 ticks on, only that x label is left.
        EXPECT_EQ(labels.size(), count < 15 ? 4u : 1u) << count; // "0" of the x axis stays
    }
}

TEST_F(PlotDrawing, TickLabelsStandLeftOfTheirTicksByTheirDigits) {
    struct Case {
        AxisTicks ticks;
        int32_t screenShift; // character units left of the tick, screen
    };
    // Each case pairs an x tick set with how many character heights its labels start to the left
    // of their ticks on screen; -3 puts the lone 0 label 3h to the right. On paper every label
    // stands one h further left.
    const Case xCases[] = {
        {evenTicks(0.0f, 10.0f, 5, 0), 0},   {evenTicks(-40.0f, 10.0f, 5, 0), 1},
        {evenTicks(-20.0f, 10.0f, 5, 0), 1}, {evenTicks(0.0f, 250.0f, 5, 0), 2},
        {evenTicks(0.0f, 100.0f, 11, 0), 2}, {evenTicks(0.0f, 0.01f, 7, 2), 0},
        {evenTicks(0.0f, 1.0f, 5, 1), 1},    {evenTicks(0.0f, 0.0f, 1, 0), -3},
    };
    const int32_t h = layout.getCharHeight();
    for (const Case& c : xCases) {
        axes.x = c.ticks;
        qvp::RecordingCanvas canvas({640, 480});
        drawScreenAxes(canvas, layout, axes);
        // The printer is given the screen layout, so both recordings share h and the box. Its
        // record is cleared at the end of each case so that texts do not carry over into the next.
        printPage(layout);
        const auto bottom = layout.getOrigin().second + layout.getPlotHeight();
        const auto texts = canvas.recording().texts();
        const auto printed = printer.recording().texts();
        const PlotFrame frame(layout, axes.x, axes.y);
        for (int32_t i = 0; i < c.ticks.count; ++i) {
            const std::string label = formatFixed(c.ticks.values[i], c.ticks.decimals);
            const auto isLabel = [&](const qvp::DrawOp& op) {
                // X labels stand 4h below the box bottom, which is 380 for the default layout.
                return op.text == label && op.from.y == bottom + 4 * h;
            };
            const auto onScreen = std::find_if(texts.begin(), texts.end(), isLabel);
            const auto onPaper = std::find_if(printed.begin(), printed.end(), isLabel);
            ASSERT_NE(onScreen, texts.end()) << label;
            ASSERT_NE(onPaper, printed.end()) << label;
            const int32_t tick = frame.deviceX(c.ticks.values[i]);
            EXPECT_EQ(onScreen->from.x, tick - c.screenShift * h) << label;
            EXPECT_EQ(onPaper->from.x, tick - (c.screenShift + 1) * h) << label;
        }
        printer.recording().clear();
    }

    // For y labels the shift is counted from the box's left edge rather than from a tick, and each
    // label stands h above its tickY.
    const Case yCases[] = {
        {probabilityTicks(), 7},
        {evenTicks(-1.0f, 0.2f, 6, 1), 8},
        {evenTicks(0.0f, 2.0f, 7, 0), 6},
        {evenTicks(-1000.0f, 500.0f, 5, 0), 9},
    };
    for (const Case& c : yCases) {
        axes.y = c.ticks;
        qvp::RecordingCanvas canvas({640, 480});
        drawScreenAxes(canvas, layout, axes);
        const PlotFrame frame(layout, axes.x, axes.y);
        const auto texts = canvas.recording().texts();
        for (int32_t j = 0; j < c.ticks.count; ++j) {
            const std::string label = formatFixed(c.ticks.values[j], c.ticks.decimals);
            const auto found = std::find_if(texts.begin(), texts.end(), [&](const auto& op) {
                return op.text == label && op.from.y == frame.tickY(c.ticks.values[j]) - h;
            });
            ASSERT_NE(found, texts.end()) << label;
            EXPECT_EQ(found->from.x, frame.left() - c.screenShift * h) << label;
        }
    }
}

TEST_F(PlotDrawing, CurvePensByKindOnScreenAndPaper) {
    const std::vector<int32_t> kinds{0, 1, 2, 3, 7, -1};
    // Kind 0 is black, 1 dark green and 2 dark red. Kind 3, and any other value such as 7 or -1,
    // is dark blue.
    const std::vector<qvp::Rgb> colours{qvp::black,    qvp::darkGreen, qvp::darkRed,
                                        qvp::darkBlue, qvp::darkBlue,  qvp::darkBlue};
    const std::vector<float> x{0.0f, 40.0f};
    std::vector<float> values;
    for (std::size_t c = 0; c < kinds.size(); ++c) {
        values.insert(values.end(), {0.1f * static_cast<float>(c), 0.5f});
    }
    const std::vector<char> labels(kinds.size(), ' ');
    // Six curves of two points each give one line apiece, so the screen holds exactly one line per
    // curve.
    const CurveSet set{6, 2, x, values, kinds, labels, false};
    qvp::RecordingCanvas canvas({640, 480});
    drawCurveSet(canvas, layout, set, axes.x, axes.y);
    printer.attach({"Office"});
    printer.startDocument("Plot");
    printer.startPage();
    drawPrinterPlot(printer, layout, {}, axes, set);
    const auto screenLines = canvas.recording().lines();
    const auto paperLines = printer.recording().lines();
    ASSERT_EQ(screenLines.size(), kinds.size());
    ASSERT_GE(paperLines.size(), kinds.size());
    for (std::size_t c = 0; c < kinds.size(); ++c) {
        EXPECT_EQ(screenLines[c].pen, (qvp::Pen{colours[c], 1, false})) << kinds[c];
        // The curves are the last lines drawn on paper, after the box and the ticks, so the final
        // six lines belong to them in curve order. Each starts at the same point as its screen
        // line does.
        const auto& paperLine = paperLines[paperLines.size() - kinds.size() + c];
        EXPECT_EQ(paperLine.pen, (qvp::Pen{colours[c], 2, false})) << kinds[c];
        EXPECT_EQ(paperLine.from, screenLines[c].from);
    }
}

TEST_F(PlotDrawing, CurveLabelsOnlyWithTwoCurvesAtTheFirstMiddleAndLastPoint) {
    const int32_t n = 51;
    std::vector<float> x(n);
    std::vector<float> values(2 * n);
    for (int32_t i = 0; i < n; ++i) {
        // A rises from 0 to 1 and B falls from 1 to 0 across 51 points from x 0 to 40.
        x[i] = 40.0f * static_cast<float>(i) / (n - 1);
        values[i] = static_cast<float>(i) / (n - 1);
        values[n + i] = 1.0f - values[i];
    }
    const std::vector<int32_t> kinds{1, 2};
    const std::vector<char> labels{'A', 'B'};
    const PlotFrame frame(layout, axes.x, axes.y);
    for (int32_t count : {1, 2}) {
        qvp::RecordingCanvas canvas({640, 480});
        drawCurveSet(canvas, layout, {count, n, x, values, kinds, labels, false}, axes.x, axes.y);
        // A curve of n points draws n - 1 segments whether or not it is labelled.
        EXPECT_EQ(canvas.recording().lines().size(), static_cast<std::size_t>(count * (n - 1)));
        const auto texts = canvas.recording().texts();
        if (count == 1) {
            EXPECT_TRUE(texts.empty());
            continue;
        }
        ASSERT_EQ(texts.size(), 6u);
        for (int32_t c = 0; c < 2; ++c) {
            for (int32_t k = 0; k < 3; ++k) {
                // Indices 0, 25 and 50 are the first, middle and last of the 51 points, and the
                // labels come curve by curve in that order.
                const int32_t i = std::array{0, 25, 50}[k];
                const auto& text = texts[3 * c + k];
                EXPECT_EQ(text.text, std::string(1, labels[c]));
                EXPECT_EQ(text.from,
                          (qvp::Point{frame.deviceX(x[i]), frame.deviceY(values[c * n + i])}));
            }
        }
    }
}

TEST_F(PlotDrawing, CurvesAreNotCutAtTheBox) {
    // From (-10, 1.2) to (50, -0.2), the one segment starts above and left of the box and ends
    // below and right of it.
    const std::vector<float> x{-10.0f, 50.0f};
    const std::vector<float> values{1.2f, -0.2f};
    const std::vector<int32_t> kinds{0};
    const std::vector<char> labels{' '};
    qvp::RecordingCanvas canvas({640, 480});
    drawCurveSet(canvas, layout, {1, 2, x, values, kinds, labels, false}, axes.x, axes.y);
    const auto lines = canvas.recording().lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_LT(lines[0].from.x, 60);
    EXPECT_LT(lines[0].from.y, 110);
    EXPECT_GT(lines[0].to.x, 410);
    EXPECT_GT(lines[0].to.y, 360);
}

TEST_F(PlotDrawing, PointsThatAreNotFiniteAreLeftOutOfTheirCurve) {
    const std::vector<float> x{0.0f, 10.0f, 20.0f, nan, 30.0f, 35.0f, 40.0f};
    const std::vector<float> values{0.2f, 0.3f, inf,  0.5f, 0.6f, 0.7f, nan,
                                    0.1f, 0.1f, 0.1f, 0.1f, 0.1f, 0.1f, 0.1f};
    const std::vector<int32_t> kinds{0, 1};
    const std::vector<char> labels{'A', 'B'};
    qvp::RecordingCanvas canvas({640, 480});
    drawCurveSet(canvas, layout, {2, 7, x, values, kinds, labels, false}, axes.x, axes.y);
    const PlotFrame frame(layout, axes.x, axes.y);
    const auto at = [&](int32_t i, int32_t c) {
        return qvp::Point{frame.deviceX(x[i]), frame.deviceY(values[7 * c + i])};
    };
    const auto lines = canvas.recording().lines();
    // Curve A keeps the segments 0-1 and 4-5; curve B loses those to and from point 3.
    ASSERT_EQ(lines.size(), 2u + 4u);
    EXPECT_EQ(lines[0].from, at(0, 0));
    EXPECT_EQ(lines[0].to, at(1, 0));
    EXPECT_EQ(lines[1].from, at(4, 0));
    EXPECT_EQ(lines[1].to, at(5, 0));
    EXPECT_EQ(lines[3].to, at(2, 1));
    EXPECT_EQ(lines[4].from, at(4, 1));
    // A's middle and last points are missing, so only its first label is drawn.
    const auto texts = canvas.recording().texts();
    ASSERT_EQ(texts.size(), 1u + 2u);
    EXPECT_EQ(texts[0].from, at(0, 0));
    // B keeps its first and last labels, because its middle point, 3, has the NaN x.
    EXPECT_EQ(texts[1].text, "B");
}

TEST_F(PlotDrawing, EachCurveOverItsOwnGrid) {
    const std::vector<float> x{0.0f, 10.0f, 20.0f, 30.0f};
    const std::vector<float> values{0.0f, 1.0f, 0.5f, 0.5f};
    const std::vector<int32_t> kinds{1, 2};
    const std::vector<char> labels{'1', '2'};
    qvp::RecordingCanvas canvas({640, 480});
    drawCurveSet(canvas, layout, {2, 2, x, values, kinds, labels, true}, axes.x, axes.y);
    const auto lines = canvas.recording().lines();
    ASSERT_EQ(lines.size(), 2u);
    // With the flag true, curve 1 runs over x 0 and 10 and curve 2 over x 20 and 30. Values 0 and
    // 1 land at 359 and 110, and 0.5 lands at 234.
    EXPECT_EQ(lines[0].from, (qvp::Point{60, 359}));
    EXPECT_EQ(lines[0].to, (qvp::Point{147, 110}));
    EXPECT_EQ(lines[1].from, (qvp::Point{234, 234}));
    EXPECT_EQ(lines[1].to, (qvp::Point{322, 234}));
}

TEST_F(PlotDrawing, CurveArraysShorterThanTheCountDrawWhatTheyHold) {
    const std::vector<int32_t> kinds{1, 2, 3};
    qvp::RecordingCanvas canvas({640, 480});
    CurveSet set = curves.set();
    // count says 3 and kinds holds 3, but values holds two curves of three points and labels holds
    // two, so two curves of two segments each are drawn.
    set.count = 3;
    set.kinds = kinds;
    drawCurveSet(canvas, layout, set, axes.x, axes.y);
    EXPECT_EQ(canvas.recording().lines().size(), 4u);
}

TEST_F(PlotDrawing, FramePlacesTheCallersMarksLikeTheCurves) {
    const PlotFrame frame(layout, axes.x, axes.y);
    EXPECT_EQ(frame.charHeight(), 5);
    EXPECT_EQ(frame.left(), 60);
    EXPECT_EQ(frame.top(), 110);
    EXPECT_EQ(frame.right(), 410);
    EXPECT_EQ(frame.bottom(), 360);
    // Curves are mapped across one pixel less than the box. X 40, the last tick, lands at 409
    // against a right edge of 410, and value 0 lands at 359 against a bottom of 360. tickY instead
    // puts tick marks onto the edges: 0 at 360 and 1.0 at 111.
    EXPECT_EQ(frame.deviceX(40.0f), 409);
    EXPECT_EQ(frame.deviceY(1.0f), 110);
    EXPECT_EQ(frame.deviceY(0.5f), 234);
    EXPECT_EQ(frame.deviceY(0.0f), 359);
    EXPECT_EQ(frame.tickY(0.0f), 360);
    EXPECT_EQ(frame.tickY(1.0f), 111);
}

// A single tick, or a first and last that are equal, scales the axis as if it
// spanned 1 from its first tick: a constant curve at that tick lies where the
// first tick of a regular axis would, on the bottom edge.
TEST_F(PlotDrawing, AxesThatSpanNothingStillPlaceEveryElement) {
    struct Case {
        AxisTicks x;
        AxisTicks y;
    };
    AxisTicks single;
    single.count = 1;
    single.values[0] = 2.0f;
    // Two ticks, both at 2, with one decimal.
    const AxisTicks equal = evenTicks(2.0f, 0.0f, 2, 1);
    const Case cases[] = {{axes.x, single}, {axes.x, equal}, {single, single}};
    for (const Case& c : cases) {
        axes.x = c.x;
        axes.y = c.y;
        const std::vector<float> x{0.0f, 20.0f, 40.0f};
        const std::vector<float> values{2.0f, 2.0f, 2.0f};
        const std::vector<int32_t> kinds{0};
        const std::vector<char> labels{' '};
        qvp::RecordingCanvas canvas({640, 480});
        drawScreenAxes(canvas, layout, axes);
        drawCurveSet(canvas, layout, {1, 3, x, values, kinds, labels, false}, axes.x, axes.y);
        for (const auto& line : linesWith(canvas.recording(), {qvp::black, 1, false})) {
            // A constant curve at 2, on an axis starting at 2, lies at y 359, where value 0 lies
            // on the regular probability axis.
            EXPECT_EQ(line.from.y, 359);
            EXPECT_EQ(line.to.y, 359);
        }
        const auto tickLabels = textsReading(canvas.recording(), {"2", "2.0"});
        ASSERT_FALSE(tickLabels.empty());
        // The last "2" label stands h above 360, the y tick's place on the bottom edge.
        EXPECT_EQ(tickLabels.back().from.y, 355); // the y tick mark on the bottom edge
        if (c.x.count == 1) {
            const auto curve = linesWith(canvas.recording(), {qvp::black, 1, false});
            ASSERT_EQ(curve.size(), 2u);
            // With a lone x tick at 2, the axis spans 2 to 3 across the 350-wide box, so x 0 lies
            // two box widths left of the left edge at 60.
            EXPECT_NEAR(curve[0].from.x, 60 - 2 * 350, 1);
        }
    }
}

TEST_F(PlotDrawing, LayoutsOfAnySizeGiveDefinedPositions) {
    struct Case {
        pagespec layout;
        qvp::Point curveStart;
    };
    // Zero, negative, INT_MAX and INT_MIN sizes still give as many ops as the default layout. The
    // first curve point, x 0 at value 1, lands on the layout's origin, and each case prints
    // exactly one page.
    const Case cases[] = {
        {layoutOf(5, 0, 0, 60, 110), {60, 110}},
        {layoutOf(5, -350, -250, 60, 110), {60, 110}},
        {layoutOf(-5, 350, 250, 60, 110), {60, 110}},
        {layoutOf(0, 0, 0, 0, 0), {0, 0}},
        {layoutOf(INT_MAX, INT_MAX, INT_MAX, INT_MAX, INT_MAX), {INT_MAX, INT_MAX}},
        {layoutOf(INT_MIN, INT_MIN, INT_MIN, INT_MIN, INT_MIN), {INT_MIN, INT_MIN}},
    };
    qvp::RecordingCanvas reference({640, 480});
    drawPlotHeading(reference, layout, heading);
    drawScreenAxes(reference, layout, axes);
    drawCurveSet(reference, layout, curves.set(), axes.x, axes.y);
    for (const Case& c : cases) {
        qvp::RecordingCanvas canvas({640, 480});
        drawPlotHeading(canvas, c.layout, heading);
        drawScreenAxes(canvas, c.layout, axes);
        drawCurveSet(canvas, c.layout, curves.set(), axes.x, axes.y);
        EXPECT_EQ(canvas.recording().ops().size(), reference.recording().ops().size());
        const auto curve = linesWith(canvas.recording(), {qvp::darkGreen, 1, false});
        ASSERT_EQ(curve.size(), 2u);
        EXPECT_EQ(curve[0].from, c.curveStart);
        printPage(c.layout);
        EXPECT_EQ(printer.recording().pageCount(), 1);
        // Cleared so that pageCount counts only this case's page.
        printer.recording().clear();
    }
}

TEST_F(PlotDrawing, PrintingWithoutAPrinterDrawsNothing) {
    // With no printer attached, nothing is recorded.
    drawPrinterPlot(printer, layout, heading, axes, curves.set());
    EXPECT_TRUE(printer.recording().ops().empty());
    printer.attach({"Office"});
    // With the printer attached but no document or page opened, the plot still adds no op.
    drawPrinterPlot(printer, layout, heading, axes, curves.set());
    EXPECT_EQ(printer.recording().ops().size(), 1u); // the attach alone
}

} // namespace
