/*
 * Wrapping index steps for cycling through count entries, and a two-state display toggle that the
 * request copies.
 */
#include "project/navigation.h"

int32_t nextIndex(int32_t index, int32_t count) {
    return index < count - 1 ? index + 1 : 0;
}

int32_t previousIndex(int32_t index, int32_t count) {
    return index > 0 ? index - 1 : count - 1;
}

void toggleDisplayVariable(int32_t& toggle, int32_t& request) {
    toggle = toggle == 0 ? 1 : 0;
    request = toggle;
}
