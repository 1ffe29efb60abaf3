/*
 * Writes the numerical results report: titles, the time line, eight lists of per-point values,
 * three reference lines, then every item's curve section, followed by every item's standard-error
 * section. The item sections are formatted in parallel, a block of items at a time, into separate
 * strings. Each block's streams use the classic locale to match the report's formatting. The
 * strings are then written in block order, so the file is the same however the blocks were
 * scheduled. The result is that of closing the report, so a failed write anywhere gives false.
 */
#include "estimation/core/results_file.h"

#include "estimation/core/report_stream.h"
#include "project/conversions.h"

#include "project/parallel.h"

#include <iomanip>
#include <locale>
#include <sstream>

namespace {

// Values in lines of perLine: the full lines, then one line with the rest,
// empty when the count is a multiple of perLine.
template <typename Value>
void writeValueList(std::ostream& out, const Value* values, int32_t count, int32_t perLine,
                    int32_t width) {
    // The whole list is built as one string and written in a single call, using appendNumber
    // instead of the stream's slower formatting.
    std::string text;
    for (int32_t i = 0; i < count; ++i) {
        appendNumber(text, values[i], width);
        // With count 20 and perLine 8 this gives lines of 8, 8 and 4; with count 16 it gives two
        // full lines, and the final newline below adds an empty line.
        if ((i + 1) % perLine == 0) {
            text.push_back('\n');
        }
    }
    text.push_back('\n');
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
}

void writeReferenceLine(std::ostream& out, const std::array<float, 5>& values) {
    for (float v : values) {
        // Reference values go through the stream's own formatting in width 10, held finite.
        out << std::setw(10) << heldFinite(v);
    }
    out << "\n";
}

void writeCoefficients(std::ostream& out, const QVOptions& option, int32_t slot,
                       const char* caption) {
    const auto& c = option.logisticQuadraticCoefficients;
    std::string text;
    // Only the first coefficient is padded to width 10; a width of 0 adds no padding, so the other
    // two follow after single spaces.
    appendNumber(text, c[slot], 10);
    text.push_back(' ');
    appendNumber(text, c[slot + 1], 0);
    text.push_back(' ');
    appendNumber(text, c[slot + 2], 0);
    text.append(caption);
    text.push_back('\n');
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
}

// The section of item t: its correlation, three-parameter logistic values and each option's
// coefficients and curve, its options starting at firstOption.
void writeItemCurves(std::ostream& out, const QVItems& item, std::size_t t,
                     const std::vector<QVOptions>& options, std::size_t firstOption, int32_t n) {
    out << "Item   " << std::setw(4) << t + 1 << "\n";
    out << std::setw(8) << heldFinite(item.itemTestCorrelation) << " Item biserial correlation\n";
    out << std::setw(8) << heldFinite(item.threePLDiscrimination) << "  " << std::setw(8)
        << heldFinite(item.threePLDifficulty) << "  " << std::setw(8)
        << heldFinite(item.threePLGuessing) << "  "
        << "   Three-parameter logistic parameters\n";
    // options must hold at least firstOption plus numItemOptions entries, and each curve at least
    // n values.
    for (int32_t k = 0; k < item.numItemOptions; ++k) {
        const QVOptions& option = options[firstOption + static_cast<std::size_t>(k)];
        out << "Option" << std::setw(4) << k + 1 << "\n";
        writeCoefficients(out, option, 0, "  Std. Normal Logistic-Quadratic coefficients");
        writeCoefficients(out, option, 3, "  Exp. Score  Logistic-Quadratic coefficients");
        writeValueList(out, option.optionCurve.data(), n, 16, 5);
    }
}

// Items whose sections one thread makes at a time.
constexpr std::size_t itemsPerBlock = 16;

} // namespace

