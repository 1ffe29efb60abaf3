#pragma once

#include "platform/canvas.h"

#include <optional>
#include <string>
#include <vector>

namespace qvp {

class Form;

enum class MessageButtons { Ok, OkCancel, RetryCancel, YesNo };
enum class MessageIcon { Information, Stop, Exclamation };
enum class MessageResult { Ok, Cancel, Retry, Yes, No };

std::string toString(MessageButtons buttons);
std::string toString(MessageIcon icon);
std::string toString(MessageResult result);

// A box keeps what it was last given; a new one has the information icon and OK.
// Its text and caption are UTF-8, the encoding of the file names they show, so that a file name
// goes in as it is; a text of the forms (Latin-1) would go in converted.
class MessageBox {
public:
    std::string text{}; // lines joined with "\n"
    std::string caption{};
    MessageButtons buttons = MessageButtons::Ok;
    MessageIcon icon = MessageIcon::Information;

    // Modal to `owner`; the button pressed.
    MessageResult show(const Form* owner = nullptr) const;
};

struct FileFilter {
    std::string description{}; // "Quorvane98 .qv files (*.qv)"
    std::string pattern{};     // "*.qv"
    friend bool operator==(const FileFilter&, const FileFilter&) = default;
};

// An open-file dialog with single selection. Cancel leaves chosenName as it was: the proposed
// name, or the name last chosen. Names and folders are file names, the bytes the file system
// holds; the title, the OK caption and the filters are texts.
class FileDialog {
public:
    std::string title{};
    std::string okCaption = "OK";
    std::string initialFolder{};
    bool mustExist = true; // only an existing file in an existing folder
    std::vector<FileFilter> filters{};

    void setProposedName(std::string name) { chosenName_ = std::move(name); }
    const std::string& chosenName() const { return chosenName_; }
    // True when the user confirmed a name.
    bool run(const Form* owner = nullptr);
    // The folder the dialog opens in: that of the proposed name when it exists, else the initial
    // folder when it exists, else the user's home folder (a new user has no project folder yet).
    std::string startFolder(const std::string& proposedName) const;

private:
    std::string chosenName_;
};

// The print dialog in its return-the-default mode: shows nothing.
class PrintDialog {
public:
    std::string title{};
    // The system's default printer, or nothing when there is none.
    std::optional<PrinterInfo> defaultPrinter() const;
};

} // namespace qvp
