#pragma once

#include "platform/platform.h"

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <ostream>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace qvp {

class Control;
class Form;

// A batch run ends before its step does: the step asked what the run has no answer for, a box
// refused a value to type, or a message ended the step. The message (empty when the step's
// own message has said it all) and the exit status of the run.
class BatchStop : public std::runtime_error {
public:
    BatchStop(int exitStatus, const std::string& message)
        : std::runtime_error(message), exitStatus_(exitStatus) {}
    int exitStatus() const { return exitStatus_; }

private:
    int exitStatus_;
};

// What an answer does on a shown form, as a user would: typing, clicks and choices go through
// the controls, so that the form's own handlers and checks run.
class FormUser {
public:
    explicit FormUser(Form& form) : form_(form) {}

    const std::string& text(std::string_view control);
    // Clears the box and types the text a key at a time. A key the box refuses (its typing
    // limit, its mask) stops the run with exit status 2, naming `source`, the option that gave
    // the text: a cut value would be a silent change of what the user asked for.
    void type(std::string_view control, std::string_view text, std::string_view source);
    void click(std::string_view control);
    // Clicks a check box or an option button when its state differs.
    void check(std::string_view control, bool state);
    void select(std::string_view list, int index);
    void select(std::string_view list, std::string_view entry);
    // A menu item of the form by its text, with or without its '&'.
    void menu(std::string_view itemText);

private:
    Control& find(std::string_view name);
    Form& form_;
};

using FormAnswer = std::function<void(FormUser&)>;

// The window system of a batch run: no window, no display. Every form, message box and file
// dialog a step shows is answered from what the command line gave; what it gave no answer for
// stops the run (BatchStop) instead of waiting for a user who is not there. Each message box is
// one line on the message stream; the progress bar is drawn there only when it is a terminal.
class BatchPlatform : public Platform {
public:
    BatchPlatform(std::ostream& messages, bool showProgress);
    ~BatchPlatform() override;

    // The next showing of the form takes the next answer given for it, in order.
    void answerForm(std::string designerName, FormAnswer answer);
    // Every showing of the form after those answered one by one.
    void answerEveryShowing(std::string designerName, FormAnswer answer);
    // The button pressed in a question box (Yes/No) with this caption.
    void answerQuestion(std::string caption, MessageResult answer);
    // The names chosen in the file dialog with this title, one a showing, in order.
    void answerFileDialog(std::string title, std::string name);
    // An error message after which the step goes on, and the run with it; every other one ends
    // the run with exit status 1 once it is shown.
    void goOnAfterError(std::string text);
    // What the message loop does: the run's one command, on the main form.
    void setSession(std::function<void(Form& mainForm)> session);

    bool formShown(std::string_view designerName) const;
    // The forms and file dialogs whose answers the step never asked for, by name; empty when
    // it asked for all of them.
    std::string unaskedAnswers() const;
    bool messageShown(std::string_view caption) const;

    // A message box as one line: its caption, ": " and its text, the text's lines joined by
    // one blank, empty lines left out; a question's line ends with the button pressed.
    static std::string messageLine(const MessageBox& box);

    // ---- Platform
    void runModal(Form& form) override;
    void showModeless(Form& form) override;
    void closeModeless(Form& form) override;
    void runMessageLoop() override;
    void quitMessageLoop() override {}
    MessageResult showMessage(const MessageBox& box, const Form* owner) override;
    std::optional<std::string> runFileDialog(const FileDialog& dialog,
                                             const std::string& proposedName,
                                             const Form* owner) override;
    std::optional<PrinterInfo> defaultPrinter() override { return std::nullopt; }
    std::unique_ptr<Canvas> createBitmapCanvas(Size size) override;
    std::unique_ptr<PrinterCanvas> createPrinterCanvas() override;
    void timerStarted(Timer&) override {}
    void timerStopped(Timer&) override {}

private:
    struct ShownForm;
    struct FormAnswers {
        std::deque<FormAnswer> inTurn;
        FormAnswer everyShowing;
    };

    void attachPeers(Form& form);
    void detachPeers(Form& form);
    void writeLine(const std::string& line);
    void drawProgress(int position);
    void eraseProgress();

    std::ostream& messages_;
    bool showProgress_;
    int drawnProgress_ = 0;
    std::map<std::string, FormAnswers, std::less<>> forms_;
    std::map<std::string, MessageResult, std::less<>> questions_;
    std::map<std::string, std::deque<std::string>, std::less<>> fileNames_;
    std::set<std::string, std::less<>> errorsToGoOnAfter_;
    std::function<void(Form&)> session_;
    std::set<std::string, std::less<>> formsShown_;
    std::set<std::string, std::less<>> captionsShown_;
    std::vector<std::unique_ptr<ShownForm>> shown_;
    Form* mainForm_ = nullptr; // the one shown modelessly
};

} // namespace qvp
