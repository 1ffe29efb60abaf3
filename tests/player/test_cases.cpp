#include "script_case.h"

#include <gtest/gtest.h>

namespace {

class ScriptCases : public ::testing::TestWithParam<ScriptCase> {};

TEST_P(ScriptCases, WritesTheExpectedFiles) {
    for (const std::string& fault : runScriptCase(GetParam()))
        ADD_FAILURE() << GetParam().folder.string() << ": " << fault;
}

std::string caseName(const ::testing::TestParamInfo<ScriptCase>& info) {
    std::string name;
    for (char c : info.param.name)
        name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(Folders, ScriptCases,
                         ::testing::ValuesIn(findScriptCases(QUORVANE_TESTS_FOLDER)), caseName);

// A moved or misspelt cases folder would otherwise leave the table empty and the run green.
TEST(ScriptCaseFolders, CasesAreFound) {
    EXPECT_FALSE(findScriptCases(QUORVANE_TESTS_FOLDER).empty()) << QUORVANE_TESTS_FOLDER;
}

} // namespace
