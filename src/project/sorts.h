#pragma once

#include <cstdint>

// Heap sorts that fill order[0..n) with the 0-based indices that put the
// values in ascending order; the values are not moved. Ties come out in the
// order the heap sort produces, which callers rely on for reproducibility.
void indexSortFloat(int32_t n, const float* values, int32_t* order);
void indexSortInt(int32_t n, const int32_t* values, int32_t* order);
