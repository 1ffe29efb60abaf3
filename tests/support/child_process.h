#pragma once

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <optional>

// Runs work in a child process and returns the byte it reports, or nothing when it reports none
// within the time: a child that hangs is killed.
inline std::optional<char> inChild(const std::function<char()>& work,
                                   std::chrono::milliseconds within = std::chrono::seconds(10)) {
    int report[2];
    if (::pipe(report) != 0)
        return std::nullopt;
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(report[0]);
        const char answer = work();
        const bool sent = ::write(report[1], &answer, 1) == 1;
        ::_exit(sent ? 0 : 1);
    }
    ::close(report[1]);
    std::optional<char> answer;
    pollfd ready{report[0], POLLIN, 0};
    char byte = 0;
    if (child > 0 && ::poll(&ready, 1, static_cast<int>(within.count())) == 1 &&
        ::read(report[0], &byte, 1) == 1)
        answer = byte;
    ::close(report[0]);
    if (child > 0) {
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
    }
    return answer;
}
