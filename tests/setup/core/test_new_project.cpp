/*
 * Checks the steps that turn a raw response file into a new project: naming the project and its
 * default title, stamping the date, reading the counts line, bounding the item count, parsing the
 * selection item numbers, and buildNewProject, which writes the .exo, .lab, .itm and .qv files
 * while reporting progress and warnings through callbacks. The Fixture writes a raw file and fills
 * the answers the dialogs would give, so each test changes only what it is about. The failure
 * tests build a good project first and then require a failed rebuild to leave its four files byte
 * for byte and no staged file behind; the death test runs builds in child processes under a file
 * size limit so each record write can be made to fail in turn.
 */
#include "setup/core/new_project.h"

#include "setup/core/item_summary.h"

#include "support/test_files.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>

namespace {

// Only the extension of the last path part goes: "exam.1.txt" keeps ".1", and the dot in the
// folder "data.d" is left alone when the file has no extension. The default title is the last path
// part followed by " data".
TEST(ProjectPathOf, DropsTheExtensionOfTheFileNameOnly) {
    EXPECT_EQ(projectPathOf("/data/exam1.dat"), "/data/exam1");
    EXPECT_EQ(projectPathOf("/data/exam.1.txt"), "/data/exam.1");
    EXPECT_EQ(projectPathOf("/data.d/exam"), "/data.d/exam");
    EXPECT_EQ(projectPathOf("exam"), "exam");
    EXPECT_EQ(defaultTitleOf("/tests/math"), "math data");
    EXPECT_EQ(defaultTitleOf("math"), "math data");
}

// The file system spells names in UTF-8, a title is Latin-1 (octal escapes).
TEST(DefaultTitleOf, IsTheFileNameAsAText) {
    // ö and ß each become one Latin-1 byte; ж has no Latin-1 byte and becomes "?".
    EXPECT_EQ(defaultTitleOf("/Prüfung/größe"), "gr\366\337e data");
    EXPECT_EQ(defaultTitleOf("/tests/ж-2001"), "?-2001 data");
}

// tm_year counts years from 1900 and is stored with 1900 added; tm_yday is stored as it is, still
// counting from 0.
TEST(StampDate, YearAndZeroBasedDay) {
    std::tm time{};
    time.tm_year = 100; // 21 July 2000
    time.tm_yday = 202;
    QVScale scale;
    stampDate(scale, time);
    EXPECT_EQ(scale.stampYear, 2000);
    EXPECT_EQ(scale.stampDay, 202);
}

// Leading blanks and tabs are skipped, a minus sign is kept, text after the second number is
// ignored, and a missing number reads as 0.
TEST(ParseCountsLine, TwoNumbersThenAnything) {
    EXPECT_EQ(parseCountsLine("25 6 rest").numItems, 25);
    EXPECT_EQ(parseCountsLine("25 6 rest").numLabelChars, 6);
    EXPECT_EQ(parseCountsLine("  -3\t2").numItems, -3);
    EXPECT_EQ(parseCountsLine("12").numLabelChars, 0);
    EXPECT_EQ(parseCountsLine("").numItems, 0);
}

// The valid range is 1 to 400; a negative count gets the "exceeds 400" message rather than "not
// positive".
TEST(CheckItemCount, BoundsOfTheItemCount) {
    EXPECT_EQ(checkItemCount(0), "Number of items is not positive");
    EXPECT_EQ(checkItemCount(401), "Number of items exceeds 400");
    EXPECT_EQ(checkItemCount(-1), "Number of items exceeds 400");
    EXPECT_EQ(checkItemCount(1), "");
    EXPECT_EQ(checkItemCount(400), "");
}

// Numbers are typed from 1 and returned from 0 ("3" becomes 2), returned in ascending order, and
// tokens past the count are ignored. Per the cases: too few tokens, a trailing blank read as a
// further token, a token of more than five characters, 0, a number above the item count, a
// repeated number and a count outside 0 to 10 are each refused with their own message; leading
// zeros are accepted.
TEST(ParseSelectionIndices, TokensCountsAndMessages) {
    struct Case {
        std::string count;
        std::string text;
        std::vector<int32_t> indices;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"2", "3  12", {2, 11}, ""},
        {"2", "3 12 17", {2, 11}, ""},
        {"2", "12 3", {2, 11}, ""},
        {"2", "3", {2}, "Insufficient indices input"},
        {"2", "3 ", {2}, "An item index is out of range"},
        {"1", "123456", {}, "More than 5 consecutive characters"},
        {"1", "00012", {11}, ""},
        {"1", "26", {}, "An item index is out of range"},
        {"1", "0", {}, "An item index is out of range"},
        {"0", "", {}, ""},
        {"2", "4 4", {3, 3}, "An item index is given twice"},
        {"11", "1 2 3 4 5 6 7 8 9 10 11", {}, "The number of selection items must be from 0 to 10"},
        {"-1", "", {}, "The number of selection items must be from 0 to 10"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("count " + c.count + ", text \"" + c.text + "\"");
        // 25 is the number of items the indices must fall within, which is why 26 is out of range.
        const SelectionInput input = parseSelectionIndices(c.count, c.text, 25);
        EXPECT_EQ(input.errorMessage, c.message);
        // Indices are only compared when the parse succeeds, since a failed parse may leave a
        // partial list.
        if (c.message.empty()) {
            EXPECT_EQ(input.indices, c.indices);
        }
    }
}

// A raw file and the answers the dialogs would give.
struct Fixture {
    // A temporary folder that holds the raw file and every project file.
    TestFolder dir;
    // The dialog answers; the raw file and the project path share one folder, so every output
    // lands beside exam.dat under the name exam.
    NewProjectInput input;
    // Each warning the build reports, in order.
    std::vector<std::string> warnings;
    // Each progress percentage the build reports, in order; a Fixture run twice collects both
    // runs.
    std::vector<int32_t> progress;

