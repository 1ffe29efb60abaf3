#pragma once

#include "frame/step_frame.h"

// The Display step: the plots of an analysed project in the main window and, on request, on
// the printer, chosen from the list of displays until the user quits it.
void runDisplayStep(StepFrame& frame);
