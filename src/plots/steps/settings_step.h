#pragma once

#include "frame/step_frame.h"

// The Settings step: the plot layouts of the screen, the printer and the plot command file
// changed for the rest of the run; the settings files are left as they are.
void runSettingsStep(StepFrame& frame);
