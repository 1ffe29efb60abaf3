#pragma once

#include "frame/step_frame.h"

// Every step the program is built with, for its menu.
StepDrivers programSteps();
