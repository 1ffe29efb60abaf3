// Every dialog form of the program built on the Qt layer under the offscreen platform: its
// one-line texts must fit their controls with the mapped fonts, a picture of each is written
// under the build tree for a person to look at, the keys go to the control each form gives the
// focus, and Enter and Esc press the buttons each form gives those keys.

#include "support/qt_test_platform.h"

#include "app/help_boxes.h"
#include "compare/steps/compare_dialogs.h"
#include "estimation/steps/analyse_form.h"
#include "platform/qt/qt_platform.h"
#include "plots/steps/display_dialogs.h"
#include "plots/steps/principal_component_dialogs.h"
#include "plots/steps/settings_form.h"
#include "setup/steps/edit_dialogs.h"
#include "setup/steps/new_dialogs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTextEdit>
#include <QTimer>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>

namespace {

// A form with its resource and none of its handlers: enough to see how it is laid out.
class GalleryForm : public qvp::Form {
public:
    explicit GalleryForm(qvp::FormResource resource) : Form(std::move(resource)) {}
};

struct GalleryEntry {
    const char* name;
    std::function<qvp::FormResource()> resource;
};

std::vector<GalleryEntry> galleryEntries() {
    std::vector<GalleryEntry> entries = {
        {"NewFileDialog1", [] { return newFileDialog1Resource(); }},
        {"NewFileDialog2", [] { return newFileDialog2Resource(); }},
        {"SelectForm", [] { return selectFormResource(); }},
        {"NextEdit", [] { return nextEditResource(); }},
        {"NewEditItem", [] { return newEditItemResource(); }},
        {"NewEditOption", [] { return newEditOptionResource(); }},
        {"ItemDialog", [] { return itemDialogResource(); }},
        {"OptionDialog", [] { return optionDialogResource(); }},
        {"AnalyseForm", [] { return analyseFormResource(); }},
        {"NumCompFiles", [] { return numCompFilesResource(); }},
        {"CompLabel", [] { return compLabelResource(); }},
        {"NextComp", [] { return nextCompResource(); }},
        {"NewCompItemOp", [] { return newCompItemOpResource(); }},
        {"NewCompItem", [] { return newCompItemResource(); }},
        {"NextDisplay", [] { return nextDisplayResource(); }},
        {"NewPlotItem", [] { return newPlotItemResource(); }},
        {"NewSubj", [] { return newSubjResource(); }},
        {"DisplayVar", [] { return displayVarResource(); }},
        {"PCDialog", [] { return pcDialogResource(); }},
        {"EigenForm", [] { return eigenFormResource(); }},
        {"NextPC", [] { return nextPCResource(); }},
        {"SetForm", [] { return setFormResource(); }},
    };
    for (std::size_t topic = 0; topic < helpTopicCount; ++topic) {
        entries.push_back(
            {"HelpBox", [topic] { return helpBoxResource(static_cast<HelpTopic>(topic)); }});
    }
    return entries;
}

// The one-line texts of the open form that its controls or the form's edge cut.
std::vector<std::string> cutTexts(QWidget* window) {
    std::vector<std::string> cut;
    for (QLabel* label : window->findChildren<QLabel*>()) {
        if (label->wordWrap() || label->text().isEmpty()) {
            continue;
        }
        const int right = label->mapTo(window, QPoint(label->width(), 0)).x();
        if (label->sizeHint().width() > label->width() || right > window->width()) {
            cut.push_back(label->objectName().toStdString() + ": " + label->text().toStdString());
        }
    }
    for (QAbstractButton* button : window->findChildren<QAbstractButton*>()) {
        if (button->text().isEmpty()) {
            continue;
        }
        // A push button's size hint has a floor of its own; its text is what must fit.
        const bool pushButton = qobject_cast<QPushButton*>(button) != nullptr;
        const int needed =
            pushButton
                ? button->fontMetrics().horizontalAdvance(QString(button->text()).remove('&'))
                : button->sizeHint().width();
        const int right = button->mapTo(window, QPoint(button->width(), 0)).x();
        if (needed > button->width() || right > window->width()) {
            cut.push_back(button->objectName().toStdString() + ": " + button->text().toStdString());
        }
    }
    return cut;
}

} // namespace

