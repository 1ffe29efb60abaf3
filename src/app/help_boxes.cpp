/*
 * Builds the help boxes' resources, one for each help topic. The About Quorvane box has a picture,
 * a title, a version label and a text. Each step box has an OK button and a word-wrapped text
 * label. makeResources lays them out in a fixed order. helpBoxResource builds them once and
 * indexes them by the topic's value. HelpBox opens the box for a topic and closes it with result 1
 * when OK is clicked.
 */
#include "app/help_boxes.h"

#include "platform/resource_builders.h"

#include <array>

namespace {

using qvp::ButtonRole;
using qvp::ControlKind;
using qvp::ControlResource;
using qvp::FormResource;
using qvp::Rect;

// Each text is one paragraph; the comments label wraps it to fit its rectangle.
const char* const aboutQuorvaneText =
    "Quorvane analyzes the performance of a test or scale that has been given to a sample of "
    "examinees or subjects.  It provides graphical summaries of the quality of each item and of "
    "the test as a whole.  It also writes numerical summaries to files.  The data come from a "
    "multiple choice test or from a scale.  A scale is a set of items, each having a number of "
    "options among which the subject chooses.  Each option has a numerical weight.  A multiple "
    "choice is simply a scale in which the correct answer to an item has a weight of one and all "
    "other options have a weight of zero.  Quorvane assumes that the test or scale is designed "
    "to measure essentially one trait or characteristic of the subjects.";

const char* const aboutNewText =
    "The New step sets up data for analysis.  The data have already been set up as a text or "
    "ASCII file with an extension of either .dat or .txt.  Quorvane assumes as a default that "
    "the first line of the raw data file contains two values: the number of items and the "
    "numbers of characters of label for each subject's data.  The next line or lines contains a "
    "template for each subject's data.  The template is the data of a dummy subject, laid out "
    "exactly like the data of every subject.  If the data are form a multiple choice test, this "
    "key line contains the characters associated with correct answers.  Otherwise, the key line "
    "can use any characters that are actually used for option choices.  Subsequent lines are "
    "the data for each subject.  The New step has other ways to input the data, and presents "
    "two dialog boxes to guide you through the set-up.";

const char* const aboutEditText =
    "The Edit step allows you to change aspects of items and of options after you have set up "
    "the data, or after you have analyzed the data.  For example, the numerical weights "
    "associated with scale options can be changed, as can the options designated as correct for "
    "a multiple choice item.";

const char* const aboutAnalyzeText =
    "The Analyze step takes the file created in the New step, having an extension .qv, and "
    "carries out various analyses to prepare for the display of the results in the Display "
    "step.  The main analysis estimates, for each option, the relation between the probability "
    "of choosing it and a measure of what the test or scale assesses, called the option "
    "characteristic curve.  The curves are estimated by a nonparametric smoothing technique.  "
    "How smooth they are is controlled by a smoothing parameter.  Quorvane proposes a value for "
    "this parameter, which you may change.  Other aspects of the analysis are controlled in the "
    "dialog box of this step.  Numerical results are also output to files with extensions .prb "
    "and .out.  These results may be used by other programs, such as statistical analysis and "
    "plotting software.";

const char* const aboutScoreText =
    "The Score step computes test or scale scores for each examinee, and outputs these to a "
    "file with the extension .scr.  The conventional score, the sum of the item scores, is "
    "computed.  Quorvane also computes an estimate that is usually more accurate, because it "
    "uses the information in each subject's data more efficiently.  For multiple choice tests, "
    "it considers whether the wrong answers chosen show partial knowledge that should be "
    "credited.";

const char* const aboutDisplayText =
    "In the Display step Quorvane offers a variety of graphs indicating the performance or "
    "quality of items and options within items.  It also produces plots that summarize "
    "characteristics of the test or scale as a whole.  These graphs may be printed as desired, "
    "but Quorvane is designed to make this Display so convenient that you may just prefer to "
    "re-display these results any time you want to revisit them.";

const char* const aboutPlotFileText =
    "The PlotFile step sets up the graphs of the Display step for printing in the PostScript "
    "language.  But a PostScript file is not set up directly; instead an intermediate text or "
    "ASCII file is created with the .qvw extension that can be easily customized using an "
    "editor.  This gives you flexibility in producing the final plot.  See the Quorvane manual "
    "for details concerning this intermediate plotting language.  While the graphs of the "
    "Display step can be plotted one at a time, the PlotFile step sets up the plotting of all "
    "the graphs at the same time.";

const char* const aboutCompareText =
    "In the Compare step Quorvane produces plots and numerical results that indicate whether "
    "two or more groups of subjects respond to options and items differently.  If they do, the "
    "item is said to exhibit differential item functioning, or DIF for short.  This is usually "
    "considered undesirable.  For example, if males and females show different types of "
    "responding, this may mean that the test is biased for or against one of these groups.";

const char* const aboutSettingsText =
    "In the Settings step you can change characteristics of either the displayed or printed "
    "plots.  You can control the font and its size, the dimensions of the graph, and other "
    "graph properties.";

// Every box uses this button, id 101 and name cb_OK, the name HelpBox connects its click to. The
// button takes both the default and the cancel role.
ControlResource okButton(int x, int y) {
    return qvp::button(101, "cb_OK", {x, y, 53, 15}, "OK", ButtonRole::DefaultAndCancel);
}

// The label's id differs between boxes: 102 in step boxes, 105 in the About box.
ControlResource commentsLabel(int id, Rect rect, const char* text) {
    return {.id = id,
            .kind = ControlKind::Label,
            .name = "label_Comments",
            .rect = rect,
            .text = text,
            .wordWrap = true};
}

// Layout of one step box: its size, where the OK button sits, and the rectangle and text of its
// label.
struct StepBox {
    const char* name;
    const char* caption;
    int width;
    int height;
    // Top-left corner of the 53 by 15 OK button.
    qvp::Point okAt;
    // The label's rectangle within the box, which the text wraps inside.
    Rect comments;
    const char* text;
};

// A step box has just two controls, the OK button and the label with id 102, and its caption is
// the box's title.
FormResource stepBoxResource(const StepBox& box) {
    return {
        .name = box.name,
        .caption = box.caption,
        .rect = {0, 0, box.width, box.height},
        .controls = {okButton(box.okAt.x, box.okAt.y), commentsLabel(102, box.comments, box.text)}};
}

// The About box has its own layout, with more controls than a step box. A 64 by 64 picture box
// sits at the top left and a bold title label beside it. A version label and the text label with
// id 105 lie below them, and OK sits underneath.
FormResource quorvaneBoxResource() {
    return {.name = "AboutQuorvaneBox",
            .caption = "About Quorvane",
            .rect = {0, 0, 387, 148},
            .controls = {okButton(150, 115),
                         {.id = 102,
                          .kind = ControlKind::PictureBox,
                          .name = "pictb_Product",
                          .rect = {5, 5, 64, 64}},
                         {.id = 103,
                          .kind = ControlKind::Label,
                          .name = "label_Quorvane",
                          .rect = {150, 15, 55, 10},
                          .text = "Quorvane",
                          .font = "12.MS Sans Serif.Bold"},
                         {.id = 104,
                          .kind = ControlKind::Label,
                          .name = "label_Version",
                          .rect = {145, 30, 90, 10},
                          .text = "Version of July 2001"},
                         commentsLabel(105, {5, 40, 375, 70}, aboutQuorvaneText)}};
}

// The position of each box here is its HelpTopic's value, because helpBoxResource indexes the
// array by that value. The About box comes first, and a new topic must take the same place here as
// in HelpTopic.
std::array<FormResource, helpTopicCount> makeResources() {
    // Step boxes differ only in size, OK position and label rectangle; the label spans nearly the
    // whole width of its box.
    return {
        quorvaneBoxResource(),
        stepBoxResource({"AboutNewBox",
                         "About the New step",
                         399,
                         147,
                         {165, 110},
                         {5, 5, 386, 99},
                         aboutNewText}),
        stepBoxResource({"AboutEditBox",
                         "About the Edit step",
                         383,
                         147,
                         {150, 110},
                         {5, 5, 370, 99},
                         aboutEditText}),
        stepBoxResource({"AboutAnalyzeBox",
                         "About the Analyze step",
                         395,
                         140,
                         {165, 110},
                         {5, 5, 386, 99},
                         aboutAnalyzeText}),
        stepBoxResource({"AboutScoreBox",
                         "About the Score step",
                         365,
                         134,
                         {160, 110},
                         {5, 5, 356, 99},
                         aboutScoreText}),
        stepBoxResource({"AboutDisplayBox",
                         "About the Display step",
                         349,
                         135,
                         {145, 113},
                         {5, 5, 336, 99},
                         aboutDisplayText}),
        stepBoxResource({"AboutPlotFileBox",
                         "About the PlotFile step",
                         333,
                         134,
                         {150, 105},
                         {0, 5, 330, 95},
                         aboutPlotFileText}),
        stepBoxResource({"AboutCompareBox",
                         "About the Compare step",
                         329,
                         135,
                         {107, 113},
                         {5, 5, 320, 99},
                         aboutCompareText}),
        stepBoxResource({"AboutSettingsBox",
                         "About the Settings step",
                         357,
                         138,
                         {160, 110},
                         {5, 0, 346, 104},
                         aboutSettingsText}),
    };
}

} // namespace

// The resources live in a function-local static, built on the first call; every later call returns
// a reference to the same entry.
const qvp::FormResource& helpBoxResource(HelpTopic topic) {
    static const std::array<FormResource, helpTopicCount> resources = makeResources();
    // The topic's value must lie below helpTopicCount to fall within the array.
    return resources[static_cast<std::size_t>(topic)];
}

// The form is built from the topic's resource, and OK's click is connected by the button's name.
HelpBox::HelpBox(HelpTopic topic) : Form(helpBoxResource(topic)) {
    connectClick("cb_OK", &HelpBox::cb_OK_Click);
}

void HelpBox::cb_OK_Click() {
    // Closes the box with result 1; OK is the only control connected to an action.
    endDialog(1);
}
