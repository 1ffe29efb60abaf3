#pragma once

#include "frame/step_frame.h"

// The Compare step: a reference group and up to nineteen focal groups, each an analysed
// project of the same test, their DIF table next to the reference project and the comparison
// plots.
void runCompareStep(StepFrame& frame);