bool writeResultsFile(const QVScale& scale, const std::vector<QVItems>& items,
                      const std::vector<QVOptions>& options, const std::string& fileName,
                      const std::tm& localTime) {
    ReportStream report(fileName);
    if (!report.isOpen()) {
        return false;
    }
    std::ostream& out = report.out();
    // Each per-point array must hold n values; testInformation holds 2n, the trait scale's n first
    // and then the expected-score scale's.
    const int32_t n = scale.numEvalPoints;
    out << scale.title1 << "\n" << scale.title2 << "\n";
    // tm_mon counts from 0 and tm_year from 1900, so both are corrected here; fields are not
    // zero-padded, so five past nine prints as 9:5.
    out << "Time: " << localTime.tm_hour << ":" << localTime.tm_min << "    "
        << "Date: " << localTime.tm_mon + 1 << "/" << localTime.tm_mday << "/"
        << localTime.tm_year + 1900 << "\n";
    out << std::setw(3) << n << "    Number of evaluation points\n";

    // Each list is written eight per line in width 10.
    const std::pair<const char*, const float*> pointLists[] = {
        {" Standard normal display values", scale.traitValues.data()},
        {" Density values for standard normal score", scale.traitDensity.data()},
        {" Expected total score display variable values", scale.scoreValues.data()},
        {" Density values for expected total score", scale.scoreDensity.data()},
        {" Arc length display variable values", scale.arcLengthValues.data()},
        {" Density values for arc length", scale.arcLengthDensity.data()},
        {" Test information function for std. normal variable", scale.testInformation.data()},
        {" Test information function for exp. score variable", scale.testInformation.data() + n},
    };
    for (const auto& [heading, values] : pointLists) {
        out << heading << "\n";
        writeValueList(out, values, n, 8, 10);
    }

    out << " Standard normal reference line values:\n";
    writeReferenceLine(out, scale.traitReferenceValues);
    out << " Expected total score reference line values:\n";
    writeReferenceLine(out, scale.scoreReferenceValues);
    out << " Arc length reference line values:\n";
    writeReferenceLine(out, scale.arcLengthReferenceValues);

    out << " Values of option characteristic curves times 1000\n";
    // The items' sections are made side by side, a block of items each, and written in order.
    std::vector<std::size_t> firstOptions(items.size() + 1, 0);
    // Running totals of option counts: items with 3 and 4 options give first options 0, 3 and 7.
    for (std::size_t t = 0; t < items.size(); ++t) {
        firstOptions[t + 1] = firstOptions[t] + static_cast<std::size_t>(items[t].numItemOptions);
    }
    // Rounds up: 33 items make 3 blocks, of 16, 16 and 1 items.
    const auto blocks =
        static_cast<std::size_t>((items.size() + itemsPerBlock - 1) / itemsPerBlock);
    std::vector<std::string> curves(blocks);
    std::vector<std::string> standardErrors(blocks);
    // Each call writes only its own block's two strings and only reads the shared inputs, so the
    // blocks need no locking.
    parallelFor(static_cast<int64_t>(blocks), [&](int64_t index) {
        const auto block = static_cast<std::size_t>(index);
        const std::size_t begin = block * itemsPerBlock;
        const std::size_t end = std::min(items.size(), begin + itemsPerBlock);
        std::ostringstream text;
        // Imbued with the classic locale so the text matches what the report stream writes,
        // whatever the user's locale.
        text.imbue(std::locale::classic());
        for (std::size_t t = begin; t < end; ++t) {
            writeItemCurves(text, items[t], t, options, firstOptions[t], n);
        }
        curves[block] = text.str();
        std::ostringstream errors;
        errors.imbue(std::locale::classic());
        for (std::size_t t = begin; t < end; ++t) {
            errors << "Item   " << std::setw(4) << t << "\n";
            writeValueList(errors, items[t].expectedItemScoreSe.data(), n, 10, 8);
        }
        standardErrors[block] = errors.str();
    });
    // Every curve section is written before any standard-error section, each group in item order.
    for (const std::string& text : curves) {
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
    }
    out << "Standard error values times 1000\n";
    for (const std::string& text : standardErrors) {
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
    }
    return report.close();
}
