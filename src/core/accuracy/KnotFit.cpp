#include "accuracy/KnotFit.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "accuracy/ShapeLookup.h"
#include "codegen/CentiLookup.h"

namespace quenlox {

namespace {

/// Rounds of adding the codes beyond the trial error; each adds at most two per segment.
constexpr int kMaxRounds = 200;
/// Far more halvings than a bracket of long doubles can take before it is narrow.
constexpr int kMaxBisections = 200;
/// Candidates on each side of a value's nearest stored temperature.
constexpr int kCandidatesPerSide = 3;

struct TInterval {
    long double Low;
    long double High;
    bool Empty() const { return Low > High; }
    long double Middle() const { return Low + (High - Low) / 2; }
};

/// A code that bounds a segment's values: its offset from the segment's first knot
/// (0 < Offset < the segment's span) and its true temperature.
struct TCut {
    long double Offset;
    long double Temperature;
};

struct TSegment {
    std::int32_t FirstKnot;
    long double Span;
    /// The codes of the range from the first knot to the second, both included.
    std::int32_t FirstCode;
    std::int32_t LastCode;
    std::vector<TCut> Cuts;
};

class TKnotFitter {
  public:
    TKnotFitter(const TCodeTemperatures& truth, const std::vector<std::int32_t>& knots)
        : FTruth(truth), FKnots(knots), FReach(knots.size()) {
        const auto [lowest, highest] =
            std::minmax_element(truth.Temperatures.begin(), truth.Temperatures.end());
        FMiddle = *lowest + (*highest - *lowest) / 2;
        FSpread = *highest - *lowest;
        // A knot beyond the range extrapolates the codes within it by at most its span.
        FBox = {*lowest - 1024 * (FSpread + 1), *highest + 1024 * (FSpread + 1)};
        for (std::size_t i = 0; i + 1 < knots.size(); ++i) FSegments.push_back(SegmentOf(i));
    }

    TKnotFit Fit(const TProgressSpan& progress) {
        long double low = 0;
        long double high = WithTolerance(FSpread / 2);
        for (int round = 0;; ++round) {
            progress.Report(static_cast<double>(round) / (round + 4));
            for (int k = 0; k < kMaxDoublings && !Propagate(high); ++k)
                high = WithTolerance(high * 2);
            for (int i = 0; i < kMaxBisections && !BracketNarrowed(low, high); ++i) {
                const long double middle = low + (high - low) / 2;
                (Propagate(middle) ? high : low) = middle;
            }
            Propagate(high);
            TKnotFit fit{ReadBack(high), 0};
            fit.MaxError = MaxErrorOf(fit.Values);
            if (fit.MaxError <= WithTolerance(high) || round == kMaxRounds ||
                !AddCodesBeyond(fit.Values, high))
                return fit;
            high = fit.MaxError;
        }
    }

  private:
    bool InRange(std::int32_t code) const { return FTruth.Holds(code); }

    TInterval KnotWindow(std::size_t knot, long double error) const {
        const std::int32_t code = FKnots[knot];
        if (!InRange(code))
            return FBox;
        const long double t = FTruth.At(code);
        return {t - error, t + error};
    }

    TSegment SegmentOf(std::size_t i) const {
        TSegment segment;
        segment.FirstKnot = FKnots[i];
        segment.Span = FKnots[i + 1] - FKnots[i];
        segment.FirstCode = std::max(FKnots[i], FTruth.FirstCode);
        segment.LastCode = std::min(FKnots[i + 1], FTruth.LastCode());
        const std::int32_t first = std::max(segment.FirstCode, FKnots[i] + 1);
        const std::int32_t last = std::min(segment.LastCode, FKnots[i + 1] - 1);
        if (first > last)
            return segment;
        // The interior codes at both ends and the extremes of the curve about the chord
        // between the segment's first and last codes.
        const long double t0 = FTruth.At(segment.FirstCode);
        const long double t1 = FTruth.At(segment.LastCode);
        const long double width = std::max(1, segment.LastCode - segment.FirstCode);
        std::int32_t above = first;
        std::int32_t below = first;
        long double mostAbove = -std::numeric_limits<long double>::infinity();
        long double mostBelow = std::numeric_limits<long double>::infinity();
        for (std::int32_t code = first; code <= last; ++code) {
            const long double residual =
                FTruth.At(code) - (t0 + (t1 - t0) * (code - segment.FirstCode) / width);
            if (residual > mostAbove)
                mostAbove = residual, above = code;
            if (residual < mostBelow)
                mostBelow = residual, below = code;
        }
        for (const std::int32_t code : {first, last, above, below}) AddCut(segment, code);
        return segment;
    }

