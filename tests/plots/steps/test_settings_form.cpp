/*
 * Runs the Settings form against three page layouts and checks what it shows and stores. Each test
 * scripts the form first. runSettings then fills the boxes from the screen, printer and plot-file
 * layouts, opens the form and stores the boxes back. It does this in that order even after Cancel,
 * so the form itself must decide whether anything changes. The fixture's values include a font
 * with trailing spaces, a zero, a negative and a nine-digit number.
 */
#include "plots/steps/settings_form.h"

#include "platform/scripted/scripted_platform.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

using qvp::FormScript;

namespace {

// Plain values of a pagespec. The defaulted == and the operator<< below let EXPECT_EQ compare
// whole layouts and print them when they differ.
struct Layout {
    int32_t charHeight;
    int32_t plotWidth;
    int32_t plotHeight;
    int32_t originX;
    int32_t originY;
    std::string font;
    friend bool operator==(const Layout&, const Layout&) = default;
};

std::ostream& operator<<(std::ostream& out, const Layout& layout) {
    // The font is quoted so that trailing spaces, as in the screen font, are visible in a failure.
    return out << layout.charHeight << " " << layout.plotWidth << " " << layout.plotHeight << " "
               << layout.originX << " " << layout.originY << " \"" << layout.font << "\"";
}

pagespec makeLayout(const Layout& values) {
    pagespec layout;
    layout.setCharHeight(values.charHeight);
    layout.setPlotWidth(values.plotWidth);
    layout.setPlotHeight(values.plotHeight);
    layout.setOrigin({values.originX, values.originY});
    layout.setFont(values.font);
    return layout;
}

Layout valuesOf(const pagespec& layout) {
    const auto [x, y] = layout.getOrigin();
    return {layout.getCharHeight(), layout.getPlotWidth(), layout.getPlotHeight(), x, y,
            layout.getFont()};
}

// The three layouts of a run, as the Settings step shows and stores them.
class SettingsForm : public ::testing::Test {
protected:
    qvp::ScriptedPlatform ui;
    qvp::PlatformScope scope{ui};
    SetForm form;

    // The screen font ends in spaces, which must be shown whole.
    const Layout screenValues{5, 350, 250, 60, 110, "5.Courier          "};
    const Layout printerValues{0, 4000, 3000, -5, 123456789, "10.Courier New"};
    // The plot command file's page sizes are more than "###.#" could type.
    const Layout plotFileValues{150, 8500, 11000, 1000, 2000, "12.Times-Roman"};
    pagespec screen = makeLayout(screenValues);
    pagespec printer = makeLayout(printerValues);
    pagespec plotFile = makeLayout(plotFileValues);

    // Each test must use up its whole script, or TearDown fails and prints the transcript.
    void TearDown() override { EXPECT_TRUE(ui.done()) << ui.transcriptText(); }

    void runSettings() {
        form.showLayouts(screen, printer, plotFile);
        // create runs the scripted form with no parent, and storeLayouts follows even when the
        // form was cancelled.
        form.create(nullptr);
        form.storeLayouts(screen, printer, plotFile);
    }

