/*
 * Reads a player script line by line and turns each entry into expectations and actions queued on
 * a ScriptedPlatform. Reader splits each line into tokens, honouring double quotes with backslash
 * escapes and replacing $NAME with the given variables; mainEntry then dispatches on the first
 * word. File and message entries read keyword and value pairs from the rest of their line, while a
 * form entry reads the following lines up to end. The first error throws UserScriptError prefixed
 * with the source name and the current line number, and the line number, tokens and read position
 * are state that nextLine resets and take advances.
 */
#include "user_script.h"

#include "app/quorvane_main.h"

#include <charconv>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <vector>

namespace {

// Writes each picture the window shows when it is copied to the off-screen picture (those
// that draw anything) and each printed document as a text file of its drawing calls,
// window-001.txt, ... and printer-001.txt, ... in the folder.
qvp::ScriptedPlatform::PictureWatcher pictureWriter(const std::string& folder) {
    struct Counts {
        int window = 0;
        int printer = 0;
    };
    // The counts sit behind a shared pointer, so every copy of the returned watcher continues one
    // numbering.
    auto counts = std::make_shared<Counts>();
    return [folder, counts](qvp::ScriptedPlatform::Picture picture,
                            const std::vector<qvp::DrawOp>& ops) {
        const bool printed = picture == qvp::ScriptedPlatform::Picture::printedDocument;
        // Window pictures that draw nothing are skipped and use up no number; printed documents
        // are written even when empty.
        if (!printed && !qvp::drawsAnything(ops))
            return;
        int& count = printed ? counts->printer : counts->window;
        char name[32];
        // The count is raised before use, so numbering starts at 1: the third printed document
        // becomes printer-003.txt.
        std::snprintf(name, sizeof name, "%s-%03d.txt", printed ? "printer" : "window", ++count);
        // The folder is made at the first picture written, so a pictures line that never sees a
        // picture creates nothing.
        std::filesystem::create_directories(folder);
        const std::string path = folder + "/" + name;
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << qvp::describePicture(ops);
        // Checked after writing, so a folder or file that cannot be written stops the run with an
        // exception naming the path.
        if (!out)
            throw std::runtime_error("cannot write the picture file " + path);
    };
}

// quoted keeps whether the token stood in quotes, so select and menu treat a quoted "3" as text
// rather than as an index or id.
struct Token {
    std::string text;
    bool quoted = false;
};

// Holds references to the stream, the variables and the platform, so all three must outlive
// readAll.
class Reader {
public:
    Reader(std::istream& in, std::string sourceName,
           const std::map<std::string, std::string>& variables, qvp::ScriptedPlatform& ui)
        : in_(in), sourceName_(std::move(sourceName)), variables_(variables), ui_(ui) {}

    void readAll() {
        // Blank lines and lines that start with # yield no tokens and are skipped, but they still
        // count toward the line number.
        while (nextLine()) {
            if (tokens_.empty())
                continue;
            mainEntry();
        }
    }

private:
    [[noreturn]] void fail(const std::string& message) const {
        // lineNumber_ is the number of the line last read, so errors point at the line being
        // parsed.
        throw UserScriptError(sourceName_ + ":" + std::to_string(lineNumber_) + ": " + message);
    }

    bool nextLine() {
        std::string line;
        if (!std::getline(in_, line))
            return false;
        ++lineNumber_;
        // Drops a trailing carriage return, so a script with CRLF line ends reads like one with LF
        // ends.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        tokens_ = split(line);
        next_ = 0;
        return true;
    }

