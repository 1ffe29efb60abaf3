/*
 * Runs the Settings step through the main menu in a folder holding three settings files and checks
 * the layouts the run keeps. SetUp writes the files and makes that folder current before the
 * program starts, so the run begins from them. Cases run in order on one program, so the changes
 * OK stores carry into the next showing. At the end the settings files must be byte for byte the
 * same as at the start.
 */
#include "support/program_fixture.h"
#include "support/test_files.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

namespace {

const char* const settingsFiles[] = {"QVdisplay.txt", "QVprint.txt", "QVpostscript.txt"};

// The Settings step through the main window's menu, in a folder that holds the three
// settings files the run starts from.
class SettingsStep : public ProgramTest {
protected:
    void SetUp() override {
        previousFolder = std::filesystem::current_path();
        // Each file gives a name, a character height, the plot height, the plot width, the origin
        // and the font. Here 260 then 420 show up as width 420 and height 260.
        writeFile(dir.file("QVdisplay.txt"), "Screen\n6\n260\n420\n90 140\n8.Courier\n");
        writeFile(dir.file("QVprint.txt"), "Printer\n50\n2700\n3600\n900 1500\n10.Courier\n");
        writeFile(dir.file("QVpostscript.txt"), "PostScript\n10\n8500\n11000\n72 72\n10.Times\n");
        // The folder changes before ProgramTest::SetUp so the program finds these files, and
        // changes back only after teardown.
        std::filesystem::current_path(dir.root);
        ProgramTest::SetUp();
    }
    void TearDown() override {
        ProgramTest::TearDown();
        std::filesystem::current_path(previousFolder);
    }

    void settings(const std::function<void(qvp::FormScript&)>& actions) {
        ui.clickMenu(mainMenu::settingsItem);
        actions(ui.expectForm("SetForm"));
        // Running the message loop lets the menu's step run and meet the scripted form before the
        // script is checked.
        qvp::runMessageLoop();
        ui.verifyDone();
    }

    static std::string layoutText(const pagespec& layout) {
        const auto [x, y] = layout.getOrigin();
        return std::to_string(layout.getCharHeight()) + " " +
               std::to_string(layout.getPlotWidth()) + " " +
               std::to_string(layout.getPlotHeight()) + " " + std::to_string(x) + " " +
               std::to_string(y) + " " + layout.getFont();
    }
    static std::string layoutsText() {
        const ProgramState& state = programState();
        return layoutText(state.screenPageSpec) + " | " + layoutText(state.printerPageSpec) +
               " | " + layoutText(state.postScriptPageSpec);
    }

    TestFolder dir;
    std::filesystem::path previousFolder;
};

TEST_F(SettingsStep, OkStoresForTheRunWhileCancelAndTheCloseBoxChangeNothing) {
    std::string files;
    for (const char* name : settingsFiles) {
        files += readFile(dir.file(name));
    }
    const std::string atStart = "6 420 260 90 140 8.Courier | 50 3600 2700 900 1500 10.Courier"
                                " | 10 11000 8500 72 72 10.Times";
    EXPECT_EQ(layoutsText(), atStart);

    const struct {
        const char* name;
        std::function<void(qvp::FormScript&)> actions;
        std::string layouts;
    } cases[] = {
        {"Cancel", [](qvp::FormScript& form) { form.type("ChiteDText", "9").click("cb_Cancel"); },
         atStart},
        {"close box", [](qvp::FormScript& form) { form.type("PwidePText", "1").closeBox(); },
         atStart},
        {"OK",
         [](qvp::FormScript& form) {
             // OK with an emptied CornerYPText stores 0, and 12.5 typed for the plot-file height
             // stores 12.
             form.expectText("PwideWText", "11000")
                 .type("ChiteDText", "7")
                 .type("CornerYPText", "")
                 .type("PhiteWText", "12.5")
                 .type("FONTPRTText", "12.Courier New")
                 .click("cb_OK");
         },
         "7 420 260 90 140 8.Courier | 50 3600 2700 900 0 12.Courier New"
         " | 10 11000 12 72 72 10.Times"},
        {"the next showing",
         [](qvp::FormScript& form) {
             form.expectText("ChiteDText", "7")
                 .expectText("CornerYPText", "0")
                 .expectText("PhiteWText", "12")
                 .expectText("FONTPRTText", "12.Courier New")
                 .escape();
         },
         "7 420 260 90 140 8.Courier | 50 3600 2700 900 0 12.Courier New"
         " | 10 11000 12 72 72 10.Times"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        settings(c.actions);
        EXPECT_EQ(layoutsText(), c.layouts);
    }

    // Identical file contents show that OK changed the run's layouts without writing the files.
    std::string filesAfter;
    for (const char* name : settingsFiles) {
        filesAfter += readFile(dir.file(name));
    }
    EXPECT_EQ(filesAfter, files);
}

} // namespace
