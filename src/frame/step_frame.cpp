#include "frame/step_frame.h"

#include "frame/frame_state.h"
#include "project/readable_file.h"
#include "project/state.h"

#include <algorithm>

std::optional<ChosenFile> StepFrame::openChosenFile(std::string name, const std::string& caption,
                                                    std::optional<qvp::MessageIcon> icon,
                                                    ProjectHold* hold) {
    for (;;) {
        ReadableFile file(name);
        if (file.isOpen())
            return ChosenFile{std::move(name), std::move(file)};
        if (const std::string message = notAFileMessage(name, file.kind()); !message.empty()) {
            if (hold != nullptr)
                hold->releaseAll();
            showError(message);
            return std::nullopt;
        }
        inputErrorBox.text = "Unable to open file " + name;
        inputErrorBox.caption = caption;
        if (icon)
            inputErrorBox.icon = *icon;
        inputErrorBox.buttons = qvp::MessageButtons::RetryCancel;
        if (inputErrorBox.show(&window()) != qvp::MessageResult::Retry ||
            !newFileDialog.run(&window()))
            return std::nullopt;
        name = newFileDialog.chosenName();
    }
}

std::optional<ChosenFile> StepFrame::openResponseFile(const std::string& fileName,
                                                      ProjectHold& hold) {
    return openChosenFile(fileName, "Data file error", qvp::MessageIcon::Stop, &hold);
}

bool StepFrame::refuseNotAFile(const std::string& name, ProjectHold& hold) {
    // Opened as a read opens it, so that what has taken the name between the look and the open
    // is named too, not left to the step's message for a file it cannot open.
    const std::string message = notAFileMessage(name, ReadableFile(name).kind());
    if (message.empty())
        return false;
    endWithError(hold, message);
    return true;
}

bool StepFrame::readOfOneRun(const std::vector<ProjectHold*>& holds,
                             const std::vector<std::string>& projectFiles,
                             const std::vector<FileRead>& filesRead) {
    const auto held = [&holds](const std::string& name) {
        return std::any_of(holds.begin(), holds.end(),
                           [&name](const ProjectHold* hold) { return hold->has(name); });
    };
    if (std::all_of(projectFiles.begin(), projectFiles.end(), held))
        return true;
    // A writer holds the project from before it puts its first file in place until after its
    // last. Looked for first: one that does not hold it now has put all its files in place
    // before this look, and any later one has not yet begun; the files' identities, looked at
    // after, then tell whether any was put in place since the reads. A name this run holds
    // is one no writer holds, and a second lock of its own on it would be refused.
    ProjectHold writersOut;
    const bool writing =
        std::any_of(projectFiles.begin(), projectFiles.end(), [&](const std::string& name) {
            return !held(name) &&
                   writersOut.hold(name, ProjectHold::Access::shared) == ProjectHold::Result::inUse;
        });
    writersOut.release();
    const bool unchanged =
        !writing && std::all_of(filesRead.begin(), filesRead.end(), [](const FileRead& read) {
            return identityAt(read.first) == read.second->identity();
        });
    if (unchanged)
        return true;
    for (ProjectHold* hold : holds)
        hold->releaseAll();
    showError(openMessages::projectInUse(projectFiles.front()));
    return false;
}

void StepFrame::showError(const std::string& text) {
    errorBox.text = text;
    errorBox.show(&window());
}

bool StepFrame::holdProject(ProjectHold& hold, const std::string& projectFile,
                            ProjectHold::Access access) {
    using Result = ProjectHold::Result;
    const auto refuse = [&](const std::string& message) {
        endWithError(hold, message);
        return false;
    };
    switch (hold.hold(projectFile, access)) {
    case Result::held:
    case Result::notLocked:
        return true;
    case Result::inUse:
        return refuse(openMessages::projectInUse(projectFile));
    case Result::notALockFile:
        return refuse(openMessages::notALockFile(hold.refusedLockFile()));
    case Result::folderReadOnly:
        return refuse(openMessages::folderReadOnly(folderOf(hold.refusedLockFile())));
    case Result::cannotLock:
        break;
    }
    return refuse(openMessages::lockFileRefused(hold.refusedLockFile()));
}

void StepFrame::showFinished(const std::string& text) {
    finishedBox.text = text;
    finishedBox.show(&window());
}

void StepFrame::endWithError(ProjectHold& hold, const std::string& text) {
    hold.releaseAll();
    showError(text);
}

void StepFrame::endWithFinished(ProjectHold& hold, const std::string& text) {
    hold.releaseAll();
    showFinished(text);
}

bool StepFrame::attachDefaultPrinter() {
    ProgramState& state = programState();
    if (state.printerReady)
        return true;
    std::optional<qvp::PrinterInfo> printer = printDialog.defaultPrinter();
    FrameState& frame = frameState();
    if (printer && frame.printerCanvas && frame.printerCanvas->attach(*printer)) {
        state.printerReady = true;
        return true;
    }
    showError("Printer failure");
    return false;
}
