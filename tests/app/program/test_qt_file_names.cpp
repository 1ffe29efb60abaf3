// File names on the Qt layer: a project in a folder whose name holds letters beyond ASCII, made
// and used through the real file dialog and forms, has every file beside its raw file, and the
// names reach the widgets as the file system spells them.

#include "support/qt_exam_data.h"
#include "support/qt_main_window_fixture.h"
#include "support/qt_modal_answers.h"

#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>

#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Reads the bytes as UTF-8, so a name matches a widget's text only when the widget shows the same
// letters: "ü" must stay one letter, not turn into two.
QString spelled(const std::string& fileName) {
    return QString::fromUtf8(fileName);
}

// Each test gets a folder under dir.root whose name holds a blank and letters beyond ASCII, with
// the exam data copied in as prüfung.dat; every expected path is built from that folder.
class QtFileNames : public QtMainWindowTest {
protected:
    void SetUp() override {
        QtMainWindowTest::SetUp();
        folder = dir.root + "/Prüfung ß é";
        fs::create_directory(folder);
        // copy_file fails when the target exists, so this relies on a fresh folder for each test.
        fs::copy_file(qtExamData, raw());
    }

    std::string raw() const { return folder + "/prüfung.dat"; }
    std::string file(const std::string& name) const { return folder + "/" + name; }

    // The dialog opens in the project's folder proposing the project's name, which is accepted.
    std::function<void(QWidget&)> acceptProposed(const std::string& name) const {
        return [this, name](QWidget& window) {
            // A reference dynamic_cast throws std::bad_cast when the modal window is not a
            // QFileDialog.
            auto& dialog = dynamic_cast<QFileDialog&>(window);
            EXPECT_EQ(dialog.directory().absolutePath(), spelled(folder));
            EXPECT_EQ(qtChild<QLineEdit>(window, "fileNameEdit").text(), spelled(name));
            qtAnswer::acceptProposed(window);
        };
    }
    // Checks the title and that each given name appears in the box's text, then presses Ok; with
    // an empty list only the title is checked.
    static std::function<void(QWidget&)> finishedNaming(std::vector<std::string> names) {
        return [names](QWidget& window) {
            auto& box = dynamic_cast<QMessageBox&>(window);
            EXPECT_EQ(box.windowTitle(), "Finished") << box.text().toStdString();
            for (const std::string& name : names)
                EXPECT_TRUE(box.text().contains(spelled(name))) << box.text().toStdString();
            qtPress(window, QMessageBox::Ok);
        };
    }

    std::string folder;
};

TEST_F(QtFileNames, NewAnalyzeAndScoreFindTheirFilesBesideTheRawFile) {
    {
        // Each step's answers live in their own block, so one step's answers never meet the next
        // step's windows.
        QtModalAnswers answers;
        answers.add("FileDialog", qtAnswer::choose(raw()));
        answers.add("NewFileDialog1", [](QWidget& form) {
            // The proposed title is built from the raw file's name, so "prüfung.dat" gives
            // "prüfung data".
            EXPECT_EQ(qtChild<QLineEdit>(form, "TitleText1").text(), spelled("prüfung data"));
            qtClick(form, "cb_OK");
        });
        answers.add("NewFileDialog2", [](QWidget& form) {
            qtTypeExamLayout(form);
            qtClick(form, "OK");
        });
        answers.add("MessageBox", finishedNaming({file("prüfung.itm")}));
        runMenu(mainMenu::newItem);
    }
    for (const char* made : {"prüfung.qv", "prüfung.exo", "prüfung.lab", "prüfung.itm"})
        ASSERT_TRUE(fs::is_regular_file(file(made))) << made;
    {
        QtModalAnswers answers;
        // Analyze and Score propose prüfung.qv in the folder only because New made it there; the
        // steps must run in this order.
        answers.add("FileDialog", acceptProposed("prüfung.qv"));
        answers.add("AnalyseForm", qtAnswer::click("cb_OK"));
        answers.add("MessageBox", finishedNaming({file("prüfung.out"), file("prüfung.prb")}));
        runMenu(mainMenu::analyzeItem);
    }
    for (const char* made : {"prüfung.out", "prüfung.prb"})
        ASSERT_TRUE(fs::is_regular_file(file(made))) << made;
    {
        QtModalAnswers answers;
        answers.add("FileDialog", acceptProposed("prüfung.qv"));
        answers.add("MessageBox", finishedNaming({}));
        runMenu(mainMenu::scoreItem);
    }
    EXPECT_TRUE(fs::is_regular_file(file("prüfung.abi")));
    // Exactly one entry may remain in dir.root: the project folder itself.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.root), fs::directory_iterator()), 1)
        << "no file outside the project's folder";
}

// The project path the subject selection proposes is shown as spelled, and a path typed there
// is taken as typed.
TEST_F(QtFileNames, TheSelectionFormShowsAndTakesTheProjectPathAsSpelled) {
    {
        QtModalAnswers answers;
        answers.add("FileDialog", qtAnswer::choose(raw()));
        answers.add("NewFileDialog1", qtAnswer::click("cb_OK"));
        answers.add("NewFileDialog2", [](QWidget& form) {
            qtTypeExamLayout(form);
            qtCheck(form, "SelectionBox", true);
            qtClick(form, "OK");
        });
        answers.add("SelectForm", [this](QWidget& form) {
            // The proposed stem is the project's path without an extension, so a stem of
            // "…/prüfung" gives the files "…/prüfung.qv" and so on.
            EXPECT_EQ(qtChild<QLineEdit>(form, "SelectStemText").text(), spelled(file("prüfung")));
            qtType(form, "SelectIndexText", "1");
            // The new stem holds both a blank and an umlaut, so the check below shows that the
            // typed path reaches the file system unchanged.
            qtType(form, "SelectStemText", spelled(file("Auswahl Ölberg")));
            qtClick(form, "cb_OK");
        });
        answers.add("MessageBox", finishedNaming({file("Auswahl Ölberg.itm")}));
        runMenu(mainMenu::newItem);
    }
    // All four files take the typed stem, not the project's own name.
    for (const char* made :
         {"Auswahl Ölberg.qv", "Auswahl Ölberg.exo", "Auswahl Ölberg.lab", "Auswahl Ölberg.itm"})
        EXPECT_TRUE(fs::is_regular_file(file(made))) << made;
}

} // namespace
