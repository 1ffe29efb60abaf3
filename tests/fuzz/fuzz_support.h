#pragma once

#include "platform/form.h"
#include "platform/scripted/scripted_platform.h"

#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <string_view>

// What the fuzz targets share: a work folder of the process and a window system that answers
// every dialog as a user who wants to go on.

// A folder of the process's own under /tmp, made on first use and removed at exit.
inline const std::string& fuzzFolder() {
    struct Folder {
        Folder() {
            char pattern[] = "/tmp/qvfuzzXXXXXX";
            const char* made = ::mkdtemp(pattern);
            if (made == nullptr)
                throw std::runtime_error("no folder for the fuzz target");
            path = made;
        }
        ~Folder() {
            std::error_code ignored;
            std::filesystem::remove_all(path, ignored);
        }
        std::string path;
    };
    static const Folder folder;
    return folder.path;
}

inline void writeFuzzFile(const std::string& fileName, std::string_view bytes) {
    std::ofstream out(fileName, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Answers every modal run as it comes: a file dialog with the given file, a message box with the
// button that goes on (Yes, else OK, else Cancel), a form with its close box, which ends it
// with the values it opened with.
class AnsweringPlatform : public qvp::ScriptedPlatform {
public:
    explicit AnsweringPlatform(std::string fileName) : fileName_(std::move(fileName)) {}

    void runModal(qvp::Form& form) override {
        expectForm(form.designerName()).closeBox();
        ScriptedPlatform::runModal(form);
    }
    qvp::MessageResult showMessage(const qvp::MessageBox& box, const qvp::Form* owner) override {
        using qvp::MessageButtons;
        using qvp::MessageResult;
        MessageResult answer = MessageResult::Ok;
        if (box.buttons == MessageButtons::YesNo)
            answer = MessageResult::Yes;
        else if (box.buttons == MessageButtons::RetryCancel)
            answer = MessageResult::Cancel;
        expectMessage(box.caption).press(answer);
        return ScriptedPlatform::showMessage(box, owner);
    }
    std::optional<std::string> runFileDialog(const qvp::FileDialog& dialog,
                                             const std::string& proposedName,
                                             const qvp::Form* owner) override {
        expectFileDialog(dialog.title).choose(fileName_);
        return ScriptedPlatform::runFileDialog(dialog, proposedName, owner);
    }

private:
    std::string fileName_;
};
