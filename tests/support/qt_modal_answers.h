#pragma once

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <functional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

// Answers the program's modal windows on the Qt layer in the order they open, as a user would:
// each answer waits until its window is the active modal one, and runs from the event loop of
// that window. The test fails, naming the window that is open, when a window opens out of turn,
// when the window waited for has not come, or the one answered has not gone, within the time-out
// of free event-loop time (the program's own work holds the loop and is not counted). From then
// on every window the step still shows is left the way a user leaves it, so that the step ends
// instead of waiting for ever.
class QtModalAnswers {
public:
    static constexpr qint64 defaultTimeoutMs = 5000;

    // A test that waits for a window on purpose sets a short time-out.
    explicit QtModalAnswers(qint64 timeoutMs = defaultTimeoutMs) : timeoutMs_(timeoutMs) {
        QObject::connect(&poll_, &QTimer::timeout, [this] { answerNext(); });
        poll_.start(5);
        waiting_.start();
        sincePoll_.start();
    }
    ~QtModalAnswers() {
        poll_.stop();
        for (const Answer& left : answers_)
            ADD_FAILURE() << "the program never opened " << left.window;
    }
    QtModalAnswers(const QtModalAnswers&) = delete;
    QtModalAnswers& operator=(const QtModalAnswers&) = delete;

    // The window by its object name: a form's designer name, "FileDialog" or "MessageBox".
    void add(std::string window, std::function<void(QWidget&)> answer) {
        answers_.push_back({std::move(window), std::move(answer)});
    }

private:
    // A gap this long between two polls is the program holding the loop.
    static constexpr qint64 heldLoopMs = 500;
    // A step that shows more windows than this once it is being left never ends.
    static constexpr int maxWindowsLeft = 50;

    struct Answer {
        std::string window;
        std::function<void(QWidget&)> act;
    };

    std::string timeout() const {
        return QString::number(static_cast<double>(timeoutMs_) / 1000).toStdString() + " s";
    }
    static std::string describe(const QWidget& window) {
        std::string what =
            window.objectName().toStdString() + " \"" + window.windowTitle().toStdString() + "\"";
        if (auto* box = qobject_cast<const QMessageBox*>(&window))
            what += ": " + box->text().toStdString();
        return what;
    }
    // The way out a user takes: the Quit button, else a form's close box, else Cancel.
    static void leave(QWidget& window) {
        if (auto* quit = window.findChild<QPushButton*>("QuitButton"))
            quit->click();
        else if (window.findChild<QWidget*>("ClientArea") != nullptr)
            window.close();
        else if (auto* dialog = qobject_cast<QDialog*>(&window))
            dialog->reject(); // a message box, even one without an escape button, or a file dialog
    }
    // From a timer of its own, so that a modal run the action opens does not hold the poll.
    static void runLater(QWidget& window, std::function<void(QWidget&)> act) {
        QTimer::singleShot(0, &window, [shown = QPointer<QWidget>(&window), act = std::move(act)] {
            if (shown)
                act(*shown);
        });
    }
    [[noreturn]] static void abortStep(const std::string& why) {
        std::fflush(stdout);
        std::fprintf(stderr, "the step does not end: %s\n", why.c_str());
        std::abort();
    }

    bool answeredBefore(const QWidget* window) {
        std::erase_if(answered_, [](const QPointer<QWidget>& shown) { return shown.isNull(); });
        return std::ranges::any_of(
            answered_, [window](const QPointer<QWidget>& shown) { return shown == window; });
    }
    std::string expected() const {
        std::string windows;
        for (const Answer& next : answers_)
            windows += (windows.empty() ? "" : ", ") + next.window;
        return windows;
    }
    void fail(const std::string& what) {
        ADD_FAILURE() << what;
        answers_.clear();
        givenUp_ = true;
        waiting_.restart();
    }

