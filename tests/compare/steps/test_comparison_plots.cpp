/*
 * Checks what the Compare step draws for its option, item, density and score plots, both in the
 * window and on printed pages, by looking for drawing operations at positions worked out from the
 * page layout. Box turns a layout into the plot box's edges and its character height h. The
 * helpers find texts at an exact point, count lines drawn with a given pen, and count
 * single-character curve labels. SetUp builds three analysed groups, takes one option code away
 * from the first focal group, and computes the DIF statistics the plots should show. compare()
 * then opens the step and accepts the labels, and each test picks plots from the list before
 * calling run().
 */
#include "compare_step_support.h"

#include "plots/core/axes.h"
#include "project/format.h"
#include "project/state.h"

#include <cmath>

namespace {

using Kind = qvp::DrawOp::Kind;

// Where a plot's parts stand in a layout.
struct Box {
    // The right and bottom edges are the origin plus the plot's size. With an origin of (100, 50)
    // and a 400×300 plot, right is 500 and bottom is 350.
    explicit Box(const pagespec& layout)
        : h(layout.getCharHeight()), left(layout.getOrigin().first), top(layout.getOrigin().second),
          right(left + layout.getPlotWidth()), bottom(top + layout.getPlotHeight()),
          width(layout.getPlotWidth()), height(layout.getPlotHeight()) {}
    int32_t h, left, top, right, bottom, width, height;
};

// Both the start point and the text must match exactly, so a text drawn one unit away is not
// found.
bool textAt(const std::vector<qvp::DrawOp>& ops, qvp::Point at, const std::string& text) {
    for (const qvp::DrawOp& op : ops) {
        if (op.kind == Kind::Text && op.from == at && op.text == text) {
            return true;
        }
    }
    return false;
}

// Any text at all starting at that point counts, whatever it says.
bool anyTextAt(const std::vector<qvp::DrawOp>& ops, qvp::Point at) {
    for (const qvp::DrawOp& op : ops) {
        if (op.kind == Kind::Text && op.from == at) {
            return true;
        }
    }
    return false;
}

// A line counts only if its whole pen matches, that is, its colour, width and flag. This lets a
// curve be told apart from axes and ticks drawn with other pens.
std::size_t linesWith(const std::vector<qvp::DrawOp>& ops, const qvp::Pen& pen) {
    std::size_t count = 0;
    for (const qvp::DrawOp& op : ops) {
        count += op.kind == Kind::Line && op.pen == pen ? 1 : 0;
    }
    return count;
}

// Curve labels stand at curve points, inside the box; the tick labels stand outside it.
std::size_t curveLabels(const std::vector<qvp::DrawOp>& ops, const Box& box, char label) {
    std::size_t count = 0;
    for (const qvp::DrawOp& op : ops) {
        // Only one-character texts are counted. Horizontally they must lie within the box, but
        // vertically only the bottom edge is checked.
        count += op.kind == Kind::Text && op.text == std::string(1, label) &&
                         op.from.x >= box.left && op.from.x <= box.right && op.from.y <= box.bottom
                     ? 1
                     : 0;
    }
    return count;
}

// A positive value gets two leading spaces and anything else gets one, so 0.125 gives "  0.125"
// and -0.125 gives " -0.125", and the digits line up under a sign.
std::string difText(float value) {
    return (value > 0.0f ? "  " : " ") + formatFixed(value, 3);
}

// A curve over 51 points is drawn as 50 line segments.
constexpr std::size_t segments = 50; // of a curve over 51 points

// The screen pens of the reference curve, the focal curves and single curves; on paper the same
// colours are drawn with width 2.
const qvp::Pen greenCurve{qvp::darkGreen, 1, false};
const qvp::Pen redCurve{qvp::darkRed, 1, false};
const qvp::Pen blackCurve{qvp::black, 1, false};

class ComparisonPlots : public CompareStepTest {
protected:
    // Three groups; nobody in the first focal group chose the fourth option of item 5.
    void SetUp() override {
        CompareStepTest::SetUp();
        groups = analysedGroups(3);
        // Item 5's fourth option in focal group 1 gets a code that the reference does not use for
        // it.
        editProject(groups[1] + ".qv", [this](ProjectRecords& project) {
            QVOptions& option =
                project.options[static_cast<std::size_t>(project.items[4].itemOptionIndex[3])];
            lackingCode = option.optionCode;
            option.optionCode = 'Z';
        });
        // The statistics are computed after the edit, so they already reflect the lost option.
        statistics = statisticsOf(groups);
    }
    void compare() {
        openCompare(groups);
        acceptLabels();
    }
    qvp::FormScript& options() { return ui.expectForm("NewCompItemOp"); }
    qvp::FormScript& items() { return ui.expectForm("NewCompItem"); }
    // The first printer recording, into which every test here prints.
    const qvp::Recording& printer() const { return *ui.printerRecordings().front(); }

