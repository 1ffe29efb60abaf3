// Whole runs of the quorvane-batch executable, each with no display in its environment: every
// command writes the files that the same step played through the scripted window writes, byte
// for byte; a run that ends with an error changes nothing; the exported tables hold the values
// of the project file's records.

#include "player_process.h"
#include "project/project_hold.h"
#include "project/records.h"
#include "support/fixture_data.h"
#include "support/test_files.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <charconv>
#include <sstream>

namespace {

namespace fs = std::filesystem;

using Words = std::vector<std::string>;

// SetUp writes the raw files from these layouts; newExam and typedNewScript give the same counts,
// 20 items and 4 label characters. focalLayout differs in subjects and seed, giving a second group
// for Compare.
const FixtureLayout examLayout{.numSubjects = 300, .numItems = 20, .numLabelChars = 4};
const FixtureLayout focalLayout{.numSubjects = 250, .numItems = 20, .numLabelChars = 4, .seed = 2};

// exitStatus stays -1 unless the process exited normally; errors and output are its standard error
// and standard output, read back from files.
struct BatchOutcome {
    int exitStatus = -1;
    std::string errors;
    std::string output;
};

// One run of the batch program in folder (its current folder and HOME), with the clock at the
// player's moment and no display, X server or Qt platform named in its environment.
BatchOutcome runBatch(const std::string& folder, const Words& arguments) {
    // The two capture files sit beside the work folder, not in it, so they never appear in
    // filesIn(work) and never spoil a byte-for-byte comparison.
    const std::string outputs = folder + "/../batch";
    Words words{QUORVANE_BATCH};
    words.insert(words.end(), arguments.begin(), arguments.end());
    Words environment;
    // Every inherited setting is kept except the display ones, which are dropped so the run has no
    // window to use, and the three set below, which are dropped so none appears twice.
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string setting = *entry;
        const std::string name = setting.substr(0, setting.find('='));
        if (name != "DISPLAY" && name != "WAYLAND_DISPLAY" && name != "QT_QPA_PLATFORM" &&
            name != "HOME" && name != "TZ" && name != "LD_PRELOAD")
            environment.push_back(setting);
    }
    // HOME is the work folder and TZ is UTC, so dated output does not depend on the machine;
    // LD_PRELOAD loads the fixed clock.
    environment.insert(environment.end(), {"HOME=" + folder, "TZ=UTC",
                                           std::string("LD_PRELOAD=") + QUORVANE_FIXED_CLOCK});
    // Builds the null-ended array execve wants; the pointers refer into the strings themselves, so
    // words and environment must stay alive and unchanged until execve.
    const auto pointers = [](Words& texts) {
        std::vector<char*> list;
        for (std::string& text : texts)
            list.push_back(text.data());
        list.push_back(nullptr);
        return list;
    };
    std::vector<char*> argv = pointers(words);
    std::vector<char*> envp = pointers(environment);
    // In the child, a failed open leaves -1, which makes dup2 fail, so any setup failure ends with
    // status 126; an execve that returns ends with 127. Both reach the test as an exit status it
    // does not expect.
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int out = ::open((outputs + ".out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int err = ::open((outputs + ".err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (::chdir(folder.c_str()) != 0 || ::dup2(out, STDOUT_FILENO) < 0 ||
            ::dup2(err, STDERR_FILENO) < 0)
            ::_exit(126);
        ::execve(argv[0], argv.data(), envp.data());
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A run ended by a signal reports -1. Both files are read only after waitpid, once the child
    // has closed them.
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, readFile(outputs + ".err"),
            readFile(outputs + ".out")};
}

// A folder with the raw files, where the batch runs and the player's runs take turns.
class BatchRuns : public ::testing::Test {
protected:
    // Each test has its own TestFolder, so SetUp fills an empty work folder: two generated raw
    // files, and the counts case's raw file copied in as counts.dat.
    void SetUp() override {
        fs::create_directory(work);
        writeFixtureRawFile(work + "/exam.dat", examLayout);
        writeFixtureRawFile(work + "/group2.dat", focalLayout);
        fs::copy_file(std::string(QUORVANE_TESTS_FOLDER) +
                          "/setup/cases/counts_labels_selection/exam.dat",
                      work + "/counts.dat");
    }

