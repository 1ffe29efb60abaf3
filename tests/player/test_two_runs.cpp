#include "frame/open_project.h"

#include "player_process.h"
#include "support/fixture_data.h"
#include "support/thread_count.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Two runs of the program, two players, on one project, over and over, the second started at
// once or later: whenever they overlap, one finds the project in use while the other writes it.

const char* const projectName = "big";
// Large enough that a run's step lasts far longer than starting the other run. The two New
// runs read two raw files of the one project, of other answers and labels of another width,
// so that no file of one run's project can pass for the other's.
const FixtureLayout bigLayout{
    .numSubjects = 50000, .numItems = 40, .numLabelChars = 4, .itemsPerLine = 200, .seed = 7};
const FixtureLayout otherBigLayout{
    .numSubjects = 50000, .numItems = 40, .numLabelChars = 5, .itemsPerLine = 200, .seed = 8};
constexpr int pairs = 16;

class TwoRuns : public ::testing::Test {
protected:
    void SetUp() override {
        threads.set(1);
        work = folder.file("work");
        fs::create_directory(work);
        writeFixtureRawFile(work + "/" + projectName + ".dat", bigLayout);
        writeFixtureRawFile(work + "/" + projectName + ".txt", otherBigLayout);
    }

    std::string script(const std::string& name, const std::string& text) const {
        const std::string file = folder.file(name + ".txt");
        writeFile(file, text);
        return file;
    }

    // The files that a lone run of the script leaves, starting from start; loneTime is how
    // long the longest such run took.
    FileSet loneOutcome(const std::string& script, const FileSet& start) {
        restore(work, start);
        const auto began = std::chrono::steady_clock::now();
        std::vector<PlayerRun> runs;
        runs.emplace_back(script, work, folder.file("lone"));
        waitForAll(runs);
        loneTime = std::max(loneTime, std::chrono::steady_clock::now() - began);
        EXPECT_TRUE(runs[0].passed()) << runs[0].errors();
        return filesIn(work);
    }

