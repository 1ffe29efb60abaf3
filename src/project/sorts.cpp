#include "project/sorts.h"

namespace {

// Heap sort of an index array, 1-based as the classic formulation; both
// comparisons are strict, which fixes the order of ties.
template <typename Value> void indexHeapSort(int32_t n, const Value* values, int32_t* order) {
    if (n <= 0) {
        return;
    }
    // pos(k) is position k (1-based); key(t) the value at 1-based index t.
    auto pos = [order](int32_t k) -> int32_t& { return order[k - 1]; };
    auto key = [values](int32_t t) { return values[t - 1]; };
    for (int32_t k = 1; k <= n; ++k) {
        pos(k) = k;
    }
    if (n > 1) {
        int32_t l = n / 2 + 1;
        int32_t r = n;
        for (;;) {
            int32_t t;
            Value q;
            if (l > 1) {
                --l;
                t = pos(l);
                q = key(t);
            } else {
                t = pos(r);
                q = key(t);
                pos(r) = pos(1);
                --r;
                if (r == 1) {
                    pos(1) = t;
                    break;
                }
            }
            int32_t i = l;
            int32_t j = 2 * l;
            while (j <= r) {
                if (j < r && key(pos(j)) < key(pos(j + 1))) {
                    ++j;
                }
                if (q < key(pos(j))) {
                    pos(i) = pos(j);
                    i = j;
                    j = 2 * j;
                } else {
                    break;
                }
            }
            pos(i) = t;
        }
    }
    for (int32_t k = 0; k < n; ++k) {
        --order[k];
    }
}

} // namespace

void indexSortFloat(int32_t n, const float* values, int32_t* order) {
    indexHeapSort(n, values, order);
}

void indexSortInt(int32_t n, const int32_t* values, int32_t* order) {
    indexHeapSort(n, values, order);
}
