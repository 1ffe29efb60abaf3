// The help texts of the forms' Help buttons on the Qt layer under the offscreen platform:
// each text keeps its own line ends, and its box shows every line whole, unbroken by the
// label's word wrap, with the mapped fonts.

#include "support/qt_test_platform.h"

#include "compare/steps/compare_dialogs.h"
#include "estimation/steps/analyse_form.h"
#include "platform/qt/qt_platform.h"
#include "plots/steps/display_dialogs.h"
#include "setup/steps/new_dialogs.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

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

// The lines the word wrap makes of the label's text, against the lines the text has.
void expectLinesWhole(QMessageBox& box) {
    QLabel* label = nullptr;
    for (QLabel* candidate : box.findChildren<QLabel*>()) {
        if (candidate->text() == box.text()) {
            label = candidate;
        }
    }
    ASSERT_NE(label, nullptr);
    ASSERT_GT(box.text().count('\n'), 0) << "a help text has lines of its own";
    EXPECT_EQ(label->heightForWidth(label->width()), label->heightForWidth(QWIDGETSIZE_MAX))
        << "the word wrap breaks a line of the text";
    EXPECT_TRUE(box.rect().contains(label->geometry())) << "the text is cut";
}

TEST(QtHelpTexts, EveryLineOfEveryHelpTextStandsWhole) {
    qvp::qt::QtPlatform& qt = qtTestPlatform("app_program_test_qt_help_texts");
    qvp::PlatformScope scope{qt};
    for (const HelpCase& c : helpCases()) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<qvp::Form> form = c.make();
        bool seen = false;
        QTimer::singleShot(0, [&] {
            QPointer<QDialog> window = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(window, nullptr);
            auto* help = window->findChild<QPushButton*>(c.helpButton);
            ASSERT_NE(help, nullptr);
            QTimer::singleShot(0, [&] {
                auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                ASSERT_NE(box, nullptr);
                seen = true;
                expectLinesWhole(*box);
                box->done(QMessageBox::Ok);
            });
            QTest::mouseClick(help, Qt::LeftButton);
            if (window) {
                window->done(0);
            }
        });
        form->create(nullptr);
        EXPECT_TRUE(seen) << "no help box";
    }
}

} // namespace
