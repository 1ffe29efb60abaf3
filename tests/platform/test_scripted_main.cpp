// The scripted main form, message loop, timers and application events, and recording canvases.

#include "platform/application.h"
#include "platform/form.h"
#include "platform/qt/render_recording.h"
#include "platform/scripted/scripted_platform.h"
#include "platform/timer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>

namespace {

// Built once and shared by every MainSample. The menu ids tie the handlers connected in the
// constructor to their items. 1003 has a hint but no select handler, and 1010 sits under Help.
const qvp::FormResource& mainResource() {
    using enum qvp::ControlKind;
    static const qvp::FormResource resource{
        .name = "MainSample",
        .caption = "Main Sample",
        .rect = {83, 108, 300, 200},
        .controls =
            {{.id = 120, .kind = ProgressBar, .name = "Progress", .rect = {215, 15, 60, 10}},
             {.id = 128, .kind = TextBox, .name = "Banner", .rect = {60, 60, 174, 35}},
             {.id = 130, .kind = StatusBar, .name = "Status"}},
        .menu = {{.id = 1000, .text = "&New", .hint = "Set up a new project."},
                 {.id = 1003, .text = "Sco&re", .hint = "Compute trait score estimates"},
                 {.id = 1008, .text = "E&xit"},
                 {.id = 1009, .text = "&Help", .items = {{.id = 1010, .text = "About"}}}}};
    return resource;
}

// Hints for New only, a step that moves the progress bar and asks a question, a banner that
// the timer removes, Exit and the close box ending the loop, paints copying an off-screen image.
class MainSample : public qvp::Form {
public:
    // Started at creation with 10000 ms of scripted time; each tick removes the Banner control if
    // it is still there.
    qvp::Timer bannerTimer{[this] { removeControl("Banner"); }};
    qvp::MessageBox question{
        .text = "Go on?", .caption = "Monotonicity Check", .buttons = qvp::MessageButtons::YesNo};
    // Null until the first paint, which creates it.
    std::unique_ptr<qvp::Canvas> offscreen;
    int answeredYes = 0;

