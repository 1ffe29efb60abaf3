#pragma once

#include <functional>
#include <vector>

namespace qvp {

struct ApplicationEvent {
    int exitCode = 0;
    bool abort = false; // set by a start handler: Run is skipped
};

// Returning true means handled: the later handlers of that event are not called.
using ApplicationHandler = std::function<bool(ApplicationEvent&)>;

// The application object: raises Start, then Run unless Start aborted, then End in every case.
class Application {
public:
    void connectStart(ApplicationHandler handler) { start_.push_back(std::move(handler)); }
    void connectRun(ApplicationHandler handler) { run_.push_back(std::move(handler)); }
    void connectEnd(ApplicationHandler handler) { end_.push_back(std::move(handler)); }

    // The exit status: Start's exit code when it aborted, else Run's.
    int execute();

private:
    std::vector<ApplicationHandler> start_;
    std::vector<ApplicationHandler> run_;
    std::vector<ApplicationHandler> end_;
};

// The message loop of the installed platform, until quitMessageLoop.
void runMessageLoop();
void quitMessageLoop();

} // namespace qvp