TEST(QtFormGallery, EveryFormShowsItsTextsWhole) {
    qvp::qt::QtPlatform& qt = qtTestPlatform("app_test_qt_form_gallery");
    qvp::PlatformScope scope{qt};
    const std::filesystem::path folder = std::filesystem::path(QUORVANE_TEST_OUTPUT_DIR) / "forms";
    std::filesystem::create_directories(folder);

    int index = 0;
    for (const GalleryEntry& entry : galleryEntries()) {
        GalleryForm form(entry.resource());
        const std::string picture =
            (folder / (std::to_string(index++) + "_" + entry.name + ".png")).string();
        bool shown = false;
        QTimer::singleShot(0, [&] {
            auto* window = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(window, nullptr) << entry.name;
            shown = true;
            for (const std::string& text : cutTexts(window)) {
                ADD_FAILURE() << entry.name << " cuts " << text;
            }
            EXPECT_TRUE(qt.saveScreenshot(form, picture)) << entry.name;
            window->done(0);
        });
        EXPECT_TRUE(form.create(nullptr)) << entry.name;
        EXPECT_TRUE(shown) << entry.name;
    }
}

namespace {

// The control that has the keyboard focus once the form just opened has become the active
// window, as it does for the user; nullptr, and a failure, when it never becomes active.
QWidget* focusOnOpening(QDialog& window) {
    window.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&window)) << "the form never became active";
    QWidget* focus = QApplication::focusWidget();
    EXPECT_NE(focus, nullptr) << "nothing has the focus";
    return focus;
}

// What one key does in a form whose every button ends it: the control that has the keyboard
// focus when the form opens, where the key goes, and the button it presses ("" when the form
// stays open).
struct KeyPress {
    std::string focus;
    std::string pressed;
};

KeyPress pressKey(const qvp::FormResource& resource, Qt::Key key) {
    GalleryForm form(resource);
    KeyPress result;
    for (const qvp::ControlResource& control : resource.controls) {
        if (control.kind == qvp::ControlKind::CommandButton) {
            form.connectClick(control.name, [&form, &result, name = control.name] {
                result.pressed = name;
                form.endDialog(1);
            });
        }
    }
    QTimer::singleShot(0, [key, &result] {
        QPointer<QDialog> window = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(window, nullptr);
        if (QWidget* focus = focusOnOpening(*window)) {
            result.focus = focus->objectName().toStdString();
            QTest::keyClick(focus, key);
        }
        if (window && window->isVisible()) {
            window->done(0);
        }
    });
    form.create(nullptr);
    return result;
}

} // namespace

TEST(QtFormGallery, EnterAndEscPressTheButtonsEachFormGivesThem) {
    qvp::qt::QtPlatform& qt = qtTestPlatform("app_test_qt_form_gallery");
    qvp::PlatformScope scope{qt};
    struct Keys {
        std::string focus; // the first box to type into, or the window system's first control
        std::string enter; // "": the key does nothing
        std::string escape;
    };
    const std::map<std::string, Keys> expected = {
        {"NewFileDialog1", {"TitleText1", "cb_OK", "cb_Cancel"}},
        {"NewFileDialog2", {"ItemText", "OK", "CancelButton"}},
        {"SelectForm", {"NselectBox", "cb_OK", "cb_Cancel"}},
        {"NextEdit", {"NextEditListBox", "NextEditOK", "NextEditOK"}}, // the single OK button
        {"NewEditItem", {"NewEditItemText", "cb_OK", "cb_Cancel"}},
        {"NewEditOption", {"NewEditItemText", "cb_OK", "cb_Cancel"}},
        {"ItemDialog", {"LabelBox", "cb_OK", "cb_Cancel"}},
        {"OptionDialog", {"WeightText", "cb_OK", "cb_Cancel"}},
        {"AnalyseForm", {"NvalBox", "cb_OK", "cb_Cancel"}},
        {"NumCompFiles", {"NfilesList", "cb_OK", "cb_Cancel"}},
        {"CompLabel", {"cb_OK", "cb_OK", "cb_OK"}}, // the single OK button
        {"NextComp", {"NextCompListBox", "NextCompOK", ""}},
        {"NewCompItemOp", {"NextItemText", "", ""}}, // its own OK and Cancel events do nothing
        {"NewCompItem", {"NextItemText", "cb_OK", "cb_Cancel"}},
        {"NextDisplay", {"NextDisplayListBox", "NextDisplayOK", ""}},
        {"NewPlotItem", {"NextPlotText", "cb_OK", "cb_Cancel"}},
        {"NewSubj", {"NextSubjText", "cb_OK", "cb_Cancel"}},
        {"DisplayVar", {"DispVarListBox", "OK", "OK"}}, // the single OK button
        {"PCDialog", {"NharmBox", "PCDialogButton", "PCDialogButton"}},
        {"EigenForm", {"EigenText", "EigenButton", "EigenButton"}},
        {"NextPC", {"PCText", "OKButton", "OKButton"}},
        {"SetForm", {"ChiteDText", "cb_OK", "cb_Cancel"}},
        {"HelpBox", {"cb_OK", "cb_OK", "cb_OK"}}, // OK is the default and the cancel button
    };
    for (const GalleryEntry& entry : galleryEntries()) {
        SCOPED_TRACE(entry.name);
        const auto keys = expected.find(entry.name);
        ASSERT_NE(keys, expected.end()) << "every form says what Enter and Esc do";
        const qvp::FormResource resource = entry.resource();
        const KeyPress enter = pressKey(resource, Qt::Key_Return);
        EXPECT_EQ(enter.focus, keys->second.focus) << "focus";
        EXPECT_EQ(enter.pressed, keys->second.enter) << "Enter";
        EXPECT_EQ(pressKey(resource, Qt::Key_Escape).pressed, keys->second.escape) << "Esc";
    }
}

