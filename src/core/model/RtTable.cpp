#include "model/RtTable.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <string>
#include <utility>

#include "io/CsvMeasuredData.h"
#include "model/MeasuredDataFile.h"
#include "util/Error.h"
#include "util/Messages.h"
#include "util/Rounding.h"

namespace quenlox {

namespace {

constexpr long double kKelvinOffset = 273.15L;
/// Fritsch and Carlson: a cubic is monotonic on its interval when α² + β² <= 9, α and β the
/// end slopes over the secant.
constexpr long double kMonotoneRadiusSquared = 9;
/// Bisection halvings that take the interval's parameter below the extended precision.
constexpr int kBisectionSteps = 80;

long double InverseKelvin(double t) {
    return 1 / (t + kKelvinOffset);
}

/// How the messages name the points: "FILE:LINE: message" for a point read from the file
/// of a table, else by its line or its place in the message.
class TPlaces {
  public:
    TPlaces(const std::vector<TRtTablePoint>& points, const std::string& file)
        : FPoints(points), FFile(file) {}

    /// "line N", or "point N" for a point that was not read from a file.
    std::string Of(std::size_t i) const {
        const int line = FPoints[i].Line;
        return line > 0 ? msg::FillFields(msg::kRtTableLineFormat, {std::to_string(line)})
                        : msg::FillFields(msg::kRtTablePointFormat, {std::to_string(i + 1)});
    }
    /// `message` about point i: placed at its file line, or followed by " (Of(i))" when
    /// `named` and there is no file.
    [[noreturn]] void Raise(std::size_t i, const std::string& message, bool named) const {
        if (InFile(i))
            throw Error(msg::FormatFileLine(FFile, FPoints[i].Line, message));
        throw Error(named ? message + " (" + Of(i) + ")" : message);
    }
    /// A message that names points a and b itself, placed at the later line of the two.
    [[noreturn]] void Raise(std::size_t a, std::size_t b, const std::string& message) const {
        const std::size_t later = FPoints[b].Line > FPoints[a].Line ? b : a;
        if (InFile(later))
            throw Error(msg::FormatFileLine(FFile, FPoints[later].Line, message));
        throw Error(message);
    }

  private:
    bool InFile(std::size_t i) const { return !FFile.empty() && FPoints[i].Line > 0; }

    const std::vector<TRtTablePoint>& FPoints;
    const std::string& FFile;
};

/// The points checked one by one; their indices in the order of rising temperature.
std::vector<std::size_t> CheckedOrder(const std::vector<TRtTablePoint>& points,
                                      TTemperatureUnitsEnum units, const TPlaces& places,
                                      std::vector<double>& celsius) {
    if (points.size() < 2)
        throw Error(
            msg::FillFields(msg::kRtTableTooFewPointsFormat, {std::to_string(points.size())}));
    celsius.resize(points.size());
    for (std::size_t i = 0; i < points.size(); ++i) {
        const TRtTablePoint& p = points[i];
        try {
            for (const long double value : {p.Temperature, p.Resistance}) CheckFiniteInput(value);
        } catch (const Error& error) {
            places.Raise(i, error.message(), false);
        }
        celsius[i] = static_cast<double>(CelsiusOf(p.Temperature, units));
        // In double, as a temperature is refused everywhere else.
        if (!(celsius[i] + static_cast<double>(kKelvinOffset) > 0))
            places.Raise(i, msg::FormatAtOrBelowAbsoluteZero(p.Temperature, UnitLetter(units)),
                         false);
        if (!(p.Resistance > 0) || !std::isfinite(static_cast<double>(p.Resistance)))
            places.Raise(i,
                         msg::FillFields(
                             msg::kRtTableResistanceFormat,
                             {msg::RealText(p.Resistance), TemperatureText(p.Temperature, units)}),
                         true);
    }
    std::vector<std::size_t> order(points.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return celsius[a] < celsius[b]; });
    return order;
}

/// Refuses equal temperatures and the first neighbours whose resistance does not move the
/// way the first two points set.
void CheckStrictlyMonotonic(const std::vector<TRtTablePoint>& points,
                            const std::vector<std::size_t>& order,
                            const std::vector<double>& celsius, TTemperatureUnitsEnum units,
                            const TPlaces& places) {
    const auto text = [&](std::size_t i) { return TemperatureText(points[i].Temperature, units); };
    // Compared as the table keeps them.
    const auto ohms = [&](std::size_t i) { return static_cast<double>(points[i].Resistance); };
    int direction = 0;
    for (std::size_t k = 0; k + 1 < order.size(); ++k) {
        const std::size_t a = order[k], b = order[k + 1];
        if (celsius[a] == celsius[b])
            places.Raise(a, b,
                         msg::FillFields(msg::kRtTableSameTemperatureFormat,
                                         {text(a), places.Of(a), places.Of(b)}));
        const int step = ohms(b) > ohms(a) ? 1 : ohms(b) < ohms(a) ? -1 : 0;
        if (step != 0 && (direction == 0 || step == direction)) {
            direction = step;
            continue;
        }
        const std::string_view way = direction > 0   ? msg::kRtTableRise
                                     : direction < 0 ? msg::kRtTableFall
                                                     : msg::kRtTableRiseOrFall;
        places.Raise(a, b,
                     msg::FillFields(msg::kRtTableNotMonotonicFormat,
                                     {way, msg::RealText(ohms(a)), text(a), places.Of(a),
                                      msg::RealText(ohms(b)), text(b), places.Of(b)}));
    }
}

/// The slope at an end of the table: that of the parabola through the end point and the two
/// next to it (h0, secant0 the interval at the end, h1, secant1 the next one), 0 where it
/// would point against the table.
long double EndSlope(long double h0, long double h1, long double secant0, long double secant1) {
    const long double slope = ((2 * h0 + h1) * secant0 - h0 * secant1) / (h0 + h1);
    return (slope > 0) == (secant0 > 0) ? slope : 0;
}

/// The Hermite basis on [0, 1] at s: the value at s of the cubic with values y0, y1 and
/// slopes d0, d1 (already multiplied by the interval's width) at its ends.
long double Hermite(long double s, long double y0, long double d0, long double y1, long double d1) {
    const long double s2 = s * s, s3 = s2 * s;
    return (2 * s3 - 3 * s2 + 1) * y0 + (s3 - 2 * s2 + s) * d0 + (3 * s2 - 2 * s3) * y1 +
           (s3 - s2) * d1;
}

}  // namespace

