/*
 * Tests formatEigenvalueLines, which turns eigenvalues into five fixed lines of number, value and
 * percent of the whole sum, and the PCDialog, EigenForm and NextPC forms. Each form test queues
 * its script with expectForm before create, which runs the form modally against that script and
 * leaves result and the form's fields to be checked. TearDown requires every scripted step to have
 * been consumed.
 */
#include "plots/steps/principal_component_dialogs.h"

#include "platform/scripted/scripted_platform.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace {

using Lines = std::array<std::string, 5>;

TEST(EigenvalueLines, NumberValueAndShareOfTheWholeSum) {
    struct Case {
        const char* name;
        std::vector<float> eigenvalues;
        Lines lines;
    };
    // In the first case the sum is 10, so 2.5 gives 25.0 and 7.5 gives 75.0; lines past the number
    // of values stay empty, and a sum of 0 gives 0.0 on every line.
    const Case cases[] = {
        {"a quarter of the sum",
         {2.5f, 7.5f},
         {"1  2.50000  25.0", "2  7.50000  75.0", "", "", ""}},
        {"the share is of all the values, not of the five shown",
         {4.0f, 2.0f, 1.0f, 1.0f, 1.0f, 0.5f, 0.5f},
         {"1  4.00000  40.0", "2  2.00000  20.0", "3  1.00000  10.0", "4  1.00000  10.0",
          "5  1.00000  10.0"}},
        {"digits are cut, not rounded",
         {0.666666f, 0.333334f},
         {"1  0.66666  66.6", "2  0.33333  33.3", "", "", ""}},
        {"a sum of 0",
         {0.0f, 0.0f, 0.0f},
         {"1  0.00000  0.0", "2  0.00000  0.0", "3  0.00000  0.0", "", ""}},
        {"no values", {}, {"", "", "", "", ""}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(formatEigenvalueLines(c.eigenvalues), c.lines) << c.name;
    }
}

class PrincipalComponentDialogs : public ::testing::Test {
protected:
    qvp::ScriptedPlatform ui;
    qvp::PlatformScope scope{ui};

    // Fails any test that leaves a queued step unconsumed and prints the transcript.
    void TearDown() override { EXPECT_TRUE(ui.done()) << ui.transcriptText(); }
};

// The box keeps digits only, and at most two of them: typing "1x234" leaves "12".
TEST_F(PrincipalComponentDialogs, PCDialogTakesTwoDigits) {
    PCDialog form;
    form.componentsText = "2";
    ui.expectForm("PCDialog")
        .expectText("NharmBox", "2")
        .type("NharmBox", "1x234")
        .expectText("NharmBox", "12")
        .type("NharmBox", "4")
        .click("PCDialogButton");
    form.create(nullptr);
    EXPECT_EQ(form.componentsText, "4");
    EXPECT_EQ(form.result(), 1);
    const qvp::FormSnapshot opened = ui.lastOpening("PCDialog");
    EXPECT_EQ(opened.caption, "");
    EXPECT_EQ(opened.control("PCDialogLabel").text, "Number of Principal Components");

    // The close box keeps the earlier text and gives result 0.
    form.componentsText = "2";
    ui.expectForm("PCDialog").type("NharmBox", "7").closeBox();
    form.create(nullptr);
    EXPECT_EQ(form.componentsText, "2");
    EXPECT_EQ(form.result(), 0);

    // Esc presses the only button, as Enter does, and takes what was typed.
    ui.expectForm("PCDialog").type("NharmBox", "5").escape();
    form.create(nullptr);
    EXPECT_EQ(form.componentsText, "5");
    EXPECT_EQ(form.result(), 1);
}

TEST_F(PrincipalComponentDialogs, EigenFormShowsItsFiveLines) {
    EigenForm form;
    // Lines are joined with "\r\n" with none after the last one, so the three empty lines still
    // give three separators.
    form.eigenLines = formatEigenvalueLines(std::vector<float>{2.5f, 7.5f});
    ui.expectForm("EigenForm")
        .expectText("EigenText", "1  2.50000  25.0\r\n2  7.50000  75.0\r\n\r\n\r\n")
        .click("EigenButton");
    form.create(nullptr);
    EXPECT_EQ(form.result(), 1);
    EXPECT_EQ(ui.lastOpening("EigenForm").caption, "First Five Eigenvalues and Percent Variances");

    // Closing the form leaves eigenLines unchanged.
    form.eigenLines = {"a", "b", "c", "d", "e"};
    ui.expectForm("EigenForm").expectText("EigenText", "a\r\nb\r\nc\r\nd\r\ne").closeBox();
    form.create(nullptr);
    EXPECT_EQ(form.eigenLines[4], "e");
}

TEST_F(PrincipalComponentDialogs, NextPCWaitsForOk) {
    NextPC form;
    ui.expectForm("NextPC").expectText("PCText", "Next Plot?").click("OKButton");
    form.create(nullptr);
    EXPECT_EQ(form.result(), 1);
    EXPECT_EQ(ui.lastOpening("NextPC").caption, "");

    ui.expectForm("NextPC").closeBox();
    form.create(nullptr);
    EXPECT_EQ(form.result(), 0);
}

// The two forms of a single OK button end as OK does on Enter and on Esc; the close box ends
// with 0.
TEST_F(PrincipalComponentDialogs, EnterAndEscPressTheOnlyButton) {
    EigenForm eigenvalues;
    NextPC pause;
    // Two forms times two keys give four openings, each queued just before its create.
    for (qvp::Form* form :
         {static_cast<qvp::Form*>(&eigenvalues), static_cast<qvp::Form*>(&pause)}) {
        for (const bool escape : {false, true}) {
            qvp::FormScript& script = ui.expectForm(form->designerName());
            escape ? script.escape() : script.enter();
            form->create(nullptr);
            EXPECT_EQ(form->result(), 1) << form->designerName() << (escape ? " Esc" : " Enter");
        }
    }
}

} // namespace
