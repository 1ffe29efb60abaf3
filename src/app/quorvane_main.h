#pragma once

#include "app/help_boxes.h"
#include "frame/step_frame.h"
#include "platform/form.h"
#include "platform/timer.h"

#include <array>
#include <memory>

// Menu command ids of the main window.
namespace mainMenu {
inline constexpr int newItem = 1000;
inline constexpr int editItem = 1001;
inline constexpr int analyzeItem = 1002;
inline constexpr int scoreItem = 1003;
inline constexpr int displayItem = 1004;
inline constexpr int plotFileItem = 1005;
inline constexpr int compareItem = 1006;
inline constexpr int settingsItem = 1007;
inline constexpr int exitItem = 1008;
inline constexpr int helpPopup = 1009;
inline constexpr int firstHelpItem = 1010; // About Quorvane; the other help boxes follow
} // namespace mainMenu

const qvp::FormResource& quorvaneMainResource();

class QuorvaneMain_Base : public qvp::Form {
protected:
    QuorvaneMain_Base() : Form(quorvaneMainResource()) {}
};

// The program's one top-level window. It owns every dialog form, message box and file dialog
// of the program and runs the steps it was given from its menu.
class QuorvaneMain : public QuorvaneMain_Base, public StepFrame {
public:
    explicit QuorvaneMain(StepDrivers steps = {});

    // The menu's handlers, one per step: each runs its step, or does nothing when the program
    // was built without it.
    void newStep();
    void editStep();
    void analyzeStep();
    void scoreStep();
    void displayStep();
    void plotFileStep();
    void compareStep();
    void settingsStep();

    // Runs a step as the menu runs its steps: one that runs out of memory ends with a message.
    void runStep(const StepDriver& step);

    HelpBox& helpBox(HelpTopic topic) { return *helpBoxes_[static_cast<std::size_t>(topic)]; }

    qvp::Form& window() override { return *this; }
    void setProgress(int position) override;
    int progress() override;
    void removeBanner() override;
    void copyWindowToOffscreen() override;

    qvp::Timer BannerTimer;

private:
    void formCreated() override; // QuorvaneMain_Create
    void paint() override;       // QuorvaneMain_Paint
    void closeBoxPressed() override;

    void connectMenu();
    void showMenuHint(int menuId);
    void BannerTimer_Timer();
    void Exit_Click();

    StepDrivers steps_;
    std::array<std::unique_ptr<HelpBox>, helpTopicCount> helpBoxes_;
};
