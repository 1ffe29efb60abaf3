/*
 * Runs the program against a script for tests in place of a window system. The test queues
 * entries, each a form script, a message box or file dialog answer, or an action at the main form,
 * and each modal form, message box or file dialog the program opens takes the next entry and must
 * match it; otherwise fail throws a ScriptError that ends with the last 40 lines of the
 * transcript. A shown form gets a ShownForm peer whose window canvas records drawing, and
 * runMessageLoop plays the main-form actions against the first modeless form until the program
 * asks to quit, the queue runs out or an entry of another kind comes first. Each event is noted in
 * the transcript, and form openings, recordings, progress positions and status texts are kept for
 * the test to inspect afterwards.
 */
#include "platform/scripted/scripted_platform.h"

#include "platform/controls.h"
#include "platform/form.h"
#include "platform/timer.h"

#include <algorithm>
#include <sstream>

namespace qvp {
namespace {

std::string quoted(std::string_view text) {
    return "\"" + std::string(text) + "\"";
}

std::string joined(const std::vector<std::string>& entries) {
    std::string text = "[";
    for (std::size_t i = 0; i < entries.size(); ++i)
        text += (i ? ", " : "") + quoted(entries[i]);
    return text + "]";
}

std::string describeFilters(const std::vector<FileFilter>& filters) {
    std::string text;
    for (const auto& filter : filters)
        text +=
            (text.empty() ? "" : ", ") + quoted(filter.description) + "/" + quoted(filter.pattern);
    return "[" + text + "]";
}

// A script may only press a button the box shows: OkCancel offers Ok and Cancel, so pressing Yes
// on it fails in showMessage.
bool offers(MessageButtons buttons, MessageResult answer) {
    switch (buttons) {
    case MessageButtons::Ok:
        return answer == MessageResult::Ok;
    case MessageButtons::OkCancel:
        return answer == MessageResult::Ok || answer == MessageResult::Cancel;
    case MessageButtons::RetryCancel:
        return answer == MessageResult::Retry || answer == MessageResult::Cancel;
    case MessageButtons::YesNo:
        return answer == MessageResult::Yes || answer == MessageResult::No;
    }
    return false;
}

// outerSize adds this to the client size: a client of 150x130 gives an outer size of 158x180.
constexpr Size outerFrame{8, 50};

// Nullopt for a control with no checked state, which lets callers tell "unchecked" from "cannot be
// checked".
std::optional<bool> checkedState(const Control& control) {
    if (const auto* check = dynamic_cast<const CheckBox*>(&control))
        return check->checked();
    if (const auto* option = dynamic_cast<const OptionButton*>(&control))
        return option->checked();
    return std::nullopt;
}

} // namespace

// ---- The script

const ControlState& FormSnapshot::control(std::string_view name) const {
    // A missing name throws a ScriptError naming the form and the control, never a default state.
    auto it = controls.find(name);
    if (it == controls.end())
        throw ScriptError("form " + form + " had no control " + std::string(name));
    return it->second;
}

std::string FormSnapshot::describe() const {
    std::string text = "form " + form + " " + quoted(caption) + "\n";
    for (const auto& [name, state] : controls) {
        text += "  " + name + ": " + quoted(state.text);
        // Only check boxes and option buttons show a checked state, and only list boxes show
        // entries and a selection.
        if (state.kind == ControlKind::CheckBox || state.kind == ControlKind::OptionButton)
            text += state.checked ? " checked" : " unchecked";
        if (state.kind == ControlKind::ListBox)
            text += " " + joined(state.entries) + " selected " + std::to_string(state.selected);
        text += "\n";
    }
    return text;
}

std::string FormScript::Action::describe() const {
    switch (kind) {
    case Kind::Type:
        return "type " + quoted(text) + " into " + control;
    case Kind::Click:
        return "click " + control;
    case Kind::Check:
        return std::string(state ? "check " : "uncheck ") + control;
    case Kind::SelectIndex:
        return "select entry " + std::to_string(number) + " of " + control;
    case Kind::SelectEntry:
        return "select " + quoted(text) + " in " + control;
    case Kind::MenuId:
        return "menu item " + std::to_string(number);
    case Kind::MenuText:
        return "menu item " + quoted(text);
    case Kind::Enter:
        return "press Enter";
    case Kind::Escape:
        return "press Esc";
    case Kind::HelpKey:
        return "press F1";
    case Kind::CloseBox:
        return "close box";
    case Kind::ExpectText:
        return "expect " + control + " to show " + quoted(text);
    case Kind::ExpectChecked:
        return "expect " + control + (state ? " checked" : " unchecked");
    case Kind::ExpectSelected:
        return "expect entry " + std::to_string(number) + " of " + control + " selected";
    case Kind::ExpectEntries:
        return "expect " + control + " to list " + joined(entries);
    }
    return "?";
}

// Each builder appends one action and returns the script, so that calls chain in the order the
// actions are to run.
FormScript& FormScript::add(Action action) {
    actions_.push_back(std::move(action));
    return *this;
}

FormScript& FormScript::type(std::string control, std::string text) {
    return add(
        {.kind = Action::Kind::Type, .control = std::move(control), .text = std::move(text)});
}
FormScript& FormScript::click(std::string control) {
    return add({.kind = Action::Kind::Click, .control = std::move(control)});
}
FormScript& FormScript::check(std::string control, bool state) {
    return add({.kind = Action::Kind::Check, .control = std::move(control), .state = state});
}
FormScript& FormScript::select(std::string listBox, int index) {
    return add({.kind = Action::Kind::SelectIndex, .control = std::move(listBox), .number = index});
}
FormScript& FormScript::select(std::string listBox, std::string entry) {
    return add({.kind = Action::Kind::SelectEntry,
                .control = std::move(listBox),
                .text = std::move(entry)});
}
FormScript& FormScript::menu(int menuId) {
    return add({.kind = Action::Kind::MenuId, .number = menuId});
}
FormScript& FormScript::menu(std::string itemText) {
    return add({.kind = Action::Kind::MenuText, .text = std::move(itemText)});
}
FormScript& FormScript::enter() {
    return add({.kind = Action::Kind::Enter});
}
FormScript& FormScript::escape() {
    return add({.kind = Action::Kind::Escape});
}
FormScript& FormScript::helpKey() {
    return add({.kind = Action::Kind::HelpKey});
}
FormScript& FormScript::closeBox() {
    return add({.kind = Action::Kind::CloseBox});
}
FormScript& FormScript::expectText(std::string control, std::string text) {
    return add(
        {.kind = Action::Kind::ExpectText, .control = std::move(control), .text = std::move(text)});
}
FormScript& FormScript::expectChecked(std::string control, bool state) {
    return add(
        {.kind = Action::Kind::ExpectChecked, .control = std::move(control), .state = state});
}
FormScript& FormScript::expectSelected(std::string listBox, int index) {
    return add(
        {.kind = Action::Kind::ExpectSelected, .control = std::move(listBox), .number = index});
}
FormScript& FormScript::expectEntries(std::string listBox, std::vector<std::string> entries) {
    return add({.kind = Action::Kind::ExpectEntries,
                .control = std::move(listBox),
                .entries = std::move(entries)});
}

MessageScript& MessageScript::expectText(std::string text) {
    text_ = std::move(text);
    return *this;
}
MessageScript& MessageScript::expectButtons(MessageButtons buttons) {
    buttons_ = buttons;
    return *this;
}
MessageScript& MessageScript::expectIcon(MessageIcon icon) {
    icon_ = icon;
    return *this;
}
MessageScript& MessageScript::press(MessageResult button) {
    answer_ = button;
    return *this;
}

// The function runs inside showMessage after every check has passed and before the answer is
// returned, so it sees the program as it is while the box is up.
MessageScript& MessageScript::whileShown(std::function<void()> look) {
    look_ = std::move(look);
    return *this;
}

FileScript& FileScript::expectProposedName(std::string name) {
    proposedName_ = std::move(name);
    return *this;
}
FileScript& FileScript::expectFilters(std::vector<FileFilter> filters) {
    filters_ = std::move(filters);
    return *this;
}
FileScript& FileScript::choose(std::string path) {
    chosen_ = std::move(path);
    return *this;
}
// Cancelling clears any chosen path, so runFileDialog returns nullopt; whichever of choose and
// cancel is called last decides.
FileScript& FileScript::cancel() {
    chosen_.reset();
    return *this;
}

std::string MainAction::describe() const {
    switch (kind) {
    case Kind::MenuClick:
        return "main menu click on item " + std::to_string(number);
    case Kind::MenuHighlight:
        return "main menu highlight of item " + std::to_string(number);
    case Kind::CloseBox:
        return "close box of the main form";
    case Kind::Elapse:
        return "wait " + std::to_string(number) + " ms";
    case Kind::Expose:
        return "expose the main form";
    }
    return "?";
}

// ---- Shown forms

struct ScriptedPlatform::ShownForm : FormPeer, ControlPeer {
    // The client size comes from the resource's rect in dialog units, turned into pixels by
    // toPixels.
    ShownForm(ScriptedPlatform& owner, Form& form, bool modeless)
        : owner(owner), form(form), modeless(modeless),
          client(toPixels({form.resource().rect.width, form.resource().rect.height})) {}