    // A name is the run of letters, digits and underscores after '$': with WORK set to /w,
    // "$WORK/q.qv" becomes "/w/q.qv". A '$' with no name after it, or an undefined name, fails,
    // and quoted text has no way to hold a literal '$', because quoted tokens are expanded too.
    std::string expand(const std::string& text) const {
        std::string out;
        for (std::size_t i = 0; i < text.size(); ++i) {
            if (text[i] != '$') {
                out += text[i];
                continue;
            }
            std::size_t end = i + 1;
            while (end < text.size() &&
                   (std::isalnum(static_cast<unsigned char>(text[end])) || text[end] == '_'))
                ++end;
            std::string name = text.substr(i + 1, end - i - 1);
            auto it = variables_.find(name);
            if (name.empty() || it == variables_.end())
                fail("unknown variable $" + name);
            out += it->second;
            // Set to end - 1 because the loop's ++i then lands on the first character after the
            // name.
            i = end - 1;
        }
        return out;
    }

    std::vector<Token> split(const std::string& line) const {
        std::vector<Token> found;
        std::size_t i = 0;
        while (i < line.size()) {
            char c = line[i];
            if (c == ' ' || c == '\t') {
                ++i;
                continue;
            }
            // '#' starts a comment only as the first token of a line; later on the line it is
            // ordinary text.
            if (c == '#' && found.empty())
                break;
            Token token;
            if (c == '"') {
                token.quoted = true;
                ++i;
                bool closed = false;
                while (i < line.size()) {
                    char q = line[i++];
                    if (q == '"') {
                        closed = true;
                        break;
                    }
                    if (q == '\\' && i < line.size()) {
                        char escaped = line[i++];
                        token.text += escaped == 'n' ? '\n' : escaped == 't' ? '\t' : escaped;
                        continue;
                    }
                    token.text += q;
                }
                if (!closed)
                    fail("a quoted text is not closed");
            } else {
                // An unquoted token runs to the next space or tab, and any quotes inside it are
                // kept literally.
                while (i < line.size() && line[i] != ' ' && line[i] != '\t')
                    token.text += line[i++];
            }
            // Expansion comes after unquoting, so a variable's value is never split or unescaped.
            token.text = expand(token.text);
            found.push_back(std::move(token));
        }
        return found;
    }

    bool atEnd() const { return next_ >= tokens_.size(); }
    // Fails with "missing <what>" when the line has no tokens left; otherwise it returns the next
    // token and moves past it.
    const Token& take(const char* what) {
        if (atEnd())
            fail("missing " + std::string(what));
        return tokens_[next_++];
    }
    std::string word(const char* what) { return take(what).text; }
    // from_chars must use up the whole word and the value must fit an int, so "12ms" fails, while
    // a leading minus, as in "-5", is accepted.
    int number(const char* what) {
        std::string text = word(what);
        int value = 0;
        auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
        if (error != std::errc() || end != text.data() + text.size())
            fail(std::string(what) + " must be a number, not \"" + text + "\"");
        return value;
    }
    // Only lowercase on and off are accepted.
    bool onOff(const char* what) {
        std::string text = word(what);
        if (text == "on")
            return true;
        if (text == "off")
            return false;
        fail(std::string(what) + " must be on or off, not \"" + text + "\"");
    }
    void endOfLine() {
        if (!atEnd())
            fail("unexpected \"" + tokens_[next_].text + "\" at the end of the line");
    }

    // Digits only, with no sign; an empty text does not count as a number.
    static bool isNumber(const std::string& text) {
        return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
    }

    // A main-menu item by id or by its text without the '&' marks.
    int mainMenuItem(const std::string& name) const {
        // An all-digit name is used directly as the id, without checking that the menu has such an
        // item.
        if (isNumber(name))
            return std::stoi(name);
        // A depth-first walk on an explicit stack; only leaf items, those with no sub-items, can
        // match, so a submenu's own title is reported as no item. Later siblings are popped first,
        // so when two leaves share a text, the first met in this order wins.
        std::vector<const qvp::MenuItemResource*> pending;
        for (const auto& item : quorvaneMainResource().menu)
            pending.push_back(&item);
        while (!pending.empty()) {
            const qvp::MenuItemResource* item = pending.back();
            pending.pop_back();
            std::string plain;
            for (char c : item->text)
                if (c != '&')
                    plain += c;
            if (plain == name && item->items.empty())
                return item->id;
            for (const auto& child : item->items)
                pending.push_back(&child);
        }
        fail("the main menu has no item \"" + name + "\"");
    }