    void expectUnchanged(const std::string& what) {
        EXPECT_EQ(valuesOf(screen), screenValues) << what;
        EXPECT_EQ(valuesOf(printer), printerValues) << what;
        EXPECT_EQ(valuesOf(plotFile), plotFileValues) << what;
    }
};

TEST_F(SettingsForm, ShowsEveryValueWholeAndOkStoresTheSameAgain) {
    // Help is clicked before OK and does not close the form. The plot-file font has no box among
    // the values shown.
    ui.expectForm("SetForm")
        .expectText("ChiteDText", "5")
        .expectText("PwideDText", "350")
        .expectText("PhiteDText", "250")
        .expectText("CornerXDText", "60")
        .expectText("CornerYDText", "110")
        .expectText("FONTDSPText", "5.Courier          ")
        .expectText("ChitePText", "0")
        .expectText("PwidePText", "4000")
        .expectText("PhitePText", "3000")
        .expectText("CornerXPText", "-5")
        .expectText("CornerYPText", "123456789")
        .expectText("FONTPRTText", "10.Courier New")
        .expectText("ChiteWText", "150")
        .expectText("PwideWText", "8500")
        .expectText("PhiteWText", "11000")
        .expectText("CornerXWText", "1000")
        .expectText("CornerYWText", "2000")
        .click("cb_Help")
        .click("cb_OK");
    runSettings();
    expectUnchanged("OK");
    const qvp::FormSnapshot opened = ui.lastOpening("SetForm");
    EXPECT_EQ(opened.caption, "Settings for Graphics Parameters");
    EXPECT_EQ(opened.controls.size(), 40u);
}

TEST_F(SettingsForm, CancelAndTheCloseBoxChangeNothing) {
    struct Case {
        const char* name;
        std::function<void(FormScript&)> end;
    };
    const Case cases[] = {
        {"Cancel", [](FormScript& s) { s.click("cb_Cancel"); }},
        {"Esc", [](FormScript& s) { s.escape(); }},
        {"the close box", [](FormScript& s) { s.closeBox(); }},
    };
    // The same form and layouts serve all three cases, so each case must leave them as they
    // started for the next.
    for (const Case& c : cases) {
        FormScript& script = ui.expectForm("SetForm")
                                 .type("ChiteDText", "9")
                                 .type("PwideWText", "12.5")
                                 .type("FONTPRTText", "8.Arial");
        c.end(script);
        runSettings();
        expectUnchanged(c.name);
    }
}

TEST_F(SettingsForm, EveryBoxStoresIntoItsOwnValue) {
    // Enter acts as OK here. No box takes the plot-file font, so it keeps its value.
    ui.expectForm("SetForm")
        .type("ChiteDText", "1")
        .type("PwideDText", "2")
        .type("PhiteDText", "3")
        .type("CornerXDText", "4")
        .type("CornerYDText", "5")
        .type("FONTDSPText", "6.Screen")
        .type("ChitePText", "7")
        .type("PwidePText", "8")
        .type("PhitePText", "9")
        .type("CornerXPText", "10")
        .type("CornerYPText", "11")
        .type("FONTPRTText", "12.Printer")
        .type("ChiteWText", "13")
        .type("PwideWText", "14")
        .type("PhiteWText", "15")
        .type("CornerXWText", "16")
        .type("CornerYWText", "17")
        .enter();
    runSettings();
    EXPECT_EQ(valuesOf(screen), (Layout{1, 2, 3, 4, 5, "6.Screen"}));
    EXPECT_EQ(valuesOf(printer), (Layout{7, 8, 9, 10, 11, "12.Printer"}));
    EXPECT_EQ(valuesOf(plotFile), (Layout{13, 14, 15, 16, 17, plotFileValues.font}));

    // The next showing starts from what was stored.
    ui.expectForm("SetForm")
        .expectText("ChiteDText", "1")
        .expectText("FONTPRTText", "12.Printer")
        .expectText("CornerYWText", "17")
        .click("cb_Cancel");
    runSettings();
    EXPECT_EQ(valuesOf(printer), (Layout{7, 8, 9, 10, 11, "12.Printer"}));
}

TEST_F(SettingsForm, TypedNumbersAreMaskedAndReadUpToTheirDigits) {
    struct Case {
        const char* box;
        const char* typed;
        const char* taken;
        std::function<int32_t()> stored;
        int32_t value;
    };
    // Boxes read the number up to its digits: 12.5 stores 12, and .5 or an empty box stores 0. The
    // mask drops what does not fit. ChiteWText typed 1234.56 keeps 123.5, refusing the fourth
    // digit and the second decimal. ChiteDText keeps only digits, so -12.5x becomes 125.
    // CornerXPText keeps at most five digits.
    const Case cases[] = {
        {"PwideWText", "12.5", "12.5", [this] { return plotFile.getPlotWidth(); }, 12},
        {"ChiteWText", "1234.56", "123.5", [this] { return plotFile.getCharHeight(); }, 123},
        {"PhiteWText", ".5", ".5", [this] { return plotFile.getPlotHeight(); }, 0},
        {"PwideDText", "", "", [this] { return screen.getPlotWidth(); }, 0},
        {"PhitePText", "0", "0", [this] { return printer.getPlotHeight(); }, 0},
        {"ChiteDText", "-12.5x", "125", [this] { return screen.getCharHeight(); }, 125},
        {"CornerXPText", "1234567", "12345", [this] { return printer.getOrigin().first; }, 12345},
    };
    for (const Case& c : cases) {
        ui.expectForm("SetForm").type(c.box, c.typed).expectText(c.box, c.taken).click("cb_OK");
        runSettings();
        EXPECT_EQ(c.stored(), c.value) << c.box << " " << c.typed;
    }
}

} // namespace
