#pragma once

#include "app/program/program_steps.h"
#include "support/main_form_fixture.h"

// The main form with every step of the program on its menu.
class ProgramTest : public MainFormTest {
protected:
    StepDrivers steps() override { return programSteps(); }
};
