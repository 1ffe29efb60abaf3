// The nine help boxes as a user sees them on the Qt layer under the offscreen platform: every
// wrapped line of the text inside its box, and the OK button below the text, inside the box.

#include "support/qt_test_platform.h"

#include "app/help_boxes.h"
#include "platform/qt/qt_platform.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

TEST(QtHelpBoxes, TextAndOkButtonAreWhollyVisible) {
    qvp::qt::QtPlatform& qt = qtTestPlatform("app_test_qt_help_boxes");
    qvp::PlatformScope scope{qt};
    for (std::size_t topic = 0; topic < helpTopicCount; ++topic) {
        HelpBox box(static_cast<HelpTopic>(topic));
        SCOPED_TRACE(box.designerName());
        bool shown = false;
        QTimer::singleShot(0, [&] {
            auto* window = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(window, nullptr);
            shown = true;
            auto* text = window->findChild<QLabel*>("label_Comments");
            auto* ok = window->findChild<QPushButton*>("cb_OK");
            ASSERT_NE(text, nullptr);
            ASSERT_NE(ok, nullptr);
            EXPECT_FALSE(text->text().isEmpty());
            EXPECT_LE(text->heightForWidth(text->width()), text->height())
                << "the text needs more lines than its box shows";
            const QRect textArea = text->geometry();
            const QRect okArea = ok->geometry();
            EXPECT_TRUE(window->rect().contains(textArea));
            EXPECT_TRUE(window->rect().contains(okArea));
            EXPECT_GE(okArea.top(), textArea.bottom()) << "the button covers the text";
            window->done(0);
        });
        EXPECT_TRUE(box.create(nullptr));
        EXPECT_TRUE(shown);
    }
}

} // namespace
