/*
 * Finds principal components of the items' expected score curves over numEvalPoints evaluation
 * points, where each curve is taken as its deviation from the mean curve of all items, weighted by
 * its standard errors. ItemDeviations rebuilds one item's deviation and standard errors at a time,
 * once for crossProducts, which sums the weighted n × n matrix, and again for componentScores.
 * That matrix is reduced to tridiagonal form, diagonalized by the QL method, sorted and oriented
 * inside one SquareMatrix z, which ends up holding the eigenvectors as its columns. Rejected
 * input, a non-finite cross product or an eigenvalue that fails to converge returns a default
 * result.
 */
#include "plots/core/principal_components.h"

#include "project/item_options.h"
#include "project/limits.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// Cross products are never divided by less, so an item with zero standard
// errors still counts, heavily.
constexpr float productFloor = 0.001f;
// sqrt(productFloor): the same floor for one standard error in the scores.
constexpr float standardErrorFloor = 0.03162278f;
// An eigenvalue may take this many QL iterations before diagonalize gives up and the whole
// computation returns a default result.
constexpr int maxIterations = 30;

// An n x n matrix held column after column, so that each eigenvector is one
// contiguous run.
class SquareMatrix {
public:
    // The matrix starts all zero, which crossProducts relies on as it adds into it.
    explicit SquareMatrix(int n) : n_(n), values_(static_cast<std::size_t>(n) * n, 0.0f) {}

    float& operator()(int row, int column) {
        // Element (row, column) sits at column * n + row, so (2, 1) of a 4 × 4 matrix is index 6.
        return values_[static_cast<std::size_t>(column) * n_ + row];
    }
    float operator()(int row, int column) const {
        return values_[static_cast<std::size_t>(column) * n_ + row];
    }
    // This moves the storage out, so the matrix must not be indexed afterwards.
    std::vector<float> release() { return std::move(values_); }

private:
    int n_;
    std::vector<float> values_;
};

// One item's expected score curve minus the mean curve, and its standard
// errors.
class ItemDeviations {
public:
    // items must not be empty, because the mean divides by their count. items and options are held
    // as spans and must outlive this object.
    ItemDeviations(std::span<const QVItems> items, std::span<const QVOptions> options, int n)
        : items_(items), options_(options), starts_(itemOptionStarts(items, options.size())), n_(n),
          mean_(n, 0.0f), deviation_(n), standardError_(n) {
        const auto numItems = static_cast<float>(items.size());
        // deviation_ holds each expected curve in turn.
        for (std::size_t l = 0; l < items.size(); ++l) {
            expectedCurve(l, deviation_);
            for (int u = 0; u < n; ++u) {
                mean_[u] += deviation_[u] / numItems;
            }
        }
    }

    // This overwrites the previous item's values, so deviation and standardError describe the item
    // last loaded. Standard errors come in thousandths, so 45 becomes 0.045.
    void load(std::size_t l) {
        expectedCurve(l, deviation_);
        for (int u = 0; u < n_; ++u) {
            deviation_[u] -= mean_[u];
            standardError_[u] = static_cast<float>(items_[l].expectedItemScoreSe[u]) / 1000.0f;
        }
    }
    float deviation(int u) const { return deviation_[u]; }
    float standardError(int u) const { return standardError_[u]; }

private:
    // An item whose options do not fit the option array has none to add.
    void expectedCurve(std::size_t l, std::vector<float>& curve) const {
        // The curve is zeroed first, so an item with no usable options gets a flat zero curve,
        // whose deviation is the negated mean.
        std::fill(curve.begin(), curve.end(), 0.0f);
        if (starts_[l] < 0) {
            return;
        }
        for (const QVOptions& option : options_.subspan(starts_[l], items_[l].numItemOptions)) {
            if (option.weight == 0.0f) {
                continue;
            }
            for (int u = 0; u < n_; ++u) {
                // Probabilities are stored in thousandths. With weights 0 and 1, and the second
                // option at 600 at some point, the curve there is 0.6.
                curve[u] += option.weight * static_cast<float>(option.optionCurve[u]) / 1000.0f;
            }
        }
    }

    std::span<const QVItems> items_;
    std::span<const QVOptions> options_;
    std::vector<int32_t> starts_;
    int n_;
    std::vector<float> mean_;
    std::vector<float> deviation_;
    std::vector<float> standardError_;
};

