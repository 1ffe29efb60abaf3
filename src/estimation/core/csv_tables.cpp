/*
 * Writes the analysed project's curves, item table and subject scores as CSV through one buffered
 * row writer. Each write function opens a CsvRows on the stream, writes the header, then writes
 * one row per combination by chaining field calls and ending each row with end(). The buffer goes
 * out whenever it reaches 1 MiB at a row end and when the writer is destroyed, so the stream holds
 * every row only once the write function returns. The item and option tables walk the options
 * through forEachItemOption, and the point count is clamped before any fixed array is read.
 */
#include "estimation/core/csv_tables.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <initializer_list>

namespace {

// Rows are built in one buffer and go out in large writes.
class CsvRows {
public:
    // The stream is held by reference and must outlive the writer.
    explicit CsvRows(std::ostream& out) : out_(out) {}
    // Whatever is still buffered is written on destruction, so a function's last rows reach the
    // stream as it returns.
    ~CsvRows() { flush(); }
    // Copying is removed so that no two writers flush the same buffered rows.
    CsvRows(const CsvRows&) = delete;
    CsvRows& operator=(const CsvRows&) = delete;

    // Each name goes through text, so header names are quoted by the same rule as any other field.
    CsvRows& header(std::initializer_list<const char*> names) {
        for (const char* name : names) {
            text(name);
        }
        return end();
    }
    CsvRows& text(std::string_view value) {
        separate();
        buffer_ += csvField(value);
        return *this;
    }
    // A whole number, or a float as the shortest text that reads back to the same float.
    template <class Number> CsvRows& number(Number value) {
        separate();
        appendNumber(value);
        return *this;
    }
    // A value stored as 1000 times itself, written out exactly.
    CsvRows& thousandths(int32_t stored) {
        separate();
        // The value is widened to 64 bits so that llabs of the most negative int32 does not
        // overflow.
        const int64_t value = stored;
        // The sign is written on its own because the integer part of a magnitude below 1000 is 0:
        // -5 becomes "-0.005" and -1234 becomes "-1.234".
        if (value < 0) {
            buffer_ += '-';
        }
        const int64_t magnitude = std::llabs(value);
        appendNumber(magnitude / 1000);
        const auto fraction = static_cast<int>(magnitude % 1000);
        buffer_ += '.';
        // Three digits always follow the point, with leading zeros, so the text reads back as the
        // exact stored value.
        buffer_ += static_cast<char>('0' + fraction / 100);
        buffer_ += static_cast<char>('0' + fraction / 10 % 10);
        buffer_ += static_cast<char>('0' + fraction % 10);
        return *this;
    }
    CsvRows& empty() {
        separate();
        return *this;
    }
    CsvRows& end() {
        // Rows end with CR LF, and the next field starts a new row without a comma.
        buffer_ += "\r\n";
        first_ = true;
        // The buffer is flushed only at a row end, once it reaches 1 MiB, so each write carries
        // whole rows.
        if (buffer_.size() >= flushSize) {
            flush();
        }
        return *this;
    }

private:
    static constexpr std::size_t flushSize = 1 << 20;
    template <class Number> void appendNumber(Number value) {
        char digits[32];
        // The conversion result code is not checked; the text up to end is appended as it is.
        const auto [end, ec] = std::to_chars(digits, digits + sizeof digits, value);
        buffer_.append(digits, end);
    }
    void separate() {
        // first_ is true at the start of each row, so the row's first field gets no comma before
        // it.
        if (!first_) {
            buffer_ += ',';
        }
        first_ = false;
    }
    void flush() {
        out_.write(buffer_.data(), static_cast<std::streamsize>(buffer_.size()));
        buffer_.clear();
    }

    std::ostream& out_;
    std::string buffer_;
    bool first_ = true;
};

std::size_t pointCount(const QVScale& scale) {
    // Clamping keeps a negative stored count from turning into a huge size_t and caps the count at
    // limits::maxEvalPoints.
    return static_cast<std::size_t>(std::clamp(scale.numEvalPoints, 0, limits::maxEvalPoints));
}

// Every item with its 1-based number, and each of its options in item order.
template <class Visit>
void forEachItemOption(const std::vector<QVItems>& items, const std::vector<QVOptions>& options,
                       Visit visit) {
    for (std::size_t i = 0; i < items.size(); ++i) {
        const QVItems& item = items[i];
        // The option count is clamped to between 0 and limits::maxOptionsPerItem before it is used
        // to index itemOptionIndex.
        const auto count =
            static_cast<std::size_t>(std::clamp(item.numItemOptions, 0, limits::maxOptionsPerItem));
        for (std::size_t k = 0; k < count; ++k) {
            const auto index = static_cast<std::size_t>(item.itemOptionIndex[k]);
            // A negative index cast to size_t becomes huge, so it is skipped, as is any index past
            // the options, and neither produces a row.
            if (index < options.size()) {
                visit(i + 1, item, k + 1, options[index]);
            }
        }
    }
}

} // namespace

