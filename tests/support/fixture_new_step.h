#pragma once

#include "support/fixture_data.h"

#include "app/quorvane_main.h"
#include "platform/scripted/scripted_platform.h"

#include <string>

// Queues the answers of a New step through the menu on a generated raw file: the proposed
// title kept, the items and label characters typed, blank omitted, the lines of a record
// typed, and the finished box closed.
inline void scriptFixtureNewStep(qvp::ScriptedPlatform& ui, const std::string& rawFile,
                                 const FixtureLayout& layout) {
    ui.clickMenu(mainMenu::newItem);
    ui.expectFileDialog("NewFile").choose(rawFile);
    ui.expectForm("NewFileDialog1").click("cb_OK");
    ui.expectForm("NewFileDialog2")
        .check("ItemCheck", false)
        .type("ItemText", std::to_string(layout.numItems))
        .type("LabelText", std::to_string(layout.numLabelChars))
        .type("OmitText", " ")
        .type("NlinesText", std::to_string(fixtureLinesPerRecord(layout)))
        .click("OK");
    ui.expectMessage("Finished").press(qvp::MessageResult::Ok);
}