SquareMatrix crossProducts(std::span<const QVItems> items, ItemDeviations& deviations, int n) {
    const auto numItems = static_cast<float>(items.size());
    SquareMatrix c(n);
    for (std::size_t l = 0; l < items.size(); ++l) {
        deviations.load(l);
        for (int u = 0; u < n; ++u) {
            // Only v ≤ u is computed, and the mirrored entry gets the same term, so c stays
            // exactly symmetric for tridiagonalize.
            for (int v = 0; v <= u; ++v) {
                const float product = deviations.standardError(u) * deviations.standardError(v);
                const float term = deviations.deviation(u) * deviations.deviation(v) /
                                   std::max(product, productFloor) / numItems;
                c(u, v) += term;
                if (v != u) {
                    c(v, u) += term;
                }
            }
        }
    }
    return c;
}

// Householder reduction of the symmetric matrix held in z to tridiagonal form
// (diagonal d, sub-diagonal e[1..n-1]); z becomes the transformation.
void tridiagonalize(SquareMatrix& z, std::vector<float>& d, std::vector<float>& e, int n) {
    // d starts as the last row of z. Each pass i reduces the row held in d and leaves the next row
    // to reduce in d.
    for (int i = 0; i < n; ++i) {
        d[i] = z(n - 1, i);
    }
    for (int i = n - 1; i >= 1; --i) {
        const int l = i - 1;
        float h = 0.0f;
        float scale = 0.0f;
        // The scale, the sum of absolute values in the row, keeps the reflection vector from
        // overflowing or underflowing. A zero scale or a one-element remainder leaves nothing to
        // reduce, so the off-diagonal value is taken as it stands.
        if (l >= 1) {
            for (int k = 0; k <= l; ++k) {
                scale += std::fabs(d[k]);
            }
        }
        if (l < 1 || scale == 0.0f) {
            e[i] = d[l];
            for (int j = 0; j <= l; ++j) {
                d[j] = z(l, j);
                z(i, j) = 0.0f;
                z(j, i) = 0.0f;
            }
        } else {
            for (int k = 0; k <= l; ++k) {
                d[k] /= scale;
                h += d[k] * d[k];
            }
            float f = d[l];
            // g takes the sign opposite to f, so f - g adds magnitudes instead of cancelling.
            float g = f > 0.0f ? -std::sqrt(h) : std::sqrt(h);
            e[i] = scale * g;
            h -= f * g;
            d[l] = f - g;
            for (int j = 0; j <= l; ++j) {
                e[j] = 0.0f;
            }
            for (int j = 0; j <= l; ++j) {
                f = d[j];
                z(j, i) = f;
                g = e[j] + z(j, j) * f;
                for (int k = j + 1; k <= l; ++k) {
                    g += z(k, j) * d[k];
                    e[k] += z(k, j) * f;
                }
                e[j] = g;
            }
            f = 0.0f;
            for (int j = 0; j <= l; ++j) {
                e[j] /= h;
                f += e[j] * d[j];
            }
            // d[i] = h at the end of the pass keeps this pass's h for the accumulation below; a
            // zero h there skips the update.
            const float hh = f / (h + h);
            for (int j = 0; j <= l; ++j) {
                e[j] -= hh * d[j];
            }
            for (int j = 0; j <= l; ++j) {
                f = d[j];
                g = e[j];
                for (int k = j; k <= l; ++k) {
                    z(k, j) = z(k, j) - f * e[k] - g * d[k];
                }
                d[j] = z(l, j);
                z(i, j) = 0.0f;
            }
        }
        d[i] = h;
    }
    // This pass builds the product of the reflections in z from the h values left in d. Meanwhile
    // the last row of z holds the diagonal.
    for (int i = 1; i < n; ++i) {
        const int l = i - 1;
        // The diagonal value moves into the last row, so that its own slot can start as 1 in the
        // accumulated transformation.
        z(n - 1, l) = z(l, l);
        z(l, l) = 1.0f;
        const float h = d[i];
        if (h != 0.0f) {
            for (int k = 0; k <= l; ++k) {
                d[k] = z(k, i) / h;
            }
            for (int j = 0; j <= l; ++j) {
                float g = 0.0f;
                for (int k = 0; k <= l; ++k) {
                    g += z(k, i) * z(k, j);
                }
                for (int k = 0; k <= l; ++k) {
                    z(k, j) -= g * d[k];
                }
            }
        }
        for (int k = 0; k <= l; ++k) {
            z(k, i) = 0.0f;
        }
    }
    // The last row hands the diagonal back to d and is cleared, with 1 left in the corner.
    for (int i = 0; i < n; ++i) {
        d[i] = z(n - 1, i);
        z(n - 1, i) = 0.0f;
    }
    z(n - 1, n - 1) = 1.0f;
    e[0] = 0.0f;
}

