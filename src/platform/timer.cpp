/*
 * Start and stop report the timer to the current platform; start ends any earlier run first, and
 * destruction stops it too.
 */
#include "platform/timer.h"

#include "platform/platform.h"

namespace qvp {

Timer::~Timer() {
    stop();
}

void Timer::start(int periodMs) {
    stop();
    platform_ = &platform();
    periodMs_ = periodMs;
    running_ = true;
    platform_->timerStarted(*this);
}

void Timer::stop() {
    if (!running_)
        return;
    running_ = false;
    platform_->timerStopped(*this);
}

} // namespace qvp
