#pragma once

#include "platform/canvas.h"
#include "platform/dialogs.h"

#include <memory>
#include <optional>
#include <string>

namespace qvp {

class Form;
class Timer;

// One implementation of the window system, chosen at start-up: the Qt one for the program,
// the scripted one for tests. Program code calls it only to make canvases
// (platform().createBitmapCanvas, createPrinterCanvas); the rest goes through Form,
// MessageBox, FileDialog, PrintDialog, Timer and runMessageLoop.
class Platform {
public:
    virtual ~Platform() = default;

    // The form's controls exist and formCreated has run; returns when the form has ended.
    virtual void runModal(Form& form) = 0;
    virtual void showModeless(Form& form) = 0;
    virtual void closeModeless(Form& form) = 0;
    virtual void runMessageLoop() = 0;
    virtual void quitMessageLoop() = 0;

    virtual MessageResult showMessage(const MessageBox& box, const Form* owner) = 0;
    // The name the user confirmed, or nothing on Cancel. `proposedName` is the dialog's
    // current chosen name.
    virtual std::optional<std::string>
    runFileDialog(const FileDialog& dialog, const std::string& proposedName, const Form* owner) = 0;
    virtual std::optional<PrinterInfo> defaultPrinter() = 0;

    virtual std::unique_ptr<Canvas> createBitmapCanvas(Size size) = 0;
    virtual std::unique_ptr<PrinterCanvas> createPrinterCanvas() = 0;

    virtual void timerStarted(Timer& timer) = 0;
    virtual void timerStopped(Timer& timer) = 0;
};

// The installed implementation; throws std::logic_error when none is installed.
Platform& platform();
// The installed implementation or nullptr; for destructors, which must not throw.
Platform* installedPlatform() noexcept;
// Not owned; nullptr uninstalls.
void installPlatform(Platform* implementation);

// Installs an implementation for the lifetime of the scope, then puts back the previous one.
class PlatformScope {
public:
    explicit PlatformScope(Platform& implementation);
    ~PlatformScope();
    PlatformScope(const PlatformScope&) = delete;
    PlatformScope& operator=(const PlatformScope&) = delete;

private:
    Platform* previous_;
};

} // namespace qvp
