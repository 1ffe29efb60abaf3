/*
 * Runs one batch command through the interactive program. Each command's answer function checks
 * its options and registers the answers its step will need: file dialogs, forms and question
 * boxes, in the order the step shows them. runBatchCommand looks the command up in a table of
 * CommandRun entries and registers those answers. It then gives the platform a session that opens
 * the step from the main menu, or runs the export step directly. Finally it runs the program and
 * judges the result by whether the step reached its end and used every answer given.
 */
#include "app/batch/batch_run.h"

#include "app/application.h"
#include "app/program/program_steps.h"
#include "app/quorvane_main.h"
#include "estimation/steps/estimation_steps.h"
#include "frame/frame_state.h"
#include "platform/batch/batch_platform.h"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <sstream>

namespace {

using qvp::BatchPlatform;
using qvp::FormUser;

// A command line whose options do not fit together.
struct OptionsRefused {
    // runBatchCommand prints this after the program prefix and returns 2, before the program
    // starts.
    std::string message;
};

// A file named on the command line as a file dialog gives it: absolute, without "." or "..".
std::string dialogName(const std::string& name) {
    // lexically_normal drops "." and ".." without touching the disk, so "./data/../t.dat" becomes
    // the absolute path of t.dat in the current directory.
    return std::filesystem::absolute(name).lexically_normal().string();
}

// What a step does when the command line gave it a value, typed into its box.
void typeGiven(FormUser& user, const BatchCommand& command, const char* option,
               const char* control) {
    // An option left off the command line types nothing, so the box keeps the value the form
    // proposes.
    if (const auto value = command.value(option))
        user.type(control, *value, option);
}

// The numbers of a list separated by commas or blanks.
std::vector<std::string> listEntries(const std::string& list) {
    std::string blanks = list;
    // Commas become blanks so the extraction below splits on either: "3, 5 7" gives 3, 5 and 7,
    // and an empty list gives no entries.
    std::ranges::replace(blanks, ',', ' ');
    std::istringstream words(blanks);
    std::vector<std::string> entries;
    for (std::string word; words >> word;)
        entries.push_back(word);
    return entries;
}

// The checks come first so a refused command line throws before any answer is registered; the
// selection form is answered only when items are selected.
void answerNew(BatchPlatform& ui, const BatchCommand& command) {
    if (command.flag("--label-chars") && !command.flag("--items"))
        throw OptionsRefused{"--label-chars needs --items: without it both counts are read from "
                             "the raw file's first line"};
    // An absent option reads as "", so selection is empty both when the option is missing and when
    // it has no numbers; the next check tells those apart.
    const std::vector<std::string> selection =
        listEntries(command.value("--selection-items").value_or(""));
    if (command.flag("--selection-items") && selection.empty())
        throw OptionsRefused{"--selection-items needs the numbers of the items"};
    if (command.flag("--work-files") && selection.empty())
        throw OptionsRefused{"--work-files needs --selection-items: the form that takes it comes "
                             "only with selection items"};

    // files.front() is the raw file, so this command needs at least one file.
    ui.answerFileDialog("NewFile", dialogName(command.files.front()));
    ui.answerForm("NewFileDialog1", [&command](FormUser& user) {
        typeGiven(user, command, "--title", "TitleText1");
        typeGiven(user, command, "--second-title", "TitleText2");
        typeGiven(user, command, "--score-label", "LabelText");
        if (command.flag("--scale"))
            user.check("SCOption", true);
        user.click("cb_OK");
    });
    // selection is copied because the lambda runs later, during the program's run; command is
    // captured by reference and must outlive that run.
    ui.answerForm("NewFileDialog2", [&command, selection](FormUser& user) {
        if (command.flag("--items")) {
            user.check("ItemCheck", false);
            typeGiven(user, command, "--items", "ItemText");
            typeGiven(user, command, "--label-chars", "LabelText");
        }
        typeGiven(user, command, "--lines-per-subject", "NlinesText");
        typeGiven(user, command, "--omit", "OmitText");
        // Checked exactly when numbers were given, which is when SelectForm is answered below.
        user.check("SelectionBox", !selection.empty());
        user.click("OK");
    });
    if (selection.empty())
        return;
    ui.answerForm("SelectForm", [&command, selection](FormUser& user) {
        std::string indices;
        for (const std::string& entry : selection)
            indices += (indices.empty() ? "" : " ") + entry;
        // With --selection-items "3,5,7" this types 3 here and "3 5 7" in SelectIndexText.
        user.type("NselectBox", std::to_string(selection.size()), "--selection-items");
        user.type("SelectIndexText", indices, "--selection-items");
        if (const auto stem = command.value("--work-files"))
            user.type("SelectStemText", dialogName(*stem), "--work-files");
        user.click("cb_OK");
    });
}

void answerAnalyze(BatchPlatform& ui, const BatchCommand& command) {
    ui.answerFileDialog("AnalyzeFile", dialogName(command.files.front()));
    ui.answerForm("AnalyseForm", [&command](FormUser& user) {
        typeGiven(user, command, "--display-values", "NvalBox");
        typeGiven(user, command, "--smoothing", "HBox");
        typeGiven(user, command, "--lower", "SNLowerLimit");
        typeGiven(user, command, "--upper", "SNUpperLimit");
        // The three boxes are always set, to whether the flag is present, so an absent flag clears
        // a box the form had checked.
        user.check("InputCheck", command.flag("--input-scores"));
        user.check("RestCheck", command.flag("--rest-scores"));
        user.check("MonotoneCheck", command.flag("--monotone"));
        user.click("cb_OK");
    });
    // Yes, the default button of the window's question boxes, unless "no" is given.
    const auto answer = [&command](const char* option) {
        // Only "yes" or an absent option gives Yes; "no" or any other text gives No.
        return command.value(option).value_or("yes") == "yes" ? qvp::MessageResult::Yes
                                                              : qvp::MessageResult::No;
    };
    ui.answerQuestion("Monotonicity Check", answer("--continue-not-monotone"));
    ui.answerQuestion("Negative Variance Check", answer("--continue-negative-variance"));
}

void answerPlotFile(BatchPlatform& ui, const BatchCommand& command) {
    ui.answerFileDialog("DispFile", dialogName(command.files.front()));
    ui.answerForm("DisplayVar", [&command](FormUser& user) {
        // The display variable is chosen by its number, 1 when the option is absent.
        user.select("DispVarListBox", std::stoi(command.value("--display-variable").value_or("1")));
        user.click("OK");
    });
}

// The changes of one item, in the order the item dialog and the option dialogs take them.
struct ItemChanges {
    std::string item;
    // Options other than --item and --weights, in command-line order.
    std::vector<std::pair<std::string, std::string>> dialog; // option and value
    // Entry o is the weight for the item's option o + 1.
    std::vector<std::string> weights;                        // one per option; "" leaves it
};

// Each --item starts a new entry, and every later option belongs to it until the next --item. An
// option before the first --item is therefore refused. A repeated --item gives a second entry.
std::vector<ItemChanges> itemChanges(const BatchCommand& command) {
    std::vector<ItemChanges> changes;
    for (const auto& [option, value] : command.options) {
        if (option == "--item") {
            changes.push_back({value, {}, {}});
            continue;
        }
        if (changes.empty())
            throw OptionsRefused{option + " needs an --item before it, the item it changes"};
        if (option == "--weights") {
            // "2,,0" splits into "2", "" and "0": option 1 gets 2, option 2 is left alone, option
            // 3 gets 0. A value with no comma is a single entry.
            std::string entries = value;
            std::size_t start = 0;
            for (;;) {
                const std::size_t comma = entries.find(',', start);
                // When no comma is left, npos - start takes the rest of the string.
                changes.back().weights.push_back(entries.substr(start, comma - start));
                if (comma == std::string::npos)
                    break;
                start = comma + 1;
            }
        } else {
            changes.back().dialog.emplace_back(option, value);
        }
    }
    return changes;
}

// Options not matched here are passed over, and OK is clicked even when none matched.
void answerItemDialog(FormUser& user, const ItemChanges& changes) {
    for (const auto& [option, value] : changes.dialog) {
        if (option == "--label")
            user.type("LabelBox", value, option);
        else if (option == "--type")
            user.check(value == "scale" ? "SCOption" : "MCOption", true);
        else if (option == "--correct")
            user.type("CorrectText", value, option);
        else if (option == "--reverse-weights")
            user.check("ReverseWtChkBox", true);
        else if (option == "--formula-score")
            user.check("FormulaScrChkBox", true);
    }
    user.click("cb_OK");
}

void answerEdit(BatchPlatform& ui, const BatchCommand& command) {
    ui.answerFileDialog("AnalyzeFile", dialogName(command.files.front()));
    // The changes are shared with the lambdas, which run after this function returns. Each lambda
    // finds its item by the indices k and o, never by a reference into the vector.
    auto changes = std::make_shared<std::vector<ItemChanges>>(itemChanges(command));
    // Each call registers one more answer for the NextEdit form, choosing entry and clicking OK.
    const auto chooseInList = [&ui](const char* entry) {
        ui.answerForm("NextEdit", [entry](FormUser& user) {
            user.select("NextEditListBox", std::string_view(entry));
            user.click("NextEditOK");
        });
    };
    const auto quitMenu = [](FormUser& user) { user.menu("Quit"); };

    bool itemsEdited = false;
    bool optionsEdited = false;
    for (std::size_t k = 0; k < changes->size(); ++k) {
        const ItemChanges& item = (*changes)[k];
        // An item with only weights gets no item dialog.
        if (!item.dialog.empty()) {
            itemsEdited = true;
            ui.answerForm("NewEditItem", [changes, k](FormUser& user) {
                user.type("NewEditItemText", (*changes)[k].item, "--item");
                user.click("cb_OK");
            });
            ui.answerForm("ItemDialog",
                          [changes, k](FormUser& user) { answerItemDialog(user, (*changes)[k]); });
        }
        for (std::size_t o = 0; o < item.weights.size(); ++o) {
            // An empty entry leaves that option's weight as it is, so no form is answered for it.
            if (item.weights[o].empty())
                continue;
            optionsEdited = true;
            ui.answerForm("NewEditOption", [changes, k, o](FormUser& user) {
                user.type("NewEditItemText", (*changes)[k].item, "--item");
                // The form numbers options from 1, so entry o is typed as o + 1.
                user.type("NewEditOptionText", std::to_string(o + 1), "--weights");
                user.click("cb_OK");
            });
            ui.answerForm("OptionDialog", [changes, k, o](FormUser& user) {
                user.type("WeightText", (*changes)[k].weights[o], "--weights");
                user.click("cb_OK");
            });
        }
    }
    // Each edit list that was used is chosen again and left through its Quit menu, items before
    // options, and the final Quit ends the step.
    if (itemsEdited) {
        chooseInList("Items");
        ui.answerForm("NewEditItem", quitMenu);
    }
    if (optionsEdited) {
        chooseInList("Options");
        ui.answerForm("NewEditOption", quitMenu);
    }
    chooseInList("Quit");
}

void answerCompare(BatchPlatform& ui, const BatchCommand& command) {
    const std::vector<std::string> labels = command.values("--group-label");
    // Labels are checked before any answer is registered, so a refusal leaves nothing half
    // answered.
    if (labels.size() > command.files.size())
        throw OptionsRefused{"there are more --group-label options than projects"};
    for (const std::string& label : labels)
        if (label.size() > 8 || label.find_first_of("\r\n") != std::string::npos)
            throw OptionsRefused{"the group label \"" + label +
                                 "\" is not one line of at most 8 characters"};

    const std::size_t groups = command.files.size();
    ui.answerForm("NumCompFiles", [groups](FormUser& user) {
        user.type("NfilesList", std::to_string(groups), "the number of projects");
        user.click("cb_OK");
    });
    // One file dialog answer per project, in command-line order.
    for (const std::string& file : command.files)
        ui.answerFileDialog("Files to Compare", dialogName(file));
    ui.answerForm("CompLabel", [labels](FormUser& user) {
        // The labels proposed, one a line, with those given in their place.
        const std::string proposed = user.text("CompLabelText");
        std::vector<std::string> lines;
        // Splits on CRLF: "G1\r\nG2\r\nG3" gives three lines; text without CRLF is one line.
        for (std::size_t start = 0;;) {
            const std::size_t end = proposed.find("\r\n", start);
            lines.push_back(proposed.substr(start, end - start));
            if (end == std::string::npos)
                break;
            start = end + 2;
        }
        std::string text;
        for (std::size_t g = 0; g < lines.size(); ++g)
            text += (g == 0 ? "" : "\n") + (g < labels.size() ? labels[g] : lines[g]);
        user.type("CompLabelText", text, "--group-label");
        user.click("cb_OK");
    });
    // The plots are for a window; the table is written before their list comes.
    ui.answerEveryShowing("NextComp", [](FormUser& user) { user.click("QuitButton"); });
    // An error box with this title lets the run go on instead of ending it.
    ui.goOnAfterError("Printer failure");
}

// One row of the command table, keyed by the command's name.
struct CommandRun {
    int menuItem; // 0: not a menu step
    std::function<void(BatchPlatform&, const BatchCommand&)> answer;
    // Whether the step got to its end.
    std::function<bool(const BatchPlatform&)> finished;
};

// Every step but compare signals its end with a message box titled Finished.
bool finishedBoxShown(const BatchPlatform& ui) {
    return ui.messageShown("Finished");
}

const CommandRun& commandRun(const std::string& name) {
    // Built once on first use; export has menu item 0, so its session runs the export step
    // directly.
    static const std::map<std::string, CommandRun> runs{
        {"new", {mainMenu::newItem, answerNew, finishedBoxShown}},
        {"edit", {mainMenu::editItem, answerEdit, finishedBoxShown}},
        {"analyze", {mainMenu::analyzeItem, answerAnalyze, finishedBoxShown}},
        {"score",
         {mainMenu::scoreItem,
          [](BatchPlatform& ui, const BatchCommand& command) {
              ui.answerFileDialog("ScoreFile", dialogName(command.files.front()));
          },
          finishedBoxShown}},
        {"plotfile", {mainMenu::plotFileItem, answerPlotFile, finishedBoxShown}},
        {"compare",
         {mainMenu::compareItem, answerCompare,
          [](const BatchPlatform& ui) { return ui.formShown("NextComp"); }}},
        {"export",
         {0,
          [](BatchPlatform& ui, const BatchCommand& command) {
              ui.answerFileDialog("DispFile", dialogName(command.files.front()));
          },
          finishedBoxShown}},
    };
    // std::map::at throws std::out_of_range for a name not in the table.
    return runs.at(name);
}

} // namespace

