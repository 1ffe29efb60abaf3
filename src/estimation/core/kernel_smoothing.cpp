#include "estimation/core/kernel_smoothing.h"

#include "estimation/core/normal_scores.h"
#include "project/conversions.h"
#include "project/fresh_memory.h"
#include "project/item_options.h"
#include "project/limits.h"
#include "project/parallel.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <optional>

KernelWeights computeKernelWeights(float smoothing, std::span<const float> points,
                                   int32_t numSubjects) {
    const auto n = static_cast<int32_t>(points.size());
    KernelWeights kernel;
    kernel.numPoints = n;
    kernel.masses.assign(n, 0.0f);
    kernel.weights.assign(static_cast<std::size_t>(n) * n, 0);
    kernel.first.assign(n, 0);
    kernel.last.assign(n, 0);
    if (n == 0) {
        return kernel;
    }

    std::vector<float>& masses = kernel.masses;
    for (int32_t c = 0; c + 1 < n; ++c) {
        masses[c] = normalCdf((points[c] + points[c + 1]) * 0.5f);
    }
    masses[n - 1] = 1.0f;
    for (int32_t c = n - 1; c >= 1; --c) {
        masses[c] = masses[c] - masses[c - 1];
    }
    float total = 0.0f;
    for (const float mass : masses) {
        total += mass;
    }
    for (float& mass : masses) {
        mass = static_cast<float>(numSubjects) * mass / total;
    }

    std::vector<float> distance(n);
    for (int32_t r = 0; r < n; ++r) {
        for (int32_t c = 0; c < n; ++c) {
            distance[c] = (points[c] - points[r]) / smoothing;
        }
        int32_t first = r;
        while (first - 1 >= 0 && std::fabs(distance[first - 1]) < 5.0f) {
            --first;
        }
        int32_t last = r;
        while (last + 1 <= n - 1 && std::fabs(distance[last + 1]) < 5.0f) {
            ++last;
        }
        kernel.first[r] = first;
        kernel.last[r] = last;

        // The kernel's factor 1/h cancels in the scaling, and leaving it out
        // keeps a very small h from overflowing.
        double rowMass = 0.0;
        for (int32_t c = first; c <= last; ++c) {
            const double u = distance[c];
            rowMass += masses[c] * std::exp(-u * u / 2.0);
        }
        int32_t* row = kernel.weights.data() + static_cast<std::size_t>(r) * n;
        if (!(rowMass > 0.0) || !std::isfinite(rowMass)) {
            row[r] = 32000;
            continue;
        }
        for (int32_t c = first; c <= last; ++c) {
            const double u = distance[c];
            const double cellWeight = masses[c] * std::exp(-u * u / 2.0);
            row[c] = truncateToInt(32000.0 * cellWeight / rowMass);
        }
    }
    return kernel;
}

int32_t binIndex(float normalScore, std::span<const float> points) {
    const auto n = static_cast<int32_t>(points.size());
    if (n == 0) {
        return 0;
    }
    const float range = points[n - 1] - points[0];
    // A grid without extent has one bin in effect.
    if (range == 0.0f) {
        return 0;
    }
    const float position = (normalScore - points[0]) * static_cast<float>(n) / range;
    if (!(position >= 0.0f)) {
        return 0;
    }
    if (position >= static_cast<float>(n)) {
        return n - 1;
    }
    return static_cast<int32_t>(position);
}

int32_t binShare(int64_t hits, int64_t count) {
    return count > 0 ? static_cast<int32_t>(hits * 32000 / count) : 0;
}

void binOptionProportions(std::span<const float> normalScores, std::span<const float> points,
                          std::span<const char> responses, char code, std::span<int32_t> shares) {
    const std::size_t n = points.size();
    std::vector<int64_t> counts(n, 0);
    std::vector<int64_t> hits(n, 0);
    for (std::size_t s = 0; s < normalScores.size(); ++s) {
        const int32_t b = binIndex(normalScores[s], points);
        ++counts[b];
        if (responses[s] == code) {
            ++hits[b];
        }
    }
    for (std::size_t b = 0; b < n; ++b) {
        shares[b] = binShare(hits[b], counts[b]);
    }
}

