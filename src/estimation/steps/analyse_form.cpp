/*
 * Builds the analysis options dialog from its resource and moves its values between the controls
 * and public string and flag members. A caller writes the four texts, calls create, and afterwards
 * reads back the texts, the three flags and cancelled. formCreated copies the texts into the boxes
 * when the form appears. The OK handler copies the boxes and check boxes back out, while Cancel
 * only sets cancelled, so the members keep what the caller wrote. Nothing here checks the values.
 */
#include "estimation/steps/analyse_form.h"

#include "platform/controls.h"
#include "platform/resource_builders.h"

using qvp::button;
using qvp::ButtonRole;
using qvp::CheckBox;
using qvp::checkBox;
using qvp::ControlKind;
using qvp::FormResource;
using qvp::label;
using qvp::TextBox;
using qvp::textBox;

// Plain text with its own line breaks; the constructor assigns it to helpBox once.
const char* const analyseFormHelpText =
    "The display values are the discrete equally-spaced values of the\n"
    "independent variable at which curve values are calculated.  The default\n"
    "number of 51 is adequate for most purposes, but you can change this value\n"
    "to a maximum of 101.\n"
    "\n"
    "The smoothing parameter controls the smoothness of the estimated curves.\n"
    "Quorvane suggests a value computed from the number of subjects.  You may\n"
    "increase it slightly to obtain smoother curves, but values near one or much\n"
    "larger than the suggested value will make curves too flat to show important\n"
    "features.\n"
    "\n"
    "Quorvane begins by ranking subjects according to an estimate of their latent\n"
    "trait values.  By default the test scores are used for this purpose, but you\n"
    "can input another set of values by checking the Input Scores box.\n"
    "\n"
    "The rest score for a particular item is the test score computed without using.\n"
    "this item.  By default all items are used to compute the test score, but\n"
    "checking the Use Rest Scores box selects rest scores instead.  This can be\n"
    "useful for tests or scales with a small number of items.\n"
    "\n"
    "By default no restriction is imposed on the shape of curves.  Checking the\n"
    "box for monotonic curves makes the right answer curves of multiple choice\n"
    "items strictly increasing, or monotonic.\n"
    "\n"
    "Quorvane calculates lower and upper limits on the display values from the\n"
    "number of subjects, in standard normal units.  You may change these limits,\n"
    "but do not set limits so wide that there are no\n"
    "data values available to estimate curves at the extremes.\n"
    "\n"
    "Note:  The relationship between the standard normal trait and the expected\n"
    "test score must be strictly increasing.  If it is not, an error message will\n"
    "say so, and you should re-analyze the data with a larger smoothing parameter.\n"
    "If the problem persists, there may be an error in the set-up of\n"
    "your data information, or some other data-related problem.  Check your data.";

FormResource analyseFormResource() {
    // Each control's name is how connectClick and the handlers find it, so renaming one here needs
    // the same change there. NvalBox accepts at most three digits through its mask; whether the
    // number lies in the allowed range is left to the caller's check.
    return {.name = "AnalyseForm",
            .caption = "Analysis Options",
            .rect = {45, 94, 238, 124},
            .controls = {
                button(101, "cb_OK", {165, 5, 53, 14}, "OK", ButtonRole::Default),
                button(102, "cb_Cancel", {165, 25, 53, 14}, "Cancel", ButtonRole::Cancel),
                button(103, "cb_Help", {165, 45, 53, 13}, "Help"),
                label(104, "NvalLabel", {45, 10, 80, 10}, "Number of display values"),
                label(105, "HLabel", {45, 30, 70, 10}, "Smoothing parameter"),
                checkBox(106, "InputCheck", {15, 50, 55, 10}, "Input Scores"),
                {.id = 107,
                 .kind = ControlKind::MaskedTextBox,
                 .name = "NvalBox",
                 .rect = {15, 5, 20, 15},
                 .maxLength = 3,
                 .mask = "###"},
                label(108, "SNLimitLabel", {10, 95, 120, 10},
                      "Limits for standard normal trait values:"),
                label(109, "SNLowerLimitLabel", {140, 85, 25, 10}, "Lower"),
                label(110, "SNUpperLimitLabel", {175, 85, 30, 10}, "Upper"),
                textBox(111, "SNLowerLimit", {140, 95, 20, 15}, 6),
                textBox(112, "SNUpperLimit", {175, 95, 20, 15}, 6),
                textBox(113, "HBox", {15, 25, 20, 15}, 6),
                checkBox(114, "MonotoneCheck", {15, 65, 200, 11},
                         "Right answer option curves are forced to be monotonic"),
                checkBox(115, "RestCheck", {80, 50, 65, 10}, "Use Rest Scores"),
            }};
}

// Connects the three buttons to their handlers by control name and fills the help box, so Help
// works as soon as the form is shown.
AnalyseForm::AnalyseForm() {
    helpBox.caption = "Help";
    helpBox.text = analyseFormHelpText;
    connectClick("cb_OK", &AnalyseForm::cb_OK_Click);
    connectClick("cb_Cancel", &AnalyseForm::cb_Cancel_Click);
    connectClick("cb_Help", &AnalyseForm::cb_Help_Click);
}

// The four boxes show the texts the caller set before create. cancelled is cleared so that a form
// shown a second time does not report an earlier Cancel. The check boxes are not set from the flag
// members here.
void AnalyseForm::formCreated() {
    control<TextBox>("NvalBox").setText(displayValuesText);
    control<TextBox>("HBox").setText(smoothingText);
    control<TextBox>("SNLowerLimit").setText(lowerLimitText);
    control<TextBox>("SNUpperLimit").setText(upperLimitText);
    cancelled = false;
}

// Copies every box and check box into the members, replacing the caller's texts with what was
// typed, still unparsed.
void AnalyseForm::cb_OK_Click() {
    endDialog(1);
    displayValuesText = control<TextBox>("NvalBox").text();
    smoothingText = control<TextBox>("HBox").text();
    inputScores = control<CheckBox>("InputCheck").checked();
    restScores = control<CheckBox>("RestCheck").checked();
    monotone = control<CheckBox>("MonotoneCheck").checked();
    lowerLimitText = control<TextBox>("SNLowerLimit").text();
    upperLimitText = control<TextBox>("SNUpperLimit").text();
}

// Ends with the same code as OK, so callers tell the two apart only by cancelled; the members keep
// the texts the caller wrote.
void AnalyseForm::cb_Cancel_Click() {
    endDialog(1);
    cancelled = true;
}

// Shows the help text with this form as owner and leaves the dialog's values untouched.
void AnalyseForm::cb_Help_Click() {
    helpBox.show(this);
}