    explicit Fixture(const std::string& rawBytes) {
        writeFile(dir.file("exam.dat"), rawBytes);
        input.rawFile = dir.file("exam.dat");
        input.projectPath = dir.file("exam");
        input.omitChars = " ";
        input.title1 = "exam data";
        input.title2 = "second";
        input.scoreLabel = "Score";
        // tm_year is 126 years after 1900; tm_yday is the zero-based day 348, which the project
        // record keeps unchanged.
        input.localTime.tm_year = 126;
        input.localTime.tm_yday = 348;
    }

    // The callbacks capture this, so the Fixture must outlive the build; buildNewProject is given
    // only the input and these two callbacks.
    NewProjectResult run() {
        NewProjectEvents events;
        events.progress = [this](int32_t percent) { progress.push_back(percent); };
        events.warning = [this](const std::string& text) { warnings.push_back(text); };
        return buildNewProject(input, events);
    }

    // Path of one project file, for example file(".qv") is exam.qv in the test folder.
    std::filesystem::path file(const std::string& extension) const {
        return dir.file("exam" + extension);
    }
};

// The key is "bd"; item 2's column holds d, blank, d, so its only code is its key d, which draws
// the one-option warning. The .exo file is the three subjects' responses back to back, "cd" + "a "
// + "bd", and .lab is empty because there are no label characters.
TEST(BuildNewProject, WritesTheProjectRecordsAndWorkFiles) {
    // Item 1 has the responses c, a, b with the key b; item 2 only its key.
    Fixture f("bd\n"
              "cd\n"
              "a \n"
              "bd\n");
    f.input.numItems = 2;
    const NewProjectResult result = f.run();
    ASSERT_TRUE(result.ok) << result.errorMessage;
    EXPECT_EQ(f.progress, (std::vector<int32_t>{20, 50, 60, 70, 80, 90, 100}));
    EXPECT_EQ(f.warnings, (std::vector<std::string>{
                              "Item 2 has only one option.  Eliminate this item before analyzing "
                              "the test."}));
    EXPECT_EQ(readFile(f.file(".exo")), "cda bd");
    EXPECT_EQ(readFile(f.file(".lab")), "");
    const NewProject& p = result.project;
    EXPECT_EQ(readFile(f.file(".itm")), formatItemSummary(p.scale, p.items, p.options));

    QVScale scale;
    // fileget reads one record at position and moves position past it, so the scale, the items and
    // the options are read in the order they were written.
    int32_t position = 18;
    ASSERT_TRUE(scale.fileget(f.file(".qv").string(), position));
    EXPECT_FALSE(scale.analyzed);
    EXPECT_EQ(scale.stampYear, 2026);
    EXPECT_EQ(scale.stampDay, 348);
    EXPECT_EQ(scale.title1, "exam data");
    EXPECT_EQ(scale.title2, "second");
    EXPECT_EQ(scale.scoreLabel, "Score");
    // The key line is not a subject, so three subjects remain of the four lines.
    EXPECT_EQ(scale.numSubjects, 3);
    EXPECT_EQ(scale.numItems, 2);
    EXPECT_EQ(scale.numLabelChars, 0);
    // Item 1 has the codes a, b, c and item 2 only d: 3 + 1 = 4 options.
    EXPECT_EQ(scale.numOptions, 4);
    EXPECT_EQ(scale.numEvalPoints, 51);
    EXPECT_EQ(scale.omitChars, " ");
    // The record keeps the path whole (up to its width).
    EXPECT_EQ(scale.projectPath, f.input.projectPath.substr(0, QVScale::projectPathWidth));

    std::vector<QVItems> items(2);
    for (QVItems& item : items) {
        ASSERT_TRUE(item.fileget(f.file(".qv").string(), position));
    }
    // The options of item 1 are stored in code order a, b, c, so the key b is correctOption 1, and
    // item 2's single option follows at index 3.
    EXPECT_EQ(items[0].numItemOptions, 3);
    EXPECT_EQ(items[0].correctOption, 1);
    EXPECT_EQ(items[0].omittedCount, 0);
    EXPECT_EQ(items[0].itemOptionIndex[0], 0);
    EXPECT_EQ(items[0].itemOptionIndex[2], 2);
    EXPECT_EQ(items[1].numItemOptions, 1);
    EXPECT_EQ(items[1].correctOption, 0);
    EXPECT_EQ(items[1].omittedCount, 1);
    EXPECT_EQ(items[1].itemOptionIndex[0], 3);
    EXPECT_EQ(items[1].itemType, 'M');
    // Item 1's key b is given by the subject with the highest score; item 2 has a single option
    // and gets a correlation of 0.
    EXPECT_GT(items[0].itemTestCorrelation, 0.5f);
    EXPECT_EQ(items[1].itemTestCorrelation, 0.0f);

    // Weights are 1 for each key (b and d) and 0 otherwise; frequencies count subjects, so d,
    // given twice, has 2.
    const std::vector<char> codes = {'a', 'b', 'c', 'd'};
    const std::vector<int32_t> frequencies = {1, 1, 1, 2};
    const std::vector<float> weights = {0, 1, 0, 1};
    for (std::size_t k = 0; k < codes.size(); ++k) {
        QVOptions option;
        ASSERT_TRUE(option.fileget(f.file(".qv").string(), position));
        EXPECT_EQ(option.optionCode, codes[k]);
        EXPECT_EQ(option.frequency, frequencies[k]);
        EXPECT_EQ(option.weight, weights[k]);
        EXPECT_EQ(option.label, "        ");
    }
    // The last option record ends exactly at the end of the file, so nothing stray follows the
    // records.
    EXPECT_EQ(position, static_cast<int32_t>(std::filesystem::file_size(f.file(".qv"))));
    // No staged copy may remain once the files are in place.
    for (const auto& entry : std::filesystem::directory_iterator(f.dir.root)) {
        EXPECT_FALSE(isStagedFile(entry.path())) << entry.path();
    }
}

// Per the cases: a key line with no subjects fails with the no-variation message like identical
// answers; a key line with 2 marked fields cannot hold 3 items; and a negative line count is
// refused.
TEST(BuildNewProject, FailuresLeaveAnEarlierProjectAsItWas) {
    const std::string goodFile = "bda\ncda\na c\nbdb\n";
    struct Case {
        const char* name;
        std::string raw;
        std::string linesPerSubject;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"no variation", "abc\nabc\nabc\n", "", "There is no variation in test scores"},
        {"no subjects", "abc\n", "", "There is no variation in test scores"},
        {"too few fields", "ab\n", "",
         "The key record marks 2 fields with letters or digits, but the 0 label characters, "
         "3 items and 0 selection items need 3."},
        {"negative lines", goodFile, "-1", "The number of lines per subject is negative."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f(goodFile);
        f.input.numItems = 3;
        // The snapshot must be of a project that was really built, or comparing it afterwards
        // proves nothing.
        ASSERT_TRUE(f.run().ok);
        std::vector<std::string> before;
        for (const char* extension : {".exo", ".lab", ".itm", ".qv"}) {
            before.push_back(readFile(f.file(extension)));
        }
        // The bad raw data replaces the good one under the same name, so only the data and the
        // typed line count differ from the first run.
        writeFile(f.dir.file("exam.dat"), c.raw);
        f.input.linesPerSubject = c.linesPerSubject;
        const NewProjectResult result = f.run();
        EXPECT_FALSE(result.ok);
        EXPECT_EQ(result.errorMessage, c.message);
        std::size_t k = 0;
        for (const char* extension : {".exo", ".lab", ".itm", ".qv"}) {
            EXPECT_EQ(readFile(f.file(extension)), before[k++]) << extension;
        }
        for (const auto& entry : std::filesystem::directory_iterator(f.dir.root)) {
            EXPECT_FALSE(isStagedFile(entry.path())) << entry.path();
        }
    }
}

// A folder where one of the files must go: nothing is put in place, so the earlier project's
// files stay together as they were.
TEST(BuildNewProject, AFileThatCannotBePutInPlaceLeavesTheEarlierProject) {
    const char* const extensions[] = {".exo", ".lab", ".itm", ".qv"};
    struct Case {
        const char* blocked;
        std::string message; // @ for the item report's name
    };
    const Case cases[] = {
        {".exo", "Unable to process new data, terminating processing of this file"},
        {".lab", "Unable to process new data, terminating processing of this file"},
        {".itm", "Unable to write the item report @"},
        {".qv", "Unable to open .qv file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.blocked);
        // The good build runs first so the blocked name is a file of a finished project before it
        // is swapped for a folder.
        Fixture f("bda\ncda\na c\nbdb\n");
        f.input.numItems = 3;
        ASSERT_TRUE(f.run().ok);
        // A folder where the new file must go makes putting that file in place fail; the other
        // three files of the earlier project must stay as they were too.
        std::filesystem::remove(f.file(c.blocked));
        std::filesystem::create_directory(f.file(c.blocked));
        std::vector<std::string> before;
        for (const char* extension : extensions)
            before.push_back(readFile(f.file(extension)));
        // Two more subjects than before, so a build that did put its files in place would change
        // all four.
        writeFile(f.dir.file("exam.dat"), "bda\ncda\na c\nbdb\nbcb\nada\n");
        const NewProjectResult result = f.run();
        EXPECT_FALSE(result.ok);
        std::string message = c.message;
        // Only the .itm message names a path, that of the report it could not write.
        if (const std::size_t at = message.find('@'); at != std::string::npos)
            message.replace(at, 1, f.file(".itm").string());
        EXPECT_EQ(result.errorMessage, message);
        std::size_t k = 0;
        for (const char* extension : extensions)
            EXPECT_EQ(readFile(f.file(extension)), before[k++]) << extension;
        // The blocking folder is left standing, neither removed nor replaced.
        EXPECT_TRUE(std::filesystem::is_directory(f.file(c.blocked)));
        for (const auto& entry : std::filesystem::directory_iterator(f.dir.root))
            EXPECT_FALSE(isStagedFile(entry.path())) << entry.path();
    }
}

TEST(BuildNewProject, UnwritableFilesAreReported) {
    {
        // The project path points into a folder that does not exist, so the first work file cannot
        // be created.
        Fixture f("ab\nab\nba\n");
        f.input.numItems = 2;
        f.input.projectPath = f.dir.file("missing/exam");
        EXPECT_EQ(f.run().errorMessage,
                  "Unable to process new data, terminating processing of this file");
    }
    {
        Fixture f("ab\nab\nba\n");
        f.input.numItems = 2;
        // A folder in the place of the .qv file fails its opening, and no staged copy of it may be
        // left beside it.
        std::filesystem::create_directory(f.file(".qv"));
        EXPECT_EQ(f.run().errorMessage, "Unable to open .qv file");
        EXPECT_TRUE(stagedBeside(f.file(".qv").string()).empty());
    }
}

// The size of a project file after its scale record and after its items.
std::pair<int64_t, int64_t> recordEnds(const std::string& projectFile, int32_t numItems) {
    QVScale scale;
    QVItems item;
    int32_t position = 18;
    scale.fileget(projectFile, position);
    const int64_t afterScale = position;
    for (int32_t i = 0; i < numItems; ++i) {
        item.fileget(projectFile, position);
    }
    return {afterScale, position};
}

// A file size limit makes the record writes fail part-way; the child
// process reports the message it got through its exit code.
int exitCodeFor(const std::string& message) {
    // Each record's write failure message maps to its own exit code; 9 stands for any other
    // message, including none.
    if (message == "Unable to open file in QVScale::fileput") {
        return 1;
    }
    if (message == "Unable to open file in QVIitems::fileput") {
        return 2;
    }
    if (message == "Unable to open inpfile in QVOptions::fileput") {
        return 3;
    }
    return 9;
}

// Runs in a death-test child only, so the limit and the exit never touch the test process.
// Ignoring SIGXFSZ makes a write past the limit fail with an error instead of killing the child;
// exit code 8 means a .qv file or a staged copy outlived the failure.
void runWithFileSizeLimit(Fixture& f, int64_t limit) {
    std::signal(SIGXFSZ, SIG_IGN);
    // Soft and hard limits are equal, so the child cannot raise its own limit back.
    rlimit size{static_cast<rlim_t>(limit), static_cast<rlim_t>(limit)};
    setrlimit(RLIMIT_FSIZE, &size);
    const NewProjectResult result = f.run();
    const bool leftovers =
        std::filesystem::exists(f.file(".qv")) || !stagedBeside(f.file(".qv").string()).empty();
    std::exit(leftovers ? 8 : exitCodeFor(result.errorMessage));
}

TEST(BuildNewProjectDeathTest, RecordWriteFailuresNameTheRecord) {
    // The threadsafe style starts the test binary anew for each child rather than forking the
    // running process.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    Fixture f("ab\nab\nba\n");
    f.input.numItems = 2;
    ASSERT_TRUE(f.run().ok);
    const auto [afterScale, afterItems] = recordEnds(f.file(".qv").string(), 2);
    // The .qv file is removed so that any .qv found in a child comes from the failed build itself.
    std::filesystem::remove(f.file(".qv"));
    // A limit 10 bytes short of the scale record's end fails the scale write (1); 10 bytes past it
    // falls inside the items (2); 10 bytes past the items falls inside the options (3).
    EXPECT_EXIT(runWithFileSizeLimit(f, afterScale - 10), ::testing::ExitedWithCode(1), "");
    EXPECT_EXIT(runWithFileSizeLimit(f, afterScale + 10), ::testing::ExitedWithCode(2), "");
    EXPECT_EXIT(runWithFileSizeLimit(f, afterItems + 10), ::testing::ExitedWithCode(3), "");
}

} // namespace
