// What the window system shows of the main window while a plot's navigation form waits, on the
// Qt layer under the offscreen platform and on an X server: the window is read back as the
// screen has it, never painted afresh for the test, and must hold the plot the step drew
// wherever no other window lies over it.

#include "support/analysed_project.h"
#include "support/qt_test_platform.h"
#include "support/test_files.h"

#include "app/application.h"
#include "app/program/program_steps.h"
#include "app/quorvane_main.h"
#include "frame/frame_state.h"
#include "platform/qt/qt_canvas.h"
#include "platform/qt/qt_platform.h"
#include "project/state.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <functional>

namespace {

namespace fs = std::filesystem;

// How long the answers wait for the next window while the event loop is free; the program's
// own work holds the loop and is not counted.
constexpr qint64 answerTimeoutMs = 5000;
constexpr qint64 heldLoopMs = 500;
// After a failure the windows still to come are left; a step that never ends is given up.
constexpr int maxWindowsLeft = 50;

// Answers the program's modal windows in the order they open, as a user would: each answer
// waits until its window is the active modal one, and runs from the event loop of that window.
// When the window waited for does not come, the test fails and leaves every window the step
// still shows, by its Quit button where it has one, so that the step ends.
class ModalAnswers {
public:
    ModalAnswers() {
        QObject::connect(&poll_, &QTimer::timeout, [this] { answerNext(); });
        poll_.start(5);
        waiting_.start();
        sincePoll_.start();
    }
    ~ModalAnswers() {
        poll_.stop();
        for (const Answer& left : answers_) {
            ADD_FAILURE() << "the program never opened " << left.window;
        }
    }

    void add(std::string window, std::function<void(QWidget&)> answer) {
        answers_.push_back({std::move(window), std::move(answer)});
    }

private:
    struct Answer {
        std::string window;
        std::function<void(QWidget&)> act;
    };
    void answerNext() {
        if (sincePoll_.restart() > heldLoopMs) {
            waiting_.restart();
        }
        QWidget* modal = QApplication::activeModalWidget();
        if (givenUp_) {
            leave(modal);
            return;
        }
        if (!answers_.empty() && modal != nullptr && modal != answered_ &&
            modal->objectName().toStdString() == answers_.front().window) {
            answered_ = modal;
            waiting_.restart();
            // From a timer of its own, so that a modal run the answer opens does not hold the
            // poll.
            QTimer::singleShot(
                0, modal,
                [window = QPointer<QWidget>(modal), act = std::move(answers_.front().act)] {
                    if (window) {
                        act(*window);
                    }
                });
            answers_.pop_front();
            return;
        }
        if ((!answers_.empty() || modal != nullptr) && waiting_.elapsed() > answerTimeoutMs) {
            giveUp(modal);
        }
    }
    void giveUp(QWidget* modal) {
        std::string expected = answers_.empty() ? "the step to end" : "";
        for (const Answer& left : answers_) {
            expected += (expected.empty() ? "" : ", ") + left.window;
        }
        ADD_FAILURE() << "waited " << answerTimeoutMs / 1000 << " s for " << expected
                      << "; the window open is "
                      << (modal ? modal->objectName().toStdString() + " \"" +
                                      modal->windowTitle().toStdString() + "\""
                                : std::string("none"));
        answers_.clear();
        givenUp_ = true;
    }
    void leave(QWidget* modal) {
        if (modal == nullptr) {
            return;
        }
        if (++windowsLeft_ > maxWindowsLeft) {
            std::fprintf(stderr, "the step does not end: %d windows left\n", maxWindowsLeft);
            std::abort();
        }
        if (auto* quit = modal->findChild<QPushButton*>("QuitButton")) {
            quit->click();
        } else if (modal->findChild<QWidget*>("ClientArea") != nullptr) {
            modal->close(); // a form of the program: its close box
        } else if (auto* dialog = qobject_cast<QDialog*>(modal)) {
            dialog->reject(); // a message box or a file dialog
        }
    }

    QTimer poll_;
    QElapsedTimer waiting_;   // since the last answer, while the loop was free
    QElapsedTimer sincePoll_; // a long gap: the program held the loop
    std::deque<Answer> answers_;
    QPointer<QWidget> answered_;
    bool givenUp_ = false;
    int windowsLeft_ = 0;
};

template <class T> T& child(QWidget& window, const char* name) {
    T* found = window.findChild<T*>(name);
    if (found == nullptr) {
        throw std::runtime_error(std::string("no control ") + name + " in " +
                                 window.objectName().toStdString());
    }
    return *found;
}

void click(QWidget& window, const char* button) {
    QTest::mouseClick(&child<QPushButton>(window, button), Qt::LeftButton);
}

std::function<void(QWidget&)> choose(const std::string& path) {
    return [path](QWidget& window) {
        auto& name = child<QLineEdit>(window, "fileNameEdit");
        name.setText(QString::fromStdString(path));
        QTest::keyClick(&name, Qt::Key_Return);
    };
}

std::function<void(QWidget&)> select(const char* list, int entry, const char* button) {
    return [list, entry, button](QWidget& window) {
        child<QListWidget>(window, list).setCurrentRow(entry);
        click(window, button);
    };
}

std::function<void(QWidget&)> press(const char* button) {
    return [button](QWidget& window) { click(window, button); };
}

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

class QtScreen : public ::testing::Test {
protected:
    void SetUp() override {
        qt.usePdfPrinter((fs::path(dir.root) / "printed.pdf").string());
        initGlobals();
        initFrameState();
        main = createMainForm(programSteps());
        ASSERT_NE(main, nullptr);
        main->removeBanner();
        window = qobject_cast<QMainWindow*>(qt.widgetOf(*main));
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        const fs::path settings = fs::path(QUORVANE_SOURCE_DIR) / "settings";
        ASSERT_TRUE(programState().screenPageSpec.readFromFile(settings / "QVdisplay.txt"));
    }
    void TearDown() override {
        destroyMainForm();
        releaseFrameState();
        qt.usePdfPrinter("");
    }

