/*
 * Drives the principal component step with scripted dialogs and checks what it draws on the main
 * window. Records builds items whose two options follow logistic curves, and the fixture passes
 * them to showPrincipalComponents. The scripted platform answers PCDialog, EigenForm and each
 * NextPC pause in the order the step opens them. Each case scripts its answers before show runs.
 * It then reads only the drawing operations and transcript lines added after counts taken just
 * before the call. plottedPairs and repaintsAndPauses turn those records into component pairs and
 * a string of repaints and pauses to compare with the case.
 */
#include "plots/steps/principal_component_display.h"

#include "support/main_form_fixture.h"

#include "platform/scripted/recording.h"

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace {

using Kind = qvp::DrawOp::Kind;

// Items whose right answers rise along logistic curves of varied difficulty
// and slope over n points, with standard errors of 0.05: curves that differ
// in several ways, so that several components stand apart.
struct Records {
    QVScale scale;
    std::vector<QVItems> items;
    std::vector<QVOptions> options;
    std::vector<float> grid;

    // Builds a grid of n points evenly from -2 to 2, so n = 11 gives steps of 0.4. Each item l
    // owns option 2l, the right answer with weight 1, and option 2l + 1, the wrong answer. Their
    // curves add up to 1000 at every point.
    Records(int32_t numItems, int32_t n) {
        scale.title1 = "Exam data";
        scale.title2 = "Spring";
        scale.numEvalPoints = n;
        for (int32_t u = 0; u < n; ++u) {
            grid.push_back(-2.0f + 4.0f * static_cast<float>(u) / static_cast<float>(n - 1));
        }
        for (int32_t l = 0; l < numItems; ++l) {
            QVItems item;
            item.numItemOptions = 2;
            item.itemOptionIndex[0] = 2 * l;
            item.itemOptionIndex[1] = 2 * l + 1;
            QVOptions right;
            right.weight = 1.0f;
            QVOptions wrong;
            for (int32_t u = 0; u < n; ++u) {
                // Slope repeats every five items, from 0.5 to 1.7, while difficulty climbs 0.4 per
                // item, so item 7 sits at 1.3. For item 0 at the first point, -2, the right curve
                // is 1000 / (1 + e^0.25), truncated to 437, and the wrong one is 563.
                const double slope = 0.5 + 0.3 * (l % 5);
                const double difficulty = -1.5 + 0.4 * l;
                const double p = 1.0 / (1.0 + std::exp(-slope * (grid[u] - difficulty)));
                right.optionCurve[u] = static_cast<int32_t>(1000.0 * p);
                wrong.optionCurve[u] = 1000 - right.optionCurve[u];
                item.expectedItemScore[u] = static_cast<float>(right.optionCurve[u]) / 1000.0f;
                item.expectedItemScoreSe[u] = 50;
            }
            items.push_back(item);
            options.push_back(right);
            options.push_back(wrong);
        }
    }
};

// The pairs of components of the plots drawn, as (across, up) from the
// frame's captions.
std::vector<std::pair<std::string, std::string>> plottedPairs(const std::vector<qvp::DrawOp>& ops) {
    std::vector<std::pair<std::string, std::string>> pairs;
    std::vector<std::string> captions;
    for (const qvp::DrawOp& op : ops) {
        // "Component " is ten characters long, so substr(10) leaves only the number. Pairing
        // consecutive captions relies on each plot writing its across caption before its up
        // caption; an odd last caption is dropped.
        if (op.kind == Kind::Text && op.text.starts_with("Component ")) {
            captions.push_back(op.text.substr(10));
        }
    }
    for (std::size_t i = 0; i + 1 < captions.size(); i += 2) {
        pairs.emplace_back(captions[i], captions[i + 1]);
    }
    return pairs;
}

// The window's repaints (R) and the pauses (N) in the order they came: each plot repaints the
// window twice, cleared and drawn, so that it is on the screen before the pause.
std::string repaintsAndPauses(const std::vector<std::string>& transcript, std::size_t from) {
    // Lines before from belong to earlier cases that share the main form. Any other transcript
    // line leaves no mark, so four components give RR followed by five times NRR.
    std::string order;
    for (std::size_t i = from; i < transcript.size(); ++i) {
        if (transcript[i] == "repaint QuorvaneMain") {
            order += 'R';
        } else if (transcript[i] == "form NextPC opened") {
            order += 'N';
        }
    }
    return order;
}

class PrincipalComponentDisplay : public MainFormTest {
protected:
    // Runs the step to its end and then has the script checked, so a case must script exactly the
    // dialogs the step opens.
    void show(const Records& records) {
        showPrincipalComponents(*main, records.scale, records.items, records.options, records.grid);
        ui.verifyDone();
    }
    const qvp::Recording& window() const { return ui.windowRecording("QuorvaneMain"); }
    std::vector<qvp::DrawOp> windowOpsFrom(std::size_t first) const {
        const auto& ops = window().ops();
        // first is clamped to the number of operations so the begin iterator never passes the end
        // of the vector.
        return {ops.begin() + static_cast<std::ptrdiff_t>(std::min(first, ops.size())), ops.end()};
    }
    std::size_t windowOpCount() const { return window().ops().size(); }
};

TEST_F(PrincipalComponentDisplay, OnePlotForEveryPairOfComponentsWithPausesBetween) {
    using Pairs = std::vector<std::pair<std::string, std::string>>;
    // typed is what goes into NharmBox, whose preset reads 2. pairs lists (across, up) in drawing
    // order, and order is the expected string of R and N.
    struct Case {
        const char* name;
        std::optional<std::string> typed; // nothing: PCDialog's close box
        int32_t numEvalPoints;
        bool closeNextPC; // the pause ended with its close box instead of OK
        Pairs pairs;
        std::string order;
    };
    // k components give k(k - 1) / 2 plots, paired column by column (1-2, 1-3, 2-3, 1-4, ...),
    // with one pause between each two; four components give six plots and five pauses. One
    // component or none still opens EigenForm but draws nothing.
    const Case cases[] = {
        {"four components, the pause closed with its close box",
         "4",
         11,
         true,
         {{"1", "2"}, {"1", "3"}, {"2", "3"}, {"1", "4"}, {"2", "4"}, {"3", "4"}},
         "RRNRRNRRNRRNRRNRR"},
        {"the preset, kept by the close box", std::nullopt, 11, false, {{"1", "2"}}, "RR"},
        {"four components",
         "4",
         11,
         false,
         {{"1", "2"}, {"1", "3"}, {"2", "3"}, {"1", "4"}, {"2", "4"}, {"3", "4"}},
         "RRNRRNRRNRRNRRNRR"},
        {"two components", "2", 51, false, {{"1", "2"}}, "RR"},
        {"one component", "1", 11, false, {}, ""},
        {"no component", "0", 11, false, {}, ""},
        {"as many as the points, fewer than five",
         "3",
         3,
         false,
         {{"1", "2"}, {"1", "3"}, {"2", "3"}},
         "RRNRRNRR"},
    };
    // One main form for all: the preset comes back each time.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Eight items on the case's number of points, built anew for each case.
        const Records records(8, c.numEvalPoints);
        qvp::FormScript& dialog = ui.expectForm("PCDialog").expectText("NharmBox", "2");
        if (c.typed) {
            dialog.type("NharmBox", *c.typed).click("PCDialogButton");
        } else {
            // The close box drops the 5 typed here, which is why this case expects only the
            // preset's single pair.
            dialog.type("NharmBox", "5").closeBox();
        }
        // The eigenvalue form comes in every case, then one NextPC answer per gap between plots,
        // and none when there are fewer than two plots.
        ui.expectForm("EigenForm").click("EigenButton");
        for (std::size_t pause = 1; pause < c.pairs.size(); ++pause) {
            if (c.closeNextPC) {
                ui.expectForm("NextPC").closeBox();
            } else {
                ui.expectForm("NextPC").click("OKButton");
            }
        }
        // Counts are taken after scripting and before show so only this case's drawing and
        // transcript lines are compared.
        const std::size_t firstOp = windowOpCount();
        const std::size_t firstLine = ui.transcript().size();
        show(records);

        const std::vector<qvp::DrawOp> drawn = windowOpsFrom(firstOp);
        EXPECT_EQ(plottedPairs(drawn), c.pairs);
        EXPECT_EQ(repaintsAndPauses(ui.transcript(), firstLine), c.order);
        const std::string shown = ui.lastOpening("EigenForm").control("EigenText").text;
        EXPECT_TRUE(shown.starts_with("1  ")) << shown;
        // With fewer than five points the eigenvalue text must end in an empty line and still hold
        // a line starting with 3.
        if (c.numEvalPoints < 5) {
            EXPECT_TRUE(shown.ends_with("\r\n\r\n")) << shown;
            EXPECT_NE(shown.find("\r\n3  "), std::string::npos) << shown;
        }
        if (c.pairs.empty()) {
            EXPECT_TRUE(drawn.empty());
            continue;
        }
        // Every plot starts on a cleared window, and the last is what the
        // window repaints from.
        EXPECT_EQ(std::count_if(drawn.begin(), drawn.end(),
                                [](const qvp::DrawOp& op) { return op.kind == Kind::Fill; }),
                  static_cast<std::ptrdiff_t>(c.pairs.size()));
        // The first new operation must be the clearing Fill, so nothing is drawn before the first
        // plot's background.
        EXPECT_EQ(drawn.front().kind, Kind::Fill);
        // The offscreen canvas must end with a Copy whose source is a recording of the plots drawn
        // so far.
        const qvp::Recording& offscreen = qvp::recordingOf(*frameState().offscreenCanvas);
        ASSERT_EQ(offscreen.ops().back().kind, Kind::Copy);
        const auto& copied = *offscreen.ops().back().source;
        // Searching backward finds the last Fill, and base() points one past it, so lastPlot holds
        // the last plot's operations without its clearing Fill. Its first text must be the scale's
        // first title.
        const auto lastFill = std::find_if(copied.rbegin(), copied.rend(),
                                           [](const auto& op) { return op.kind == Kind::Fill; });
        const std::vector<qvp::DrawOp> lastPlot(lastFill.base(), copied.end());
        EXPECT_EQ(plottedPairs(lastPlot), Pairs{c.pairs.back()});
        const auto title = std::find_if(lastPlot.begin(), lastPlot.end(),
                                        [](const auto& op) { return op.kind == Kind::Text; });
        ASSERT_NE(title, lastPlot.end());
        EXPECT_EQ(title->text, "Exam data");
    }
}

