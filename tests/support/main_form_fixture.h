#pragma once

#include "app/application.h"
#include "app/quorvane_main.h"
#include "frame/frame_state.h"
#include "platform/scripted/scripted_platform.h"
#include "project/state.h"
#include "support/test_files.h"

#include <gtest/gtest.h>

// The main form shown on the scripted platform, with the program-wide state as at start.
class MainFormTest : public ::testing::Test {
protected:
    // The steps of the main form's menu; none unless the test gives them.
    virtual StepDrivers steps() { return {}; }

    void SetUp() override {
        initGlobals();
        initFrameState();
        main = createMainForm(steps());
        ASSERT_NE(main, nullptr);
    }
    void TearDown() override {
        destroyMainForm();
        releaseFrameState();
    }

    qvp::ScriptedPlatform ui;
    qvp::PlatformScope scope{ui};
    QuorvaneMain* main = nullptr;
};
