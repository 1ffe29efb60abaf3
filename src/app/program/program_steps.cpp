/*
 * Gathers the run function of each of the eight menu steps into one StepDrivers value, each field
 * bound to the driver that the step's own header declares.
 */
#include "app/program/program_steps.h"

#include "compare/steps/compare_step.h"
#include "estimation/steps/estimation_steps.h"
#include "plots/steps/display_step.h"
#include "plots/steps/plot_file_step.h"
#include "plots/steps/settings_step.h"
#include "setup/steps/setup_steps.h"

StepDrivers programSteps() {
    return {
        .newStep = runNewStep,
        .editStep = runEditStep,
        .analyzeStep = runAnalyzeStep,
        .scoreStep = runScoreStep,
        .displayStep = runDisplayStep,
        .plotFileStep = runPlotFileStep,
        .compareStep = runCompareStep,
        .settingsStep = runSettingsStep,
    };
}
