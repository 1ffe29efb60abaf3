#pragma once

#include "support/qt_modal_answers.h"

#include <QWidget>

#include <filesystem>

// The exam raw file of the estimation cases, for a test that makes a project of it through the
// program's own forms on the Qt layer.
inline const std::filesystem::path qtExamData =
    std::filesystem::path(QUORVANE_SOURCE_DIR) /
    "tests/estimation/cases/new_analyze_score_reanalyze/exam.dat";

// Its layout typed into the data-format form, left open for the test to go on.
inline void qtTypeExamLayout(QWidget& form) {
    qtCheck(form, "ItemCheck", false);
    qtType(form, "ItemText", "12");
    qtType(form, "LabelText", "4");
    qtType(form, "NlinesText", "1");
}
