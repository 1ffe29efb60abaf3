#include "frame/open_project.h"
#include "project/project_file.h"
#include "project/project_hold.h"
#include "project/readable_file.h"
#include "project/staged_files.h"

#include "player_process.h"
#include "support/fixture_data.h"
#include "support/thread_count.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

namespace fs = std::filesystem;

namespace {

// A run of the program that meets another one on its project part-way: one is stopped before an
// open of a project's file while the other runs a whole step. Whatever the other does, the
// stopped run's results must come from one run's whole project.

FixtureLayout layoutOf(uint32_t seed) {
    return {
        .numSubjects = 2000, .numItems = 10, .numLabelChars = 4, .itemsPerLine = 200, .seed = seed};
}

// The smoothings of the two analyses a project goes between.
const std::string smoothings[] = {"0.4", "0.7"};

class RunsThatMeet : public ::testing::Test {
protected:
    void SetUp() override {
        threads.set(1);
        work = folder.file("work");
        fs::create_directory(work);
    }

    std::string scriptFile(const std::string& text) {
        const std::string file = folder.file("script" + std::to_string(++scripts) + ".txt");
        writeFile(file, "printer \"PDF\"\n" + text);
        // Readable by a run of another user, whatever the umask.
        fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write |
                                  fs::perms::group_read | fs::perms::others_read);
        return file;
    }

    // A whole run of the script, waited for.
    PlayerRun play(const std::string& script, const PlayerOptions& options = {}) {
        PlayerRun run(scriptFile(script), work, folder.file("run" + std::to_string(scripts)),
                      options);
        run.wait();
        return run;
    }
    void playWhole(const std::string& script) {
        const PlayerRun run = play(script);
        ASSERT_TRUE(run.passed()) << run.errors();
    }

    // The options of a run stopped before each open of any of files, which waits in the folder
    // control, made here, for the test to let it go on.
    static PlayerOptions pausedBefore(const std::vector<std::string>& files,
                                      const std::string& control, PlayerOptions options = {}) {
        fs::create_directory(control);
        // Writable by a run of another user.
        fs::permissions(control, fs::perms::all);
        std::string names;
        for (const std::string& file : files)
            names += (names.empty() ? "" : ":") + file;
        options.environment.push_back(std::string("LD_PRELOAD=") + QUORVANE_PAUSE_AT_OPEN);
        options.environment.push_back("QUORVANE_PAUSE_FILES=" + names);
        options.environment.push_back("QUORVANE_PAUSE_FOLDER=" + control);
        return options;
    }

