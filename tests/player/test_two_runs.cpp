#include "frame/open_project.h"

#include "support/fixture_data.h"
#include "support/test_files.h"
#include "support/thread_count.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <iostream>
#include <map>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace fs = std::filesystem;

namespace {

// Two runs of the program, two players, on one project, over and over, the second started at
// once or later: whenever they overlap, one finds the project in use while the other writes it.

const char* const projectName = "big";
// Large enough that a run's step lasts far longer than starting the other run.
const FixtureLayout bigLayout{
    .numSubjects = 50000, .numItems = 40, .numLabelChars = 4, .itemsPerLine = 200, .seed = 7};
constexpr int pairs = 16;

using FileSet = std::map<std::string, std::string>; // name in the work folder -> bytes

FileSet filesIn(const std::string& folder) {
    FileSet files;
    for (const auto& entry : fs::directory_iterator(folder))
        files[entry.path().filename().string()] = readFile(entry.path().string());
    return files;
}

void restore(const std::string& folder, const FileSet& files) {
    for (const auto& entry : fs::directory_iterator(folder))
        fs::remove_all(entry.path());
    for (const auto& [name, bytes] : files)
        writeFile(folder + "/" + name, bytes);
}

// One run of the player on a script, its output kept in files beside the scripts.
class PlayerRun {
public:
    PlayerRun(const std::string& script, const std::string& work, const std::string& output)
        : output_(output) {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, (output + ".out").c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, (output + ".err").c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);
        std::vector<std::string> words{QUORVANE_PLAYER, "--work", work, script};
        std::vector<char*> argv;
        for (std::string& word : words)
            argv.push_back(word.data());
        argv.push_back(nullptr);
        if (posix_spawn(&pid_, QUORVANE_PLAYER, &actions, nullptr, argv.data(), environ) != 0)
            pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
    }

    pid_t pid() const { return pid_; }
    void ended(int status) { status_ = status; }
    bool passed() const { return WIFEXITED(status_) && WEXITSTATUS(status_) == 0; }
    std::string errors() const { return readFile(output_ + ".err"); }

private:
    std::string output_;
    pid_t pid_ = -1;
    int status_ = -1;
};

// Waits for both runs; the one that ended last comes back.
int waitForBoth(std::vector<PlayerRun>& runs) {
    int last = -1;
    for (std::size_t waited = 0; waited < runs.size(); ++waited) {
        int status = 0;
        const pid_t pid = ::waitpid(-1, &status, 0);
        for (std::size_t k = 0; k < runs.size(); ++k)
            if (runs[k].pid() == pid) {
                runs[k].ended(status);
                last = static_cast<int>(k);
            }
    }
    return last;
}

class TwoRuns : public ::testing::Test {
protected:
    void SetUp() override {
        threads.set(1);
        work = folder.file("work");
        fs::create_directory(work);
        writeFixtureRawFile(work + "/" + projectName + ".dat", bigLayout);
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
        waitForBoth(runs);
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
        EXPECT_NE(lone[0], lone[1]) << "the two runs' files cannot be told apart";
        const std::string refusal =
            "FAILED: the script expected " + nextEntry + ", but message box \"Error\": \"" +
            openMessages::projectInUse(work + "/" + projectName + ".qv") + "\" [OK, stop] came\n";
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
            const int last = waitForBoth(runs);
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
            // Of two finished runs, the later one's files stand.
            const std::size_t standing =
                finished.size() == 1 ? finished[0] : static_cast<std::size_t>(last);
            const std::size_t script = standing == 0 ? first : 1 - first;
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
                ADD_FAILURE() << "the run of script " << script
                              << " finished last, but the folder holds\n"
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

// A user script, one entry a line.
std::string scriptOf(std::initializer_list<std::string> lines) {
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    return text;
}

std::string quoted(const std::string& text) {
    return "\"" + text + "\"";
}

// New on the big raw file, with this second title typed.
std::string newScript(const std::string& title) {
    return scriptOf({
        "menu New",
        "file NewFile choose $WORK/" + std::string(projectName) + ".dat",
        "form NewFileDialog1",
        "  type TitleText2 " + quoted(title),
        "  click cb_OK",
        "end",
        "form NewFileDialog2",
        "  check ItemCheck off",
        "  type ItemText " + quoted(std::to_string(bigLayout.numItems)),
        "  type LabelText " + quoted(std::to_string(bigLayout.numLabelChars)),
        "  type OmitText \" \"",
        "  type NlinesText \"1\"",
        "  click OK",
        "end",
        "message Finished press OK",
        "menu Exit",
    });
}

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
    const std::vector<std::string> scripts{script("new0", newScript("first run")),
                                           script("new1", newScript("second run"))};
    const int refused = playPairs(scripts, "form NewFileDialog1", filesIn(work));
    // Runs that never overlap would show nothing.
    EXPECT_GT(refused, 0) << "no pair of runs overlapped";
}

TEST_F(TwoRuns, AnalyzeOfOneProjectLeavesOneRunsWholeAnalysis) {
    std::vector<PlayerRun> made;
    made.emplace_back(script("new", newScript("analysed")), work, folder.file("new"));
    waitForBoth(made);
    ASSERT_TRUE(made[0].passed()) << made[0].errors();
    const std::vector<std::string> scripts{script("analyze0", analyzeScript("51")),
                                           script("analyze1", analyzeScript("31"))};
    const int refused = playPairs(scripts, "form AnalyseForm", filesIn(work));
    EXPECT_GT(refused, 0) << "no pair of runs overlapped";
}

} // namespace