// Each case must end at a Stop error message with nothing drawn and, as the last check shows, no
// eigenvalue form.
TEST_F(PrincipalComponentDisplay, RefusedWithNothingDrawn) {
    struct Case {
        const char* name;
        Records records;
        std::string typed;
        std::string message;
    };
    Records notFinite(8, 11);
    // One infinite option weight is enough to get the same message as having no items.
    notFinite.options[0].weight = std::numeric_limits<float>::infinity();
    // Three points allow at most three components, so asking for four is refused and the message
    // names that count.
    const Case cases[] = {
        {"more components than points", Records(8, 3), "4",
         "The number of principal components must be at most 3."},
        {"no items", Records(0, 11), "2", "The principal components could not be computed."},
        {"curves that are not finite", notFinite, "2",
         "The principal components could not be computed."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ui.expectForm("PCDialog").type("NharmBox", c.typed).click("PCDialogButton");
        ui.expectMessage("Error")
            .expectText(c.message)
            .expectIcon(qvp::MessageIcon::Stop)
            .press(qvp::MessageResult::Ok);
        const std::size_t firstOp = windowOpCount();
        show(c.records);
        EXPECT_TRUE(windowOpsFrom(firstOp).empty());
    }
    // Each test gets a fresh fixture, so EigenForm having never opened here makes lastOpening
    // throw.
    EXPECT_THROW(ui.lastOpening("EigenForm"), qvp::ScriptError);
}

} // namespace
