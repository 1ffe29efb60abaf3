#include "plots/core/axes.h"

#include "project/conversions.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <span>

namespace {

// scaleToDecade that also gives the signed number of steps: positive for
// divisions by ten, negative for multiplications.
int32_t decadeSteps(float& value, int32_t n, float& multiplier) {
    const float hi = std::pow(10.0f, static_cast<float>(n));
    const float lo = hi / 10.0f;
    multiplier = 1.0f;
    if (!std::isfinite(value) || value <= 0.0f) {
        return 0;
    }
    int32_t steps = 0;
    if (value > hi) {
        while (value > hi) {
            value = value / 10.0f;
            multiplier = multiplier * 10.0f;
            ++steps;
        }
    } else {
        while (value < lo) {
            value = value * 10.0f;
            multiplier = multiplier / 10.0f;
            --steps;
        }
    }
    return steps;
}

bool isWhole(float value) {
    return std::trunc(value) == value;
}

// The step for each whole part of the range brought into [1, 10].
constexpr std::array<float, 11> stepFactor{0.0f, 0.2f, 0.4f, 0.5f, 1.0f, 1.0f,
                                           1.0f, 1.0f, 2.0f, 2.0f, 2.0f};

// Whether a tick step added to a tick gives the next one: a finite value above it, by a
// step of full float precision.
bool movesOn(float tick, float step) {
    const float next = tick + step;
    return step >= std::numeric_limits<float>::min() && next > tick && std::isfinite(next);
}

// The largest multiple of step not above a positive a; the largest strictly
// below a negative one. Counted rather than walked, so that a step too small
// to move a value along still ends.
float firstTick(float a, float step) {
    if (a == 0.0f) {
        return 0.0f;
    }
    const double quotient = static_cast<double>(a) / static_cast<double>(step);
    if (!std::isfinite(quotient)) {
        return a;
    }
    const double multiple = a > 0.0f ? std::floor(quotient) : std::ceil(quotient) - 1.0;
    // One step below a value near the most negative float is held there.
    return static_cast<float>(std::max(multiple * static_cast<double>(step),
                                       static_cast<double>(std::numeric_limits<float>::lowest())));
}

// Decimals past the last significant digit that a float carries at the largest tick's
// magnitude show nothing of the ticks.
int32_t decimalsShown(const AxisTicks& ticks) {
    float largest = 0.0f;
    for (int32_t i = 0; i < ticks.count; ++i) {
        largest = std::max(largest, std::fabs(ticks.values[static_cast<std::size_t>(i)]));
    }
    if (largest == 0.0f) {
        return 0;
    }
    const auto integerDigits = static_cast<int32_t>(std::floor(std::log10(largest))) + 1;
    return std::max(std::numeric_limits<float>::max_digits10 - integerDigits, 0);
}

int32_t tickDecimals(const AxisTicks& ticks, float step) {
    float m = step;
    const float first = ticks.values[0];
    const float last = ticks.values[ticks.count - 1];
    if (first != 0.0f && std::fabs(first) < step) {
        m = std::fabs(first);
    }
    if (last != 0.0f && std::fabs(last) < step) {
        m = std::fabs(last);
    }
    if (m > 10.0f) {
        return 0;
    }
    float multiplier = 1.0f;
    const int32_t multiplications = -decadeSteps(m, 2, multiplier);
    return std::min(multiplications >= 1 ? multiplications - 1 : 0, decimalsShown(ticks));
}

// Grid vectors read past their stored length give this value.
constexpr float missingGridValue = -1.0e10f;

float gridValue(std::span<const float> vector, int32_t index) {
    if (index < 0 || static_cast<std::size_t>(index) >= vector.size()) {
        return missingGridValue;
    }
    return vector[static_cast<std::size_t>(index)];
}

// Evenly spread from the first grid point over the whole range, as many
// ticks as the range has whole units, held to what a plot can draw.
AxisTicks traitTicks(std::span<const float> traitValues, int32_t n) {
    const float first = gridValue(traitValues, 0);
    const double range =
        static_cast<double>(gridValue(traitValues, n - 1)) - static_cast<double>(first);
    AxisTicks ticks;
    ticks.count = std::clamp(truncateToInt(range), 2, AxisTicks::capacity);
    ticks.decimals = 1;
    const float storedRange = static_cast<float>(range);
    const float intervals = static_cast<float>(ticks.count - 1);
    ticks.values[0] = first;
    for (int32_t i = 1; i < ticks.count; ++i) {
        ticks.values[i] = first + static_cast<float>(i) * storedRange / intervals;
        // A range wider than the float range still has its ticks inside it.
        if (!std::isfinite(ticks.values[i])) {
            ticks.values[i] = static_cast<float>(static_cast<double>(first) +
                                                 i * range / static_cast<double>(intervals));
        }
    }
    return ticks;
}

} // namespace

