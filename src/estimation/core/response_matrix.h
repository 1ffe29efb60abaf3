#pragma once

#include "project/file_bytes.h"
#include "project/readable_file.h"
#include "project/records.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

// The response file held in memory: numSubjects records of numItems response
// characters, subject s and item j at s * numItems + j.
class ResponseMatrix {
public:
    ResponseMatrix() = default;
    // The bytes are cut or padded with NUL bytes to numSubjects rows.
    ResponseMatrix(int32_t numSubjects, int32_t numItems, const std::vector<char>& bytes);

    int32_t numSubjects() const { return numSubjects_; }
    int32_t numItems() const { return numItems_; }
    const char* subject(int32_t s) const {
        return bytes_.data() + static_cast<std::size_t>(s) * numItems_;
    }
    char response(int32_t s, int32_t j) const { return subject(s)[j]; }
    std::span<const char> bytes() const { return bytes_.view(); }

private:
    friend std::optional<ResponseMatrix> readResponseMatrix(const ReadableFile&, int32_t, int32_t);
    // The block holds the numSubjects rows.
    ResponseMatrix(ByteBlock bytes, int32_t numSubjects, int32_t numItems);

    int32_t numSubjects_ = 0;
    int32_t numItems_ = 0;
    ByteBlock bytes_;
};

// Reads the whole open response file at once. Bytes the file does not hold (a
// short file) are zero bytes, which match no option. Nothing when the file is
// not open.
std::optional<ResponseMatrix> readResponseMatrix(const ReadableFile& file, int32_t numSubjects,
                                                 int32_t numItems);

// Each subject's sum of the weights of the options whose code equals the
// response, item after item and option after option in single precision,
// leaving out skipItem (-1 for none). scores has one entry per subject.
void computeMatrixScores(const ResponseMatrix& responses, std::span<const QVItems> items,
                         std::span<const QVOptions> options, int32_t skipItem,
                         std::span<float> scores);