    Canvas& windowCanvas() override {
        // The canvas is made on first request and registered under the form's designer name; a
        // later form with the same name replaces the entry, and the registration keeps the canvas
        // alive after the form is detached.
        if (!canvas) {
            canvas = std::make_shared<RecordingCanvas>(client);
            owner.windowCanvases_.insert_or_assign(form.designerName(), canvas);
        }
        return *canvas;
    }
    Size clientSize() const override { return client; }
    Size outerSize() const override {
        return {client.width + outerFrame.width, client.height + outerFrame.height};
    }
    void repaintNow() override {
        owner.note("repaint " + form.designerName());
        // The transcript line comes before the paint, so lines the paint itself notes follow it.
        form.paintRequested();
    }
    void controlRemoved(Control& control) override {
        owner.note("removed " + form.designerName() + "." + control.name());
    }
    void refresh(Control& control) override {
        // Only progress bars and status bars are recorded; a refresh of any other control is
        // ignored.
        if (auto* bar = dynamic_cast<ProgressBar*>(&control)) {
            owner.progress_.push_back(bar->position());
            owner.note("progress " + std::to_string(bar->position()));
        } else if (control.kind() == ControlKind::StatusBar) {
            owner.statusTexts_.push_back(control.text());
            owner.note("status " + quoted(control.text()));
        }
    }

