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
#include <unistd.h>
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

// The threads that help the calling thread, kept from one run to the next: a run wakes
// waiting threads instead of making new ones, which costs more than the work of many a run.
// They are made as runs first need them and live as long as the process, waiting for the
// next run. A thread the system refuses to start leaves its share to the others.
class HelperThreads {
public:
    static HelperThreads& instance() {
        // Never destroyed: its threads may still be waiting when the process ends.
        static HelperThreads* const helpers = new HelperThreads;
        return *helpers;
    }

    // Runs work on up to count helpers at once and callerWork on the calling thread, and
    // returns once every one of them has returned. A run that finds another one going (from
    // another thread), or that is made in a process forked from the one that made the
    // helpers, has the calling thread alone.
    void run(int64_t count, const std::function<void()>& work,
             const std::function<void()>& callerWork) {
        const std::unique_lock<std::mutex> single(runMutex, std::try_to_lock);
        if (!single.owns_lock() || ::getpid() != owner) {
            callerWork();
            return;
        }
        const int64_t helping = grow(count);
        {
            const std::lock_guard<std::mutex> lock(mutex);
            job = &work;
            openPlaces = helping;
            ++generation;
        }
        if (helping < made) {
            for (int64_t k = 0; k < helping; ++k) {
                wake.notify_one();
            }
        } else {
            wake.notify_all();
        }
        // The helpers work on what lives in the caller's frame: they are waited for even when
        // the calling thread's part throws.
        std::exception_ptr error;
        try {
            callerWork();
        } catch (...) {
            error = std::current_exception();
        }
        std::unique_lock<std::mutex> lock(mutex);
        openPlaces = 0;
        finished.wait(lock, [this] { return running == 0; });
        job = nullptr;
        if (error) {
            std::rethrow_exception(error);
        }
    }

    HelperThreads(const HelperThreads&) = delete;
    HelperThreads& operator=(const HelperThreads&) = delete;

private:
    HelperThreads() = default;

    // Makes helpers up to count; the number there is, at most count.
    int64_t grow(int64_t count) {
        while (made < count) {
            try {
                std::thread(&HelperThreads::serve, this).detach();
            } catch (const std::system_error&) {
                break;
            }
            ++made;
        }
        return std::min(made, count);
    }

    void serve() {
        uint64_t served = 0;
        std::unique_lock<std::mutex> lock(mutex);
        for (;;) {
            wake.wait(lock, [&] { return openPlaces > 0 && generation != served; });
            served = generation;
            --openPlaces;
            ++running;
            const std::function<void()>* const work = job;
            lock.unlock();
            (*work)();
            lock.lock();
            if (--running == 0) {
                finished.notify_all();
            }
        }
    }

    const pid_t owner = ::getpid();
    std::mutex runMutex; // held by the thread whose run the helpers serve
    std::mutex mutex;
    std::condition_variable wake;
    std::condition_variable finished;
    const std::function<void()>* job = nullptr;
    int64_t openPlaces = 0; // helpers the current run can still take
    int64_t running = 0;    // helpers working on the current run
    uint64_t generation = 0;
    int64_t made = 0; // touched only by the thread that holds runMutex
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

// Stops the run when the calling thread leaves its part early, before the helpers are waited
// for.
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
    HelperThreads::instance().run(used - 1, work, work);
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
    // The calling thread writes out the results in order, computing pieces while it waits.
    auto consumeInOrder = [&] {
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
    };
    HelperThreads::instance().run(used - 1, work, consumeInOrder);
    if (run.error) {
        std::rethrow_exception(run.error);
    }
    return finished;
}
