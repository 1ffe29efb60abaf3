/*
 * Builds the whole item report as one text in a string stream, then writes it to the file in a
 * single write. The text has a header of titles, omit characters and three counts between rows of
 * asterisks, followed by a block for each item. Options are read through one running position that
 * advances item after item rather than through itemOptionIndex, so the rows follow the option
 * array's order.
 */
#include "setup/core/item_summary.h"

#include <fstream>
#include <iomanip>
#include <locale>
#include <sstream>

namespace {

const std::string asterisks(78, '*');

// Pads with spaces up to width; longer text is kept whole, never cut.
std::string padded(const std::string& text, std::size_t width) {
    return text.size() >= width ? text : text + std::string(width - text.size(), ' ');
}

} // namespace

std::string formatItemSummary(const QVScale& scale, const std::vector<QVItems>& items,
                              const std::vector<QVOptions>& options) {
    std::ostringstream out;
    // The classic locale keeps numbers free of digit grouping and other local formats whatever the
    // global locale is.
    out.imbue(std::locale::classic());
    const std::string gap(14, ' ');
    // Counts are right-aligned in 6 columns followed by a 14-space gap, so their labels line up.
    out << asterisks << '\n'
        << scale.title1 << '\n'
        << scale.title2 << '\n'
        << scale.omitChars << std::string(19, ' ') << padded("Omit characters", 40) << '\n'
        << std::setw(6) << scale.numSubjects << gap
        << padded("Number of examinees or respondents", 40) << '\n'
        << std::setw(6) << items.size() << gap << padded("Number of test or scale items", 40)
        << '\n'
        << std::setw(6) << options.size() << gap << padded("Number of options", 40) << '\n'
        << asterisks << '\n';

    std::size_t option = 0;
    for (std::size_t i = 0; i < items.size(); ++i) {
        const QVItems& item = items[i];
        const bool multipleChoice = item.itemType == 'M';
        out << "********  Item" << std::setw(5) << i + 1 << "  **********\n"
            << "                     Item Label        |\n"
            << (multipleChoice ? "Multiple choice       Item Type        |\n"
                               : "Scale                 Item Type        |\n");
        if (multipleChoice) {
            // Shown 1-based and without a width, unlike the other numbers.
            out << item.correctOption + 1 << "                Correct Option        |\n";
        } else {
            out << "None             Correct Option        |\n";
        }
        out << std::setw(2) << item.numItemOptions << "            Number of Options        |\n"
            << std::string(39, ' ') << "|\n"
            << "Option Data Label Weight  Freq.        |\n";
        // Stops at the array's end, so an item claiming more options than remain prints fewer
        // rows. The next item then continues from wherever option stopped. The option code fills
        // both the Data and Label columns.
        for (int32_t k = 0; k < item.numItemOptions && option < options.size(); ++k, ++option) {
            const QVOptions& record = options[option];
            out << std::setw(2) << k + 1 << std::string(8, ' ') << record.optionCode
                << std::string(5, ' ') << record.optionCode << std::setw(7) << record.weight
                << std::setw(7) << record.frequency << std::string(8, ' ') << "|\n";
        }
        out << "Item omit frequency     " << std::setw(7) << item.omittedCount
            << std::string(8, ' ') << "|\n";
    }
    return out.str();
}

bool writeItemSummary(const std::string& reportPath, const QVScale& scale,
                      const std::vector<QVItems>& items, const std::vector<QVOptions>& options) {
    const std::string text = formatItemSummary(scale, items, options);
    // Binary mode writes each '\n' as it stands; trunc drops any earlier report.
    std::ofstream file(reportPath, std::ios::binary | std::ios::trunc);
    if (!file) {
        return false;
    }
    file.write(text.data(), static_cast<std::streamsize>(text.size()));
    // Closing before the test makes a failed flush of the buffered text return false as well.
    file.close();
    return static_cast<bool>(file);
}