    ScriptedPlatform& owner;
    Form& form;
    bool modeless;
    Size client;
    std::shared_ptr<RecordingCanvas> canvas;
};

// ---- ScriptedPlatform

ScriptedPlatform::ScriptedPlatform() = default;
ScriptedPlatform::~ScriptedPlatform() = default;

Size ScriptedPlatform::toPixels(Size dialogUnits) {
    // Dialog units become pixels at 3/2 across and 13/8 down, rounding down: 100x80 gives 150x130,
    // and a width of 7 gives 10.
    return {dialogUnits.width * 3 / 2, dialogUnits.height * 13 / 8};
}

FormScript& ScriptedPlatform::expectForm(std::string designerName) {
    // The new entry is a FormScript, so std::get cannot throw; the script is returned for the test
    // to add actions to.
    return std::get<FormScript>(queue_.emplace_back(FormScript(std::move(designerName))));
}

MessageScript& ScriptedPlatform::expectMessage(std::string caption) {
    return std::get<MessageScript>(queue_.emplace_back(MessageScript(std::move(caption))));
}

FileScript& ScriptedPlatform::expectFileDialog(std::string title) {
    return std::get<FileScript>(queue_.emplace_back(FileScript(std::move(title))));
}

void ScriptedPlatform::clickMenu(int menuId) {
    queue_.emplace_back(MainAction{MainAction::Kind::MenuClick, menuId});
}
void ScriptedPlatform::highlightMenu(int menuId) {
    queue_.emplace_back(MainAction{MainAction::Kind::MenuHighlight, menuId});
}
void ScriptedPlatform::closeMainForm() {
    queue_.emplace_back(MainAction{MainAction::Kind::CloseBox});
}
void ScriptedPlatform::elapse(int milliseconds) {
    queue_.emplace_back(MainAction{MainAction::Kind::Elapse, milliseconds});
}
void ScriptedPlatform::exposeMainForm() {
    queue_.emplace_back(MainAction{MainAction::Kind::Expose});
}

void ScriptedPlatform::verifyDone() const {
    if (queue_.empty())
        return;
    // The first entry left is named and the rest counted: with three left the message adds "(and 2
    // entries more)".
    fail("the script expected " + entryDescription(queue_.front()) +
         (queue_.size() > 1 ? " (and " + std::to_string(queue_.size() - 1) + " entries more)"
                            : std::string()) +
         ", but nothing came");
}

std::string ScriptedPlatform::entryDescription(const Entry& entry) const {
    if (const auto* form = std::get_if<FormScript>(&entry))
        return "form " + form->form();
    if (const auto* message = std::get_if<MessageScript>(&entry))
        return "message box " + quoted(message->caption());
    if (const auto* file = std::get_if<FileScript>(&entry))
        return "file dialog " + quoted(file->title());
    // An entry of no other kind is a MainAction.
    return std::get<MainAction>(entry).describe();
}

void ScriptedPlatform::fail(const std::string& message) const {
    constexpr std::size_t shownLines = 40;
    std::string text = message + "\nWhat came so far:\n";
    std::size_t first = transcript_.size() > shownLines ? transcript_.size() - shownLines : 0;
    if (first > 0)
        text += "  ...\n";
    for (std::size_t i = first; i < transcript_.size(); ++i)
        text += "  " + transcript_[i] + "\n";
    throw ScriptError(text);
}

ScriptedPlatform::Entry ScriptedPlatform::takeEntry(const std::string& what) {
    if (queue_.empty())
        fail("unexpected " + what + ": the script has no more entries");
    // The entry is taken off the queue before the caller checks it, so the caller holds it by
    // value.
    Entry entry = std::move(queue_.front());
    queue_.pop_front();
    return entry;
}

void ScriptedPlatform::note(std::string line) {
    transcript_.push_back(std::move(line));
}

std::string ScriptedPlatform::transcriptText() const {
    std::string text;
    for (const auto& line : transcript_)
        text += line + "\n";
    return text;
}

std::vector<FormSnapshot> ScriptedPlatform::openings(std::string_view form) const {
    std::vector<FormSnapshot> found;
    for (const auto& opening : openings_)
        if (opening.form == form)
            found.push_back(opening);
    return found;
}

FormSnapshot ScriptedPlatform::lastOpening(std::string_view form) const {
    // The snapshots are in opening order, so the last is the most recent opening.
    auto found = openings(form);
    if (found.empty())
        fail("form " + std::string(form) + " never opened");
    return found.back();
}

const Recording& ScriptedPlatform::windowRecording(std::string_view form) const {
    auto it = windowCanvases_.find(form);
    if (it == windowCanvases_.end())
        fail("form " + std::string(form) + " has no window canvas");
    return it->second->recording();
}

std::vector<const Recording*> ScriptedPlatform::printerRecordings() const {
    std::vector<const Recording*> found;
    for (const auto& recording : printers_)
        found.push_back(recording.get());
    return found;
}

std::vector<const Recording*> ScriptedPlatform::bitmapRecordings() const {
    std::vector<const Recording*> found;
    for (const auto& recording : bitmaps_)
        found.push_back(recording.get());
    return found;
}

FormSnapshot ScriptedPlatform::snapshot(Form& form) const {
    FormSnapshot shot{.form = form.designerName(), .caption = form.resource().caption};
    for (Control* control : form.controls()) {
        ControlState state{.kind = control->kind(), .text = control->text()};
        // A control with no checked state is shown as unchecked.
        state.checked = checkedState(*control).value_or(false);
        if (auto* list = dynamic_cast<ListBox*>(control)) {
            state.entries = list->entries();
            state.selected = list->selectedIndex();
        }
        if (auto* bar = dynamic_cast<ProgressBar*>(control))
            state.position = bar->position();
        shot.controls.emplace(control->name(), std::move(state));
    }
    return shot;
}

void ScriptedPlatform::attachPeers(Form& form, bool modeless) {
    // One ShownForm serves as the peer of the form and of each of its controls; shown_ owns it
    // until detachPeers.
    auto& shown = shown_.emplace_back(std::make_unique<ShownForm>(*this, form, modeless));
    form.attachPeer(shown.get());
    for (Control* control : form.controls())
        control->attachPeer(shown.get());
}

void ScriptedPlatform::detachPeers(Form& form) {
    // Controls are detached before the form; erasing the ShownForm then destroys the peer, though
    // its canvas lives on in windowCanvases_.
    for (Control* control : form.controls())
        control->attachPeer(nullptr);
    form.attachPeer(nullptr);
    std::erase_if(shown_, [&](const auto& shown) { return &shown->form == &form; });
}

void ScriptedPlatform::runModal(Form& form) {
    const std::string what = "form " + form.designerName();
    // The snapshot is taken before any action, so openings hold each form's state as it opened.
    openings_.push_back(snapshot(form));
    note(what + " opened");
    Entry entry = takeEntry(what);
    auto* script = std::get_if<FormScript>(&entry);
    // The entry must be a FormScript for this very form; a form, message box or file dialog in the
    // wrong order fails here.
    if (!script || script->form() != form.designerName())
        fail("the script expected " + entryDescription(entry) + ", but " + what + " came");

    attachPeers(form, false);
    // The guard detaches the peers when runModal leaves, whether it returns or fail throws in the
    // middle of the script.
    struct Detach {
        ScriptedPlatform& platform;
        Form& form;
        ~Detach() { platform.detachPeers(form); }
    } detach{*this, form};

    const auto& actions = script->actions();
    for (std::size_t i = 0; i < actions.size(); ++i) {
        // Each action needs the form still open, and after the last the form must have ended, so a
        // script has to close its form with its own actions.
        if (form.endRequested())
            fail(what + " had ended before the script's " + actions[i].describe());
        note("  " + actions[i].describe());
        perform(form, actions[i]);
    }
    if (!form.endRequested())
        fail(what + " is still open after the script's last action" +
             (actions.empty() ? std::string(" (it has none)") : ""));
    note(what + " ended with " + std::to_string(form.result()));
}

void ScriptedPlatform::perform(Form& form, const FormScript::Action& action) {
    using Kind = FormScript::Action::Kind;
    const std::string where = "form " + form.designerName() + ": ";
    // fail always throws, so when the control is missing no reference is returned.
    auto controlFor = [&]() -> Control& {
        if (auto* control = form.findControl(action.control))
            return *control;
        fail(where + "no control " + action.control + " for the script's " + action.describe());
    };
    switch (action.kind) {
    case Kind::Type: {
        auto* box = dynamic_cast<TextBox*>(&controlFor());
        // A read-only box takes no typing, like a control that is not a text box.
        if (!box || box->resource().readOnly)
            fail(where + action.control + " is not a box one can type into");
        // In a multi-line box Enter types a CR LF, as the program reads such boxes.
        const std::string typed = box->typing(action.text);
        if (typed != action.text)
            note("  (the box took " + quoted(typed) + ")");
        box->setText(typed);
        break;
    }
    case Kind::Click: {
        Control& control = controlFor();
        if (control.kind() != ControlKind::CommandButton &&
            control.kind() != ControlKind::CheckBox && control.kind() != ControlKind::OptionButton)
            fail(where + action.control + " cannot be clicked");
        form.clickControl(control);
        break;
    }
    case Kind::Check: {
        Control& control = controlFor();
        auto checked = checkedState(control);
        if (!checked)
            fail(where + action.control + " is neither a check box nor an option button");
        bool current = *checked;
        // An option button cannot be unchecked by a click, so asking to uncheck a checked one
        // fails; asking to uncheck an unchecked one does nothing.
        if (!action.state && control.kind() == ControlKind::OptionButton && current)
            fail(where + "an option button cannot be unchecked by clicking it");
        // The control is clicked only when its state differs, so checking a box that is already
        // checked leaves it and its handlers alone.
        if (current != action.state)
            form.clickControl(control);
        break;
    }
    case Kind::SelectIndex:
    case Kind::SelectEntry: {
        auto* list = dynamic_cast<ListBox*>(&controlFor());
        if (!list)
            fail(where + action.control + " is not a list box");
        int index = action.number;
        if (action.kind == Kind::SelectEntry) {
            // An entry is chosen by its first exact match; one not listed gives -1, which the
            // range check below turns into a failure that lists the entries.
            auto it = std::ranges::find(list->entries(), action.text);
            index =
                it == list->entries().end() ? -1 : static_cast<int>(it - list->entries().begin());
        }
        if (index < 0 || index >= list->count())
            fail(where + action.control + " lists " + joined(list->entries()) + "; the script's " +
                 action.describe() + " is not there");
        list->select(index);
        break;
    }
    case Kind::MenuId:
    case Kind::MenuText: {
        // A menu item is looked up in the form's resource, by its text with or without '&' marks,
        // and chosen by the id found.
        const MenuItemResource* item = action.kind == Kind::MenuId
                                           ? form.resource().findMenuItem(action.number)
                                           : form.resource().findMenuItem(action.text);
        if (!item)
            fail(where + "no " + action.describe() + " in its menu");
        form.chooseMenuItem(item->id);
        break;
    }
    case Kind::Enter:
        form.pressEnter();
        break;
    case Kind::Escape:
        form.pressEscape();
        break;
    case Kind::HelpKey:
        form.pressHelpKey();
        break;
    case Kind::CloseBox:
        form.pressCloseBox();
        break;
    case Kind::ExpectText: {
        Control& control = controlFor();
        if (control.text() != action.text)
            fail(where + action.control + " shows " + quoted(control.text()) +
                 ", the script expected " + quoted(action.text));
        break;
    }
    case Kind::ExpectChecked: {
        Control& control = controlFor();
        auto checked = checkedState(control);
        if (!checked)
            fail(where + action.control + " is neither a check box nor an option button");
        bool current = *checked;
        if (current != action.state)
            fail(where + action.control + " is " + (current ? "checked" : "unchecked") +
                 ", the script expected it " + (action.state ? "checked" : "unchecked"));
        break;
    }
    case Kind::ExpectSelected:
    case Kind::ExpectEntries: {
        auto* list = dynamic_cast<ListBox*>(&controlFor());
        if (!list)
            fail(where + action.control + " is not a list box");
        if (action.kind == Kind::ExpectSelected && list->selectedIndex() != action.number)
            fail(where + action.control + " has entry " + std::to_string(list->selectedIndex()) +
                 " selected, the script expected " + std::to_string(action.number));
        if (action.kind == Kind::ExpectEntries && list->entries() != action.entries)
            fail(where + action.control + " lists " + joined(list->entries()) +
                 ", the script expected " + joined(action.entries));
        break;
    }
    }
}

void ScriptedPlatform::showModeless(Form& form) {
    note("form " + form.designerName() + " shown");
    attachPeers(form, true);
    form.paintRequested();
}

void ScriptedPlatform::closeModeless(Form& form) {
    note("form " + form.designerName() + " closed");
    detachPeers(form);
}

void ScriptedPlatform::runMessageLoop() {
    quitRequested_ = false;
    // Only MainAction entries can be played here; any other entry at the front fails, as no modal
    // form, message box or dialog is open to take it.
    while (!quitRequested_ && !queue_.empty()) {
        auto* action = std::get_if<MainAction>(&queue_.front());
        if (!action)
            fail("the script expected " + entryDescription(queue_.front()) +
                 ", but the program waits for the user at the main form");
        // The action is copied before pop_front, which destroys the queued one.
        MainAction next = *action;
        queue_.pop_front();
        note(next.describe());
        performMain(next);
    }
    // The quit request is cleared on leaving too, so it cannot end a later loop at once.
    quitRequested_ = false;
}

void ScriptedPlatform::performMain(const MainAction& action) {
    if (action.kind == MainAction::Kind::Elapse) {
        elapseTimers(action.number);
        return;
    }
    // The main form is the first shown form that is modeless.
    auto main = std::ranges::find_if(shown_, [](const auto& shown) { return shown->modeless; });
    if (main == shown_.end())
        fail("no main form is shown for the script's " + action.describe());
    Form& form = (*main)->form;
    switch (action.kind) {
    case MainAction::Kind::MenuClick:
    case MainAction::Kind::MenuHighlight:
        // The id is checked against the resource first, so a script naming no item fails before
        // the form is asked to choose or highlight it.
        if (!form.resource().findMenuItem(action.number))
            fail("the main form has no menu item " + std::to_string(action.number));
        if (action.kind == MainAction::Kind::MenuClick)
            form.chooseMenuItem(action.number);
        else
            form.highlightMenuItem(action.number);
        break;
    case MainAction::Kind::CloseBox:
        form.pressCloseBox();
        break;
    case MainAction::Kind::Expose:
        form.paintRequested();
        break;
    case MainAction::Kind::Elapse:
        break;
    }
}

void ScriptedPlatform::elapseTimers(int milliseconds) {
    // Each running timer gets the whole interval, then the timers tick one at a time: with a
    // period of 100 ms, waiting 250 ms gives two ticks and leaves 50 ms towards the next.
    for (auto& running : timers_)
        running.elapsedMs += milliseconds;
    bool fired = true;
    while (fired) {
        fired = false;
        for (auto& running : timers_) {
            // A timer with a period of zero or less never ticks, however long the wait.
            if (running.timer->periodMs() > 0 && running.elapsedMs >= running.timer->periodMs()) {
                running.elapsedMs -= running.timer->periodMs();
                Timer* timer = running.timer;
                note("timer tick");
                // The elapsed time is cut and the timer pointer kept before the tick, as the tick
                // may erase entries from timers_ and leave `running` dangling; the break then
                // starts a fresh scan.
                timer->tick(); // may stop timers: restart the scan
                fired = true;
                break;
            }
        }
    }
}

MessageResult ScriptedPlatform::showMessage(const MessageBox& box, const Form* owner) {
    const std::string what = "message box " + quoted(box.caption) + ": " + quoted(box.text) + " [" +
                             toString(box.buttons) + ", " + toString(box.icon) + "]";
    note(what + (owner ? " over " + owner->designerName() : std::string()));
    Entry entry = takeEntry(what);
    auto* script = std::get_if<MessageScript>(&entry);
    // The caption has to match; the text, buttons and icon are compared only when the script set
    // them.
    if (!script || script->caption() != box.caption)
        fail("the script expected " + entryDescription(entry) + ", but " + what + " came");
    if (script->text() && *script->text() != box.text)
        fail(what + ": the script expected the text " + quoted(*script->text()));
    if (script->buttons() && *script->buttons() != box.buttons)
        fail(what + ": the script expected the buttons " + toString(*script->buttons()));
    if (script->icon() && *script->icon() != box.icon)
        fail(what + ": the script expected the icon " + toString(*script->icon()));
    // The answer has to be one of the box's buttons; see offers.
    if (!offers(box.buttons, script->answer()))
        fail(what + ": the script presses " + toString(script->answer()) +
             ", which the box does not offer");
    // The watcher runs before the answer is returned, so the program's state is as it was while
    // the box was up.
    if (script->look())
        script->look()();
    note("  pressed " + toString(script->answer()));
    return script->answer();
}

std::optional<std::string> ScriptedPlatform::runFileDialog(const FileDialog& dialog,
                                                           const std::string& proposedName,
                                                           const Form* owner) {
    const std::string what = "file dialog " + quoted(dialog.title);
    note(what + " proposing " + quoted(proposedName) + " filters " +
         describeFilters(dialog.filters) + (owner ? " over " + owner->designerName() : ""));
    Entry entry = takeEntry(what);
    auto* script = std::get_if<FileScript>(&entry);
    if (!script || script->title() != dialog.title)
        fail("the script expected " + entryDescription(entry) + ", but " + what + " came");
    // The proposed name and the filters are compared only when the script set them; the filters
    // must match in the same order.
    if (script->proposedName() && *script->proposedName() != proposedName)
        fail(what + " proposes " + quoted(proposedName) + ", the script expected " +
             quoted(*script->proposedName()));
    if (script->filters() && *script->filters() != dialog.filters)
        fail(what + " offers " + describeFilters(dialog.filters) + ", the script expected " +
             describeFilters(*script->filters()));
    // The chosen path goes back exactly as scripted; nullopt stands for cancelling.
    note(script->chosen() ? "  chose " + quoted(*script->chosen()) : "  cancelled");
    return script->chosen();
}

std::optional<PrinterInfo> ScriptedPlatform::defaultPrinter() {
    note("default printer: " + (defaultPrinter_ ? quoted(defaultPrinter_->name) : "none"));
    return defaultPrinter_;
}

std::unique_ptr<Canvas> ScriptedPlatform::createBitmapCanvas(Size size) {
    auto canvas = std::make_unique<RecordingCanvas>(size);
    // Each copy drawn onto a bitmap is passed, with the source ops it holds, to the picture
    // watcher, if one is set.
    canvas->recording().setObserver([this](const DrawOp& op) {
        if (pictureWatcher_ && op.kind == DrawOp::Kind::Copy && op.source)
            pictureWatcher_(Picture::offscreenCopy, *op.source);
    });
    // bitmaps_ shares the recording, so it outlives the canvas handed to the program.
    bitmaps_.push_back(canvas->shared());
    return canvas;
}

std::unique_ptr<PrinterCanvas> ScriptedPlatform::createPrinterCanvas() {
    auto canvas = std::make_unique<RecordingPrinterCanvas>();
    const Recording& recording = canvas->recording();
    // The lambda holds a reference to the Recording, which the canvas and printers_ share, so it
    // stays valid as long as printers_ holds it.
    canvas->recording().setObserver([this, &recording](const DrawOp& op) {
        if (!pictureWatcher_ || op.kind != DrawOp::Kind::EndDocument)
            return;
        const std::vector<DrawOp>& ops = recording.ops();
        // Going back, start stops just past the last StartDocument and is then stepped onto it, so
        // the watcher gets that document from its StartDocument to this EndDocument; with no
        // StartDocument it gets the whole recording.
        auto start = ops.end();
        while (start != ops.begin() && (start - 1)->kind != DrawOp::Kind::StartDocument)
            --start;
        if (start != ops.begin())
            --start;
        pictureWatcher_(Picture::printedDocument, std::vector<DrawOp>(start, ops.end()));
    });
    printers_.push_back(canvas->shared());
    return canvas;
}

void ScriptedPlatform::timerStarted(Timer& timer) {
    // A started timer begins with no time elapsed.
    timers_.push_back({&timer, 0});
}

void ScriptedPlatform::timerStopped(Timer& timer) {
    // Every entry for this timer is removed, so a stopped timer gets no more ticks.
    std::erase_if(timers_, [&](const RunningTimer& running) { return running.timer == &timer; });
}

} // namespace qvp
