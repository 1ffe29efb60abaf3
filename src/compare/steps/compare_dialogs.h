#pragma once

#include "platform/dialogs.h"
#include "platform/form.h"
#include "platform/resource.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The forms of the Compare step: the number of projects, the group labels, the list of
// comparisons and the navigation of the option and item comparison plots. The step writes a
// form's members, shows it and reads them back when it has closed; the forms keep their
// members from one step to the next.

const qvp::FormResource& numCompFilesResource();
const qvp::FormResource& compLabelResource();
const qvp::FormResource& nextCompResource();
const qvp::FormResource& newCompItemOpResource();
const qvp::FormResource& newCompItemResource();

// The message that ends the step for a number of groups it cannot compare (the reference
// group is always needed); nothing for 1 ... maxGroups.
std::optional<std::string> groupCountError(int32_t groupCount, int32_t maxGroups);

class NumCompFiles_Base : public qvp::Form {
protected:
    NumCompFiles_Base() : Form(numCompFilesResource()) {}
};

// Asks for the number of projects to compare. Cancel keeps the text the form opened with.
class NumCompFiles : public NumCompFiles_Base {
public:
    NumCompFiles();

    std::string fileCountText = "2";

    // The number the text holds: its leading digits, 0 without any.
    int32_t groupCount() const;

protected:
    void formCreated() override;

private:
    void cb_OK_Click();
    void cb_Cancel_Click();
};

inline constexpr std::size_t groupLabelLength = 8;

class CompLabel_Base : public qvp::Form {
protected:
    CompLabel_Base() : Form(compLabelResource()) {}
};

// Shows one group label a line; OK takes line g, cut to groupLabelLength characters, as the
// label of group g, and an empty label for a group without a line.
class CompLabel : public CompLabel_Base {
public:
    CompLabel();

    std::vector<std::string> labels; // one per group, the reference group first

protected:
    void formCreated() override;

private:
    void cb_OK_Click();
};

class NextComp_Base : public qvp::Form {
protected:
    NextComp_Base() : Form(nextCompResource()) {}
};

// "Options", "Items", "Densities", "Scores", "Toggle Print of Plots", and a Quit button.
// Opens with the last choice selected.
class NextComp : public NextComp_Base {
public:
    NextComp();

    static constexpr int32_t quitSelection = 5;

    int32_t selection = -1; // the list entry, quitSelection, or -1 with none selected

    qvp::MessageBox helpBox;

protected:
    void formCreated() override;

private:
    void NextCompOK_Click();
    void QuitButton_Click();
    void HelpButton_Click();
};

class NewCompItemOp_Base : public qvp::Form {
protected:
    NewCompItemOp_Base() : Form(newCompItemOpResource()) {}
};

// Next and Previous step through the options of every item; OK goes to a typed item and
// option. A typed item outside the items is shown in numberBox and leaves the option plots;
// the option number is the step's to check.
class NewCompItemOp : public NewCompItemOp_Base {
public:
    NewCompItemOp();

    int32_t itemIndex = 0; // -1 leaves the option plots
    int32_t optionIndex = 0;
    int32_t itemCount = 0;
    int32_t itemOptionCount = 0;
    int32_t previousItemOptionCount = 0; // of the item before, the last item before the first
    std::string itemText = "1";
    std::string optionText = "1";
    int32_t displayVariableRequest = 1;
    int32_t displayToggle = 1;
    bool printRequested = false;

    qvp::MessageBox numberBox;
    qvp::MessageBox helpBox;

protected:
    void formCreated() override;

private:
    void cb_OK_Click();
    void cb_Cancel_Click();
    void cb_Help_Click();
    void QuitButton_Click();
    void Next_Click();
    void Previous_Click();
    void DisplayVariable_Click();
    void Print_Click();
};

class NewCompItem_Base : public qvp::Form {
protected:
    NewCompItem_Base() : Form(newCompItemResource()) {}
};

// The item navigation of the item comparison plots, as NewCompItemOp without options. The
// step does not set itemText: the box shows the number typed last.
class NewCompItem : public NewCompItem_Base {
public:
    NewCompItem();

    int32_t itemIndex = 0; // -1 leaves the item plots
    int32_t itemCount = 0;
    std::string itemText = "1";
    int32_t displayVariableRequest = 1;
    int32_t displayToggle = 1;
    bool printRequested = false;

    qvp::MessageBox numberBox;
    qvp::MessageBox helpBox;

protected:
    void formCreated() override;

private:
    void cb_OK_Click();
    void cb_Cancel_Click();
    void cb_Help_Click();
    void QuitButton_Click();
    void Next_Click();
    void Previous_Click();
    void DisplayVariable_Click();
    void Print_Click();
};
