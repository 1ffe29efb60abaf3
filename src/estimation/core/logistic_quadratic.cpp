/*
 * Fits quadratic log-weights to each option by weighted least squares on its log-odds against the
 * modal option at each point. buildNormalEquations gathers those observations into a packed
 * symmetric system of 3n unknowns, where unknown power * n + k holds power 0, 1 or 2 of option k.
 * pinPackedParameter fixes chosen unknowns, and solvePackedSymmetric solves a copy of the system,
 * since it overwrites its inputs. fitLogisticQuadratic repeats the solve, adding a ridge once on
 * failure and pinning each positive quadratic term, then maps the coefficients from z back to x.
 */
#include "estimation/core/logistic_quadratic.h"

#include "project/limits.h"

#include <array>
#include <cmath>
#include <utility>

// Both orders of a pair name the same element, so callers may pass either; e.g. (2, 1) and (1, 2)
// both give 2 * 3 / 2 + 1 = 4.
std::size_t packedIndex(int32_t row, int32_t column) {
    if (row > column) {
        std::swap(row, column);
    }
    return static_cast<std::size_t>(column) * static_cast<std::size_t>(column + 1) / 2 +
           static_cast<std::size_t>(row);
}

// Because packedIndex folds (i, t) and (t, i) together, one loop clears row and column t, and the
// diagonal is then reset to 1.
void pinPackedParameter(int32_t size, int32_t t, std::span<float> packed) {
    for (int32_t i = 0; i < size; ++i) {
        packed[packedIndex(i, t)] = 0.0f;
    }
    packed[packedIndex(t, t)] = 1.0f;
}

bool solvePackedSymmetric(int32_t size, std::span<float> packed, std::span<float> rightSide) {
    auto a = [&packed](int32_t row, int32_t column) -> float& {
        return packed[packedIndex(row, column)];
    };
    float pivotMagnitude = 0.0f;
    int32_t pivot = 0;
    // The first pivot is the largest diagonal of the whole system, and the tolerance is fixed from
    // it for every later step.
    for (int32_t k = 0; k < size; ++k) {
        if (std::fabs(a(k, k)) > pivotMagnitude) {
            pivotMagnitude = std::fabs(a(k, k));
            pivot = k;
        }
    }
    const float tolerance = 1e-7f * pivotMagnitude;
    std::vector<int32_t> interchange(size);
    std::vector<float> pivotRow(size);
    std::span<float> r = rightSide;
    for (int32_t k = 0; k < size; ++k) {
        // The negated test also stops on a NaN magnitude.
        if (!(pivotMagnitude > 0.0f) || pivotMagnitude < tolerance) {
            return false;
        }
        const int32_t j = pivot;
        interchange[k] = j;
        // Taken before the interchange, while the pivot still sits at (j, j).
        const float reciprocal = 1.0f / a(j, j);
        // Symmetric interchange of j and k within the rows not yet eliminated;
        // eliminated rows keep their columns, the back substitution undoes it.
        if (j != k) {
            std::swap(a(k, k), a(j, j));
            for (int32_t c = k + 1; c < size; ++c) {
                if (c != j) {
                    std::swap(a(k, c), a(j, c));
                }
            }
        }
        // r[k] gets the pivot equation's right side already divided by the pivot; the displaced
        // entry moves to j, mirroring the row swap.
        const float pivotRight = reciprocal * r[j];
        r[j] = r[k];
        r[k] = pivotRight;
        // The last row has nothing below it to eliminate, and its right side is already its
        // solution.
        if (k == size - 1) {
            break;
        }
        // pivotRow keeps the unscaled row so that the updates below use a(k, row) as it was before
        // row k was divided by the pivot.
        for (int32_t c = k + 1; c < size; ++c) {
            pivotRow[c] = a(k, c);
            a(k, c) = reciprocal * pivotRow[c];
        }
        pivotMagnitude = 0.0f;
        for (int32_t row = k + 1; row < size; ++row) {
            // Only the upper triangle is updated: for c >= row, a(row, c) loses a(k, row) times
            // a(k, c) over the pivot, and the largest new diagonal is found on the way for the
            // next step.
            const float factor = -pivotRow[row];
            // Along a row of the upper triangle the packed index grows by c + 1.
            std::size_t target = packedIndex(row, row);
            std::size_t source = packedIndex(k, row);
            for (int32_t c = row; c < size; ++c) {
                packed[target] = packed[target] + factor * packed[source];
                target += static_cast<std::size_t>(c) + 1;
                source += static_cast<std::size_t>(c) + 1;
            }
            if (std::fabs(a(row, row)) > pivotMagnitude) {
                pivotMagnitude = std::fabs(a(row, row));
                pivot = row;
            }
            r[row] = r[row] + factor * r[k];
        }
    }
    // Uses the scaled rows, whose pivots are 1, and undoes each recorded interchange in reverse
    // order.
    for (int32_t i = size - 2; i >= 0; --i) {
        float value = r[i];
        for (int32_t c = i + 1; c < size; ++c) {
            value = value - a(i, c) * r[c];
        }
        const int32_t j = interchange[i];
        r[i] = r[j];
        r[j] = value;
    }
    return true;
}

