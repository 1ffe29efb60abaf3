// The Display step through the main window's menu on the scripted platform.

#include "support/analysed_project.h"

#include "support/program_fixture.h"
#include "support/test_files.h"

#include "frame/open_project.h"
#include "platform/scripted/recording.h"
#include "project/state.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using qvp::DrawOp;
using qvp::MessageButtons;
using qvp::MessageIcon;
using qvp::MessageResult;

// Every text of a picture, those of the pictures it copied included.
void collectTexts(const std::vector<DrawOp>& ops, std::vector<std::string>& texts) {
    // Copy ops carry the picture they copied, so texts drawn into an off-screen picture count too,
    // at any depth of nesting.
    for (const DrawOp& op : ops) {
        if (op.kind == DrawOp::Kind::Text)
            texts.push_back(op.text);
        if (op.kind == DrawOp::Kind::Copy && op.source)
            collectTexts(*op.source, texts);
    }
}

// A text counts only when it equals a whole Text op, not when it is part of one.
bool shows(const std::vector<DrawOp>& picture, const std::string& text) {
    std::vector<std::string> texts;
    collectTexts(picture, texts);
    return std::find(texts.begin(), texts.end(), text) != texts.end();
}

// Public, so that tables of cases and shared walks can use it.
class DisplayStep : public ProgramTest {
public:
    // A named default printer, so the Display step finds one; the test without a printer replaces
    // it after this SetUp.
    void SetUp() override {
        ProgramTest::SetUp();
        ui.setDefaultPrinter(qvp::PrinterInfo{"Office"});
    }

    // The base name "exam" appears again in the print job names checked below.
    void makeProject(const AnalysedProjectLayout& layout = {}) {
        project = buildAnalysedProject(dir.root, "exam", layout);
    }
    // Like every helper here, this only queues the script; the program acts on it when run()
    // drives the message loop.
    void openDisplay() {
        ui.clickMenu(mainMenu::displayItem);
        ui.expectFileDialog("DispFile").choose(project.qv());
    }
    // One call answers one opening of the NextDisplay list, which opens again after each plot.
    void choose(int entry) {
        ui.expectForm("NextDisplay").select("NextDisplayListBox", entry).click("NextDisplayOK");
    }
    void quitList() { ui.expectForm("NextDisplay").click("QuitButton"); }
    // Fails unless the text and the Retry and Cancel buttons are exactly as given.
    void cancelDataFileError(const std::string& file) {
        ui.expectMessage("Data file error")
            .expectText("Unable to open file " + file)
            .expectButtons(MessageButtons::RetryCancel)
            .press(MessageResult::Cancel);
    }
    // After Retry the step asks for another file in the NewFile dialog and is given chosen.
    void retryDataFileError(const std::string& chosen) {
        ui.expectMessage("Data file error").press(MessageResult::Retry);
        ui.expectFileDialog("NewFile").choose(chosen);
    }
    qvp::FormScript& item() { return ui.expectForm("NewPlotItem"); }
    void expectError(const std::string& text) {
        ui.expectMessage("Error").expectText(text).expectIcon(MessageIcon::Stop);
    }
    // Drives the whole queued script in one loop, then checks it with verifyDone.
    void run() {
        qvp::runMessageLoop();
        ui.verifyDone();
    }

    // What the window showed each time a plot went into the off-screen picture.
    std::vector<std::vector<DrawOp>> pictures() const {
        // Only copies of pictures that draw something count, so copying the cleared picture when
        // the step ends adds nothing; the result is one entry per plot shown.
        std::vector<std::vector<DrawOp>> shown;
        for (const qvp::Recording* bitmap : ui.bitmapRecordings())
            for (const DrawOp& copy : bitmap->ops(DrawOp::Kind::Copy))
                if (copy.source && qvp::drawsAnything(*copy.source))
                    shown.push_back(*copy.source);
        return shown;
    }
    // Each printed document, from its start to its end.
    std::vector<std::vector<DrawOp>> documents() const {
        std::vector<std::vector<DrawOp>> printed;
        // Only the last printer recording is read; ops before its first StartDocument are dropped,
        // and each StartDocument opens a new document. For example, ops X, StartDocument,
        // StartPage, EndPage, EndDocument, StartDocument give two documents, with X dropped.
        for (const DrawOp& op : ui.printerRecordings().back()->ops()) {
            if (op.kind == DrawOp::Kind::StartDocument)
                printed.emplace_back();
            if (!printed.empty())
                printed.back().push_back(op);
        }
        return printed;
    }

