#pragma once

#include "support/process_measures.h"
#include "support/thread_count.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <thread>

// A piece of work timed on one thread and on every core in the same run, the two taking
// turns so that a change in the machine's load falls on both. Wall times are the best of the
// turns; processor times (all threads, and the calling thread alone) are those of the best
// turns, for a machine that others share: there the wall time of every core says less than
// the processor time spent.
struct ThreadSpeedup {
    int32_t cores = 1;
    double oneThreadSeconds = 1e30;
    double allCoresSeconds = 1e30;
    double oneThreadCpu = 0.0;
    double allCoresCpu = 0.0;
    double allCoresCallerCpu = 0.0;
};

inline ThreadSpeedup measureThreadSpeedup(int32_t turns, const std::function<void()>& work) {
    ThreadSpeedup speedup;
    speedup.cores = static_cast<int32_t>(std::max(std::thread::hardware_concurrency(), 1u));
    ThreadCountScope threads;
    for (int32_t turn = 0; turn < turns; ++turn) {
        for (const int32_t count : {1, speedup.cores}) {
            threads.set(count);
            const double wall = wallSeconds();
            const double cpu = processSeconds();
            const double caller = threadSeconds();
            work();
            const double elapsed = wallSeconds() - wall;
            if (count == 1 && elapsed < speedup.oneThreadSeconds) {
                speedup.oneThreadSeconds = elapsed;
                speedup.oneThreadCpu = processSeconds() - cpu;
            } else if (count != 1 && elapsed < speedup.allCoresSeconds) {
                speedup.allCoresSeconds = elapsed;
                speedup.allCoresCpu = processSeconds() - cpu;
                speedup.allCoresCallerCpu = threadSeconds() - caller;
            }
        }
    }
    return speedup;
}

// Counters: one_thread_ms and all_cores_ms (wall), speedup and of_target (0.6 times the
// cores over the speedup: at most 1 meets it), the processor time of both runs, and that of
// the calling thread in the every-core run.
inline void reportThreadSpeedup(benchmark::State& state, const ThreadSpeedup& speedup) {
    const double ratio = speedup.oneThreadSeconds / speedup.allCoresSeconds;
    state.counters["cores"] = speedup.cores;
    state.counters["one_thread_ms"] = speedup.oneThreadSeconds * 1e3;
    state.counters["all_cores_ms"] = speedup.allCoresSeconds * 1e3;
    state.counters["speedup"] = ratio;
    state.counters["of_target"] = 0.6 * speedup.cores / ratio;
    state.counters["one_thread_cpu_ms"] = speedup.oneThreadCpu * 1e3;
    state.counters["all_cores_cpu_ms"] = speedup.allCoresCpu * 1e3;
    state.counters["caller_cpu_ms"] = speedup.allCoresCallerCpu * 1e3;
}
