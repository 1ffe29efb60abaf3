#pragma once

#include "platform/form.h"
#include "platform/resource.h"
#include "project/plot_layout.h"

#include <array>
#include <string>
#include <utility>

// The dialog of the Settings step: the plot layouts of the screen, the printer and the plot
// command file as texts, one member for each box. The step fills the members from the three
// layouts, shows the form and stores the members back, whichever button closed it; the form
// checks no ranges.

const qvp::FormResource& setFormResource();

// The whole numbers of one layout as the boxes show them.
struct LayoutTexts {
    std::string charHeight;
    std::string plotWidth;
    std::string plotHeight;
    std::string originX;
    std::string originY;
};

class SetForm_Base : public qvp::Form {
protected:
    SetForm_Base() : Form(setFormResource()) {}
};

class SetForm : public SetForm_Base {
public:
    SetForm();

    LayoutTexts screenTexts;
    LayoutTexts printerTexts;
    LayoutTexts plotFileTexts;
    std::string screenFontText;
    std::string printerFontText;

    // The members from the layouts; the plot command file's font has no box.
    void showLayouts(const pagespec& screen, const pagespec& printer, const pagespec& plotFile);
    // The members into the layouts, each number read as the runtime reads a typed one.
    void storeLayouts(pagespec& screen, pagespec& printer, pagespec& plotFile) const;

protected:
    void formCreated() override;

private:
    void cb_OK_Click();
    void cb_Cancel_Click();
    std::array<std::pair<const char*, std::string*>, 17> boxMembers();
};