int runBatchCommand(const BatchCommand& command, std::ostream& messages, bool showProgress) {
    const std::string program = "quorvane-batch " + command.name + ": ";
    const CommandRun& run = commandRun(command.name);
    BatchPlatform ui(messages, showProgress);
    // Only OptionsRefused is caught, giving status 2 before the program starts.
    try {
        run.answer(ui, command);
    } catch (const OptionsRefused& refused) {
        messages << program << refused.message << '\n';
        return 2;
    }
    // With more than one file the last is the folder, made absolute; only the export session uses
    // it.
    const std::string folder =
        command.files.size() > 1 ? dialogName(command.files.back()) : std::string();
    // run and folder are captured by reference and stay alive until this function returns.
    ui.setSession([&run, &folder](qvp::Form& mainForm) {
        if (run.menuItem != 0) {
            mainForm.chooseMenuItem(run.menuItem);
            return;
        }
        // A reference dynamic_cast throws std::bad_cast if the main form is not a QuorvaneMain.
        dynamic_cast<QuorvaneMain&>(mainForm).runStep(
            [&folder](StepFrame& frame) { runExportStep(frame, folder); });
    });

    qvp::PlatformScope scope(ui);
    try {
        if (runQuorvane(programSteps()) != 0) {
            messages << program << "the program could not start\n";
            return 1;
        }
    } catch (const qvp::BatchStop& stop) {
        // The step stopped where it stood: take the frame down as the end of a run would.
        destroyMainForm();
        releaseFrameState();
        // An empty message means only the status is returned.
        if (*stop.what() != '\0')
            messages << program << stop.what() << '\n';
        return stop.exitStatus();
    }
    // Reaching the program's end is not enough: the step must show its finished sign, or the
    // status is 1.
    if (!run.finished(ui)) {
        messages << program << "the step ended before it finished\n";
        return 1;
    }
    // Answers never asked for are options the run ignored; they are listed and the status is 1.
    if (const std::string unasked = ui.unaskedAnswers(); !unasked.empty()) {
        messages << program << "the step finished without asking for all the command line gave ("
                 << unasked << ")\n";
        return 1;
    }
    return 0;
}

int runBatchProgram(const std::vector<std::string>& arguments, std::ostream& output,
                    std::ostream& messages, bool showProgress) {
    const ParsedCommandLine parsed = parseBatchCommandLine(arguments);
    if (!parsed.command) {
        (parsed.exitStatus == 0 ? output : messages) << parsed.text;
        return parsed.exitStatus;
    }
    return runBatchCommand(*parsed.command, messages, showProgress);
}