// Eigenvalues (into d, unordered) and eigenvectors (the columns of z) of the
// tridiagonal matrix by the QL method with implicit shifts. False when an
// eigenvalue needs more than maxIterations.
bool diagonalize(SquareMatrix& z, std::vector<float>& d, std::vector<float>& e, int n) {
    if (n == 1) {
        return true;
    }
    // The sub-diagonal moves down by one, so e[i] couples d[i] and d[i + 1], and e[n - 1] = 0
    // closes the chain.
    for (int i = 1; i < n; ++i) {
        e[i - 1] = e[i];
    }
    e[n - 1] = 0.0f;
    float f = 0.0f;
    float norm = 0.0f;
    for (int l = 0; l < n; ++l) {
        int iterations = 0;
        // norm is the largest |d| + |e| seen so far. An e[m] that leaves norm unchanged at float
        // precision counts as zero and splits the matrix there.
        norm = std::max(norm, std::fabs(d[l]) + std::fabs(e[l]));
        // e[n-1] is 0, so the search ends there for any finite matrix; the
        // bound keeps a non-finite one inside the arrays.
        int m = l;
        while (m < n - 1 && norm + std::fabs(e[m]) != norm) {
            ++m;
        }
        if (m != l) {
            do {
                if (iterations == maxIterations) {
                    return false;
                }
                ++iterations;
                const int l1 = l + 1;
                float g = d[l];
                // The shift comes from the 2 × 2 block at l. signedR takes the sign of p, so p +
                // signedR never cancels.
                float p = (d[l1] - g) / (2.0f * e[l]);
                float r = pythag(p, 1.0f);
                const float signedR = p < 0.0f ? -r : r;
                d[l] = e[l] / (p + signedR);
                d[l1] = e[l] * (p + signedR);
                const float dl1 = d[l1];
                float h = g - d[l];
                // The shift h is taken off the remaining diagonal and added up in f; d[l] += f
                // after the loop adds it back, so each eigenvalue ends unshifted.
                for (int i = l1 + 1; i < n; ++i) {
                    d[i] -= h;
                }
                f += h;
                p = d[m];
                float c = 1.0f;
                float c2 = c;
                float c3 = c;
                const float el1 = e[l1];
                float s = 0.0f;
                float s2 = 0.0f;
                // Rotations run from m - 1 up to l, and each also turns columns i and i + 1 of z,
                // which turns the transformation into the eigenvectors.
                for (int i = m - 1; i >= l; --i) {
                    c3 = c2;
                    c2 = c;
                    s2 = s;
                    g = c * e[i];
                    h = c * p;
                    r = pythag(p, e[i]);
                    e[i + 1] = s * r;
                    s = e[i] / r;
                    c = p / r;
                    p = c * d[i] - s * g;
                    d[i + 1] = h + s * (c * g + s * d[i]);
                    for (int k = 0; k < n; ++k) {
                        const float next = z(k, i + 1);
                        z(k, i + 1) = s * z(k, i) + c * next;
                        z(k, i) = c * z(k, i) - s * next;
                    }
                }
                // This closes the sweep; the do loop repeats until e[l] is negligible against
                // norm.
                p = -s * s2 * c3 * el1 * e[l] / dl1;
                e[l] = s * p;
                d[l] = c * p;
            } while (norm + std::fabs(e[l]) > norm);
        }
        d[l] += f;
        e[l] = 0.0f;
    }
    return true;
}

