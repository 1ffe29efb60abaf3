#pragma once

#include "estimation/core/response_matrix.h"
#include "project/records.h"

#include <cstdint>
#include <span>
#include <vector>

// Kernel weights on the evaluation grid and the smoothing of the option
// curves. Weights and binned shares are integers scaled to 32000, curves
// integers scaled to 1000; every scaling truncates.

// The n x n kernel weight matrix with the column range of each row and the
// interval masses (N times the normal probability of the cell around each
// point, summing to N).
struct KernelWeights {
    int32_t numPoints = 0;
    std::vector<float> masses;
    std::vector<int32_t> weights; // row-major, numPoints x numPoints
    std::vector<int32_t> first;
    std::vector<int32_t> last;

    int32_t at(int32_t row, int32_t column) const {
        return weights[static_cast<std::size_t>(row) * numPoints + column];
    }
};

// Row r covers the points within 5 h of point r; its weights are the masses
// times the Gaussian kernel, scaled to 32000 and truncated. A row whose
// weights cannot be formed (no mass within its range) puts 32000 on its own
// point.
KernelWeights computeKernelWeights(float smoothing, std::span<const float> points,
                                   int32_t numSubjects);

// The bin of a normal score: n equal bins from points[0] to points[n-1]
// (not centred on the points); scores outside go to the end bins.
int32_t binIndex(float normalScore, std::span<const float> points);

// The share of a bin's subjects who chose the option, times 32000, truncated;
// 0 for an empty bin.
int32_t binShare(int64_t hits, int64_t count);

// The binned shares of one option: shares[b] for each bin b of the subjects
// whose response equals code. normalScores and responses hold one entry per
// subject.
void binOptionProportions(std::span<const float> normalScores, std::span<const float> points,
                          std::span<const char> responses, char code, std::span<int32_t> shares);

// The non-decreasing least-squares fit with equal weights (pool adjacent
// violators) in single precision, in place.
void fitMonotoneCurve(std::span<float> values);

struct SmoothingChoices {
    bool restScores = false; // smooth each item against the score without it
    bool monotone = false;   // force the correct-option curves of 'M' items to rise
};

// Smooths every option curve of every item and stores optionCurve and
// observedProportion (1000 times the smoothed and the binned share, each
// normalised over the item's options at every point). The kernel is that of
// these points. scores, order and normalScores are those of
// assignNormalScores; with rest scores they are work space and come back
// holding the rest scores of the last item, their order and normal scores.
void smoothOptionCurves(std::span<const float> points, const KernelWeights& kernel,
                        std::span<float> scores, std::span<int32_t> order,
                        std::span<float> normalScores, std::span<const QVItems> items,
                        std::span<QVOptions> options, const ResponseMatrix& responses,
                        SmoothingChoices choices);
