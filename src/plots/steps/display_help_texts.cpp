/*
 * Builds the help texts for the Display step's message boxes. Three shared paragraphs, held as
 * constant C strings, are joined into the texts of the item and subject navigation forms and into
 * several display-list paragraphs. Each text is built once, on the first call, into a
 * function-local static and returned by reference, so a caller may keep the reference for as long
 * as the program runs. displayListHelpText looks its paragraph up by the list index and returns a
 * static empty string for any index outside the list.
 */
#include "plots/steps/display_dialogs.h"

#include <array>

// Every help text is a run of lines, each ending in a line feed.

namespace {

// These lines open the item, credibility, Options and Items texts. Their four axis choices are the
// entries of the display-variable list, in a different order.
constexpr const char* horizontalAxisLines =
    "The horizontal axis indicates what the test or scale is designed to measure.\n"
    "There are four ways of showing this:\n"
    "  - the score on the test or scale (the default choice)\n"
    "  - the rest score, meaning the score without counting this item\n"
    "  - the standard normal latent trait score used by Quorvane to calculate results\n"
    "  - the arc length measure of position on the smooth curve defined by\n"
    "    possible probability values\n"
    "These measures are slightly different but equivalent ways of looking at\n"
    "what the test measures.\n";

// Used both by the item form's help and by the Options paragraph of the display list.
constexpr const char* optionColourLines =
    "For multiple choice items, the correct option curve is green, and the wrong options\n"
    "or distractors are in red.\n";

// Shared by the item form's help and by the Options and Items paragraphs.
constexpr const char* dashedLinesLines =
    "The vertical dashed lines indicate the proportion of examinees falling below\n"
    "the indicated level, calculated using actual scores.\n";

// The moves of a navigation form, for "item" or "subject".
std::string navigationLines(const std::string& what) {
    // what is inserted four times, so "item" gives lines such as "...advance to the next item."
    // and "enter the item's number in the box.". The literal + std::string at the start makes a
    // std::string, so every later + appends text. The menu names match navigationMenu's items
    // without their ampersands.
    return "Click on the Next menu item to advance to the next " + what +
           ".\n"
           "Click on the Previous menu item to return  to the last " +
           what +
           ".\n"
           "Click on the Display Variable menu item to choose a different type of horizontal "
           "axis.\n"
           "Click on the Print menu item to print this plot.\n"
           "To move to a specific " +
           what + ", enter the " + what +
           "'s number in the box.\n"
           "Click on the OK button.\n";
}

} // namespace

// Wrapping the first C string in std::string makes + join text; two const char* operands cannot be
// added. Adjacent literals between the + signs merge at compile time into one operand. Each "\n"
// added after a shared paragraph leaves a blank line, because the paragraph already ends in a line
// feed.
const std::string& itemPlotHelpText() {
    static const std::string text =
        std::string(horizontalAxisLines) + "\n" +
        "The vertical axis shows, for option plots, the probability of choosing a\n"
        "particular option, and for item plots, the score on the item.  For multiple\n"
        "choice items the item score is also the probability of choosing the correct\n"
        "option.\n"
        "\n"
        "The curves show how this quantity varies with the latent trait.\n" +
        optionColourLines + "\n" + dashedLinesLines + "\n" +
        "For item plots, the vertical short lines centered on the curve indicate 95%\n"
        "regions of confidence for the population curve.  They are larger at low\n"
        "trait levels because few subjects are there.\n"
        "\n"
        "For item plots, the circles indicate the average item score of the subjects\n"
        "at that level (for multiple choice items, the proportion choosing the\n"
        "correct option).\n"
        "\n" +
        navigationLines("item");
    return text;
}

// Built the same way as the item text, but without the option colour and dashed-line paragraphs,
// and with the moves worded for subjects.
const std::string& credibilityPlotHelpText() {
    static const std::string text =
        std::string(horizontalAxisLines) + "\n" +
        "The vertical axis shows the credibility of the subject's true score or\n"
        "trait level being at the level indicated.\n"
        "\n"
        "The curve shows how credible the possible true values are, given the\n"
        "subject's data.  The two small vertical lines under the\n"
        "curve bracket a 95% confidence region for the true ability given the data.\n"
        "The vertical solid line indicates the subject's actual test score.\n"
        "\n"
        "The most credible value usually differs from the actual score because it\n"
        "uses more of the information in the data.  For multiple choice tests it\n"
        "also uses the wrong answer chosen, giving partial credit for a wrong but\n"
        "plausible option.\n"
        "\n"
        "The curve can have more than one peak when the subject's answers conflict\n"
        "with one another.\n"
        "\n" +
        navigationLines("subject");
    return text;
}

