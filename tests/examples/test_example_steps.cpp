#include "player.h"
#include "project/records.h"
#include "support/test_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The examples played through the program's steps as a user would take them, from a folder that
// holds them and the shipped plot settings files, as a user's first try does.
class ExampleSteps : public ::testing::Test {
protected:
    void SetUp() override {
        for (const fs::path& from :
             {fs::path(QUORVANE_EXAMPLES_DIR), fs::path(QUORVANE_SETTINGS_DIR)})
            for (const auto& entry : fs::directory_iterator(from))
                if (entry.path().extension() == ".dat" || entry.path().extension() == ".txt")
                    fs::copy_file(entry.path(), work.file(entry.path().filename().string()));
    }

    void play(const std::string& script) {
        const PlayOutcome outcome =
            playScript(std::string(QUORVANE_EXAMPLE_SCRIPTS_DIR) + "/" + script, work.root);
        ASSERT_TRUE(outcome.passed) << outcome.message;
    }
    std::string file(const std::string& name) const { return readFile(work.file(name)); }
    std::vector<std::string> lines(const std::string& name) const {
        return readLines(work.file(name));
    }
    std::size_t picturesNamed(const std::string& start) const {
        std::size_t count = 0;
        for (const auto& entry : fs::directory_iterator(work.file("pictures")))
            count += entry.path().filename().string().starts_with(start);
        return count;
    }

    TestFolder work;
};