namespace {

// End (exclusive) of the run of values equal to values[start].
std::size_t runEnd(std::span<const float> values, std::size_t start) {
    std::size_t end = start + 1;
    while (end < values.size() && values[end] == values[start]) {
        ++end;
    }
    return end;
}

// Start of the run of values equal to values[last].
std::size_t runStart(std::span<const float> values, std::size_t last) {
    std::size_t start = last;
    while (start > 0 && values[start - 1] == values[last]) {
        --start;
    }
    return start;
}

// Gives [begin, end) the mean of the block [begin, middle) and the run
// [middle, end), each of one value.
void poolBlocks(std::span<float> values, std::size_t begin, std::size_t middle, std::size_t end) {
    const auto lower = static_cast<float>(middle - begin);
    const auto upper = static_cast<float>(end - middle);
    const float pooled =
        (lower * values[begin] + upper * values[middle]) / static_cast<float>(end - begin);
    for (std::size_t i = begin; i < end; ++i) {
        values[i] = pooled;
    }
}

} // namespace

void fitMonotoneCurve(std::span<float> values) {
    const std::size_t n = values.size();
    if (n == 0) {
        return;
    }
    std::size_t start = 0;
    std::size_t end = runEnd(values, 0);
    for (;;) {
        if (end < n && values[end] < values[start]) {
            const std::size_t next = runEnd(values, end);
            poolBlocks(values, start, end, next);
            end = next;
        }
        if (start > 0 && values[start - 1] > values[start]) {
            const std::size_t previous = runStart(values, start - 1);
            poolBlocks(values, previous, start, end);
            start = previous;
            continue;
        }
        if (end >= n) {
            return;
        }
        start = end;
        end = runEnd(values, start);
    }
}