std::string csvField(std::string_view text) {
    // A field without a comma, quote, CR or LF goes out unchanged; otherwise it is wrapped in
    // quotes with each quote doubled, so a"b,c becomes "a""b,c".
    if (text.find_first_of(",\"\r\n") == std::string_view::npos) {
        return std::string(text);
    }
    std::string quoted = "\"";
    for (char c : text) {
        if (c == '"') {
            quoted += '"';
        }
        quoted += c;
    }
    return quoted + "\"";
}

void writeOptionCurvesCsv(std::ostream& out, const QVScale& scale,
                          const std::vector<QVItems>& items,
                          const std::vector<QVOptions>& options) {
    CsvRows rows(out);
    rows.header({"item", "item_label", "option", "option_code", "option_weight", "point", "trait",
                 "expected_score", "probability"});
    const std::size_t points = pointCount(scale);
    forEachItemOption(items, options,
                      [&](std::size_t itemNumber, const QVItems& item, std::size_t optionNumber,
                          const QVOptions& option) {
                          // Rows go by item, then option, then point, so each option's curve is
                          // contiguous; an item with 3 options and 51 points gives 153 rows.
                          for (std::size_t p = 0; p < points; ++p) {
                              // The option code is one character and goes out as a one-byte text
                              // field.
                              rows.number(static_cast<int64_t>(itemNumber))
                                  .text(item.label)
                                  .number(static_cast<int64_t>(optionNumber))
                                  .text(std::string_view(&option.optionCode, 1))
                                  .number(option.weight)
                                  .number(static_cast<int64_t>(p + 1))
                                  .number(scale.traitValues[p])
                                  .number(scale.scoreValues[p])
                                  .thousandths(option.optionCurve[p])
                                  .end();
                          }
                      });
}

void writeItemScoresCsv(std::ostream& out, const QVScale& scale,
                        const std::vector<QVItems>& items) {
    CsvRows rows(out);
    rows.header({"item", "item_label", "point", "trait", "expected_score", "expected_item_score",
                 "standard_error"});
    const std::size_t points = pointCount(scale);
    for (std::size_t i = 0; i < items.size(); ++i) {
        for (std::size_t p = 0; p < points; ++p) {
            rows.number(static_cast<int64_t>(i + 1))
                .text(items[i].label)
                .number(static_cast<int64_t>(p + 1))
                .number(scale.traitValues[p])
                .number(scale.scoreValues[p])
                .number(items[i].expectedItemScore[p])
                .thousandths(items[i].expectedItemScoreSe[p])
                .end();
        }
    }
}

void writeTestCurvesCsv(std::ostream& out, const QVScale& scale) {
    CsvRows rows(out);
    rows.header({"point", "trait", "expected_score", "expected_score_deviation", "trait_density",
                 "score_density", "arc_length", "arc_length_density", "information_trait",
                 "information_score"});
    const std::size_t points = pointCount(scale);
    for (std::size_t p = 0; p < points; ++p) {
        const float variance = scale.scoreVarianceCurve[p];
        // The expected-score information is read from the second half of testInformation, at
        // offset points.
        rows.number(static_cast<int64_t>(p + 1))
            .number(scale.traitValues[p])
            .number(scale.scoreValues[p])
            .number(variance < 0.0f ? 0.0f : std::sqrt(variance / 1000.0f))
            .number(scale.traitDensity[p])
            .number(scale.scoreDensity[p])
            .number(scale.arcLengthValues[p])
            .number(scale.arcLengthDensity[p])
            .number(scale.testInformation[p])
            .number(scale.testInformation[points + p])
            .end();
    }
}

void writeItemTableCsv(std::ostream& out, const std::vector<QVItems>& items,
                       const std::vector<QVOptions>& options) {
    CsvRows rows(out);
    rows.header({"item", "item_label", "item_type", "options", "correct_option", "omitted",
                 "item_test_correlation", "option", "option_code", "option_weight", "frequency"});
    forEachItemOption(items, options,
                      [&](std::size_t itemNumber, const QVItems& item, std::size_t optionNumber,
                          const QVOptions& option) {
                          rows.number(static_cast<int64_t>(itemNumber))
                              .text(item.label)
                              .text(std::string_view(&item.itemType, 1))
                              .number(item.numItemOptions);
                          // Scale items (type 'S') leave the correct option empty; other items
                          // give it 1-based, widened first so that adding 1 cannot overflow.
                          if (item.itemType == 'S') {
                              rows.empty();
                          } else {
                              rows.number(int64_t{item.correctOption} + 1);
                          }
                          rows.number(item.omittedCount)
                              .number(item.itemTestCorrelation)
                              .number(static_cast<int64_t>(optionNumber))
                              .text(std::string_view(&option.optionCode, 1))
                              .number(option.weight)
                              .number(option.frequency)
                              .end();
                      });
}

void writeSubjectScoresCsv(std::ostream& out, const std::vector<TraitScoreRow>& subjects) {
    CsvRows rows(out);
    rows.header({"subject", "label", "test_score", "expected_score", "trait"});
    for (std::size_t s = 0; s < subjects.size(); ++s) {
        // Subjects are numbered from 1 in their order in the table.
        rows.number(static_cast<int64_t>(s + 1))
            .text(subjects[s].label)
            .number(subjects[s].testScore)
            .number(subjects[s].expectedScore)
            .number(subjects[s].traitValue)
            .end();
    }
}
