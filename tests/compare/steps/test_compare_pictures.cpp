// One plot of each comparison kind with nineteen focal groups and the shipped plot layouts,
// drawn into build/tests/compare/pictures/ for a person to look at, and every text and line of
// the option plot inside the window and the printed page.

#include "compare_step_support.h"

#include "platform/qt/render_recording.h"
#include "project/state.h"

#include <cmath>
#include <filesystem>
#include <string_view>

namespace {

using Kind = qvp::DrawOp::Kind;

constexpr double screenDotsPerInch = 96.0;
constexpr double printerDotsPerInch = 600.0;

// The room a text takes in a Courier face (DejaVu Sans Mono stands in for it): glyphs about
// 0.6 em wide, lines about 1.2 em high.
qvp::Size textExtent(const qvp::DrawOp& op, double dotsPerInch) {
    const double points = std::stod(op.font);
    const double em = points * dotsPerInch / 72.0;
    return {static_cast<int>(std::ceil(0.61 * em * static_cast<double>(op.text.size()))),
            static_cast<int>(std::ceil(1.2 * em))};
}

// Every text and line that does not lie inside the surface, described.
std::vector<std::string> outside(const std::vector<qvp::DrawOp>& ops, qvp::Size surface,
                                 double dotsPerInch) {
    std::vector<std::string> faults;
    const auto inside = [&](qvp::Point p) {
        return p.x >= 0 && p.y >= 0 && p.x <= surface.width && p.y <= surface.height;
    };
    for (const qvp::DrawOp& op : ops) {
        if (op.kind == Kind::Text) {
            const qvp::Size extent = textExtent(op, dotsPerInch);
            if (!inside(op.from) ||
                !inside({op.from.x + extent.width, op.from.y + extent.height})) {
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

TEST_F(ComparePictures, OnePlotOfEachKindWithNineteenFocalGroupsFitsWindowAndPage) {
    const int32_t numGroups = 20;
    const std::vector<std::string> groups = analysedGroups(numGroups);
    openCompare(groups);
    acceptLabels();
    choose("Options").click("NextCompOK");
    ui.expectForm("NewCompItemOp").menu("Next");
    ui.expectForm("NewCompItemOp").menu("Print");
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

    const std::vector<std::vector<qvp::DrawOp>> plots = windowPlots();
    ASSERT_GE(plots.size(), 6u);
    const qvp::Size window = ui.windowRecording("QuorvaneMain").size();
    const qvp::Recording& printer = *ui.printerRecordings().front();
    ASSERT_EQ(printer.pageCount(), 1);
    const std::vector<qvp::DrawOp> page = printer.page(0);

    EXPECT_TRUE(hasText(plots[1], "Standard Error"));
    EXPECT_EQ(outside(plots[1], window, screenDotsPerInch), std::vector<std::string>{});
    EXPECT_EQ(outside(page, printer.size(), printerDotsPerInch), std::vector<std::string>{});

    render(plots[1], window, "compare_options");
    render(page, printer.size(), "compare_options_printed");
    render(plots[3], window, "compare_items");
    render(plots[4], window, "compare_densities");
    render(plots[5], window, "compare_scores");
}

} // namespace
