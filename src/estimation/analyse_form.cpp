/*
 * Builds the Analysis Options dialog and handles its buttons. analyseFormResource lists every
 * control with its id, kind, name, rectangle and caption. AnalyseForm looks these controls up by
 * the same names: formCreated fills the four text boxes from the stored texts, and OK copies the
 * text boxes and check boxes back into the members. Cancel only marks the dialog cancelled, and
 * Help shows the help text. Renaming a control in the resource breaks both the lookups and the
 * click connections.
 */
#include "estimation/analyse_form.h"

#include "platform/controls.h"

#include <utility>

using qvp::ButtonRole;
using qvp::CheckBox;
using qvp::ControlKind;
using qvp::ControlResource;
using qvp::FormResource;
using qvp::Rect;
using qvp::TextBox;

namespace {

// Sets id, kind, name, rectangle and an optional caption; every other field keeps the default of
// ControlResource.
ControlResource control(int id, ControlKind kind, std::string name, Rect rect,
                        std::string text = {}) {
    ControlResource resource;
    resource.id = id;
    resource.kind = kind;
    resource.name = std::move(name);
    resource.rect = rect;
    resource.text = std::move(text);
    return resource;
}

// A plain text box that also caps the number of characters typed.
ControlResource textBox(int id, std::string name, Rect rect, int maxLength) {
    ControlResource resource = control(id, ControlKind::TextBox, std::move(name), rect);
    resource.maxLength = maxLength;
    return resource;
}

} // namespace

// Shown by the Help button through helpBox, set in the constructor.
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
    FormResource form;
    form.name = "AnalyseForm";
    form.caption = "Analysis Options";
    form.rect = {45, 94, 238, 124};
    form.controls.push_back(
        control(101, ControlKind::CommandButton, "cb_OK", {165, 5, 53, 14}, "OK"));
    // OK takes the default role and Cancel the cancel role; Help has none.
    form.controls.back().role = ButtonRole::Default;
    form.controls.push_back(
        control(102, ControlKind::CommandButton, "cb_Cancel", {165, 25, 53, 14}, "Cancel"));
    form.controls.back().role = ButtonRole::Cancel;
    form.controls.push_back(
        control(103, ControlKind::CommandButton, "cb_Help", {165, 45, 53, 13}, "Help"));
    form.controls.push_back(control(104, ControlKind::Label, "NvalLabel", {45, 10, 80, 10},
                                    "Number of display values"));
    form.controls.push_back(
        control(105, ControlKind::Label, "HLabel", {45, 30, 70, 10}, "Smoothing parameter"));
    form.controls.push_back(
        control(106, ControlKind::CheckBox, "InputCheck", {15, 50, 55, 10}, "Input Scores"));
    // With mask "###" and three characters at most, the box holds up to three characters, enough
    // for the maximum of 101 that the help text names.
    ControlResource displayValues =
        control(107, ControlKind::MaskedTextBox, "NvalBox", {15, 5, 20, 15});
    displayValues.mask = "###";
    displayValues.maxLength = 3;
    form.controls.push_back(displayValues);
    form.controls.push_back(control(108, ControlKind::Label, "SNLimitLabel", {10, 95, 120, 10},
                                    "Limits for standard normal trait values:"));
    form.controls.push_back(
        control(109, ControlKind::Label, "SNLowerLimitLabel", {140, 85, 25, 10}, "Lower"));
    form.controls.push_back(
        control(110, ControlKind::Label, "SNUpperLimitLabel", {175, 85, 30, 10}, "Upper"));
    // The two limit boxes and the smoothing box each take up to 6 characters.
    form.controls.push_back(textBox(111, "SNLowerLimit", {140, 95, 20, 15}, 6));
    form.controls.push_back(textBox(112, "SNUpperLimit", {175, 95, 20, 15}, 6));
    form.controls.push_back(textBox(113, "HBox", {15, 25, 20, 15}, 6));
    // This box is 200 units wide to hold its long caption.
    form.controls.push_back(control(114, ControlKind::CheckBox, "MonotoneCheck", {15, 65, 200, 11},
                                    "Right answer option curves are forced to be monotonic"));
    form.controls.push_back(
        control(115, ControlKind::CheckBox, "RestCheck", {80, 50, 65, 10}, "Use Rest Scores"));
    return form;
}

AnalyseForm::AnalyseForm() {
    helpBox.caption = "Help";
    helpBox.text = analyseFormHelpText;
    // Handlers are bound by control name, so these names must match those in analyseFormResource.
    connectClick("cb_OK", &AnalyseForm::cb_OK_Click);
    connectClick("cb_Cancel", &AnalyseForm::cb_Cancel_Click);
    connectClick("cb_Help", &AnalyseForm::cb_Help_Click);
}

void AnalyseForm::formCreated() {
    // Only the four text boxes are filled from the members; the check boxes are not set here.
    control<TextBox>("NvalBox").setText(displayValuesText);
    control<TextBox>("HBox").setText(smoothingText);
    control<TextBox>("SNLowerLimit").setText(lowerLimitText);
    control<TextBox>("SNUpperLimit").setText(upperLimitText);
    // Reset on every creation, so a form reused after a Cancel starts uncancelled.
    cancelled = false;
}

void AnalyseForm::cb_OK_Click() {
    // Ends the dialog with 1, then copies all three check boxes and all four text boxes into the
    // members. cancelled keeps the false set in formCreated.
    endDialog(1);
    displayValuesText = control<TextBox>("NvalBox").text();
    smoothingText = control<TextBox>("HBox").text();
    inputScores = control<CheckBox>("InputCheck").checked();
    restScores = control<CheckBox>("RestCheck").checked();
    monotone = control<CheckBox>("MonotoneCheck").checked();
    lowerLimitText = control<TextBox>("SNLowerLimit").text();
    upperLimitText = control<TextBox>("SNUpperLimit").text();
}

void AnalyseForm::cb_Cancel_Click() {
    // Cancel ends with the same result 1 as OK, so the caller tells them apart by cancelled. The
    // stored texts and flags stay as they were.
    endDialog(1);
    cancelled = true;
}

void AnalyseForm::cb_Help_Click() {
    // Shows the help box with this form passed as the argument.
    helpBox.show(this);
}
