// The message boxes of the program on the Qt layer, on a 1024 x 768 screen and on a 1280 x 800
// one (the two screens of the offscreen platform here; under another platform, its screens):
// every text lies wholly inside its box and reads as plain text, a line the box can hold stands
// whole, a longer one is broken where Qt breaks lines, and every line of a help text stands
// whole with the mapped fonts.

#include "support/qt_exam_data.h"
#include "support/qt_main_window_fixture.h"
#include "support/qt_modal_answers.h"

#include "compare/steps/compare_dialogs.h"
#include "estimation/steps/analyse_form.h"
#include "frame/open_project.h"
#include "plots/steps/display_dialogs.h"
#include "project/project_file.h"
#include "setup/steps/new_dialogs.h"

#include <QDialog>
#include <QFontMetrics>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QRegularExpression>
#include <QScreen>
#include <QTextBoundaryFinder>
#include <QTextDocument>
#include <QWindow>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>

namespace {

namespace fs = std::filesystem;

// Made before the platform is, which reads it once.
const TestFolder screenFolder;
const bool offscreenHasTwoScreens = [] {
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    if (platform == nullptr || std::string(platform) != "offscreen")
        return false;
    const std::string config = screenFolder.file("screens.json");
    writeFile(config, R"({"screens": [
        {"name": "1024x768", "x": 0, "y": 0, "width": 1024, "height": 768, "logicalDpi": 96},
        {"name": "1280x800", "x": 1024, "y": 0, "width": 1280, "height": 800, "logicalDpi": 96}
    ]})");
    ::setenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + config).c_str(), 1);
    return true;
}();

// The Qt layer, keeping the text of the last message box as the program gave it.
class ShownMessages : public qvp::Platform {
public:
    explicit ShownMessages(qvp::Platform& shown) : shown_(shown) {}
    std::string lastText;

    void runModal(qvp::Form& form) override { shown_.runModal(form); }
    void showModeless(qvp::Form& form) override { shown_.showModeless(form); }
    void closeModeless(qvp::Form& form) override { shown_.closeModeless(form); }
    void runMessageLoop() override { shown_.runMessageLoop(); }
    void quitMessageLoop() override { shown_.quitMessageLoop(); }
    qvp::MessageResult showMessage(const qvp::MessageBox& box, const qvp::Form* owner) override {
        lastText = box.text;
        return shown_.showMessage(box, owner);
    }
    std::optional<std::string> runFileDialog(const qvp::FileDialog& dialog,
                                             const std::string& proposedName,
                                             const qvp::Form* owner) override {
        return shown_.runFileDialog(dialog, proposedName, owner);
    }
    std::optional<qvp::PrinterInfo> defaultPrinter() override { return shown_.defaultPrinter(); }
    std::unique_ptr<qvp::Canvas> createBitmapCanvas(qvp::Size size) override {
        return shown_.createBitmapCanvas(size);
    }
    std::unique_ptr<qvp::PrinterCanvas> createPrinterCanvas() override {
        return shown_.createPrinterCanvas();
    }
    void timerStarted(qvp::Timer& timer) override { shown_.timerStarted(timer); }
    void timerStopped(qvp::Timer& timer) override { shown_.timerStopped(timer); }

private:
    qvp::Platform& shown_;
};

// The blank-delimited word of the line around position at.
QString wordAround(const QString& line, qsizetype at) {
    const qsizetype start = line.lastIndexOf(' ', at) + 1;
    const qsizetype end = line.indexOf(' ', at);
    return line.mid(start, end < 0 ? -1 : end - start);
}

// The label's lines are the text's lines, each whole where the label can hold it, else in
// pieces. A piece ends where Qt may break a line (after a blank, a hyphen or a slash), or
// inside a word only where that word alone is wider than the label; the blanks at a break are
// not shown. Nothing is left out, nothing added.
void expectLinesOfText(const QLabel& label, const QString& text) {
    const QFontMetrics metrics(label.font());
    const QStringList shown = label.text().split('\n');
    qsizetype next = 0;
    for (const QString& line : text.split('\n')) {
        if (metrics.horizontalAdvance(line) <= label.width()) {
            ASSERT_LT(next, shown.size()) << "the text is cut short";
            EXPECT_EQ(shown[next++], line) << "a line the label can hold is broken";
            continue;
        }
        const QString prefix = "in the line \"" + line + "\": ";
        for (qsizetype at = 0; at < line.size();) {
            ASSERT_LT(next, shown.size()) << "the text is cut short";
            const QString& piece = shown[next++];
            ASSERT_EQ(line.mid(at, piece.size()), piece) << prefix.toStdString();
            at += piece.size();
            while (at < line.size() && line[at] == ' ')
                ++at;
            QTextBoundaryFinder breaks(QTextBoundaryFinder::Line, line);
            breaks.setPosition(at);
            if (at < line.size() && !breaks.isAtBoundary()) {
                EXPECT_GT(metrics.horizontalAdvance(wordAround(line, at)), label.width())
                    << prefix.toStdString() << "a word the label can hold is broken";
            }
        }
    }
    EXPECT_EQ(next, shown.size()) << "the label shows more than the text";
}