// Largest first; of equal eigenvalues the one delivered first stays first.
void sortDescending(SquareMatrix& z, std::vector<float>& d, int n) {
    // This is a selection sort with a strict comparison, and each swap moves the eigenvector
    // column together with its eigenvalue. d = 2, 5, 5 becomes 5, 5, 2, and the leading 5 is the
    // one that was at index 1.
    for (int i = 0; i + 1 < n; ++i) {
        int k = i;
        float largest = d[i];
        for (int j = i + 1; j < n; ++j) {
            if (d[j] > largest) {
                k = j;
                largest = d[j];
            }
        }
        if (k != i) {
            d[k] = d[i];
            d[i] = largest;
            for (int j = 0; j < n; ++j) {
                std::swap(z(j, i), z(j, k));
            }
        }
    }
}

// Makes the components of each eigenvector sum to zero or more, so that a
// component points the same way from run to run.
void orientEigenvectors(SquareMatrix& z, int numComponents, int n) {
    // Only the first numComponents eigenvectors can be flipped; the rest keep the sign diagonalize
    // left them. A flipped vector is still an eigenvector of the same eigenvalue.
    for (int c = 0; c < numComponents; ++c) {
        float sum = 0.0f;
        for (int u = 0; u < n; ++u) {
            sum += z(u, c);
        }
        if (sum < 0.0f) {
            for (int u = 0; u < n; ++u) {
                z(u, c) = -z(u, c);
            }
        }
    }
}

// Scores are stored component after component: item l's score on component c is at c * numItems +
// l. Each score is the dot product of the item's deviation, divided by its floored standard error,
// with eigenvector c.
std::vector<float> componentScores(std::span<const QVItems> items, ItemDeviations& deviations,
                                   const SquareMatrix& z, int numComponents, int n) {
    const std::size_t numItems = items.size();
    std::vector<float> scores(static_cast<std::size_t>(numComponents) * numItems, 0.0f);
    for (std::size_t l = 0; l < numItems; ++l) {
        deviations.load(l);
        for (int c = 0; c < numComponents; ++c) {
            float score = 0.0f;
            for (int u = 0; u < n; ++u) {
                // The squared floor equals productFloor, so the scores floor standard errors the
                // same way the cross products do.
                score += deviations.deviation(u) /
                         std::max(deviations.standardError(u), standardErrorFloor) * z(u, c);
            }
            scores[static_cast<std::size_t>(c) * numItems + l] = score;
        }
    }
    return scores;
}

} // namespace

CurvePrincipalComponents computeCurvePrincipalComponents(int32_t numComponents,
                                                         std::span<const QVItems> items,
                                                         std::span<const QVOptions> options,
                                                         int32_t numEvalPoints) {
    const int n = numEvalPoints;
    // Every component scored needs an eigenvector of its own.
    if (items.empty() || n < 1 || n > limits::maxEvalPoints || numComponents < 0 ||
        numComponents > n) {
        return {};
    }
    ItemDeviations deviations(items, options, n);
    SquareMatrix z = crossProducts(items, deviations, n);
    for (int u = 0; u < n; ++u) {
        for (int v = 0; v < n; ++v) {
            // A non-finite cross product returns the default result before any reduction starts.
            if (!std::isfinite(z(u, v))) {
                return {};
            }
        }
    }
    std::vector<float> d(n);
    std::vector<float> e(n);
    tridiagonalize(z, d, e, n);
    if (!diagonalize(z, d, e, n)) {
        return {};
    }
    sortDescending(z, d, n);
    orientEigenvectors(z, numComponents, n);

    CurvePrincipalComponents result;
    result.computed = true;
    result.scores = componentScores(items, deviations, z, numComponents, n);
    // All n eigenvalues and all n eigenvector columns are returned, sorted, though only
    // numComponents of them were oriented and scored.
    result.eigenvalues = std::move(d);
    result.eigenvectors = z.release();
    return result;
}

// Gives sqrt(a² + b²) without squaring a or b. Each pass raises p and shrinks r, and the loop ends
// once r no longer changes 4 + r. pythag(3, 4) starts from p = 4 and r = 0.5625 and converges to
// 5.
float pythag(float a, float b) {
    float p = std::max(std::fabs(a), std::fabs(b));
    // A non-finite p would never bring the loop to its end.
    if (p == 0.0f || !std::isfinite(p)) {
        return p;
    }
    float r = std::min(std::fabs(a), std::fabs(b)) / p;
    r *= r;
    float t = 0.0f;
    do {
        t = 4.0f + r;
        const float s = r / t;
        const float u = 1.0f + 2.0f * s;
        p = u * p;
        r = s / u * (s / u) * r;
    } while (t != 4.0f);
    return p;
}
