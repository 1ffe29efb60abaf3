/*
 * Tests the Analysis Options dialog that the Analyze step opens. SetUp builds a project before
 * each test. Each test opens the step, queues the dialog's clicks, typing and checks through
 * options(), and queues the answers to any message box through ui. Only then does it call run(),
 * which plays the queued script, so checks on stored results come after run().
 */
#include "step_test_support.h"

namespace {

class AnalysisOptionsDialog : public StepTest {
protected:
    void SetUp() override {
        StepTest::SetUp();
        makeProject();
    }
};

TEST_F(AnalysisOptionsDialog, HelpShowsItsTextAndLeavesTheFormOpen) {
    openAnalyze();
    // The text typed after Help is clicked is read back before Cancel, which shows the form is
    // still open once the Help box is dismissed.
    options().click("cb_Help").type("NvalBox", "61").expectText("NvalBox", "61").click("cb_Cancel");
    ui.expectMessage("Help")
        .expectText(analyseFormHelpText)
        .expectIcon(MessageIcon::Information)
        .expectButtons(MessageButtons::Ok)
        .press(MessageResult::Ok);
    run();
    const std::string help = analyseFormHelpText;
    std::size_t paragraphs = 1;
    // Paragraphs are counted as one plus each "\n\n" found. The search resumes two characters on,
    // so "a\n\nb" counts 2 and a run of three line ends counts as one break.
    for (std::size_t at = help.find("\n\n"); at != std::string::npos;
         at = help.find("\n\n", at + 2)) {
        ++paragraphs;
    }
    EXPECT_EQ(paragraphs, 7u);
    EXPECT_NE(help.back(), '\n');
}

TEST_F(AnalysisOptionsDialog, OpensWithTheSuggestionsAndUncheckedBoxesEveryTime) {
    openAnalyze();
    options()
        .type("NvalBox", "77")
        .type("HBox", "0.9")
        .check("InputCheck", true)
        .check("RestCheck", true)
        .check("MonotoneCheck", true)
        .escape();
    // The reopened dialog must show the suggested values and cleared boxes again, not the 77 and
    // the ticks left by the Escape before it.
    openAnalyze();
    options()
        .expectText("NvalBox", "51")
        .expectText("HBox", "0.35")
        .expectText("SNLowerLimit", "-2.5")
        .expectText("SNUpperLimit", "2.5")
        .expectChecked("InputCheck", false)
        .expectChecked("RestCheck", false)
        .expectChecked("MonotoneCheck", false)
        .click("cb_Cancel");
    run();
    const qvp::FormSnapshot opened = ui.lastOpening("AnalyseForm");
    EXPECT_EQ(opened.caption, "Analysis Options");
}

TEST_F(AnalysisOptionsDialog, NumberBoxTakesAtMostThreeDigits) {
    openAnalyze();
    // Letters and signs are dropped and the count is cut to three digits, so "5a-1x9" becomes
    // "519" and "1234" becomes "123". The smoothing box cuts "0.123456" to "0.1234".
    options()
        .type("NvalBox", "5a-1x9")
        .expectText("NvalBox", "519")
        .type("NvalBox", "1234")
        .expectText("NvalBox", "123")
        .type("HBox", "0.123456")
        .expectText("HBox", "0.1234")
        .click("cb_Cancel");
    run();
}

TEST_F(AnalysisOptionsDialog, CloseBoxGoesOnWithTheValuesShown) {
    openAnalyze();
    options().type("NvalBox", "77").check("RestCheck", true).closeBox();
    expectAnalyzeFinished();
    run();
    // The stored point count is the suggested 51, not the 77 that was typed before the close box.
    EXPECT_EQ(readScale().numEvalPoints, 51);
}

TEST_F(AnalysisOptionsDialog, EnterIsOk) {
    openAnalyze();
    options().type("NvalBox", "31").enter();
    expectAnalyzeFinished();
    run();
    // The 31 typed before Enter is what the project stores, just as OK would store it.
    EXPECT_EQ(readScale().numEvalPoints, 31);
}

} // namespace
