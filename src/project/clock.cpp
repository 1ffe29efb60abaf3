/*
 * Keeps an optional fixed moment in a function-local static, which currentLocalTime uses in place
 * of the system clock whenever one is set.
 */
#include "project/clock.h"

namespace {

std::optional<std::time_t>& fixedMoment() {
    static std::optional<std::time_t> moment;
    return moment;
}

} // namespace

std::tm currentLocalTime() {
    std::time_t now = fixedMoment().value_or(std::time(nullptr));
    std::tm local{};
    localtime_r(&now, &local);
    return local;
}

void fixClock(std::optional<std::time_t> moment) {
    fixedMoment() = moment;
}
