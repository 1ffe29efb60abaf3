/*
 * Tests the CSV writers: field quoting, then the exact text of the option-curve, item-score,
 * test-curve, item-table and subject tables for a fixed two-item project. The expected texts fix
 * CRLF row ends and one-based item, option and point numbers. They also fix the float text, such
 * as 0.33333334 for one third, and values stored in thousandths written with three decimals, such
 * as 999 as 0.999.
 */
#include "estimation/core/csv_tables.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

TEST(CsvTables, FieldsAreQuotedAsRfc4180Asks) {
    // A field is quoted only when it holds a comma, quote, LF or CR. Inner quotes are doubled, and
    // blanks at either end are kept without quotes.
    const std::pair<std::string, std::string> cases[] = {
        {"plain", "plain"},
        {"", ""},
        {"  blanks  ", "  blanks  "},
        {"a,b", "\"a,b\""},
        {"say \"hi\"", "\"say \"\"hi\"\"\""},
        {"two\nlines", "\"two\nlines\""},
        {"cr\r", "\"cr\r\""},
        {",", "\",\""},
    };
    for (const auto& [text, field] : cases)
        EXPECT_EQ(csvField(text), field) << text;
}

// Two items over two points: a multiple-choice item whose code and label need quotes, and a
// scale item.
struct SmallProject {
    // The first item owns options 0 and 1 and the scale item owns option 2; the scale has two
    // evaluation points.
    SmallProject() {
        scale.numEvalPoints = 2;
        scale.traitValues[0] = -1.5f;
        scale.traitValues[1] = 0.1f;
        scale.scoreValues[0] = 1.0f / 3.0f;
        scale.scoreValues[1] = 2.5f;
        // Written as a deviation of 2, which is sqrt(4000 / 1000); the negative value at the
        // second point is written as 0.
        scale.scoreVarianceCurve[0] = 4000.0f;
        scale.scoreVarianceCurve[1] = -1.0f;
        // The first two entries come out as information_trait for points 1 and 2, and the next two
        // as information_score for the same points.
        scale.testInformation = {};
        scale.testInformation[0] = 0.5f;
        scale.testInformation[1] = 0.25f;
        scale.testInformation[2] = 7.0f;
        scale.testInformation[3] = 8.0f;
        items.resize(2);
        // Holds a comma and quotes, so every row writes it quoted with its quotes doubled.
        items[0].label = "Q,\"1\"";
        items[0].itemType = 'M';
        items[0].numItemOptions = 2;
        // Zero-based; the item table writes it as option 2.
        items[0].correctOption = 1;
        items[0].itemOptionIndex[0] = 0;
        items[0].itemOptionIndex[1] = 1;
        items[0].omittedCount = 3;
        items[0].itemTestCorrelation = 0.4f;
        items[0].expectedItemScore[0] = 0.125f;
        // Thousandths: written as 0.005 and 1.000, while an unset point writes 0.000.
        items[0].expectedItemScoreSe[0] = 5;
        items[0].expectedItemScoreSe[1] = 1000;
        // The trailing blanks are kept and need no quotes.
        items[1].label = "Q2      ";
        items[1].itemType = 'S';
        items[1].numItemOptions = 1;
        items[1].itemOptionIndex[0] = 2;
        options.resize(3);
        // A comma as option code forces quoting in the option and item tables.
        options[0].optionCode = ',';
        options[0].weight = 0.0f;
        options[0].frequency = 10;
        options[0].optionCurve = {1000, 0};
        options[1].optionCode = 'B';
        options[1].weight = 1.0f;
        options[1].frequency = 20;
        options[1].optionCurve = {0, 999};
        options[2].optionCode = '3';
        options[2].weight = -1.0f / 3.0f;
        // Written as probabilities 0.007 and 0.123.
        options[2].optionCurve = {7, 123};
    }
    QVScale scale;
    std::vector<QVItems> items;
    std::vector<QVOptions> options;
};

