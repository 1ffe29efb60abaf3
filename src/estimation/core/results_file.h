#pragma once

#include "project/records.h"

#include <ctime>
#include <string>
#include <vector>

// Writes the numerical results file of an analysis: the grid, the densities
// and test information on the three scales, the reference values, every
// item's correlation, three-parameter logistic values, option coefficients and
// curves, and the standard errors of every item's curve, with the time of the
// analysis on its third line. False when the file cannot be written.
bool writeResultsFile(const QVScale& scale, const std::vector<QVItems>& items,
                      const std::vector<QVOptions>& options, const std::string& fileName,
                      const std::tm& localTime);