namespace {

// The fewest subjects whose responses a thread counts into a histogram of its own, and the
// subjects given their bins by one thread at a time.
constexpr int64_t subjectsPerPart = 4096;

// The distinct option codes of one item as histogram slots; a response that
// matches no code counts in the slot after them.
struct ItemCodeSlots {
    std::array<uint8_t, 256> slotOfByte{};
    std::array<uint8_t, limits::maxOptionsPerItem> slotOfOption{};
    int32_t numSlots = 0; // with the one for no match
};

ItemCodeSlots itemCodeSlots(std::span<const QVOptions> itemOptions) {
    ItemCodeSlots slots;
    std::array<int32_t, 256> slotOfCode;
    slotOfCode.fill(-1);
    int32_t numSlots = 0;
    for (std::size_t k = 0; k < itemOptions.size(); ++k) {
        const auto code = static_cast<unsigned char>(itemOptions[k].optionCode);
        if (slotOfCode[code] < 0) {
            slotOfCode[code] = numSlots++;
        }
        slots.slotOfOption[k] = static_cast<uint8_t>(slotOfCode[code]);
    }
    for (std::size_t byte = 0; byte < 256; ++byte) {
        slots.slotOfByte[byte] =
            static_cast<uint8_t>(slotOfCode[byte] >= 0 ? slotOfCode[byte] : numSlots);
    }
    slots.numSlots = numSlots + 1;
    return slots;
}

// Turns the binned shares of one item's options (numOptions x n, option by
// option) into the stored observed proportions and smoothed curves.
void storeItemCurves(const KernelWeights& kernel, std::vector<int32_t>& observed, int32_t key,
                     bool monotone, std::span<QVOptions> itemOptions) {
    const int32_t n = kernel.numPoints;
    const auto numOptions = static_cast<int32_t>(itemOptions.size());
    std::vector<int32_t> smoothed(observed.size());
    for (int32_t k = 0; k < numOptions; ++k) {
        const int32_t* shares = observed.data() + static_cast<std::size_t>(k) * n;
        for (int32_t i = 0; i < n; ++i) {
            // Products below 32000^2 summed exactly; the quotient is then
            // rounded to single precision before truncation.
            int64_t sum = 0;
            for (int32_t c = kernel.first[i]; c <= kernel.last[i]; ++c) {
                sum += static_cast<int64_t>(kernel.at(i, c)) * shares[c];
            }
            smoothed[static_cast<std::size_t>(k) * n + i] =
                truncateToInt(static_cast<float>(static_cast<double>(sum) / 1024000.0));
        }
    }
    auto value = [n](std::vector<int32_t>& curves, int32_t k, int32_t i) -> int32_t& {
        return curves[static_cast<std::size_t>(k) * n + i];
    };
    for (int32_t i = 0; i < n; ++i) {
        int32_t observedSum = 0;
        int32_t smoothedSum = 0;
        for (int32_t k = 0; k < numOptions; ++k) {
            observedSum += value(observed, k, i);
            smoothedSum += value(smoothed, k, i);
        }
        for (int32_t k = 0; k < numOptions; ++k) {
            int32_t& o = value(observed, k, i);
            int32_t& s = value(smoothed, k, i);
            o = observedSum > 0 ? o * 1000 / observedSum : 0;
            s = smoothedSum > 0 ? s * 1000 / smoothedSum : 0;
        }
    }
    if (monotone && key >= 0) {
        std::vector<float> fitted(n);
        for (int32_t i = 0; i < n; ++i) {
            fitted[i] = static_cast<float>(value(smoothed, key, i));
        }
        fitMonotoneCurve(fitted);
        for (int32_t i = 0; i < n; ++i) {
            value(smoothed, key, i) = truncateToInt(fitted[i]);
            int32_t others = 0;
            for (int32_t k = 0; k < numOptions; ++k) {
                others += k != key ? value(smoothed, k, i) : 0;
            }
            if (others <= 0) {
                continue;
            }
            for (int32_t k = 0; k < numOptions; ++k) {
                if (k != key) {
                    int32_t& s = value(smoothed, k, i);
                    s = truncateToInt((1000.0f - fitted[i]) * static_cast<float>(s) /
                                      static_cast<float>(others));
                }
            }
        }
    }
    for (int32_t k = 0; k < numOptions; ++k) {
        for (int32_t i = 0; i < n; ++i) {
            itemOptions[k].observedProportion[i] = value(observed, k, i);
            itemOptions[k].optionCurve[i] = value(smoothed, k, i);
        }
    }
}

// The binned shares of an item's options from its slot histogram (its slots'
// counts bin after bin, binStride apart) and the bin counts.
void sharesFromHistogram(const int32_t* histogram, std::size_t binStride,
                         const std::vector<int64_t>& binCounts, const ItemCodeSlots& slots,
                         int32_t numOptions, std::vector<int32_t>& shares) {
    const auto n = static_cast<int32_t>(binCounts.size());
    shares.assign(static_cast<std::size_t>(numOptions) * n, 0);
    for (int32_t k = 0; k < numOptions; ++k) {
        for (int32_t b = 0; b < n; ++b) {
            shares[static_cast<std::size_t>(k) * n + b] =
                binShare(histogram[b * binStride + slots.slotOfOption[k]], binCounts[b]);
        }
    }
}

// True when every weight is a whole number and no sum of them can reach
// 2^24: then every single-precision partial sum is exact, and a rest score
// is the test score less the item's part, bit for bit.
bool sumsAreExact(std::span<const QVItems> items, std::span<const QVOptions> options,
                  const std::vector<int32_t>& starts) {
    double bound = 0.0;
    for (std::size_t j = 0; j < items.size(); ++j) {
        if (starts[j] < 0) {
            continue;
        }
        for (const QVOptions& option : options.subspan(starts[j], items[j].numItemOptions)) {
            if (!std::isfinite(option.weight) || std::trunc(option.weight) != option.weight) {
                return false;
            }
            bound += std::fabs(static_cast<double>(option.weight));
        }
    }
    return bound < 16777216.0;
}

std::array<float, 256> itemScoreOfByte(std::span<const QVOptions> itemOptions) {
    std::array<float, 256> scoreOfByte{};
    for (std::size_t byte = 0; byte < 256; ++byte) {
        float sum = 0.0f;
        for (const QVOptions& option : itemOptions) {
            if (static_cast<unsigned char>(option.optionCode) == byte) {
                sum += option.weight;
            }
        }
        scoreOfByte[byte] = sum;
    }
    return scoreOfByte;
}

// What the two ways of smoothing share: the items' option starts and code slots, the subjects
// in each bin, and turning an item's slot histogram into its stored curves.
struct ItemSmoothing {
    ItemSmoothing(const KernelWeights& kernel, std::span<const QVItems> items,
                  std::span<QVOptions> options, const ResponseMatrix& responses, bool monotone)
        : kernel(kernel), items(items), options(options), responses(responses), monotone(monotone),
          numItems(static_cast<int32_t>(
              std::min<std::size_t>(items.size(), static_cast<std::size_t>(responses.numItems())))),
          starts(itemOptionStarts(items, options.size())), slots(numItems),
          binCounts(kernel.numPoints, 0) {
        for (int32_t j = 0; j < numItems; ++j) {
            if (starts[j] >= 0) {
                slots[j] = itemCodeSlots(options.subspan(starts[j], items[j].numItemOptions));
            }
        }
    }

