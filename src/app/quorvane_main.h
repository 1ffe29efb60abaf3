#pragma once

#include "app/help_boxes.h"
#include "app/open_project.h"
#include "platform/dialogs.h"
#include "platform/form.h"
#include "platform/timer.h"

#include <array>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <typeindex>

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
// of the program; the step drivers are its members and use what it owns.
class QuorvaneMain : public QuorvaneMain_Base {
public:
    QuorvaneMain();

    // Step drivers, one per menu command.
    void newStep();
    void editStep();
    void analyzeStep();
    void scoreStep();
    void displayStep();
    void plotFileStep();
    void compareStep();
    void settingsStep();

    // The dialog form of type F, made once and kept with the main form, so that its members
    // keep their values from one showing to the next and from step to step. F must be
    // default-constructible and derive from qvp::Form.
    template <class F> F& form() {
        std::unique_ptr<qvp::Form>& slot = forms_[std::type_index(typeid(F))];
        if (!slot)
            slot = std::make_unique<F>();
        return static_cast<F&>(*slot);
    }

    HelpBox& helpBox(HelpTopic topic) { return *helpBoxes_[static_cast<std::size_t>(topic)]; }

    // The shared opening sequence of the steps that read an existing project: file dialog,
    // header check, header record, date and analysed checks, the copy into the program-wide
    // state and the item and option records. Nothing when the step has to end; its message
    // has then been shown.
    std::optional<OpenedProject> openProject(OpenProjectStep step);

    // errorBox with this text; whether the step then ends is up to the step.
    void showError(const std::string& text);
    // finishedBox with this text.
    void showFinished(const std::string& text);

    // The progress bar, 0 to 100; shown at once.
    void setProgress(int position);
    int progress();

    // Deletes the start-up banner if it is still there.
    void removeBanner();

    // Attaches the printer canvas to the system's default printer unless that was done
    // earlier in the run; shows "Printer failure" in errorBox when there is none.
    bool attachDefaultPrinter();

    // The window's picture into the off-screen copy, from which the window repaints.
    void copyWindowToOffscreen();

    qvp::MessageBox inputErrorBox;
    qvp::MessageBox warningBox;
    qvp::MessageBox monotonicityBox;
    qvp::MessageBox negativeVarianceBox;
    qvp::MessageBox errorBox;
    qvp::MessageBox finishedBox;

    qvp::FileDialog newFileDialog;
    qvp::FileDialog analyzeFileDialog;
    qvp::FileDialog dispFileDialog;
    qvp::FileDialog compareFileDialog;
    qvp::FileDialog scoreFileDialog;

    qvp::PrintDialog printDialog;
    qvp::Timer BannerTimer;

private:
    void formCreated() override; // QuorvaneMain_Create
    void paint() override;       // QuorvaneMain_Paint
    void closeBoxPressed() override;

    void connectMenu();
    void showMenuHint(int menuId);
    void BannerTimer_Timer();
    void Exit_Click();

    std::map<std::type_index, std::unique_ptr<qvp::Form>> forms_;
    std::array<std::unique_ptr<HelpBox>, helpTopicCount> helpBoxes_;
};