void scaleToDecade(float& value, int32_t n, float& multiplier) {
    decadeSteps(value, n, multiplier);
}

AxisTicks niceAxisTicks(float minimum, float maximum) {
    float a = std::isfinite(minimum) ? minimum : (std::isfinite(maximum) ? maximum : 0.0f);
    float b = std::isfinite(maximum) ? maximum : a;
    float r = b - a;
    if (r < 0.0f) {
        std::swap(a, b);
        r = -r;
    }

    AxisTicks ticks;
    // Whole numbers that far out are not all floats: a unit step would repeat a tick.
    if (isWhole(a) && isWhole(b) && isWhole(r) && r <= 9.0f && std::fabs(a) < floatWholeNumbers &&
        std::fabs(b) < floatWholeNumbers) {
        ticks.count = static_cast<int32_t>(r) + 1;
        for (int32_t i = 0; i < ticks.count; ++i) {
            ticks.values[i] = a + static_cast<float>(i);
        }
        return ticks;
    }

    float scaledRange = r;
    float multiplier = 1.0f;
    scaleToDecade(scaledRange, 1, multiplier);
    float step = 1.0f;
    if (r != 0.0f) {
        const auto index = std::clamp(truncateToInt(scaledRange), 1, 10);
        step = stepFactor[static_cast<std::size_t>(index)] * multiplier;
    }

    float magnitude = std::fabs(a);
    float zeroRangeStep = 1.0f;
    scaleToDecade(magnitude, magnitude > 100.0f ? 3 : 2, zeroRangeStep);

    ticks.count = 1;
    ticks.values[0] = firstTick(a, step);
    // A range too small for its step to move the ticks is no range at all.
    if (r == 0.0f || !movesOn(ticks.values[0], step)) {
        step = zeroRangeStep;
        ticks.values[0] = firstTick(a, 1.0f);
        if (movesOn(ticks.values[0], step)) {
            ticks.values[1] = ticks.values[0] + step;
            ticks.count = 2;
        } else {
            // One tick, to which the drawing gives a unit range.
            step = 1.0f;
        }
    } else {
        while (ticks.values[ticks.count - 1] <= b && ticks.count < AxisTicks::capacity &&
               movesOn(ticks.values[ticks.count - 1], step)) {
            ticks.values[ticks.count] = ticks.values[ticks.count - 1] + step;
            ++ticks.count;
        }
    }
    ticks.decimals = tickDecimals(ticks, step);
    return ticks;
}

bool setupTraitAxis(int32_t& displayVariable, const QVScale& scale, int32_t numEvalPoints,
                    TraitAxis& axis) {
    const bool known = displayVariable >= 0 && displayVariable <= 3;
    if (!known) {
        displayVariable = 0;
    }
    std::span<const float> grid;
    std::span<const float> references;
    switch (displayVariable) {
    case 0:
        axis.caption = "Std. Normal Latent Trait";
        grid = scale.traitValues;
        references = scale.traitReferenceValues;
        break;
    case 1:
    case 2:
        axis.caption = scale.scoreLabel + (displayVariable == 1 ? " Score" : " Rest Score");
        grid = scale.scoreValues;
        references = scale.scoreReferenceValues;
        break;
    default:
        axis.caption = "Arc Length";
        grid = scale.arcLengthValues;
        references = scale.arcLengthReferenceValues;
        break;
    }
    const int32_t n = std::max(numEvalPoints, 0);
    axis.ticks = displayVariable == 0 ? traitTicks(grid, n)
                                      : niceAxisTicks(gridValue(grid, 0), gridValue(grid, n - 1));
    std::copy(references.begin(), references.end(), axis.referenceMarks.begin());
    axis.xValues.resize(static_cast<std::size_t>(n));
    for (int32_t i = 0; i < n; ++i) {
        axis.xValues[static_cast<std::size_t>(i)] = gridValue(grid, i);
    }
    return known;
}