std::size_t occurrences(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

// A report that holds a number that is not one ("nan", "inf", also run into a neighbouring
// number) has lost its results on the way; words such as "Information" are no such number.
bool holdsNoNumberThatIsNot(const std::string& report) {
    std::string lower = report;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    const auto isLetter = [&lower](std::size_t at) {
        return at < lower.size() && std::isalpha(static_cast<unsigned char>(lower[at]));
    };
    for (const std::string word : {"nan", "inf"})
        for (std::size_t at = lower.find(word); at != std::string::npos;
             at = lower.find(word, at + 1))
            if ((at == 0 || !isLetter(at - 1)) && !isLetter(at + word.size()))
                return false;
    return true;
}

// Every page and every graph of a plot command file ends.
void expectWholePlotFile(const std::string& plotFile) {
    EXPECT_TRUE(plotFile.starts_with("BeginPage\n"));
    EXPECT_GT(occurrences(plotFile, "BeginPage\n"), 1u);
    EXPECT_EQ(occurrences(plotFile, "BeginPage\n"), occurrences(plotFile, "EndPage\n"));
    EXPECT_EQ(occurrences(plotFile, "BeginGraph\n"), occurrences(plotFile, "EndGraph\n"));
    EXPECT_TRUE(holdsNoNumberThatIsNot(plotFile));
}

// The trait score table: two heading lines, then a row of each subject in the order of the raw
// file, its label first.
void expectTraitScoreRows(const std::vector<std::string>& table, char labelPrefix, int subjects) {
    ASSERT_EQ(table.size(), static_cast<std::size_t>(subjects) + 2);
    for (int s = 1; s <= subjects; ++s) {
        char label[8];
        std::snprintf(label, sizeof label, "%c%04d ", labelPrefix, s);
        ASSERT_TRUE(table[s + 1].starts_with(label)) << table[s + 1];
    }
}

// One group's block of the DIF table: each item's option lines, in the reference's layout.
struct DifOption {
    bool rightAnswer = false;
    double dif = 0.0;
};
using DifItems = std::map<int, std::vector<DifOption>>; // item number from 1 -> options

DifItems difBlock(const std::vector<std::string>& table, const std::string& heading) {
    DifItems items;
    auto line = std::find_if(table.begin(), table.end(), [&heading](const std::string& text) {
        return text.find(heading) != std::string::npos;
    });
    int item = 0;
    for (line = line == table.end() ? line : line + 1; line != table.end(); ++line) {
        if (line->find("Group") != std::string::npos)
            break;
        std::istringstream words(*line);
        std::string first;
        double value = 0.0;
        if (!(words >> first) || !std::isdigit(static_cast<unsigned char>(first[0])))
            continue;
        if (words >> value)
            items[item].push_back({first.ends_with('*'), value});
        else
            item = std::stoi(first);
    }
    return items;
}

TEST_F(ExampleSteps, TheMultipleChoiceTestAndItsSecondGroupGoThroughEveryStep) {
    ASSERT_NO_FATAL_FAILURE(play("arithmetic.txt"));

    EXPECT_EQ(file("arithmetic.exo").size(), 3000u * 30u);
    EXPECT_EQ(lines("arithmetic.lab").size(), 3000u);
    EXPECT_EQ(occurrences(file("arithmetic.itm"), "********  Item"), 30u);
    // The project keeps the label given in Edit, and the analysis that followed.
    const std::string project = work.file("arithmetic.qv");
    QVScale scale;
    int32_t position = 18;
    ASSERT_TRUE(scale.fileget(project, position));
    EXPECT_TRUE(scale.analyzed);
    QVItems ninth;
    for (int i = 1; i <= 9; ++i)
        ASSERT_TRUE(ninth.fileget(project, position));
    EXPECT_EQ(ninth.label, "Flat");

    for (const char* name : {"arithmetic.out", "arithmetic.prb", "arithmetic_group2.out",
                             "arithmetic_group2.prb", "arithmetic.abi", "arithmetic.cmp"}) {
        EXPECT_FALSE(file(name).empty()) << name;
        EXPECT_TRUE(holdsNoNumberThatIsNot(file(name))) << name;
    }
    expectTraitScoreRows(lines("arithmetic.abi"), 'A', 3000);
    {
        SCOPED_TRACE("arithmetic.qvw");
        expectWholePlotFile(file("arithmetic.qvw"));
        EXPECT_NE(file("arithmetic.qvw").find("LabelAtPoint \"30\""), std::string::npos)
            << "the last item has no plots";
    }
    // Every display and every comparison drew; the plots shown after printing was turned on
    // went to the printer.
    EXPECT_GE(picturesNamed("window-"), 20u);
    EXPECT_GE(picturesNamed("printer-"), 1u);

    // The items made to behave differently for the second group stand out in the DIF table,
    // each on its option and in its direction: item 8 is harder (its right answer A is taken
    // less), item 14's wrong answer C draws the group, item 23 is easier (its right answer C
    // is taken more).
    const DifItems focal = difBlock(lines("arithmetic.cmp"), "Focal Group 1");
    ASSERT_EQ(focal.size(), 30u);
    const struct {
        int item;
        int option; // from 1
        double sign;
    } differing[] = {{8, 1, -1.0}, {14, 3, 1.0}, {23, 3, 1.0}};
    double largestElsewhere = 0.0;
    for (const auto& [item, options] : focal)
        if (item != 8 && item != 14 && item != 23)
            for (const DifOption& option : options)
                largestElsewhere = std::max(largestElsewhere, std::abs(option.dif));
    for (const auto& expected : differing) {
        SCOPED_TRACE("item " + std::to_string(expected.item));
        const std::vector<DifOption>& options = focal.at(expected.item);
        ASSERT_GE(options.size(), static_cast<std::size_t>(expected.option));
        const DifOption& option = options[expected.option - 1];
        EXPECT_EQ(option.rightAnswer, expected.item != 14);
        EXPECT_GT(option.dif * expected.sign, 3.0 * largestElsewhere);
    }
}

TEST_F(ExampleSteps, TheRatingScaleGoesThroughItsSteps) {
    ASSERT_NO_FATAL_FAILURE(play("wellbeing.txt"));

    EXPECT_EQ(file("wellbeing.exo").size(), 1500u * 16u);
    // Every item is a scale item whose options weigh what their digits say.
    const std::string report = file("wellbeing.itm");
    EXPECT_EQ(occurrences(report, "Scale                 Item Type"), 16u);
    for (const char* option : {"        0     0      0", "        4     4      4"})
        EXPECT_EQ(occurrences(report, option), 16u) << option;
    for (const char* name : {"wellbeing.out", "wellbeing.prb", "wellbeing.abi"})
        EXPECT_TRUE(holdsNoNumberThatIsNot(file(name))) << name;
    expectTraitScoreRows(lines("wellbeing.abi"), 'R', 1500);
    SCOPED_TRACE("wellbeing.qvw");
    expectWholePlotFile(file("wellbeing.qvw"));
}

} // namespace