    // The curves of item j from its slot histogram: its slots' counts bin after bin,
    // binStride apart. Items can be finished side by side: each writes its own options.
    void finishItem(int32_t j, const int32_t* histogram, std::size_t binStride) const {
        std::span<QVOptions> itemOptions = options.subspan(starts[j], items[j].numItemOptions);
        std::vector<int32_t> shares;
        sharesFromHistogram(histogram, binStride, binCounts, slots[j], items[j].numItemOptions,
                            shares);
        storeItemCurves(kernel, shares, keyedOption(items[j]), monotone && items[j].itemType == 'M',
                        itemOptions);
    }

    const KernelWeights& kernel;
    const std::span<const QVItems> items;
    const std::span<QVOptions> options;
    const ResponseMatrix& responses;
    const bool monotone;
    const int32_t numItems;
    const std::vector<int32_t> starts;
    std::vector<ItemCodeSlots> slots;
    std::vector<int64_t> binCounts;
};

// Every item against the one ranking of the test scores: one pass over the matrix counts every
// item's responses per bin, each thread into a histogram of its own for a share of the
// subjects, and the counts are added up.
void smoothAgainstTestScores(ItemSmoothing& smoothing, std::span<const float> points,
                             std::span<const float> normalScores) {
    const int32_t n = smoothing.kernel.numPoints;
    const int32_t numSubjects = smoothing.responses.numSubjects();
    std::vector<int32_t> binOfSubject;
    assignPrepared(binOfSubject, static_cast<std::size_t>(numSubjects));
    for (int32_t s = 0; s < numSubjects; ++s) {
        binOfSubject[s] = binIndex(normalScores[s], points);
        ++smoothing.binCounts[binOfSubject[s]];
    }
    // Each bin holds the slots of every item in turn; the items' slot
    // tables stand side by side so that the pass reads them from cache.
    std::vector<int32_t> usedItems;
    std::vector<uint32_t> itemCell;
    std::size_t binStride = 0;
    for (int32_t j = 0; j < smoothing.numItems; ++j) {
        if (smoothing.starts[j] >= 0) {
            usedItems.push_back(j);
            itemCell.push_back(static_cast<uint32_t>(binStride));
            binStride += static_cast<std::size_t>(smoothing.slots[j].numSlots);
        }
    }
    std::vector<uint8_t> slotOfByte(usedItems.size() * 256);
    for (std::size_t u = 0; u < usedItems.size(); ++u) {
        const auto& itemSlots = smoothing.slots[usedItems[u]].slotOfByte;
        std::copy(itemSlots.begin(), itemSlots.end(),
                  slotOfByte.begin() + static_cast<std::ptrdiff_t>(u * 256));
    }
    const std::size_t cells = static_cast<std::size_t>(n) * binStride;
    // A part for each thread: each part's histogram is fresh memory, dearer than the
    // balance a few parts for each thread would give.
    const int64_t parts = std::max<int64_t>(
        1, std::min<int64_t>(int64_t{workerThreadCount()}, numSubjects / subjectsPerPart));
    std::vector<std::vector<int32_t>> histograms(static_cast<std::size_t>(parts));
    parallelFor(parts, [&](int64_t part) {
        std::vector<int32_t>& histogram = histograms[static_cast<std::size_t>(part)];
        assignPrepared(histogram, cells);
        const int64_t first = numSubjects * part / parts;
        const int64_t last = numSubjects * (part + 1) / parts;
        for (auto s = static_cast<int32_t>(first); s < last; ++s) {
            const char* row = smoothing.responses.subject(s);
            int32_t* binCells = histogram.data() + binOfSubject[s] * binStride;
            const uint8_t* itemSlots = slotOfByte.data();
            for (std::size_t u = 0; u < usedItems.size(); ++u, itemSlots += 256) {
                ++binCells[itemCell[u] + itemSlots[static_cast<unsigned char>(row[usedItems[u]])]];
            }
        }
    });
    std::vector<int32_t>& histogram = histograms.front();
    parallelForBlocks(static_cast<int64_t>(cells), 1 << 16, [&](int64_t begin, int64_t end) {
        for (std::size_t h = 1; h < histograms.size(); ++h) {
            for (auto c = static_cast<std::size_t>(begin); c < static_cast<std::size_t>(end); ++c) {
                histogram[c] += histograms[h][c];
            }
        }
    });
    parallelFor(static_cast<int64_t>(usedItems.size()), [&](int64_t u) {
        smoothing.finishItem(usedItems[u], histogram.data() + itemCell[u], binStride);
    });
}

// The smallest gaps of the items' rest scores, posted as the items' rankings find them. An
// item's ties are broken with the smallest gap of itself and every item before it, so an
// item waits for those before it; as items are taken in ascending order, each of those is
// already being ranked.
class GapBoard {
public:
    explicit GapBoard(std::size_t numItems)
        : gaps(numItems, 0.0f), posted(numItems, 0), smallest(numItems, 0.0f) {}

