#pragma once

#include "frame/step_frame.h"

// The Plot file step: every plot of an analysed project, for one display variable, into its
// plot command file (.qvw).
void runPlotFileStep(StepFrame& frame);
