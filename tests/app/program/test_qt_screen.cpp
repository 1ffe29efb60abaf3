// What the window system shows of the main window while a plot's navigation form waits, on the
// Qt layer under the offscreen platform and on an X server: the window is read back as the
// screen has it, never painted afresh for the test, and must hold the plot the step drew
// wherever no other window lies over it.

#include "support/analysed_project.h"
#include "support/qt_main_window_fixture.h"
#include "support/qt_modal_answers.h"

#include "platform/qt/qt_canvas.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QScreen>
#include <QTest>
#include <QWindow>

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;

// A message box is a window of its own, which inherits no font: it must show the font of the
// form that owns it, not the application's.
void expectOwnersFontAndPressOk(QWidget& window) {
    auto& box = dynamic_cast<QMessageBox&>(window);
    const QWidget* owner = box.parentWidget();
    ASSERT_NE(owner, nullptr);
    EXPECT_EQ(owner->objectName(), "NextDisplay");
    const auto named = [](const QFont& font) { return font.toString().toStdString(); };
    EXPECT_NE(named(owner->font()), named(QApplication::font()))
        << "the check needs a form font of its own";
    EXPECT_EQ(named(box.font()), named(owner->font()));
    for (const QLabel* label : box.findChildren<QLabel*>()) {
        if (label->text() == box.text()) {
            EXPECT_EQ(named(label->font()), named(owner->font())) << "the text";
        }
    }
    box.button(QMessageBox::Ok)->click();
}

class QtScreen : public QtMainWindowTest {
protected:
    void SetUp() override {
        qt.usePdfPrinter((fs::path(dir.root) / "printed.pdf").string());
        QtMainWindowTest::SetUp();
        if (HasFatalFailure())
            return;
        const fs::path settings = fs::path(QUORVANE_SOURCE_DIR) / "settings";
        ASSERT_TRUE(programState().screenPageSpec.readFromFile(settings / "QVdisplay.txt"));
    }
    void TearDown() override {
        QtMainWindowTest::TearDown();
        qt.usePdfPrinter("");
    }

    // Checked while a navigation form waits: the client area as the screen shows it, read from
    // the window's backing store, against the picture the step drew into the window.
    std::function<void(QWidget&)> expectPlotOnScreen(const std::string& what,
                                                     std::function<void(QWidget&)> then) {
        return [this, what, then](QWidget& form) {
            SCOPED_TRACE(what);
            ++screensChecked;
            QWidget* client = window->findChild<QWidget*>("ClientArea");
            ASSERT_NE(client, nullptr);
            const QPoint origin = client->mapTo(window, QPoint(0, 0));
            const QImage shown = window->screen()
                                     ->grabWindow(window->winId(), origin.x(), origin.y(),
                                                  client->width(), client->height())
                                     .toImage()
                                     .convertToFormat(QImage::Format_RGB32);
            const QImage& drawn =
                dynamic_cast<const qvp::qt::ImageCanvas&>(main->windowCanvas()).image();
            ASSERT_EQ(shown.size(), client->size());
            // The controls that lie on the client area, and the windows over it: the navigation
            // form is a window of its own, which the screen shows over the plot.
            QRegion covered;
            for (QWidget* control : client->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
                if (control->isVisible()) {
                    covered += control->geometry();
                }
            }
            for (QWidget* other : QApplication::topLevelWidgets()) {
                if (other != window && other->isVisible()) {
                    const QRect frame = other->frameGeometry();
                    covered += QRect(client->mapFromGlobal(frame.topLeft()), frame.size());
                }
            }
            int plotted = 0;
            int missing = 0;
            for (int y = 0; y < shown.height(); ++y) {
                for (int x = 0; x < shown.width(); ++x) {
                    if (covered.contains(QPoint(x, y))) {
                        continue;
                    }
                    const QRgb plot = drawn.pixel(x, y);
                    if (plot != qRgb(255, 255, 255)) {
                        ++plotted;
                    }
                    if (shown.pixel(x, y) != plot) {
                        ++missing;
                    }
                }
            }
            EXPECT_GT(plotted, 1000) << "the step drew a plot";
            EXPECT_EQ(missing, 0) << "pixels of the plot the screen does not show";
            shown.save(QString::fromStdString(
                (fs::path(QUORVANE_TEST_OUTPUT_DIR) / (what + ".png")).string()));
            then(form);
        };
    }

    int screensChecked = 0;
};