    // A run of the script stopped before each open of any of files, each time until
    // whilePaused(pause, run) has returned. Returns the ended run; one that has not ended within
    // the time given is killed, and killedAtLimit tells.
    PlayerRun playPausedBefore(const std::string& script, const std::vector<std::string>& files,
                               const std::function<void(int, PlayerRun&)>& whilePaused,
                               const PlayerOptions& options = {},
                               std::optional<std::chrono::milliseconds> within = std::nullopt) {
        control = folder.file("control" + std::to_string(scripts));
        PlayerRun run(scriptFile(script), work, folder.file("paused" + std::to_string(scripts)),
                      pausedBefore(files, control, options));
        const auto started = std::chrono::steady_clock::now();
        killedAtLimit = false;
        for (int pause = 1; !run.hasEnded();) {
            if (within && std::chrono::steady_clock::now() - started > *within) {
                run.kill();
                run.wait();
                killedAtLimit = true;
                break;
            }
            const std::string mark = control + "/paused-" + std::to_string(pause);
            if (!fs::exists(mark)) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                continue;
            }
            whilePaused(pause, run);
            writeFile(control + "/resume-" + std::to_string(pause), "");
            ++pause;
        }
        pauses = 0;
        while (fs::exists(control + "/paused-" + std::to_string(pauses + 1)))
            ++pauses;
        return run;
    }

    // The flags of the open that the last paused run is stopped before at pause; -1 for a
    // rename.
    int flagsAt(int pause) const {
        const std::vector<std::string> lines =
            readLines(control + "/paused-" + std::to_string(pause));
        return lines.size() == 2 && lines[1] != "rename" ? std::stoi(lines[1]) : -1;
    }

    // Re-analyses the project of projectFile with the other smoothing; false when the run is
    // refused because the project is in use, which is the only way it may fail.
    bool reanalyse(const std::string& projectFile, int& analysis) {
        const PlayerRun run = play(analyzeScript(projectFile, smoothings[1 - analysis]));
        if (run.passed()) {
            analysis = 1 - analysis;
            return true;
        }
        EXPECT_TRUE(run.errors().starts_with(errorBoxInstead(
            "form AnalyseForm", openMessages::projectInUse(work + "/" + projectFile))))
            << run.errors();
        return false;
    }

    // p.qv made from p.dat and analysed with each smoothing in turn: the folder after each
    // analysis.
    std::vector<FileSet> analysedTwice() {
        writeFixtureRawFile(work + "/p.dat", layoutOf(11));
        playWhole(newScript("p.dat", layoutOf(0)));
        std::vector<FileSet> analysed;
        for (const std::string& smoothing : smoothings) {
            playWhole(analyzeScript("p.qv", smoothing));
            analysed.push_back(filesIn(work));
        }
        return analysed;
    }

    // Display of p.qv through item, test and subject plots, its pictures written into the
    // folder pictures.
    static std::string displayScript(const std::string& pictures) {
        return scriptOf({
            "pictures " + pictures,
            "menu Display",
            "file DispFile choose $WORK/p.qv",
            "form NextDisplay",
            "  select NextDisplayListBox \"Options\"",
            "  click NextDisplayOK",
            "end",
            "form NewPlotItem",
            "  menu \"Next\"",
            "end",
            "form NewPlotItem",
            "  click QuitButton",
            "end",
            "form NextDisplay",
            "  select NextDisplayListBox 2",
            "  click NextDisplayOK",
            "end",
            "form NextDisplay",
            "  select NextDisplayListBox \"Individual Score Credibility\"",
            "  click NextDisplayOK",
            "end",
            "form NewSubj",
            "  menu \"Next\"",
            "end",
            "form NewSubj",
            "  click QuitButton",
            "end",
            "form NextDisplay",
            "  click QuitButton",
            "end",
            "menu Exit",
        });
    }

    // The pictures of a lone Display of each of the analysed folders.
    std::vector<FileSet> displayedAlone(const std::vector<FileSet>& analysed) {
        std::vector<FileSet> shown;
        for (std::size_t k = 0; k < analysed.size(); ++k) {
            restore(work, analysed[k]);
            const std::string pictures = folder.file("lone" + std::to_string(k));
            playWhole(displayScript(pictures));
            shown.push_back(filesIn(pictures));
        }
        return shown;
    }

    ThreadCountScope threads;
    TestFolder folder;
    std::string work;
    int scripts = 0;
    // Of the last paused run: the folder it waits in, how often it stopped, whether it was
    // killed for not ending in time.
    std::string control;
    int pauses = 0;
    bool killedAtLimit = false;
};

// Display reads the project file and the response file after it. Stopped before each of those
// opens while Analyze re-analyses the project, it shows the plots of one of the two analyses,
// every one of them.
TEST_F(RunsThatMeet, DisplayShowsOneAnalysisWhateverAnalyzeDoesMeanwhile) {
    const std::vector<FileSet> analysed = analysedTwice();
    const std::vector<FileSet> shown = displayedAlone(analysed);
    ASSERT_NE(shown[0], shown[1]) << "the two analyses cannot be told apart on the screen";

    restore(work, analysed[0]);
    int analysis = 0;
    int refused = 0;
    const std::string pictures = folder.file("met");
    const PlayerRun display =
        playPausedBefore(displayScript(pictures), {work + "/p.qv", work + "/p.exo"},
                         [&](int, PlayerRun&) { refused += reanalyse("p.qv", analysis) ? 0 : 1; });
    ASSERT_TRUE(display.passed()) << display.errors();
    EXPECT_GE(pauses, 2) << "Display was not stopped before each of its files";
    const FileSet met = filesIn(pictures);
    EXPECT_TRUE(met == shown[0] || met == shown[1])
        << "Display showed plots of neither analysis (" << pauses << " stops, " << refused
        << " re-analyses refused)";
    EXPECT_EQ(differingFiles(analysed[static_cast<std::size_t>(analysis)],
                             withoutLockFiles(filesIn(work))),
              "");
}