    void AddCut(TSegment& segment, std::int32_t code) const {
        const long double offset = code - segment.FirstKnot;
        for (const TCut& cut : segment.Cuts)
            if (cut.Offset == offset)
                return;
        segment.Cuts.push_back({offset, FTruth.At(code)});
    }

    /// The values the second knot can take when the first takes those of `from`; empty
    /// when none. A value y at the first knot and y' at the second keep the cut at offset
    /// d within [lo, hi] when lo <= y + (y' - y) d / n <= hi.
    static TInterval Carry(const TSegment& segment, TInterval from, TInterval to,
                           long double error) {
        if (segment.Cuts.empty())
            return to;
        const long double n = segment.Span;
        TInterval first = from;
        for (const TCut& cut : segment.Cuts) {
            const long double d = cut.Offset;
            // The first knot's value, from the lines through a cut's bound and the second
            // knot's bound (or another cut's opposite bound) taken back to offset 0.
            first.Low =
                std::max(first.Low, (n * (cut.Temperature - error) - d * to.High) / (n - d));
            first.High =
                std::min(first.High, (n * (cut.Temperature + error) - d * to.Low) / (n - d));
            for (const TCut& other : segment.Cuts) {
                const long double e = other.Offset;
                if (e == d)
                    continue;
                const long double atZero =
                    ((other.Temperature + error) * d - (cut.Temperature - error) * e) / (d - e);
                if (d > e)
                    first.High = std::min(first.High, atZero);
                else
                    first.Low = std::max(first.Low, atZero);
            }
        }
        if (first.Empty())
            return first;
        // The second knot's value is lowest where the first's is highest, and the reverse.
        long double lowest = to.Low;
        long double highest = to.High;
        for (const TCut& cut : segment.Cuts) {
            const long double d = cut.Offset;
            lowest = std::max(lowest, (n * (cut.Temperature - error) - (n - d) * first.High) / d);
            highest = std::min(highest, (n * (cut.Temperature + error) - (n - d) * first.Low) / d);
        }
        return {lowest, highest};
    }

    /// Whether values exist within `error` of every cut and knot; fills FReach.
    bool Propagate(long double error) {
        FReach[0] = KnotWindow(0, error);
        for (std::size_t i = 0; i < FSegments.size(); ++i) {
            FReach[i + 1] = Carry(FSegments[i], FReach[i], KnotWindow(i + 1, error), error);
            if (FReach[i + 1].Empty())
                return false;
        }
        return true;
    }

    /// Values within `error` of the cuts, from the last knot back, each in the middle of
    /// what its neighbour above and its reach leave; Propagate(error) holds.
    std::vector<long double> ReadBack(long double error) const {
        std::vector<long double> values(FKnots.size());
        values.back() = FReach.back().Middle();
        for (std::size_t i = FSegments.size(); i-- > 0;) {
            const TSegment& segment = FSegments[i];
            const long double n = segment.Span;
            const long double next = values[i + 1];
            TInterval allowed = FReach[i];
            for (const TCut& cut : segment.Cuts) {
                const long double d = cut.Offset;
                allowed.Low =
                    std::max(allowed.Low, (n * (cut.Temperature - error) - d * next) / (n - d));
                allowed.High =
                    std::min(allowed.High, (n * (cut.Temperature + error) - d * next) / (n - d));
            }
            values[i] = allowed.Middle();
        }
        for (long double& value : values)
            if (!std::isfinite(value))
                value = FMiddle;
        return values;
    }

    static long double Interpolant(const TSegment& segment, long double y0, long double y1,
                                   std::int32_t code) {
        return y0 + (y1 - y0) * (code - segment.FirstKnot) / segment.Span;
    }

