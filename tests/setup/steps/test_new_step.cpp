/*
 * Drives the New step end to end through a scripted user interface: each test queues the file
 * dialog, form actions and messages it expects, then runs the message loop and checks the project
 * files and program state the step leaves. The fixture's answerForms walks the menu command, the
 * file dialog, the title form, the format form and one selection form per entry of
 * Answers::selections. newExamProject adds the Finished message and returns a snapshot from
 * projectFiles, so two raw inputs that must give the same project can be compared. Every
 * expectation has to be queued before runNewStep, which runs the loop and then calls verifyDone.
 */
#include "support/program_fixture.h"

#include "frame/open_project.h"
#include "project/clock.h"
#include "project/project_hold.h"
#include "project/readable_file.h"

#include "setup/core/item_summary.h"
#include "setup/steps/new_dialogs.h"

#include "support/line_end_messages.h"
#include "support/lock_name_takers.h"
#include "support/test_files.h"

#include <gtest/gtest.h>

#include <optional>
#include <tuple>

namespace {

using qvp::MessageButtons;
using qvp::MessageIcon;
using qvp::MessageResult;

// What the user types into the three forms of the New step.
struct Answers {
    // Typed into TitleText2 of the title form; empty by default.
    std::string title2;
    // Typed into the title form's LabelText, which becomes the score label (see the .qv checks).
    std::string shortLabel;
    // When set, SCOption is chosen in the title form; otherwise the form's default stays, which
    // the first test shows is MCOption.
    bool scale = false;
    // Sets ItemCheck: true means the file's first line holds the counts, so items and labelChars
    // are typed but the tests do not rely on them in that case.
    bool countsInFirstLine = true;
    std::string items;
    // The label character count typed into the format form; "0" means subjects carry no label.
    std::string labelChars = "0";
    // Typed into OmitText; every character in it counts as an omitted response, so " 9" makes both
    // a space and a 9 omissions.
    std::string omit = " ";
    // Typed into NlinesText; left empty unless a test types a lines-per-subject count.
    std::string lines;
    // The indices typed into the selection form, once per showing.
    std::vector<std::string> selections;
    std::string stem;                            // empty: keep the proposed one
    std::optional<std::string> firstPreviewLine; // what the preview must show, when given
};

// Fixture for the New step: the base ProgramTest supplies the scripted ui and program state, and
// this adds a fresh folder for each test's raw and project files.
class NewStepTest : public ProgramTest {
protected:
    // The base setup runs first; a new TestFolder per test keeps files from one test out of the
    // next.
    void SetUp() override {
        ProgramTest::SetUp();
        dir = std::make_unique<TestFolder>();
    }

    // Full path of name inside this test's folder.
    std::string file(const std::string& name) const { return dir->file(name); }

    // Queues the file dialog and the forms up to the selection form.
    void answerForms(const std::string& rawFile, const Answers& a,
                     const std::vector<std::string>& selectionErrors = {}) {
        // Queues the whole route in the order the step shows it: menu, file dialog, title form,
        // format form, then selection forms.
        ui.clickMenu(mainMenu::newItem);
        ui.expectFileDialog("NewFile").choose(rawFile);
        auto& titles = ui.expectForm("NewFileDialog1");
        titles.type("TitleText2", a.title2).type("LabelText", a.shortLabel);
        // SCOption is clicked only for scale items; leaving it untouched keeps the multiple-choice
        // option.
        if (a.scale) {
            titles.choose("SCOption");
        }
        titles.click("cb_OK");
        auto& format = ui.expectForm("NewFileDialog2");
        // Checked only when a test gives a first line; it runs before any typing, so it sees what
        // the preview showed on opening.
        if (a.firstPreviewLine) {
            format.expectText("Line0Text", *a.firstPreviewLine);
        }
        // SelectionBox is checked exactly when selections are given, so the step shows SelectForm
        // at least once and the loop below answers each showing.
        format.check("ItemCheck", a.countsInFirstLine)
            .type("ItemText", a.items)
            .type("LabelText", a.labelChars)
            .type("OmitText", a.omit)
            .type("NlinesText", a.lines)
            .check("SelectionBox", !a.selections.empty())
            .click("OK");
        // One SelectForm per entry. Where an error is listed for showing k, the step answers OK
        // with that error and shows the form again, taking the next entry: selections {"9", "4"}
        // with one error make the first showing fail and the second succeed.
        for (std::size_t k = 0; k < a.selections.size(); ++k) {
            auto& selection = ui.expectForm("SelectForm");
            selection.type("SelectIndexText", a.selections[k]);
            // An empty stem types nothing, so the form's proposed stem (the raw file's stem)
            // stays.
            if (!a.stem.empty()) {
                selection.type("SelectStemText", a.stem);
            }
            selection.click("cb_OK");
            if (k < selectionErrors.size()) {
                ui.expectMessage("Error").expectText(selectionErrors[k]);
            }
        }
    }

    // The menu command starts the step; the script's entries follow it.
    void clickNew() { ui.clickMenu(mainMenu::newItem); }

    // Lets the queued script play out in the message loop, then asks the ui to confirm it was all
    // used.
    void runNewStep() {
        qvp::runMessageLoop();
        ui.verifyDone();
    }

    // Runs New over raw written as exam.dat, expecting it to finish over what it analyzed
    // ("3 items and 4 subjects"), and returns the project files it made.
    std::vector<std::optional<std::string>>
    newExamProject(const std::string& raw, const Answers& answers, const std::string& analyzed);

