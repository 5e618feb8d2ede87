#include "accuracy/TrueTemperatures.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

#include "util/StopToken.h"

namespace quenlox {

namespace {

/// Codes whose searches run together, one batch of the curve per round.
constexpr std::size_t kSearchesPerRun = 1024;
/// Rounds of secant steps before a search that has not settled is bisected instead.
constexpr int kSecantRounds = 8;
/// A search settles when its next step is at most this share of the tolerance.
constexpr long double kSettledShare = 1.0L / 16;
/// A code met exactly is checked this share of the tolerance to either side.
constexpr long double kCheckedShare = 1.0L / 4;
/// An even grid is evaluated in about this many parts, each reporting its progress, and
/// none of fewer points than this.
constexpr std::size_t kGridParts = 64;
constexpr std::size_t kGridPartMinPoints = 256;

int SignOf(long double v) {
    return (v > 0) - (v < 0);
}

/// The first point after which the code stops moving the way it starts, or -1 when it
/// moves strictly one way all along.
long FirstTurn(const TCurvePoints& points) {
    const int direction = SignOf(points.Code(1) - points.Code(0));
    long double previous = points.Code(0);
    for (std::size_t k = 0; k + 1 < points.Size(); ++k) {
        const long double next = points.Code(k + 1);
        if (direction == 0 || SignOf(next - previous) != direction)
            return static_cast<long>(k);
        previous = next;
    }
    return -1;
}

/// The temperature in [a, b] where the code is `code`, the codes at the ends on either side
/// of it: bisection until the interval is `tolerance` wide, a middle met exactly taken.
long double Bisect(TCodeCurve& curve, long double code, long double a, long double codeA,
                   long double b, long double tolerance) {
    const int signA = SignOf(codeA - code);
    while (b - a > tolerance) {
        const long double middle = a + (b - a) / 2;
        if (middle <= a || middle >= b)
            break;
        const int sign = SignOf(curve.CodeAt(middle) - code);
        if (sign == 0)
            return middle;
        if (sign == signA)
            a = middle;
        else
            b = middle;
    }
    return a + (b - a) / 2;
}

/// The temperature of `code` between points k and k + 1 by the parabola through them and
/// the neighbour on the side nearer the code (temperature as a function of the code);
/// NaN without a third point.
double Interpolated(const TCurvePoints& points, std::size_t k, long double code) {
    const bool nearerHigh = std::fabs(points.Code(k + 1) - code) < std::fabs(points.Code(k) - code);
    std::size_t first;
    if (nearerHigh && k + 2 < points.Size())
        first = k;
    else if (k >= 1)
        first = k - 1;
    else if (k + 2 < points.Size())
        first = k;
    else
        return std::numeric_limits<double>::quiet_NaN();
    // Newton's form from the first point.
    const long double t0 = points.Temperature(first);
    const double c0 = static_cast<double>(points.Code(first));
    const double c1 = static_cast<double>(points.Code(first + 1));
    const double c2 = static_cast<double>(points.Code(first + 2));
    const double d0 = static_cast<double>(points.Temperature(first + 1) - t0);
    const double d1 = static_cast<double>(points.Temperature(first + 2) - t0);
    const double slope0 = d0 / (c1 - c0);
    const double slope1 = (d1 - d0) / (c2 - c1);
    const double curvature = (slope1 - slope0) / (c2 - c0);
    const double c = static_cast<double>(code);
    return static_cast<double>(t0 + (c - c0) * (slope0 + (c - c1) * curvature));
}

/// Where the straight line through (x0, f0) and (x1, f1) crosses 0.
double Secant(double x0, double f0, double x1, double f1) {
    return x1 - f1 * (x1 - x0) / (f1 - f0);
}

/// The search of one code's temperature in the bracket (A, B) of two neighbouring points,
/// f = code − target: f(A) = FA and f(B) of the other sign, neither 0. In doubles: the
/// temperature is wanted to about a millionth of the sweep span's double resolution.
struct TSearch {
    std::size_t Entry;  ///< its place in the inversion's codes
    double Target;
    double A, FA, B;
    /// The bracket so far: f(Low) has FA's sign, f(High) the other.
    double Low, FLow, High, FHigh;
    /// The point evaluated before the probe, once there is one.
    bool HasLast;
    double Last, FLast;
    double Probe;
};

class TSearches {
  public:
    TSearches(TCodeCurve& curve, long double tolerance, std::vector<TTrueCode>& codes)
        : FCurve(curve),
          FTolerance(tolerance),
          FSettled(static_cast<double>(tolerance * kSettledShare)),
          FCodes(codes) {
        FActive.reserve(kSearchesPerRun);
    }