    // The file, message and form entries return early because they read the rest of their line, or
    // further lines, themselves; every other command must end right after its argument.
    void mainEntry() {
        std::string command = word("command");
        if (command == "menu") {
            ui_.clickMenu(mainMenuItem(word("menu item")));
        } else if (command == "highlight") {
            ui_.highlightMenu(mainMenuItem(word("menu item")));
        } else if (command == "wait") {
            ui_.elapse(number("milliseconds"));
        } else if (command == "expose") {
            ui_.exposeMainForm();
        } else if (command == "close") {
            ui_.closeMainForm();
        } else if (command == "printer") {
            ui_.setDefaultPrinter(qvp::PrinterInfo{word("printer name")});
        } else if (command == "pictures") {
            ui_.watchPictures(pictureWriter(word("folder")));
        } else if (command == "file") {
            fileEntry();
            return;
        } else if (command == "message") {
            messageEntry();
            return;
        } else if (command == "form") {
            formEntry();
            return;
        } else {
            fail("unknown command \"" + command + "\"");
        }
        endOfLine();
    }

    void fileEntry() {
        // Keywords may come in any order, but exactly one of choose or cancel is allowed; a second
        // one fails as an unexpected word.
        qvp::FileScript& script = ui_.expectFileDialog(word("file dialog title"));
        std::vector<qvp::FileFilter> filters;
        bool answered = false;
        while (!atEnd()) {
            std::string key = word("keyword");
            if (key == "proposed") {
                script.expectProposedName(word("proposed name"));
            } else if (key == "filter") {
                std::string description = word("filter description");
                filters.push_back({description, word("filter pattern")});
            } else if (key == "choose" && !answered) {
                script.choose(word("file name"));
                answered = true;
            } else if (key == "cancel" && !answered) {
                script.cancel();
                answered = true;
            } else {
                fail("unexpected \"" + key + "\" in a file line");
            }
        }
        if (!answered)
            fail("a file line ends with choose <name> or cancel");
        // The filters are handed over in a single call, in the order written, and only when the
        // line has at least one filter.
        if (!filters.empty())
            script.expectFilters(filters);
    }

    static std::optional<qvp::MessageButtons> buttonsNamed(const std::string& name) {
        using qvp::MessageButtons;
        // Compares against the library's names with '/' removed, so a script writes the OK/Cancel
        // buttons as OKCancel.
        for (MessageButtons buttons : {MessageButtons::Ok, MessageButtons::OkCancel,
                                       MessageButtons::RetryCancel, MessageButtons::YesNo})
            if (compact(qvp::toString(buttons)) == name)
                return buttons;
        return std::nullopt;
    }
    static std::optional<qvp::MessageIcon> iconNamed(const std::string& name) {
        using qvp::MessageIcon;
        for (MessageIcon icon :
             {MessageIcon::Information, MessageIcon::Stop, MessageIcon::Exclamation})
            if (qvp::toString(icon) == name)
                return icon;
        return std::nullopt;
    }
    static std::optional<qvp::MessageResult> resultNamed(const std::string& name) {
        using qvp::MessageResult;
        for (MessageResult result : {MessageResult::Ok, MessageResult::Cancel, MessageResult::Retry,
                                     MessageResult::Yes, MessageResult::No})
            if (qvp::toString(result) == name)
                return result;
        return std::nullopt;
    }
    // "OK/Cancel" is written OKCancel in scripts.
    static std::string compact(const std::string& name) {
        std::string out;
        for (char c : name)
            if (c != '/')
                out += c;
        return out;
    }