    long double MaxErrorOf(const std::vector<long double>& values) const {
        long double largest = 0;
        for (std::size_t i = 0; i < FSegments.size(); ++i) {
            const TSegment& segment = FSegments[i];
            for (std::int32_t code = segment.FirstCode; code <= segment.LastCode; ++code)
                largest = std::max(largest,
                                   std::fabs(Interpolant(segment, values[i], values[i + 1], code) -
                                             FTruth.At(code)));
        }
        if (FSegments.empty())
            largest = std::fabs(values[0] - FTruth.At(FKnots[0]));
        return largest;
    }

    /// Adds, per segment, the code farthest above and the one farthest below the true
    /// temperatures where they lie beyond `error`; whether any was added.
    bool AddCodesBeyond(const std::vector<long double>& values, long double error) {
        bool added = false;
        for (std::size_t i = 0; i < FSegments.size(); ++i) {
            TSegment& segment = FSegments[i];
            long double mostAbove = error;
            long double mostBelow = error;
            std::int32_t above = 0;
            std::int32_t below = 0;
            bool anyAbove = false;
            bool anyBelow = false;
            for (std::int32_t code = segment.FirstCode; code <= segment.LastCode; ++code) {
                if (code == segment.FirstKnot || code == segment.FirstKnot + segment.Span)
                    continue;
                const long double e =
                    Interpolant(segment, values[i], values[i + 1], code) - FTruth.At(code);
                if (e > mostAbove)
                    mostAbove = e, above = code, anyAbove = true;
                if (-e > mostBelow)
                    mostBelow = -e, below = code, anyBelow = true;
            }
            const std::size_t before = segment.Cuts.size();
            if (anyAbove)
                AddCut(segment, above);
            if (anyBelow)
                AddCut(segment, below);
            added = added || segment.Cuts.size() > before;
        }
        return added;
    }

    const TCodeTemperatures& FTruth;
    const std::vector<std::int32_t>& FKnots;
    std::vector<TSegment> FSegments;
    std::vector<TInterval> FReach;
    TInterval FBox{0, 0};
    long double FMiddle = 0;
    long double FSpread = 0;
};

/// One stored temperature a knot may take.
struct TCandidate {
    float Degrees;
    std::int16_t Hundredths;
};

std::vector<TCandidate> HundredthCandidates(long double value) {
    const long long nearest =
        std::clamp<long long>(std::llround(value * 100), -kCentiLimit, kCentiLimit);
    std::vector<TCandidate> candidates;
    for (long long h = nearest - kCandidatesPerSide; h <= nearest + kCandidatesPerSide; ++h)
        if (h >= -kCentiLimit && h <= kCentiLimit) {
            const auto stored = static_cast<std::int16_t>(h);
            candidates.push_back({static_cast<float>(stored) / 100.0f, stored});
        }
    return candidates;
}

std::vector<TCandidate> FloatCandidates(long double value) {
    const float nearest = static_cast<float>(value);
    std::vector<TCandidate> candidates{{nearest, 0}};
    float below = nearest;
    float above = nearest;
    for (int k = 0; k < kCandidatesPerSide; ++k) {
        below = std::nextafter(below, -std::numeric_limits<float>::infinity());
        above = std::nextafter(above, std::numeric_limits<float>::infinity());
        candidates.insert(candidates.begin(), TCandidate{below, 0});
        candidates.push_back({above, 0});
    }
    return candidates;
}

/// The minimax pass over the candidates: for each knot and candidate, the least largest
/// error over the codes up to that knot, and the candidate of the knot before it there.
class TCandidatePath {
  public:
    TCandidatePath(const TCodeTemperatures& truth, const std::vector<std::int32_t>& knots,
                   std::vector<std::vector<TCandidate>> candidates)
        : FTruth(truth), FKnots(knots), FCandidates(std::move(candidates)) {}

    std::vector<std::size_t> Best(long double& maxError, const TProgressSpan& progress) {
        const std::size_t knots = FKnots.size();
        std::vector<long double> reached(FCandidates[0].size(), 0);
        std::vector<std::vector<std::uint8_t>> from(knots);
        for (std::size_t i = 0; i + 1 < knots; ++i) {
            if (i % 64 == 0)
                progress.Report(static_cast<double>(i) / static_cast<double>(knots));
            reached = Step(i, reached, from[i + 1]);
        }
        const std::int32_t last = FKnots.back();
        if (FTruth.Holds(last))
            for (std::size_t b = 0; b < reached.size(); ++b)
                reached[b] = std::max(reached[b],
                                      std::fabs(FCandidates.back()[b].Degrees - FTruth.At(last)));
        std::size_t choice = static_cast<std::size_t>(
            std::min_element(reached.begin(), reached.end()) - reached.begin());
        maxError = reached[choice];
        std::vector<std::size_t> path(knots);
        for (std::size_t i = knots; i-- > 0;) {
            path[i] = choice;
            if (i > 0)
                choice = from[i][choice];
        }
        return path;
    }