// Compare reads each group's project file when it is chosen. With a focal group re-analysed
// before each of its opens, the table compares one analysis of that group.
TEST_F(RunsThatMeet, CompareTabulatesOneAnalysisOfAFocalGroupReanalysedMeanwhile) {
    const std::vector<std::string> groups{"g1", "g2", "g3"};
    for (std::size_t g = 0; g < groups.size(); ++g) {
        writeFixtureRawFile(work + "/" + groups[g] + ".dat",
                            layoutOf(20 + static_cast<uint32_t>(g)));
        playWhole(newScript(groups[g] + ".dat", layoutOf(0)));
        playWhole(analyzeScript(groups[g] + ".qv", smoothings[0]));
    }
    std::vector<FileSet> analysed{filesIn(work)};
    playWhole(analyzeScript("g2.qv", smoothings[1]));
    analysed.push_back(filesIn(work));
    const std::string compare = compareScript({"g1.qv", "g2.qv", "g3.qv"});
    std::vector<std::string> tables;
    for (const FileSet& files : analysed) {
        restore(work, files);
        playWhole(compare);
        tables.push_back(readFile(work + "/g1.cmp"));
    }
    ASSERT_NE(tables[0], tables[1]) << "the two analyses of g2 cannot be told apart in the table";

    restore(work, analysed[0]);
    int analysis = 0;
    int refused = 0;
    const PlayerRun compared = playPausedBefore(compare, {work + "/g2.qv"}, [&](int, PlayerRun&) {
        refused += reanalyse("g2.qv", analysis) ? 0 : 1;
    });
    ASSERT_TRUE(compared.passed()) << compared.errors();
    EXPECT_GE(pauses, 1) << "Compare was not stopped before it read g2";
    const std::string table = readFile(work + "/g1.cmp");
    EXPECT_TRUE(table == tables[0] || table == tables[1])
        << "the table compares neither analysis of g2 (" << pauses << " stops, " << refused
        << " re-analyses refused)";
}

// What runs killed part-way have staged beside a project goes with the next run that writes it,
// and nothing else does.
TEST_F(RunsThatMeet, StagedFilesOfKilledRunsGoWithTheNextRun) {
    writeFixtureRawFile(work + "/p.dat", layoutOf(41));
    const std::string script = newScript("p.dat", layoutOf(0));
    writeFile(work + "/.q.exo.quorvane-staged-q1w2e3", "another project's");
    const FileSet start = filesIn(work);
    playWhole(script);
    const FileSet made = filesIn(work);
    restore(work, start);
    const auto staged = [&] {
        std::vector<std::string> names;
        for (const auto& [name, bytes] : filesIn(work))
            if (name.starts_with(".p.") && isStagedFile(name))
                names.push_back(name);
        return names;
    };
    // New reads the raw file more than once, the later times with its files staged.
    std::vector<std::vector<std::string>> left;
    for (int killed = 0; killed < 2; ++killed) {
        const std::vector<std::string> earlier = staged();
        playPausedBefore(script, {work + "/p.dat"}, [&](int, PlayerRun& run) {
            for (const std::string& name : staged())
                if (std::count(earlier.begin(), earlier.end(), name) == 0)
                    run.kill();
        });
        left.push_back(staged());
    }
    ASSERT_FALSE(left[0].empty()) << "the killed run staged nothing";
    for (const std::string& name : left[0])
        EXPECT_EQ(std::count(left[1].begin(), left[1].end(), name), 0) << name << " stays";
    playWhole(script);
    EXPECT_TRUE(staged().empty());
    EXPECT_EQ(differingFiles(made, filesIn(work)), "");
}

// A run of another user on a project root holds: kept out with a message, whatever umask the
// holder ran with, and also where the lock file is one an earlier run made for root alone.
TEST_F(RunsThatMeet, AnotherUsersRunIsKeptOutOfAProjectRootHolds) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root, to run as another user";
    fs::permissions(folder.root, fs::perms::owner_all | fs::perms::group_read |
                                     fs::perms::group_exec | fs::perms::others_read |
                                     fs::perms::others_exec);
    fs::permissions(work, fs::perms::all);
    writeFixtureRawFile(work + "/p.dat", layoutOf(31));
    writeFixtureRawFile(work + "/p.txt", layoutOf(32));
    playWhole(newScript("p.dat", layoutOf(0)));
    const FileSet made = filesIn(work);
    PlayerOptions nobody;
    nobody.asNobody = true;

    // Root's Analyze, run with umask 077, stopped once it holds the project; nobody's New of the
    // same project from other answers meanwhile.
    const mode_t saved = ::umask(077);
    std::optional<PlayerRun> refusedNew;
    const PlayerRun analyze = playPausedBefore(
        analyzeScript("p.qv", smoothings[0]), {work + "/p.exo"}, [&](int pause, PlayerRun&) {
            if (pause == 1)
                refusedNew.emplace(play(newScript("p.txt", layoutOf(0)), nobody));
        });
    ::umask(saved);
    ASSERT_TRUE(analyze.passed()) << analyze.errors();
    ASSERT_TRUE(refusedNew.has_value());
    EXPECT_TRUE(refusedNew->errors().starts_with(
        errorBoxInstead("form NewFileDialog1", openMessages::projectInUse(work + "/p.qv"))))
        << refusedNew->errors();
    const FileSet analysed = filesIn(work);
    restore(work, made);
    playWhole(analyzeScript("p.qv", smoothings[0]));
    EXPECT_EQ(differingFiles(filesIn(work), analysed), "") << "not root's analysis alone";

    // A lock file of mode 0600, as earlier runs made it, which root's run holds.
    const std::string lock = projectLockName(work + "/p.qv");
    const int fd = ::open(lock.c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::fchmod(fd, 0600), 0);
    ASSERT_EQ(::flock(fd, LOCK_EX), 0);
    const FileSet before = filesIn(work);
    const PlayerRun kept = play(analyzeScript("p.qv", smoothings[1]), nobody);
    EXPECT_TRUE(kept.errors().starts_with(
        errorBoxInstead("form AnalyseForm", openMessages::lockFileRefused(lock))))
        << kept.errors();
    EXPECT_EQ(differingFiles(before, filesIn(work)), "");
    ::close(fd);
}