    // Plays the pairs, the second run of a pair started later and later, from at once to after
    // a lone run would have ended, each script first in turn. Returns how many pairs ended with
    // one run refused.
    int playPairs(const std::vector<std::string>& scripts, const std::string& nextEntry,
                  const FileSet& start) {
        // What each script leaves run alone, and run after the other one.
        std::vector<FileSet> lone;
        std::vector<FileSet> after;
        for (std::size_t k = 0; k < scripts.size(); ++k)
            lone.push_back(loneOutcome(scripts[k], start));
        for (std::size_t k = 0; k < scripts.size(); ++k)
            after.push_back(loneOutcome(scripts[k], lone[1 - k]));
        // A mix of the two runs' files shows only where each file differs between them.
        for (const auto& [name, bytes] : lone[0]) {
            if (start.contains(name) && start.at(name) == bytes)
                continue;
            if (!lone[1].contains(name))
                ADD_FAILURE() << name << ", which a lone run of " << scripts[0]
                              << " writes, is missing after a lone run of " << scripts[1];
            else if (lone[1].at(name) == bytes)
                ADD_FAILURE() << name << " holds the same " << bytes.size()
                              << " bytes after a lone run of " << scripts[0] << " as after one of "
                              << scripts[1] << "; they must differ";
        }
        const std::string projectFile = std::string(projectName) + ".qv";
        const std::string refusal =
            errorBoxInstead(nextEntry, openMessages::projectInUse(work + "/" + projectFile));
        constexpr int delays = pairs / 2;
        int refused = 0;
        int bothFinished = 0;
        for (int pair = 0; pair < pairs; ++pair) {
            SCOPED_TRACE("pair " + std::to_string(pair));
            restore(work, start);
            const auto delay = loneTime * (pair % delays) / (delays - 2);
            const std::size_t first = static_cast<std::size_t>(pair / delays % 2);
            std::vector<PlayerRun> runs;
            for (std::size_t k : {first, 1 - first}) {
                if (!runs.empty())
                    std::this_thread::sleep_for(delay);
                runs.emplace_back(scripts[k], work, folder.file("run" + std::to_string(k)));
            }
            waitForAll(runs);
            const FileSet outcome = filesIn(work);
            std::vector<std::size_t> finished;
            for (std::size_t k = 0; k < runs.size(); ++k) {
                if (runs[k].passed()) {
                    finished.push_back(k);
                } else {
                    EXPECT_TRUE(runs[k].errors().starts_with(refusal)) << "a run ended otherwise:\n"
                                                                       << runs[k].errors();
                    ++refused;
                }
            }
            if (finished.empty()) {
                ADD_FAILURE() << "both runs were refused";
                continue;
            }
            bothFinished += finished.size() == 2 ? 1 : 0;
            // Of two finished runs, the one whose project file stands put its files in place
            // last, and every other file must be its too.
            const auto scriptOfRun = [first](std::size_t k) { return k == 0 ? first : 1 - first; };
            std::size_t script = scriptOfRun(finished[0]);
            if (finished.size() == 2 && outcome.contains(projectFile) &&
                outcome.at(projectFile) == after[scriptOfRun(finished[1])].at(projectFile))
                script = scriptOfRun(finished[1]);
            const FileSet& expected = finished.size() == 1 ? lone[script] : after[script];
            if (outcome != expected) {
                std::string seen;
                for (const auto& [name, bytes] : outcome) {
                    std::string from;
                    for (std::size_t k = 0; k < lone.size(); ++k) {
                        if (lone[k].contains(name) && lone[k].at(name) == bytes)
                            from += " script " + std::to_string(k) + " alone";
                        if (after[k].contains(name) && after[k].at(name) == bytes)
                            from += " script " + std::to_string(k) + " after the other";
                    }
                    seen +=
                        "  " + name + ": as written by" + (from.empty() ? " neither" : from) + "\n";
                }
                ADD_FAILURE() << "the files of the run of script " << script
                              << " should stand, but the folder holds\n"
                              << seen;
            }
        }
        std::cout << pairs << " pairs: " << refused << " with one run refused, " << bothFinished
                  << " with both finished\n";
        return refused;
    }

    ThreadCountScope threads;
    TestFolder folder;
    std::string work;
    std::chrono::steady_clock::duration loneTime{};
};

// Analyze of the big project over this number of points, with a smoothing wide enough that
// the expected score is monotone.
std::string analyzeScript(const std::string& points) {
    return scriptOf({
        "menu Analyze",
        "file AnalyzeFile choose $WORK/" + std::string(projectName) + ".qv",
        "form AnalyseForm",
        "  type NvalBox " + quoted(points),
        "  type HBox \"0.3\"",
        "  click cb_OK",
        "end",
        "message Finished press OK",
        "menu Exit",
    });
}

TEST_F(TwoRuns, NewOnOneRawFileLeavesOneRunsWholeProject) {
    const std::vector<std::string> scripts{
        script("new0", newScript(std::string(projectName) + ".dat", bigLayout, "first run")),
        script("new1", newScript(std::string(projectName) + ".txt", otherBigLayout, "second run"))};
    const int refused = playPairs(scripts, "form NewFileDialog1", filesIn(work));
    // Runs that never overlap would show nothing.
    EXPECT_GT(refused, 0) << "no pair of runs overlapped";
}

TEST_F(TwoRuns, AnalyzeOfOneProjectLeavesOneRunsWholeAnalysis) {
    std::vector<PlayerRun> made;
    made.emplace_back(
        script("new", newScript(std::string(projectName) + ".dat", bigLayout, "analysed")), work,
        folder.file("new"));
    waitForAll(made);
    ASSERT_TRUE(made[0].passed()) << made[0].errors();
    const std::vector<std::string> scripts{script("analyze0", analyzeScript("51")),
                                           script("analyze1", analyzeScript("31"))};
    const int refused = playPairs(scripts, "form AnalyseForm", filesIn(work));
    EXPECT_GT(refused, 0) << "no pair of runs overlapped";
}

} // namespace