namespace {

// Cap on the successful solves of one fit; after it the last solution is stored even if some
// quadratic term is still positive.
constexpr int32_t maxPinnedSolves = 6;
// Added once to every diagonal element when a solve fails, and kept for later solves. The
// observations use only differences between options, so adding the same a, b, c to all of them
// changes nothing; in exact arithmetic the system is singular without a pin or this ridge.
constexpr float ridge = 0.01f;
// Applied only from above; large negative coefficients are stored as they are.
constexpr float coefficientCap = 10.0f;

struct NormalEquations {
    std::vector<float> matrix;
    std::vector<float> rightSide;
};

// One weighted observation of the log-odds of each non-modal option against
// the modal one at every point where the modal option is below 1.
NormalEquations buildNormalEquations(std::span<const QVOptions> itemOptions,
                                     std::span<const float> xValues, float mean, float sd) {
    const auto n = static_cast<int32_t>(itemOptions.size());
    const int32_t size = 3 * n;
    NormalEquations equations;
    equations.matrix.assign(static_cast<std::size_t>(size) * (size + 1) / 2, 0.0f);
    equations.rightSide.assign(size, 0.0f);
    std::array<float, limits::maxOptionsPerItem> p{};
    for (std::size_t j = 0; j < xValues.size(); ++j) {
        // Ties keep the lower option as modal, since only a strictly larger share replaces it.
        int32_t modal = 0;
        for (int32_t k = 0; k < n; ++k) {
            p[k] = static_cast<float>(itemOptions[k].optionCurve[j]) / 1000.0f;
            if (p[k] > p[modal]) {
                modal = k;
            }
        }
        // A modal share of 1 leaves every other share 0, whose log-odds do not exist, so the point
        // adds nothing.
        if (p[modal] >= 1.0f) {
            continue;
        }
        const float z = (xValues[j] - mean) / sd;
        const std::array<float, 3> u = {1.0f, z, z * z};
        for (int32_t k = 0; k < n; ++k) {
            if (k == modal || !(p[k] > 0.0f)) {
                continue;
            }
            // The weight is the binomial variance; e.g. p = 0.2 gives w = 0.16, and against a
            // modal share of 0.5, y = log(0.4), about -0.92.
            const float w = p[k] * (1.0f - p[k]);
            const float y = std::log(p[k] / p[modal]);
            // Each element of the upper triangle gets at most one term of an
            // observation, so the terms can be added in any order.
            std::array<std::array<float, 3>, 3> term{};
            for (int32_t a = 0; a < 3; ++a) {
                for (int32_t b = 0; b < 3; ++b) {
                    term[a][b] = w * (u[a] * u[b]);
                }
            }
            std::vector<float>& matrix = equations.matrix;
            for (int32_t a = 0; a < 3; ++a) {
                for (int32_t b = a; b < 3; ++b) {
                    // The fitted value is option k's terms minus the modal option's, so the design
                    // vector is +u on k and -u on modal: same-option blocks gain the term, cross
                    // blocks lose it, each cross pair stored once.
                    matrix[packedIndex(a * n + k, b * n + k)] += term[a][b];
                    matrix[packedIndex(a * n + modal, b * n + modal)] += term[a][b];
                }
                for (int32_t b = 0; b < 3; ++b) {
                    matrix[packedIndex(a * n + k, b * n + modal)] -= term[a][b];
                }
                equations.rightSide[a * n + k] += w * y * u[a];
                equations.rightSide[a * n + modal] -= w * y * u[a];
            }
        }
    }
    return equations;
}

} // namespace

