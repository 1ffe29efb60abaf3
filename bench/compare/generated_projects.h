#pragma once

// Analysed projects of one test for the Compare benchmarks: 20 groups of 400
// items of 20 options over 101 points, the most the program compares.

#include "project/records.h"

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

inline constexpr int32_t numGroups = 20;
inline constexpr int32_t numItems = 400;
inline constexpr int32_t numOptionsPerItem = 20;
inline constexpr int32_t numPoints = 101;

struct GeneratedProject {
    QVScale scale;
    std::vector<QVItems> items;
    std::vector<QVOptions> options;
};

// Groups whose expected scores rise over the grid, each a little shifted, so
// that most focal points match a fractional reference position; every
// item's options come in an order of their own, so pairing by response
// character has to search.
inline std::vector<GeneratedProject> generateProjects() {
    std::mt19937 random(20);
    std::uniform_int_distribution<int32_t> share(1, 100);
    std::vector<GeneratedProject> projects(numGroups);
    for (int32_t g = 0; g < numGroups; ++g) {
        GeneratedProject& project = projects[g];
        project.scale.analyzed = true;
        project.scale.stampYear = 2001;
        project.scale.stampDay = 211;
        project.scale.title1 = "generated group " + std::to_string(g + 1);
        project.scale.numSubjects = 500 + 37 * g;
        project.scale.numItems = numItems;
        project.scale.numOptions = numItems * numOptionsPerItem;
        project.scale.numEvalPoints = numPoints;
        const float shift = 0.05f * static_cast<float>(g % 7) - 0.15f;
        for (int32_t i = 0; i < numPoints; ++i) {
            const float x = -3.0f + 6.0f * static_cast<float>(i) / (numPoints - 1) + shift;
            project.scale.expectedScoreCurve[i] =
                1000.0f * static_cast<float>(numItems) / (1.0f + std::exp(-x));
            project.scale.scoreDensity[i] = std::exp(-x * x / 2.0f);
            project.scale.traitValues[i] = x;
            project.scale.scoreValues[i] = project.scale.expectedScoreCurve[i] / 1000.0f;
        }
        std::vector<char> codes(numOptionsPerItem);
        for (int32_t k = 0; k < numOptionsPerItem; ++k) {
            codes[k] = static_cast<char>('A' + k);
        }
        for (int32_t j = 0; j < numItems; ++j) {
            QVItems item;
            item.numItemOptions = numOptionsPerItem;
            item.correctOption = 0;
            std::shuffle(codes.begin(), codes.end(), random);
            std::vector<int32_t> shares(numOptionsPerItem);
            int32_t total = 0;
            for (int32_t& s : shares) {
                s = share(random);
                total += s;
            }
            for (int32_t k = 0; k < numOptionsPerItem; ++k) {
                item.itemOptionIndex[k] = static_cast<int32_t>(project.options.size());
                QVOptions option;
                option.optionCode = codes[k];
                for (int32_t i = 0; i < numPoints; ++i) {
                    option.optionCurve[i] = 1000 * shares[k] / total + (i * (k + 1)) % 7;
                }
                project.options.push_back(option);
            }
            for (int32_t i = 0; i < numPoints; ++i) {
                item.expectedItemScoreSe[i] = 20 + (i + j) % 30;
            }
            project.items.push_back(item);
        }
    }
    return projects;
}