    TestFolder dir;
    AnalysedProject project;
};

// Print in the navigation form prints the plot on the screen and shows it again; with
// "Toggle Print of Plots" on, every plot is printed once, single plots as they are drawn.
TEST_F(DisplayStep, EveryPrintedPlotIsOneDocumentOfOnePage) {
    // Trace: entry 1 shows item 1 and Print prints it (document 0) and shows it again; entry 2
    // shows the expected score without printing; entry 12 turns printing on, so entries 2 and 1
    // print as drawn (documents 1 and 2); Print prints item 1 again (document 3); entry 12 twice
    // turns printing off and on; entry 3 prints the arc length (document 4).
    makeProject();
    openDisplay();
    choose(1);
    item().menu("Print");
    item().click("QuitButton");
    choose(2);
    choose(12);
    choose(2);
    choose(1);
    item().menu("Print");
    item().click("QuitButton");
    choose(12);
    choose(12);
    choose(3);
    quitList();
    run();

    const auto printed = documents();
    ASSERT_EQ(printed.size(), 5u);
    const char* headings[] = {" Item 1", "", " Item 1", " Item 1", ""};
    const char* yLabels[] = {"Item Score", "Expected Score", "Item Score", "Item Score",
                             "Arc Length"};
    for (std::size_t d = 0; d < printed.size(); ++d) {
        SCOPED_TRACE(d);
        const auto& ops = printed[d];
        // ops[0] is StartDocument by the way documents() splits, so four ops is the least a
        // document of one page can have.
        ASSERT_GE(ops.size(), 4u);
        EXPECT_EQ(ops[1].kind, DrawOp::Kind::StartPage);
        EXPECT_EQ(ops[ops.size() - 2].kind, DrawOp::Kind::EndPage);
        EXPECT_EQ(ops.back().kind, DrawOp::Kind::EndDocument);
        EXPECT_EQ(
            std::count_if(ops.begin(), ops.end(),
                          [](const DrawOp& op) { return op.kind == DrawOp::Kind::StartPage; }),
            1);
        EXPECT_TRUE(shows(ops, yLabels[d]));
        // An empty heading marks a plot with no item heading, where only the Y label is checked.
        if (*headings[d] != '\0') {
            EXPECT_TRUE(shows(ops, project.items[0].label + headings[d]));
        }
    }
    // Item 1 twice, the expected score twice, item 1 twice, the arc length.
    EXPECT_EQ(pictures().size(), 7u);
}

// Each printed plot is a job of its own, named after the program, the project and the plot, so
// that a print queue and a PDF printer tell them apart.
TEST_F(DisplayStep, EachPrintedPlotsJobNamesTheProjectAndThePlot) {
    makeProject();
    openDisplay();
    // Entry 12 turns printing on; the item options plot and the item plot then each give item 1
    // and, through Next, item 2, and the subject plot gives subjects 1 and 2.
    choose(12);
    choose(0);
    item().menu("Next");
    item().click("QuitButton");
    choose(1);
    item().menu("Next");
    item().click("QuitButton");
    for (int testPlot = 2; testPlot <= 8; ++testPlot)
        choose(testPlot);
    choose(10);
    ui.expectForm("NewSubj").menu("Next");
    ui.expectForm("NewSubj").click("QuitButton");
    quitList();
    run();

    const std::vector<std::string> plots{"Item 1 options",
                                         "Item 2 options",
                                         "Item 1",
                                         "Item 2",
                                         "Expected score",
                                         "Arc length",
                                         "Standard error of observed score",
                                         "Distribution of scores",
                                         "Test information",
                                         "Standard error of estimated score",
                                         "Reliability",
                                         "Subject 1",
                                         "Subject 2"};
    // One job name per printed document, in the order printed, so names[d] pairs with plots[d].
    const std::vector<std::string> names = ui.printerRecordings().back()->jobNames();
    ASSERT_EQ(names.size(), plots.size());
    for (std::size_t d = 0; d < plots.size(); ++d)
        EXPECT_EQ(names[d], "Quorvane - exam - " + plots[d]) << "document " << d;
}

