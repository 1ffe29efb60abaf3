#include "player.h"

#include "platform/form.h"

#include "support/test_files.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The raw file every project of these runs is made from: 200 subjects of 12 items.
const fs::path rawFile =
    fs::path(QUORVANE_TESTS_FOLDER) / "estimation/cases/new_analyze_score_reanalyze/exam.dat";

// A New step on a copy of the raw file, then an analysis of the project.
std::string newAndAnalyze(const std::string& project) {
    return "menu New\n"
           "file NewFile choose " +
           project +
           ".dat\n"
           "form NewFileDialog1\n  click cb_OK\nend\n"
           "form NewFileDialog2\n"
           "  check ItemCheck off\n  type ItemText \"12\"\n  type LabelText \"4\"\n"
           "  type OmitText \" \"\n  type NlinesText \"1\"\n  click OK\n"
           "end\n"
           "message Finished press OK\n"
           "menu Analyze\n"
           "file AnalyzeFile choose " +
           project +
           ".qv\n"
           "form AnalyseForm\n  check MonotoneCheck on\n  click cb_OK\nend\n"
           "message Finished press OK\n";
}

std::string score(const std::string& project) {
    return "menu Score\nfile ScoreFile choose " + project + ".qv\nmessage Finished press OK\n";
}

// What the work folder holds before every run: an analysed and scored project at the default
// path of a new user, which a step that goes on after Cancel opens, and an analysed project
// whose response file is gone.
const std::string folderScript = newAndAnalyze("$WORK/quorvane/quorvane") +
                                 score("$WORK/quorvane/quorvane") + newAndAnalyze("$WORK/noexo") +
                                 "menu Exit\n";

// The run before the cancelled step: either nothing, or a project made, analysed and scored,
// which the file dialogs then propose.
struct Earlier {
    const char* name;
    std::string script;
    std::string proposedProject;
};

const Earlier earlierRuns[] = {
    {"FirstStepOfTheRun", "", "$HOME/quorvane/quorvane"},
    {"AfterNewAnalyzeAndScore", newAndAnalyze("$WORK/exam") + score("$WORK/exam"), "$WORK/exam"},
};

// A step the user cancels: the script from its menu command to the cancel ({P} stands for the
// project the dialogs propose), the transcript line of the cancel, what the progress bar shows
// after it (Analyze clears it when it ends early), and whether the step held its project
// before the cancel: the hold's lock file then came and went, which only the folder's time
// shows.
struct Cancelled {
    const char* name;
    std::string script;
    std::string cancelLine;
    std::vector<std::string> progressAfter;
    bool heldTheProject = false;
};

const std::string fileCancelled = "  cancelled";
const std::string countFormEnded = "form NumCompFiles ended with 0";

const Cancelled cancelledSteps[] = {
    {"New", "menu New\nfile NewFile proposed {P}.dat cancel\n", fileCancelled, {}},
    {"Edit", "menu Edit\nfile AnalyzeFile proposed {P}.qv cancel\n", fileCancelled, {}},
    {"Analyze",
     "menu Analyze\nfile AnalyzeFile proposed {P}.qv cancel\n",
     fileCancelled,
     {"progress 0"}},
    {"Score", "menu Score\nfile ScoreFile proposed {P}.qv cancel\n", fileCancelled, {}},
    {"Display", "menu Display\nfile DispFile proposed {P}.qv cancel\n", fileCancelled, {}},
    {"PlotFile", "menu \"Plot file\"\nfile DispFile proposed {P}.qv cancel\n", fileCancelled, {}},
    {"CompareCountCancel",
     "menu Compare\nform NumCompFiles\n  type NfilesList \"3\"\n  click cb_Cancel\nend\n",
     countFormEnded,
     {}},
    {"CompareCountEscape",
     "menu Compare\nform NumCompFiles\n  type NfilesList \"3\"\n  escape\nend\n",
     countFormEnded,
     {}},
    {"CompareCountCloseBox",
     "menu Compare\nform NumCompFiles\n  closebox\nend\n",
     countFormEnded,
     {}},
    {"CompareReferenceFile",
     "menu Compare\nform NumCompFiles\n  click cb_OK\nend\nfile \"Files to Compare\" cancel\n",
     fileCancelled,
     {}},
    {"NewRetry",
     "menu New\nfile NewFile choose $WORK/missing.dat\n"
     "message \"Input file error\" press Retry\nfile NewFile cancel\n",
     fileCancelled,
     {}},
    {"ScoreRetry",
     "menu Score\nfile ScoreFile choose $WORK/missing.qv\n"
     "message \"Input file error\" press Retry\nfile NewFile cancel\n",
     fileCancelled,
     {}},
    {"AnalyzeResponseFileRetry",
     "menu Analyze\nfile AnalyzeFile choose $WORK/noexo.qv\n"
     "message \"Data file error\" press Retry\nfile NewFile cancel\n",
     fileCancelled,
     {"progress 0"},
     true},
};

