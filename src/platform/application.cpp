/*
 * Raises the Start, Run and End events in turn, each to its handlers in order until one returns
 * true, and hands the message loop calls to the installed platform.
 */
#include "platform/application.h"

#include "platform/platform.h"

namespace qvp {
namespace {

void raise(const std::vector<ApplicationHandler>& handlers, ApplicationEvent& event) {
    for (const auto& handler : handlers)
        if (handler && handler(event))
            return;
}

} // namespace

int Application::execute() {
    ApplicationEvent start;
    raise(start_, start);
    ApplicationEvent run;
    if (!start.abort)
        raise(run_, run);
    ApplicationEvent end;
    raise(end_, end);
    return start.abort ? start.exitCode : run.exitCode;
}

void runMessageLoop() {
    platform().runMessageLoop();
}

void quitMessageLoop() {
    platform().quitMessageLoop();
}

} // namespace qvp
