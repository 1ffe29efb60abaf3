#include "plots/steps/settings_step.h"

#include "plots/steps/settings_form.h"
#include "project/state.h"

void runSettingsStep(StepFrame& frame) {
    ProgramState& state = programState();
    SetForm& form = frame.form<SetForm>();
    form.showLayouts(state.screenPageSpec, state.printerPageSpec, state.postScriptPageSpec);
    form.create(&frame.window());
    // Cancel and the close box leave the members as shown, so the same values go back.
    form.storeLayouts(state.screenPageSpec, state.printerPageSpec, state.postScriptPageSpec);
}
