#pragma once

#include <cmath>
#include <cstdint>
#include <fstream>
#include <random>
#include <string>
#include <vector>

// Generated raw response files: subjects with a standard normal trait answer
// multiple-choice items coded A to D by a three-parameter logistic model, with
// some omitted (blank) responses. The key record marks label columns with X and
// carries the answer key; itemsPerLine items stand on each line of a record.
struct FixtureLayout {
    int32_t numSubjects = 300;
    int32_t numItems = 20;
    int32_t numLabelChars = 4;
    int32_t itemsPerLine = 200;
    uint32_t seed = 1;
};

class FixtureGenerator {
public:
    explicit FixtureGenerator(uint32_t seed) : engine(seed) {}

    double uniform() { return ((engine() >> 8) + 0.5) / 16777216.0; }
    double normal() {
        const double u = uniform();
        const double v = uniform();
        return std::sqrt(-2.0 * std::log(u)) * std::cos(6.283185307179586 * v);
    }

private:
    std::mt19937 engine;
};

inline int32_t fixtureLinesPerRecord(const FixtureLayout& layout) {
    return (layout.numItems + layout.itemsPerLine - 1) / layout.itemsPerLine;
}

// The label of subject s: "S" and its number, with a blank inside for every
// seventh subject.
inline std::string fixtureLabel(const FixtureLayout& layout, int32_t s) {
    if (layout.numLabelChars <= 0) {
        return {};
    }
    const auto digits = static_cast<std::size_t>(layout.numLabelChars - 1);
    std::string number = std::to_string(s + 1);
    number = std::string(digits > number.size() ? digits - number.size() : 0, '0') + number;
    std::string label = "S" + number.substr(number.size() - digits);
    if (s % 7 == 3 && label.size() > 2) {
        label[1] = ' ';
    }
    return label;
}

inline void writeFixtureRawFile(const std::string& fileName, const FixtureLayout& layout) {
    FixtureGenerator random(layout.seed);
    const char codes[] = {'A', 'B', 'C', 'D'};
    std::vector<char> key(static_cast<std::size_t>(layout.numItems));
    std::vector<double> discrimination(key.size());
    std::vector<double> difficulty(key.size());
    for (std::size_t i = 0; i < key.size(); ++i) {
        key[i] = codes[static_cast<int>(random.uniform() * 4.0)];
        discrimination[i] = 0.6 + 1.4 * random.uniform();
        difficulty[i] = -1.8 + 3.6 * random.uniform();
    }
    std::ofstream out(fileName, std::ios::binary | std::ios::trunc);
    std::string line;
    auto writeRecord = [&](const std::string& label, const std::vector<char>& answers) {
        for (int32_t first = 0; first < layout.numItems; first += layout.itemsPerLine) {
            line.assign(first == 0 ? label + " " : std::string(label.size() + 1, ' '));
            const int32_t last = std::min(layout.numItems, first + layout.itemsPerLine);
            line.append(answers.begin() + first, answers.begin() + last);
            out << line << "\n";
        }
    };
    writeRecord(std::string(static_cast<std::size_t>(layout.numLabelChars), 'X'), key);
    std::vector<char> answers(key.size());
    for (int32_t s = 0; s < layout.numSubjects; ++s) {
        const double trait = random.normal();
        for (std::size_t i = 0; i < key.size(); ++i) {
            const double p =
                0.2 + 0.8 / (1.0 + std::exp(-1.7 * discrimination[i] * (trait - difficulty[i])));
            if (random.uniform() < 0.01) {
                answers[i] = ' ';
            } else if (random.uniform() < p) {
                answers[i] = key[i];
            } else {
                // A distractor; the weaker the subject, the likelier the first one.
                char wrong = key[i];
                while (wrong == key[i]) {
                    const double pick =
                        random.uniform() + (trait < 0 ? 0.0 : 0.3 * random.uniform());
                    wrong = codes[std::min(3, static_cast<int>(pick * 4.0))];
                }
                answers[i] = wrong;
            }
        }
        writeRecord(fixtureLabel(layout, s), answers);
    }
}
