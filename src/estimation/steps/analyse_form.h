#pragma once

#include "platform/dialogs.h"
#include "platform/form.h"
#include "platform/resource.h"

#include <string>

// The analysis options dialog: number of evaluation points, smoothing
// parameter, the limits of the trait grid, and the three choices input
// scores, rest scores and monotone curves. The step writes the four texts,
// shows the form and reads the members back; the values are checked by the
// step, not here.

qvp::FormResource analyseFormResource();

// The help text of the form's Help button.
extern const char* const analyseFormHelpText;

class AnalyseForm_Base : public qvp::Form {
public:
    AnalyseForm_Base() : Form(analyseFormResource()) {}
};

class AnalyseForm : public AnalyseForm_Base {
public:
    AnalyseForm();

    std::string displayValuesText;
    std::string smoothingText;
    std::string lowerLimitText;
    std::string upperLimitText;
    bool inputScores = false;
    bool restScores = false;
    bool monotone = false;
    bool cancelled = false;

    qvp::MessageBox helpBox;

protected:
    void formCreated() override;

private:
    void cb_OK_Click();
    void cb_Cancel_Click();
    void cb_Help_Click();
};