    void answerNext() {
        if (sincePoll_.restart() > heldLoopMs)
            waiting_.restart();
        QWidget* modal = QApplication::activeModalWidget();
        if (givenUp_) {
            leaveStep(modal);
            return;
        }
        const bool timedOut = waiting_.elapsed() > timeoutMs_;
        if (modal == nullptr) {
            if (!answers_.empty() && timedOut)
                fail("waited " + timeout() + " for " + expected() + "; no window is open");
            return;
        }
        // The window just answered, its answer still to run or the window still to go.
        if (modal == lastAnswered_) {
            if (timedOut)
                fail("stayed open " + timeout() + " after its answer: " + describe(*modal));
            return;
        }
        if (!answers_.empty() && modal->objectName().toStdString() == answers_.front().window) {
            if (!answeredBefore(modal))
                answered_.push_back(modal);
            lastAnswered_ = modal;
            waiting_.restart();
            runLater(*modal, std::move(answers_.front().act));
            answers_.pop_front();
            return;
        }
        // A window answered before is active again once a box its answer opened has closed;
        // a window never answered has opened out of turn.
        if (!answeredBefore(modal))
            fail((answers_.empty() ? std::string("nothing") : answers_.front().window) +
                 " was to come; the window that opened is " + describe(*modal));
        else if (timedOut)
            fail("waited " + timeout() + " for " +
                 (answers_.empty() ? std::string("the step to end") : expected()) +
                 "; the window open is " + describe(*modal));
    }
    void leaveStep(QWidget* modal) {
        if (modal == nullptr)
            return;
        if (modal == left_) {
            if (waiting_.elapsed() > timeoutMs_)
                abortStep(describe(*modal) + " stays open after it was left");
            return;
        }
        if (++windowsLeft_ > maxWindowsLeft)
            abortStep(std::to_string(maxWindowsLeft) + " windows left");
        left_ = modal;
        waiting_.restart();
        runLater(*modal, leave);
    }

    qint64 timeoutMs_;
    QTimer poll_;
    QElapsedTimer waiting_;   // since the last answer, while the loop was free
    QElapsedTimer sincePoll_; // a long gap: the program held the loop
    std::deque<Answer> answers_;
    std::vector<QPointer<QWidget>> answered_;
    QPointer<QWidget> lastAnswered_;
    bool givenUp_ = false;
    QPointer<QWidget> left_;
    int windowsLeft_ = 0;
};

// Failures show a text as its characters.
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

template <class T> T& qtChild(QWidget& window, const char* name) {
    T* found = window.findChild<T*>(name);
    if (found == nullptr)
        throw std::runtime_error(std::string("no control ") + name + " in " +
                                 window.objectName().toStdString());
    return *found;
}

inline void qtClick(QWidget& window, const char* button) {
    QTest::mouseClick(&qtChild<QAbstractButton>(window, button), Qt::LeftButton);
}

// Clears the box and types the text into it, key by key.
inline void qtType(QWidget& window, const char* box, const QString& text) {
    auto& edit = qtChild<QLineEdit>(window, box);
    edit.setFocus();
    edit.selectAll();
    QTest::keyClick(&edit, Qt::Key_Backspace);
    // Key by key with its text, which QTest's key table has only for ASCII.
    for (const QChar character : text)
        QTest::sendKeyEvent(QTest::Click, &edit, Qt::Key_unknown, QString(character),
                            Qt::NoModifier);
}

inline void qtCheck(QWidget& window, const char* box, bool state) {
    if (qtChild<QCheckBox>(window, box).isChecked() != state)
        qtClick(window, box);
}

inline void qtPress(QWidget& window, QMessageBox::StandardButton button) {
    QAbstractButton* pressed = dynamic_cast<QMessageBox&>(window).button(button);
    if (pressed == nullptr)
        throw std::runtime_error("no such button in " + window.objectName().toStdString());
    QTest::mouseClick(pressed, Qt::LeftButton);
}

// Answers for QtModalAnswers::add.
namespace qtAnswer {

inline std::function<void(QWidget&)> click(const char* button) {
    return [button](QWidget& window) { qtClick(window, button); };
}

// The path typed into the file dialog's name box, and the dialog accepted.
inline std::function<void(QWidget&)> choose(const std::string& path) {
    return [path](QWidget& dialog) {
        auto& name = qtChild<QLineEdit>(dialog, "fileNameEdit");
        name.setText(QString::fromStdString(path));
        QTest::keyClick(&name, Qt::Key_Return);
    };
}

// The name the file dialog proposes accepted.
inline void acceptProposed(QWidget& dialog) {
    QTest::keyClick(&qtChild<QLineEdit>(dialog, "fileNameEdit"), Qt::Key_Return);
}

inline std::function<void(QWidget&)> select(const char* list, int entry, const char* button) {
    return [list, entry, button](QWidget& window) {
        qtChild<QListWidget>(window, list).setCurrentRow(entry);
        qtClick(window, button);
    };
}

} // namespace qtAnswer