    std::vector<std::string> groups;
    DifStatistics statistics;
    // The code taken away from focal group 1, so tests can confirm that the reference option still
    // carries it.
    char lackingCode = 0;
};

TEST_F(ComparisonPlots, OptionPlotShowsTheFocalGroupsDifBesideThePlot) {
    compare();
    choose("Options").click("NextCompOK");
    // Asks for item 5, option 4.
    options().type("NextItemText", "5").type("NextOptionText", "4").click("cb_OK");
    // After OK the form still shows the chosen item and option.
    options().expectText("NextItemText", "5").expectText("NextOptionText", "4").click("QuitButton");
    quitList();
    run();

    const std::vector<std::vector<qvp::DrawOp>> plots = windowPlots();
    ASSERT_EQ(plots.size(), 3u); // two option plots and the cleared window at the end
    const std::vector<qvp::DrawOp>& plot = plots[1];
    const Box box(programState().screenPageSpec);
    // The DIF panel starts two characters to the right of the box. With right = 500 and h = 10,
    // that is x = 520.
    const int32_t labelX = box.right + 2 * box.h;
    // The reference's option still has the code that focal group 1 lacks, so a DIF row for that
    // group is expected to be missing.
    ASSERT_EQ(records_[0]
                  .options[static_cast<std::size_t>(records_[0].items[4].itemOptionIndex[3])]
                  .optionCode,
              lackingCode);
    // The title starts a third of the way across the box, ten character heights above its top.
    EXPECT_TRUE(textAt(plot, {box.left + box.width / 3, box.top - 10 * box.h},
                       records_[0].items[4].label + " Item 5  Option 4"));
    EXPECT_TRUE(textAt(plot, {labelX, box.top}, "Focal Group DIF"));
    // The first focal group has no option with the reference option's response character.
    EXPECT_FALSE(anyTextAt(plot, {labelX, box.top + 5 * box.h}));
    // The value column sits 18 character heights to the right of the box, and each group's row
    // lies 5h below the one before it.
    EXPECT_FALSE(anyTextAt(plot, {box.right + 18 * box.h, box.top + 5 * box.h}));
    EXPECT_TRUE(textAt(plot, {labelX, box.top + 10 * box.h}, "  group3"));
    EXPECT_TRUE(textAt(plot, {box.right + 18 * box.h, box.top + 10 * box.h},
                       difText(statistics.value(2, 4, 3))));
    // The standard error heading and its value follow at 15h and 20h below the top of the box.
    EXPECT_TRUE(textAt(plot, {labelX, box.top + 15 * box.h}, "Standard Error"));
    EXPECT_TRUE(textAt(plot, {labelX, box.top + 20 * box.h},
                       formatFixed(statistics.standardError(1, 4), 3)));
    EXPECT_TRUE(hasText(plot, "Probability"));
    EXPECT_TRUE(hasText(plot, records_[0].scale.scoreLabel + " Score"));
    // The reference curve and the second focal group's, which keeps its label.
    EXPECT_EQ(linesWith(plot, greenCurve), segments);
    EXPECT_EQ(linesWith(plot, redCurve), segments);
    // The reference and the second focal group each carry three curve labels, and the missing
    // curve carries none.
    EXPECT_EQ(curveLabels(plot, box, '1'), 3u);
    EXPECT_EQ(curveLabels(plot, box, '2'), 0u);
    EXPECT_EQ(curveLabels(plot, box, '3'), 3u);

    // The first plot: every focal group has the first option of item 1.
    EXPECT_TRUE(textAt(plots[0], {labelX, box.top + 5 * box.h}, "  group2"));
    EXPECT_EQ(linesWith(plots[0], redCurve), 2 * segments);
    // The final clear leaves the window without any text.
    EXPECT_TRUE(opsOf(plots[2], Kind::Text).empty());
    // Showing plots alone starts no printed page.
    EXPECT_TRUE(printer().ops(Kind::StartPage).empty());
}

TEST_F(ComparisonPlots, PrintedOptionPlotListsTheDifBelowThePlot) {
    compare();
    choose("Options").click("NextCompOK");
    options().type("NextItemText", "5").type("NextOptionText", "4").click("cb_OK");
    // Prints the current plot, and the form then still shows item 5.
    options().menu("Print");
    options().expectText("NextItemText", "5").click("QuitButton");
    quitList();
    run();

    ASSERT_EQ(printer().pageCount(), 1);
    const std::vector<qvp::DrawOp> page = printer().page(0);
    const Box box(programState().printerPageSpec);
    // On paper the DIF list starts twelve character heights below the box, and rows follow every
    // 5h.
    const int32_t below = box.bottom + 12 * box.h;
    EXPECT_TRUE(textAt(page, {box.left + box.width / 3, box.top - 10 * box.h}, " Item 5"));
    EXPECT_TRUE(textAt(page, {box.left, below}, "Focal Group DIF"));
    // The first focal group's row is empty, while the second group's name and value are drawn as
    // one text.
    EXPECT_FALSE(anyTextAt(page, {box.left, below + 3 * box.h}));
    EXPECT_TRUE(textAt(page, {box.left, below + 5 * box.h},
                       "  group3" + difText(statistics.value(2, 4, 3))));
    EXPECT_TRUE(textAt(page, {box.left + 35 * box.h, below},
                       "Standard Error = " + formatFixed(statistics.standardError(1, 4), 3)));
    EXPECT_EQ(linesWith(page, {qvp::darkGreen, 2, false}), segments);
    EXPECT_EQ(linesWith(page, {qvp::darkRed, 2, false}), segments);
    // The printed plot is shown again.
    const std::vector<std::vector<qvp::DrawOp>> plots = windowPlots();
    // The window shows the first plot, the chosen plot, the chosen plot again after printing, and
    // then the clear.
    ASSERT_EQ(plots.size(), 4u);
    EXPECT_EQ(opsOf(plots[1], Kind::Text).size(), opsOf(plots[2], Kind::Text).size());
}

TEST_F(ComparisonPlots, OptionNumbersOutsideTheItemShowTheFirstOption) {
    compare();
    choose("Options").click("NextCompOK");
    options().type("NextItemText", "2").type("NextOptionText", "5").click("cb_OK");
    expectError("Option number incorrect, 1 being used.");
    // Previous steps back from item 2, option 1 to item 1, option 4.
    options().expectText("NextItemText", "2").expectText("NextOptionText", "1").menu("Previous");
    options().expectText("NextItemText", "1").expectText("NextOptionText", "4").click("QuitButton");
    quitList();
    run();

    const std::vector<std::vector<qvp::DrawOp>> plots = windowPlots();
    // The window shows the first plot, item 2 with option 1 after the error, item 1 with option 4,
    // and the clear.
    ASSERT_EQ(plots.size(), 4u);
    EXPECT_TRUE(hasText(plots[1], records_[0].items[1].label + " Item 2  Option 1"));
    EXPECT_TRUE(hasText(plots[2], records_[0].items[0].label + " Item 1  Option 4"));
}

TEST_F(ComparisonPlots, ItemPlotShowsTheCompositeDifOfTheFirstOption) {
    compare();
    choose("Items").click("NextCompOK");
    items().menu("Next");
    items().menu("Print");
    items().click("cb_Cancel");
    items().click("QuitButton");
    quitList();
    run();

    const std::vector<std::vector<qvp::DrawOp>> plots = windowPlots();
    // Item 1 first, then item 2 three times (after Next, after Print and after Cancel), then the
    // clear.
    ASSERT_EQ(plots.size(), 5u);
    const Box box(programState().screenPageSpec);
    // The composite DIF is read from statistics row 0 for item index 1, which is item 2, option 0.
    const std::string composite = formatFixed(statistics.value(0, 1, 0), 3);
    for (std::size_t k = 1; k < 4; ++k) {
        SCOPED_TRACE(k);
        const std::vector<qvp::DrawOp>& plot = plots[k];
        EXPECT_TRUE(textAt(plot, {box.left + box.width / 3, box.top - 10 * box.h},
                           records_[0].items[1].label + " Item 2"));
        EXPECT_TRUE(textAt(plot, {box.right + 2 * box.h, box.top}, "Composite DIF"));
        EXPECT_TRUE(textAt(plot, {box.right + 2 * box.h, box.top + 5 * box.h}, composite));
        EXPECT_TRUE(hasText(plot, "Item Score"));
        EXPECT_EQ(linesWith(plot, greenCurve), segments);
        EXPECT_EQ(linesWith(plot, redCurve), 2 * segments);
    }
    ASSERT_EQ(printer().pageCount(), 1);
    const Box paper(programState().printerPageSpec);
    // On paper the composite is written twelve character heights below the box, at its left edge.
    EXPECT_TRUE(textAt(printer().page(0), {paper.left, paper.bottom + 12 * paper.h},
                       "Composite DIF = " + composite));
}

TEST_F(ComparisonPlots, ScaleItemsTakeTheirVerticalTicksFromTheWeights) {
    for (const std::string& group : groups) {
        editProject(group + ".qv", [](ProjectRecords& project) {
            // Item 1 becomes a scale item whose options weigh 0, 1, 2 and so on, in the same way
            // in every group.
            project.items[0].itemType = 'S';
            for (int32_t k = 0; k < project.items[0].numItemOptions; ++k) {
                project.options[static_cast<std::size_t>(project.items[0].itemOptionIndex[k])]
                    .weight = static_cast<float>(k);
            }
        });
    }
    compare();
    choose("Items").click("NextCompOK");
    items().click("QuitButton");
    quitList();
    run();

    const std::vector<qvp::DrawOp> plot = windowPlots().front();
    for (const char* tick : {"0", "1", "2", "3"}) {
        EXPECT_TRUE(hasText(plot, tick)) << tick;
    }
    // No tick of the kind used on a probability axis, such as 0.2, is drawn.
    EXPECT_FALSE(hasText(plot, "0.2"));
}

TEST_F(ComparisonPlots, TheDisplayVariableChangesTheAxisOfTheLaterPlots) {
    compare();
    choose("Items").click("NextCompOK");
    items().menu("Display Variable");
    items().click("QuitButton");
    choose("Densities").click("NextCompOK");
    choose("Options").click("NextCompOK");
    // Each form keeps a toggle of its own: its first use asks for the trait too.
    options().menu("Display Variable");
    options().menu("Display Variable");
    options().click("QuitButton");
    choose("Densities").click("NextCompOK");
    quitList();
    run();

    const std::vector<std::vector<qvp::DrawOp>> plots = windowPlots();
    // Seven plots followed by the clear.
    ASSERT_EQ(plots.size(), 8u);
    const std::string score = records_[0].scale.scoreLabel + " Score";
    const std::string trait = "Std. Normal Latent Trait";
    // Item 1 starts on the score axis and is redrawn on the trait axis after the toggle. The
    // densities follow the items form's trait axis. The options form's first toggle still gives
    // the trait axis, and its second toggle returns to the score axis for the later plots.
    const std::vector<std::string> captions{score, trait, trait, trait, trait, score, score};
    for (std::size_t k = 0; k < captions.size(); ++k) {
        EXPECT_TRUE(hasText(plots[k], captions[k])) << "plot " << k;
    }
    EXPECT_TRUE(hasText(plots[2], "Density of Score"));
    // The density plot draws one black curve per group, and each curve carries three labels.
    EXPECT_EQ(linesWith(plots[2], blackCurve), 3 * segments);
    EXPECT_EQ(curveLabels(plots[2], Box(programState().screenPageSpec), '2'), 3u);
}

TEST_F(ComparisonPlots, ScorePlotsCompareEveryPairWithQuantilesAndTheDiagonal) {
    compare();
    choose("Toggle Print of Plots").click("NextCompOK");
    choose("Scores").click("NextCompOK");
    // There are three pairs, so the step pauses twice between the score plots.
    ui.expectForm("NextPC").click("OKButton");
    ui.expectForm("NextPC").click("OKButton");
    quitList();
    run();

    const std::vector<std::vector<qvp::DrawOp>> plots = windowPlots();
    ASSERT_EQ(plots.size(), 4u);
    ASSERT_EQ(printer().pageCount(), 3);
    // The axis is built in the same way as the plot builds its own score axis over 51 points, so
    // the first and last ticks match what the plot drew.
    TraitAxis axis;
    int32_t scoreVariable = 1;
    setupTraitAxis(scoreVariable, records_[0].scale, 51, axis);
    const float first = axis.ticks.values[0];
    const float last = axis.ticks.values[static_cast<std::size_t>(axis.ticks.count - 1)];
    const std::pair<int32_t, int32_t> pairs[] = {{1, 0}, {2, 0}, {2, 1}};
    for (std::size_t p = 0; p < 3; ++p) {
        const auto [up, across] = pairs[p];
        SCOPED_TRACE("groups " + std::to_string(up + 1) + " and " + std::to_string(across + 1));
        for (const bool paper : {false, true}) {
            const std::vector<qvp::DrawOp> plot =
                paper ? printer().page(static_cast<int>(p)) : plots[p];
            const Box box(paper ? programState().printerPageSpec : programState().screenPageSpec);
            EXPECT_TRUE(hasText(plot, " Group " + std::to_string(up + 1) + " versus"));
            EXPECT_TRUE(hasText(plot, " Group " + std::to_string(across + 1)));
            const qvp::Pen quantilePen =
                paper ? qvp::Pen{qvp::black, 2, true} : qvp::Pen{qvp::darkRed, 1, true};
            const qvp::Pen diagonalPen =
                paper ? qvp::Pen{qvp::black, 2, true} : qvp::Pen{qvp::darkBlue, 1, true};
            // Axis units per unit of box height. With ticks from 0 to 50 and a height of 250, the
            // scale is 0.2, and a quantile of 30 lies floor(20 / 0.2) = 100 below the top.
            const float scale = (last - first) / static_cast<float>(box.height);
            // Each reference value of the upper group is drawn as a horizontal line across the
            // box.
            for (const float quantile :
                 records_[static_cast<std::size_t>(up)].scale.scoreReferenceValues) {
                const auto y = static_cast<int32_t>(
                    box.top + std::floor((static_cast<double>(last) - quantile) / scale));
                bool drawn = false;
                for (const qvp::DrawOp& op : plot) {
                    drawn = drawn || (op.kind == Kind::Line && op.pen == quantilePen &&
                                      op.from == qvp::Point{box.left, y} &&
                                      op.to == qvp::Point{box.right, y});
                }
                EXPECT_TRUE(drawn) << "quantile " << quantile << (paper ? " on paper" : "");
            }
            // The diagonal runs from the bottom-left corner of the box to its top-right corner.
            bool diagonal = false;
            for (const qvp::DrawOp& op : plot) {
                diagonal = diagonal || (op.kind == Kind::Line && op.pen == diagonalPen &&
                                        op.from == qvp::Point{box.left, box.bottom} &&
                                        op.to == qvp::Point{box.right, box.top});
            }
            EXPECT_TRUE(diagonal);
            if (!paper) { // the printed tick marks share the curve's pen
                EXPECT_EQ(linesWith(plot, blackCurve), segments);
            }
            EXPECT_EQ(curveLabels(plot, box, '1'), 0u); // a single curve has no labels
        }
    }
}

TEST_F(ComparisonPlots, PrintingEveryPlotPrintsEachShownPlotOnAPageOfItsOwn) {
    compare();
    // The first toggle turns printing on for the densities and both option plots. The second
    // toggle turns it off again, so the last density plot is shown only.
    choose("Toggle Print of Plots").click("NextCompOK");
    choose("Densities").click("NextCompOK");
    choose("Options").click("NextCompOK");
    options().menu("Next");
    options().click("QuitButton");
    choose("Toggle Print of Plots").click("NextCompOK");
    choose("Densities").click("NextCompOK");
    quitList();
    run();

    ASSERT_EQ(printer().pageCount(), 3);
    EXPECT_TRUE(hasText(printer().page(0), "Density of Score"));
    EXPECT_TRUE(hasText(printer().page(1), "Focal Group DIF"));
    EXPECT_TRUE(hasText(printer().page(2), "Focal Group DIF"));
    EXPECT_FALSE(programState().printAllPlots);
}

// Each printed comparison is a job of its own, named after the reference project and the plot.
TEST_F(ComparisonPlots, EachPrintedPlotsJobNamesTheReferenceProjectAndThePlot) {
    compare();
    choose("Toggle Print of Plots").click("NextCompOK");
    choose("Options").click("NextCompOK");
    options().type("NextItemText", "5").type("NextOptionText", "4").click("cb_OK");
    options().click("QuitButton");
    choose("Items").click("NextCompOK");
    items().menu("Next");
    items().click("QuitButton");
    choose("Densities").click("NextCompOK");
    choose("Scores").click("NextCompOK");
    ui.expectForm("NextPC").click("OKButton");
    ui.expectForm("NextPC").click("OKButton");
    quitList();
    run();

    // The job names follow the order of drawing: both option plots, both item plots, the
    // densities, and then the three pairs of groups.
    const std::vector<std::string> plots{"Item 1 option 1 by group", "Item 5 option 4 by group",
                                         "Item 1 by group",          "Item 2 by group",
                                         "Score density by group",   "Group 2 versus group 1",
                                         "Group 3 versus group 1",   "Group 3 versus group 2"};
    const std::vector<std::string> names = printer().jobNames();
    ASSERT_EQ(names.size(), plots.size());
    // Each job name is the program's name and the reference project's name, followed by the plot's
    // own name.
    for (std::size_t d = 0; d < plots.size(); ++d)
        EXPECT_EQ(names[d], "Quorvane - group1 - " + plots[d]) << "document " << d;
}

TEST_F(ComparisonPlots, WithoutAPrinterThePlotsAreShownAndNothingIsPrinted) {
    // With no default printer, the step shows "Printer failure" as soon as the labels are
    // accepted.
    ui.setDefaultPrinter(std::nullopt);
    openCompare(groups);
    acceptLabels();
    expectError("Printer failure");
    choose("Options").click("NextCompOK");
    options().menu("Print");
    options().click("QuitButton");
    quitList();
    run();
    // The plots are still drawn, but the printer recording gets no operations at all.
    EXPECT_EQ(windowPlots().size(), 3u);
    EXPECT_TRUE(printer().ops().empty());
}

TEST_F(ComparisonPlots, TheReferenceAloneShowsNoStandardErrorAndNoScorePlots) {
    openCompare({groups[0]});
    acceptLabels();
    choose("Options").click("NextCompOK");
    options().click("QuitButton");
    choose("Scores").click("NextCompOK");
    quitList();
    run();

    const std::vector<std::vector<qvp::DrawOp>> plots = windowPlots();
    // The option plot and the clear; choosing Scores draws nothing when there is no focal group.
    ASSERT_EQ(plots.size(), 2u);
    EXPECT_TRUE(hasText(plots[0], "Focal Group DIF"));
    EXPECT_FALSE(hasText(plots[0], "Standard Error"));
    // Only the reference curve is drawn.
    EXPECT_EQ(linesWith(plots[0], greenCurve), segments);
}

} // namespace
