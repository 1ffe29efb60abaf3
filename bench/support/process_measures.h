#pragma once

#include <time.h>

#include <fstream>
#include <sstream>
#include <string>

// Resident memory in bytes from /proc/self/status ("VmRSS" or "VmHWM").
inline double residentBytes(const std::string& field) {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind(field + ":", 0) == 0) {
            std::istringstream value(line.substr(field.size() + 1));
            double kilobytes = 0.0;
            value >> kilobytes;
            return kilobytes * 1024.0;
        }
    }
    return 0.0;
}

// Starts the peak resident memory afresh at the current size.
inline void resetPeakMemory() {
    std::ofstream("/proc/self/clear_refs") << "5";
}

inline double clockSeconds(clockid_t clock) {
    timespec now{};
    clock_gettime(clock, &now);
    return static_cast<double>(now.tv_sec) + 1e-9 * static_cast<double>(now.tv_nsec);
}

// Processor time of this thread: the machine may be shared, and waiting for a processor is no
// part of what is measured.
inline double threadSeconds() {
    return clockSeconds(CLOCK_THREAD_CPUTIME_ID);
}

// Processor time of every thread of the process.
inline double processSeconds() {
    return clockSeconds(CLOCK_PROCESS_CPUTIME_ID);
}

inline double wallSeconds() {
    return clockSeconds(CLOCK_MONOTONIC);
}

// The least processor time of this thread that work takes over runs runs.
template <typename Work> double bestSeconds(int runs, Work work) {
    double best = 1e30;
    for (int run = 0; run < runs; ++run) {
        const double start = threadSeconds();
        work();
        const double elapsed = threadSeconds() - start;
        best = elapsed < best ? elapsed : best;
    }
    return best;
}
