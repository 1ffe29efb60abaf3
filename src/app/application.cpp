#include "app/application.h"

#include "app/quorvane_main.h"
#include "frame/frame_state.h"
#include "project/state.h"

#include <memory>

namespace {

// Nothing in the program-wide state points at the main form or its window any more.
void forgetMainForm(FrameState& frame) {
    frame.mainForm = nullptr;
    frame.screenCanvas = nullptr;
}

} // namespace

QuorvaneMain* createMainForm(StepDrivers steps) {
    auto form = std::make_unique<QuorvaneMain>(std::move(steps));
    FrameState& frame = frameState();
    // The form's handlers find it in the state while it is being made. A making that ends
    // short, by a failure or by an exception (a box at start-up that a script does not answer),
    // deletes the form: the state lets go of it first.
    struct ForgetUnlessMade {
        FrameState& frame;
        bool made = false;
        ~ForgetUnlessMade() {
            if (!made)
                forgetMainForm(frame);
        }
    } forget{frame};
    frame.mainForm = form.get();
    if (!form->createModeless())
        return nullptr;
    frame.screenCanvas = &form->windowCanvas();
    forget.made = true;
    return form.release();
}

void destroyMainForm() {
    FrameState& frame = frameState();
    qvp::Form* form = frame.mainForm;
    forgetMainForm(frame);
    if (form != nullptr) {
        form->destroy();
        delete form;
    }
}

ApplicationClass::ApplicationClass(MainFormMaker makeMainForm)
    : makeMainForm_(std::move(makeMainForm)) {
    connectStart([this](qvp::ApplicationEvent& event) { return Application_Start(event); });
    connectStart(&ApplicationClass::Application_StartDefault);
    connectRun([this](qvp::ApplicationEvent& event) { return Application_Run(event); });
    connectRun(&ApplicationClass::Application_RunDefault);
    connectEnd([this](qvp::ApplicationEvent& event) { return Application_End(event); });
    connectEnd(&ApplicationClass::Application_EndDefault);
}

bool ApplicationClass::Application_Start(qvp::ApplicationEvent& event) {
    if (makeMainForm_() == nullptr) {
        event.exitCode = -1;
        event.abort = true;
    }
    return true;
}

bool ApplicationClass::Application_Run(qvp::ApplicationEvent& event) {
    qvp::runMessageLoop();
    event.exitCode = 0;
    return true;
}

bool ApplicationClass::Application_End(qvp::ApplicationEvent&) {
    destroyMainForm();
    return true;
}

bool ApplicationClass::Application_StartDefault(qvp::ApplicationEvent& event) {
    event.exitCode = 0;
    event.abort = false;
    return false;
}

bool ApplicationClass::Application_RunDefault(qvp::ApplicationEvent&) {
    return false;
}

bool ApplicationClass::Application_EndDefault(qvp::ApplicationEvent&) {
    return false;
}

int runQuorvane(const StepDrivers& steps) {
    initGlobals();
    initFrameState();
    ApplicationClass applicationObject([&steps] { return createMainForm(steps); });
    int status = applicationObject.execute();
    releaseFrameState();
    return status;
}