    MainSample() : Form(mainResource()) {
        // Only New gets a select handler, so only its hint reaches the status bar.
        connectMenuSelect(1000, [this] { showHint(1000); });
        connectMenuClick(1000, [this] { step(); });
        connectMenuClick(1008, [] { qvp::quitMessageLoop(); });
    }

private:
    // The timer starts when the form is created, so scripted time counts from createModeless.
    void formCreated() override { bannerTimer.start(10000); }
    void closeBoxPressed() override { qvp::quitMessageLoop(); }
    // The first paint saves the window into a new bitmap of the client size; every later paint
    // copies that bitmap back to the window.
    void paint() override {
        if (!offscreen) {
            offscreen = qvp::platform().createBitmapCanvas(clientSize());
            offscreen->copyFrom(windowCanvas(), {0, 0, clientSize().width, clientSize().height});
        } else {
            windowCanvas().copyFrom(*offscreen, {0, 0, clientSize().width, clientSize().height});
        }
    }
    void showHint(int id) {
        control<qvp::StatusBar>("Status").setText(resource().findMenuItem(id)->hint);
    }
    // Moves the progress bar to 20, asks the question modally, then sets 100 and 0; the test reads
    // exactly this order from progressValues.
    void step() {
        auto& progress = control<qvp::ProgressBar>("Progress");
        progress.setPosition(20);
        if (question.show(this) == qvp::MessageResult::Yes)
            ++answeredYes;
        progress.setPosition(100);
        progress.setPosition(0);
    }
};

TEST(ScriptedMainForm, MessageLoopTakesMenuActionsTimersAndTheCloseBox) {
    qvp::ScriptedPlatform ui;
    qvp::PlatformScope scope(ui);
    MainSample main;
    // These events are queued before the form exists and play only when runMessageLoop runs, in
    // queue order.
    ui.highlightMenu(1000);
    ui.highlightMenu(1003); // no select handler: the hint stays
    ui.clickMenu(1000);
    // Used up by the question box that the New click's step opens.
    ui.expectMessage("Monotonicity Check")
        .expectButtons(qvp::MessageButtons::YesNo)
        .press(qvp::MessageResult::Yes);
    ui.elapse(9999);
    // Together with the 9999 above, this reaches the timer's 10000 ms, so the banner goes.
    ui.elapse(1);
    ui.elapse(10000); // later ticks find nothing to remove
    // The close box quits the loop, so the click queued after it stays unplayed.
    ui.closeMainForm();
    ui.clickMenu(1000); // after the loop has ended

    ASSERT_TRUE(main.createModeless());
    // The timer has not fired yet, because no queued event has run.
    EXPECT_NE(main.findControl("Banner"), nullptr);
    qvp::runMessageLoop();
    EXPECT_EQ(main.findControl("Banner"), nullptr);
    EXPECT_EQ(main.answeredYes, 1);
    // Only one text: highlighting 1003 ran no handler.
    EXPECT_EQ(ui.statusTexts(), std::vector<std::string>{"Set up a new project."});
    EXPECT_EQ(ui.progressValues(), (std::vector<int>{20, 100, 0}));
    // The click after the close is still queued.
    EXPECT_FALSE(ui.done());

    ui.expectMessage("Monotonicity Check").press(qvp::MessageResult::No);
    // The remaining click runs a second step, answered No, so answeredYes stays at 1.
    qvp::runMessageLoop(); // the queue runs out: the loop ends
    EXPECT_EQ(main.answeredYes, 1);
    ui.verifyDone();
    main.destroy();
}

TEST(ScriptedMainForm, ExitEndsTheLoopAndAModalEntryInTheLoopFails) {
    qvp::ScriptedPlatform ui;
    qvp::PlatformScope scope(ui);
    MainSample main;
    main.createModeless();
    // Exit quits the loop, leaving the New click behind it in the queue.
    ui.clickMenu(1008);
    ui.clickMenu(1000);
    qvp::runMessageLoop();
    EXPECT_FALSE(ui.done());

    qvp::ScriptedPlatform strict;
    // A nested scope makes strict the platform for the code that follows.
    qvp::PlatformScope inner(strict);
    MainSample other;
    other.createModeless();
    // With nothing queued for strict, the loop would wait for the user while a message box entry
    // is still expected, and it throws instead.
    strict.expectMessage("Finished");
    try {
        qvp::runMessageLoop();
        FAIL() << "no failure";
    } catch (const qvp::ScriptError& error) {
        EXPECT_NE(std::string(error.what())
                      .find("the script expected message box \"Finished\", but the program "
                            "waits for the user at the main form"),
                  std::string::npos)
            << error.what();
    }
}

TEST(ScriptedMainForm, PaintsCopyTheWindowOffscreenFirstAndBackLater) {
    qvp::ScriptedPlatform ui;
    qvp::PlatformScope scope(ui);
    MainSample main;
    // createModeless paints once, and that paint makes offscreen a copy of the window.
    main.createModeless(); // the first paint
    qvp::Canvas& window = main.windowCanvas();
    window.drawLine({0, 0}, {10, 10});
    // The area is the whole client size, so this copy covers the one from the first paint.
    main.offscreen->copyFrom(window, {0, 0, 450, 325});
    // Queues a repaint, which copies offscreen back onto the window.
    ui.exposeMainForm();
    qvp::runMessageLoop();

    EXPECT_EQ(main.clientSize(), (qvp::Size{450, 325}));
    const auto& ops = ui.windowRecording("MainSample").ops();
    // The window holds the drawn line and then the copy back from offscreen.
    ASSERT_EQ(ops.size(), 2u);
    EXPECT_EQ(ops[1].kind, qvp::DrawOp::Kind::Copy);
    // The second copy covers the first, which no longer shows.
    ASSERT_EQ(ops[1].source->size(), 1u);
    EXPECT_EQ((*ops[1].source)[0].kind, qvp::DrawOp::Kind::Copy);
    // The covering copy's source is the window as it was at 503, whose last operation is the line.
    EXPECT_EQ((*ops[1].source)[0].source->back().kind, qvp::DrawOp::Kind::Line);
}

// A main form that throws as it is first painted, the window already shown: the platform lets
// go of the window with the form's controls, so that the form can go and nothing reaches it.
class ThrowsAtFirstPaint : public MainSample {
    // Throws after the window has been shown, during createModeless's first paint.
    void paint() override { throw std::runtime_error("the first paint failed"); }
};

TEST(ScriptedMainForm, AFormThatThrowsWhileItIsShownLeavesNoWindowBehind) {
    qvp::ScriptedPlatform ui;
    qvp::PlatformScope scope(ui);
    ThrowsAtFirstPaint main;
    EXPECT_THROW(main.createModeless(), std::runtime_error);
    EXPECT_FALSE(main.isShown());
    // No peer is left, so queued events cannot reach the form.
    EXPECT_EQ(main.peer(), nullptr);
    ui.clickMenu(1000);
    try {
        qvp::runMessageLoop();
        FAIL() << "the menu click found a main form";
    } catch (const std::exception& error) {
        EXPECT_NE(std::string(error.what()).find("no main form is shown"), std::string::npos)
            << error.what();
    }
}

TEST(Application, StartRunEndAndTheExitStatus) {
    struct Case {
        bool abort;
        int expectedStatus;
        std::string expectedEvents;
    };
    // A handler that returns true ends its event's chain, so "second" never appears. Abort skips
    // run, but end still runs, and exitCode becomes the status.
    const Case cases[] = {{false, 0, "start run end "}, {true, -1, "start end "}};
    for (const auto& c : cases) {
        std::string events;
        qvp::Application application;
        application.connectStart([&](qvp::ApplicationEvent& event) {
            events += "start ";
            event.abort = c.abort;
            event.exitCode = c.abort ? -1 : 0;
            return true;
        });
        application.connectStart([&](qvp::ApplicationEvent&) {
            events += "second ";
            return false;
        });
        application.connectRun([&](qvp::ApplicationEvent&) {
            events += "run ";
            return true;
        });
        application.connectEnd([&](qvp::ApplicationEvent&) {
            events += "end ";
            return true;
        });
        EXPECT_EQ(application.execute(), c.expectedStatus);
        EXPECT_EQ(events, c.expectedEvents);
    }
}

TEST(RecordingCanvases, LinesAndTextsCarryThePenAndFontInForce) {
    qvp::RecordingCanvas canvas({200, 100});
    canvas.setPen({qvp::darkRed, 1, true});
    // lineTo draws from the current position and moves it there, so the second line starts at
    // (50,10).
    canvas.moveTo({10, 10});
    canvas.lineTo({50, 10});
    canvas.lineTo({50, 40});
    canvas.setFont("5.Courier          ");
    canvas.drawText({60, 35}, " 5%");
    // The fill is recorded but counts as neither a line nor a text.
    canvas.fillBackground({0, 0, 200, 100});

    const auto lines = canvas.recording().lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1].from, (qvp::Point{50, 10}));
    EXPECT_EQ(lines[1].to, (qvp::Point{50, 40}));
    EXPECT_EQ(lines[1].pen, (qvp::Pen{qvp::darkRed, 1, true}));
    const auto texts = canvas.recording().texts();
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].font, "5.Courier          ");
    EXPECT_EQ(texts[0].text, " 5%");
    // Pen and font changes are entries of their own, and each line and text repeats the pen or
    // font in force; darkRed prints as rgb(128,0,0).
    EXPECT_EQ(canvas.recording().describe(), "pen rgb(128,0,0) width 1 dashed\n"
                                             "line (10,10)-(50,10) rgb(128,0,0) width 1 dashed\n"
                                             "line (50,10)-(50,40) rgb(128,0,0) width 1 dashed\n"
                                             "font \"5.Courier          \"\n"
                                             "text (60,35) \" 5%\" font \"5.Courier          \"\n"
                                             "fill (0,0) 200x100\n");
}