TEST(CsvTables, OptionCurvesHoldTheStoredThousandthsExactlyAndFloatsThatReadBack) {
    const SmallProject project;
    std::ostringstream out;
    writeOptionCurvesCsv(out, project.scale, project.items, project.options);
    // One row per item, option and point; the expected_score column repeats the scale's
    // scoreValues at each point.
    EXPECT_EQ(out.str(),
              "item,item_label,option,option_code,option_weight,point,trait,expected_score,"
              "probability\r\n"
              "1,\"Q,\"\"1\"\"\",1,\",\",0,1,-1.5,0.33333334,1.000\r\n"
              "1,\"Q,\"\"1\"\"\",1,\",\",0,2,0.1,2.5,0.000\r\n"
              "1,\"Q,\"\"1\"\"\",2,B,1,1,-1.5,0.33333334,0.000\r\n"
              "1,\"Q,\"\"1\"\"\",2,B,1,2,0.1,2.5,0.999\r\n"
              "2,Q2      ,1,3,-0.33333334,1,-1.5,0.33333334,0.007\r\n"
              "2,Q2      ,1,3,-0.33333334,2,0.1,2.5,0.123\r\n");
}

TEST(CsvTables, ItemScoresTestCurvesAndTheItemTable) {
    const SmallProject project;
    std::ostringstream scores;
    writeItemScoresCsv(scores, project.scale, project.items);
    // Item 2 has no expected item scores set, so both its points write 0.
    EXPECT_EQ(scores.str(), "item,item_label,point,trait,expected_score,expected_item_score,"
                            "standard_error\r\n"
                            "1,\"Q,\"\"1\"\"\",1,-1.5,0.33333334,0.125,0.005\r\n"
                            "1,\"Q,\"\"1\"\"\",2,0.1,2.5,0,1.000\r\n"
                            "2,Q2      ,1,-1.5,0.33333334,0,0.000\r\n"
                            "2,Q2      ,2,0.1,2.5,0,0.000\r\n");

    std::ostringstream curves;
    writeTestCurvesCsv(curves, project.scale);
    // The density and arc-length columns come from arrays left unset, so they write 0.
    EXPECT_EQ(curves.str(), "point,trait,expected_score,expected_score_deviation,trait_density,"
                            "score_density,arc_length,arc_length_density,information_trait,"
                            "information_score\r\n"
                            "1,-1.5,0.33333334,2,0,0,0,0,0.5,7\r\n"
                            "2,0.1,2.5,0,0,0,0,0,0.25,8\r\n")
        << "a negative stored variance has a deviation of 0";

    std::ostringstream table;
    writeItemTableCsv(table, project.items, project.options);
    // The scale item writes an empty correct_option, with 0 for its omitted count, correlation and
    // option frequency.
    EXPECT_EQ(table.str(), "item,item_label,item_type,options,correct_option,omitted,"
                           "item_test_correlation,option,option_code,option_weight,frequency\r\n"
                           "1,\"Q,\"\"1\"\"\",M,2,2,3,0.4,1,\",\",0,10\r\n"
                           "1,\"Q,\"\"1\"\"\",M,2,2,3,0.4,2,B,1,20\r\n"
                           "2,Q2      ,S,1,,0,0,1,3,-0.33333334,0\r\n")
        << "a scale item has no correct option";
}

TEST(CsvTables, SubjectsKeepTheirLabelsAsWritten) {
    std::ostringstream out;
    // Each entry holds the label, test score, expected score and trait. Very small and very large
    // numbers switch to exponent form, such as 1e-05 and 1e+06.
    writeSubjectScoresCsv(out, {{"S 04", 7.0f, 6.5f, -0.25f}, {"", 1e-5f, 1e6f, 3.0f}});
    EXPECT_EQ(out.str(), "subject,label,test_score,expected_score,trait\r\n"
                         "1,S 04,7,6.5,-0.25\r\n"
                         "2,,1e-05,1e+06,3\r\n");
}

} // namespace
