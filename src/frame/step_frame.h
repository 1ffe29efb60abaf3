#pragma once

#include "frame/open_project.h"
#include "platform/dialogs.h"
#include "platform/form.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <typeindex>
#include <utility>
#include <vector>

// A file the user chose, open for reading.
struct ChosenFile {
    std::string name;
    ReadableFile file;
};

// What a step gets from the application frame: the main window as the owner of its dialogs,
// the message boxes and file dialogs kept with it, the progress bar, the off-screen copy and
// the printer set-up. Steps see only this; the main window implements it.
class StepFrame {
public:
    virtual ~StepFrame() = default;

    // The main window: the owner of every form and box a step shows.
    virtual qvp::Form& window() = 0;

    // The progress bar, 0 to 100; shown at once.
    virtual void setProgress(int position) = 0;
    virtual int progress() = 0;

    // Deletes the start-up banner if it is still there.
    virtual void removeBanner() = 0;

    // The window's picture into the off-screen copy, from which the window repaints, and the
    // window repainted from it at once, so that what was drawn is on the screen.
    virtual void copyWindowToOffscreen() = 0;

    // The dialog form of type F, made once and kept with the main window, so that its members
    // keep their values from one showing to the next and from step to step. F must be
    // default-constructible and derive from qvp::Form.
    template <class F> F& form() {
        std::unique_ptr<qvp::Form>& slot = forms_[std::type_index(typeid(F))];
        if (!slot)
            slot = std::make_unique<F>();
        return static_cast<F&>(*slot);
    }

    // The shared opening sequence of the steps that read an existing project: file dialog,
    // header check, header record, date and analysed checks, the copy into the program-wide
    // state and the item and option records. Nothing when the step has to end; its message
    // has then been shown.
    std::optional<OpenedProject> openProject(OpenProjectStep step);

    // Opens the file at name for reading. While it cannot be opened, inputErrorBox says so
    // under caption, with icon when one is given (the box keeps it for later uses), and offers
    // Retry, which asks newFileDialog for another file, and Cancel. Nothing on Cancel, or when
    // a name leads to something other than a file, whose message has then been shown, after
    // the step's hold, when one is given, has let go.
    std::optional<ChosenFile> openChosenFile(std::string name, const std::string& caption,
                                             std::optional<qvp::MessageIcon> icon = {},
                                             ProjectHold* hold = nullptr);

    // A project's response file opened with openChosenFile, in its "Data file error" box.
    std::optional<ChosenFile> openResponseFile(const std::string& fileName, ProjectHold& hold);

    // Holds the project of projectFile in hold, so that no other run of the program writes it
    // meanwhile (nor, for an exclusive hold, reads it). False, with its message shown, when
    // another run holds it, its lock file is not one this run can lock, or the step writes
    // beside projectFile and this user may not write its folder: the step then ends and
    // changes nothing, and hold (with any hold it is within) has let go before the message.
    // A project where no lock file can be made for other reasons is not held, and the step
    // goes on.
    bool holdProject(ProjectHold& hold, const std::string& projectFile,
                     ProjectHold::Access access = ProjectHold::Access::exclusive);

    // Whether name leads to something other than a file (a FIFO, a socket, a device or a
    // folder), which the program never reads, as it is looked at or as it is opened; its
    // message is then shown, after hold has let go, and the step ends. A name that leads
    // nowhere, or to a file this run cannot open, is left to the step's own message.
    bool refuseNotAFile(const std::string& name, ProjectHold& hold);

    // A file a reader read, open as it read it: its identity is taken from that open.
    using FileRead = std::pair<std::string, const ReadableFile*>;

    // Whether what a reader read of a project is all of one run: the project of each of
    // projectFiles was in one of this run's holds throughout, or else no other run is writing
    // the project now and each file read (its name and the open it was read through) is still
    // that file, unchanged. False, with the in-use message shown once holds have let go, when
    // another run changed it meanwhile.
    bool readOfOneRun(const std::vector<ProjectHold*>& holds,
                      const std::vector<std::string>& projectFiles,
                      const std::vector<FileRead>& filesRead);

    // The messages that end a step, in errorBox and finishedBox: hold lets go of every project
    // first, so that no other run is kept out while the box is open.
    void endWithError(ProjectHold& hold, const std::string& text);
    void endWithFinished(ProjectHold& hold, const std::string& text);

    // errorBox with this text; whether the step then ends is up to the step.
    void showError(const std::string& text);
    // finishedBox with this text.
    void showFinished(const std::string& text);

    // Attaches the printer canvas to the system's default printer unless that was done
    // earlier in the run; shows "Printer failure" in errorBox when there is none.
    bool attachDefaultPrinter();

    qvp::MessageBox inputErrorBox;
    qvp::MessageBox warningBox;
    qvp::MessageBox monotonicityBox;
    qvp::MessageBox negativeVarianceBox;
    qvp::MessageBox errorBox;
    qvp::MessageBox finishedBox;

    qvp::FileDialog newFileDialog;
    qvp::FileDialog analyzeFileDialog;
    qvp::FileDialog dispFileDialog;
    qvp::FileDialog compareFileDialog;
    qvp::FileDialog scoreFileDialog;

    qvp::PrintDialog printDialog;

private:
    std::map<std::type_index, std::unique_ptr<qvp::Form>> forms_;
};

// A step's whole run, from its menu command to its last message.
using StepDriver = std::function<void(StepFrame&)>;

// The steps the program is built with, one per menu command; a step left empty is a menu
// command that does nothing.
struct StepDrivers {
    StepDriver newStep;
    StepDriver editStep;
    StepDriver analyzeStep;
    StepDriver scoreStep;
    StepDriver displayStep;
    StepDriver plotFileStep;
    StepDriver compareStep;
    StepDriver settingsStep;
};