    // Runs the commands one after the other; each must finish.
    void prepare(const std::vector<Words>& commands) {
        // Commands run in the given order, since a later one reads what an earlier one wrote;
        // analyzeExam, for example, needs the exam.qv made by newExam.
        for (const Words& command : commands) {
            const BatchOutcome outcome = runBatch(work, command);
            ASSERT_EQ(outcome.exitStatus, 0) << command.front() << ": " << outcome.errors;
        }
    }

    // What the scripted window leaves in the folder after the script.
    FileSet playedInWindow(const std::string& script) {
        // The script and the player's own output files go in the TestFolder, outside work, for the
        // same reason as the batch capture files.
        const std::string scriptFile = folder.file("script.txt");
        writeFile(scriptFile, script);
        // The script names files as $WORK/…, and work is handed to the run along with it; wait
        // blocks until the player ends, before the folder is read.
        PlayerRun run(scriptFile, work, folder.file("player"));
        run.wait();
        EXPECT_TRUE(run.passed()) << run.errors() << readFile(folder.file("player.out"));
        return filesIn(work);
    }

    TestFolder folder;
    const std::string work = folder.file("work");
};

// The counts match the layouts. analyzeExam asks for 21 display values, not the 51 that help gives
// as the default.
const Words newExam{"new", "exam.dat", "--items", "20", "--label-chars", "4"};
const Words analyzeExam{"analyze", "exam.qv", "--display-values", "21"};
const Words newFocal{"new", "group2.dat", "--items", "20", "--label-chars", "4"};
const Words analyzeFocal{"analyze", "group2.qv", "--display-values", "21"};

// This is the window form of newExam. The item check is turned off so that 20 and 4 can be typed,
// and the Finished message is answered before Exit.
std::string typedNewScript(const std::string& rawFile) {
    return scriptOf({"menu New", "file NewFile choose $WORK/" + rawFile, "form NewFileDialog1",
                     "  click cb_OK", "end", "form NewFileDialog2", "  check ItemCheck off",
                     "  type ItemText \"20\"", "  type LabelText \"4\"", "  click OK", "end",
                     "message Finished press OK", "menu Exit"});
}

// One step done both ways; the before runs come first, so both ways start from the same project
// files.
struct SameFilesCase {
    const char* name;
    std::vector<Words> before; // batch runs that make the starting point
    std::string script;        // the step through the scripted window
    Words command;             // the same step through the batch program
};

// gtest prints the case by its name rather than dumping its bytes.
void PrintTo(const SameFilesCase& step, std::ostream* out) {
    *out << step.name;
}

// The case name becomes the test name suffix, so each must be a valid identifier, as all below
// are.
std::string caseName(const ::testing::TestParamInfo<SameFilesCase>& info) {
    return info.param.name;
}

class SameFilesAsTheWindow : public BatchRuns,
                             public ::testing::WithParamInterface<SameFilesCase> {};

// Order matters: the window plays first, its result is kept, the folder is put back to start, and
// only then does the batch run, so both see identical inputs.
TEST_P(SameFilesAsTheWindow, WritesTheBytesOfTheSameStepPlayedThroughTheWindow) {
    const SameFilesCase& step = GetParam();
    prepare(step.before);
    const FileSet start = filesIn(work);
    const FileSet window = playedInWindow(step.script);
    // Guards against a pass in which both sides simply left the folder untouched.
    ASSERT_NE(differingFiles(start, window), "") << "the window's step changed nothing";
    restore(work, start);

    const BatchOutcome batch = runBatch(work, step.command);
    EXPECT_EQ(batch.exitStatus, 0) << batch.errors;
    EXPECT_EQ(differingFiles(window, filesIn(work)), "");
    // Standard error is a file here, not a terminal, so a progress bar drawn with carriage returns
    // must not appear in it.
    EXPECT_EQ(batch.errors.find('\r'), std::string::npos) << "a progress bar off a terminal";
}

// The batch words mirror each script. In AnalyzeWithEveryOption, NvalBox 31 maps to
// --display-values 31, HBox 0.6 to --smoothing 0.6, and the two check boxes to --rest-scores and
// --monotone. AnalyzeGoingOnPastTheMonotonicityCheck answers Yes in the window and gives no
// --continue-not-monotone, yet must write the same files. In EditItemsAndWeights, item 7's option
// 1 weight 0.5 and option 3 weight 2 become "0.5,,2", the empty field leaving option 2 as it was.
// In CompareWithGroupLabels, the two typed lines "Ref" and "Focal" become two --group-label
// values.
INSTANTIATE_TEST_SUITE_P(
    EveryCommand, SameFilesAsTheWindow,
    ::testing::Values(
        SameFilesCase{"NewWithTypedCounts", {}, typedNewScript("exam.dat"), newExam},
        SameFilesCase{"NewWithCountsLineTitlesScaleItemsAndSelection",
                      {},
                      scriptOf({"menu New",
                                "file NewFile choose $WORK/counts.dat",
                                "form NewFileDialog1",
                                "  type TitleText1 \"Counts test\"",
                                "  type TitleText2 \"Second title\"",
                                "  type LabelText \"Score\"",
                                "  choose SCOption",
                                "  click cb_OK",
                                "end",
                                "form NewFileDialog2",
                                "  type OmitText \" 9\"",
                                "  type NlinesText \"2\"",
                                "  check SelectionBox on",
                                "  click OK",
                                "end",
                                "form SelectForm",
                                "  type SelectIndexText \"4\"",
                                "  type SelectStemText \"$WORK/chosen\"",
                                "  click cb_OK",
                                "end",
                                "message Warning press OK",
                                "message Finished press OK",
                                "menu Exit"}),
                      {"new", "counts.dat", "--title", "Counts test", "--second-title",
                       "Second title", "--score-label", "Score", "--scale", "--omit", " 9",
                       "--lines-per-subject", "2", "--selection-items", "4", "--work-files",
                       "chosen"}},
        SameFilesCase{
            "AnalyzeAsProposed",
            {newExam},
            scriptOf({"menu Analyze", "file AnalyzeFile choose $WORK/exam.qv", "form AnalyseForm",
                      "  click cb_OK", "end", "message Finished press OK", "menu Exit"}),
            {"analyze", "exam.qv"}},
        SameFilesCase{"AnalyzeWithEveryOption",
                      {newExam},
                      scriptOf({"menu Analyze", "file AnalyzeFile choose $WORK/exam.qv",
                                "form AnalyseForm", "  type NvalBox \"31\"", "  type HBox \"0.6\"",
                                "  type SNLowerLimit \"-2.2\"", "  type SNUpperLimit \"2.4\"",
                                "  check RestCheck on", "  check MonotoneCheck on", "  click cb_OK",
                                "end", "message Finished press OK", "menu Exit"}),
                      {"analyze", "exam.qv", "--display-values", "31", "--smoothing", "0.6",
                       "--lower", "-2.2", "--upper", "2.4", "--rest-scores", "--monotone"}},
        SameFilesCase{"AnalyzeGoingOnPastTheMonotonicityCheck",
                      {newExam},
                      scriptOf({"menu Analyze", "file AnalyzeFile choose $WORK/exam.qv",
                                "form AnalyseForm", "  type HBox \"0.05\"", "  check RestCheck on",
                                "  click cb_OK", "end", "message \"Monotonicity Check\" press Yes",
                                "message Finished press OK", "menu Exit"}),
                      {"analyze", "exam.qv", "--smoothing", "0.05", "--rest-scores"}},
        SameFilesCase{
            "AnalyzeByTheTraitScores",
            {newExam, analyzeExam, {"score", "exam.qv"}},
            scriptOf({"menu Analyze", "file AnalyzeFile choose $WORK/exam.qv", "form AnalyseForm",
                      "  type NvalBox \"48\"", "  check InputCheck on", "  click cb_OK", "end",
                      "message Finished press OK", "menu Exit"}),
            {"analyze", "exam.qv", "--display-values", "48", "--input-scores"}},
        SameFilesCase{"Score",
                      {newExam, analyzeExam},
                      scriptOf({"menu Score", "file ScoreFile choose $WORK/exam.qv",
                                "message Finished press OK", "menu Exit"}),
                      {"score", "exam.qv"}},
        SameFilesCase{"PlotFileOnTheArcLength",
                      {newExam, analyzeExam},
                      scriptOf({"menu \"Plot file\"", "file DispFile choose $WORK/exam.qv",
                                "form DisplayVar", "  select DispVarListBox 3", "  click OK", "end",
                                "message Finished press OK", "menu Exit"}),
                      {"plotfile", "exam.qv", "--display-variable", "3"}},
        SameFilesCase{"EditItemsAndWeights",
                      {newExam, analyzeExam},
                      scriptOf({"menu Edit",
                                "file AnalyzeFile choose $WORK/exam.qv",
                                "form NextEdit",
                                "  select NextEditListBox \"Items\"",
                                "  click NextEditOK",
                                "end",
                                "form NewEditItem",
                                "  type NewEditItemText \"2\"",
                                "  click cb_OK",
                                "end",
                                "form ItemDialog",
                                "  type LabelBox \"Second\"",
                                "  choose SCOption",
                                "  click cb_OK",
                                "end",
                                "form NewEditItem",
                                "  type NewEditItemText \"5\"",
                                "  click cb_OK",
                                "end",
                                "form ItemDialog",
                                "  type CorrectText \"2\"",
                                "  check ReverseWtChkBox on",
                                "  click cb_OK",
                                "end",
                                "form NewEditItem",
                                "  type NewEditItemText \"9\"",
                                "  click cb_OK",
                                "end",
                                "form ItemDialog",
                                "  check FormulaScrChkBox on",
                                "  click cb_OK",
                                "end",
                                "form NewEditItem",
                                "  menu Quit",
                                "end",
                                "form NextEdit",
                                "  select NextEditListBox \"Options\"",
                                "  click NextEditOK",
                                "end",
                                "form NewEditOption",
                                "  type NewEditItemText \"7\"",
                                "  type NewEditOptionText \"1\"",
                                "  click cb_OK",
                                "end",
                                "form OptionDialog",
                                "  type WeightText \"0.5\"",
                                "  click cb_OK",
                                "end",
                                "form NewEditOption",
                                "  type NewEditItemText \"7\"",
                                "  type NewEditOptionText \"3\"",
                                "  click cb_OK",
                                "end",
                                "form OptionDialog",
                                "  type WeightText \"2\"",
                                "  click cb_OK",
                                "end",
                                "form NewEditOption",
                                "  menu Quit",
                                "end",
                                "form NextEdit",
                                "  select NextEditListBox \"Quit\"",
                                "  click NextEditOK",
                                "end",
                                "message Finished press OK",
                                "menu Exit"}),
                      {"edit",
                       "exam.qv",
                       "--item",
                       "2",
                       "--label",
                       "Second",
                       "--type",
                       "scale",
                       "--item",
                       "5",
                       "--correct",
                       "2",
                       "--reverse-weights",
                       "--item",
                       "9",
                       "--formula-score",
                       "--item",
                       "7",
                       "--weights",
                       "0.5,,2"}},
        SameFilesCase{
            "CompareWithGroupLabels",
            {newExam, analyzeExam, newFocal, analyzeFocal},
            scriptOf({"menu Compare", "form NumCompFiles", "  type NfilesList \"2\"",
                      "  click cb_OK", "end", "file \"Files to Compare\" choose $WORK/exam.qv",
                      "file \"Files to Compare\" choose $WORK/group2.qv", "form CompLabel",
                      "  type CompLabelText \"Ref\\nFocal\"", "  click cb_OK", "end",
                      "message Error text \"Printer failure\" press OK", "form NextComp",
                      "  click QuitButton", "end", "menu Exit"}),
            {"compare", "exam.qv", "group2.qv", "--group-label", "Ref", "--group-label", "Focal"}}),
    caseName);

// ---- Runs that end with an error change nothing.

struct RefusedCase {
    // The cases below use exitStatus 2 for lines the parser refuses before any file is read, and 1
    // for errors met during the step.
    const char* name;
    std::vector<Words> before;
    Words command;
    int exitStatus;
    const char* message; // a part of what standard error says
};

class RefusedRuns : public BatchRuns, public ::testing::WithParamInterface<RefusedCase> {};

// The snapshot is taken after notes.qv, empty.dat and the named pipe are added, so a case that
// touches them must still leave them as they were.
TEST_P(RefusedRuns, EndWithTheirStatusAndMessageAndChangeNothing) {
    const RefusedCase& run = GetParam();
    prepare(run.before);
    // A .qv file whose content is plain text, for NotAProject.
    writeFile(work + "/notes.qv", "These are notes, not a project.\n");
    writeFile(work + "/empty.dat", "");
    // mkfifo fails if the name already exists, but each test has a fresh folder. The pipe gives
    // RawFileIsAFifo a raw file that is no regular file.
    ASSERT_EQ(::mkfifo((work + "/pipe.dat").c_str(), 0644), 0);
    const FileSet start = filesIn(work);

    const BatchOutcome outcome = runBatch(work, run.command);
    EXPECT_EQ(outcome.exitStatus, run.exitStatus) << outcome.errors;
    EXPECT_NE(outcome.errors.find(run.message), std::string::npos) << outcome.errors;
    // Nothing in work may differ, not even a partly written output file.
    EXPECT_EQ(differingFiles(start, filesIn(work)), "");
}

void PrintTo(const RefusedCase& run, std::ostream* out) {
    *out << run.name;
}

std::string refusedName(const ::testing::TestParamInfo<RefusedCase>& info) {
    return info.param.name;
}

// TitleTooLongForItsBox passes 41 characters, one past the 40 the message names.
// AnalyzeStoppedAtTheMonotonicityCheck is the refusing twin of the same-files case that goes on:
// the question and its answer No are written to standard error.
INSTANTIATE_TEST_SUITE_P(
    Errors, RefusedRuns,
    ::testing::Values(
        RefusedCase{
            "UnknownOption", {}, {"new", "exam.dat", "--itmes", "20"}, 2, "unknown option --itmes"},
        RefusedCase{"UnknownCommand", {}, {"display", "exam.qv"}, 2, "unknown command display"},
        RefusedCase{"MissingFile", {}, {"analyze"}, 2, "PROJECT.qv"},
        RefusedCase{"TitleTooLongForItsBox",
                    {},
                    {"new", "exam.dat", "--title", std::string(41, 't')},
                    2,
                    "takes at most 40 characters"},
        RefusedCase{"LabelCharsWithoutItems",
                    {},
                    {"new", "exam.dat", "--label-chars", "4"},
                    2,
                    "--label-chars needs --items"},
        RefusedCase{"ProjectNotThere",
                    {},
                    {"analyze", "missing.qv"},
                    1,
                    "Input file error: Unable to open file "},
        RefusedCase{"NotAProject", {}, {"score", "notes.qv"}, 1, "Error: File is not a .qv file"},
        RefusedCase{"RawFileNewRefuses", {}, {"new", "empty.dat"}, 1, "is empty"},
        RefusedCase{"RawFileIsAFifo", {}, {"new", "pipe.dat"}, 1, "pipe.dat"},
        RefusedCase{"SelectionItemOutOfRange",
                    {},
                    {"new", "counts.dat", "--selection-items", "9"},
                    1,
                    "Error: An item index is out of range"},
        RefusedCase{"EditOfAnItemNotThere",
                    {newExam, analyzeExam},
                    {"edit", "exam.qv", "--item", "21", "--label", "None"},
                    1,
                    "Error: Invalid item number"},
        RefusedCase{"AnalyzeStoppedAtTheMonotonicityCheck",
                    {newExam},
                    {"analyze", "exam.qv", "--smoothing", "0.05", "--rest-scores",
                     "--continue-not-monotone", "no"},
                    1,
                    "Do you want to continue? No\n"},
        RefusedCase{
            "ScoreBeforeAnalyze", {newExam}, {"score", "exam.qv"}, 1, "have not been analyzed"},
        RefusedCase{"ExportIntoAFolderNotThere",
                    {newExam, analyzeExam},
                    {"export", "exam.qv", "no-such-folder"},
                    1,
                    "does not exist"}),
    refusedName);

// A ProjectHold in the test process holds exam.qv as another run would, so the batch analyze must
// stop with status 1. The hold is released before the files are compared.
TEST_F(BatchRuns, AProjectInUseByAnotherRunEndsTheStepAndChangesNothing) {
    prepare({newExam});
    const FileSet start = filesIn(work);
    ProjectHold other;
    ASSERT_EQ(other.hold(work + "/exam.qv"), ProjectHold::Result::held);
    const BatchOutcome outcome = runBatch(work, analyzeExam);
    EXPECT_EQ(outcome.exitStatus, 1);
    EXPECT_NE(outcome.errors.find("is in use by another run of Quorvane"), std::string::npos)
        << outcome.errors;
    other.release();
    EXPECT_EQ(differingFiles(start, filesIn(work)), "");
}

// A batch run writes each message to standard error as one line, in the window's wording, with the
// path in full; help goes to standard output.
TEST_F(BatchRuns, EachMessageIsOneLineAndHelpListsTheDefaults) {
    const BatchOutcome made = runBatch(work, newExam);
    // The 20 items and 300 subjects are examLayout's counts.
    EXPECT_EQ(made.errors, "Finished: The setting up of new data for analysis is finished. "
                           "Quorvane has analyzed data for 20 items and 300 subjects. To view "
                           "the results of this step, open file " +
                               work + "/exam.itm or proceed to the Edit step.\n");
    const BatchOutcome help = runBatch(work, {"analyze", "--help"});
    EXPECT_EQ(help.exitStatus, 0);
    EXPECT_NE(help.output.find("--display-values N"), std::string::npos) << help.output;
    EXPECT_NE(help.output.find("(default: 51)"), std::string::npos) << help.output;
}

// ---- The exported tables against the project file's records.

// The fields of one CSV row, as RFC 4180 quotes them.
Words csvFields(std::string_view row) {
    // Starts with one empty field, so an empty row gives one empty field. A quote toggles quoting,
    // and inside quotes a doubled quote yields one: a,"b,""c""" gives a and b,"c".
    Words fields(1);
    bool quoted = false;
    for (std::size_t i = 0; i < row.size(); ++i) {
        const char c = row[i];
        if (quoted && c == '"' && i + 1 < row.size() && row[i + 1] == '"') {
            fields.back() += '"';
            ++i;
        } else if (c == '"') {
            quoted = !quoted;
        } else if (c == ',' && !quoted) {
            fields.emplace_back();
        } else {
            fields.back() += c;
        }
    }
    return fields;
}

std::vector<Words> csvRows(const std::string& text) {
    std::vector<Words> rows;
    std::size_t start = 0;
    while (start < text.size()) {
        // Every row, the last one included, must end with CR LF.
        const std::size_t end = text.find("\r\n", start);
        EXPECT_NE(end, std::string::npos) << "a row without its CR LF";
        rows.push_back(csvFields(std::string_view(text).substr(start, end - start)));
        start = end + 2;
    }
    return rows;
}

// The whole field must parse as a float. Fields are compared by exact equality, so the export must
// write each float in a form that reads back to the stored value.
float floatOf(const std::string& text) {
    float value = 0.0f;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    EXPECT_TRUE(ec == std::errc() && end == text.data() + text.size()) << text;
    return value;
}

// Stored probabilities are whole thousandths: 1234 gives "1.234" and 5 gives "0.005", with setw
// and setfill keeping three digits after the point for non-negative values.
std::string thousandths(int32_t stored) {
    std::ostringstream text;
    text << stored / 1000 << '.' << std::setw(3) << std::setfill('0') << stored % 1000;
    return text.str();
}

// Export needs a scored project, and the tables folder must exist first, as
// ExportIntoAFolderNotThere shows.
TEST_F(BatchRuns, ExportHoldsTheValuesOfTheProjectFilesRecords) {
    prepare({newExam, analyzeExam, {"score", "exam.qv"}});
    fs::create_directory(work + "/tables");
    const BatchOutcome exported = runBatch(work, {"export", "exam.qv", "tables"});
    ASSERT_EQ(exported.exitStatus, 0) << exported.errors;

    const std::string projectFile = work + "/exam.qv";
    // The same position is passed to every read in turn: scale, then items, then options, in the
    // order the file holds them.
    int32_t position = 18;
    QVScale scale;
    ASSERT_TRUE(scale.fileget(projectFile, position));
    std::vector<QVItems> items(static_cast<std::size_t>(scale.numItems));
    for (QVItems& item : items)
        ASSERT_TRUE(item.fileget(projectFile, position));
    std::vector<QVOptions> options(static_cast<std::size_t>(scale.numOptions));
    for (QVOptions& option : options)
        ASSERT_TRUE(option.fileget(projectFile, position));

    // After the header, rows run item by item, then through each item's options in itemOptionIndex
    // order, then over every evaluation point, one row each.
    const std::vector<Words> curves = csvRows(readFile(work + "/tables/exam_option_curves.csv"));
    ASSERT_EQ(curves.front(), (Words{"item", "item_label", "option", "option_code", "option_weight",
                                     "point", "trait", "expected_score", "probability"}));
    std::size_t row = 1;
    for (std::size_t i = 0; i < items.size(); ++i) {
        for (int32_t k = 0; k < items[i].numItemOptions; ++k) {
            const QVOptions& option =
                options[static_cast<std::size_t>(items[i].itemOptionIndex[k])];
            for (int32_t p = 0; p < scale.numEvalPoints; ++p, ++row) {
                ASSERT_LT(row, curves.size());
                const Words& fields = curves[row];
                EXPECT_EQ(fields[0], std::to_string(i + 1));
                EXPECT_EQ(fields[1], items[i].label);
                EXPECT_EQ(fields[3], std::string(1, option.optionCode));
                EXPECT_EQ(floatOf(fields[4]), option.weight);
                EXPECT_EQ(fields[5], std::to_string(p + 1));
                EXPECT_EQ(floatOf(fields[6]), scale.traitValues[static_cast<std::size_t>(p)]);
                EXPECT_EQ(floatOf(fields[7]), scale.scoreValues[static_cast<std::size_t>(p)]);
                // probability is compared as text, so its digits must match thousandths exactly.
                EXPECT_EQ(fields[8], thousandths(option.optionCurve[static_cast<std::size_t>(p)]));
            }
        }
    }
    // No rows may remain beyond those the records account for.
    EXPECT_EQ(row, curves.size());

    const std::vector<Words> subjects = csvRows(readFile(work + "/tables/exam_subjects.csv"));
    // One header row plus one row per subject.
    ASSERT_EQ(subjects.size(), static_cast<std::size_t>(examLayout.numSubjects) + 1);
    // Row 4 is the fourth subject, index 3 for fixtureLabel; its label holds a blank and must come
    // through the quoting intact.
    EXPECT_EQ(subjects[4][1], fixtureLabel(examLayout, 3)) << "a label with a blank inside";
}

} // namespace
