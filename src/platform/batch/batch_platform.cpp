/*
 * Runs the program's forms with no screen. Each modal form, yes/no question and file dialog is
 * answered from answers registered beforehand by designer name, caption or title, and a showing
 * with no answer stops the run with a BatchStop. Message boxes become single lines on the message
 * stream, and a progress bar is one rewritten line there, kept apart from them. FormUser is what
 * an answer acts through: it works the shown form's controls by name and stops the run on a
 * missing control, a wrong kind or a value the box would not take as given.
 */
#include "platform/batch/batch_platform.h"

#include "platform/controls.h"
#include "platform/form.h"

#include <algorithm>
#include <optional>

namespace qvp {
namespace {

std::string quoted(std::string_view text) {
    return "\"" + std::string(text) + "\"";
}

std::string describe(const Form& form) {
    return quoted(form.resource().caption) + " (" + form.designerName() + ")";
}

// Nothing is shown, so nothing drawn is kept.
template <class Surface> class Unseen : public Surface {
public:
    // Only the size is kept: size() reports it, and every drawing and copying call does nothing.
    explicit Unseen(Size size = {}) : size_(size) {}
    Size size() const override { return size_; }
    void setPen(const Pen&) override {}
    void setFont(std::string_view) override {}
    void drawLine(Point, Point) override {}
    void drawText(Point, std::string_view) override {}
    void fillBackground(const Rect&) override {}
    void copyFrom(const Canvas&, const Rect&) override {}

private:
    Size size_;
};
using UnseenCanvas = Unseen<Canvas>;

// A batch run prints nothing: no printer attaches.
class NoPrinterCanvas : public Unseen<PrinterCanvas> {
public:
    // Every call fails, so a caller that attaches or prints is told there is no printer.
    bool attach(const PrinterInfo&) override { return false; }
    bool isAttached() const override { return false; }
    bool startDocument(std::string_view) override { return false; }
    bool startPage() override { return false; }
    bool endPage() override { return false; }
    bool endDocument() override { return false; }
};

// A form's texts are Latin-1 and the command line's UTF-8: nothing, when the text holds a
// character that Latin-1 lacks or is no UTF-8.
std::optional<std::string> latin1Of(std::string_view utf8) {
    // Only two-byte sequences led by 0xC2 or 0xC3 with a continuation byte are taken, these being
    // code points 0x80 to 0xFF; any other high byte, or a lead at the end, gives nothing.
    std::string text;
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        if (c < 0x80) {
            text += static_cast<char>(c);
        } else if ((c == 0xc2 || c == 0xc3) && i + 1 < utf8.size() &&
                   (static_cast<unsigned char>(utf8[i + 1]) & 0xc0) == 0x80) {
            // The lead's low two bits go above the continuation's low six: C3 A9 gives (3 << 6) |
            // 0x29 = 0xE9.
            text += static_cast<char>(((c & 0x03) << 6) |
                                      (static_cast<unsigned char>(utf8[++i]) & 0x3f));
        } else {
            return std::nullopt;
        }
    }
    return text;
}

std::string trimmedRight(std::string_view line) {
    // A line of blanks alone comes back empty.
    const std::size_t end = line.find_last_not_of(" \t\r");
    return end == std::string_view::npos ? std::string() : std::string(line.substr(0, end + 1));
}

constexpr int progressWidth = 40;

} // namespace

// ---- FormUser

Control& FormUser::find(std::string_view name) {
    // BatchStop with 1 marks an answer that does not match the form; type uses 2 for a value the
    // box would not take as given.
    if (Control* control = form_.findControl(name))
        return *control;
    throw BatchStop(1, "the form " + describe(form_) + " has no control " + std::string(name));
}

const std::string& FormUser::text(std::string_view control) {
    return find(control).text();
}

