#pragma once

#include <functional>

namespace qvp {

class Platform;

// A repeating timer on the window thread.
class Timer {
public:
    explicit Timer(std::function<void()> onTick = {}) : onTick_(std::move(onTick)) {}
    ~Timer();
    Timer(const Timer&) = delete;
    Timer& operator=(const Timer&) = delete;

    void setHandler(std::function<void()> onTick) { onTick_ = std::move(onTick); }
    void start(int periodMs);
    void stop();
    int periodMs() const { return periodMs_; }

    // Backend side: one period has passed.
    void tick() {
        if (running_ && onTick_)
            onTick_();
    }

private:
    std::function<void()> onTick_;
    Platform* platform_ = nullptr; // the one that runs it
    int periodMs_ = 0;
    bool running_ = false;
};

} // namespace qvp
