#pragma once

#include "frame/step_frame.h"
#include "platform/application.h"

#include <functional>

class QuorvaneMain;

// Makes the main form with the steps of its menu, shows it and stores it in
// frameState().mainForm; nullptr when it could not be made.
QuorvaneMain* createMainForm(StepDrivers steps = {});
// Deletes the main form, and with it everything it owns.
void destroyMainForm();

// The application object: Start makes the main form (no main form: exit status -1), Run runs
// the message loop until Exit or the main window's close box, End destroys the main form.
class ApplicationClass : public qvp::Application {
public:
    using MainFormMaker = std::function<QuorvaneMain*()>;
    explicit ApplicationClass(MainFormMaker makeMainForm);

private:
    bool Application_Start(qvp::ApplicationEvent& event);
    bool Application_Run(qvp::ApplicationEvent& event);
    bool Application_End(qvp::ApplicationEvent& event);
    static bool Application_StartDefault(qvp::ApplicationEvent& event);
    static bool Application_RunDefault(qvp::ApplicationEvent& event);
    static bool Application_EndDefault(qvp::ApplicationEvent& event);

    MainFormMaker makeMainForm_;
};

// The whole run on the installed platform with these steps: the program-wide state as at
// start, the application object's start, run and end; returns the exit status.
int runQuorvane(const StepDrivers& steps);