  private:
    std::vector<long double> Step(std::size_t i, const std::vector<long double>& reached,
                                  std::vector<std::uint8_t>& from) const {
        const std::vector<TCandidate>& lows = FCandidates[i];
        const std::vector<TCandidate>& highs = FCandidates[i + 1];
        std::vector<long double> next(highs.size(), std::numeric_limits<long double>::infinity());
        from.assign(highs.size(), 0);
        for (std::size_t b = 0; b < highs.size(); ++b)
            for (std::size_t a = 0; a < lows.size(); ++a) {
                if (reached[a] >= next[b])
                    continue;
                const long double cost = std::max(
                    reached[a], SegmentError(i, lows[a].Degrees, highs[b].Degrees, next[b]));
                if (cost < next[b]) {
                    next[b] = cost;
                    from[b] = static_cast<std::uint8_t>(a);
                }
            }
        return next;
    }

    /// The largest error of the float lookup over the codes from knot i up to, not
    /// including, knot i + 1, or a value at least `enough` once it is reached.
    long double SegmentError(std::size_t i, float t0, float t1, long double enough) const {
        const std::int32_t knot = FKnots[i];
        const std::int32_t span = FKnots[i + 1] - knot;
        const std::int32_t first = std::max(knot, FTruth.FirstCode);
        const std::int32_t last = std::min(FKnots[i + 1] - 1, FTruth.LastCode());
        long double largest = 0;
        for (std::int32_t code = first; code <= last; ++code) {
            const float t = InterpolateDegrees(t0, t1, code - knot, span);
            largest = std::max(largest, std::fabs(static_cast<long double>(t) - FTruth.At(code)));
            if (largest >= enough)
                break;
        }
        return largest;
    }

    const TCodeTemperatures& FTruth;
    const std::vector<std::int32_t>& FKnots;
    std::vector<std::vector<TCandidate>> FCandidates;
};

}  // namespace

TKnotFit FitKnotValues(const TCodeTemperatures& truth, const std::vector<std::int32_t>& knots,
                       const TProgressSpan& progress) {
    TKnotFitter fitter(truth, knots);
    return fitter.Fit(progress);
}

bool FitsHundredths(const std::vector<long double>& values) {
    return std::all_of(values.begin(), values.end(), [](long double value) {
        return std::isfinite(value) && std::fabs(std::nearbyint(value * 100)) <= kCentiLimit;
    });
}

TStoredKnots StoreKnotValues(const TCodeTemperatures& truth, const std::vector<std::int32_t>& knots,
                             const std::vector<std::vector<long double>>& values,
                             const TProgressSpan& progress) {
    const bool centi = std::all_of(values.begin(), values.end(), FitsHundredths);
    std::vector<std::vector<TCandidate>> candidates(knots.size());
    for (std::size_t i = 0; i < knots.size(); ++i)
        for (const std::vector<long double>& set : values)
            for (const TCandidate& c :
                 centi ? HundredthCandidates(set[i]) : FloatCandidates(set[i]))
                if (std::none_of(
                        candidates[i].begin(), candidates[i].end(),
                        [&](const TCandidate& known) { return known.Degrees == c.Degrees; }))
                    candidates[i].push_back(c);
    TCandidatePath pass(truth, knots, candidates);
    TStoredKnots stored;
    const std::vector<std::size_t> path = pass.Best(stored.MaxError, progress);
    stored.Temperatures.Centi = centi;
    for (std::size_t i = 0; i < path.size(); ++i) {
        const TCandidate& chosen = candidates[i][path[i]];
        if (centi)
            stored.Temperatures.Hundredths.push_back(chosen.Hundredths);
        else
            stored.Temperatures.Degrees.push_back(chosen.Degrees);
    }
    return stored;
}

}  // namespace quenlox
