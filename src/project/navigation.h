#pragma once

#include <cstdint>

// What the navigation forms of the steps share.

// The index after `index` among `count`, the first after the last.
int32_t nextIndex(int32_t index, int32_t count);
// The index before `index` among `count`, the last before the first.
int32_t previousIndex(int32_t index, int32_t count);

// The Display Variable menu item switches between the standard normal trait (0) and the
// expected score (1), whatever the current display variable is: the form's toggle flips and
// the request follows it.
void toggleDisplayVariable(int32_t& toggle, int32_t& request);
