/*
 * Tests the script reader and the player built on it. loadError feeds a script text to
 * loadUserScript against a fresh ScriptedPlatform and returns the UserScriptError message, so each
 * bad line is checked with its source name and line number. The Player fixture writes a script
 * into a temporary folder and plays it with playScript, then checks the outcome's pass flag, exit
 * status, message and transcript. The last test builds a tree of case folders and checks what
 * findScriptCases finds and what faults runScriptCase reports for missing and differing expected
 * files.
 */
#include "player.h"
#include "script_case.h"
#include "user_script.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// Makes a fresh folder from the mkdtemp pattern and removes it, with everything in it, on
// destruction; copying is deleted so that no two objects remove the same folder.
class TempFolder {
public:
    TempFolder() {
        char pattern[] = "/tmp/qvplayXXXXXX";
        const char* made = ::mkdtemp(pattern);
        // When mkdtemp returns null, a fixed path is used instead, and create_directories makes
        // it.
        path = made != nullptr ? made : "/tmp/qvplay-fallback";
        fs::create_directories(path);
    }
    ~TempFolder() { fs::remove_all(path); }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    // Makes the missing parent folders of name first, so a nested name such as
    // demo/cases/one/expected/report.itm is written in one call; binary mode writes the text's
    // bytes unchanged.
    void write(const std::string& name, const std::string& text) const {
        fs::create_directories((path / name).parent_path());
        std::ofstream(path / name, std::ios::binary) << text;
    }
    fs::path path;
};

// Returns the reader's message, or an empty string when the whole script loads; WORK is the only
// variable defined, so any other $name fails.
std::string loadError(const std::string& script) {
    qvp::ScriptedPlatform ui;
    std::istringstream in(script);
    try {
        loadUserScript(in, "script.txt", {{"WORK", "/w"}}, ui);
    } catch (const UserScriptError& error) {
        return error.what();
    }
    return "";
}