    void post(std::size_t item, float gap) {
        {
            const std::lock_guard<std::mutex> lock(mutex);
            gaps[item] = gap;
            posted[item] = 1;
            while (known < gaps.size() && posted[known] != 0) {
                smallest[known] = std::min(known > 0 ? smallest[known - 1] : 1e20f, gaps[known]);
                ++known;
            }
        }
        changed.notify_all();
    }
    // Wakes every item waiting: an item before them cannot post.
    void abandon() {
        {
            const std::lock_guard<std::mutex> lock(mutex);
            abandoned = true;
        }
        changed.notify_all();
    }
    // The smallest gap of items 0 .. item, or nothing when the board was abandoned.
    std::optional<float> smallestUpTo(std::size_t item) {
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait(lock, [&] { return known > item || abandoned; });
        if (known > item) {
            return smallest[item];
        }
        return std::nullopt;
    }

private:
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<float> gaps;
    std::vector<char> posted;
    std::vector<float> smallest; // of items 0 .. k, for k below known
    std::size_t known = 0;       // items 0 .. known - 1 have posted
    bool abandoned = false;
};

// The memory that one thread's rankings of the rest scores work in, item after item.
struct RankingSpace {
    std::vector<float> scores;
    std::vector<int32_t> order;
    std::vector<unsigned char> column;
    SortScratch sort;
};

// Each item against its own ranking of the scores without it, the items side by side. Every
// ranking gives rank i the same normal score and bin.
void smoothAgainstRestScores(ItemSmoothing& smoothing, std::span<const float> points,
                             std::span<float> scores, std::span<int32_t> order,
                             std::span<float> normalScores) {
    const int32_t n = smoothing.kernel.numPoints;
    const int32_t numSubjects = smoothing.responses.numSubjects();
    const int32_t numItems = smoothing.numItems;
    const ResponseMatrix& responses = smoothing.responses;
    const std::span<const QVItems> items = smoothing.items.first(numItems);
    const std::span<QVOptions> options = smoothing.options;
    const std::vector<int32_t>& starts = smoothing.starts;
    std::vector<int32_t> binOfRank(numSubjects);
    parallelForBlocks(numSubjects, subjectsPerPart, [&](int64_t begin, int64_t end) {
        for (auto i = static_cast<int32_t>(begin); i < end; ++i) {
            binOfRank[i] = binIndex(rankNormalScore(i, numSubjects), points);
        }
    });
    for (const int32_t bin : binOfRank) {
        ++smoothing.binCounts[bin];
    }
    const bool exactSums = sumsAreExact(items, options, starts);
    std::vector<float> testScores;
    if (exactSums) {
        testScores.resize(numSubjects);
        computeMatrixScores(responses, items, options, -1, testScores);
    }
    int32_t lastItem = -1;
    for (int32_t j = 0; j < numItems; ++j) {
        lastItem = starts[j] >= 0 ? j : lastItem;
    }
    GapBoard gaps(static_cast<std::size_t>(numItems));
    // One item's ranking, in the memory of the thread that ranks it.
    auto rankItem = [&](int32_t j, RankingSpace& space) {
        if (starts[j] < 0) {
            gaps.post(static_cast<std::size_t>(j), 1e20f);
            return;
        }
        // The last item's ranking is the one left in the caller's arrays.
        std::span<float> restScores = scores;
        std::span<int32_t> restOrder = order;
        std::vector<unsigned char>& column = space.column;
        // Whatever stops this item before it posts its gap stops the items after it too.
        try {
            if (j != lastItem) {
                space.scores.resize(numSubjects);
                space.order.resize(numSubjects);
                restScores = space.scores;
                restOrder = space.order;
            }
            column.resize(numSubjects);
            for (int32_t s = 0; s < numSubjects; ++s) {
                column[s] = static_cast<unsigned char>(responses.response(s, j));
            }
            if (exactSums) {
                const std::array<float, 256> itemScore =
                    itemScoreOfByte(options.subspan(starts[j], items[j].numItemOptions));
                for (int32_t s = 0; s < numSubjects; ++s) {
                    restScores[s] = testScores[s] - itemScore[column[s]];
                }
            } else {
                computeMatrixScores(responses, items, options, j, restScores);
            }
            sortOrder(numSubjects, restScores.data(), restOrder.data(), &space.sort);
            gaps.post(static_cast<std::size_t>(j), smallestGap(restScores, restOrder, 1e20f));
        } catch (...) {
            gaps.abandon();
            throw;
        }
        const std::optional<float> gap = gaps.smallestUpTo(static_cast<std::size_t>(j));
        if (!gap) {
            return;
        }
        UniformDeviateState generator;
        breakTies(restScores, restOrder, -(numSubjects + j), generator, *gap, &space.sort);
        // The counts do not depend on the order they are made in: rank by rank.
        const ItemCodeSlots& itemSlots = smoothing.slots[j];
        std::vector<int32_t> histogram(static_cast<std::size_t>(n) * itemSlots.numSlots, 0);
        for (int32_t i = 0; i < numSubjects; ++i) {
            ++histogram[binOfRank[i] * itemSlots.numSlots +
                        itemSlots.slotOfByte[column[restOrder[i]]]];
        }
        smoothing.finishItem(j, histogram.data(), static_cast<std::size_t>(itemSlots.numSlots));
    };
    // Each thread ranks the items it takes in memory of its own, so that the memory of a few
    // rankings is touched rather than of one for each item. The items are taken in ascending
    // order and each is ranked at once, so an item that waits for those before it waits for
    // items being ranked; one that fails hands out no more.
    std::atomic<int32_t> nextItem{0};
    parallelFor(std::min(int64_t{workerThreadCount()}, int64_t{numItems}), [&](int64_t) {
        RankingSpace space;
        for (int32_t j = nextItem.fetch_add(1); j < numItems; j = nextItem.fetch_add(1)) {
            try {
                rankItem(j, space);
            } catch (...) {
                nextItem.store(numItems);
                throw;
            }
        }
    });
    giveRankNormalScores(order.first(static_cast<std::size_t>(numSubjects)), normalScores);
}

} // namespace

void smoothOptionCurves(std::span<const float> points, const KernelWeights& kernel,
                        std::span<float> scores, std::span<int32_t> order,
                        std::span<float> normalScores, std::span<const QVItems> items,
                        std::span<QVOptions> options, const ResponseMatrix& responses,
                        SmoothingChoices choices) {
    ItemSmoothing smoothing(kernel, items, options, responses, choices.monotone);
    if (choices.restScores) {
        smoothAgainstRestScores(smoothing, points, scores, order, normalScores);
    } else {
        smoothAgainstTestScores(smoothing, points, normalScores);
    }
}
