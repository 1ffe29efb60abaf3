#pragma once

#include "frame/step_frame.h"
#include "project/records.h"

#include <span>

// The "Principal Components" choice of the Display list. PCDialog asks for the
// number of components (preset to 2 each time); more than the project's
// evaluation points, a project without items or a decomposition that fails is
// refused in the Error box with nothing drawn. Otherwise EigenForm shows the
// first five eigenvalues, and one plot follows for every pair of components,
// (1,2), (1,3), (2,3), (1,4), ... as (across, up), each drawn on the screen
// canvas after clearing the window, copied to the off-screen picture, and
// followed by the NextPC pause unless it is the last. Never printed. xValues:
// the horizontal positions of the evaluation points for the display variable
// in use, which shape the glyphs.
void showPrincipalComponents(StepFrame& frame, const QVScale& scale, std::span<const QVItems> items,
                             std::span<const QVOptions> options, std::span<const float> xValues);

// The pause between two plots: NextPC, modal over the main window, until OK
// or its close box; either way the next plot follows.
void pauseBeforeNextPlot(StepFrame& frame);
