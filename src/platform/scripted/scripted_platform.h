#pragma once

#include "platform/platform.h"
#include "platform/resource.h"
#include "platform/scripted/recording.h"

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

namespace qvp {

class Control;
class Form;

// A script and what came did not match. The message says what the script expected, what
// came instead, and the transcript so far.
class ScriptError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// What one control showed.
struct ControlState {
    ControlKind kind = ControlKind::Label;
    std::string text{};
    bool checked = false;
    std::vector<std::string> entries{}; // list boxes
    int selected = -1;                  // list boxes
    int position = 0;                   // progress bars
};

// A form as it was when it opened (after its create handler ran).
struct FormSnapshot {
    std::string form{};
    std::string caption{};
    std::map<std::string, ControlState, std::less<>> controls{};
    const ControlState& control(std::string_view name) const; // throws ScriptError
    std::string describe() const;
};

// The answer to one modal run of one form: the user's actions in order. The form must end
// with its last action; the form's own handlers run for every action.
class FormScript {
public:
    explicit FormScript(std::string form) : form_(std::move(form)) {}

    // Clears the box, then types the text a character at a time; the typing limit and the
    // mask refuse characters as a widget would (use expectText to check the result).
    FormScript& type(std::string control, std::string text);
    FormScript& click(std::string control);             // button, check box, option button
    FormScript& check(std::string control, bool state); // clicks when the state differs
    FormScript& choose(std::string optionButton) { return check(std::move(optionButton), true); }
    FormScript& select(std::string listBox, int index);
    FormScript& select(std::string listBox, std::string entry);
    FormScript& menu(int menuId);
    FormScript& menu(std::string itemText); // the text with or without its '&' marks
    FormScript& enter();
    FormScript& escape();
    FormScript& helpKey();
    FormScript& closeBox();

    // Checks at this point of the run.
    FormScript& expectText(std::string control, std::string text);
    FormScript& expectChecked(std::string control, bool state);
    FormScript& expectSelected(std::string listBox, int index);
    FormScript& expectEntries(std::string listBox, std::vector<std::string> entries);

    struct Action {
        enum class Kind {
            Type,
            Click,
            Check,
            SelectIndex,
            SelectEntry,
            MenuId,
            MenuText,
            Enter,
            Escape,
            HelpKey,
            CloseBox,
            ExpectText,
            ExpectChecked,
            ExpectSelected,
            ExpectEntries
        };
        Kind kind{};
        std::string control{};
        std::string text{};
        int number = 0;
        bool state = false;
        std::vector<std::string> entries{};
        std::string describe() const;
    };
    const std::string& form() const { return form_; }
    const std::vector<Action>& actions() const { return actions_; }

private:
    FormScript& add(Action action);
    std::string form_;
    std::vector<Action> actions_;
};

// The answer to one message box: what it must show, and the button to press.
class MessageScript {
public:
    explicit MessageScript(std::string caption) : caption_(std::move(caption)) {}
    MessageScript& expectText(std::string text);
    MessageScript& expectButtons(MessageButtons buttons);
    MessageScript& expectIcon(MessageIcon icon);
    MessageScript& press(MessageResult button);
    // Runs look while the box is shown, before the button is pressed.
    MessageScript& whileShown(std::function<void()> look);

    const std::string& caption() const { return caption_; }
    const std::optional<std::string>& text() const { return text_; }
    const std::optional<MessageButtons>& buttons() const { return buttons_; }
    const std::optional<MessageIcon>& icon() const { return icon_; }
    MessageResult answer() const { return answer_; }
    const std::function<void()>& look() const { return look_; }

private:
    std::string caption_;
    std::optional<std::string> text_;
    std::optional<MessageButtons> buttons_;
    std::optional<MessageIcon> icon_;
    MessageResult answer_ = MessageResult::Ok;
    std::function<void()> look_;
};

// The answer to one file dialog, matched by its title.
class FileScript {
public:
    explicit FileScript(std::string title) : title_(std::move(title)) {}
    FileScript& expectProposedName(std::string name);
    FileScript& expectFilters(std::vector<FileFilter> filters);
    FileScript& choose(std::string path);
    FileScript& cancel();