void FormUser::type(std::string_view control, std::string_view text, std::string_view source) {
    // Only a text box that is not read-only can be typed into.
    auto* box = dynamic_cast<TextBox*>(&find(control));
    if (box == nullptr || box->resource().readOnly)
        throw BatchStop(1, "the form " + describe(form_) + " has no box " + std::string(control) +
                               " to type into");
    // A file name goes in as the file system's bytes.
    const std::optional<std::string> keys =
        box->resource().fileName ? std::optional<std::string>(text) : latin1Of(text);
    if (!keys)
        throw BatchStop(2, "the value " + quoted(text) + " of " + std::string(source) +
                               " holds a character that the box of " + describe(form_) +
                               " cannot hold (it takes Latin-1 characters)");
    // The typing result must equal the keys as a multi-line box stores them, CR dropped and LF
    // made CR LF, so "a\nb" expects "a\r\nb"; any other difference stops the run rather than leave
    // a changed value in the box.
    std::string typed = box->typing(*keys);
    std::string expected;
    for (char c : *keys) {
        if (box->resource().multiLine && c == '\r')
            continue;
        expected +=
            box->resource().multiLine && c == '\n' ? std::string("\r\n") : std::string(1, c);
    }
    if (typed != expected) {
        const int limit = box->resource().maxLength;
        throw BatchStop(
            2, "the value " + quoted(text) + " of " + std::string(source) +
                   " does not fit the box of " + describe(form_) +
                   (limit > 0 ? ", which takes at most " + std::to_string(limit) + " characters"
                              : std::string()) +
                   (box->resource().digitsOnly || !box->resource().mask.empty() ? " and only digits"
                                                                                : std::string()));
    }
    box->setText(std::move(typed));
}

void FormUser::click(std::string_view control) {
    form_.clickControl(find(control));
}

void FormUser::check(std::string_view control, bool state) {
    Control& found = find(control);
    bool current = false;
    if (const auto* box = dynamic_cast<const CheckBox*>(&found))
        current = box->checked();
    else if (const auto* option = dynamic_cast<const OptionButton*>(&found))
        current = option->checked();
    else
        throw BatchStop(1, std::string(control) + " of " + describe(form_) +
                               " is neither a check box nor an option button");
    // A checked option button is unchecked only by checking another, so asking to clear one
    // directly stops the run.
    if (current && !state && found.kind() == ControlKind::OptionButton)
        throw BatchStop(1, "an option button is unchecked by checking another, not " +
                               std::string(control) + " of " + describe(form_));
    // Clicked only on a change, so asking for the state a control already has does nothing.
    if (current != state)
        form_.clickControl(found);
}

void FormUser::select(std::string_view list, int index) {
    auto* box = dynamic_cast<ListBox*>(&find(list));
    // An index out of range, including -1 for a missing entry, stops the run.
    if (box == nullptr || index < 0 || index >= box->count())
        throw BatchStop(1, "the form " + describe(form_) + " has no entry " +
                               std::to_string(index) + " in " + std::string(list));
    box->select(index);
}

void FormUser::select(std::string_view list, std::string_view entry) {
    auto* box = dynamic_cast<ListBox*>(&find(list));
    if (box == nullptr)
        throw BatchStop(1, "the form " + describe(form_) + " has no list " + std::string(list));
    auto it = std::ranges::find(box->entries(), entry);
    // An entry not in the list becomes index -1, so the index overload stops the run with its
    // message.
    select(list, it == box->entries().end() ? -1 : static_cast<int>(it - box->entries().begin()));
}

void FormUser::menu(std::string_view itemText) {
    const MenuItemResource* item = form_.resource().findMenuItem(itemText);
    if (item == nullptr)
        throw BatchStop(1, "the form " + describe(form_) + " has no menu item " + quoted(itemText));
    form_.chooseMenuItem(item->id);
}

// ---- BatchPlatform

struct BatchPlatform::ShownForm : FormPeer, ControlPeer {
    // One peer serves the form and each of its controls; its canvas, sized from the form's
    // resource rectangle, is the only window state kept, so client and outer sizes are both its
    // size.
    ShownForm(BatchPlatform& owner, Form& form)
        : owner(owner), form(form),
          canvas(Size{form.resource().rect.width * 3 / 2, form.resource().rect.height * 13 / 8}) {}
    Canvas& windowCanvas() override { return canvas; }
    Size clientSize() const override { return canvas.size(); }
    Size outerSize() const override { return canvas.size(); }
    void repaintNow() override {}
    void controlRemoved(Control&) override {}
    void refresh(Control& control) override {
        // A refreshed progress bar is redrawn as the text bar; other controls need nothing.
        if (const auto* bar = dynamic_cast<const ProgressBar*>(&control))
            owner.drawProgress(bar->position());
    }

