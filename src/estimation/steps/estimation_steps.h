#pragma once

#include "frame/step_frame.h"

#include <string>

// The Analyze step: the option curves and everything derived from them.
void runAnalyzeStep(StepFrame& frame);
// The Score step: every subject's trait estimate in the trait score table.
void runScoreStep(StepFrame& frame);
// The analysed project's curves, items and, once scored, its subjects' trait scores as CSV
// files in folder. Not a menu step: the batch program runs it.
void runExportStep(StepFrame& frame, const std::string& folder);
