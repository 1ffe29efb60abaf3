// Every comparison kind with nineteen focal groups and the shipped plot layouts, each plot shown
// and printed, drawn into build/tests/compare/pictures/ for a person to look at. Every text and
// line must lie inside the window and the printed page, and no text around a plot may reach
// the line of its box, with the texts measured as the Qt layer draws them.

#include "compare_step_support.h"

#include "support/plot_box_outline.h"

#include "platform/qt/render_recording.h"
#include "project/state.h"

#include <filesystem>
#include <string_view>

namespace {

using Kind = qvp::DrawOp::Kind;

DrawnTextArea drawnOn(qvp::TextSurface surface) {
    return [surface](const qvp::DrawOp& op) { return qvp::drawnTextArea(op, surface); };
}

// Every text and line that does not lie inside the surface, described.
std::vector<std::string> outside(const std::vector<qvp::DrawOp>& ops, qvp::Size surface,
                                 qvp::TextSurface textSurface) {
    std::vector<std::string> faults;
    const auto inside = [&](qvp::Point p) {
        return p.x >= 0 && p.y >= 0 && p.x <= surface.width && p.y <= surface.height;
    };
    for (const qvp::DrawOp& op : ops) {
        if (op.kind == Kind::Text) {
            const qvp::Rect area = qvp::drawnTextArea(op, textSurface);
            if (!inside({area.x, area.y}) || !inside({area.x + area.width, area.y + area.height})) {
                faults.push_back(qvp::describe(op));
            }
        } else if (op.kind == Kind::Line && (!inside(op.from) || !inside(op.to))) {
            faults.push_back(qvp::describe(op));
        }
    }
    return faults;
}

void render(const std::vector<qvp::DrawOp>& ops, qvp::Size size, const std::string& name) {
    const std::filesystem::path folder =
        std::filesystem::path(QUORVANE_TEST_OUTPUT_DIR).parent_path() / "pictures";
    std::filesystem::create_directories(folder);
    qvp::Recording recording(size);
    recording.add({.kind = Kind::Fill, .rect = {0, 0, size.width, size.height}});
    for (const qvp::DrawOp& op : ops) {
        recording.add(op);
    }
    const std::string path = (folder / (name + ".png")).string();
    std::string error;
    EXPECT_TRUE(qvp::renderRecordingToPng(recording, path, error)) << error;
}

// The first of the plots that shows the text.
const std::vector<qvp::DrawOp>* plotShowing(const std::vector<std::vector<qvp::DrawOp>>& plots,
                                            const std::string& text) {
    for (const std::vector<qvp::DrawOp>& plot : plots) {
        if (hasText(plot, text)) {
            return &plot;
        }
    }
    return nullptr;
}

class ComparePictures : public CompareStepTest {
protected:
    // The layouts the program is shipped with, as ./run reads them.
    void SetUp() override {
        CompareStepTest::SetUp();
        ProgramState& state = programState();
        ASSERT_TRUE(state.screenPageSpec.readFromFile(QUORVANE_SETTINGS_DIR "/QVdisplay.txt"));
        ASSERT_TRUE(state.printerPageSpec.readFromFile(QUORVANE_SETTINGS_DIR "/QVprint.txt"));
    }
};

TEST_F(ComparePictures, EveryKindWithNineteenFocalGroupsFitsWindowAndPageClearOfTheBox) {
    const int32_t numGroups = 20;
    // Thirty items spread the score densities thin, so that their ticks take three decimals.
    std::vector<std::string> groups;
    for (int32_t g = 0; g < numGroups; ++g) {
        groups.push_back(analysedGroup("group" + std::to_string(g + 1), 200 + 10 * g, "51", 30));
    }
    openCompare(groups);
    acceptLabels();
    choose("Toggle Print of Plots").click("NextCompOK");
    choose("Options").click("NextCompOK");
    ui.expectForm("NewCompItemOp").menu("Next");
    ui.expectForm("NewCompItemOp").click("QuitButton");
    choose("Items").click("NextCompOK");
    ui.expectForm("NewCompItem").click("QuitButton");
    choose("Densities").click("NextCompOK");
    choose("Scores").click("NextCompOK");
    for (int32_t pause = 1; pause < numGroups * (numGroups - 1) / 2; ++pause) {
        ui.expectForm("NextPC").click("OKButton");
    }
    quitList();
    run();

    const pagespec& screen = programState().screenPageSpec;
    const pagespec& paper = programState().printerPageSpec;
    const std::vector<std::vector<qvp::DrawOp>> plots = windowPlots();
    const qvp::Size window = ui.windowRecording("QuorvaneMain").size();
    for (std::size_t p = 0; p < plots.size(); ++p) {
        SCOPED_TRACE("window plot " + std::to_string(p));
        EXPECT_EQ(outside(plots[p], window, qvp::TextSurface::window), std::vector<std::string>{});
        EXPECT_EQ(textsOnBoxOutline(plots[p], screen, 1, drawnOn(qvp::TextSurface::window)),
                  std::vector<std::string>{});
    }
    std::vector<std::vector<qvp::DrawOp>> pages;
    for (const qvp::Recording* printer : ui.printerRecordings()) {
        for (int page = 0; page < printer->pageCount(); ++page) {
            pages.push_back(printer->page(page));
            SCOPED_TRACE("printed page " + std::to_string(pages.size()));
            EXPECT_EQ(outside(pages.back(), printer->size(), qvp::TextSurface::printerPage),
                      std::vector<std::string>{});
            EXPECT_EQ(
                textsOnBoxOutline(pages.back(), paper, 2, drawnOn(qvp::TextSurface::printerPage)),
                std::vector<std::string>{});
        }
    }
    // Two option plots, an item plot, the densities and a score plot for every pair of groups.
    EXPECT_EQ(pages.size(), 4u + numGroups * (numGroups - 1) / 2);

    const std::vector<qvp::DrawOp>* options = plotShowing(plots, "Standard Error");
    const std::vector<qvp::DrawOp>* items = plotShowing(plots, "Composite DIF");
    const std::vector<qvp::DrawOp>* densities = plotShowing(plots, "Density of Score");
    const std::vector<qvp::DrawOp>* scores = plotShowing(plots, " Group 2 versus");
    ASSERT_TRUE(options && items && densities && scores);
    EXPECT_TRUE(hasText(*densities, "0.010")) << "the density ticks take three decimals";
    render(*options, window, "compare_options");
    render(pages.front(), ui.printerRecordings().front()->size(), "compare_options_printed");
    render(*items, window, "compare_items");
    render(*densities, window, "compare_densities");
    render(*scores, window, "compare_scores");
}

} // namespace