TEST(RecordingCanvases, PrinterDrawsOnlyWhenAttachedAndInsideAPage) {
    qvp::RecordingPrinterCanvas printer;
    // Drawn before attach, this line is not recorded: the first operation is Attach.
    printer.drawLine({0, 0}, {1, 1});
    // Fails unattached and names no job, so jobNames later holds only "Plot".
    EXPECT_FALSE(printer.startDocument("Unattached"));
    ASSERT_TRUE(printer.attach({"Office"}));
    printer.startDocument("Plot");
    // Text outside a page is dropped, so texts() is empty.
    printer.drawText({1, 1}, "before the page");
    printer.startPage();
    printer.setPen({qvp::black, 2, false});
    printer.drawLine({600, 600}, {1200, 600});
    printer.endPage();
    printer.endDocument();

    const auto& recording = printer.recording();
    EXPECT_EQ(recording.pageCount(), 1);
    // The page holds the pen change and the line; the line, at index 1, carries width 2.
    ASSERT_EQ(recording.page(0).size(), 2u);
    EXPECT_EQ(recording.page(0)[1].pen.width, 2);
    EXPECT_TRUE(recording.texts().empty());
    EXPECT_EQ(recording.ops().front().kind, qvp::DrawOp::Kind::Attach);
    EXPECT_EQ(recording.jobNames(), std::vector<std::string>{"Plot"});
}

