#pragma once

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <functional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

// Answers the program's modal windows on the Qt layer in the order they open, as a user would:
// each answer waits until its window is the active modal one, and runs from the event loop of
// that window. A window that opens out of turn fails the test and is closed, and so is one that
// stays open long after its answer, so that a step gone astray ends instead of waiting.
class QtModalAnswers {
public:
    QtModalAnswers() {
        QObject::connect(&poll_, &QTimer::timeout, [this] { answerNext(); });
        poll_.start(5);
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
    static constexpr qint64 stuckMs = 20000;

    struct Answer {
        std::string window;
        std::function<void(QWidget&)> act;
    };

    static std::string describe(QWidget& window) {
        std::string what = window.objectName().toStdString();
        if (auto* box = qobject_cast<QMessageBox*>(&window))
            what += " \"" + box->windowTitle().toStdString() + "\": " + box->text().toStdString();
        return what;
    }
    // A box its escape button, a form its close box, a file dialog its Cancel.
    static void closeLater(QWidget& window) {
        QTimer::singleShot(0, &window, [shown = QPointer<QWidget>(&window)] {
            if (shown)
                shown->close();
        });
    }

    void answerNext() {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal == nullptr)
            return;
        // A window answered before is active again once a box its answer opened has closed.
        std::erase_if(answered_, [](const QPointer<QWidget>& window) { return window.isNull(); });
        if (std::ranges::any_of(
                answered_, [modal](const QPointer<QWidget>& window) { return window == modal; })) {
            if (sinceAnswer_.elapsed() > stuckMs) {
                ADD_FAILURE() << describe(*modal) << " stayed open after its answer";
                answers_.clear();
                closeLater(*modal);
                sinceAnswer_.start();
            }
            return;
        }
        answered_.push_back(modal);
        sinceAnswer_.start();
        if (answers_.empty() || modal->objectName().toStdString() != answers_.front().window) {
            ADD_FAILURE() << describe(*modal) << " opened where "
                          << (answers_.empty() ? "nothing" : answers_.front().window)
                          << " was to come";
            answers_.clear();
            closeLater(*modal);
            return;
        }
        // From a timer of its own, so that a modal run the answer opens does not hold the poll.
        QTimer::singleShot(
            0, modal, [window = QPointer<QWidget>(modal), act = std::move(answers_.front().act)] {
                if (window)
                    act(*window);
            });
        answers_.pop_front();
    }

    QTimer poll_;
    std::deque<Answer> answers_;
    std::vector<QPointer<QWidget>> answered_;
    QElapsedTimer sinceAnswer_;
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
