/*
 * Checks parseBatchCommandLine alone, with no files read. A refused line gives no command, exit
 * status 2 and a text that names what is wrong. An accepted line gives a command whose files,
 * option values and flags can be asked for by name. Help, whether asked after a command or alone,
 * also gives no command, but with status 0. Numbers are read as the forms read them: letters in
 * place of digits, comma decimals and nan are refused, while empty weights and exponents pass.
 */
#include "app/batch/batch_command_line.h"

#include <gtest/gtest.h>

namespace {

using Words = std::vector<std::string>;

// Only a part of the printed text is matched, through find, so the rest of the wording is free to
// change.
struct RefusedLine {
    Words arguments;
    const char* message; // a part of the text printed
};

class RefusedCommandLines : public ::testing::TestWithParam<RefusedLine> {};

TEST_P(RefusedCommandLines, EndWithStatusTwoAndSayWhy) {
    const ParsedCommandLine parsed = parseBatchCommandLine(GetParam().arguments);
    EXPECT_FALSE(parsed.command);
    EXPECT_EQ(parsed.exitStatus, 2);
    EXPECT_NE(parsed.text.find(GetParam().message), std::string::npos) << parsed.text;
}

// Here "2O" and "1,O.5" hold a letter O where a digit belongs, "-2,5" uses a comma as the decimal
// point and "nan" is no number the forms take; each is refused with its option named.
INSTANTIATE_TEST_SUITE_P(
    Lines, RefusedCommandLines,
    ::testing::Values(
        RefusedLine{{}, "Usage:"}, RefusedLine{{"shuffle"}, "unknown command shuffle"},
        RefusedLine{{"analyze", "a.qv", "--points", "3"}, "unknown option --points"},
        RefusedLine{{"analyze", "a.qv", "--monotone=yes"}, "takes no value"},
        RefusedLine{{"analyze", "a.qv", "--smoothing"}, "needs a value H"},
        RefusedLine{{"plotfile", "a.qv", "--display-variable", "4"}, "takes 0, 1, 2, 3, not \"4\""},
        RefusedLine{{"analyze", "a.qv", "--continue-not-monotone", "maybe"}, "takes yes, no"},
        RefusedLine{{"analyze", "a.qv", "b.qv"}, "and no more files"},
        RefusedLine{{"export", "a.qv"}, "which are not all given"},
        RefusedLine{{"new", "r.dat", "--items", "2O"}, "--items takes a whole number"},
        RefusedLine{{"new", "r.dat", "--selection-items", "3,x"},
                    "item numbers separated by commas or blanks, not \"x\""},
        RefusedLine{{"edit", "a.qv", "--item", "0"}, "--item takes a number from 1"},
        RefusedLine{{"edit", "a.qv", "--item", "1", "--weights", "1,O.5"}, "not \"O.5\""},
        RefusedLine{{"analyze", "a.qv", "--lower", "-2,5"}, "--lower takes a number"},
        RefusedLine{{"analyze", "a.qv", "--smoothing", "nan"}, "takes a number"}));

// Accepted forms include a sign, a leading point, an exponent, an empty field between commas in
// --weights, and selection items split by a comma and blanks together.
TEST(BatchCommandLine, NumbersAsTheFormsReadThem) {
    const Words accepted[] = {
        {"analyze", "a.qv", "--lower", "-2.5", "--upper", "+3", "--smoothing", ".25",
         "--display-values", "101"},
        {"edit", "a.qv", "--item", "12", "--weights", "1,,-0.5,2e-1", "--correct", "3"},
        {"new", "r.dat", "--selection-items", "3, 7 9"},
    };
    for (const Words& arguments : accepted) {
        const ParsedCommandLine parsed = parseBatchCommandLine(arguments);
        EXPECT_TRUE(parsed.command) << parsed.text;
    }
}

// The file may come after options, and "--item 2" mixes with "--item=3"; values keeps every value
// of a repeated option in order, and flag is false for an option not given.
TEST(BatchCommandLine, TakesOptionsWithOrWithoutAnEqualsSignInOrder) {
    const ParsedCommandLine parsed = parseBatchCommandLine(
        {"edit", "--item", "2", "a.qv", "--label=x,y", "--item=3", "--reverse-weights"});
    ASSERT_TRUE(parsed.command) << parsed.text;
    const BatchCommand& command = *parsed.command;
    EXPECT_EQ(command.files, Words{"a.qv"});
    EXPECT_EQ(command.values("--item"), (Words{"2", "3"}));
    EXPECT_EQ(command.value("--label"), "x,y");
    EXPECT_TRUE(command.flag("--reverse-weights"));
    EXPECT_FALSE(command.flag("--formula-score"));
}

// After "--" a word that starts with dashes is taken as a file name.
TEST(BatchCommandLine, ADoubleDashEndsTheOptions) {
    const ParsedCommandLine parsed = parseBatchCommandLine({"score", "--", "--odd name.qv"});
    ASSERT_TRUE(parsed.command) << parsed.text;
    EXPECT_EQ(parsed.command->files, Words{"--odd name.qv"});
}

TEST(BatchCommandLine, HelpListsEachOptionWithItsDefault) {
    const ParsedCommandLine parsed = parseBatchCommandLine({"new", "--help"});
    EXPECT_FALSE(parsed.command);
    EXPECT_EQ(parsed.exitStatus, 0);
    EXPECT_NE(parsed.text.find("--lines-per-subject K"), std::string::npos);
    EXPECT_NE(parsed.text.find("(default: 1)"), std::string::npos);
    EXPECT_EQ(parseBatchCommandLine({"--help"}).exitStatus, 0);
}

} // namespace