    // Made in SetUp; each test's paths are built under it through file().
    std::unique_ptr<TestFolder> dir;
};

// A key record over two lines, the second a 350-character line that is
// read as two, so every record is three lines; two label characters; the
// fourth of five item fields selects subjects with the code m; the last
// line has no line end.
std::string secondLine(char selection, char response) {
    // 1 + 338 + 1 + 10 = 350 characters: the selection code at column 0 and the response at column
    // 339. Read as 299 characters and then 51, the response lands at column 339 - 299 = 40 of the
    // second part, which the preview below shows as 40 dots, c and 10 dots.
    return std::string(1, selection) + std::string(338, ' ') + response + std::string(10, ' ');
}

// Counts line "5 2": five items and two label characters. Fields after the label "LL" are b, c, a
// in the first line, then m (the selection field) and c in the long line. After selecting field 4,
// four items remain and A1, A3 and A4 are kept.
const std::string examData = "5 2 counts of items and label characters\n"
                             "LL bca\n" +
                             [] {
                                 // The key record's long line has dots where the subjects have
                                 // spaces, as the preview lines Line2Text and Line3Text show.
                                 std::string key = secondLine('m', 'c');
                                 std::replace(key.begin(), key.end(), ' ', '.');
                                 return key;
                             }() +
                             "\n"
                             "A1 bca\n" +
                             secondLine('m', 'c') +
                             "\n"
                             "A2 a9c\n" + // dropped: its selection field holds x
                             secondLine('x', 'd') +
                             "\n"
                             "A3 bb \n" +
                             secondLine('m', '9') +
                             "\n"
                             "A4 cab\n" +
                             secondLine('m', 'c');

// Full run with help buttons, a selection field, a rejected index, a one-option warning and omit
// characters, then every project file checked.
TEST_F(NewStepTest, MakesAProjectFromTheMenuCommand) {
    // The project stem is the raw file's stem in the same folder, so the step writes exam.exo,
    // exam.lab, exam.itm and exam.qv beside exam.dat.
    writeFile(file("exam.dat"), examData);
    const std::string project = file("exam");

    clickNew();
    // The dialog proposes the default project path with .dat appended and offers .dat and .txt
    // filters.
    ui.expectFileDialog("NewFile")
        .expectProposedName(defaultProjectPath() + ".dat")
        .expectFilters({{".dat files (*.dat)", "*.dat"}, {".txt files (*.txt)", "*.txt"}})
        .choose(file("exam.dat"));
    // The first title is proposed from the file's stem as "exam data"; the Help click brings up
    // the help message that the next script entry answers before cb_OK takes effect.
    ui.expectForm("NewFileDialog1")
        .expectText("TitleText1", "exam data")
        .expectText("LabelText", "")
        .expectChecked("MCOption", true)
        .type("TitleText2", "Second title")
        .type("LabelText", "Score")
        .click("cb_Help")
        .click("cb_OK");
    ui.expectMessage("").expectText(NewFileDialog1::helpText).press(MessageResult::Ok);
    // The preview shows the file's lines as read: the counts line, the key's first line, then the
    // 350-character line split into 299 and 51 characters, then A1's first line.
    ui.expectForm("NewFileDialog2")
        .expectText("Line0Text", "5 2 counts of items and label characters")
        .expectText("Line1Text", "LL bca")
        .expectText("Line2Text", "m" + std::string(298, '.'))
        .expectText("Line3Text", std::string(40, '.') + "c" + std::string(10, '.'))
        .expectText("Line4Text", "A1 bca")
        .expectChecked("ItemCheck", true)
        .expectChecked("SelectionBox", false)
        .expectText("OmitText", " ")
        .expectText("LabelText", "0")
        .click("HelpButton")
        .type("OmitText", " 9")
        .check("SelectionBox", true)
        .click("OK");
    ui.expectMessage("").expectText(NewFileDialog2::helpText).press(MessageResult::Ok);
    // With 5 items, index 9 is rejected and the form comes back with its texts as proposed; index
    // 4 then picks the m field.
    ui.expectForm("SelectForm")
        .expectText("NselectBox", "1")
        .expectText("SelectStemText", project)
        .expectText("SelectIndexText", "")
        .type("SelectIndexText", "9")
        .click("cb_OK");
    ui.expectMessage("Error")
        .expectText("An item index is out of range")
        .expectIcon(MessageIcon::Stop);
    ui.expectForm("SelectForm")
        .expectText("NselectBox", "1")
        .expectText("SelectIndexText", "")
        .type("SelectIndexText", "4")
        .click("cb_OK");
    // Field 5 becomes item 4 once field 4 is taken for selection; its kept responses are c, 9
    // (omitted) and c, so only c is left as an option.
    ui.expectMessage("Warning")
        .expectText("Item 4 has only one option.  Eliminate this item before analyzing the test.")
        .expectIcon(MessageIcon::Exclamation)
        .press(MessageResult::Ok);
    ui.expectMessage("Finished")
        .expectText("The setting up of new data for analysis is finished.\n"
                    "\n"
                    "Quorvane has analyzed data for 4 items and 3 subjects.\n"
                    "\n"
                    "To view the results of this step, open file \n" +
                    project + ".itm or proceed to the Edit step.")
        .expectIcon(MessageIcon::Information)
        .press(MessageResult::Ok);
    runNewStep();

    // Responses of the kept subjects A1, A3 and A4, four per subject with no separators; A3's
    // space and 9 are kept as read.
    EXPECT_EQ(readFile(project + ".exo"), "bcac"
                                          "bb 9"
                                          "cabc");
    // The two label characters of each kept subject, one per line; A2 is gone because its
    // selection field holds x.
    EXPECT_EQ(readFile(project + ".lab"), "A1\nA3\nA4\n");
    // Progress goes through the step's stages and returns to 0 at the end.
    EXPECT_EQ(ui.progressValues(), (std::vector<int>{0, 20, 50, 60, 70, 80, 90, 100, 0}));

    const ProgramState& state = programState();
    EXPECT_EQ(state.projectPath, project);
    EXPECT_EQ(state.numItems, 4);
    EXPECT_EQ(state.numSubjects, 3);
    // 8 options in all: 2 + 3 + 2 + 1 over the four items.
    EXPECT_EQ(state.numOptions, 8);
    EXPECT_EQ(state.numLabelChars, 2);
    EXPECT_EQ(state.omitChars, " 9");
    EXPECT_EQ(state.defaultItemType, 'M');

    const std::string qv = project + ".qv";
    // The .qv file opens with an 18-byte header, this text and a NUL; each fileget then reads from
    // position and moves it on: the scale, the 4 items, then the 8 options in order.
    EXPECT_EQ(readFile(qv).substr(0, 18), std::string("Quorvane .qv file") + '\0');
    QVScale scale;
    int32_t position = 18;
    ASSERT_TRUE(scale.fileget(qv, position));
    EXPECT_FALSE(scale.analyzed);
    EXPECT_EQ(scale.title1, "exam data");
    EXPECT_EQ(scale.title2, "Second title");
    EXPECT_EQ(scale.scoreLabel, "Score");
    EXPECT_EQ(scale.numSubjects, 3);
    EXPECT_EQ(scale.numItems, 4);
    EXPECT_EQ(scale.numLabelChars, 2);
    EXPECT_EQ(scale.numOptions, 8);
    EXPECT_EQ(scale.numEvalPoints, 51);
    EXPECT_EQ(scale.omitChars, " 9");
    EXPECT_EQ(scale.projectPath, project);
    // The clock is not fixed in this test, so only a lower bound on the stamp year is checked.
    EXPECT_GE(scale.stampYear, 2024);

    struct ItemExpect {
        int32_t options;
        int32_t correct;
        int32_t omitted;
        int32_t firstOption;
    };
    // Options of each item are ordered by byte value and numbered on from the previous item. Item
    // 2: responses c, b, a give a, b, c, key c is index 2, first option 2 + 0 = 2. Item 3: a,
    // space, b gives a, b with one omission and first option 5.
    const ItemExpect itemExpects[] = {{2, 0, 0, 0}, {3, 2, 0, 2}, {2, 0, 1, 5}, {1, 0, 1, 7}};
    std::vector<QVItems> items(4);
    for (int32_t i = 0; i < 4; ++i) {
        SCOPED_TRACE("item " + std::to_string(i + 1));
        ASSERT_TRUE(items[i].fileget(qv, position));
        EXPECT_EQ(items[i].itemType, 'M');
        EXPECT_EQ(items[i].label, "        ");
        EXPECT_EQ(items[i].numItemOptions, itemExpects[i].options);
        EXPECT_EQ(items[i].correctOption, itemExpects[i].correct);
        EXPECT_EQ(items[i].omittedCount, itemExpects[i].omitted);
        for (int32_t k = 0; k < itemExpects[i].options; ++k) {
            EXPECT_EQ(items[i].itemOptionIndex[k], itemExpects[i].firstOption + k);
        }
    }
    // Item 1: scores 1, 1, 0 against test scores 4, 1, 1.
    EXPECT_NEAR(items[0].itemTestCorrelation, 0.5, 1e-6);
    EXPECT_EQ(items[3].itemTestCorrelation, 0.0f); // no spread among those who answered

    // The item's options in turn, b c | a b c | a b | c; the weight is 1 for the key's option and
    // 0 for the others.
    const std::string codes = "bcabcabc";
    const int32_t frequencies[] = {2, 1, 1, 1, 1, 1, 1, 2};
    const float weights[] = {1, 0, 0, 0, 1, 1, 0, 1};
    std::vector<QVOptions> options(8);
    for (int32_t k = 0; k < 8; ++k) {
        SCOPED_TRACE("option " + std::to_string(k + 1));
        ASSERT_TRUE(options[k].fileget(qv, position));
        EXPECT_EQ(options[k].optionCode, codes[k]);
        EXPECT_EQ(options[k].frequency, frequencies[k]);
        EXPECT_EQ(options[k].weight, weights[k]);
    }
    // After the last option the whole file has been read: nothing follows.
    EXPECT_EQ(position, static_cast<int32_t>(std::filesystem::file_size(qv)));

    // The report frames its header in 78 stars; the correct option is printed from 1, so item 2's
    // index 2 shows as 3.
    const std::string stars(78, '*');
    EXPECT_EQ(readFile(project + ".itm"),
              stars +
                  "\n"
                  "exam data\n"
                  "Second title\n"
                  " 9                   Omit characters                         \n"
                  "     3              Number of examinees or respondents      \n"
                  "     4              Number of test or scale items           \n"
                  "     8              Number of options                       \n" +
                  stars +
                  "\n"
                  "********  Item    1  **********\n"
                  "                     Item Label        |\n"
                  "Multiple choice       Item Type        |\n"
                  "1                Correct Option        |\n"
                  " 2            Number of Options        |\n"
                  "                                       |\n"
                  "Option Data Label Weight  Freq.        |\n"
                  " 1        b     b      1      2        |\n"
                  " 2        c     c      0      1        |\n"
                  "Item omit frequency           0        |\n"
                  "********  Item    2  **********\n"
                  "                     Item Label        |\n"
                  "Multiple choice       Item Type        |\n"
                  "3                Correct Option        |\n"
                  " 3            Number of Options        |\n"
                  "                                       |\n"
                  "Option Data Label Weight  Freq.        |\n"
                  " 1        a     a      0      1        |\n"
                  " 2        b     b      0      1        |\n"
                  " 3        c     c      1      1        |\n"
                  "Item omit frequency           0        |\n"
                  "********  Item    3  **********\n"
                  "                     Item Label        |\n"
                  "Multiple choice       Item Type        |\n"
                  "1                Correct Option        |\n"
                  " 2            Number of Options        |\n"
                  "                                       |\n"
                  "Option Data Label Weight  Freq.        |\n"
                  " 1        a     a      1      1        |\n"
                  " 2        b     b      0      1        |\n"
                  "Item omit frequency           1        |\n"
                  "********  Item    4  **********\n"
                  "                     Item Label        |\n"
                  "Multiple choice       Item Type        |\n"
                  "1                Correct Option        |\n"
                  " 1            Number of Options        |\n"
                  "                                       |\n"
                  "Option Data Label Weight  Freq.        |\n"
                  " 1        c     c      1      2        |\n"
                  "Item omit frequency           1        |\n");
}

// With CR LF line ends, "ab" is the key and "1e", "3d" and the blank line are the three subjects.
TEST_F(NewStepTest, TypedCountsScaleItemsAndABlankLastLine) {
    // CR LF line ends; the blank last line is one more subject, all omitted.
    writeFile(file("scale.txt"), "ab\r\n"
                                 "1e\r\n"
                                 "3d\r\n"
                                 "\r\n");
    // Scale items with the counts typed: 2 items and the default 0 label characters.
    Answers a;
    a.scale = true;
    a.countsInFirstLine = false;
    a.items = "2";
    answerForms(file("scale.txt"), a);
    ui.expectMessage("Finished")
        .expectText("The setting up of new data for analysis is finished.\n"
                    "\n"
                    "Quorvane has analyzed data for 2 items and 3 subjects.\n"
                    "\n"
                    "To view the results of this step, open file \n" +
                    file("scale") + ".itm or proceed to the Edit step.");
    runNewStep();
    // The blank last subject is written as two spaces, one per item; no label characters make an
    // empty .lab.
    EXPECT_EQ(readFile(file("scale.exo")), "1e3d  ");
    EXPECT_EQ(readFile(file("scale.lab")), "");
    QVScale scale;
    int32_t position = 18;
    ASSERT_TRUE(scale.fileget(file("scale.qv"), position));
    EXPECT_EQ(scale.numSubjects, 3);
    std::vector<QVItems> items(2);
    for (QVItems& item : items) {
        ASSERT_TRUE(item.fileget(file("scale.qv"), position));
        // Each item has one omission, from the blank last line.
        EXPECT_EQ(item.itemType, 'S');
        EXPECT_EQ(item.omittedCount, 1);
    }
    // Item 1: codes 1, 3, a ordered by byte value; a is the key.
    const std::string codes = "13abde";
    // The weights the test expects are the codes' values: a digit its number, a letter its place
    // in the alphabet (a 1, b 2, d 4, e 5). Item 2 holds b, d and e.
    const float weights[] = {1, 3, 1, 2, 4, 5};
    for (int32_t k = 0; k < 6; ++k) {
        QVOptions option;
        ASSERT_TRUE(option.fileget(file("scale.qv"), position));
        EXPECT_EQ(option.optionCode, codes[k]);
        EXPECT_EQ(option.weight, weights[k]);
    }
    // The key a is at index 2 among 1, 3, a, yet the report prints None as the correct option for
    // these scale items.
    EXPECT_EQ(items[0].correctOption, 2);
    EXPECT_NE(readFile(file("scale.itm")).find("None             Correct Option        |\n"),
              std::string::npos);
}

// The project files at a path and what staging left beside them, to compare before and after
// a failed step.
std::vector<std::optional<std::string>> projectFiles(const std::string& stem) {
    // One entry per project file and then its staged files, in a fixed extension order, so two
    // snapshots compare entry by entry.
    std::vector<std::optional<std::string>> contents;
    for (const char* extension : {".exo", ".lab", ".itm", ".qv"}) {
        const std::string name = stem + extension;
        // A missing file is nullopt, so a file that is absent and one that is empty give different
        // snapshots.
        contents.push_back(std::filesystem::is_regular_file(name)
                               ? std::optional<std::string>(readFile(name))
                               : std::nullopt);
        // Whatever stagedBeside finds next to the file is added, so leftovers of an unfinished
        // write change the snapshot.
        for (const std::string& staged : stagedBeside(name))
            contents.push_back(staged);
    }
    return contents;
}

std::vector<std::optional<std::string>> NewStepTest::newExamProject(const std::string& raw,
                                                                    const Answers& answers,
                                                                    const std::string& analyzed) {
    // Each call overwrites exam.dat, so repeated calls in one test make the same project stem and
    // the snapshot reflects only the latest run.
    writeFile(file("exam.dat"), raw);
    answerForms(file("exam.dat"), answers);
    ui.expectMessage("Finished")
        .expectText("The setting up of new data for analysis is finished.\n"
                    "\n"
                    "Quorvane has analyzed data for " +
                    analyzed +
                    ".\n"
                    "\n"
                    "To view the results of this step, open file \n" +
                    file("exam") + ".itm or proceed to the Edit step.");
    runNewStep();
    return projectFiles(file("exam"));
}

// One bad input: the raw bytes, the answers, and the Stop message the step must end with. "@raw"
// in the message stands for the raw file's path.
struct ErrorCase {
    const char* name;
    std::string raw;
    Answers answers;
    std::string message;
    std::vector<std::string> selectionErrors{}; // shown before the last selection form
};

// The default answers: counts read from the first line and no selection.
Answers counted() {
    return {};
}
// Counts typed rather than read: ItemCheck is cleared and the item and label counts go into the
// format form.
Answers typed(const std::string& items, const std::string& labels = "0") {
    Answers a;
    a.countsInFirstLine = false;
    a.items = items;
    a.labelChars = labels;
    return a;
}
// Returns a changed copy, so cases can be built from the helpers in one expression.
Answers withSelections(Answers a, std::vector<std::string> selections) {
    a.selections = std::move(selections);
    return a;
}
Answers withLines(Answers a, std::string lines) {
    a.lines = std::move(lines);
    return a;
}

// The multiplier is odd, so k maps onto each byte value once in every 256 steps; the 2048 bytes
// hold every value eight times, zero included, which gives the NUL message.
std::string binaryBytes() {
    std::string bytes;
    for (int k = 0; k < 2048; ++k) {
        bytes.push_back(static_cast<char>((k * 7919 + 13) % 256));
    }
    return bytes;
}

// Each case runs New over bad.dat and expects an error, no change to the bad.* files, no bad.qv,
// and progress back at 0.
TEST_F(NewStepTest, BadInputEndsTheStepWithAnErrorAndLeavesNoProject) {
    // A key line "a" and 21 subjects answering b to v, one distinct code each, which is over the
    // limit of 20.
    std::string manyCodes = "a\n";
    for (char c = 'b'; c <= 'v'; ++c) {
        manyCodes += std::string(1, c) + "\n";
    }
    const std::vector<ErrorCase> cases = {
        {"items not positive", "0 0\nab\nba\n", counted(), "Number of items is not positive"},
        {"items above 400", "401 0\nab\nba\n", counted(), "Number of items exceeds 400"},
        {"negative items", "ab\nba\n", typed("-2"), "Number of items exceeds 400"},
        {"no variation", "ab\naa\nbb\n", typed("2"), "There is no variation in test scores"},
        {"empty file", "", typed("2"), "The data file " + std::string("@raw") + " is empty."},
        {"nothing but a byte order mark", "\xEF\xBB\xBF", counted(),
         "The data file " + std::string("@raw") + " is empty."},
        {"label fields beyond the key record's first line",
         "XXXX abc\nS001 abc\nS002 bca\nS003 cab\n", typed("3", "10"),
         "The key record's first line marks 7 fields with letters or digits, but the 10 label "
         "characters must all stand in that line."},
        {"negative label characters", "ab\nba\n", typed("2", "-1"),
         "The number of label characters is negative."},
        {"label characters beyond the first line", "2 500\nab\nba\n", counted(),
         "There are more label characters than the 299 characters of a record's first line."},
        {"negative lines per subject", "ab\nba\n", withLines(typed("2"), "-3"),
         "The number of lines per subject is negative."},
        {"key with too few marked characters", "a.b\n", typed("3"),
         "The key record marks 2 fields with letters or digits, but the 0 label characters, 3 "
         "items and 0 selection items need 3."},
        {"more than 20 responses", manyCodes, typed("1"),
         "Item 1 has more than 20 different responses."},
        {"NUL bytes", std::string("ab\nb\0\nba\n", 9), typed("2"),
         "The data file holds NUL bytes: it is not a text file of responses."},
        {"binary file", binaryBytes(), typed("3"),
         "The data file holds NUL bytes: it is not a text file of responses."},
        {"byte order mark inside a record",
         "ab\nb\xEF\xBB\xBF"
         "a\nba\n",
         typed("2"),
         "The data file @raw holds a byte order mark (the bytes EF BB BF) inside line 2. A mark "
         "is passed over at the start of a line only: inside a line it moves every column after "
         "it."},
        {"CR alone inside the key record", "a\rb\nab\nba\n", typed("2"), crAloneInsideMessage(1)},
        {"CR alone inside the key record of CR LF lines", "a\rb\r\nab\r\nba\r\n", typed("2"),
         crAloneInsideMessage(1)},
        {"LF inside the key record of CR lines", "a\nb\rab\rba\r", typed("2"), lfInsideMessage(1)},
        {"CR alone inside a record", "ab\nab\nb\ra\nba\n", typed("2"), crAloneInsideMessage(3)},
        {"CR alone inside a record of CR LF lines after the counts line",
         "2 0\r\nab\r\nab\r\nb\ra\r\nba\r\n", counted(), crAloneInsideMessage(4)},
        {"LF inside a record of CR lines", "ab\rab\rb\na\rba\r", typed("2"), lfInsideMessage(3)},
        {"work files cannot be created", "3 0\nabc\nbca\n",
         [] {
             // A stem under a folder that does not exist, so the step's work files cannot be made
             // there; "@dir" becomes the test folder at run time.
             Answers a = withSelections(counted(), {"1"});
             a.stem = "@dir/missing/exam";
             return a;
         }(),
         "Unable to process new data, terminating processing of this file"},
    };
    // Every case reuses bad.dat and takes its own before-snapshot, so one case's output could not
    // hide in the next case's baseline.
    for (const ErrorCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string raw = file("bad.dat");
        writeFile(raw, c.raw);
        Answers answers = c.answers;
        // Starts-with test: substr(4) keeps the part after "@dir", here "/missing/exam".
        if (answers.stem.rfind("@dir", 0) == 0) {
            answers.stem = dir->root + answers.stem.substr(4);
        }
        std::string message = c.message;
        // Only the first "@raw" is replaced, which is all any message here holds.
        if (const std::size_t at = message.find("@raw"); at != std::string::npos) {
            message.replace(at, 4, raw);
        }
        // Taken before the step so the comparison after it covers staged files too.
        const auto before = projectFiles(file("bad"));
        answerForms(raw, answers, c.selectionErrors);
        ui.expectMessage("Error").expectText(message).expectIcon(MessageIcon::Stop);
        runNewStep();
        EXPECT_EQ(projectFiles(file("bad")), before);
        EXPECT_FALSE(std::filesystem::exists(file("bad.qv")));
        EXPECT_EQ(ui.progressValues().back(), 0);
    }
}

// A byte order mark at the start of a line is no text, however many stand there and on
// whichever line, as in files joined into one: the project is the one made from the same file
// without them, and the preview does not show them.
TEST_F(NewStepTest, ByteOrderMarksAtTheStartOfLinesArePassedOver) {
    // Fixes the clock so the two projects of a case carry the same stamp and can be compared byte
    // for byte; it is cleared at the end.
    fixClock(996580800);
    struct Case {
        const char* name;
        std::string raw;
        std::string marked;
        Answers answers;
    };
    const std::string mark = "\xEF\xBB\xBF";
    // Label LL and items abc; A4's space is an omission under the default omit character.
    const std::string records = "LLabc\nA1abc\nA2bca\nA3cab\nA4a b\n";
    const Case cases[] = {
        {"counts line", "3 2\n" + records, mark + "3 2\n" + records, counted()},
        {"typed counts", records, mark + records, typed("3", "2")},
        {"two marks at the start", records, mark + mark + records, typed("3", "2")},
        {"two marked files joined", records,
         mark + "LLabc\nA1abc\nA2bca\n" + mark + "A3cab\nA4a b\n", typed("3", "2")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Index 0 holds the project from the unmarked file, index 1 the one from the marked file.
        std::vector<std::optional<std::string>> made[2];
        for (const bool marked : {false, true}) {
            Answers answers = c.answers;
            // The unmarked file's first line: the preview of the marked file must show the same,
            // without the mark.
            answers.firstPreviewLine = c.raw.substr(0, c.raw.find('\n'));
            made[marked ? 1 : 0] =
                newExamProject(marked ? c.marked : c.raw, answers, "3 items and 4 subjects");
        }
        EXPECT_EQ(made[1], made[0]);
        // Four labelled subjects from either file.
        EXPECT_EQ(readFile(file("exam.lab")), "A1\nA2\nA3\nA4\n");
    }
    fixClock(std::nullopt);
}

// Lines that end with CR alone, as old Mac editors write them, are read as their lines: the
// project is the one made from the same file with CR LF line ends, and the preview shows the
// file's first line.
TEST_F(NewStepTest, LinesEndingWithCrAloneMakeTheProjectOfTheirCrLfTwin) {
    // Fixed for the same reason as above: the CR and CR LF projects must match byte for byte.
    fixClock(996580800);
    struct Case {
        const char* name;
        std::vector<std::string> lines;
        bool lastLineEnd;
        Answers answers;
        std::string analyzed;
    };
    const std::string mark = "\xEF\xBB\xBF";
    // The third item stands in the rest of a 341-character line: every record is three lines.
    const auto longLine = [](char filler, char response) {
        return std::string(340, filler) + response;
    };
    // Counts "3 2", key "LLab" plus a long line of dots ending in c, then three subjects; items a
    // and b are in the first line and the third is the long line's last character.
    const std::vector<std::string> longRecords = {"3 2",
                                                  "LLab",
                                                  longLine('.', 'c'),
                                                  "A1ab",
                                                  longLine(' ', 'c'),
                                                  "A2ba",
                                                  longLine(' ', 'a'),
                                                  "A3aa",
                                                  longLine(' ', 'b')};
    // In the empty-line case, typed lines per subject of 2 make each blank line part of the record
    // before it.
    const Case cases[] = {
        {"lines longer than 299 characters and a last line end", longRecords, true, counted(),
         "3 items and 3 subjects"},
        {"lines longer than 299 characters and no last line end", longRecords, false, counted(),
         "3 items and 3 subjects"},
        {"an empty line ending every record",
         {"ab", "", "ab", "", "ba", "", "bb", ""},
         true,
         withLines(typed("2"), "2"),
         "2 items and 3 subjects"},
        {"marks at the start of lines",
         {mark + "3 2", "LLabc", "A1abc", mark + "A2bca", "A3cab"},
         false,
         counted(),
         "3 items and 3 subjects"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::optional<std::string>> made[2];
        for (const bool crAlone : {false, true}) {
            std::string raw;
            for (std::size_t k = 0; k < c.lines.size(); ++k) {
                // Every line but the last gets a line end, and the last only when lastLineEnd:
                // lines {"ab", ""} with a line end and CR alone give "ab\r\r".
                const bool ends = k + 1 < c.lines.size() || c.lastLineEnd;
                raw += c.lines[k] + (ends ? (crAlone ? "\r" : "\r\n") : "");
            }
            Answers answers = c.answers;
            // A mark at the start of the first line is expected to be dropped from the preview.
            answers.firstPreviewLine =
                c.lines[0].starts_with(mark) ? c.lines[0].substr(mark.size()) : c.lines[0];
            made[crAlone ? 1 : 0] = newExamProject(raw, answers, c.analyzed);
        }
        EXPECT_EQ(made[1], made[0]);
    }
    fixClock(std::nullopt);
}

// Three items, no label characters; the selection box is checked so SelectForm opens.
TEST_F(NewStepTest, SelectionInputErrorsShowTheSelectionFormAgain) {
    writeFile(file("sel.dat"), "3 0\nabc\nbca\ncab\n");
    // The count stays 1 on every showing; a count of 2 is typed on the
    // showings that need one.
    clickNew();
    ui.expectFileDialog("NewFile").choose(file("sel.dat"));
    ui.expectForm("NewFileDialog1").click("cb_OK");
    ui.expectForm("NewFileDialog2").check("SelectionBox", true).click("OK");
    struct Showing {
        std::string count;
        std::string indices;
        std::string message;
    };
    // Each showing is rejected and the form comes back: over five characters in a row, index 3
    // then a blank for two selections, one index where two are needed, index 4 of 3 items, a
    // repeated index, and a count of 11.
    const Showing showings[] = {
        {"1", "123456", "More than 5 consecutive characters"},
        {"2", "3 ", "An item index is out of range"},
        {"2", "3", "Insufficient indices input"},
        {"1", "4", "An item index is out of range"},
        {"2", "1 1", "An item index is given twice"},
        {"11", "", "The number of selection items must be from 0 to 10"},
    };
    for (const Showing& s : showings) {
        ui.expectForm("SelectForm")
            .expectText("NselectBox", "1")
            .type("NselectBox", s.count)
            .type("SelectIndexText", s.indices)
            .click("cb_OK");
        ui.expectMessage("Error").expectText(s.message);
    }
    // The help key closes the form with the texts it opened with: the count
    // 1 and no indices.
    ui.expectForm("SelectForm").type("SelectIndexText", "2").helpKey();
    // Two selections were not asked for, yet the error shows the form was closed with the count it
    // opened with and no indices, not the typed "2".
    ui.expectMessage("Error").expectText("Insufficient indices input");
    // Cancel ends the step; neither project file may exist afterwards.
    ui.expectForm("SelectForm").click("cb_Cancel");
    runNewStep();
    EXPECT_FALSE(std::filesystem::exists(file("sel.qv")));
    EXPECT_FALSE(std::filesystem::exists(file("sel.exo")));
}

TEST_F(NewStepTest, UnopenableFilesAndCancels) {
    // A readable raw file and a folder named like one.
    writeFile(file("ok.dat"), "ab\nba\naa\n");
    std::filesystem::create_directory(file("folder.dat"));
    // The raw file: a missing file, then Cancel; a missing file, then a folder, which ends the
    // step.
    clickNew();
    // A path under a missing folder cannot be opened: Cancel ends the step, Retry opens the file
    // dialog again.
    ui.expectFileDialog("NewFile").choose(file("missing/none.dat"));
    ui.expectMessage("Input file error")
        .expectText("Unable to open file " + file("missing/none.dat"))
        .expectButtons(MessageButtons::RetryCancel)
        .press(MessageResult::Cancel);
    runNewStep();
    clickNew();
    ui.expectFileDialog("NewFile").choose(file("missing/none.dat"));
    ui.expectMessage("Input file error").press(MessageResult::Retry);
    ui.expectFileDialog("NewFile").choose(file("folder.dat"));
    // A folder chosen as the raw file ends the step with the not-a-file message.
    ui.expectMessage("Error").expectText(notAFileMessage(file("folder.dat"), FileKind::folder));
    runNewStep();

    // Cancel in each form ends the step.
    clickNew();
    ui.expectFileDialog("NewFile").choose(file("ok.dat"));
    ui.expectForm("NewFileDialog1").click("cb_Cancel");
    runNewStep();
    clickNew();
    ui.expectFileDialog("NewFile").choose(file("ok.dat"));
    ui.expectForm("NewFileDialog1").expectText("TitleText1", "ok data").click("cb_OK");
    ui.expectForm("NewFileDialog2").click("CancelButton");
    runNewStep();
    EXPECT_FALSE(std::filesystem::exists(file("ok.exo")));
    // Esc is Cancel in both.
    clickNew();
    ui.expectFileDialog("NewFile").choose(file("ok.dat"));
    ui.expectForm("NewFileDialog1").escape();
    runNewStep();
    clickNew();
    ui.expectFileDialog("NewFile").choose(file("ok.dat"));
    ui.expectForm("NewFileDialog1").click("cb_OK");
    ui.expectForm("NewFileDialog2").escape();
    runNewStep();
    EXPECT_FALSE(std::filesystem::exists(file("ok.exo")));

    // The project file cannot be opened: a folder has its name.
    std::filesystem::create_directory(file("ok.qv"));
    answerForms(file("ok.dat"), typed("2"));
    ui.expectMessage("Error").expectText("Unable to open .qv file");
    runNewStep();
    EXPECT_FALSE(std::filesystem::exists(file("ok.exo")));
    // The failed open leaves no staged file beside the .qv name.
    EXPECT_TRUE(stagedBeside(file("ok.qv")).empty());
}

TEST_F(NewStepTest, CloseBoxGoesOnWithWhatTheFormsHeld) {
    // The close box takes nothing from the boxes: the first title stays the
    // proposed one, and the format form's members are still empty, so the
    // item count is 0. A file of two lines leaves three preview boxes empty.
    writeFile(file("two.dat"), "ab\nba\n");
    clickNew();
    ui.expectFileDialog("NewFile").choose(file("two.dat"));
    ui.expectForm("NewFileDialog1").type("TitleText1", "typed").closeBox();
    ui.expectForm("NewFileDialog2")
        .expectText("Line0Text", "ab")
        .expectText("Line1Text", "ba")
        .expectText("Line2Text", "")
        .expectText("Line4Text", "")
        .closeBox();
    ui.expectMessage("Error").expectText("Number of items is not positive");
    runNewStep();
    // The close box kept the proposed first title, not the typed one.
    EXPECT_EQ(programState().title1, "two data");
    EXPECT_FALSE(std::filesystem::exists(file("two.exo")));
}

TEST_F(NewStepTest, FormsKeepTheirMembersBetweenSteps) {
    writeFile(file("one.dat"), "ab\nba\naa\n");
    Answers a = typed("2");
    a.title2 = "kept";
    // A finished step whose form values must carry into the next New step.
    answerForms(file("one.dat"), a);
    ui.expectMessage("Finished");
    runNewStep();
    // The next New step proposes the last project and shows the second
    // title typed last.
    clickNew();
    // The dialog proposes the last project's stem with .dat.
    ui.expectFileDialog("NewFile").expectProposedName(file("one") + ".dat").choose(file("one.dat"));
    ui.expectForm("NewFileDialog1").expectText("TitleText2", "kept").click("cb_Cancel");
    runNewStep();
}

// Another run holds the project that the raw file makes, or the one the selection form names:
// the step ends with the in-use message and leaves every file as it was, and the program's
// state too, so that the next step proposes the project of the last finished one.
TEST_F(NewStepTest, AProjectAnotherRunHoldsEndsTheStep) {
    writeFile(file("held.dat"), "ab\nba\naa\n");
    answerForms(file("held.dat"), typed("2"));
    ui.expectMessage("Finished");
    runNewStep();
    const auto before = projectFiles(file("held"));
    // The program state fields the step sets, as one tuple so a whole snapshot compares at once.
    const auto stateOfNew = [] {
        const ProgramState& s = programState();
        return std::tuple(s.projectPath, s.numItems, s.numLabelChars, s.numSubjects, s.title1,
                          s.title2, s.scoreLabel, s.omitChars, s.defaultItemType);
    };
    const auto stateBefore = stateOfNew();
    auto expectInUse = [this](const std::string& projectFile) {
        ui.expectMessage("Error")
            .expectText(openMessages::projectInUse(projectFile))
            .expectButtons(MessageButtons::Ok)
            .expectIcon(MessageIcon::Stop);
    };
    {
        // The hold lasts until the end of this block, standing in for another run of the program.
        ProjectHold otherRun;
        // The raw file's own project is held, so the step ends right after the file is chosen,
        // before any form.
        ASSERT_EQ(otherRun.hold(file("held.qv")), ProjectHold::Result::held);
        clickNew();
        ui.expectFileDialog("NewFile").choose(file("held.dat"));
        expectInUse(file("held.qv"));
        runNewStep();
        EXPECT_EQ(stateOfNew(), stateBefore);
    }
    {
        // Here the held project is the one named in the selection form, reached only after every
        // form is answered with values that differ from the first run's.
        ProjectHold otherRun;
        ASSERT_EQ(otherRun.hold(file("chosen.qv")), ProjectHold::Result::held);
        Answers selected = withSelections(typed("2"), {"1"});
        selected.stem = file("chosen");
        selected.title2 = "second title";
        selected.shortLabel = "score";
        selected.scale = true;
        selected.omit = "*";
        answerForms(file("held.dat"), selected);
        expectInUse(file("chosen.qv"));
        runNewStep();
        const auto chosen = projectFiles(file("chosen"));
        // No chosen.* project file or staged file may exist.
        EXPECT_TRUE(std::none_of(chosen.begin(), chosen.end(),
                                 [](const auto& content) { return content.has_value(); }));
        EXPECT_EQ(stateOfNew(), stateBefore);
    }
    EXPECT_EQ(projectFiles(file("held")), before);
    // The step took no lock on held.qv either time.
    EXPECT_FALSE(std::filesystem::exists(projectLockName(file("held.qv"))));
    clickNew();
    // The proposal is still the first run's project, so the failed steps left the state alone.
    ui.expectFileDialog("NewFile").expectProposedName(file("held") + ".dat").cancel();
    runNewStep();
}

// Something other than a lock file at the lock file's name ends the step before the raw file
// is read, with a message that names it; nothing is written, here or where a link points.
TEST_F(NewStepTest, ALockFileNameTakenByAnythingElseEndsTheStep) {
    writeFile(file("taken.dat"), "ab\nba\naa\n");
    // The lock file's name for taken.qv; each taker occupies it in its own way.
    const std::string lock = projectLockName(file("taken.qv"));
    const LockNameTakers elsewhere;
    ::alarm(60); // a step that waits on the FIFO fails the test instead of hanging it
    for (const LockNameTakers::Taker& taker : elsewhere.takers()) {
        SCOPED_TRACE(taker.name);
        taker.make(lock);
        // Folder contents before the step, compared after it to show nothing was written.
        const auto before = folderContents(dir->root);
        clickNew();
        ui.expectFileDialog("NewFile").choose(file("taken.dat"));
        ui.expectMessage("Error").expectText(openMessages::notALockFile(lock));
        runNewStep();
        EXPECT_EQ(folderContents(dir->root), before);
        // Checks what the takers point at was not written through the lock name.
        EXPECT_TRUE(elsewhere.unchanged());
        // Cleared so the next taker finds the name free.
        std::filesystem::remove_all(lock);
    }
    ::alarm(0);
}

// A raw file in a folder this user may only read makes a project there that cannot be
// written: the step ends as soon as the file is chosen, with a message that names the folder,
// and takes no hold there to keep the folder's owner out.
TEST_F(NewStepTest, ARawFileInAFolderThatCannotBeWrittenEndsAtOnce) {
    std::filesystem::create_directory(file("shut"));
    writeFile(file("shut/exam.dat"), "ab\nba\naa\n");
    // Makes the folder unwritable for this user where the system allows it; otherwise the test is
    // skipped.
    const UnwritableFile shut(file("shut"));
    if (!shut.made()) {
        GTEST_SKIP() << "this system lets every folder be written";
    }
    ui.clickMenu(mainMenu::newItem);
    ui.expectFileDialog("NewFile").choose(file("shut/exam.dat"));
    ui.expectMessage("Error").expectText(openMessages::folderReadOnly(file("shut")));
    runNewStep();
    // The folder still holds only exam.dat: no project, lock or staged file was made there.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(file("shut")),
                            std::filesystem::directory_iterator()),
              1);
}

} // namespace
