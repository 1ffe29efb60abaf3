#pragma once

#include "frame/step_frame.h"

// The Analyze step: the option curves and everything derived from them.
void runAnalyzeStep(StepFrame& frame);
// The Score step: every subject's trait estimate in the trait score table.
void runScoreStep(StepFrame& frame);