    BatchPlatform& owner;
    Form& form;
    UnseenCanvas canvas;
};

BatchPlatform::BatchPlatform(std::ostream& messages, bool showProgress)
    : messages_(messages), showProgress_(showProgress) {}

BatchPlatform::~BatchPlatform() {
    eraseProgress();
}

void BatchPlatform::answerForm(std::string designerName, FormAnswer answer) {
    // A form's answers are queued and used one per showing, in order; runModal falls back to the
    // every-showing answer once they are spent.
    forms_[std::move(designerName)].inTurn.push_back(std::move(answer));
}

void BatchPlatform::answerEveryShowing(std::string designerName, FormAnswer answer) {
    forms_[std::move(designerName)].everyShowing = std::move(answer);
}

void BatchPlatform::answerQuestion(std::string caption, MessageResult answer) {
    questions_.insert_or_assign(std::move(caption), answer);
}

void BatchPlatform::answerFileDialog(std::string title, std::string name) {
    fileNames_[std::move(title)].push_back(std::move(name));
}

void BatchPlatform::goOnAfterError(std::string text) {
    // Texts of stop-icon boxes that are written and then let the run go on instead of ending it.
    errorsToGoOnAfter_.insert(std::move(text));
}

void BatchPlatform::setSession(std::function<void(Form&)> session) {
    session_ = std::move(session);
}

bool BatchPlatform::formShown(std::string_view designerName) const {
    return formsShown_.contains(designerName);
}

std::string BatchPlatform::unaskedAnswers() const {
    // Forms and file dialogs with queued answers left unused, comma-separated; empty when every
    // one was used. An every-showing answer is never listed.
    std::string names;
    const auto add = [&names](const std::string& name) {
        names += (names.empty() ? "" : ", ") + name;
    };
    for (const auto& [name, answers] : forms_)
        if (!answers.inTurn.empty())
            add("the form " + name);
    for (const auto& [title, chosen] : fileNames_)
        if (!chosen.empty())
            add("the file dialog " + quoted(title));
    return names;
}

bool BatchPlatform::messageShown(std::string_view caption) const {
    return captionsShown_.contains(caption);
}

std::string BatchPlatform::messageLine(const MessageBox& box) {
    // Joins the text's lines, each trimmed both sides and blank ones dropped, after the caption:
    // caption "Error", text " Unable to open\n  file x \n\n" gives "Error: Unable to open file x".
    std::string text;
    std::string_view rest = box.text;
    for (;;) {
        const std::size_t end = rest.find('\n');
        const std::string line = trimmedRight(rest.substr(0, end));
        const std::size_t start = line.find_first_not_of(" \t");
        if (start != std::string::npos)
            text += (text.empty() ? "" : " ") + line.substr(start);
        if (end == std::string_view::npos)
            break;
        rest.remove_prefix(end + 1);
    }
    return box.caption.empty() ? text : box.caption + ": " + text;
}

void BatchPlatform::attachPeers(Form& form) {
    // shown_ owns the peer; the form and its controls only point at it.
    auto& shown = shown_.emplace_back(std::make_unique<ShownForm>(*this, form));
    form.attachPeer(shown.get());
    for (Control* control : form.controls())
        control->attachPeer(shown.get());
}

void BatchPlatform::detachPeers(Form& form) {
    // Every pointer to the peer is cleared before the erase destroys it.
    for (Control* control : form.controls())
        control->attachPeer(nullptr);
    form.attachPeer(nullptr);
    std::erase_if(shown_, [&](const auto& shown) { return &shown->form == &form; });
}

void BatchPlatform::runModal(Form& form) {
    // Recorded before the answer is looked up, so formShown is true even when the run then stops.
    formsShown_.insert(form.designerName());
    FormAnswer answer;
    if (auto it = forms_.find(form.designerName()); it != forms_.end()) {
        if (!it->second.inTurn.empty()) {
            answer = std::move(it->second.inTurn.front());
            it->second.inTurn.pop_front();
        } else {
            answer = it->second.everyShowing;
        }
    }
    // With the queue spent and no every-showing answer, or no answers for this form at all, the
    // run stops.
    if (!answer)
        throw BatchStop(1, "the step shows the form " + describe(form) +
                               " once more than the command line has answers for");
    attachPeers(form);
    // Detaches the peers however runModal leaves, including through a BatchStop thrown from the
    // answer.
    struct Detach {
        BatchPlatform& platform;
        Form& form;
        ~Detach() { platform.detachPeers(form); }
    } detach{*this, form};
    FormUser user(form);
    answer(user);
    if (!form.endRequested())
        throw BatchStop(1, "the form " + describe(form) + " is still open after its answer");
}

