#pragma once

#include "platform/form.h"

#include <cstddef>

// The nine help boxes, in the order of the Help menu.
enum class HelpTopic {
    quorvane,
    newStep,
    editStep,
    analyzeStep,
    scoreStep,
    displayStep,
    plotFileStep,
    compareStep,
    settingsStep
};
inline constexpr std::size_t helpTopicCount = 9;

const qvp::FormResource& helpBoxResource(HelpTopic topic);

// A help box: a fixed text and an OK button that is both the default and the cancel button.
class HelpBox : public qvp::Form {
public:
    explicit HelpBox(HelpTopic topic);

private:
    void cb_OK_Click();
};
