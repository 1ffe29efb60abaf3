#pragma once

#include "app/application.h"
#include "app/frame_state.h"
#include "app/quorvane_main.h"
#include "platform/scripted/scripted_platform.h"
#include "project/state.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

// A fresh folder with a short path (project paths keep at most 80 characters), removed at the
// end.
class ShortTempDir {
public:
    ShortTempDir() {
        char pattern[] = "/tmp/qvappXXXXXX";
        const char* made = ::mkdtemp(pattern);
        root = made != nullptr ? made : "/tmp/qvapp-fallback";
        std::filesystem::create_directories(root);
    }
    ~ShortTempDir() { std::filesystem::remove_all(root); }
    ShortTempDir(const ShortTempDir&) = delete;
    ShortTempDir& operator=(const ShortTempDir&) = delete;

    std::string file(const std::string& name) const { return root + "/" + name; }
    std::string root;
};

// The main form shown on the scripted platform, with the program-wide state as at start.
class MainFormTest : public ::testing::Test {
protected:
    void SetUp() override {
        initGlobals();
        initFrameState();
        main = createMainForm();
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
