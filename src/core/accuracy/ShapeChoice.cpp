#include "accuracy/ShapeChoice.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <queue>
#include <string>

#include "accuracy/KnotFit.h"
#include "accuracy/ProgressSpan.h"
#include "accuracy/ShapeLookup.h"
#include "util/Error.h"
#include "util/Messages.h"
#include "util/RealFormat.h"

namespace quenlox {

namespace {

constexpr int kMaxWalkBisections = 200;
/// Values tried across the first vertex's window, on each side of the true temperature.
constexpr int kStartTrialsPerSide = 4;

/// A vertex of a walk: its index among the codes and its value.
struct TVertex {
    std::size_t Index;
    long double Value;
};

/// A greedy walk within one error over the true temperatures (indexed from 0), its
/// vertices' values on a grid of the stored temperatures' spacing (or anywhere for 0).
class TGreedyWalk {
  public:
    TGreedyWalk(const std::vector<long double>& t, long double error, long double grid)
        : FT(t), FError(error), FGrid(grid) {}

    /// The vertices from index 0 to the last, or limit + 1 of them once more are needed
    /// (or none will do).
    std::vector<TVertex> Vertices(std::size_t limit) const {
        std::vector<TVertex> vertices;
        const std::optional<long double> start = StartValue();
        if (!start)
            return std::vector<TVertex>(limit + 1, TVertex{0, 0});
        vertices.push_back({0, *start});
        while (vertices.back().Index + 1 < FT.size() && vertices.size() <= limit) {
            const std::optional<TVertex> next = Reach(vertices.back());
            if (!next)
                return std::vector<TVertex>(limit + 1, TVertex{0, 0});
            vertices.push_back(*next);
        }
        return vertices;
    }

  private:
    /// The grid value nearest the middle of [low, high], if the interval holds one.
    std::optional<long double> GridValueIn(long double low, long double high) const {
        const long double middle = low + (high - low) / 2;
        if (FGrid <= 0)
            return middle;
        const long double nearest = std::nearbyint(middle / FGrid) * FGrid;
        if (nearest >= low && nearest <= high)
            return nearest;
        const long double other = nearest + (nearest < middle ? FGrid : -FGrid);
        if (other >= low && other <= high)
            return other;
        return std::nullopt;
    }

    /// The farthest vertex that one line from `from` keeps within the error at every index
    /// between, at an index where the values such lines take there hold a grid value.
    std::optional<TVertex> Reach(const TVertex& from) const {
        long double lowSlope = -std::numeric_limits<long double>::infinity();
        long double highSlope = std::numeric_limits<long double>::infinity();
        FEnds.clear();
        for (std::size_t j = from.Index + 1; j < FT.size(); ++j) {
            const long double d = static_cast<long double>(j - from.Index);
            const long double low = std::max(lowSlope, (FT[j] - FError - from.Value) / d);
            const long double high = std::min(highSlope, (FT[j] + FError - from.Value) / d);
            if (low > high)
                break;
            lowSlope = low;
            highSlope = high;
            FEnds.push_back({from.Value + low * d, from.Value + high * d});
        }
        for (std::size_t k = FEnds.size(); k-- > 0;)
            if (const auto value = GridValueIn(FEnds[k].first, FEnds[k].second))
                return TVertex{from.Index + k + 1, *value};
        return std::nullopt;
    }

    /// The value of the first vertex that reaches farthest, of a few across its window,
    /// the nearer the truth the better.
    std::optional<long double> StartValue() const {
        std::optional<long double> best;
        std::size_t farthest = 0;
        for (int k = 0; k <= 2 * kStartTrialsPerSide; ++k) {
            const int step = (k + 1) / 2 * (k % 2 == 0 ? -1 : 1);
            const long double trial = FT[0] + FError * step / kStartTrialsPerSide;
            const std::optional<long double> value =
                GridValueIn(std::max(FT[0] - FError, trial - FGrid / 2),
                            std::min(FT[0] + FError, trial + FGrid / 2));
            if (!value)
                continue;
            if (FT.size() == 1)
                return value;
            const std::optional<TVertex> reach = Reach({0, *value});
            if (reach && (!best || reach->Index > farthest)) {
                farthest = reach->Index;
                best = value;
            }
        }
        return best;
    }

