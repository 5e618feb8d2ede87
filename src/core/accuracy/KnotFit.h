#pragma once
// The temperatures at fixed knots of a table that interpolates linearly in the code:
// first the minimax values in extended precision (the values whose interpolant comes
// closest to the true temperatures in the largest error over every code), then the
// stored temperatures near them that minimise the largest error of the generated float
// lookup itself.
//
// Minimax values. For a trial error e, the values that keep every code within e form a
// convex set; since each code ties only the two knots around it, that set is tested by
// carrying forward, knot by knot, the interval of values the knot can take (the
// projection of a convex polygon, computed exactly from the pairs of constraints),
// and values are read back from the last knot to the first. Bisection on e finds the
// least feasible error for a working set of codes: the extremes of each interval first;
// the codes that the values read back leave beyond e join the set, until none does. The
// result is the least largest error to within a relative 1e-7.
//
// Stored temperatures. A Viterbi pass over a few candidates per knot (the hundredths, or
// the floats, nearest its minimax value) minimises the largest error of the float lookup
// as it runs, the candidates of neighbouring knots tried in pairs over the codes between.

#include <cstdint>
#include <vector>

#include "accuracy/CodeTemperatures.h"
#include "accuracy/ProgressSpan.h"
#include "codegen/TableShape.h"

namespace quenlox {

/// A bisection on an error finds the least error to within this share of it (or this
/// absolute amount near 0).
inline constexpr long double kRelativeErrorTolerance = 1e-7L;
inline constexpr long double kAbsoluteErrorTolerance = 1e-15L;
/// Doublings of a trial error that no finite temperatures need.
inline constexpr int kMaxDoublings = 64;

/// `error` raised by the tolerance: an error taken as no larger than it.
inline long double WithTolerance(long double error) {
    return error * (1 + kRelativeErrorTolerance) + kAbsoluteErrorTolerance;
}

/// Whether the bracket [low, high] of a bisection on an error is within the tolerance.
inline bool BracketNarrowed(long double low, long double high) {
    return high - low <= high * kRelativeErrorTolerance + kAbsoluteErrorTolerance;
}

struct TKnotFit {
    /// One value per knot.
    std::vector<long double> Values;
    /// The largest |interpolant - true| over the codes, in extended precision.
    long double MaxError = 0;
};

/// `knots` rise strictly, the first at or below truth.FirstCode, the last at or above
/// truth.LastCode(), and every interval between neighbours (ends included) holds a code
/// of the range. Raises CheckStop()'s errors through `progress`.
TKnotFit FitKnotValues(const TCodeTemperatures& truth, const std::vector<std::int32_t>& knots,
                       const TProgressSpan& progress);

/// Whether every value's nearest hundredth fits the int16_t hundredths of a table.
bool FitsHundredths(const std::vector<long double>& values);

struct TStoredKnots {
    TStoredTemperatures Temperatures;
    /// The largest |float lookup - true| over the codes.
    long double MaxError = 0;
};

/// The stored temperatures at `knots` (as FitKnotValues takes them), each among the few
/// nearest the knot's value in any of the sets of `values`: as hundredths when every set
/// FitsHundredths, else as floats.
TStoredKnots StoreKnotValues(const TCodeTemperatures& truth, const std::vector<std::int32_t>& knots,
                             const std::vector<std::vector<long double>>& values,
                             const TProgressSpan& progress);

}  // namespace quenlox
