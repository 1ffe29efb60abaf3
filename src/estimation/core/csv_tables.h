#pragma once

#include "estimation/core/trait_score_table.h"
#include "project/records.h"

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

// The results of an analysed project as CSV tables in long form (RFC 4180: a header row,
// fields with a comma, a quote, CR or LF quoted with their quotes doubled, rows ending with
// CR LF, "." as the decimal point). Values are those the project holds: a float as the
// shortest text that reads back to the same float, a value stored as 1000 times an integer
// (a probability, a standard error) as that integer / 1000 written out exactly, labels and
// codes as their bytes.

// A field as RFC 4180 writes it.
std::string csvField(std::string_view text);

// One row per item, option and evaluation point, in that order: the item's number and label,
// the option's number, code and weight, the point's number, trait and expected score, and the
// option's probability there.
void writeOptionCurvesCsv(std::ostream& out, const QVScale& scale,
                          const std::vector<QVItems>& items, const std::vector<QVOptions>& options);

// One row per item and evaluation point: the expected item score and its standard error.
void writeItemScoresCsv(std::ostream& out, const QVScale& scale, const std::vector<QVItems>& items);

// One row per evaluation point: the expected test score and its deviation (the square root
// of the stored variance / 1000, 0 where that variance is negative), the densities of the
// trait, the expected score and the arc length, the arc length, and the test information on
// the trait and on the expected-score scale.
void writeTestCurvesCsv(std::ostream& out, const QVScale& scale);

// One row per item and option: the item's type, number of options, correct option (empty for
// a scale item), omitted count and item-test correlation, and the option's code, weight and
// frequency.
void writeItemTableCsv(std::ostream& out, const std::vector<QVItems>& items,
                       const std::vector<QVOptions>& options);

// One row per subject of the trait score table: the number, the label, the test score, the
// expected score and the trait value.
void writeSubjectScoresCsv(std::ostream& out, const std::vector<TraitScoreRow>& rows);
