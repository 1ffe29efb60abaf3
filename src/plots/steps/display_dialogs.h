#pragma once

#include "platform/dialogs.h"
#include "platform/form.h"
#include "platform/resource.h"

#include <cstdint>
#include <string>

// The forms that steer the Display step: the list of displays, the item and
// subject navigation forms shown beside a plot, and the display-variable list.
// The step writes a form's members, shows it and reads them back when it has
// closed; a navigation form's menu acts at once and closes the form.

const qvp::FormResource& nextDisplayResource();
const qvp::FormResource& newPlotItemResource();
const qvp::FormResource& newSubjResource();
const qvp::FormResource& displayVarResource();

// The number of entries of the display list; Quit gives this value.
inline constexpr int32_t displayListQuit = 13;

// The help paragraph of a display-list entry (0 .. 12; empty for any other value).
const std::string& displayListHelpText(int32_t plotType);
// The help texts of the item and the subject navigation forms.
const std::string& itemPlotHelpText();
const std::string& credibilityPlotHelpText();

class NextDisplay_Base : public qvp::Form {
protected:
    NextDisplay_Base() : Form(nextDisplayResource()) {}
};

// Opens with the last choice selected.
class NextDisplay : public NextDisplay_Base {
public:
    NextDisplay();

    int32_t plotType = 0; // list entry 0 .. 12, displayListQuit, or -1 when none selected

    qvp::MessageBox helpBox;

protected:
    void formCreated() override;

private:
    void NextDisplayOK_Click();
    void QuitButton_Click();
    void HelpButton_Click();
};

// The "Incorrect item number" box of the item navigation forms, here and in the Compare step.
void setUpItemNumberBox(qvp::MessageBox& box);
// The 0-based index of a typed 1-based item number. A number outside the items is shown in the
// box and gives -1, and the text becomes "-1".
int32_t checkedItemIndex(std::string& itemText, int32_t itemCount, qvp::MessageBox& numberBox,
                         const qvp::Form* owner);

class NewPlotItem_Base : public qvp::Form {
protected:
    NewPlotItem_Base() : Form(newPlotItemResource()) {}
};

class NewPlotItem : public NewPlotItem_Base {
public:
    NewPlotItem();

    int32_t itemIndex = 0; // -1 leaves the item plots
    int32_t itemCount = 0;
    std::string itemText = "1";
    int32_t displayVariableRequest = 1;
    int32_t displayToggle = 1; // the Display Variable item asks for 0 and 1 in turn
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

class NewSubj_Base : public qvp::Form {
protected:
    NewSubj_Base() : Form(newSubjResource()) {}
};

class NewSubj : public NewSubj_Base {
public:
    NewSubj();

    int32_t subjectIndex = 0; // -1 leaves the credibility plots
    int32_t subjectCount = 0;
    std::string subjectText = "1";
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

class DisplayVar_Base : public qvp::Form {
protected:
    DisplayVar_Base() : Form(displayVarResource()) {}
};

// Opens with the current display variable selected; no Cancel.
class DisplayVar : public DisplayVar_Base {
public:
    DisplayVar();

    // 0 standard normal trait, 1 expected score, 2 expected rest score, 3 arc length;
    // -1 when OK is pressed with nothing selected.
    int32_t displayVariable = 0;

protected:
    void formCreated() override;

private:
    void OK_Click();
};