TRtTable::TRtTable(std::vector<TRtTablePoint> points, TTemperatureUnitsEnum units,
                   const std::string& file) {
    std::vector<double> celsius;
    const TPlaces places(points, file);
    const std::vector<std::size_t> order = CheckedOrder(points, units, places, celsius);
    CheckStrictlyMonotonic(points, order, celsius, units, places);
    const std::size_t first = order.front(), last = order.back();
    FRange = {celsius[first], celsius[last]};
    FDescription = msg::FillFields(
        msg::kDescribeRtTableFormat,
        {std::to_string(points.size()), TemperatureText(points[first].Temperature, units),
         TemperatureText(points[last].Temperature, units)});
    // By descending temperature: x = 1/T ascends.
    for (auto i = order.rbegin(); i != order.rend(); ++i) {
        FTemperature.push_back(celsius[*i]);
        FResistance.push_back(static_cast<double>(points[*i].Resistance));
        FX.push_back(InverseKelvin(celsius[*i]));
        FY.push_back(std::log(static_cast<long double>(FResistance.back())));
    }
    // ln R rising with 1/T is a resistance falling with the temperature.
    FKind = FY.back() > FY.front() ? TThermistorType::ttNTC : TThermistorType::ttPTC;
    ComputeSlopes();
}

void TRtTable::ComputeSlopes() {
    const std::size_t n = FX.size();
    std::vector<long double> h(n - 1), secant(n - 1);
    for (std::size_t k = 0; k + 1 < n; ++k) {
        h[k] = FX[k + 1] - FX[k];
        secant[k] = (FY[k + 1] - FY[k]) / h[k];
    }
    FSlope.assign(n, secant[0]);
    if (n > 2) {
        // The slope of the parabola through each point and its neighbours (the secants all
        // have one sign, the table being strictly monotonic, so an inner slope keeps it).
        for (std::size_t k = 1; k + 1 < n; ++k)
            FSlope[k] = (h[k] * secant[k - 1] + h[k - 1] * secant[k]) / (h[k - 1] + h[k]);
        FSlope[0] = EndSlope(h[0], h[1], secant[0], secant[1]);
        FSlope[n - 1] = EndSlope(h[n - 2], h[n - 3], secant[n - 2], secant[n - 3]);
    }
    for (std::size_t k = 0; k + 1 < n; ++k) {
        const long double alpha = FSlope[k] / secant[k], beta = FSlope[k + 1] / secant[k];
        const long double radius = alpha * alpha + beta * beta;
        if (radius > kMonotoneRadiusSquared) {
            const long double tau = 3 / std::sqrt(radius);
            FSlope[k] = tau * alpha * secant[k];
            FSlope[k + 1] = tau * beta * secant[k];
        }
    }
    for (std::size_t k = 0; k + 1 < n; ++k)
        FIntervals.push_back({1 / h[k], h[k] * FSlope[k], h[k] * FSlope[k + 1]});
}