// A reader that can make no lock file, in a folder it may only read, reads unheld. With the
// folder's owner re-analysing the project at one of its opens, it shows one analysis whole or
// ends with the in-use message; never plots of neither.
TEST_F(RunsThatMeet, DisplayThatCannotHoldTheProjectShowsOneAnalysisOrSaysItIsInUse) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root, to run as another user";
    fs::permissions(folder.root, fs::perms(0755));
    const std::vector<FileSet> analysed = analysedTwice();
    const std::vector<FileSet> shown = displayedAlone(analysed);
    ASSERT_NE(shown[0], shown[1]) << "the two analyses cannot be told apart on the screen";
    PlayerOptions nobody;
    nobody.asNobody = true;
    int opens = 0;
    int refusedDisplays = 0;
    for (int reanalysedAt = 1; reanalysedAt <= std::max(opens, 1); ++reanalysedAt) {
        SCOPED_TRACE("re-analysed at open " + std::to_string(reanalysedAt));
        restore(work, analysed[0]);
        int analysis = 0;
        const std::string pictures = folder.file("unheld" + std::to_string(reanalysedAt));
        fs::create_directory(pictures);
        fs::permissions(pictures, fs::perms::all);
        const PlayerRun display = playPausedBefore(
            displayScript(pictures), {work + "/p.qv", work + "/p.exo"},
            [&](int pause, PlayerRun&) {
                if (pause == reanalysedAt) {
                    EXPECT_TRUE(reanalyse("p.qv", analysis)) << "nobody's Display held the project";
                }
            },
            nobody);
        opens = std::max(opens, pauses);
        EXPECT_EQ(analysis, 1) << "no re-analysis";
        if (display.passed()) {
            const FileSet met = filesIn(pictures);
            EXPECT_TRUE(met == shown[0] || met == shown[1]) << "plots of neither analysis";
        } else {
            ++refusedDisplays;
            EXPECT_TRUE(display.errors().starts_with(
                errorBoxInstead("form NextDisplay", openMessages::projectInUse(work + "/p.qv"))))
                << display.errors();
        }
    }
    EXPECT_GE(opens, 2) << "Display was stopped before fewer opens than the project's two files";
    EXPECT_GE(refusedDisplays, 1) << "no re-analysis came after Display had read the project";
}