// The box shows the program's text whole: its label lies inside the box, the label's own word
// wrap breaks none of its lines, and they are the text's lines as above. A help text keeps
// every line whole.
void expectWholeText(QMessageBox& box, const std::string& programText, bool helpText) {
    QLabel* label = nullptr;
    for (QLabel* candidate : box.findChildren<QLabel*>())
        if (candidate->text() == box.text())
            label = candidate;
    ASSERT_NE(label, nullptr);
    const QString text = QString::fromUtf8(programText);
    EXPECT_TRUE(box.rect().contains(label->geometry()))
        << "the text is cut: its label ends at " << label->geometry().right() << " in a box of "
        << box.width();
    EXPECT_EQ(label->heightForWidth(label->width()), label->heightForWidth(QWIDGETSIZE_MAX))
        << "the label's word wrap breaks a line";
    EXPECT_TRUE(label->textFormat() == Qt::PlainText ||
                (label->textFormat() == Qt::AutoText && !Qt::mightBeRichText(label->text())))
        << "the text is read as markup";
    if (helpText) {
        ASSERT_GT(text.count('\n'), 0) << "a help text has lines of its own";
        EXPECT_EQ(label->text(), text) << "a line of the help text is broken";
    }
    expectLinesOfText(*label, text);
}

class QtMessageTexts : public QtMainWindowTest {
protected:
    // The main window on each screen in turn, the test's check run there.
    void onEveryScreen(const std::function<void(const std::string& screen)>& check) {
        const QList<QScreen*> screens = QGuiApplication::screens();
        if (offscreenHasTwoScreens) {
            ASSERT_EQ(screens.size(), 2);
        }
        for (QScreen* screen : screens) {
            const std::string name = screen->name().toStdString();
            SCOPED_TRACE("screen " + name);
            window->windowHandle()->setScreen(screen);
            window->move(screen->availableGeometry().topLeft() + QPoint(20, 20));
            ASSERT_EQ(window->screen(), screen);
            check(name);
        }
    }
    std::function<void(QWidget&)> expectWhole(bool helpText, QMessageBox::StandardButton press) {
        return [this, helpText, press](QWidget& window) {
            expectWholeText(dynamic_cast<QMessageBox&>(window), messages.lastText, helpText);
            qtPress(window, press);
        };
    }

    ShownMessages messages{qt};
    qvp::PlatformScope recording{messages};
};

struct HelpCase {
    std::string name;
    std::function<std::unique_ptr<qvp::Form>()> make;
    const char* helpButton;
};

template <class F> std::function<std::unique_ptr<qvp::Form>()> made() {
    return [] { return std::make_unique<F>(); };
}

// A list form once for each of its entries, the entry selected when it opens.
template <class F>
void addEntries(std::vector<HelpCase>& cases, const std::string& name, int32_t count,
                int32_t F::*selected) {
    for (int32_t entry = 0; entry < count; ++entry) {
        cases.push_back({name + " entry " + std::to_string(entry),
                         [entry, selected] {
                             auto form = std::make_unique<F>();
                             (*form).*selected = entry;
                             return form;
                         },
                         "HelpButton"});
    }
}

// Every form whose Help button shows a text.
std::vector<HelpCase> helpCases() {
    std::vector<HelpCase> cases = {
        {"NewFileDialog1", made<NewFileDialog1>(), "cb_Help"},
        {"NewFileDialog2", made<NewFileDialog2>(), "HelpButton"},
        {"AnalyseForm", made<AnalyseForm>(), "cb_Help"},
        {"NewPlotItem", made<NewPlotItem>(), "cb_Help"},
        {"NewSubj", made<NewSubj>(), "cb_Help"},
        {"NewCompItemOp", made<NewCompItemOp>(), "cb_Help"},
        {"NewCompItem", made<NewCompItem>(), "cb_Help"},
    };
    addEntries(cases, "NextDisplay", displayListQuit, &NextDisplay::plotType);
    addEntries(cases, "NextComp", NextComp::quitSelection, &NextComp::selection);
    return cases;
}