TEST_F(DisplayStep, WithoutAPrinterPlotsAreShownAndPrintingReachesNothing) {
    // Set after SetUp, replacing the printer it named.
    ui.setDefaultPrinter(std::nullopt);
    makeProject();
    // Two Display steps, each showing the error first and then three plots: entry 6, the options
    // plot and its reprint from Print, which makes six pictures and no documents.
    for (int run = 0; run < 2; ++run) {
        openDisplay();
        expectError("Printer failure");
        choose(12);
        choose(6);
        choose(0);
        item().menu("Print");
        item().click("QuitButton");
        quitList();
    }
    run();
    EXPECT_TRUE(documents().empty());
    EXPECT_EQ(pictures().size(), 6u);
    EXPECT_EQ(
        std::count_if(ui.transcript().begin(), ui.transcript().end(),
                      [](const std::string& line) { return line.starts_with("default printer:"); }),
        2)
        << "each Display step asks again until a printer is attached";
}

// A display variable chosen in one Display step holds for its later plots only.
TEST_F(DisplayStep, DisplayVariableHoldsForTheStepAndTheNextStepStartsOnTheScore) {
    makeProject();
    openDisplay();
    // Entry 11 opens the display variable form, which starts on entry 1 and is set to Arc Length
    // here.
    choose(11);
    ui.expectForm("DisplayVar")
        .expectSelected("DispVarListBox", 1)
        .select("DispVarListBox", "Arc Length")
        .click("OK");
    choose(1);
    // The picture drawn after this command is expected on the trait axis, and the next opening of
    // the form starts on entry 0.
    item().menu("Display Variable");
    item().click("QuitButton");
    choose(11);
    ui.expectForm("DisplayVar").expectSelected("DispVarListBox", 0).click("OK");
    quitList();
    // A new step, where the expected score plot is back on the score axis.
    openDisplay();
    choose(2);
    quitList();
    run();

    const auto shown = pictures();
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_TRUE(shows(shown[0], "Arc Length"));
    EXPECT_TRUE(shows(shown[1], "Std. Normal Latent Trait"));
    EXPECT_TRUE(shows(shown[2], project.scale.scoreLabel + " Score"));
}

// The window is cleared when the step ends, whatever it showed.
TEST_F(DisplayStep, QuitFirstDrawsNothingAndLeavesAnEmptyWindow) {
    makeProject();
    openDisplay();
    quitList();
    run();
    EXPECT_TRUE(pictures().empty());
    // The last op on the main window is the copy of the cleared picture that repaints it.
    const auto& window = ui.windowRecording("QuorvaneMain").ops();
    ASSERT_FALSE(window.empty());
    EXPECT_EQ(window.back().kind, DrawOp::Kind::Copy) << "repainted from the cleared picture";
}

// A fixture of its own only so that these cases are grouped under their own test name.
class DisplayRefusals : public DisplayStep {};