// A reader that can make no lock file meets a writer that re-makes the project between two of
// its reads: nobody's Display has read root's project file when root's New, making the project
// anew from other answers, has put the new response file in place but not yet the project
// file. Display reads the new response file, and New finishes before Display looks for a
// writer. The old project with the new responses was never a project: Display says the
// project is in use.
TEST_F(RunsThatMeet, AnUnheldReaderNeverShowsAProjectMadeOfTwoRuns) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root, to run as another user";
    fs::permissions(folder.root, fs::perms(0755));
    writeFixtureRawFile(work + "/p.dat", layoutOf(71));
    writeFixtureRawFile(work + "/p.txt", layoutOf(72));
    playWhole(newScript("p.dat", layoutOf(0)));
    playWhole(analyzeScript("p.qv", smoothings[0]));
    const std::vector<FileSet> shown = displayedAlone({filesIn(work)});
    const std::string lock = projectLockName(work + "/p.qv");
    fs::remove(lock);
    PlayerOptions nobody;
    nobody.asNobody = true;
    const std::string pictures = folder.file("unheld");
    fs::create_directory(pictures);
    fs::permissions(pictures, fs::perms::all);

    const std::string remakeControl = folder.file("remake-control");
    std::optional<PlayerRun> remake;
    int remakePause = 0;
    // What the run stopped in its control folder is stopped before at pause: the name and how;
    // empty when the run ended first.
    const auto stopOf = [](PlayerRun& run, const std::string& control, int pause) {
        const std::string mark = control + "/paused-" + std::to_string(pause);
        while (!fs::exists(mark)) {
            if (run.hasEnded())
                return std::vector<std::string>{};
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return readLines(mark);
    };
    const auto resume = [](const std::string& control, int pause) {
        writeFile(control + "/resume-" + std::to_string(pause), "");
    };
    bool lookedForWriters = false;
    const PlayerRun display = playPausedBefore(
        displayScript(pictures), {work + "/p.exo", lock},
        [&](int pause, PlayerRun&) {
            const std::string name = readLines(control + "/paused-" + std::to_string(pause))[0];
            if (name == work + "/p.exo" && !remake) {
                remake.emplace(scriptFile(newScript("p.txt", layoutOf(0))), work,
                               folder.file("remake"),
                               pausedBefore({work + "/p.qv"}, remakeControl));
                // New goes on up to the rename that puts its project file in place.
                for (;;) {
                    const std::vector<std::string> stop =
                        stopOf(*remake, remakeControl, ++remakePause);
                    if (stop.size() != 2 || stop[1] == "rename")
                        break;
                    resume(remakeControl, remakePause);
                }
            } else if (name == lock && remake && !lookedForWriters) {
                lookedForWriters = true;
                resume(remakeControl, remakePause);
                remake->wait();
            }
        },
        nobody);
    ASSERT_TRUE(remake.has_value()) << "Display was not stopped before it read the response file";
    EXPECT_TRUE(remake->passed()) << remake->errors();
    EXPECT_TRUE(lookedForWriters) << "Display did not look for writers after its reads";
    if (display.passed())
        EXPECT_EQ(differingFiles(shown[0], filesIn(pictures)), "")
            << "the project file of one run shown with the responses of another";
    else
        EXPECT_TRUE(display.errors().starts_with(
            errorBoxInstead("form NextDisplay", openMessages::projectInUse(work + "/p.qv"))))
            << display.errors();
    EXPECT_FALSE(display.passed()) << "Display showed what it read as one project";
}

// A user who may only read the project's folder cannot run a step that writes there, and keeps
// no one out: nobody's Analyze, in root's folder where a reader has left its lock file, ends at
// once with a message that names the folder and changes nothing, and root's Analyze of the
// project, run meanwhile, finishes.
TEST_F(RunsThatMeet, AUserWhoMayOnlyReadTheFolderKeepsNoWriterOut) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root, to run as another user";
    fs::permissions(folder.root, fs::perms(0755));
    writeFixtureRawFile(work + "/p.dat", layoutOf(81));
    playWhole(newScript("p.dat", layoutOf(0)));
    ASSERT_EQ(ProjectHold().hold(work + "/p.qv", ProjectHold::Access::shared),
              ProjectHold::Result::held);
    ASSERT_TRUE(fs::exists(projectLockName(work + "/p.qv"))) << "the reader left no lock file";
    const FileSet before = filesIn(work);
    PlayerOptions nobody;
    nobody.asNobody = true;
    std::optional<PlayerRun> owners;
    const PlayerRun refused = playPausedBefore(
        analyzeScript("p.qv", smoothings[0]), {work + "/p.exo"},
        [&](int, PlayerRun&) {
            if (!owners)
                owners.emplace(play(analyzeScript("p.qv", smoothings[0])));
        },
        nobody);
    EXPECT_TRUE(refused.errors().starts_with(
        errorBoxInstead("form AnalyseForm", openMessages::folderReadOnly(work))))
        << refused.errors();
    if (!owners) {
        EXPECT_EQ(differingFiles(before, filesIn(work)), "") << "nobody's Analyze changed files";
        owners.emplace(play(analyzeScript("p.qv", smoothings[0])));
    }
    EXPECT_TRUE(owners->passed()) << "root's Analyze while nobody's ran:\n" << owners->errors();
}

// Display holds the project only while it reads it. Stopped at its first plot, it lets Analyze
// re-analyse the project, and its plots, to the last one, are still those of the project as
// it opened it.
TEST_F(RunsThatMeet, DisplayLetsAWriterInOnceItHasReadTheProject) {
    const std::vector<FileSet> analysed = analysedTwice();
    const std::vector<FileSet> shown = displayedAlone(analysed);
    ASSERT_NE(shown[0], shown[1]) << "the two analyses cannot be told apart on the screen";

    restore(work, analysed[0]);
    const std::string pictures = folder.file("met");
    std::optional<PlayerRun> analyze;
    const PlayerRun display = playPausedBefore(
        displayScript(pictures), {pictures + "/window-001.txt"},
        [&](int, PlayerRun&) { analyze.emplace(play(analyzeScript("p.qv", smoothings[1]))); });
    ASSERT_TRUE(display.passed()) << display.errors();
    ASSERT_TRUE(analyze.has_value()) << "Display was not stopped at its first plot";
    EXPECT_TRUE(analyze->passed()) << "Analyze, run while Display showed its first plot:\n"
                                   << analyze->errors();
    EXPECT_EQ(differingFiles(shown[0], filesIn(pictures)), "")
        << "pictures that differ from those of a lone Display of the project as it was opened";
    EXPECT_EQ(differingFiles(analysed[1], filesIn(work)), "");
}

