#pragma once

#include "app/frame/step_frame.h"

// Every step the program is built with, for its menu.
StepDrivers programSteps();