void BatchPlatform::showModeless(Form& form) {
    attachPeers(form);
    // The last modeless form shown becomes the one the session runs on.
    mainForm_ = &form;
}

void BatchPlatform::closeModeless(Form& form) {
    detachPeers(form);
    if (mainForm_ == &form)
        mainForm_ = nullptr;
}

void BatchPlatform::runMessageLoop() {
    // Runs the session once, on the main form, and returns; nothing runs without both.
    if (session_ && mainForm_ != nullptr)
        session_(*mainForm_);
}

MessageResult BatchPlatform::showMessage(const MessageBox& box, const Form*) {
    captionsShown_.insert(box.caption);
    std::string line = messageLine(box);
    switch (box.buttons) {
    case MessageButtons::Ok:
        writeLine(line);
        // A stop-icon box ends the run with 1 and no further text, its line being already written,
        // unless its text was registered with goOnAfterError.
        if (box.icon == MessageIcon::Stop && !errorsToGoOnAfter_.contains(box.text))
            throw BatchStop(1, "");
        return MessageResult::Ok;
    case MessageButtons::YesNo: {
        auto it = questions_.find(box.caption);
        if (it == questions_.end()) {
            writeLine(line);
            throw BatchStop(1, "the step asks " + quoted(box.caption) +
                                   ", which the command line has no answer for");
        }
        writeLine(line + " " + toString(it->second));
        return it->second;
    }
    case MessageButtons::RetryCancel:
    case MessageButtons::OkCancel:
        break;
    }
    // Retry would ask for another file, and no one is there to choose it.
    writeLine(line);
    throw BatchStop(1, "");
}

std::optional<std::string> BatchPlatform::runFileDialog(const FileDialog& dialog,
                                                        const std::string&, const Form*) {
    auto it = fileNames_.find(dialog.title);
    // File names for a title are used in the order given; none left stops the run.
    if (it == fileNames_.end() || it->second.empty())
        throw BatchStop(1, "the step asks for a file in the dialog " + quoted(dialog.title) +
                               ", which the command line has no name for");
    std::string name = std::move(it->second.front());
    it->second.pop_front();
    return name;
}

std::unique_ptr<Canvas> BatchPlatform::createBitmapCanvas(Size size) {
    return std::make_unique<UnseenCanvas>(size);
}

std::unique_ptr<PrinterCanvas> BatchPlatform::createPrinterCanvas() {
    return std::make_unique<NoPrinterCanvas>();
}

void BatchPlatform::writeLine(const std::string& line) {
    // The bar's position is kept, the bar erased, the line written and the bar redrawn where it
    // was, so each message stands on a line of its own; a position of 0 redraws nothing.
    const int progress = drawnProgress_;
    eraseProgress();
    messages_ << line << '\n';
    messages_.flush();
    drawProgress(progress);
}

void BatchPlatform::drawProgress(int position) {
    if (!showProgress_)
        return;
    // 0 or less erases the bar, and above 100 counts as 100.
    if (position <= 0) {
        eraseProgress();
        return;
    }
    position = std::min(position, 100);
    // At 55%, the 40-wide bar holds 55 * 40 / 100 = 22 '#' and 18 blanks.
    const int filled = position * progressWidth / 100;
    messages_ << "\rProgress [" << std::string(static_cast<std::size_t>(filled), '#')
              << std::string(static_cast<std::size_t>(progressWidth - filled), ' ') << "] "
              << position << "%";
    messages_.flush();
    // Kept so that writeLine can redraw the bar and eraseProgress knows one is drawn.
    drawnProgress_ = position;
}

void BatchPlatform::eraseProgress() {
    if (!showProgress_ || drawnProgress_ == 0)
        return;
    messages_ << "\r\x1b[K";
    messages_.flush();
    drawnProgress_ = 0;
}

} // namespace qvp
