#pragma once

#include <stdlib.h>

#include <optional>
#include <string>

// Sets the number of threads the computations use (QUORVANE_THREADS) while it lives, and
// puts back what was there.
class ThreadCountScope {
public:
    ThreadCountScope() {
        if (const char* value = ::getenv(name)) {
            saved = value;
        }
    }
    ~ThreadCountScope() {
        if (saved) {
            ::setenv(name, saved->c_str(), 1);
        } else {
            ::unsetenv(name);
        }
    }
    ThreadCountScope(const ThreadCountScope&) = delete;
    ThreadCountScope& operator=(const ThreadCountScope&) = delete;

    void set(const std::string& value) { ::setenv(name, value.c_str(), 1); }
    void set(int threads) { set(std::to_string(threads)); }
    void clear() { ::unsetenv(name); }

private:
    static constexpr const char* name = "QUORVANE_THREADS";
    std::optional<std::string> saved;
};