    /// A search from `guess` (where the code is thought to be; any other value takes the
    /// straight line between the points). The codes are whole numbers of at most 32 bits,
    /// so their differences from the points' codes are as exact in doubles as the codes are.
    void Add(std::size_t entry, long double target, const TCurvePoint& a, const TCurvePoint& b,
             double guess) {
        TSearch search;
        search.Entry = entry;
        search.Target = static_cast<double>(target);
        search.A = static_cast<double>(a.Temperature);
        search.FA = static_cast<double>(a.Code - target);
        search.B = static_cast<double>(b.Temperature);
        search.Low = search.A;
        search.FLow = search.FA;
        search.High = search.B;
        search.FHigh = static_cast<double>(b.Code - target);
        search.HasLast = false;
        search.Last = search.FLast = 0;
        search.Probe = guess;
        if (!(search.Probe > search.Low && search.Probe < search.High))
            search.Probe = Secant(search.Low, search.FLow, search.High, search.FHigh);
        if (!(search.Probe > search.Low && search.Probe < search.High))
            search.Probe = search.Low + (search.High - search.Low) / 2;
        FActive.push_back(search);
        if (FActive.size() == kSearchesPerRun)
            Run();
    }

    /// Settles every search added.
    void Run() {
        for (int round = 0; round < kSecantRounds && !FActive.empty(); ++round) {
            Evaluate(FActive.size(), [this](std::size_t i) { return FActive[i].Probe; });
            std::size_t kept = 0;
            for (std::size_t i = 0; i < FActive.size(); ++i)
                if (!Step(FActive[i], static_cast<double>(FValues[i] - FActive[i].Target)))
                    FActive[kept++] = FActive[i];
            FActive.resize(kept);
        }
        for (const TSearch& search : FActive)
            Settle(search, Bisect(FCurve, search.Target, search.Low, search.FLow + search.Target,
                                  search.High, FTolerance));
        FActive.clear();
        CheckExactCodes();
    }

  private:
    /// The curve at `count` temperatures, temperature(i) the i-th, into FValues.
    template <class Temperature>
    void Evaluate(std::size_t count, Temperature temperature) {
        FProbes.resize(count);
        FValues.resize(count);
        for (std::size_t i = 0; i < count; ++i) FProbes[i] = temperature(i);
        FCurve.CodesAt(FProbes.data(), FValues.data(), count);
    }

    void Settle(const TSearch& search, long double temperature) {
        FCodes[search.Entry].Temperature = temperature;
    }

    /// Takes f at the probe; true when the search has settled.
    bool Step(TSearch& search, double f) {
        const double x = search.Probe;
        if (f == 0) {
            FExact.push_back(search);
            Settle(search, x);
            return true;
        }
        if ((f > 0) == (search.FLow > 0)) {
            search.Low = x;
            search.FLow = f;
        } else {
            search.High = x;
            search.FHigh = f;
        }
        double next = search.HasLast ? Secant(search.Last, search.FLast, x, f)
                                     : Secant(search.Low, search.FLow, search.High, search.FHigh);
        // A step this small may round to the probe itself, which is no longer inside the
        // bracket: it settles before the bracket is looked at.
        if (std::fabs(next - x) <= FSettled) {
            Settle(search, next);
            return true;
        }
        if (!(next > search.Low && next < search.High))
            next = Secant(search.Low, search.FLow, search.High, search.FHigh);
        if (!(next > search.Low && next < search.High))
            next = search.Low + (search.High - search.Low) / 2;
        if (std::fabs(next - x) <= FSettled) {
            Settle(search, next);
            return true;
        }
        if (search.High - search.Low <= FTolerance) {
            Settle(search, search.Low + (search.High - search.Low) / 2);
            return true;
        }
        search.HasLast = true;
        search.Last = x;
        search.FLast = f;
        search.Probe = next;
        return false;
    }

    /// A code met exactly is where the curve crosses it when the curve is on either side of
    /// the code a little to either side. Where it is not (a flat stretch at the code), the
    /// bracket is bisected from its start, so that the temperature is where bisection meets
    /// the stretch.
    void CheckExactCodes() {
        if (FExact.empty())
            return;
        const long double reach = FTolerance * kCheckedShare;
        Evaluate(2 * FExact.size(), [&](std::size_t i) {
            const TSearch& search = FExact[i / 2];
            return i % 2 == 0 ? std::max<long double>(search.Probe - reach, search.A)
                              : std::min<long double>(search.Probe + reach, search.B);
        });
        for (std::size_t i = 0; i < FExact.size(); ++i) {
            const TSearch& search = FExact[i];
            const int side = search.FA > 0 ? 1 : -1;
            const int below = SignOf(FValues[2 * i] - search.Target);
            const int above = SignOf(FValues[2 * i + 1] - search.Target);
            if (below != side || above != -side)
                Settle(search, Bisect(FCurve, search.Target, search.A, search.FA + search.Target,
                                      search.B, FTolerance));
        }
        FExact.clear();
    }

