/*
 * Checks the boxes the Help menu opens. Each test clicks a menu item, queues on the scripted `ui`
 * how the expected form is answered, and runs the message loop. It then reads the snapshot taken
 * when the box opened and the result left on the box the main form owns. The comment text is cut
 * into sentences by `sentences` and compared with the rows of `boxCases`, either in full or by
 * single quoted sentences.
 */
#include "support/main_form_fixture.h"

#include <vector>

namespace {

// Cuts only at a period followed by two spaces: the period stays with its sentence and the two
// spaces are dropped. For "A.  B.", `end` is 1, so "A." is pushed and `start` becomes 4, and then
// "B." is pushed as the rest. A period followed by a single space does not cut, so ".dat or .txt."
// stays inside one sentence.
std::vector<std::string> sentences(const std::string& text) {
    std::vector<std::string> found;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find(".  ", start)) != std::string::npos; start = end + 3)
        found.push_back(text.substr(start, end + 1 - start));
    // The piece after the last cut is always pushed, so an empty text gives one empty sentence and
    // a text ending in ".  " gives an empty last piece.
    found.push_back(text.substr(start));
    return found;
}

// One row per help topic. `sentenceCount` counts the pieces `sentences` yields. When `full` is
// set, `quoted` must equal the whole list in order; otherwise each quoted sentence only has to be
// one of the pieces.
struct BoxCase {
    HelpTopic topic;
    const char* form;
    const char* title;
    std::size_t sentenceCount;
    std::vector<std::string> quoted; // sentences given word for word; all of them when full
    bool full;
};

// Built once, on the first call, and shared by every test here. In every row with `full` set,
// `sentenceCount` equals the size of `quoted` (2, 3, 4 and 2), as the whole-list comparison needs.
const std::vector<BoxCase>& boxCases() {
    static const std::vector<BoxCase> cases{
        {HelpTopic::quorvane,
         "AboutQuorvaneBox",
         "About Quorvane",
         8,
         {"Each option has a numerical weight.",
          "A multiple choice is simply a scale in which the correct answer to an item has a "
          "weight of one and all other options have a weight of zero.",
          "Quorvane assumes that the test or scale is designed to measure essentially one trait "
          "or characteristic of the subjects."},
         false},
        {HelpTopic::newStep,
         "AboutNewBox",
         "About the New step",
         9,
         {"The data have already been set up as a text or ASCII file with an extension of either "
          ".dat or .txt.",
          "Quorvane assumes as a default that the first line of the raw data file contains two "
          "values: the number of items and the numbers of characters of label for each "
          "subject's data.",
          "The next line or lines contains a template for each subject's data.",
          "If the data are form a multiple choice test, this key line contains the characters "
          "associated with correct answers.",
          "Otherwise, the key line can use any characters that are actually used for option "
          "choices.",
          "Subsequent lines are the data for each subject."},
         false},
        {HelpTopic::editStep,
         "AboutEditBox",
         "About the Edit step",
         2,
         {"The Edit step allows you to change aspects of items and of options after you have set "
          "up the data, or after you have analyzed the data.",
          "For example, the numerical weights associated with scale options can be changed, as "
          "can the options designated as correct for a multiple choice item."},
         true},
        {HelpTopic::analyzeStep,
         "AboutAnalyzeBox",
         "About the Analyze step",
         8,
         {"The Analyze step takes the file created in the New step, having an extension .qv, and "
          "carries out various analyses to prepare for the display of the results in the "
          "Display step.",
          "Numerical results are also output to files with extensions .prb and .out."},
         false},
        {HelpTopic::scoreStep,
         "AboutScoreBox",
         "About the Score step",
         4,
         {"The Score step computes test or scale scores for each examinee, and outputs these to "
          "a file with the extension .scr."},
         false},
        {HelpTopic::displayStep,
         "AboutDisplayBox",
         "About the Display step",
         3,
         {"In the Display step Quorvane offers a variety of graphs indicating the performance or "
          "quality of items and options within items.",
          "It also produces plots that summarize characteristics of the test or scale as a "
          "whole.",
          "These graphs may be printed as desired, but Quorvane is designed to make this Display "
          "so convenient that you may just prefer to re-display these results any time you want "
          "to revisit them."},
         true},
        {HelpTopic::plotFileStep,
         "AboutPlotFileBox",
         "About the PlotFile step",
         5,
         {"But a PostScript file is not set up directly; instead an intermediate text or ASCII "
          "file is created with the .qvw extension that can be easily customized using an "
          "editor.",
          "See the Quorvane manual for details concerning this intermediate plotting language."},
         false},
        {HelpTopic::compareStep,
         "AboutCompareBox",
         "About the Compare step",
         4,
         {"In the Compare step Quorvane produces plots and numerical results that indicate "
          "whether two or more groups of subjects respond to options and items differently.",
          "If they do, the item is said to exhibit differential item functioning, or DIF for "
          "short.",
          "This is usually considered undesirable.",
          "For example, if males and females show different types of responding, this may mean "
          "that the test is biased for or against one of these groups."},
         true},
        {HelpTopic::settingsStep,
         "AboutSettingsBox",
         "About the Settings step",
         2,
         {"In the Settings step you can change characteristics of either the displayed or "
          "printed plots.",
          "You can control the font and its size, the dimensions of the graph, and other graph "
          "properties."},
         true},
    };
    return cases;
}