TEST_F(DisplayRefusals, ProjectsAndResponseFilesThatCannotBeShown) {
    struct Case {
        const char* what;
        std::function<void(DisplayStep&)> spoil;
        std::function<void(DisplayStep&)> answer;
    };
    const Case cases[] = {
        {"not analysed",
         [](DisplayStep& t) {
             // Each spoil rewrites the .qv records from the in-memory project, which is why that
             // project is read again before each case.
             t.project.scale.analyzed = false;
             rewriteProjectRecords(t.project.qv(), t.project.scale, t.project.items,
                                   t.project.options);
         },
         [](DisplayStep& t) { t.expectError(openMessages::notAnalyzed); }},
        {"no evaluation points",
         [](DisplayStep& t) {
             t.project.scale.numEvalPoints = 0;
             rewriteProjectRecords(t.project.qv(), t.project.scale, t.project.items,
                                   t.project.options);
         },
         [](DisplayStep& t) { t.expectError(openMessages::damagedCounts); }},
        {"an item whose options are not in the file",
         [](DisplayStep& t) {
             // An option index past the end of the options array.
             t.project.items[3].itemOptionIndex[1] = t.project.scale.numOptions + 5;
             rewriteProjectRecords(t.project.qv(), t.project.scale, t.project.items,
                                   t.project.options);
         },
         [](DisplayStep& t) { t.expectError(openMessages::damagedItems); }},
        {"a project file cut after its header",
         [](DisplayStep& t) { std::filesystem::resize_file(t.project.qv(), 19); },
         [](DisplayStep& t) { t.expectError(openMessages::scaleRead); }},
        {"a missing response file",
         [](DisplayStep& t) { std::filesystem::remove(t.project.path + ".exo"); },
         [](DisplayStep& t) { t.cancelDataFileError(t.project.path + ".exo"); }},
        {"a short response file",
         [](DisplayStep& t) {
             // One byte short of the size written for 20 responses of each of 300 subjects.
             const std::string exo = t.project.path + ".exo";
             std::filesystem::resize_file(exo, std::filesystem::file_size(exo) - 1);
         },
         [](DisplayStep& t) {
             t.expectError("Response file " + t.project.path +
                           ".exo is too short: it must hold 20 responses for each of 300 "
                           "subjects");
         }},
        {"a response file longer than the project's",
         [](DisplayStep& t) {
             const std::string exo = t.project.path + ".exo";
             // One byte more than the project's responses.
             writeFile(exo, readFile(exo) + "a");
         },
         [](DisplayStep& t) {
             t.expectError("Response file " + t.project.path +
                           ".exo is not this project's response file: it holds more than the 20 "
                           "responses for each of 300 subjects");
         }},
        {"a raw file chosen after Retry",
         [](DisplayStep& t) { std::filesystem::remove(t.project.path + ".exo"); },
         [](DisplayStep& t) {
             // The raw .dat file, chosen after Retry, holds more than the response file and is
             // refused in the same way.
             t.retryDataFileError(t.project.path + ".dat");
             t.expectError("Response file " + t.project.path +
                           ".dat is not this project's response file: it holds more than the 20 "
                           "responses for each of 300 subjects");
         }},
    };
    makeProject();
    // The untouched files are kept so each case starts from them, and readAnalysedProject undoes
    // in memory what earlier cases changed.
    const std::string kept = readFile(project.qv());
    const std::string keptResponses = readFile(project.path + ".exo");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeFile(project.qv(), kept);
        writeFile(project.path + ".exo", keptResponses);
        readAnalysedProject(project);
        c.spoil(*this);
        openDisplay();
        c.answer(*this);
        run();
    }
    // Every refusal comes before the plot list, so no case shows a picture or opens NextDisplay.
    EXPECT_TRUE(pictures().empty());
    EXPECT_FALSE(
        std::any_of(ui.transcript().begin(), ui.transcript().end(),
                    [](const std::string& line) { return line.starts_with("form NextDisplay"); }));
}

// Every plot kind, the credibility of the first subject, and the wrap of the item plots.
void walkEveryPlotKind(DisplayStep& test, qvp::ScriptedPlatform& ui) {
    // Entries 0 and 1 each give three pictures (first, Next, Previous), entries 2 to 8 give seven
    // and entry 10 gives two, so 3 + 3 + 7 + 2 = 15.
    for (int entry : {0, 1}) {
        test.choose(entry);
        ui.expectForm("NewPlotItem").menu("Next");
        ui.expectForm("NewPlotItem").menu("Previous");
        ui.expectForm("NewPlotItem").click("QuitButton");
    }
    for (int entry = 2; entry <= 8; ++entry)
        test.choose(entry);
    test.choose(10);
    ui.expectForm("NewSubj").menu("Previous");
    ui.expectForm("NewSubj").click("QuitButton");
}

