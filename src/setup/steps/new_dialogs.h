#pragma once

#include "platform/dialogs.h"
#include "platform/form.h"
#include "platform/resource.h"

#include <array>
#include <string>

// The forms of the New step: titles and item type, the data format with a
// preview of the raw file, and the selection items. The step writes a
// form's members, shows it and reads them back when it has closed.

const qvp::FormResource& newFileDialog1Resource();
const qvp::FormResource& newFileDialog2Resource();
const qvp::FormResource& selectFormResource();

class NewFileDialog1_Base : public qvp::Form {
protected:
    NewFileDialog1_Base() : Form(newFileDialog1Resource()) {}
};

class NewFileDialog1 : public NewFileDialog1_Base {
public:
    NewFileDialog1();

    std::string title1;
    std::string title2;
    std::string shortLabel;
    char itemType = 'M'; // 'M' multiple choice, 'S' scale
    bool cancelled = false;

    static const char* const helpText;

protected:
    void formCreated() override;

private:
    void cb_OK_Click();
    void cb_Cancel_Click();
    void cb_Help_Click();

    qvp::MessageBox helpBox;
};

class NewFileDialog2_Base : public qvp::Form {
protected:
    NewFileDialog2_Base() : Form(newFileDialog2Resource()) {}
};

class NewFileDialog2 : public NewFileDialog2_Base {
public:
    NewFileDialog2();

    std::array<std::string, 5> previewLines;
    std::string itemsText;
    std::string labelCharsText;
    std::string linesText;
    std::string omitText;
    bool countsInFirstLine = false;
    bool selectSubjects = false;
    bool cancelled = false;

    static const char* const helpText;

protected:
    void formCreated() override;

private:
    void OK_Click();
    void CancelButton_Click();
    void HelpButton_Click();

    qvp::MessageBox helpBox;
};

class SelectForm_Base : public qvp::Form {
protected:
    SelectForm_Base() : Form(selectFormResource()) {}
};

class SelectForm : public SelectForm_Base {
public:
    SelectForm();

    std::string countText;
    std::string indicesText;
    std::string stemText;
    bool cancelled = false;

protected:
    void formCreated() override;
    // The help key ends the form without taking its texts.
    void helpKeyPressed() override;

private:
    void cb_OK_Click();
    void cb_Cancel_Click();
    void cb_Help_Click();
};