std::string replaced(std::string text, const std::string& what, const std::string& with) {
    for (std::size_t at = text.find(what); at != std::string::npos;
         at = text.find(what, at + with.size()))
        text.replace(at, what.size(), with);
    return text;
}

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end = text.find('\n'); end != std::string::npos;
         start = end + 1, end = text.find('\n', start))
        lines.push_back(text.substr(start, end - start));
    return lines;
}

struct CaseParameters {
    const Earlier* earlier;
    const Cancelled* cancelled;
};

void PrintTo(const CaseParameters& parameters, std::ostream* out) {
    *out << parameters.cancelled->name << " " << parameters.earlier->name;
}

// What a folder holds, entry by entry: a file's bytes, and for files and folders the inode and
// the time of the last change, so that a file written again with the same bytes, or a file
// made and removed again inside a folder, shows too.
struct EntryState {
    std::string bytes;
    ino_t inode = 0;
    int64_t modifiedNs = 0;
    friend bool operator==(const EntryState&, const EntryState&) = default;
};
using FolderState = std::map<std::string, EntryState>;

EntryState entryState(const fs::path& path) {
    struct stat info {};
    EntryState state;
    if (::stat(path.c_str(), &info) != 0)
        return state;
    state.bytes = readFile(path.string());
    state.inode = info.st_ino;
    state.modifiedNs = int64_t{info.st_mtim.tv_sec} * 1000000000 + info.st_mtim.tv_nsec;
    return state;
}

FolderState folderState(const fs::path& folder) {
    FolderState state{{".", entryState(folder)}};
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        state[fs::relative(entry.path(), folder).string()] = entryState(entry.path());
    return state;
}

// The entries added, removed or touched from one state of a folder to the next.
std::vector<std::string> changes(const FolderState& before, const FolderState& after) {
    std::vector<std::string> found;
    for (const auto& [name, state] : before) {
        const auto now = after.find(name);
        if (now == after.end())
            found.push_back("removed " + name);
        else if (now->second.bytes != state.bytes)
            found.push_back("changed " + name);
        else if (now->second != state)
            found.push_back("written again " + name);
    }
    for (const auto& [name, state] : after)
        if (!before.contains(name))
            found.push_back("added " + name);
    return found;
}

// The scripted platform that keeps the state of the work folder when the cancelled step asks
// its first question (a file dialog, or the count form of Compare), before the user answers:
// a step has written nothing before it, so whatever differs from it at the end of the run the
// cancelled step did, its hold on the project included. It also notes the cancel itself: a
// file dialog that returns no name, or the count form ended with 0.
class CancelWatcher : public qvp::ScriptedPlatform {
public:
    CancelWatcher(fs::path folder, int questionsBefore)
        : folder_(std::move(folder)), questionsBefore_(questionsBefore) {}

    std::optional<std::string> runFileDialog(const qvp::FileDialog& dialog,
                                             const std::string& proposedName,
                                             const qvp::Form* owner) override {
        question();
        std::optional<std::string> chosen =
            ScriptedPlatform::runFileDialog(dialog, proposedName, owner);
        cancelled = cancelled || !chosen;
        return chosen;
    }
    void runModal(qvp::Form& form) override {
        const bool countForm = form.designerName() == "NumCompFiles";
        if (countForm)
            question();
        ScriptedPlatform::runModal(form);
        cancelled = cancelled || (countForm && form.result() == 0);
    }

