#pragma once

#include <cstddef>
#include <vector>

// Memory that a computation is about to fill, made ready beforehand on every thread. Pages the
// process has never touched cost a fault each at their first use, the dearest part of filling
// them on some machines; the system makes them ready in ranges, side by side, for less.

// Makes the whole pages of [begin, begin + size) ready to be written, on every thread. Only
// advice: where the system does not take it, the pages are made at their first use as before.
void prepareFreshPages(void* begin, std::size_t size);

// values.assign(count, value) into memory made ready first where values has too little.
template <typename T>
void assignPrepared(std::vector<T>& values, std::size_t count, const T& value = T()) {
    if (values.capacity() < count) {
        std::vector<T> fresh;
        fresh.reserve(count);
        prepareFreshPages(fresh.data(), count * sizeof(T));
        values = std::move(fresh);
    }
    values.assign(count, value);
}