// In the box of group labels Enter starts a line; Esc there presses OK, which takes the labels.
TEST(QtFormGallery, EscWhileTypingGroupLabelsTakesThem) {
    qvp::qt::QtPlatform& qt = qtTestPlatform("app_test_qt_form_gallery");
    qvp::PlatformScope scope{qt};
    CompLabel form;
    form.labels = {"    ref1", "    foc1"};
    QTimer::singleShot(0, [] {
        QPointer<QDialog> window = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(window, nullptr);
        auto* box = window->findChild<QTextEdit*>("CompLabelText");
        ASSERT_NE(box, nullptr);
        box->setFocus();
        box->selectAll();
        QTest::keyClick(box, Qt::Key_Backspace);
        QTest::keyClicks(box, "Boys");
        QTest::keyClick(box, Qt::Key_Return);
        QTest::keyClicks(box, "Girls");
        QTest::keyClick(box, Qt::Key_Escape);
        if (window && window->isVisible()) {
            ADD_FAILURE() << "Esc left the form open";
            window->done(0);
        }
    });
    form.create(nullptr);
    EXPECT_EQ(form.labels, (std::vector<std::string>{"Boys", "Girls"}));
}

// A user who types a number as soon as the form opens and presses Enter gets that number, not
// the proposed one with the digit lost or added to it.
TEST(QtFormGallery, ANumberTypedAsTheFormOpensReplacesTheProposedOne) {
    qvp::qt::QtPlatform& qt = qtTestPlatform("app_test_qt_form_gallery");
    qvp::PlatformScope scope{qt};
    NumCompFiles files; // proposes 2
    PCDialog components;
    components.componentsText = "2";
    NewPlotItem item;
    item.itemCount = 10;
    NewSubj subject;
    subject.subjectCount = 10;
    NewCompItem compared;
    compared.itemCount = 10;
    struct Case {
        qvp::Form& form;
        const std::string& taken;
    };
    const Case cases[] = {
        {files, files.fileCountText},  {components, components.componentsText},
        {item, item.itemText},         {subject, subject.subjectText},
        {compared, compared.itemText},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.form.designerName());
        QTimer::singleShot(0, [] {
            QPointer<QDialog> window = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(window, nullptr);
            if (QWidget* focus = focusOnOpening(*window)) {
                QTest::keyClicks(focus, "3");
                // A number the form refuses opens its error box from the OK handler.
                QTimer::singleShot(0, [] {
                    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                        ADD_FAILURE() << "the form refused " << box->text().toStdString();
                        box->reject();
                    }
                });
                QTest::keyClick(focus, Qt::Key_Return);
            }
            if (window && window->isVisible()) {
                ADD_FAILURE() << "Enter left the form open";
                window->done(0);
            }
        });
        c.form.create(nullptr);
        EXPECT_EQ(c.taken, "3");
    }
}
