#include "util/CurveDecimation.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace quenlox {

namespace {

constexpr std::size_t kPointsPerSlice = 4;

std::vector<std::size_t> AllIndexes(std::size_t count) {
    std::vector<std::size_t> indexes(count);
    std::iota(indexes.begin(), indexes.end(), std::size_t{0});
    return indexes;
}

/// A run of consecutive points in one slice: where it starts and ends, its extremes.
struct TRun {
    std::size_t First;
    std::size_t Last;
    std::size_t Lowest;
    std::size_t Highest;
};

struct TExtremes {
    double Low;
    double High;
};

/// The lowest and highest of values that are not empty. Out of line: inlined, its running
/// lowest shares a stack slot with the copy the thinning keeps across calls, and each step
/// of the loop waits for the store of the one before.
[[gnu::noinline]] TExtremes ExtremesOf(std::span<const double> values) {
    TExtremes extremes{values[0], values[0]};
    for (const double v : values) {
        extremes.Low = v < extremes.Low ? v : extremes.Low;
        extremes.High = extremes.High < v ? v : extremes.High;
    }
    return extremes;
}

void Keep(std::vector<std::size_t>& kept, const TRun& run) {
    // Sorting restores curve order, which also puts equal indexes side by side. First 10, lowest
    // 14, highest 12 and last 14 become 10, 12, 14.
    std::size_t four[] = {run.First, run.Lowest, run.Highest, run.Last};
    std::sort(std::begin(four), std::end(four));
    for (std::size_t index : four)
        if (kept.empty() || kept.back() != index)
            kept.push_back(index);
}

}  // namespace

std::vector<std::size_t> PointsToDraw(std::span<const double> x, std::span<const double> y,
                                      int columns) {
    const std::size_t count = std::min(x.size(), y.size());
    if (columns < 1 || count <= kPointsPerSlice * static_cast<std::size_t>(columns))
        return AllIndexes(count);
    if (!std::all_of(x.begin(), x.begin() + count, [](double v) { return std::isfinite(v); }))
        return AllIndexes(count);
    const TExtremes extremes = ExtremesOf(x.first(count));
    const double lowX = extremes.Low;
    const double span = extremes.High - extremes.Low;
    if (!std::isfinite(span) || span <= 0)
        return AllIndexes(count);
    const double slicesPerUnit = columns / span;
    const double lastSlice = columns - 1;
    // x - lowX is never negative: its slice, the whole part, is the truncation. A subnormal
    // span has no finite slices per unit: its fraction of the span is taken first instead.
    const bool finiteSlices = std::isfinite(slicesPerUnit);
    const auto sliceOf = [&](std::size_t i) {
        const double offset = x[i] - lowX;
        const double slice = finiteSlices ? offset * slicesPerUnit : offset / span * columns;
        return static_cast<int>(std::min(slice, lastSlice));
    };

    std::vector<std::size_t> kept;
    kept.reserve(kPointsPerSlice * static_cast<std::size_t>(columns) + kPointsPerSlice);
    TRun run{0, 0, 0, 0};
    int slice = sliceOf(0);
    for (std::size_t i = 1; i < count; ++i) {
        const int next = sliceOf(i);
        if (next != slice) {
            Keep(kept, run);
            run = {i, i, i, i};
            slice = next;
            continue;
        }
        run.Last = i;
        if (y[i] < y[run.Lowest])
            run.Lowest = i;
        if (y[i] > y[run.Highest])
            run.Highest = i;
    }
    Keep(kept, run);
    return kept;
}

}  // namespace quenlox