// A window that shows plot after plot, each cleared, copied off-screen and repainted from
// there, as a step's plots are: every copy keeps what shows in its area, one plot's worth,
// however many plots came before it.
TEST(RecordingCanvases, ACopyKeepsOnlyWhatShowsSinceTheLastCoveringFillOrCopy) {
    // Each plot's fill, larger than the window, covers everything before it. The first copy's
    // source then holds the fill alone, 1 operation, and the last copy's holds the copy back plus
    // ten lines, 11. 50 plots make 100 copies, alternating 1 and 11.
    qvp::RecordingCanvas window({100, 80});
    qvp::RecordingCanvas offscreen({100, 80});
    const qvp::Rect area{0, 0, 100, 80};
    for (int plot = 0; plot < 50; ++plot) {
        window.fillBackground({0, 0, 110, 90});
        offscreen.copyFrom(window, area);
        window.copyFrom(offscreen, area);
        for (int segment = 0; segment < 10; ++segment)
            window.drawLine({segment, plot}, {segment + 1, plot});
        offscreen.copyFrom(window, area);
    }
    const auto copies = offscreen.recording().ops(qvp::DrawOp::Kind::Copy);
    ASSERT_EQ(copies.size(), 100u);
    for (std::size_t i = 0; i < copies.size(); ++i) {
        ASSERT_NE(copies[i].source, nullptr);
        EXPECT_EQ(copies[i].source->size(), i % 2 == 0 ? 1u : 11u) << "copy " << i;
    }
    // The last copy nests the window's copy of offscreen, whose own copy holds only the fill,
    // followed by plot 49's first line.
    EXPECT_TRUE(qvp::describePicture(*copies.back().source)
                    .starts_with("copy (0,0) 100x80 from a canvas of 100x80:\n"
                                 "  copy (0,0) 100x80 from a canvas of 100x80:\n"
                                 "    fill (0,0) 110x90\n"
                                 "line (0,49)-(1,49) rgb(0,0,0) width 1 solid\n"));
    EXPECT_TRUE(qvp::drawsAnything(*copies.back().source));
    // The copy before the last holds only the fill, which draws nothing.
    EXPECT_FALSE(qvp::drawsAnything(*copies[copies.size() - 2].source));

    // A fill that leaves part of the area uncovered hides nothing.
    window.fillBackground({0, 0, 50, 80});
    offscreen.copyFrom(window, area);
    // A half-width fill hides nothing, so the 11 earlier operations stay, with the fill as the
    // twelfth.
    EXPECT_EQ(offscreen.recording().ops().back().source->size(), 12u);
}

TEST(RecordingCanvases, RenderedToAPngForAPersonToLookAt) {
    qvp::RecordingCanvas canvas({300, 200});
    canvas.fillBackground({0, 0, 300, 200});
    canvas.setPen({qvp::darkBlue, 1, false});
    canvas.drawLine({20, 180}, {280, 180});
    canvas.drawLine({20, 180}, {20, 20});
    canvas.setPen({qvp::darkGreen, 1, true});
    canvas.drawLine({20, 180}, {280, 20});
    canvas.setFont("8.MS Sans Serif");
    canvas.drawText({30, 10}, "Expected Score ");
    const std::string path = std::string(QUORVANE_TEST_OUTPUT_DIR) + "/recording.png";
    // Removed first, so the size check measures only the file written now.
    std::filesystem::remove(path);
    std::string error;
    ASSERT_TRUE(qvp::renderRecordingToPng(canvas.recording(), path, error)) << error;
    // A file over 200 bytes shows something was written.
    EXPECT_GT(std::filesystem::file_size(path), 200u);
}

} // namespace
