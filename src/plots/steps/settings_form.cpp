/*
 * Builds the Settings form: three columns of five masked boxes, for the screen, printer and plot
 * command file, plus two font boxes, each box tied to a string member by boxMembers. The step
 * calls showLayouts to turn the three pagespecs into texts and then creates the form. formCreated
 * copies every member into its box, and OK copies every box back. storeLayouts then parses the
 * texts into the layouts. Cancel copies nothing, so the members keep the texts showLayouts made.
 */
#include "plots/steps/settings_form.h"

#include "platform/controls.h"
#include "platform/resource_builders.h"
#include "project/number_text.h"

using qvp::button;
using qvp::ButtonRole;
using qvp::ControlKind;
using qvp::ControlResource;
using qvp::FormResource;
using qvp::label;
using qvp::TextBox;

namespace {

// Every masked box allows five characters, matching the five-place masks it is given.
ControlResource maskedBox(int id, const char* name, qvp::Rect rect, const char* mask) {
    return {.id = id,
            .kind = ControlKind::MaskedTextBox,
            .name = name,
            .rect = rect,
            .maxLength = 5,
            .mask = mask};
}

// Exact for every 32-bit value, so that storing the shown texts again changes nothing.
LayoutTexts layoutTexts(const pagespec& layout) {
    const auto [originX, originY] = layout.getOrigin();
    return {.charHeight = std::to_string(layout.getCharHeight()),
            .plotWidth = std::to_string(layout.getPlotWidth()),
            .plotHeight = std::to_string(layout.getPlotHeight()),
            .originX = std::to_string(originX),
            .originY = std::to_string(originY)};
}

void storeLayoutTexts(const LayoutTexts& texts, pagespec& layout) {
    // Each text goes through textToInt, and the two origin values go in together as one pair.
    layout.setCharHeight(textToInt(texts.charHeight));
    layout.setPlotWidth(textToInt(texts.plotWidth));
    layout.setPlotHeight(textToInt(texts.plotHeight));
    layout.setOrigin({textToInt(texts.originX), textToInt(texts.originY)});
}

} // namespace

const FormResource& setFormResource() {
    // Built on the first call. Ids run from 101 to 140 without gaps. The three number columns
    // share the same five rows at y 25 to 85, and the two font boxes sit under the first two
    // columns.
    static const FormResource resource{
        .name = "SetForm",
        .caption = "Settings for Graphics Parameters",
        .rect = {0, 0, 355, 178},
        .controls = {
            button(101, "cb_OK", {80, 140, 53, 14}, "OK", ButtonRole::Default),
            button(102, "cb_Cancel", {139, 140, 53, 14}, "Cancel", ButtonRole::Cancel),
            button(103, "cb_Help", {195, 140, 53, 14}, "Help"),
            maskedBox(104, "ChiteDText", {15, 25, 30, 13}, "#####"),
            maskedBox(105, "PwideDText", {15, 40, 32, 12}, "#####"),
            maskedBox(106, "PhiteDText", {15, 55, 32, 13}, "#####"),
            maskedBox(107, "CornerXDText", {15, 70, 32, 12}, "#####"),
            maskedBox(108, "CornerYDText", {15, 85, 32, 12}, "#####"),
            label(109, "ChiteDLabel", {55, 25, 55, 8}, "Character height"),
            label(110, "PwideDLabel", {55, 40, 50, 8}, "Plot width"),
            label(111, "PhiteDLabel", {55, 55, 60, 10}, "Plot height"),
            label(112, "CornerXDLabel", {55, 70, 60, 8}, "X for plot origin"),
            label(113, "CornerYDLabel", {55, 85, 55, 8}, "Y for plot origin"),
            label(114, "DisplayLabel", {15, 10, 96, 8}, "Graphics settings for screen"),
            maskedBox(115, "ChitePText", {125, 25, 32, 13}, "#####"),
            maskedBox(116, "PwidePText", {125, 40, 32, 12}, "#####"),
            maskedBox(117, "PhitePText", {125, 55, 30, 10}, "#####"),
            maskedBox(118, "CornerXPText", {125, 70, 32, 13}, "#####"),
            maskedBox(119, "CornerYPText", {125, 85, 32, 12}, "#####"),
            label(120, "ChitePLabel", {165, 25, 55, 8}, "Character height"),
            label(121, "PwidePLabel", {165, 40, 56, 8}, "Plot width"),
            label(122, "PhitePLabel", {165, 55, 50, 8}, "Plot height"),
            label(123, "CornerXPLabel", {165, 70, 60, 10}, "X for plot origin"),
            label(124, "CornerYPLabel", {165, 85, 56, 8}, "Y for plot origin"),
            label(125, "PlotLabel", {125, 10, 100, 8}, "Graphics settings for plotter"),
            maskedBox(126, "ChiteWText", {235, 25, 32, 13}, "###.#"),
            maskedBox(127, "PwideWText", {235, 40, 32, 12}, "###.#"),
            maskedBox(128, "PhiteWText", {235, 55, 32, 11}, "###.#"),
            maskedBox(129, "CornerXWText", {235, 70, 32, 12}, "#####"),
            maskedBox(130, "CornerYWText", {235, 85, 32, 12}, "#####"),
            label(131, "ChiteWLabel", {275, 25, 55, 8}, "Character height"),
            label(132, "PwideWLaben", {275, 40, 55, 8}, "Plot width"),
            label(133, "PhiteWLabel", {275, 55, 55, 8}, "Plot height"),
            label(134, "CornerXWLabel", {275, 70, 55, 8}, "X for plot origin"),
            label(135, "CornerYWLabel", {275, 85, 55, 8}, "Y for plot origin"),
            label(136, "PostScriptText", {235, 10, 105, 8}, "Graphics settings for PostScript"),
            qvp::textBox(137, "FONTDSPText", {15, 110, 95, 15}, 0),
            label(138, "FONTDSPLabel", {15, 100, 96, 10}, "Font for Screen Display"),
            qvp::textBox(139, "FONTPRTText", {125, 110, 100, 15}, 0),
            label(140, "FONTPRTLabel", {125, 100, 100, 10}, "Font for Printer"),
        }};
    return resource;
}