long double TRtTable::LogResistance(std::size_t k, long double x) const {
    const TInterval& interval = FIntervals[k];
    const long double s = (x - FX[k]) * interval.InverseWidth;
    return Hermite(s, FY[k], interval.StartSlope, FY[k + 1], interval.EndSlope);
}

double TRtTable::ResistanceAt(double t) const {
    CheckAboveAbsoluteZero(t);
    if (!FRange.Holds(t)) {
        const bool below = !(t >= FRange.Low);
        throw Error(msg::FillFields(
            below ? msg::kRtTableBelowFormat : msg::kRtTableAboveFormat,
            {TemperatureText(t, TTemperatureUnitsEnum::mCelsius),
             TemperatureText(below ? FRange.Low : FRange.High, TTemperatureUnitsEnum::mCelsius)}));
    }
    const long double x = InverseKelvin(t);
    // The interval with FX[k] <= x < FX[k + 1]; the last one also holds its right end.
    const std::ptrdiff_t above = std::upper_bound(FX.begin(), FX.end(), x) - FX.begin();
    const auto k = static_cast<std::size_t>(
        std::clamp<std::ptrdiff_t>(above - 1, 0, static_cast<std::ptrdiff_t>(FX.size()) - 2));
    if (x == FX[k])
        return FResistance[k];
    if (x == FX[k + 1])
        return FResistance[k + 1];
    // e^y in double from y's double part and the rest: within an ulp, at a fraction of the
    // cost of the extended exponential.
    const long double y = LogResistance(k, x);
    const double high = static_cast<double>(y);
    const double R = std::exp(high);
    return R + R * static_cast<double>(y - high);
}

double TRtTable::TemperatureAt(double R) const {
    if (!(R > 0) || !std::isfinite(R))
        RaiseNoTemperatureAt(R);
    const bool rising = FKind == TThermistorType::ttNTC;  // ln R along ascending x
    const double lowest = rising ? FResistance.front() : FResistance.back();
    const double highest = rising ? FResistance.back() : FResistance.front();
    if (R < lowest || R > highest)
        throw Error(
            msg::FillFields(msg::kRtTableResistanceBeyondFormat,
                            {msg::RealText(R), msg::RealText(lowest), msg::RealText(highest)}));
    const long double y = std::log(static_cast<long double>(R));
    // The interval whose ends hold y between them: the last k whose FY[k] is on y's lower
    // side (upper side for a PTC).
    std::size_t low = 0, high = FY.size() - 1;
    while (high - low > 1) {
        const std::size_t middle = low + (high - low) / 2;
        ((FY[middle] < y) == rising ? low : high) = middle;
    }
    const std::size_t k = low;
    for (const std::size_t end : {k, k + 1})
        if (FResistance[end] == R)
            return FTemperature[end];
    // ln R is monotonic on the interval: bisection on its parameter.
    long double left = FX[k], right = FX[k + 1];
    for (int step = 0; step < kBisectionSteps; ++step) {
        const long double middle = left + (right - left) / 2;
        if (middle <= left || middle >= right)
            break;
        ((LogResistance(k, middle) < y) == rising ? left : right) = middle;
    }
    return static_cast<double>(1 / (left + (right - left) / 2) - kKelvinOffset);
}

std::string TRtTable::Description() const {
    return FDescription;
}

std::shared_ptr<const TRtTable> ReadRtTableFile(const std::string& path,
                                                TTemperatureUnitsEnum units,
                                                char decimalSeparator) {
    TStringGrid grid = LoadMeasuredDataCsvFile(path, decimalSeparator);
    CheckDataFileCells(grid, path, decimalSeparator);
    std::vector<TRtTablePoint> points;
    for (const TGridPair& pair : ReadGridPairs(grid, decimalSeparator))
        points.push_back({pair.Temperature, pair.Resistance, pair.Row + 1});
    return std::make_shared<const TRtTable>(std::move(points), units, path);
}

}  // namespace quenlox
