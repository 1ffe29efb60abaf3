#pragma once

#include "frame/step_frame.h"

// The New step: a project made from a raw response file.
void runNewStep(StepFrame& frame);
// The Edit step: item and option properties of a project changed.
void runEditStep(StepFrame& frame);
