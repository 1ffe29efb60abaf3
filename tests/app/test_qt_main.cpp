// The main window on the Qt layer under the offscreen platform, driven through its widgets.

#include "support/qt_test_platform.h"

#include "app/application.h"
#include "app/quorvane_main.h"
#include "frame/frame_state.h"
#include "platform/qt/qt_platform.h"
#include "project/state.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

namespace {

// Joins the name to the directory that the build passes in as QUORVANE_TEST_OUTPUT_DIR, so each
// screenshot lands in one known place.
std::string outputPath(const std::string& name) {
    return std::string(QUORVANE_TEST_OUTPUT_DIR) + "/" + name;
}

// Keeps the texts as shown, ampersand mnemonics included, so a whole menu can be compared in order
// against one vector.
std::vector<std::string> actionTexts(const QList<QAction*>& actions) {
    std::vector<std::string> texts;
    for (QAction* action : actions)
        texts.push_back(action->text().toStdString());
    return texts;
}

// The platform and its scope are members, so they are set up before SetUp and are released only
// after TearDown; each test gets a fresh main form.
class QtMainWindow : public ::testing::Test {
protected:
    // Globals and frame state are set up before the form is made; the widget behind the form must
    // be a QMainWindow, because later tests read its menu bar and status bar.
    void SetUp() override {
        initGlobals();
        initFrameState();
        main = createMainForm();
        ASSERT_NE(main, nullptr);
        window = qobject_cast<QMainWindow*>(qt.widgetOf(*main));
        ASSERT_NE(window, nullptr);
    }
    // Undoes SetUp in reverse: the form first, then the frame state.
    void TearDown() override {
        destroyMainForm();
        releaseFrameState();
    }

    qvp::qt::QtPlatform& qt = qtTestPlatform("app_test_qt_main");
    qvp::PlatformScope scope{qt};
    QuorvaneMain* main = nullptr;
    QMainWindow* window = nullptr;
};

// The bar holds ten entries: the first nine are plain commands with no submenu, and only the
// tenth, Help, opens a popup of nine About entries.
TEST_F(QtMainWindow, MenuBarHoldsTheCommandsAndTheHelpPopup) {
    EXPECT_EQ(window->windowTitle(), "Quorvane98");
    QList<QAction*> bar = window->menuBar()->actions();
    EXPECT_EQ(actionTexts(bar),
              (std::vector<std::string>{"&New", "&Edit", "&Analyze", "Sco&re", "&Display",
                                        "&Plot file", "&Compare", "&Settings", "E&xit", "&Help"}));
    ASSERT_EQ(bar.size(), 10);
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(bar[i]->menu(), nullptr) << "commands stand on the bar itself";
    ASSERT_NE(bar[9]->menu(), nullptr);
    EXPECT_EQ(actionTexts(bar[9]->menu()->actions()),
              (std::vector<std::string>{"About Quorvane", "About New", "About Edit",
                                        "About Analyze", "About Score", "About Display",
                                        "About Plot File", "About Compare", "About Settings"}));
}

// Ids 1003 and 1007 expect the hint left by the item hovered just before them, so the order of the
// cases matters.
TEST_F(QtMainWindow, HoveredItemsShowTheirHintsAndScoreKeepsThePreviousOne) {
    struct Case {
        int id;
        const char* shown;
    };
    const Case cases[] = {
        {1004, "Display a Quorvane project that has been analysed"},
        {1003, "Display a Quorvane project that has been analysed"},
        {1005, "Set up a .qvw file with plotting commands"},
        {1007, "Set up a .qvw file with plotting commands"},
        {1008, "Terminate processing by Quorvane"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        auto* item = window->findChild<QAction*>("MenuItem" + QString::number(c.id));
        ASSERT_NE(item, nullptr);
        item->hover();
        // Lets the hover's status tip reach the status bar before the message is read.
        QApplication::processEvents();
        EXPECT_EQ(window->statusBar()->currentMessage().toStdString(), c.shown);
    }
    // The screenshot is taken after the last hover, so it shows the Exit hint.
    EXPECT_TRUE(qt.saveScreenshot(*main, outputPath("main_window.png")));
}

// The box runs modally, so trigger() returns only after it closes; the zero-delay timer fires
// inside that modal loop, reads the box, and clicks OK to end it. Results go out through locals,
// because an assertion in the lambda only returns from the lambda.
TEST_F(QtMainWindow, HelpBoxOpensModallyAndOkEndsIt) {
    std::string title;
    std::string text;
    bool saved = false;
    QTimer::singleShot(0, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        ASSERT_NE(modal, nullptr);
        title = modal->windowTitle().toStdString();
        if (auto* label = modal->findChild<QLabel*>("label_Comments"))
            text = label->text().toStdString();
        saved = qt.saveScreenshot(main->helpBox(HelpTopic::quorvane),
                                  outputPath("about_quorvane_box.png"));
        auto* ok = modal->findChild<QPushButton*>("cb_OK");
        ASSERT_NE(ok, nullptr);
        QTest::mouseClick(ok, Qt::LeftButton);
    });
    window->findChild<QAction*>("MenuItem1010")->trigger();
    EXPECT_EQ(title, "About Quorvane");
    EXPECT_TRUE(text.starts_with("Quorvane analyzes the performance of a test or scale")) << text;
    EXPECT_TRUE(saved);
    // Clicking OK leaves 1 as the box's result.
    EXPECT_EQ(main->helpBox(HelpTopic::quorvane).result(), 1);
}

// The test passes only by returning from runMessageLoop, so Exit is triggered from a timer that
// fires once the loop is running.
TEST_F(QtMainWindow, ExitEndsTheMessageLoop) {
    QTimer::singleShot(0, [&] { window->findChild<QAction*>("MenuItem1008")->trigger(); });
    qvp::runMessageLoop();
    SUCCEED();
}

} // namespace
