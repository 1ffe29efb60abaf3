#pragma once

#include "platform/platform.h"

#include <memory>
#include <string>

class QWidget;

namespace qvp::qt {

// Windows names mapped to what this system has; the one place where they are.
//   "MS Sans Serif" (and its first word "MS")  -> "DejaVu Sans"
//   "Courier", "Courier New", "Lucida Console" -> "DejaVu Sans Mono" (asked for by name: the
//                                                 default monospace font may not be fixed-pitch)
//   any other face                              -> itself, fontconfig falls back
// Texts drawn on a canvas in Courier's stand-in keep Courier's pitch, 0.6 em a character
// (fontOnDevice in text.h).
// "The system's default printer" is Qt's default printer (CUPS); with none there is none.
std::string mappedFontFamily(const std::string& face);

class QtPlatformImpl;

// The Qt 6 Widgets window system. Between widgets and program strings, texts are Latin-1, file
// names (file dialogs, boxes that hold a file name) go through QFile::encodeName and decodeName,
// and message texts are UTF-8.
class QtPlatform : public Platform {
public:
    // Makes the QApplication. Without a display (no DISPLAY, no WAYLAND_DISPLAY and no
    // QT_QPA_PLATFORM) returns nullptr and says so in `error`, instead of letting Qt abort.
    static std::unique_ptr<QtPlatform> create(int& argc, char** argv, std::string& error);
    ~QtPlatform() override;

    // Tests: the default printer becomes a PDF writer into `path` (one file per document,
    // numbered after the first: path, path.2.pdf, ...).
    void usePdfPrinter(std::string path);
    // The widget of a shown form, for tests that drive it through its widgets.
    QWidget* widgetOf(const Form& form) const;
    // A PNG of a shown form as the window system shows it.
    bool saveScreenshot(const Form& form, const std::string& path) const;

    void runModal(Form& form) override;
    void showModeless(Form& form) override;
    void closeModeless(Form& form) override;
    void runMessageLoop() override;
    void quitMessageLoop() override;
    MessageResult showMessage(const MessageBox& box, const Form* owner) override;
    std::optional<std::string> runFileDialog(const FileDialog& dialog,
                                             const std::string& proposedName,
                                             const Form* owner) override;
    std::optional<PrinterInfo> defaultPrinter() override;
    std::unique_ptr<Canvas> createBitmapCanvas(Size size) override;
    std::unique_ptr<PrinterCanvas> createPrinterCanvas() override;
    void timerStarted(Timer& timer) override;
    void timerStopped(Timer& timer) override;

private:
    explicit QtPlatform(std::unique_ptr<QtPlatformImpl> impl);
    std::unique_ptr<QtPlatformImpl> impl_;
};

} // namespace qvp::qt