    void messageEntry() {
        // Every keyword is optional and may come in any order; unlike a file line, a message line
        // needs no press to be complete.
        qvp::MessageScript& script = ui_.expectMessage(word("message caption"));
        while (!atEnd()) {
            std::string key = word("keyword");
            if (key == "text") {
                script.expectText(word("message text"));
            } else if (key == "buttons") {
                std::string name = word("buttons");
                auto buttons = buttonsNamed(name);
                if (!buttons)
                    fail("buttons are OK, OKCancel, RetryCancel or YesNo, not \"" + name + "\"");
                script.expectButtons(*buttons);
            } else if (key == "icon") {
                std::string name = word("icon");
                auto icon = iconNamed(name);
                if (!icon)
                    fail("icons are information, stop or exclamation, not \"" + name + "\"");
                script.expectIcon(*icon);
            } else if (key == "press") {
                std::string name = word("button");
                auto result = resultNamed(name);
                if (!result)
                    fail("buttons to press are OK, Cancel, Retry, Yes or No, not \"" + name + "\"");
                script.press(*result);
            } else {
                fail("unexpected \"" + key + "\" in a message line");
            }
        }
    }

    void formEntry() {
        // The form line holds only the form name; each following line holds one action, until a
        // line that starts with end.
        qvp::FormScript& script = ui_.expectForm(word("form name"));
        endOfLine();
        const int opened = lineNumber_;
        while (nextLine()) {
            if (tokens_.empty())
                continue;
            std::string action = word("action");
            if (action == "end") {
                endOfLine();
                return;
            }
            formAction(script, action);
            endOfLine();
        }
        // When the input ends before end, the line number goes back to the form line, so the error
        // points at the form that was left open.
        lineNumber_ = opened;
        fail("the form has no end line");
    }

    void formAction(qvp::FormScript& script, const std::string& action) {
        if (action == "type") {
            std::string control = word("control");
            script.type(control, word("text"));
        } else if (action == "click") {
            script.click(word("control"));
        } else if (action == "check") {
            std::string control = word("control");
            script.check(control, onOff("state"));
        } else if (action == "choose") {
            script.choose(word("option button"));
        } else if (action == "select") {
            std::string list = word("list box");
            const Token& entry = take("entry");
            // An unquoted all-digit entry selects by index; anything else, including quoted
            // digits, selects the entry with that text.
            if (!entry.quoted && isNumber(entry.text))
                script.select(list, std::stoi(entry.text));
            else
                script.select(list, entry.text);
        } else if (action == "menu") {
            const Token& item = take("menu item");
            if (!item.quoted && isNumber(item.text))
                script.menu(std::stoi(item.text));
            else
                script.menu(item.text);
        } else if (action == "enter") {
            script.enter();
        } else if (action == "escape") {
            script.escape();
        } else if (action == "helpkey") {
            script.helpKey();
        } else if (action == "closebox") {
            script.closeBox();
        } else if (action == "expect-text") {
            std::string control = word("control");
            script.expectText(control, word("text"));
        } else if (action == "expect-checked") {
            std::string control = word("control");
            script.expectChecked(control, onOff("state"));
        } else if (action == "expect-selected") {
            std::string list = word("list box");
            script.expectSelected(list, number("entry index"));
        } else if (action == "expect-entries") {
            std::string list = word("list box");
            std::vector<std::string> entries;
            // Takes every remaining token on the line, so an expect-entries line with no entries
            // expects an empty list.
            while (!atEnd())
                entries.push_back(word("entry"));
            script.expectEntries(list, entries);
        } else {
            fail("unknown form action \"" + action + "\"");
        }
    }

    std::istream& in_;
    std::string sourceName_;
    const std::map<std::string, std::string>& variables_;
    qvp::ScriptedPlatform& ui_;
    // The tokens of the current line; next_ is the index of the next one to take.
    std::vector<Token> tokens_;
    std::size_t next_ = 0;
    // Counts every line read, blank lines included, starting from 1 at the first line.
    int lineNumber_ = 0;
};

} // namespace

void loadUserScript(std::istream& script, const std::string& sourceName,
                    const std::map<std::string, std::string>& variables,
                    qvp::ScriptedPlatform& ui) {
    // A fresh Reader makes one pass over the stream; entries queued before a failing line stay
    // queued on ui when the error propagates.
    Reader(script, sourceName, variables, ui).readAll();
}