// The array has exactly displayListQuit elements, one per list entry in the list's order.
// Supplying more initialisers would not compile, and any missing ones would be empty strings.
// Entries made of literals alone convert directly; those starting with a shared C string need
// std::string before they can be joined.
const std::string& displayListHelpText(int32_t plotType) {
    static const std::array<std::string, displayListQuit> paragraphs = {
        // Options
        std::string(horizontalAxisLines) + "\n" +
            "The vertical axis indicates the probability of choosing a particular option.\n" +
            optionColourLines + "\n" +
            "The difficulty of an option is how much of the trait is needed to choose it\n"
            "often.  Options are discriminating when they approach their peak sharply.\n"
            "The guessing level of a multiple choice item is the average probability of\n"
            "choosing the correct option for examinees of low ability.\n"
            "\n" +
            dashedLinesLines,
        // Items
        std::string(horizontalAxisLines) + "\n" +
            "The vertical axis indicates the score on the item.  For multiple choice\n"
            "items this is also the probability of choosing the correct option.\n"
            "\n" +
            dashedLinesLines + "\n" +
            "The vertical short lines centered on the curve indicate 95% regions of confidence\n"
            "for the population curve.  They are larger at low trait levels because few\n"
            "subjects are there.\n"
            "\n"
            "The circles indicate the average item score of the subjects at that level.\n",
        // Expected Score
        "The expected score curve shows the average relation between the test score\n"
        "and the variable on the horizontal axis.  With the test score on the\n"
        "horizontal axis the curve is a straight line, so this plot is useful only\n"
        "with the other three display variables.  The curve is often called the\n"
        "test characteristic function.\n",
        // Arc Length
        "The option probabilities of all items lie on a smooth curve in the space of\n"
        "possible probabilities, called the response manifold.  The arc length is the\n"
        "distance travelled along this curve from its beginning.  It does not depend\n"
        "on the measure chosen for the latent trait, and is therefore a manifest or\n"
        "data-anchored measure.  The plot shows the relation between the arc length\n"
        "and the variable on the horizontal axis.\n",
        // Standard Error of Observed Score
        "This plot shows the standard deviation of the observed scores (the sums of\n"
        "the item scores) of examinees who have the same latent trait value.\n",
        // Distribution of Scores
        "This plot shows the estimated distribution, or density, of the latent trait\n"
        "in the analyzed sample.  Its vertical scale makes the area under the curve\n"
        "equal to one, and is not directly interpretable.\n",
        // Test Information Function
        "The test information function shows how much information the test gives\n"
        "about a subject at each trait level.  It is shown per item, so that tests\n"
        "of different lengths can be compared.  High values mean that the trait is\n"
        "estimated precisely there.  The test information function is the most\n"
        "direct indicator of the quality of a test, and more useful than the\n"
        "reliability coefficient.  The square root of its reciprocal is the standard\n"
        "error of the best estimate of the trait, shown by the choice\n"
        "Standard Error of Estimated Score.\n",
        // Standard Error of Estimated Score
        "This plot shows the standard deviation of the best estimate of the trait\n"
        "among subjects who have the same trait level.  With the test score on the\n"
        "horizontal axis, the plot compares\n"
        "the standard error of the optimal estimate plotted in green, and that for\n"
        "the conventional estimate plotted in red.\n",
        // Reliability Function
        "A reliability-type indicator can be computed from the test information\n"
        "value I by the transformation R = I/(I+1).  The curve plots this value.\n",
        // Principal Components
        "Principal components show how the shapes of the item score curves vary\n"
        "across items.  You choose how many components are computed.\n"
        "The default is 2.\n"
        "All item score curves are drawn at once, each placed at the item's scores\n"
        "on a pair of components.  Two components give one plot; more components\n"
        "give one plot for every pair.\n",
        // Individual Score Credibility
        "This plot gives information about one subject.  The observed score, the\n"
        "sum of the item scores, is shown as a heavy solid line.  The curve shows\n"
        "the credibility of the possible trait levels given the subject's data; its\n"
        "maximum lies at the best estimate of the subject's ability.  More help is\n"
        "available with the plot.\n",
        // Select Display Variable
        "This choice plots nothing.  It changes the variable on the horizontal axis\n"
        "of the plots that you select afterwards.\n",
        // Toggle Print of Plots
        "This choice plots nothing.  It starts printing the plots that you select\n"
        "afterwards, or stops printing them when it is on.\n",
    };
    // A static empty string, so the reference returned for a bad index stays valid after the call.
    static const std::string none;
    // -1 (no selection) and 13 (the Quit value) both fall here.
    if (plotType < 0 || plotType >= displayListQuit) {
        return none;
    }
    // The range check comes first, so no negative value is ever cast to size_t.
    return paragraphs[static_cast<std::size_t>(plotType)];
}