    std::optional<FolderState> atStepStart;
    bool cancelled = false;

private:
    void question() {
        if (++questions_ == questionsBefore_ + 1)
            atStepStart = folderState(folder_);
    }

    fs::path folder_;
    int questionsBefore_;
    int questions_ = 0;
};

// The file dialogs a script answers.
int fileDialogsOf(const std::string& script) {
    const std::vector<std::string> lines = linesOf(script);
    return static_cast<int>(std::count_if(lines.begin(), lines.end(), [](const std::string& line) {
        return line.starts_with("file ");
    }));
}

// The work folder, made once for every case: a project holds its path.
class CancelledSteps : public ::testing::TestWithParam<CaseParameters> {
protected:
    static void SetUpTestSuite() {
        folders_ = new TestFolder;
        fs::create_directories(work() / "quorvane");
        fs::copy_file(rawFile, work() / "quorvane/quorvane.dat");
        fs::copy_file(rawFile, work() / "noexo.dat");
        fs::copy_file(rawFile, work() / "exam.dat");
        qvp::ScriptedPlatform ui;
        const PlayOutcome made = play("folder", folderScript, ui);
        ASSERT_TRUE(made.passed) << made.message;
        fs::remove(work() / "noexo.exo");
    }
    static void TearDownTestSuite() {
        delete folders_;
        folders_ = nullptr;
    }

    static fs::path work() { return fs::path(folders_->root) / "work"; }

    static PlayOutcome play(const std::string& name, const std::string& script,
                            qvp::ScriptedPlatform& ui) {
        const std::string scriptFile = folders_->file(name + ".txt");
        writeFile(scriptFile, script);
        return playScript(scriptFile, work().string(), ui);
    }

private:
    static TestFolder* folders_;
};

TestFolder* CancelledSteps::folders_ = nullptr;

// Cancel, Esc or the close box in a step's first question ends the step at once: no message,
// no form, the progress bar as an early end leaves it, and the work folder as it was.
TEST_P(CancelledSteps, EndTheStepAndChangeNothing) {
    const Earlier& earlier = *GetParam().earlier;
    const Cancelled& cancelled = *GetParam().cancelled;
    CancelWatcher ui(work(), fileDialogsOf(earlier.script));
    const PlayOutcome run = play(
        "cancelled",
        earlier.script + replaced(cancelled.script, "{P}", earlier.proposedProject) + "menu Exit\n",
        ui);
    EXPECT_TRUE(run.passed) << run.message;
    ASSERT_TRUE(ui.cancelled) << run.transcript;
    ASSERT_TRUE(ui.atStepStart.has_value()) << run.transcript;
    const std::vector<std::string> holdOnly{"written again ."};
    EXPECT_EQ(changes(*ui.atStepStart, folderState(work())),
              cancelled.heldTheProject ? holdOnly : std::vector<std::string>{});
    if (!run.passed)
        return;

    const std::vector<std::string> lines = linesOf(run.transcript);
    const auto cancel = std::find(lines.rbegin(), lines.rend(), cancelled.cancelLine);
    ASSERT_NE(cancel, lines.rend()) << run.transcript;
    const auto afterCancel = cancel.base();
    const auto exitClick = std::find(afterCancel, lines.end(), "main menu click on item 1008");
    EXPECT_EQ(std::vector<std::string>(afterCancel, exitClick), cancelled.progressAfter)
        << run.transcript;
}

std::vector<CaseParameters> allCases() {
    std::vector<CaseParameters> cases;
    for (const Earlier& earlier : earlierRuns)
        for (const Cancelled& cancelled : cancelledSteps)
            cases.push_back({&earlier, &cancelled});
    return cases;
}

std::string caseName(const ::testing::TestParamInfo<CaseParameters>& info) {
    return std::string(info.param.cancelled->name) + "_" + info.param.earlier->name;
}

INSTANTIATE_TEST_SUITE_P(Table, CancelledSteps, ::testing::ValuesIn(allCases()), caseName);

} // namespace