TEST(UserScript, UnreadableLinesAreReportedWithTheirNumber) {
    struct Case {
        const char* script;
        const char* message;
    };
    const Case cases[] = {
        {"# comment\n\nlaunch New\n", "script.txt:3: unknown command \"launch\""},
        {"menu \"Plot file\n", "script.txt:1: a quoted text is not closed"},
        {"menu Plot\n", "script.txt:1: the main menu has no item \"Plot\""},
        {"menu Help\n", "script.txt:1: the main menu has no item \"Help\""},
        {"file NewFile\n", "script.txt:1: a file line ends with choose <name> or cancel"},
        {"file NewFile choose $TEMP/a.dat\n", "script.txt:1: unknown variable $TEMP"},
        {"message Error icon red\n",
         "script.txt:1: icons are information, stop or exclamation, not \"red\""},
        {"message Error press Maybe\n",
         "script.txt:1: buttons to press are OK, Cancel, Retry, Yes or No, not \"Maybe\""},
        {"wait soon\n", "script.txt:1: milliseconds must be a number, not \"soon\""},
        {"close now\n", "script.txt:1: unexpected \"now\" at the end of the line"},
        {"\nform NewFileDialog1\n  click cb_OK\n", "script.txt:2: the form has no end line"},
        {"form F\n  check Box maybe\nend\n",
         "script.txt:2: state must be on or off, not \"maybe\""},
        {"form F\n  wiggle cb_OK\nend\n", "script.txt:2: unknown form action \"wiggle\""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(loadError(c.script), c.message) << c.script;
}

TEST(UserScript, EntriesAreQueuedInOrderWithQuotingAndVariables) {
    qvp::ScriptedPlatform ui;
    // The expect-text line holds \" and \n escapes inside quotes, and menu 1001 names an item by
    // its id rather than by its text.
    std::istringstream in("printer \"PDF writer\"\n"
                          "menu \"About New\"\n"
                          "form AboutNewBox\n"
                          "  expect-text label_Comments \"say \\\"hi\\\"\\nthere\"\n"
                          "  click cb_OK\n"
                          "end\n"
                          "menu 1001\n"
                          "file AnalyzeFile proposed $WORK/q.qv filter \"Q (*.qv)\" *.qv "
                          "choose $WORK/exam1.qv\n"
                          "message Error text \"File is not a .qv file\" buttons OK icon stop "
                          "press OK\n");
    loadUserScript(in, "s", {{"WORK", "/w"}}, ui);
    // Loading only queues entries and runs nothing, so the platform is not done, yet the printer
    // line already set the default printer.
    EXPECT_FALSE(ui.done());
    EXPECT_EQ(ui.defaultPrinter(), (qvp::PrinterInfo{"PDF writer"}));
}

// Each test writes its script as script.txt in a fresh temporary folder and plays it with that
// same folder as the work folder.
class Player : public ::testing::Test {
protected:
    PlayOutcome play(const std::string& script) {
        folder.write("script.txt", script);
        return playScript((folder.path / "script.txt").string(), folder.path.string());
    }
    TempFolder folder;
};

TEST_F(Player, RunsTheFrameAndPrintsWhatItMet) {
    PlayOutcome outcome = play("highlight Exit\n"
                               "menu \"About Edit\"\n"
                               "form AboutEditBox\n"
                               "  enter\n"
                               "end\n"
                               "close\n");
    ASSERT_TRUE(outcome.passed) << outcome.message;
    EXPECT_EQ(outcome.exitStatus, 0);
    EXPECT_NE(outcome.transcript.find("status \"Terminate processing by Quorvane\""),
              std::string::npos);
    EXPECT_NE(outcome.transcript.find("form AboutEditBox opened"), std::string::npos);
}

TEST_F(Player, FirstMismatchEndsTheRunAndSaysWhatWasExpected) {
    // The About Edit item opens AboutEditBox while the script expects AboutNewBox, so the message
    // must name both.
    PlayOutcome outcome = play("menu \"About Edit\"\n"
                               "form AboutNewBox\n"
                               "  click cb_OK\n"
                               "end\n"
                               "menu Exit\n");
    EXPECT_FALSE(outcome.passed);
    EXPECT_NE(outcome.message.find("AboutNewBox"), std::string::npos) << outcome.message;
    EXPECT_NE(outcome.message.find("form AboutEditBox came"), std::string::npos) << outcome.message;
}

TEST_F(Player, EntriesLeftOverFailTheRun) {
    // Exit ends the program while the About Edit entry is still queued, so the run fails.
    PlayOutcome outcome = play("menu Exit\n"
                               "menu \"About Edit\"\n");
    EXPECT_FALSE(outcome.passed);
}

TEST(ScriptCaseRunner, ReportsFilesNotWrittenOrDifferent) {
    TempFolder tests;
    tests.write("demo/cases/one/script.txt", "close\n");
    tests.write("demo/cases/one/settings.txt", "copied\n");
    tests.write("demo/cases/one/expected/settings.txt", "copied\nand more\n");
    tests.write("demo/cases/one/expected/report.itm", "x");
    tests.write("demo/cases/not-a-case/notes.txt", "");

    std::vector<ScriptCase> cases = findScriptCases(tests.path);
    ASSERT_EQ(cases.size(), 1u);
    EXPECT_EQ(cases[0].name, "demo_one");
    std::vector<std::string> faults = runScriptCase(cases[0]);
    ASSERT_EQ(faults.size(), 3u);
    // Sorts all but the last fault, the note on the kept folder, so the check does not depend on
    // the order of the file faults.
    std::sort(faults.begin(), faults.end() - 1);
    EXPECT_EQ(faults[0], "report.itm: not written");
    EXPECT_EQ(faults[1], "settings.txt: differs at byte 7 (line 2): expected \"and more\", "
                         "written \"\" (16 bytes expected, 7 written)");
    EXPECT_TRUE(faults[2].starts_with("the run's files are kept in /tmp/qvcase"));
    // Removes the kept folder, whose path starts at "/tmp/" inside the note.
    fs::remove_all(faults[2].substr(faults[2].find("/tmp/")));
}

} // namespace
