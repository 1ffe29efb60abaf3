/*
 * Turns the message-box and dialog enums into display names and hands message boxes, file dialogs
 * and the default-printer question to the installed platform. FileDialog::run keeps the last
 * confirmed name, which is offered as the proposed name on the next showing, and startFolder picks
 * the folder the dialog opens in.
 */
#include "platform/dialogs.h"

#include "platform/platform.h"

#include <cstdlib>
#include <filesystem>

namespace qvp {

std::string toString(MessageButtons buttons) {
    switch (buttons) {
    case MessageButtons::Ok:
        return "OK";
    case MessageButtons::OkCancel:
        return "OK/Cancel";
    case MessageButtons::RetryCancel:
        return "Retry/Cancel";
    case MessageButtons::YesNo:
        return "Yes/No";
    }
    // Reached only for a value cast from outside the enumerators, since every enumerator returns
    // above.
    return "?";
}

std::string toString(MessageIcon icon) {
    switch (icon) {
    case MessageIcon::Information:
        return "information";
    case MessageIcon::Stop:
        return "stop";
    case MessageIcon::Exclamation:
        return "exclamation";
    }
    return "?";
}

std::string toString(MessageResult result) {
    switch (result) {
    case MessageResult::Ok:
        return "OK";
    case MessageResult::Cancel:
        return "Cancel";
    case MessageResult::Retry:
        return "Retry";
    case MessageResult::Yes:
        return "Yes";
    case MessageResult::No:
        return "No";
    }
    return "?";
}

MessageResult MessageBox::show(const Form* owner) const {
    return platform().showMessage(*this, owner);
}

bool FileDialog::run(const Form* owner) {
    // The name held so far goes in as the proposed name; on Cancel the platform gives nothing back
    // and chosenName_ stays as it was.
    auto chosen = platform().runFileDialog(*this, chosenName_, owner);
    if (!chosen)
        return false;
    chosenName_ = std::move(*chosen);
    return true;
}

std::string FileDialog::startFolder(const std::string& proposedName) const {
    namespace fs = std::filesystem;
    // The error_code overload makes is_directory give false instead of throwing for a path it
    // cannot inspect.
    std::error_code error;
    const fs::path proposedFolder = fs::path(proposedName).parent_path();
    // The proposed name's folder wins over initialFolder, and empty paths are skipped: for
    // "data/run.qv" the dialog opens in "data" when that folder exists.
    for (const fs::path& folder : {proposedFolder, fs::path(initialFolder)})
        if (!folder.empty() && fs::is_directory(folder, error))
            return folder.string();
    // HOME unset or not a folder falls back to the root.
    const char* home = std::getenv("HOME");
    return home != nullptr && fs::is_directory(home, error) ? std::string(home) : "/";
}

std::optional<PrinterInfo> PrintDialog::defaultPrinter() const {
    return platform().defaultPrinter();
}

} // namespace qvp
