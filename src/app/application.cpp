#include "app/application.h"

#include "app/quorvane_main.h"
#include "frame/frame_state.h"
#include "project/state.h"

#include <memory>

QuorvaneMain* createMainForm(StepDrivers steps) {
    auto form = std::make_unique<QuorvaneMain>(std::move(steps));
    frameState().mainForm = form.get();
    if (!form->createModeless()) {
        frameState().mainForm = nullptr;
        return nullptr;
    }
    frameState().screenCanvas = &form->windowCanvas();
    return form.release();
}

void destroyMainForm() {
    FrameState& frame = frameState();
    qvp::Form* form = frame.mainForm;
    frame.mainForm = nullptr;
    frame.screenCanvas = nullptr;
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
