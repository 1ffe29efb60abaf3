#include "platform/timer.h"

#include "platform/platform.h"

namespace qvp {

Timer::~Timer() { stop(); }

void Timer::start(int periodMs) {
    if (running_)
        platform().timerStopped(*this);
    periodMs_ = periodMs;
    running_ = true;
    platform().timerStarted(*this);
}

void Timer::stop() {
    if (!running_)
        return;
    running_ = false;
    platform().timerStopped(*this);
}

} // namespace qvp
