/*
 * Defines the three principal component forms as resources built once, on first use, and the
 * dialog classes that their _Base constructors bind to them. PCDialog shows componentsText in its
 * masked box and reads it back on OK. EigenForm joins its five prepared lines into one rich text
 * box, and NextPC only waits for its button. formatEigenvalueLines builds EigenForm's lines from
 * the eigenvalues.
 */
#include "plots/steps/principal_component_dialogs.h"

#include "platform/controls.h"
#include "platform/resource_builders.h"
#include "project/format.h"

using qvp::button;
using qvp::ButtonRole;
using qvp::ControlKind;
using qvp::FormResource;
using qvp::label;
using qvp::TextBox;

const FormResource& pcDialogResource() {
    // The resource is built on the first call and the same object is returned after that. The
    // masked box takes at most two characters.
    static const FormResource resource{
        .name = "PCDialog",
        .rect = {469, 134, 149, 46},
        .controls = {
            {.id = 101,
             .kind = ControlKind::MaskedTextBox,
             .name = "NharmBox",
             .rect = {10, 10, 15, 12},
             .maxLength = 2,
             .mask = "##"},
            label(102, "PCDialogLabel", {30, 10, 105, 10}, "Number of Principal Components"),
            button(103, "PCDialogButton", {65, 25, 40, 14}, "OK", ButtonRole::DefaultAndCancel),
        }};
    return resource;
}

const FormResource& eigenFormResource() {
    static const FormResource resource{
        .name = "EigenForm",
        .caption = "First Five Eigenvalues and Percent Variances",
        .rect = {427, 131, 229, 99},
        .controls = {
            {.id = 101,
             .kind = ControlKind::RichTextBox,
             .name = "EigenText",
             .rect = {55, 5, 126, 70},
             .multiLine = true},
            button(102, "EigenButton", {100, 80, 40, 14}, "OK", ButtonRole::DefaultAndCancel),
        }};
    return resource;
}

const FormResource& nextPCResource() {
    static const FormResource resource{
        .name = "NextPC",
        .rect = {300, 30, 71, 62},
        .placement = qvp::Placement::AtParentClient,
        .controls = {
            qvp::textBox(101, "PCText", {15, 5, 40, 15}, 0, "Next Plot?"),
            button(102, "OKButton", {15, 30, 40, 14}, "OK", ButtonRole::DefaultAndCancel),
        }};
    return resource;
}

std::array<std::string, 5> formatEigenvalueLines(std::span<const float> eigenvalues) {
    // The sum runs in double and covers every eigenvalue, although only five are listed. For
    // example, eigenvalues {3, 1} give a total of 4, so the first line shows 75.0 percent and the
    // second 25.0.
    double sum = 0.0;
    for (float value : eigenvalues) {
        sum += value;
    }
    const auto total = static_cast<float>(sum);
    std::array<std::string, 5> lines;
    for (std::size_t k = 0; k < lines.size() && k < eigenvalues.size(); ++k) {
        // A zero total gives 0 percent instead of dividing by zero.
        const float percent = total == 0.0f ? 0.0f : eigenvalues[k] * 100.0f / total;
        lines[k] = std::to_string(k + 1) + "  " + formatFixed(eigenvalues[k], 5) + "  " +
                   formatFixed(percent, 1);
    }
    return lines;
}

PCDialog::PCDialog() {
    connectClick("PCDialogButton", &PCDialog::PCDialogButton_Click);
}

void PCDialog::formCreated() {
    // Shows the text the caller set before create; the display step presets it to 2.
    control<TextBox>("NharmBox").setText(componentsText);
}

void PCDialog::PCDialogButton_Click() {
    // Only this click copies the box back. Any other way of closing leaves componentsText as it
    // was set before create.
    componentsText = control<TextBox>("NharmBox").text();
    endDialog(1);
}

EigenForm::EigenForm() {
    connectClick("EigenButton", &EigenForm::EigenButton_Click);
}

void EigenForm::formCreated() {
    // The lines are joined with \r\n. Empty trailing lines still add their breaks, so two
    // eigenvalues leave the text ending in three of them.
    std::string text = eigenLines[0];
    for (std::size_t k = 1; k < eigenLines.size(); ++k) {
        text += "\r\n" + eigenLines[k];
    }
    control<TextBox>("EigenText").setText(text);
}

void EigenForm::EigenButton_Click() {
    endDialog(1);
}

NextPC::NextPC() {
    connectClick("OKButton", &NextPC::OKButton_Click);
}

void NextPC::OKButton_Click() {
    endDialog(1);
}
