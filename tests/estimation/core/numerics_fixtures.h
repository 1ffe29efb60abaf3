/*
 * Builds small in-memory projects for the estimation numerics tests: an evenly spaced grid, items
 * appended with their options, and projects of simulated responses. addItem numbers each new
 * option from the current length of the option list, so items must be added one after another with
 * no options inserted between them. generatedProject first adds every item and draws its
 * difficulty, then draws each subject's trait and answers from the same seeded engine. A given
 * seed and size therefore always give the same project.
 */
#pragma once

#include "estimation/core/response_matrix.h"
#include "project/records.h"

#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

// Small projects built in memory for the estimation numerics.
struct CurveProject {
    std::vector<QVItems> items;
    std::vector<QVOptions> options;
    // Holds numSubjects by numItems response bytes, subject-major: the answer of subject s to item
    // j sits at s * numItems + j.
    ResponseMatrix responses;
};

inline std::vector<float> evenGrid(int32_t n, float lower, float upper) {
    std::vector<float> points(n);
    // Divides by n - 1, so n must be at least 2; for example, 9 points from -2 to 2 give a step of
    // 0.5.
    const float step = (upper - lower) / static_cast<float>(n - 1);
    for (int32_t i = 0; i < n; ++i) {
        points[i] = static_cast<float>(i) * step + lower;
        // Rounding in i * step + lower can leave a tiny nonzero value where the grid crosses 0, as
        // at point 25 of 51 points from -2 to 2; such values are snapped to an exact 0.
        if (std::fabs(points[i]) < 1e-6f) {
            points[i] = 0.0f;
        }
    }
    return points;
}

// Appends an item with options coded 'A', 'B', ... and the given weights.
inline void addItem(CurveProject& project, char type, const std::vector<float>& weights,
                    int32_t correct) {
    QVItems item;
    item.itemType = type;
    item.numItemOptions = static_cast<int32_t>(weights.size());
    item.correctOption = correct;
    for (std::size_t k = 0; k < weights.size(); ++k) {
        // The option's position in project.options is read before the push_back. So if the first
        // item has 4 options, the next item's 'A' gets index 4.
        item.itemOptionIndex[k] = static_cast<int32_t>(project.options.size());
        QVOptions option;
        option.optionCode = static_cast<char>('A' + k);
        option.weight = weights[k];
        project.options.push_back(option);
    }
    project.items.push_back(item);
}

// Multiple-choice items with 4 or 5 options answered by subjects of normal
// trait: the keyed option 'A' more likely with the trait, a few omits ('.').
// With fractionalWeights the items are scale items with weights k * 0.37.
inline CurveProject generatedProject(int32_t numSubjects, int32_t numItems, uint32_t seed,
                                     bool fractionalWeights = false) {
    CurveProject project;
    std::mt19937 random(seed);
    std::normal_distribution<double> normal;
    std::uniform_real_distribution<double> uniform;
    std::vector<double> difficulty(numItems);
    for (int32_t j = 0; j < numItems; ++j) {
        // Even-numbered items get 4 options and odd-numbered items get 5.
        const int32_t numOptions = 4 + j % 2;
        std::vector<float> weights(numOptions, 0.0f);
        if (fractionalWeights) {
            for (int32_t k = 0; k < numOptions; ++k) {
                // The first option weighs most; with 4 options the weights are 1.48, 1.11, 0.74
                // and 0.37.
                weights[k] = 0.37f * static_cast<float>(numOptions - k);
            }
        } else {
            // Only option 'A' scores, and it is passed as the correct option, index 0.
            weights[0] = 1.0f;
        }
        addItem(project, fractionalWeights ? 'S' : 'M', weights, 0);
        difficulty[j] = normal(random);
    }
    std::vector<char> bytes(static_cast<std::size_t>(numSubjects) * numItems);
    for (int32_t s = 0; s < numSubjects; ++s) {
        const double trait = normal(random);
        for (int32_t j = 0; j < numItems; ++j) {
            const int32_t numOptions = project.items[j].numItemOptions;
            // Lies between 0.2 and 1; when the trait equals the item's difficulty it is 0.6.
            const double right = 0.2 + 0.8 / (1.0 + std::exp(-1.7 * (trait - difficulty[j])));
            const double draw = uniform(random);
            char response;
            // Since right is never below 0.2, about 2% of answers are omits and 'A' keeps a
            // probability of right - 0.02.
            if (draw < 0.02) {
                response = '.';
            } else if (draw < right) {
                response = 'A';
            } else {
                // Draws from the engine itself, so any change here shifts every later draw for the
                // same seed.
                response = static_cast<char>('B' + random() % (numOptions - 1));
            }
            bytes[static_cast<std::size_t>(s) * numItems + j] = response;
        }
    }
    project.responses = ResponseMatrix(numSubjects, numItems, std::move(bytes));
    return project;
}