TEST_F(DisplayStep, OneItemAndThreePointsGiveEveryPlot) {
    // With one item, Next and Previous both land on item 1 again, and Previous from subject 1
    // wraps to the last of the 60 subjects.
    makeProject({.data = {.numSubjects = 60, .numItems = 1}, .numEvalPoints = 3});
    openDisplay();
    walkEveryPlotKind(*this, ui);
    quitList();
    run();
    const auto shown = pictures();
    ASSERT_EQ(shown.size(), 3u + 3u + 7u + 2u);
    for (std::size_t p : {0u, 1u, 2u}) // one item: Next and Previous stay on it
        EXPECT_TRUE(shows(shown[p], project.items[0].label + " Item 1")) << p;
    EXPECT_TRUE(shows(shown.back(), " Subject 60")) << "Previous from the first subject";
}

// Settings refuse no size: a layout of no size on the screen and the printer still draws
// every plot, everything on the plot box's corner.
TEST_F(DisplayStep, LayoutsOfNoSizeGiveEveryPlot) {
    makeProject({.data = {.numSubjects = 120, .numItems = 5}});
    // Both the screen and the printer layouts are emptied, so shown and printed plots are both
    // drawn at no size.
    for (pagespec* layout : {&programState().screenPageSpec, &programState().printerPageSpec}) {
        layout->setCharHeight(0);
        layout->setPlotWidth(0);
        layout->setPlotHeight(0);
    }
    openDisplay();
    // Printing is on, so each shown plot is also a document, which the count below checks.
    choose(12);
    walkEveryPlotKind(*this, ui);
    quitList();
    run();
    const auto shown = pictures();
    EXPECT_EQ(shown.size(), 3u + 3u + 7u + 2u);
    EXPECT_EQ(documents().size(), shown.size());
    for (const auto& picture : shown) {
        for (const DrawOp& op : picture) {
            if (op.kind == DrawOp::Kind::Line || op.kind == DrawOp::Kind::Text) {
                // Every line and text starts at the same point, and every line ends where it
                // starts.
                EXPECT_EQ(op.from, (qvp::Point{60, 110})) << qvp::describe(op);
            }
            if (op.kind == DrawOp::Kind::Line) {
                EXPECT_EQ(op.to, op.from) << qvp::describe(op);
            }
        }
    }
}

// Each picture keeps one plot, however many came before it, so a walk through every item of
// the largest project stays small.
TEST_F(DisplayStep, AWalkThroughFourHundredItemsOnAHundredAndOnePoints) {
    makeProject(
        {.data = {.numSubjects = 150, .numItems = 400, .itemsPerLine = 100}, .numEvalPoints = 101});
    openDisplay();
    choose(0);
    // Item 1 and 400 Next commands give 401 pictures, the last of them wrapped round to item 1 at
    // index 400; Previous then wraps to item 400 at index 401, and the subject plot adds two more:
    // 404.
    for (int i = 0; i < 400; ++i)
        item().menu("Next");
    item().menu("Previous");
    item().click("QuitButton");
    choose(10);
    ui.expectForm("NewSubj").menu("Previous");
    ui.expectForm("NewSubj").click("QuitButton");
    quitList();
    run();

    const auto shown = pictures();
    ASSERT_EQ(shown.size(), 402u + 2u);
    EXPECT_TRUE(shows(shown[400], project.items[0].label + " Item 1")) << "Next wraps";
    EXPECT_TRUE(shows(shown[401], project.items[399].label + " Item 400")) << "Previous wraps";
    EXPECT_TRUE(shows(shown.back(), " Subject 150"));
    // The largest picture stays below 600 ops, so no picture holds the plots drawn before it.
    std::size_t largest = 0;
    for (const auto& picture : shown)
        largest = std::max(largest, picture.size());
    // Four curves of 100 segments and the frame.
    EXPECT_LT(largest, 600u);
}

} // namespace