    void runMenu(int id) {
        QAction* item = window->findChild<QAction*>("MenuItem" + QString::number(id));
        ASSERT_NE(item, nullptr);
        item->trigger();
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

    qvp::qt::QtPlatform& qt = qtTestPlatform("app_program_test_qt_screen");
    qvp::PlatformScope scope{qt};
    TestFolder dir;
    QuorvaneMain* main = nullptr;
    QMainWindow* window = nullptr;
    int screensChecked = 0;
};

TEST_F(QtScreen, DisplayPlotsAreOnTheScreenWhileTheirNavigationFormsWait) {
    const AnalysedProject project = buildAnalysedProject(dir.root, "shown", {});
    {
        ModalAnswers answers;
        answers.add("FileDialog", choose(project.qv()));
        answers.add("NextDisplay", select("NextDisplayListBox", 0, "HelpButton"));
        answers.add("MessageBox", expectOwnersFontAndPressOk);
        answers.add("NextDisplay", select("NextDisplayListBox", 0, "NextDisplayOK"));
        answers.add("NewPlotItem", expectPlotOnScreen("first option plot", [](QWidget& form) {
                        QTest::keyClicks(&child<QLineEdit>(form, "NextPlotText"), "\b\b\b2");
                        click(form, "cb_OK");
                    }));
        answers.add("NewPlotItem", expectPlotOnScreen("typed item", press("QuitButton")));
        answers.add("NextDisplay", select("NextDisplayListBox", 3, "NextDisplayOK"));
        answers.add("NextDisplay", expectPlotOnScreen("arc length", select("NextDisplayListBox", 9,
                                                                           "NextDisplayOK")));
        answers.add("PCDialog", [](QWidget& form) {
            QTest::keyClicks(&child<QLineEdit>(form, "NharmBox"), "\b\b3");
            click(form, "PCDialogButton");
        });
        answers.add("EigenForm", press("EigenButton"));
        answers.add("NextPC", expectPlotOnScreen("first principal components", press("OKButton")));
        answers.add("NextPC", expectPlotOnScreen("second principal components", press("OKButton")));
        answers.add("NextDisplay",
                    expectPlotOnScreen("third principal components", press("QuitButton")));
        runMenu(mainMenu::displayItem);
    }
    EXPECT_EQ(screensChecked, 6);
}

TEST_F(QtScreen, ComparisonPlotsAreOnTheScreenWhileTheirNavigationFormsWait) {
    const AnalysedProject reference = buildAnalysedProject(dir.root, "reference", {});
    const AnalysedProject focal = buildAnalysedProject(dir.root, "focal", {});
    {
        ModalAnswers answers;
        answers.add("NumCompFiles", press("cb_OK"));
        answers.add("FileDialog", choose(reference.qv()));
        answers.add("FileDialog", choose(focal.qv()));
        answers.add("CompLabel", press("cb_OK"));
        answers.add("NextComp", select("NextCompListBox", 0, "NextCompOK"));
        answers.add("NewCompItemOp", expectPlotOnScreen("option comparison", press("QuitButton")));
        answers.add("NextComp", select("NextCompListBox", 1, "NextCompOK"));
        answers.add("NewCompItem", expectPlotOnScreen("item comparison", press("QuitButton")));
        answers.add("NextComp", press("QuitButton"));
        runMenu(mainMenu::compareItem);
    }
    EXPECT_EQ(screensChecked, 2);
}

// The answers fail the test, and do not wait for ever, when the program does not open the window
// they wait for: here the Display step shows its list where an item plot's form is expected.
TEST_F(QtScreen, AWindowThatDoesNotComeFailsTheTestAndTheStepIsLeft) {
    // The statement of the failure check sees no locals.
    static std::function<void()> display;
    static std::string qv;
    display = [this] { runMenu(mainMenu::displayItem); };
    qv = buildAnalysedProject(dir.root, "waited", {}).qv();
    EXPECT_NONFATAL_FAILURE(
        {
            ModalAnswers answers;
            answers.add("FileDialog", choose(qv));
            answers.add("NewPlotItem", press("QuitButton"));
            display();
        },
        "waited 5 s for NewPlotItem; the window open is NextDisplay");
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

} // namespace
