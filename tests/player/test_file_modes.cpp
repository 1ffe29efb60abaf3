/*
 * Checks that each player step, run under umask 077, leaves the mode of every file it replaces as
 * it was. The fixture gives each test a work folder; play writes a numbered script with a printer
 * line in front, runs it and waits, and playWhole also asserts that the run passed. The test first
 * plays every step once so all their output files exist, then snapshots the folder. For each step
 * it restores that snapshot, sets every file to 0664, plays the step and lists the files whose
 * mode changed.
 */
#include "player_process.h"
#include "support/fixture_data.h"
#include "support/thread_count.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace {

// A project that a group shares keeps its files' modes through every step that replaces them,
// whatever the umask of the user who runs the step.

const FixtureLayout layout{
    .numSubjects = 300, .numItems = 8, .numLabelChars = 4, .itemsPerLine = 200, .seed = 71};
// Differs from layout only in its seed, so q.dat holds other answers than p.dat.
const FixtureLayout otherLayout{
    .numSubjects = 300, .numItems = 8, .numLabelChars = 4, .itemsPerLine = 200, .seed = 72};

const std::string editScript = scriptOf({
    "menu Edit",
    "file AnalyzeFile choose $WORK/p.qv",
    "form NextEdit",
    "  select NextEditListBox \"Quit\"",
    "  click NextEditOK",
    "end",
    "message Finished press OK",
    "menu Exit",
});
const std::string scoreScript = scriptOf({
    "menu Score",
    "file ScoreFile choose $WORK/p.qv",
    "message Finished press OK",
    "menu Exit",
});
const std::string compare = compareScript({"p.qv", "q.qv"});

class FileModes : public ::testing::Test {
protected:
    void SetUp() override {
        threads.set(1);
        work = folder.file("work");
        fs::create_directory(work);
    }

    PlayerRun play(const std::string& script) {
        // The counter gives each run in a test its own script file and output names.
        const std::string name = "script" + std::to_string(++scripts);
        // Compare's plots want a printer.
        writeFile(folder.file(name + ".txt"), "printer \"PDF\"\n" + script);
        PlayerRun run(folder.file(name + ".txt"), work, folder.file(name));
        run.wait();
        return run;
    }
    void playWhole(const std::string& script) {
        const PlayerRun run = play(script);
        ASSERT_TRUE(run.passed()) << run.errors();
    }

    ThreadCountScope threads;
    TestFolder folder;
    std::string work;
    int scripts = 0;
};

TEST_F(FileModes, EveryStepKeepsTheModesOfTheFilesItReplaces) {
    writeFixtureRawFile(work + "/p.dat", layout);
    writeFixtureRawFile(work + "/q.dat", otherLayout);
    // Every file that any of the steps writes is there before it runs.
    for (const std::string& script :
         {newScript("p.dat", layout), analyzeScript("p.qv", "0.4"), scoreScript,
          plotFileScript("p.qv"), newScript("q.dat", otherLayout), analyzeScript("q.qv", "0.4"),
          compare})
        ASSERT_NO_FATAL_FAILURE(playWhole(script));
    const FileSet start = filesIn(work);

    const struct {
        const char* step;
        std::string script;
    } steps[] = {
        {"New", newScript("p.dat", layout)},       {"Edit", editScript},
        {"Analyze", analyzeScript("p.qv", "0.7")}, {"Score", scoreScript},
        {"Plot file", plotFileScript("p.qv")},     {"Compare", compare},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.step);
        restore(work, start);
        for (const auto& [name, bytes] : start)
            fs::permissions(work + "/" + name, fs::perms(0664));
        // Under umask 077 a file the step makes anew would come out 0600, so a file still at 0664
        // afterwards shows its mode was kept; the old umask is put back right after the run.
        const mode_t saved = ::umask(077);
        const PlayerRun run = play(step.script);
        ::umask(saved);
        ASSERT_TRUE(run.passed()) << run.errors();
        std::string changed;
        // Only files already in the snapshot are checked; files a step adds are not.
        for (const auto& [name, bytes] : start)
            if (const std::string mode = permissionsOf(work + "/" + name); mode != "0664")
                changed += " " + name + " " + mode;
        // Empty when every mode held; otherwise pairs such as " p.qv 0600".
        EXPECT_EQ(changed, "") << "files that lost their mode 0664";
    }
}

} // namespace
