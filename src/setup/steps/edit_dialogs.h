#pragma once

#include "platform/form.h"
#include "platform/resource.h"

#include <cstdint>
#include <string>

// The forms of the Edit step: the edit-type list, the item and option
// navigation forms and the item and option information dialogs. The step
// writes a form's members, shows it and reads them back when it has closed.

const qvp::FormResource& nextEditResource();
const qvp::FormResource& newEditItemResource();
const qvp::FormResource& newEditOptionResource();
const qvp::FormResource& itemDialogResource();
const qvp::FormResource& optionDialogResource();

class NextEdit_Base : public qvp::Form {
protected:
    NextEdit_Base() : Form(nextEditResource()) {}
};

// "Options", "Items", "Quit". Opens with the last choice selected.
class NextEdit : public NextEdit_Base {
public:
    NextEdit();

    int32_t choice = 0; // 0 Options, 1 Items, 2 Quit, -1 none selected

protected:
    void formCreated() override;

private:
    void NextEditOK_Click();
};

class NewEditItem_Base : public qvp::Form {
protected:
    NewEditItem_Base() : Form(newEditItemResource()) {}
};

class NewEditItem : public NewEditItem_Base {
public:
    NewEditItem();

    int32_t itemIndex = 0; // -1 leaves item editing
    int32_t itemCount = 0;
    std::string itemText = "1";
    bool cancelled = false;

protected:
    void formCreated() override;

private:
    void cb_OK_Click();
    void cb_Cancel_Click();
    void Next_Click();
    void Previous_Click();
    void Quit_Click();
};

class NewEditOption_Base : public qvp::Form {
protected:
    NewEditOption_Base() : Form(newEditOptionResource()) {}
};

class NewEditOption : public NewEditOption_Base {
public:
    NewEditOption();

    int32_t itemIndex = 0;   // -1 leaves option editing
    int32_t optionIndex = 0; // -1 is the item's last option
    int32_t itemOptionCount = 0;
    int32_t itemCount = 0;
    std::string itemText = "1";
    std::string optionText = "1";
    bool cancelled = false;

protected:
    void formCreated() override;

private:
    void cb_OK_Click();
    void cb_Cancel_Click();
    void Next_Click();
    void Previous_Click();
    void Quit_Click();
};

class ItemDialog_Base : public qvp::Form {
protected:
    ItemDialog_Base() : Form(itemDialogResource()) {}
};

class ItemDialog : public ItemDialog_Base {
public:
    ItemDialog();

    std::string itemNumberText = "  ";
    std::string optionCountText = "  ";
    std::string omittedText;
    std::string correctText = "  ";
    std::string labelText;
    char typeChar = 'M';
    bool reverseWeights = false;
    bool formulaScore = false;
    bool cancelled = false;

protected:
    void formCreated() override;

private:
    void cb_OK_Click();
    void cb_Cancel_Click();
    void ReverseWtChkBox_Click();
};

class OptionDialog_Base : public qvp::Form {
protected:
    OptionDialog_Base() : Form(optionDialogResource()) {}
};

class OptionDialog : public OptionDialog_Base {
public:
    OptionDialog();

    std::string itemText;
    std::string optionText;
    std::string frequencyText;
    std::string weightText;
    bool cancelled = false;

protected:
    void formCreated() override;

private:
    void cb_OK_Click();
    void cb_Cancel_Click();
};
