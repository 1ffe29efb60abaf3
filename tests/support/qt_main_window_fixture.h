#pragma once

#include "support/qt_test_platform.h"
#include "support/test_files.h"

#include "app/application.h"
#include "app/program/program_steps.h"
#include "app/quorvane_main.h"
#include "frame/frame_state.h"
#include "project/state.h"

#include <QAction>
#include <QMainWindow>
#include <QTest>

#include <gtest/gtest.h>

// The program's main window with every step on the Qt layer, the program-wide state as at
// start, and a test folder.
class QtMainWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        initGlobals();
        initFrameState();
        main = createMainForm(programSteps());
        ASSERT_NE(main, nullptr);
        main->removeBanner();
        window = qobject_cast<QMainWindow*>(qt.widgetOf(*main));
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    }
    void TearDown() override {
        destroyMainForm();
        releaseFrameState();
    }

    // Chooses a main-menu command; the step runs to its end.
    void runMenu(int id) {
        QAction* item = window->findChild<QAction*>("MenuItem" + QString::number(id));
        ASSERT_NE(item, nullptr);
        item->trigger();
    }

    qvp::qt::QtPlatform& qt = qtTestPlatform("quorvane_qt_test");
    qvp::PlatformScope scope{qt};
    TestFolder dir;
    QuorvaneMain* main = nullptr;
    QMainWindow* window = nullptr;
};