TEST_F(QtScreen, DisplayPlotsAreOnTheScreenWhileTheirNavigationFormsWait) {
    const AnalysedProject project = buildAnalysedProject(dir.root, "shown", {});
    {
        QtModalAnswers answers;
        answers.add("FileDialog", qtAnswer::choose(project.qv()));
        answers.add("NextDisplay", qtAnswer::select("NextDisplayListBox", 0, "HelpButton"));
        answers.add("MessageBox", expectOwnersFontAndPressOk);
        answers.add("NextDisplay", qtAnswer::select("NextDisplayListBox", 0, "NextDisplayOK"));
        answers.add("NewPlotItem", expectPlotOnScreen("first option plot", [](QWidget& form) {
                        QTest::keyClicks(&qtChild<QLineEdit>(form, "NextPlotText"), "\b\b\b2");
                        qtClick(form, "cb_OK");
                    }));
        answers.add("NewPlotItem", expectPlotOnScreen("typed item", qtAnswer::click("QuitButton")));
        answers.add("NextDisplay", qtAnswer::select("NextDisplayListBox", 3, "NextDisplayOK"));
        answers.add("NextDisplay",
                    expectPlotOnScreen("arc length",
                                       qtAnswer::select("NextDisplayListBox", 9, "NextDisplayOK")));
        answers.add("PCDialog", [](QWidget& form) {
            QTest::keyClicks(&qtChild<QLineEdit>(form, "NharmBox"), "\b\b3");
            qtClick(form, "PCDialogButton");
        });
        answers.add("EigenForm", qtAnswer::click("EigenButton"));
        answers.add("NextPC",
                    expectPlotOnScreen("first principal components", qtAnswer::click("OKButton")));
        answers.add("NextPC",
                    expectPlotOnScreen("second principal components", qtAnswer::click("OKButton")));
        answers.add("NextDisplay", expectPlotOnScreen("third principal components",
                                                      qtAnswer::click("QuitButton")));
        runMenu(mainMenu::displayItem);
    }
    EXPECT_EQ(screensChecked, 6);
}

TEST_F(QtScreen, ComparisonPlotsAreOnTheScreenWhileTheirNavigationFormsWait) {
    const AnalysedProject reference = buildAnalysedProject(dir.root, "reference", {});
    const AnalysedProject focal = buildAnalysedProject(dir.root, "focal", {});
    {
        QtModalAnswers answers;
        answers.add("NumCompFiles", qtAnswer::click("cb_OK"));
        answers.add("FileDialog", qtAnswer::choose(reference.qv()));
        answers.add("FileDialog", qtAnswer::choose(focal.qv()));
        answers.add("CompLabel", qtAnswer::click("cb_OK"));
        answers.add("NextComp", qtAnswer::select("NextCompListBox", 0, "NextCompOK"));
        answers.add("NewCompItemOp",
                    expectPlotOnScreen("option comparison", qtAnswer::click("QuitButton")));
        answers.add("NextComp", qtAnswer::select("NextCompListBox", 1, "NextCompOK"));
        answers.add("NewCompItem",
                    expectPlotOnScreen("item comparison", qtAnswer::click("QuitButton")));
        answers.add("NextComp", qtAnswer::click("QuitButton"));
        runMenu(mainMenu::compareItem);
    }
    EXPECT_EQ(screensChecked, 2);
}

// The answers fail the test, and do not wait for ever, when the program does not open the window
// they wait for, and the step is left, its windows closed the way a user closes them. The waits
// are meant to fail, so they are short.
TEST_F(QtScreen, AWindowThatDoesNotComeFailsTheTestAndTheStepIsLeft) {
    const std::string qv = buildAnalysedProject(dir.root, "waited", {}).qv();
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::function<void(QWidget&)>>> answers;
        const char* failure;
    };
    const auto pressOk = [](QWidget& box) { qtPress(box, QMessageBox::Ok); };
    const std::vector<Case> cases = {
        {"the list is back after its help box where an item plot's form is to come",
         {{"FileDialog", qtAnswer::choose(qv)},
          {"NextDisplay", qtAnswer::select("NextDisplayListBox", 0, "HelpButton")},
          {"MessageBox", pressOk},
          {"NewPlotItem", qtAnswer::click("QuitButton")}},
         "waited 0.5 s for NewPlotItem; the window open is NextDisplay"},
        {"the list opens where an item plot's form is to come",
         {{"FileDialog", qtAnswer::choose(qv)}, {"NewPlotItem", qtAnswer::click("QuitButton")}},
         "NewPlotItem was to come; the window that opened is NextDisplay"},
        {"the file dialog stays open after an answer that does not end it",
         {{"FileDialog", [](QWidget&) {}}, {"NextDisplay", qtAnswer::click("QuitButton")}},
         "stayed open 0.5 s after its answer: FileDialog"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NONFATAL_FAILURE(
            {
                QtModalAnswers answers(500);
                for (const auto& [window, answer] : c.answers)
                    answers.add(window, answer);
                runMenu(mainMenu::displayItem);
            },
            c.failure);
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    }
}

} // namespace