    TCodeCurve& FCurve;
    long double FTolerance;
    double FSettled;
    std::vector<TTrueCode>& FCodes;
    std::vector<TSearch> FActive;
    std::vector<TSearch> FExact;
    std::vector<long double> FProbes;
    std::vector<long double> FValues;
};

}  // namespace

TCurvePoints TCurvePoints::OfRows(long double min, long double step,
                                  const std::vector<double>& codes, long double low,
                                  long double high, std::vector<TCurvePoint> extra,
                                  long double tolerance) {
    TCurvePoints points;
    points.FRowMin = min;
    points.FRowStep = step;
    points.FRowCodes = codes.data();
    points.FOwn = std::move(extra);
    const auto rows = static_cast<std::int32_t>(codes.size());
    points.FOrder.reserve(codes.size() + points.FOwn.size());
    // Rows apart by more than the tolerance however their temperatures round (each within
    // two units in the last place of the largest magnitude) rise or fall one way: those in
    // the range are one run of them, found from its ends.
    const long double largest =
        std::max({std::fabs(min), std::fabs(step * static_cast<long double>(rows)),
                  std::fabs(min + step * static_cast<long double>(rows))});
    const long double rounding = 4 * largest * std::numeric_limits<long double>::epsilon();
    if (std::fabs(step) - rounding > tolerance) {
        const auto inRange = [&](std::int32_t i) {
            const long double t = points.PointTemperature(i);
            return t >= low && t <= high;
        };
        std::int32_t first = 0;
        std::int32_t last = rows;
        while (first < last && !inRange(first)) ++first;
        while (last > first && !inRange(last - 1)) --last;
        points.FOrder.resize(static_cast<std::size_t>(last - first));
        if (step > 0)
            std::iota(points.FOrder.begin(), points.FOrder.end(), first);
        else
            std::iota(points.FOrder.rbegin(), points.FOrder.rend(), first);
        points.Order(tolerance, true);
        return points;
    }
    // Whether the rows in the range rise, or fall, by more than the tolerance each.
    bool rising = true;
    bool falling = true;
    long double previous = 0;
    for (std::int32_t i = 0; i < rows; ++i) {
        const long double t = points.PointTemperature(i);
        if (!(t >= low && t <= high))
            continue;
        if (!points.FOrder.empty()) {
            rising = rising && t - previous > tolerance;
            falling = falling && previous - t > tolerance;
        }
        previous = t;
        points.FOrder.push_back(i);
    }
    if (!rising && falling)
        std::reverse(points.FOrder.begin(), points.FOrder.end());
    points.Order(tolerance, rising || falling);
    return points;
}

TCurvePoints TCurvePoints::Of(std::vector<TCurvePoint> points, long double tolerance) {
    TCurvePoints curvePoints;
    curvePoints.FOwn = std::move(points);
    curvePoints.Order(tolerance, true);
    return curvePoints;
}

// The rows come in FOrder, the own points after them: they are ordered as a stable sort of
// that sequence by temperature orders it, then thinned as std::unique would. Rows that are in
// order and thin already (a sweep's, in either direction) take a few own points one by one,
// each thinned against its neighbours; own points alone may be in order and thin too.
void TCurvePoints::Order(long double tolerance, bool rowsThin) {
    const auto apart = [&](std::int32_t x, std::int32_t y) {
        return PointTemperature(y) - PointTemperature(x) > tolerance;
    };
    const auto thin = [&](const std::vector<std::int32_t>& order) {
        return std::adjacent_find(order.begin(), order.end(), [&](std::int32_t x, std::int32_t y) {
                   return !apart(x, y);
               }) == order.end();
    };
    constexpr std::size_t kFewOwnPoints = 8;
    if (rowsThin && FOwn.size() <= kFewOwnPoints) {
        for (std::size_t i = 0; i < FOwn.size(); ++i)
            InsertOwn(-1 - static_cast<std::int32_t>(i), tolerance);
        return;
    }
    const bool noRows = FOrder.empty();
    for (std::size_t i = 0; i < FOwn.size(); ++i)
        FOrder.push_back(-1 - static_cast<std::int32_t>(i));
    if (noRows && thin(FOrder))
        return;
    const auto byTemperature = [this](std::int32_t x, std::int32_t y) {
        return PointTemperature(x) < PointTemperature(y);
    };
    std::stable_sort(FOrder.begin(), FOrder.end(), byTemperature);
    FOrder.erase(std::unique(FOrder.begin(), FOrder.end(),
                             [&](std::int32_t x, std::int32_t y) { return !apart(x, y); }),
                 FOrder.end());
}

// After the points at or below its temperature; dropped when the point before it is within
// the tolerance, else the points after it within the tolerance of it are.
void TCurvePoints::InsertOwn(std::int32_t own, long double tolerance) {
    const long double t = PointTemperature(own);
    const auto at = std::upper_bound(
        FOrder.begin(), FOrder.end(), t,
        [this](long double value, std::int32_t point) { return value < PointTemperature(point); });
    if (at != FOrder.begin() && t - PointTemperature(*(at - 1)) <= tolerance)
        return;
    auto end = at;
    while (end != FOrder.end() && PointTemperature(*end) - t <= tolerance) ++end;
    *FOrder.insert(FOrder.erase(at, end), own) = own;
}

TCurvePoints UniformCurvePoints(TCodeCurve& curve, long double low, long double high,
                                long double spacing, long double maxIntervals,
                                long double tolerance, const TProgressSpan& progress) {
    const long double span = high - low;
    const long double intervals = std::clamp(std::ceil(span / spacing), 1.0L, maxIntervals);
    const int n = static_cast<int>(intervals);
    std::vector<long double> temperatures(static_cast<std::size_t>(n) + 1);
    for (int i = 0; i <= n; ++i) temperatures[i] = i == n ? high : low + span * i / n;
    std::vector<long double> codes(temperatures.size());
    const std::size_t part =
        std::max(kGridPartMinPoints, (temperatures.size() + kGridParts - 1) / kGridParts);
    for (std::size_t first = 0; first < temperatures.size(); first += part) {
        const std::size_t count = std::min(part, temperatures.size() - first);
        curve.CodesAt(temperatures.data() + first, codes.data() + first, count);
        progress.Report(static_cast<double>(first + count) /
                        static_cast<double>(temperatures.size()));
    }
    std::vector<TCurvePoint> points(temperatures.size());
    for (std::size_t i = 0; i < points.size(); ++i) points[i] = {temperatures[i], codes[i]};
    return TCurvePoints::Of(std::move(points), tolerance);
}

TInversion InvertCodes(TCodeCurve& curve, const TCurvePoints& points, const TADCCodeRange& range,
                       long double tolerance, const TProgressSpan& progress) {
    TInversion inversion;
    if (points.Size() == 0)
        return inversion;
    if (points.Size() == 1) {
        const long double code = points.Code(0);
        if (code == std::nearbyint(code) && code >= range.NADCMin && code <= range.NADCMax)
            inversion.Codes.push_back({static_cast<std::int32_t>(code), points.Temperature(0)});
        return inversion;
    }
    const long turn = FirstTurn(points);
    if (turn >= 0) {
        inversion.Monotonic = false;
        inversion.TurnsAt = points.Temperature(static_cast<std::size_t>(turn));
        return inversion;
    }
    const std::size_t lastPoint = points.Size() - 1;
    const bool rising = points.Code(lastPoint) > points.Code(0);
    long double first = rising ? std::ceil(points.Code(0)) : std::floor(points.Code(0));
    long double last =
        rising ? std::floor(points.Code(lastPoint)) : std::ceil(points.Code(lastPoint));
    const long double low = range.NADCMin;
    const long double high = range.NADCMax;
    first = rising ? std::max(first, low) : std::min(first, high);
    last = rising ? std::min(last, high) : std::max(last, low);
    if (rising ? first > last : first < last)
        return inversion;
    // Whole numbers within the ADC range: as integers, since converting an extended real to
    // an integer costs the processor far more than the other way round.
    const long long step = rising ? 1 : -1;
    const long long firstCode = std::llrint(first);
    const long long lastCode = std::llrint(last);
    const std::size_t count = static_cast<std::size_t>((lastCode - firstCode) * step) + 1;
    inversion.Codes.reserve(count);
    TSearches searches(curve, tolerance, inversion.Codes);
    std::size_t k = 0;
    for (long long integer = firstCode; integer != lastCode + step; integer += step) {
        if (inversion.Codes.size() % kSearchesPerRun == 0)
            progress.Report(static_cast<double>(inversion.Codes.size()) /
                            static_cast<double>(count));
        const long double code = static_cast<long double>(integer);
        while (k + 1 < lastPoint &&
               (rising ? points.Code(k + 1) < code : points.Code(k + 1) > code))
            ++k;
        const TCurvePoint a{points.Temperature(k), points.Code(k)};
        const TCurvePoint b{points.Temperature(k + 1), points.Code(k + 1)};
        const auto entry = inversion.Codes.size();
        inversion.Codes.push_back({static_cast<std::int32_t>(integer), a.Temperature});
        if (a.Code == code)
            continue;
        if (b.Code == code)
            inversion.Codes.back().Temperature = b.Temperature;
        else
            searches.Add(entry, code, a, b, Interpolated(points, k, code));
    }
    searches.Run();
    progress.Report(1);
    return inversion;
}

}  // namespace quenlox