    const std::string& title() const { return title_; }
    const std::optional<std::string>& proposedName() const { return proposedName_; }
    const std::optional<std::vector<FileFilter>>& filters() const { return filters_; }
    const std::optional<std::string>& chosen() const { return chosen_; }

private:
    std::string title_;
    std::optional<std::string> proposedName_;
    std::optional<std::vector<FileFilter>> filters_;
    std::optional<std::string> chosen_; // nothing = Cancel
};

// A user action on the main (modeless) form, taken by the message loop.
struct MainAction {
    enum class Kind { MenuClick, MenuHighlight, CloseBox, Elapse, Expose };
    Kind kind{};
    int number = 0; // menu id, or milliseconds
    std::string describe() const;
};

// The scripted window system. Every modal run takes the next entry of one ordered queue and
// must match it; a modal run opened from a handler (a help box, an error box) takes the entry
// after its form's entry. The message loop takes the main-form actions and ends when a quit
// is asked for or the queue is empty.
class ScriptedPlatform : public Platform {
public:
    ScriptedPlatform();
    ~ScriptedPlatform() override;

    // ---- The script, in the order things must come.
    FormScript& expectForm(std::string designerName);
    MessageScript& expectMessage(std::string caption);
    FileScript& expectFileDialog(std::string title);
    void clickMenu(int menuId);
    void highlightMenu(int menuId);
    void closeMainForm();
    void elapse(int milliseconds); // timers fire as their periods pass
    void exposeMainForm();         // the window is uncovered: it paints
    // Throws ScriptError when entries are left over.
    void verifyDone() const;
    bool done() const { return queue_.empty(); }

    void setDefaultPrinter(std::optional<PrinterInfo> printer) { defaultPrinter_ = printer; }

    // What the program shows and prints, told as it happens: each copy into an off-screen
    // picture with the ops it copied (what the window showed), and each document a printer
    // received, from its start to its end.
    enum class Picture { offscreenCopy, printedDocument };
    using PictureWatcher = std::function<void(Picture, const std::vector<DrawOp>&)>;
    void watchPictures(PictureWatcher watcher) { pictureWatcher_ = std::move(watcher); }

    // ---- What happened.
    const std::vector<std::string>& transcript() const { return transcript_; }
    std::string transcriptText() const;
    // Every opening of the form, in order; throws ScriptError when it never opened.
    std::vector<FormSnapshot> openings(std::string_view form) const;
    FormSnapshot lastOpening(std::string_view form) const;
    std::vector<int> progressValues() const { return progress_; }
    std::vector<std::string> statusTexts() const { return statusTexts_; }
    // The window canvas of a form shown modelessly (the main form), and every printer canvas
    // made, in order.
    const Recording& windowRecording(std::string_view form) const;
    std::vector<const Recording*> printerRecordings() const;
    std::vector<const Recording*> bitmapRecordings() const;
    // Pixels per dialog unit: one char is 6 by 13 pixels here.
    static Size toPixels(Size dialogUnits);

    // ---- Platform
    void runModal(Form& form) override;
    void showModeless(Form& form) override;
    void closeModeless(Form& form) override;
    void runMessageLoop() override;
    void quitMessageLoop() override { quitRequested_ = true; }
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
    struct ShownForm;
    struct RunningTimer {
        Timer* timer;
        int elapsedMs{};
    };
    using Entry = std::variant<FormScript, MessageScript, FileScript, MainAction>;

    std::string entryDescription(const Entry& entry) const;
    [[noreturn]] void fail(const std::string& message) const;
    Entry takeEntry(const std::string& what);
    void note(std::string line);
    void attachPeers(Form& form, bool modeless);
    void detachPeers(Form& form);
    void perform(Form& form, const FormScript::Action& action);
    void performMain(const MainAction& action);
    void elapseTimers(int milliseconds);
    FormSnapshot snapshot(Form& form) const;

    std::deque<Entry> queue_;
    std::vector<std::string> transcript_;
    std::vector<FormSnapshot> openings_;
    std::vector<int> progress_;
    std::vector<std::string> statusTexts_;
    std::vector<std::unique_ptr<ShownForm>> shown_;
    std::map<std::string, std::shared_ptr<RecordingCanvas>, std::less<>> windowCanvases_;
    std::vector<std::shared_ptr<const Recording>> printers_;
    std::vector<std::shared_ptr<const Recording>> bitmaps_;
    std::vector<RunningTimer> timers_;
    std::optional<PrinterInfo> defaultPrinter_;
    PictureWatcher pictureWatcher_;
    bool quitRequested_ = false;
};

} // namespace qvp