TEST_F(QtMessageTexts, EveryLineOfEveryHelpTextStandsWhole) {
    onEveryScreen([this](const std::string&) {
        for (const HelpCase& c : helpCases()) {
            SCOPED_TRACE(c.name);
            std::unique_ptr<qvp::Form> form = c.make();
            QtModalAnswers answers;
            // The form stays open behind its help box, and is closed once the box is.
            answers.add(c.name.substr(0, c.name.find(' ')), [&c](QWidget& shown) {
                QPointer<QDialog> dialog = qobject_cast<QDialog*>(&shown);
                qtClick(shown, c.helpButton);
                if (dialog)
                    dialog->done(0);
            });
            answers.add("MessageBox", expectWhole(true, QMessageBox::Ok));
            form->create(main);
        }
    });
}

// Long paths, as the folders of real users are: one with blanks, one without; and a folder name
// that reads as markup.
const std::string pathWithBlanks = "/home/a.berger/Documents/Quorvane projects/Department of "
                                   "Psychology/Examinations 2001/Spring term/final statistics";
const std::string pathWithoutBlanks = "/home/a.berger/documents/quorvane-projects/department-of-"
                                      "psychology/examinations-2001/spring-term/final-statistics";

// The messages the program builds from its constants and builders alone.
TEST_F(QtMessageTexts, EveryErrorTextLiesInsideItsBox) {
    using namespace openMessages;
    const std::vector<std::string> texts = {
        unableToOpen + pathWithBlanks + ".qv",
        unableToOpen + pathWithoutBlanks + ".qv",
        std::string(unableToOpen) + "/home/a.berger/<i>2001</i> exams/final.qv",
        notQvFile,
        scaleRead,
        tooOld,
        notAnalyzed,
        referenceNotAnalyzed,
        itemsRead,
        optionsRead,
        damagedCounts,
        damagedItems,
        damagedValues,
        damagedCurves,
        projectWriteMessage(ProjectWriteError::scale, ""),
        projectWriteMessage(ProjectWriteError::items, ""),
        projectWriteMessage(ProjectWriteError::options, ""),
    };
    onEveryScreen([&](const std::string&) {
        for (const std::string& text : texts) {
            SCOPED_TRACE(text);
            QtModalAnswers answers;
            answers.add("MessageBox", expectWhole(false, QMessageBox::Ok));
            qvp::MessageBox box{.text = text, .caption = "Error", .icon = qvp::MessageIcon::Stop};
            box.show(main);
        }
    });
}

// The questions and Finished boxes of New, Analyze and Score on a project in a long path; the
// analysis against rest scores finds the expected score not monotone.
TEST_F(QtMessageTexts, TheStepsQuestionsAndFinishedBoxesLieInsideTheirBoxes) {
    onEveryScreen([this](const std::string& screen) {
        const fs::path folder = fs::path(dir.root + "/" + screen + pathWithBlanks).parent_path();
        fs::create_directories(folder);
        const std::string raw = dir.root + "/" + screen + pathWithBlanks + ".dat";
        fs::copy_file(qtExamData, raw);
        {
            QtModalAnswers answers;
            answers.add("FileDialog", qtAnswer::choose(raw));
            answers.add("NewFileDialog1", qtAnswer::click("cb_OK"));
            answers.add("NewFileDialog2", [](QWidget& form) {
                qtTypeExamLayout(form);
                qtClick(form, "OK");
            });
            answers.add("MessageBox", expectWhole(false, QMessageBox::Ok));
            runMenu(mainMenu::newItem);
        }
        {
            QtModalAnswers answers;
            answers.add("FileDialog", qtAnswer::acceptProposed);
            answers.add("AnalyseForm", [](QWidget& form) {
                qtCheck(form, "RestCheck", true);
                qtClick(form, "cb_OK");
            });
            answers.add("MessageBox", expectWhole(false, QMessageBox::Yes));
            answers.add("MessageBox", expectWhole(false, QMessageBox::Ok));
            runMenu(mainMenu::analyzeItem);
        }
        {
            QtModalAnswers answers;
            answers.add("FileDialog", qtAnswer::acceptProposed);
            answers.add("MessageBox", expectWhole(false, QMessageBox::Ok));
            runMenu(mainMenu::scoreItem);
        }
        EXPECT_TRUE(fs::is_regular_file(dir.root + "/" + screen + pathWithBlanks + ".abi"));
    });
}

} // namespace