// Only OK and Cancel are connected to handlers here.
SetForm::SetForm() {
    connectClick("cb_OK", &SetForm::cb_OK_Click);
    connectClick("cb_Cancel", &SetForm::cb_Cancel_Click);
}

void SetForm::showLayouts(const pagespec& screen, const pagespec& printer,
                          const pagespec& plotFile) {
    // Each call overwrites all the member texts, so the form opens on the current layouts and not
    // on earlier typing.
    screenTexts = layoutTexts(screen);
    printerTexts = layoutTexts(printer);
    plotFileTexts = layoutTexts(plotFile);
    // The plot command file's font has no box, so it is neither shown here nor written back.
    screenFontText = screen.getFont();
    printerFontText = printer.getFont();
}

void SetForm::storeLayouts(pagespec& screen, pagespec& printer, pagespec& plotFile) const {
    storeLayoutTexts(screenTexts, screen);
    storeLayoutTexts(printerTexts, printer);
    storeLayoutTexts(plotFileTexts, plotFile);
    // The plot command file layout keeps its font untouched.
    screen.setFont(screenFontText);
    printer.setFont(printerFontText);
}

// Fifteen layout boxes plus the two fonts make the 17 entries. The pointers aim at this form's own
// members. The names must match the resource names exactly, because control<TextBox> looks each
// box up by name. formCreated and cb_OK_Click both use this table, so a box added here is both
// shown and read back.
std::array<std::pair<const char*, std::string*>, 17> SetForm::boxMembers() {
    return {{
        {"ChiteDText", &screenTexts.charHeight},
        {"PwideDText", &screenTexts.plotWidth},
        {"PhiteDText", &screenTexts.plotHeight},
        {"CornerXDText", &screenTexts.originX},
        {"CornerYDText", &screenTexts.originY},
        {"ChitePText", &printerTexts.charHeight},
        {"PwidePText", &printerTexts.plotWidth},
        {"PhitePText", &printerTexts.plotHeight},
        {"CornerXPText", &printerTexts.originX},
        {"CornerYPText", &printerTexts.originY},
        {"ChiteWText", &plotFileTexts.charHeight},
        {"PwideWText", &plotFileTexts.plotWidth},
        {"PhiteWText", &plotFileTexts.plotHeight},
        {"CornerXWText", &plotFileTexts.originX},
        {"CornerYWText", &plotFileTexts.originY},
        {"FONTDSPText", &screenFontText},
        {"FONTPRTText", &printerFontText},
    }};
}

void SetForm::formCreated() {
    // Puts each member's text into its box when the form opens.
    for (const auto& [box, member] : boxMembers()) {
        control<TextBox>(box).setText(*member);
    }
}

// The boxes are read after endDialog, within the same click. This handler is the only place where
// typed texts reach the members.
void SetForm::cb_OK_Click() {
    endDialog(1);
    for (const auto& [box, member] : boxMembers()) {
        *member = control<TextBox>(box).text();
    }
}

// Cancel copies nothing back. storeLayouts then rewrites the texts showLayouts built, and because
// layoutTexts is exact, the layouts keep their values.
void SetForm::cb_Cancel_Click() {
    endDialog(1);
}
