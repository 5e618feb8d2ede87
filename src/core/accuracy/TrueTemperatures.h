#pragma once
// The true temperature of an ADC code: where the code curve (accuracy/CodeCurve.h) gives
// exactly that code. Every integer code between the ends of a set of curve points is
// inverted in the bracket of the two points around it (the table's rows, or an even grid
// across the sweep range) by a safeguarded secant search, the evaluations of all codes'
// searches of a round made in one run of the curve.

#include <cstdint>
#include <vector>

#include "accuracy/CodeCurve.h"
#include "accuracy/ProgressSpan.h"
#include "util/AdcRange.h"

namespace quenlox {

struct TCurvePoint {
    long double Temperature;
    long double Code;
};

/// Points of the code curve by rising temperature, none within the tolerance of the one
/// before it: the brackets of the inversion. Either the rows of a sweep, held by index
/// (row i at min + step·i with its code), or points of their own, or both.
class TCurvePoints {
  public:
    /// The rows whose temperature lies in [low, high] and the extra points, ordered by
    /// temperature (a row before an extra point at the same temperature, extra points in
    /// their order) and thinned: of points within `tolerance` of each other only the first
    /// stays. `codes` (row i's code) must outlive the points.
    static TCurvePoints OfRows(long double min, long double step, const std::vector<double>& codes,
                               long double low, long double high, std::vector<TCurvePoint> extra,
                               long double tolerance);
    /// Points of their own, ordered and thinned the same way.
    static TCurvePoints Of(std::vector<TCurvePoint> points, long double tolerance);

    std::size_t Size() const { return FOrder.size(); }
    long double Temperature(std::size_t k) const { return PointTemperature(FOrder[k]); }
    long double Code(std::size_t k) const { return PointCode(FOrder[k]); }

  private:
    /// `rowsThin`: the rows in FOrder are in order, each more than the tolerance after the
    /// one before.
    void Order(long double tolerance, bool rowsThin);
    void InsertOwn(std::int32_t own, long double tolerance);
    long double PointTemperature(std::int32_t at) const {
        return at >= 0 ? FRowMin + FRowStep * at
                       : FOwn[static_cast<std::size_t>(-1 - at)].Temperature;
    }
    long double PointCode(std::int32_t at) const {
        return at >= 0 ? FRowCodes[at] : FOwn[static_cast<std::size_t>(-1 - at)].Code;
    }

    long double FRowMin = 0;
    long double FRowStep = 0;
    const double* FRowCodes = nullptr;
    std::vector<TCurvePoint> FOwn;
    /// Per point: its row, or -1 - the index of an own point.
    std::vector<std::int32_t> FOrder;
};

/// The curve at evenly spaced points across [low, high], `spacing` apart or closer but
/// at most `maxIntervals` intervals, thinned as TCurvePoints::Of does. Reports the share of
/// the points evaluated to `progress` a few dozen times. Raises the curve's errors, and
/// CheckStop()'s.
TCurvePoints UniformCurvePoints(TCodeCurve& curve, long double low, long double high,
                                long double spacing, long double maxIntervals,
                                long double tolerance,
                                const TProgressSpan& progress = TProgressSpan({}));

struct TTrueCode {
    std::int32_t Code;
    long double Temperature;
};

struct TInversion {
    /// False when the points' codes do not rise (or fall) strictly; there are then no
    /// codes, and TurnsAt is the temperature of the first point after which they stop.
    bool Monotonic = true;
    long double TurnsAt = 0;
    /// In the order of rising temperature.
    std::vector<TTrueCode> Codes;
};

/// Every integer code between the codes of the first and the last point and within
/// `range`, with its true temperature. A code that a point has gets that point's
/// temperature; any other lies strictly between two neighbouring points, where the
/// search settles within about tolerance / 16 of where the curve crosses it (or, in a
/// bracket where it does not settle, where the curve has a flat stretch at the code, the
/// bracket is bisected until it is `tolerance` wide). Reports the share of the codes
/// inverted to `progress` once per run of searches. Raises the curve's errors, and
/// CheckStop()'s.
TInversion InvertCodes(TCodeCurve& curve, const TCurvePoints& points, const TADCCodeRange& range,
                       long double tolerance, const TProgressSpan& progress = TProgressSpan({}));

}  // namespace quenlox
