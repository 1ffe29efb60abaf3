/*
 * Writes the DIF statistics as text: two titles and a heading, then a block per group with a
 * header line and each reference item's lines. Group 0 shows composite DIF, while focal groups
 * show their DIF and the item's standard error on every line. An 'M' item with two slots takes one
 * line with its keyed option's value; any other item lists each option slot, with the keyed one
 * marked by an asterisk.
 */
#include "compare/core/dif_table.h"

#include "project/format.h"
#include "project/item_options.h"

#include <algorithm>
#include <locale>

namespace {

// A blank before a value that is not negative, so that its digits line up
// with those of a negative value behind its minus sign.
std::string signedValue(float value) {
    return (value >= 0.0f ? " " : "") + formatFixed(value, 3);
}

std::string number(int32_t value) {
    return formatFixed(static_cast<float>(value), 0);
}

void writeItemLines(std::ostream& out, const QVItems& item, int32_t j, int32_t group,
                    const DifStatistics& statistics) {
    const std::string itemNumber = number(j + 1);
    // Items 1 to 9 get one more blank than later items, so one- and two-digit numbers end in the
    // same column.
    const std::string pad = j + 1 < 10 ? "  " : " ";
    const std::string standardError =
        group > 0 ? "  " + formatFixed(statistics.standardError(group, j), 3) : "";
    const int32_t numOptions = statistics.numOptionSlots(j);
    // A correct option the layout has no slot for marks nothing.
    const int32_t key = keyedOption(item) < numOptions ? keyedOption(item) : -1;
    if (item.itemType == 'M' && numOptions == 2) {
        const float value = key >= 0 ? statistics.value(group, j, key) : 0.0f;
        out << pad << itemNumber << std::string(12, ' ') << signedValue(value) << standardError
            << '\n';
        return;
    }
    out << ' ' << itemNumber << '\n';
    for (int32_t k = 0; k < numOptions; ++k) {
        out << pad << std::string(6, ' ') << number(k + 1) << (k == key ? "*    " : "     ")
            << signedValue(statistics.value(group, j, k)) << standardError << '\n';
    }
}

} // namespace

void writeDifTable(std::ostream& out, const std::string& title1, const std::string& title2,
                   std::span<const QVItems> referenceItems, const DifStatistics& statistics) {
    // The classic locale keeps local digit grouping and decimal marks out of the numbers; the
    // stream's own locale is put back at the end.
    const std::locale previous = out.imbue(std::locale::classic());
    out << title1 << '\n' << title2 << '\n' << "DIF Statistics (* indicates right answer)\n";
    // Only items present in both the statistics and the reference list are written.
    const auto numItems =
        std::min(statistics.numItems, static_cast<int32_t>(referenceItems.size()));
    for (int32_t g = 0; g < statistics.numGroups; ++g) {
        out << '\n';
        if (g == 0) {
            out << "           Reference Group (Composite DIF)\n"
                << "Item  Option  Composite DIF\n";
        } else {
            out << "           Focal Group " << g << '\n' << "Item  Option  DIF    Std. Error\n";
        }
        out << '\n';
        for (int32_t j = 0; j < numItems; ++j) {
            writeItemLines(out, referenceItems[static_cast<std::size_t>(j)], j, g, statistics);
        }
    }
    out.imbue(previous);
}