    const std::vector<long double>& FT;
    long double FError;
    long double FGrid;
    /// Reach's values at each index it passed, kept between calls to spare allocations.
    mutable std::vector<std::pair<long double, long double>> FEnds;
};

/// The largest distance of the true temperatures from the chord between the ends.
long double ChordDeviation(const std::vector<long double>& t) {
    const long double span = static_cast<long double>(std::max<std::size_t>(t.size() - 1, 1));
    long double largest = 0;
    for (std::size_t j = 0; j < t.size(); ++j) {
        const long double chord =
            t.front() + (t.back() - t.front()) * static_cast<long double>(j) / span;
        largest = std::max(largest, std::fabs(t[j] - chord));
    }
    return largest;
}

/// Adds vertices at the middle of the longest segments until there are `count`, on the
/// line between their neighbours.
void AddVertices(std::vector<TVertex>& vertices, std::size_t count) {
    using TSegment = std::pair<std::size_t, std::size_t>;  // (length, first vertex's index)
    const auto shorter = [](const TSegment& x, const TSegment& y) { return x.first < y.first; };
    std::priority_queue<TSegment, std::vector<TSegment>, decltype(shorter)> longest(shorter);
    std::vector<long double> valueAt(vertices.back().Index + 1);
    for (const TVertex& vertex : vertices) valueAt[vertex.Index] = vertex.Value;
    for (std::size_t i = 0; i + 1 < vertices.size(); ++i)
        longest.push({vertices[i + 1].Index - vertices[i].Index, vertices[i].Index});
    while (vertices.size() < count && longest.top().first >= 2) {
        const auto [length, from] = longest.top();
        longest.pop();
        const std::size_t middle = from + length / 2;
        valueAt[middle] = valueAt[from] + (valueAt[from + length] - valueAt[from]) *
                                              static_cast<long double>(length / 2) /
                                              static_cast<long double>(length);
        vertices.push_back({middle, valueAt[middle]});
        longest.push({middle - from, from});
        longest.push({from + length - middle, middle});
    }
    std::sort(vertices.begin(), vertices.end(),
              [](const TVertex& x, const TVertex& y) { return x.Index < y.Index; });
}

/// The spacing of the values a walk gives its vertices: the hundredths when the true
/// temperatures fit them, as the stored temperatures then will.
long double WalkGrid(const std::vector<long double>& t) {
    return FitsHundredths(t) ? 0.01L : 0;
}

/// `entries` breakpoints (entries <= the number of codes) with the values of the walk.
std::vector<TVertex> PlaceBreakpoints(const std::vector<long double>& t, std::size_t entries,
                                      const TProgressSpan& progress) {
    if (entries >= t.size()) {
        std::vector<TVertex> every;
        for (std::size_t j = 0; j < t.size(); ++j) every.push_back({j, t[j]});
        return every;
    }
    const long double grid = WalkGrid(t);
    long double low = 0;
    long double high = WithTolerance(ChordDeviation(t)) + grid;
    for (int k = 0;
         k < kMaxDoublings && TGreedyWalk(t, high, grid).Vertices(entries).size() > entries; ++k)
        high = WithTolerance(high * 2);
    for (int i = 0; i < kMaxWalkBisections && !BracketNarrowed(low, high); ++i) {
        progress.Report(i / 64.0);
        const long double middle = low + (high - low) / 2;
        (TGreedyWalk(t, middle, grid).Vertices(entries).size() <= entries ? high : low) = middle;
    }
    std::vector<TVertex> vertices = TGreedyWalk(t, high, grid).Vertices(entries);
    AddVertices(vertices, entries);
    return vertices;
}

void CheckTruth(const TCodeTemperatures& truth) {
    if (truth.Temperatures.empty())
        throw Error(std::string(msg::kNoCodeInSweepRange));
}

void CheckTarget(long double target) {
    if (!(target > 0) || !std::isfinite(target))
        throw Error(msg::FormatTargetErrorNotPositive(FormatGeneral(target)));
}

std::int32_t FloorToMultiple(std::int32_t code, int shift) {
    return (code >> shift) * (std::int32_t{1} << shift);
}

/// The walk's vertices over the codes taken from the last to the first, in rising order.
std::vector<TVertex> PlaceBreakpointsBackward(const std::vector<long double>& t,
                                              std::size_t entries, const TProgressSpan& progress) {
    const std::vector<long double> reversed(t.rbegin(), t.rend());
    std::vector<TVertex> vertices = PlaceBreakpoints(reversed, entries, progress);
    for (TVertex& vertex : vertices) vertex.Index = t.size() - 1 - vertex.Index;
    std::reverse(vertices.begin(), vertices.end());
    return vertices;
}

/// The table at the vertices of a walk: the minimax values, then as stored, near them or
/// near the walk's own values.
TBreakpointChoice BreakpointsAt(const TCodeTemperatures& truth,
                                const std::vector<TVertex>& vertices,
                                const TProgressSpan& progress) {
    TBreakpointChoice choice;
    std::vector<long double> walked;
    for (const TVertex& vertex : vertices) {
        choice.Table.Codes.push_back(truth.FirstCode + static_cast<std::int32_t>(vertex.Index));
        walked.push_back(vertex.Value);
    }
    const TKnotFit fit = FitKnotValues(truth, choice.Table.Codes, progress.Part(0, 0.5));
    choice.Table.Temperatures =
        StoreKnotValues(truth, choice.Table.Codes, {fit.Values, walked}, progress.Part(0.5, 1))
            .Temperatures;
    choice.MaxError = MaxLookupError(choice.Table, truth);
    return choice;
}

/// The better of the tables at the walks in either direction: neither walk is best for
/// every curve.
TBreakpointChoice BreakpointsOf(const TCodeTemperatures& truth, std::size_t entries,
                                const TProgressSpan& progress) {
    TBreakpointChoice forward =
        BreakpointsAt(truth, PlaceBreakpoints(truth.Temperatures, entries, progress.Part(0, 0.15)),
                      progress.Part(0.15, 0.5));
    TBreakpointChoice backward = BreakpointsAt(
        truth, PlaceBreakpointsBackward(truth.Temperatures, entries, progress.Part(0.5, 0.65)),
        progress.Part(0.65, 1));
    return backward.MaxError < forward.MaxError ? backward : forward;
}

template <typename TLookup>
long double MaxErrorOf(const TLookup& lookup, const TCodeTemperatures& truth) {
    long double largest = 0;
    for (std::int32_t code = truth.FirstCode; code <= truth.LastCode(); ++code)
        largest = std::max(largest, std::fabs(static_cast<long double>(lookup.Temperature(code)) -
                                              truth.At(code)));
    return largest;
}

/// The part of a job given to its attempt `k` of an unknown number: half of what is left.
TProgressSpan AttemptPart(const TProgressSpan& progress, int k) {
    const double done = 1 - std::ldexp(1.0, -k);
    return progress.Part(done, done + std::ldexp(1.0, -k - 1));
}

}  // namespace

std::vector<std::int32_t> IndexedKnots(const TCodeTemperatures& truth, int shift) {
    const std::int32_t first = FloorToMultiple(truth.FirstCode, shift);
    const std::int32_t last = -FloorToMultiple(-truth.LastCode(), shift);
    std::vector<std::int32_t> knots;
    for (std::int32_t code = first; code <= last; code += std::int32_t{1} << shift)
        knots.push_back(code);
    return knots;
}

TBreakpointChoice ChooseBreakpoints(const TCodeTemperatures& truth, int entries,
                                    const TProgressCallback& progress) {
    if (entries < kMinBreakpointEntries || entries > kMaxBreakpointEntries)
        throw Error(msg::FormatEntriesOutOfRange(std::to_string(kMinBreakpointEntries),
                                                 std::to_string(kMaxBreakpointEntries),
                                                 std::to_string(entries)));
    CheckTruth(truth);
    if (static_cast<std::size_t>(entries) > truth.Count())
        throw Error(
            msg::FormatEntriesBeyondCodes(std::to_string(entries), std::to_string(truth.Count())));
    const TProgressSpan whole(progress);
    TBreakpointChoice choice = BreakpointsOf(truth, static_cast<std::size_t>(entries), whole);
    whole.Report(1);
    return choice;
}

TBreakpointChoice ChooseBreakpointsForError(const TCodeTemperatures& truth, long double target,
                                            const TProgressCallback& progress) {
    CheckTarget(target);
    CheckTruth(truth);
    const TProgressSpan whole(progress);
    const std::size_t codes = truth.Count();
    const std::size_t smallest = kMinBreakpointEntries;
    if (codes < smallest)
        throw Error(msg::FormatEntriesBeyondCodes(std::to_string(smallest), std::to_string(codes)));
    const std::size_t most = std::min<std::size_t>(kMaxBreakpointEntries, codes);
    int attempt = 0;
    const auto tryEntries = [&](std::size_t entries) {
        return BreakpointsOf(truth, entries, AttemptPart(whole, attempt++));
    };
    // The walk within the target itself needs about as many vertices as the best table.
    const std::size_t guess =
        std::clamp(TGreedyWalk(truth.Temperatures, target, WalkGrid(truth.Temperatures))
                       .Vertices(codes)
                       .size(),
                   smallest, most);
    TBreakpointChoice best = tryEntries(guess);
    if (best.MaxError <= target) {
        for (std::size_t entries = guess; entries > smallest;) {
            TBreakpointChoice fewer = tryEntries(--entries);
            if (fewer.MaxError > target)
                break;
            best = std::move(fewer);
        }
        whole.Report(1);
        return best;
    }
    // Gallop up to a size that meets the target, then bisect between.
    std::size_t failing = guess;
    long double failingError = best.MaxError;
    for (std::size_t step = 1;; step *= 2) {
        if (failing == most)
            throw Error(msg::FormatBreakpointsTargetUnreachable(
                std::to_string(most), FormatGeneral(target), FormatGeneral(failingError)));
        const std::size_t entries = std::min(most, failing + step);
        TBreakpointChoice more = tryEntries(entries);
        if (more.MaxError <= target) {
            best = std::move(more);
            break;
        }
        failing = entries;
        failingError = more.MaxError;
    }
    while (best.Table.Codes.size() - failing > 1) {
        const std::size_t middle = failing + (best.Table.Codes.size() - failing) / 2;
        TBreakpointChoice candidate = tryEntries(middle);
        if (candidate.MaxError <= target)
            best = std::move(candidate);
        else
            failing = middle;
    }
    whole.Report(1);
    return best;
}

TIndexedChoice ChooseIndexed(const TCodeTemperatures& truth, int shift,
                             const TProgressCallback& progress) {
    if (shift < 0 || shift > kMaxIndexShift)
        throw Error(
            msg::FormatIndexShiftOutOfRange(std::to_string(kMaxIndexShift), std::to_string(shift)));
    CheckTruth(truth);
    const std::vector<std::int32_t> knots = IndexedKnots(truth, shift);
    TIndexedChoice choice;
    choice.Table.FirstCode = knots.front();
    choice.Table.Shift = shift;
    const TProgressSpan whole(progress);
    const TKnotFit fit = FitKnotValues(truth, knots, whole.Part(0, 0.6));
    choice.Table.Temperatures =
        StoreKnotValues(truth, knots, {fit.Values}, whole.Part(0.6, 1)).Temperatures;
    choice.MaxError = MaxLookupError(choice.Table, truth);
    whole.Report(1);
    return choice;
}

TIndexedChoice ChooseIndexedForError(const TCodeTemperatures& truth, long double target,
                                     const TProgressCallback& progress) {
    CheckTarget(target);
    CheckTruth(truth);
    const TProgressSpan whole(progress);
    TIndexedChoice choice;
    for (int shift = kMaxIndexShift; shift >= 0; --shift) {
        const double done = static_cast<double>(kMaxIndexShift - shift) / (kMaxIndexShift + 1);
        const TProgressSpan part = whole.Part(done, done + 1.0 / (kMaxIndexShift + 1));
        choice = ChooseIndexed(truth, shift, [&](int position) { part.Report(position / 100.0); });
        if (choice.MaxError <= target) {
            whole.Report(1);
            return choice;
        }
    }
    throw Error(
        msg::FormatIndexedTargetUnreachable(FormatGeneral(target), FormatGeneral(choice.MaxError)));
}

long double MaxLookupError(const TBreakpointTable& table, const TCodeTemperatures& truth) {
    return MaxErrorOf(TBreakpointLookup(table), truth);
}

long double MaxLookupError(const TIndexedTable& table, const TCodeTemperatures& truth) {
    return MaxErrorOf(TIndexedLookup(table), truth);
}

}  // namespace quenlox