bool fitLogisticQuadratic(int32_t optionCount, int32_t firstOption, char itemType,
                          int32_t correctOption, std::span<QVOptions> options,
                          std::span<const float> xValues, int32_t slot, float mean, float sd) {
    if (optionCount < 1 || optionCount > limits::maxOptionsPerItem || firstOption < 0 ||
        static_cast<std::size_t>(firstOption) + optionCount > options.size() || slot < 0 ||
        slot + 3 > 6) {
        return false;
    }
    if (!std::isfinite(mean) || !std::isfinite(sd) || sd == 0.0f) {
        return false;
    }
    const int32_t n = optionCount;
    const int32_t size = 3 * n;
    const std::span<QVOptions> itemOptions = options.subspan(firstOption, n);
    // Only an 'M' item with an in-range correct option gets a fixed key; -1 leaves every option
    // free.
    const int32_t key =
        itemType == 'M' && correctOption >= 0 && correctOption < n ? correctOption : -1;

    // saved carries every pin and the ridge so far; each solve works on a copy because
    // solvePackedSymmetric destroys its inputs.
    NormalEquations saved = buildNormalEquations(itemOptions, xValues, mean, sd);
    if (key >= 0) {
        const std::array<float, 3> fixedValues = {0.0f, 1.0f, 0.0f};
        for (int32_t power = 0; power < 3; ++power) {
            pinPackedParameter(size, power * n + key, saved.matrix);
            saved.rightSide[power * n + key] = fixedValues[power];
        }
    }

    bool ridgeAdded = false;
    int32_t solves = 0;
    std::vector<float> matrix;
    std::vector<float> solution;
    for (;;) {
        matrix = saved.matrix;
        solution = saved.rightSide;
        if (!solvePackedSymmetric(size, matrix, solution)) {
            if (ridgeAdded) {
                return false;
            }
            for (int32_t t = 0; t < size; ++t) {
                saved.matrix[packedIndex(t, t)] += ridge;
            }
            ridgeAdded = true;
            continue;
        }
        ++solves;
        // A positive quadratic term would make the option's curve turn up at
        // both ends; such terms are fixed at 0 and the system solved again.
        bool pinned = false;
        for (int32_t k = 0; k < n; ++k) {
            // A pinned term has right side 0 and solves to 0, so it is not pinned again; each
            // repeat adds at least one new pin.
            if (solution[2 * n + k] > 0.0f) {
                pinPackedParameter(size, 2 * n + k, saved.matrix);
                saved.rightSide[2 * n + k] = 0.0f;
                pinned = true;
            }
        }
        if (!pinned || solves == maxPinnedSolves) {
            break;
        }
    }

    const float meanSquared = mean * mean;
    const float sdSquared = sd * sd;
    for (int32_t k = 0; k < n; ++k) {
        float a = solution[k];
        float b = solution[n + k];
        float c = solution[2 * n + k];
        // Forced again because the ridge can move the key's pinned solution, e.g. b becomes 1 /
        // 1.01.
        if (k == key) {
            a = 0.0f;
            b = 1.0f;
            c = 0.0f;
        }
        // Substituting z = (x - mean) / sd into a + b z + c z^2; e.g. (0, 1, 0) with mean 2 and sd
        // 4 becomes (-0.5, 0.25, 0).
        const std::array<float, 3> coefficients = {
            a - b * mean / sd + c * meanSquared / sdSquared,
            b / sd - 2.0f * c * mean / sdSquared,
            c / sdSquared,
        };
        for (int32_t t = 0; t < 3; ++t) {
            itemOptions[k].logisticQuadraticCoefficients[slot + t] =
                coefficients[t] > coefficientCap ? coefficientCap : coefficients[t];
        }
    }
    return true;
}

ScoreMoments expectedScoreMoments(std::span<const float> scoreValues,
                                  std::span<const float> scoreDensity) {
    float mean = 0.0f;
    float secondMoment = 0.0f;
    // Fewer than two points leave both integrals 0. The density is not divided by its integral, so
    // these are the mean and sd only when it integrates to 1.
    for (std::size_t i = 1; i < scoreValues.size(); ++i) {
        const float x0 = scoreValues[i - 1];
        const float x1 = scoreValues[i];
        const float f0 = scoreDensity[i - 1];
        const float f1 = scoreDensity[i];
        mean += (x1 * f1 + x0 * f0) * (x1 - x0) / 2.0f;
        secondMoment += (x1 * x1 * f1 + x0 * x0 * f0) * (x1 - x0) / 2.0f;
    }
    return {mean, std::sqrt(secondMoment - mean * mean)};
}
