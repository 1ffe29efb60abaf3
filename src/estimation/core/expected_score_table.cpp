/*
 * Writes the expected score table through a ReportStream: a fixed header, then one formatted row
 * per evaluation point, and reports whether the stream opened and closed.
 */
#include "estimation/core/expected_score_table.h"

#include "estimation/core/report_stream.h"
#include "project/conversions.h"

#include <cmath>
#include <iomanip>

bool writeExpectedScoreTable(std::span<const float> points, std::span<const int32_t> expected,
                             std::span<const int32_t> variance, std::span<const float> slope,
                             const std::string& fileName) {
    ReportStream report(fileName);
    if (!report.isOpen()) {
        return false;
    }
    std::ostream& out = report.out();
    out << "\n"
        << "Test Characteristic Function or Expected Total Score Function\n"
        << "\n"
        << "Item  Quantile   Function    Slope  Std. Error\n"
        << "\n";
    for (std::size_t i = 0; i < points.size(); ++i) {
        float standardError = 0.0f;
        // A negative variance would make sqrt give NaN, so the error stays 0; for example, 4000
        // gives sqrt(4) = 2.
        if (variance[i] >= 0) {
            standardError = std::sqrt(static_cast<float>(variance[i]) / 1000.0f);
        }
        out << std::setw(5) << i << std::setw(10) << heldFinite(points[i]) << std::setw(10)
            << expected[i] / 1000.0 << std::setw(10) << heldFinite(slope[i]) << std::setw(10)
            << heldFinite(standardError) << "\n";
    }
    // The result also depends on closing the report.
    return report.close();
}
