#include "plots/drawing/principal_component_plot.h"

#include "support/analysed_project.h"
#include "support/test_files.h"

#include "platform/qt/render_recording.h"
#include "plots/core/axes.h"
#include "plots/core/principal_components.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

// The first two components of an analysed project over the expected score,
// the display variable a Display step starts with, drawn into
// build/tests/plots/pictures for a person to look at.
TEST(PrincipalComponentPicture, AnalysedProjectForAPersonToLookAt) {
    const TestFolder folder;
    const AnalysedProject project = buildAnalysedProject(
        folder.root, "exam", {.data = {.numSubjects = 1000, .numItems = 30, .numLabelChars = 4}});
    const int32_t n = project.scale.numEvalPoints;
    const CurvePrincipalComponents components =
        computeCurvePrincipalComponents(2, project.items, project.options, n);
    ASSERT_TRUE(components.computed);
    int32_t displayVariable = 1;
    TraitAxis axis;
    ASSERT_TRUE(setupTraitAxis(displayVariable, project.scale, n, axis));

    // The default screen layout at twice its size, as the Settings step can
    // set it, so that the labels and glyphs can be read.
    pagespec layout;
    layout.setCharHeight(10);
    layout.setPlotWidth(700);
    layout.setPlotHeight(500);
    layout.setOrigin({120, 220});
    layout.setFont("10.Courier");
    qvp::RecordingCanvas window({900, 850});
    window.fillBackground({0, 0, 900, 850});
    drawPrincipalComponentPlot(window, layout,
                               {project.scale.title1, project.scale.title2, 0, 1, axis.xValues,
                                project.items, project.options, components.scores});

    const std::filesystem::path folderOut =
        std::filesystem::path(QUORVANE_TEST_OUTPUT_DIR).parent_path() / "pictures";
    std::filesystem::create_directories(folderOut);
    const std::string path = (folderOut / "principal_components.png").string();
    std::filesystem::remove(path);
    std::string error;
    ASSERT_TRUE(qvp::renderRecordingToPng(window.recording(), path, error)) << error;
    EXPECT_TRUE(std::filesystem::exists(path));
}

} // namespace
