#include "project/parallel.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <limits>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

int32_t workerThreadCount() {
    if (const char* text = std::getenv("QUORVANE_THREADS")) {
        const char* end = text + std::strlen(text);
        int64_t value = 0;
        const auto [stop, error] = std::from_chars(text, end, value);
        if (error == std::errc() && stop == end && value > 0) {
            return static_cast<int32_t>(
                std::min<int64_t>(value, std::numeric_limits<int32_t>::max()));
        }
    }
    const unsigned cores = std::thread::hardware_concurrency();
    return cores > 0 ? static_cast<int32_t>(cores) : 1;
}

namespace {

// Set on a thread while it runs the bodies of a run: a run started inside one stays on the
// thread that starts it, so that the cores are not asked for more threads than they have.
thread_local bool runningBodies = false;

struct RunningBodies {
    RunningBodies() : outer(runningBodies) { runningBodies = true; }
    ~RunningBodies() { runningBodies = outer; }
    RunningBodies(const RunningBodies&) = delete;
    RunningBodies& operator=(const RunningBodies&) = delete;
    bool outer;
};

// The threads that help the calling thread, joined when it leaves. A thread the system
// refuses to start leaves its share to the others.
class HelperThreads {
public:
    HelperThreads(int64_t count, const std::function<void()>& work) {
        threads.reserve(static_cast<std::size_t>(count));
        for (int64_t t = 0; t < count; ++t) {
            try {
                threads.emplace_back(work);
            } catch (const std::system_error&) {
                break;
            }
        }
    }
    ~HelperThreads() {
        for (std::thread& thread : threads) {
            thread.join();
        }
    }
    HelperThreads(const HelperThreads&) = delete;
    HelperThreads& operator=(const HelperThreads&) = delete;

private:
    std::vector<std::thread> threads;
};

// What the threads of one run share: the next index to hand out, whether to stop handing
// them out, and the first exception of a body.
struct RunState {
    explicit RunState(int64_t count) : count(count) {}

    // The next index for the calling thread to run, or -1 when there is none.
    int64_t take() {
        if (stop.load()) {
            return -1;
        }
        const int64_t index = next.fetch_add(1);
        return index < count ? index : -1;
    }
    void fail() {
        const std::lock_guard<std::mutex> lock(mutex);
        if (!error) {
            error = std::current_exception();
        }
        stop.store(true);
    }

    const int64_t count;
    std::atomic<int64_t> next{0};
    std::atomic<bool> stop{false};
    std::mutex mutex;
    std::exception_ptr error;
};

// Stops the run when the calling thread leaves its part early, before the helpers are joined.
struct StopOnExit {
    RunState& run;
    ~StopOnExit() { run.stop.store(true); }
};

int64_t threadsFor(int64_t count, int32_t threads) {
    return runningBodies ? 1 : std::min<int64_t>(std::max(threads, 1), count);
}

} // namespace

void parallelFor(int64_t count, const std::function<void(int64_t)>& body, int32_t threads) {
    if (count <= 0) {
        return;
    }
    const int64_t used = threadsFor(count, threads);
    if (used == 1) {
        for (int64_t index = 0; index < count; ++index) {
            body(index);
        }
        return;
    }
    RunState run(count);
    auto work = [&run, &body] {
        const RunningBodies running;
        for (int64_t index = run.take(); index >= 0; index = run.take()) {
            try {
                body(index);
            } catch (...) {
                run.fail();
            }
        }
    };
    {
        const HelperThreads helpers(used - 1, work);
        work();
    }
    if (run.error) {
        std::rethrow_exception(run.error);
    }
}

void parallelForBlocks(int64_t count, int64_t blockSize,
                       const std::function<void(int64_t, int64_t)>& body, int32_t threads) {
    if (count <= 0) {
        return;
    }
    const int64_t size = std::max<int64_t>(blockSize, 1);
    parallelFor((count + size - 1) / size,
                [&](int64_t block) { body(block * size, std::min(count, (block + 1) * size)); },
                threads);
}

bool parallelForInOrder(int64_t count, const std::function<void(int64_t)>& compute,
                        const std::function<bool(int64_t)>& consume, int32_t threads) {
    if (count <= 0) {
        return true;
    }
    const int64_t used = threadsFor(count, threads);
    if (used == 1) {
        for (int64_t index = 0; index < count; ++index) {
            compute(index);
            if (!consume(index)) {
                return false;
            }
        }
        return true;
    }
    RunState run(count);
    std::condition_variable computed;
    std::vector<char> done(static_cast<std::size_t>(count), 0); // guarded by run.mutex
    auto computeOne = [&](int64_t index) {
        try {
            compute(index);
        } catch (...) {
            run.fail();
        }
        {
            const std::lock_guard<std::mutex> lock(run.mutex);
            done[static_cast<std::size_t>(index)] = 1;
        }
        computed.notify_all();
    };
    auto work = [&] {
        const RunningBodies running;
        for (int64_t index = run.take(); index >= 0; index = run.take()) {
            computeOne(index);
        }
    };
    bool finished = true;
    {
        const HelperThreads helpers(used - 1, work);
        const StopOnExit stopper{run};
        for (int64_t next = 0; next < count;) {
            bool ready = false;
            {
                const std::lock_guard<std::mutex> lock(run.mutex);
                if (run.error) {
                    break;
                }
                ready = done[static_cast<std::size_t>(next)] != 0;
            }
            if (ready) {
                if (!consume(next)) {
                    finished = false;
                    break;
                }
                ++next;
                continue;
            }
            // Nothing to write out yet: compute a further piece meanwhile, or wait.
            if (const int64_t index = run.take(); index >= 0) {
                const RunningBodies running;
                computeOne(index);
                continue;
            }
            std::unique_lock<std::mutex> lock(run.mutex);
            computed.wait(lock,
                          [&] { return done[static_cast<std::size_t>(next)] != 0 || run.error; });
        }
    }
    if (run.error) {
        std::rethrow_exception(run.error);
    }
    return finished;
}