class HelpBoxes : public MainFormTest {};

TEST_F(HelpBoxes, EachMenuItemShowsItsBoxWithItsTitleAndText) {
    for (const BoxCase& c : boxCases()) {
        SCOPED_TRACE(c.form);
        // The menu id is the first help id plus the topic's enum value. The program-box test opens
        // that box with the first help id alone, so the quorvane topic must have the value 0 and
        // the topics must follow the popup's order.
        ui.clickMenu(mainMenu::firstHelpItem + static_cast<int>(c.topic));
        // The answer is queued before the loop runs. The box opens inside `runMessageLoop` and the
        // queued OK click ends it there.
        ui.expectForm(c.form).click("cb_OK");
        qvp::runMessageLoop();
        // Fails if any queued expectation was left unused.
        ui.verifyDone();

        // The snapshot is the one recorded when the box opened, so it can still be read after the
        // box has closed.
        qvp::FormSnapshot shown = ui.lastOpening(c.form);
        EXPECT_EQ(shown.caption, c.title);
        EXPECT_EQ(shown.control("cb_OK").text, "OK");
        const std::string& text = shown.control("label_Comments").text;
        std::vector<std::string> found = sentences(text);
        EXPECT_EQ(found.size(), c.sentenceCount) << text;
        if (c.full) {
            EXPECT_EQ(found, c.quoted);
        }
        // Even when a row is not full, each quoted sentence must match a whole piece. A quote that
        // the splitter would cut or join with its neighbour therefore fails.
        for (const std::string& sentence : c.quoted)
            EXPECT_NE(std::find(found.begin(), found.end(), sentence), found.end()) << sentence;
        // Clicking OK leaves 1 as the result on the box for that topic.
        EXPECT_EQ(main->helpBox(c.topic).result(), 1);
    }
}

TEST_F(HelpBoxes, ProgramBoxHasItsNameVersionAndAnEmptyPicture) {
    ui.clickMenu(mainMenu::firstHelpItem);
    ui.expectForm("AboutQuorvaneBox").enter();
    qvp::runMessageLoop();
    qvp::FormSnapshot shown = ui.lastOpening("AboutQuorvaneBox");
    EXPECT_EQ(shown.control("label_Quorvane").text, "Quorvane");
    EXPECT_EQ(shown.control("label_Version").text, "Version of July 2001");
    // Only the kind of the picture control is checked, not what it holds.
    EXPECT_EQ(shown.control("pictb_Product").kind, qvp::ControlKind::PictureBox);
    // The font is read from the form resource rather than the snapshot; the string joins size,
    // name and style with periods.
    EXPECT_EQ(helpBoxResource(HelpTopic::quorvane).findControl("label_Quorvane")->font,
              "12.MS Sans Serif.Bold");
}

TEST_F(HelpBoxes, EnterAndEscapeBothPressOkAndTheCloseBoxEndsWithoutIt) {
    struct Case {
        const char* how;
        int result;
    };
    // A result of 0 selects the close box. For the two cases with result 1, `how` decides between
    // Enter and Escape.
    for (const Case& c : {Case{"enter", 1}, Case{"escape", 1}, Case{"close box", 0}}) {
        SCOPED_TRACE(c.how);
        // Adding 7 reaches the eighth help item, the Compare box, in line with the topic order
        // used above.
        ui.clickMenu(mainMenu::firstHelpItem + 7);
        qvp::FormScript& script = ui.expectForm("AboutCompareBox");
        if (c.result == 0)
            script.closeBox();
        else if (std::string(c.how) == "enter")
            script.enter();
        else
            script.escape();
        qvp::runMessageLoop();
        ui.verifyDone();
        EXPECT_EQ(main->helpBox(HelpTopic::compareStep).result(), c.result);
    }
}

} // namespace