// Waits up to within for a child process to end: its status, or nothing while it runs on.
std::optional<int> endOf(pid_t child, std::chrono::milliseconds within) {
    const auto end = std::chrono::steady_clock::now() + within;
    for (;;) {
        int status = 0;
        if (::waitpid(child, &status, WNOHANG) == child)
            return status;
        if (std::chrono::steady_clock::now() > end)
            return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

// While it lives, the runs whose parents die become this process's children, so that it can
// wait for them.
class AdoptedRuns {
public:
    AdoptedRuns() : made_(::prctl(PR_SET_CHILD_SUBREAPER, 1) == 0) {}
    ~AdoptedRuns() { ::prctl(PR_SET_CHILD_SUBREAPER, 0); }
    AdoptedRuns(const AdoptedRuns&) = delete;
    AdoptedRuns& operator=(const AdoptedRuns&) = delete;
    bool made() const { return made_; }

private:
    bool made_;
};

// A paused run whose test dies goes on by itself and ends, instead of waiting for ever.
TEST_F(RunsThatMeet, APausedRunWhoseTestDiesGoesOnAndEnds) {
    writeFixtureRawFile(work + "/p.dat", layoutOf(51));
    const std::string script = scriptFile(newScript("p.dat", layoutOf(0)));
    const std::string pausedIn = folder.file("orphan-control");
    const AdoptedRuns adopted;
    ASSERT_TRUE(adopted.made());
    int report[2];
    ASSERT_EQ(::pipe(report), 0);
    // The test that dies: it starts the run, tells its process once the run is paused, and
    // waits for ever.
    const pid_t test = ::fork();
    ASSERT_GE(test, 0);
    if (test == 0) {
        ::close(report[0]);
        PlayerRun run(script, work, folder.file("orphan"),
                      pausedBefore({work + "/p.dat"}, pausedIn));
        while (!fs::exists(pausedIn + "/paused-1")) {
            if (run.hasEnded())
                ::_exit(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        const pid_t paused = run.pid();
        if (::write(report[1], &paused, sizeof paused) != sizeof paused)
            ::_exit(1);
        for (;;)
            ::pause();
    }
    ::close(report[1]);
    pid_t player = 0;
    pollfd told{report[0], POLLIN, 0};
    const bool paused =
        ::poll(&told, 1, 10000) == 1 && ::read(report[0], &player, sizeof player) == sizeof player;
    ::close(report[0]);
    ::kill(test, SIGKILL);
    ::waitpid(test, nullptr, 0);
    ASSERT_TRUE(paused) << "the run was not stopped before it opened p.dat";

    const std::optional<int> status = endOf(player, std::chrono::seconds(20));
    if (!status) {
        ::kill(player, SIGKILL);
        ::waitpid(player, nullptr, 0);
    }
    ASSERT_TRUE(status.has_value()) << "the run still waited 20 seconds after its test died";
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0)
        << readFile(folder.file("orphan.err"));
    EXPECT_TRUE(fs::exists(work + "/p.qv")) << "the run's New left no project";
}

// The lock file that a run has looked at may be replaced before the run opens it. Whatever
// has taken its name then (a link, followed, would hand the run another file; a FIFO, opened
// for reading, would wait for a writer), the step ends with the lock file's message, at once,
// and nothing changes. Played by a user other than root, whom a file's permissions bind.
TEST_F(RunsThatMeet, ALockFileReplacedBetweenItsLookAndItsOpenEndsTheStep) {
    PlayerOptions user;
    user.asNobody = ::geteuid() == 0;
    const fs::perms searchable = fs::perms::owner_all | fs::perms::group_read |
                                 fs::perms::group_exec | fs::perms::others_read |
                                 fs::perms::others_exec;
    fs::permissions(folder.root, searchable);
    fs::permissions(work, fs::perms::all);
    writeFixtureRawFile(work + "/p.dat", layoutOf(61));
    playWhole(newScript("p.dat", layoutOf(0)));
    const std::string lock = projectLockName(work + "/p.qv");

    const TestFolder elsewhere;
    fs::permissions(elsewhere.root, searchable);
    const std::string precious = elsewhere.file("precious");
    writeFile(precious, "precious bytes");
    fs::permissions(precious, fs::perms::owner_read | fs::perms::owner_write);
    fs::last_write_time(precious, fs::last_write_time(precious) - std::chrono::hours(24));
    // Another project's lock file, which another run holds.
    const std::string heldLock = elsewhere.file("other.qv.lock");
    const int held = ::open(heldLock.c_str(), O_RDWR | O_CREAT | O_EXCL, 0666);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::fchmod(held, 0666), 0);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    const auto outside = [&] {
        return std::tuple(folderContents(elsewhere.root), fs::status(precious).permissions(),
                          fs::last_write_time(precious));
    };
    const auto untouched = outside();

    const auto fifo = [&](mode_t mode) {
        ::mkfifo(lock.c_str(), mode);
        ::chmod(lock.c_str(), mode);
    };
    const struct {
        const char* name;
        std::function<void()> make;
    } replacements[] = {
        {"a link to a file elsewhere", [&] { fs::create_symlink(precious, lock); }},
        {"a link to a lock file another run holds", [&] { fs::create_symlink(heldLock, lock); }},
        {"a FIFO", [&] { fifo(0666); }},
        {"a FIFO the run may only read", [&] { fifo(0444); }},
    };
    for (const auto& replacement : replacements) {
        SCOPED_TRACE(replacement.name);
        writeFile(lock, "");
        fs::permissions(lock, fs::perms(0666));
        std::optional<std::map<std::string, std::string>> replaced;
        // The run's opens of the lock file: first the one that makes it where there is none,
        // then, having found one there, the one that opens it.
        const PlayerRun run = playPausedBefore(
            analyzeScript("p.qv", smoothings[0]), {lock},
            [&](int pause, PlayerRun&) {
                if (replaced || (flagsAt(pause) & O_CREAT) != 0)
                    return;
                fs::remove(lock);
                replacement.make();
                replaced = folderContents(work);
            },
            user, std::chrono::seconds(10));
        ASSERT_TRUE(replaced.has_value()) << "the run never opened the lock file it found";
        if (killedAtLimit)
            ADD_FAILURE() << "the run still waited 10 seconds after " << replacement.name
                          << " had replaced the lock file " << lock;
        else
            EXPECT_TRUE(run.errors().starts_with(
                errorBoxInstead("form AnalyseForm", openMessages::notALockFile(lock))))
                << run.errors();
        EXPECT_EQ(folderContents(work), *replaced) << "the run changed the project's folder";
        EXPECT_TRUE(outside() == untouched) << "the run changed files elsewhere";
        fs::remove(lock);
    }
    ::close(held);
}

// Analyze rewrites the project file through a copy, and the file may be replaced by a FIFO
// before the copy opens it. The step then ends at once, as a failed write ends it, and changes
// nothing else.
TEST_F(RunsThatMeet, AProjectFileReplacedByAFIFOBeforeItIsCopiedEndsTheStep) {
    writeFixtureRawFile(work + "/p.dat", layoutOf(71));
    playWhole(newScript("p.dat", layoutOf(0)));
    playWhole(analyzeScript("p.qv", smoothings[0]));
    const std::string project = work + "/p.qv";
    std::map<std::string, std::string> expected = folderContents(work);
    expected[project] = ""; // the FIFO
    bool replaced = false;
    const PlayerRun run = playPausedBefore(
        analyzeScript("p.qv", smoothings[1]), {project},
        [&](int, PlayerRun&) {
            // The open that copies the file is the one made once its copy is staged.
            if (replaced || stagedBeside(project).empty())
                return;
            fs::remove(project);
            replaced = ::mkfifo(project.c_str(), 0666) == 0;
        },
        {}, std::chrono::seconds(10));
    ASSERT_TRUE(replaced) << "the run never opened the project file to copy it";
    if (killedAtLimit)
        ADD_FAILURE() << "the run still waited 10 seconds after a FIFO had replaced " << project;
    else
        EXPECT_TRUE(run.errors().starts_with(errorBoxInstead(
            "message box \"Finished\"", projectWriteMessage(ProjectWriteError::scale, {}))))
            << run.errors();
    EXPECT_EQ(differingFiles(expected, folderContents(work)), "");
}

// A file a step reads may be replaced between the step's look at it and its open. A FIFO put in
// its place is opened without waiting for a writer and refused as not a file: the step ends at
// once with the message that names it, and nothing changes (killed after ten seconds).
TEST_F(RunsThatMeet, AFileReplacedByAFifoBetweenItsLookAndItsOpenEndsTheStep) {
    writeFixtureRawFile(work + "/p.dat", layoutOf(71));
    playWhole(newScript("p.dat", layoutOf(0)));
    playWhole(analyzeScript("p.qv", smoothings[0]));
    const FileSet analysed = filesIn(work);
    const struct {
        const char* name;
        std::string file;
        std::string script;
        std::string nextEntry; // what the script expects where the step ends
    } reads[] = {
        {"New's raw file", work + "/p.dat", newScript("p.dat", layoutOf(0)), "form NewFileDialog1"},
        {"Analyze's label file", work + "/p.lab", analyzeScript("p.qv", smoothings[1]),
         "form AnalyseForm"},
        {"Display's project file", work + "/p.qv",
         scriptOf({"menu Display", "file DispFile choose $WORK/p.qv", "form NextDisplay",
                   "  click QuitButton", "end", "menu Exit"}),
         "form NextDisplay"},
    };
    for (const auto& read : reads) {
        SCOPED_TRACE(read.name);
        restore(work, analysed);
        bool replaced = false;
        const PlayerRun run = playPausedBefore(
            read.script, {read.file},
            [&](int, PlayerRun&) {
                if (replaced)
                    return;
                fs::remove(read.file);
                ASSERT_EQ(::mkfifo(read.file.c_str(), 0644), 0);
                replaced = true;
            },
            {}, std::chrono::seconds(10));
        ASSERT_TRUE(replaced) << "the run never opened " << read.file;
        if (killedAtLimit)
            ADD_FAILURE() << "the run still waited 10 seconds after a FIFO had replaced "
                          << read.file;
        else
            EXPECT_TRUE(run.errors().starts_with(
                errorBoxInstead(read.nextEntry, notAFileMessage(read.file, FileKind::fifo))))
                << run.errors();
        FileSet expected = analysed;
        expected[fs::path(read.file).filename().string()] = ""; // the FIFO, which reads as nothing
        EXPECT_EQ(differingFiles(expected, filesIn(work)), "");
    }
}

// A project whose name leaves no room for its lock file's suffix is held all the same: a New of
// it, stopped once it holds the project, keeps a second New of the same project out, and the
// folder holds the first run's project alone.
TEST_F(RunsThatMeet, TwoNewsOfAProjectWithALongNameNeverRunTogether) {
    const std::string base = std::string(250, 'n');
    writeFixtureRawFile(work + "/" + base + ".dat", layoutOf(91));
    writeFixtureRawFile(work + "/" + base + ".txt", layoutOf(92));
    const FileSet start = filesIn(work);
    playWhole(newScript(base + ".dat", layoutOf(0)));
    const FileSet made = filesIn(work);
    restore(work, start);
    const std::string project = work + "/" + base + ".qv";
    std::optional<PlayerRun> second;
    const PlayerRun first = playPausedBefore(
        newScript(base + ".dat", layoutOf(0)), {work + "/" + base + ".dat"}, [&](int, PlayerRun&) {
            if (!second && fs::exists(projectLockName(project)))
                second.emplace(play(newScript(base + ".txt", layoutOf(0))));
        });
    ASSERT_TRUE(first.passed()) << first.errors();
    ASSERT_TRUE(second.has_value()) << "the first run was never stopped holding the project";
    EXPECT_TRUE(second->errors().starts_with(
        errorBoxInstead("form NewFileDialog1", openMessages::projectInUse(project))))
        << second->errors();
    EXPECT_EQ(differingFiles(made, filesIn(work)), "");
}

// A step opens the project file it is given before it holds the project. Where the name leads to
// another file once it holds it (another run put a new project file in place meanwhile), it
// reads that file: Plot file, stopped before it opens the lock file a reader left, writes the
// plot file of the project file put in place meanwhile.
TEST_F(RunsThatMeet, AProjectFileReplacedBeforeTheHoldIsReadAsItStandsOnceHeld) {
    const std::string plotFile = plotFileScript("p.qv");
    const std::vector<FileSet> analysed = analysedTwice();
    std::vector<std::string> plots;
    for (const FileSet& files : analysed) {
        restore(work, files);
        playWhole(plotFile);
        plots.push_back(readFile(work + "/p.qvw"));
    }
    ASSERT_NE(plots[0], plots[1]) << "the two analyses cannot be told apart in the plot file";
    restore(work, analysed[0]);
    const std::string project = work + "/p.qv";
    ASSERT_EQ(ProjectHold().hold(project, ProjectHold::Access::shared), ProjectHold::Result::held);
    bool replaced = false;
    const PlayerRun run =
        playPausedBefore(plotFile, {projectLockName(project)}, [&](int, PlayerRun&) {
            if (replaced)
                return;
            writeFile(project + ".new", analysed[1].at("p.qv"));
            fs::rename(project + ".new", project);
            replaced = true;
        });
    ASSERT_TRUE(run.passed()) << run.errors();
    ASSERT_TRUE(replaced) << "the run never opened the lock file";
    EXPECT_EQ(readFile(work + "/p.qvw") == plots[1], true)
        << "the plot file of the project file the name led to before the hold";
}

} // namespace
