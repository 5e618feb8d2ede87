/*
 * Derives Steinhart–Hart coefficients from datasheet values, in closed form for the beta value and
 * by a linear solve in ln R for three points. The three-point path has a fixed order: the points
 * are checked and sorted by temperature, the type is read from the order of their resistances, the
 * system is solved, and the result is substituted back and tested for turning back. Later steps
 * lean on earlier ones, since the logarithms need positive resistances and the slope test needs
 * the type. No state is kept between calls.
 */
#include "model/Characteristic.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "model/SensorCharacteristic.h"
#include "util/Error.h"
#include "util/Messages.h"

namespace quenlox {

namespace {

constexpr long double kKelvinOffset = 273.15L;
/// How far (relative to 1/T) the solved curve may miss a point before it counts as no
/// solution: far above the rounding of a 3 × 3 solve, far below any physical meaning.
constexpr long double kSubstitutionTolerance = 1e-12L;

[[noreturn]] void Raise(std::string message) {
    throw Error(std::move(message));
}

/// t in `units`, in kelvin; raises at or below absolute zero.
long double Kelvin(long double t, TTemperatureUnitsEnum units) {
    // A NaN would pass the comparison with zero below, which is false for it, so finiteness is
    // tested first.
    CheckFiniteInput(t);
    const long double kelvin = CelsiusOf(t, units) + kKelvinOffset;
    if (kelvin <= 0)
        Raise(msg::FormatAtOrBelowAbsoluteZero(t, UnitLetter(units)));
    return kelvin;
}

/// Solves M·x = r by Gaussian elimination with partial pivoting; false when a pivot is 0
/// (or not finite).
bool SolveLinear3(long double M[3][3], long double r[3], long double x[3]) {
    for (int column = 0; column < 3; ++column) {
        // Taking the largest remaining entry of the column as pivot keeps each elimination factor
        // at or below 1 in magnitude, which limits the growth of rounding errors.
        int pivot = column;
        for (int row = column + 1; row < 3; ++row)
            if (std::fabs(M[row][column]) > std::fabs(M[pivot][column]))
                pivot = row;
        if (!(std::isfinite(M[pivot][column]) && M[pivot][column] != 0))
            return false;
        // The right-hand side moves with its row; otherwise the equations would be mixed up. Both
        // M and r are overwritten by the elimination.
        std::swap(M[pivot], M[column]);
        std::swap(r[pivot], r[column]);
        for (int row = column + 1; row < 3; ++row) {
            const long double factor = M[row][column] / M[column][column];
            for (int k = column; k < 3; ++k) M[row][k] -= factor * M[column][k];
            r[row] -= factor * r[column];
        }
    }
    // Back substitution runs from the last row up, because each row needs the unknowns to its
    // right. The divisions meet no zero, as each pivot was tested above.
    for (int row = 2; row >= 0; --row) {
        long double sum = r[row];
        for (int k = row + 1; k < 3; ++k) sum -= M[row][k] * x[k];
        x[row] = sum / M[row][row];
    }
    return std::isfinite(x[0]) && std::isfinite(x[1]) && std::isfinite(x[2]);
}

/// The points sorted by temperature, every value checked.
std::array<TCharacteristicPoint, 3> CheckedPoints(std::array<TCharacteristicPoint, 3> points,
                                                  TTemperatureUnitsEnum units) {
    // These checks come before the sort so that the number in the message, i + 1, is the point's
    // place in the caller's order.
    for (int i = 0; i < 3; ++i) {
        Kelvin(points[i].Temperature, units);
        CheckFiniteInput(points[i].Resistance);
        if (!(points[i].Resistance > 0))
            Raise(msg::FillFields(msg::kPointResistanceFormat,
                                  {std::to_string(i + 1), msg::RealText(points[i].Resistance)}));
    }
    std::sort(points.begin(), points.end(),
              [](const auto& a, const auto& b) { return a.Temperature < b.Temperature; });
    // After the sort equal temperatures are neighbours, so two comparisons are enough.
    for (int i = 0; i < 2; ++i)
        if (points[i].Temperature == points[i + 1].Temperature)
            Raise(msg::FillFields(msg::kPointsSameTemperatureFormat,
                                  {TemperatureText(points[i].Temperature, units)}));
    // The resistances are not sorted, so all three pairs are compared. Two equal ones would give
    // two identical rows in the linear system.
    for (int i = 0; i < 3; ++i)
        for (int j = i + 1; j < 3; ++j)
            if (points[i].Resistance == points[j].Resistance)
                Raise(msg::FillFields(msg::kPointsSameResistanceFormat,
                                      {msg::RealText(points[i].Resistance)}));
    return points;
}

TThermistorType TypeOfPoints(const std::array<TCharacteristicPoint, 3>& sorted,
                             TTemperatureUnitsEnum units) {
    // The comparisons are strict and use the order of temperature: 30000, 10000, 4000 ohms is
    // falling and gives NTC, while 100, 120, 110 is neither and raises.
    const bool falling =
        sorted[0].Resistance > sorted[1].Resistance && sorted[1].Resistance > sorted[2].Resistance;
    const bool rising =
        sorted[0].Resistance < sorted[1].Resistance && sorted[1].Resistance < sorted[2].Resistance;
    if (!falling && !rising)
        Raise(msg::FillFields(
            msg::kPointsNotMonotonicFormat,
            {msg::RealText(sorted[0].Resistance), msg::RealText(sorted[1].Resistance),
             msg::RealText(sorted[2].Resistance), TemperatureText(sorted[0].Temperature, units),
             TemperatureText(sorted[1].Temperature, units),
             TemperatureText(sorted[2].Temperature, units)}));
    return falling ? TThermistorType::ttNTC : TThermistorType::ttPTC;
}

/// d(1/T)/d(ln R) = B + 3C·y² keeps the type's sign (positive for NTC, negative for PTC)
/// for y from ln R of one end to the other. Being quadratic in y with its extremum at 0, it
/// is checked at both ends and at 0 when 0 lies between them.
bool MonotonicBetween(const TSteinhartHartCoefficients& c, long double y1, long double y2) {
    const long double sign = c.Type == TThermistorType::ttNTC ? 1 : -1;
    const auto slopeOk = [&](long double y) { return sign * (c.B + 3 * c.C * y * y) > 0; };
    // y = 0 is R = 1 ohm, so this matters only for points on both sides of it: 0.5 and 2 ohms give
    // y of about -0.69 and 0.69. There the slope is B alone.
    const bool zeroInside = std::min(y1, y2) < 0 && std::max(y1, y2) > 0;
    return slopeOk(y1) && slopeOk(y2) && (!zeroInside || slopeOk(0));
}

}  // namespace

TSteinhartHartCoefficients BetaCoefficients(long double R0, long double T0, long double B,
                                            TTemperatureUnitsEnum units) {
    CheckFiniteInput(R0);
    CheckFiniteInput(B);
    if (!(R0 > 0))
        Raise(msg::FillFields(msg::kBetaResistanceFormat, {msg::RealText(R0)}));
    if (!(B > 0))
        Raise(msg::FillFields(msg::kBetaValueFormat, {msg::RealText(B)}));
    const long double kelvin = Kelvin(T0, units);
    // For 10000 ohms at 25 °C and B = 3950, 1/298.15 is about 3.3540e-3 and ln(10000)/3950 about
    // 2.3317e-3, so A is about 1.0223e-3 and the second coefficient about 2.5316e-4.
    return {1 / kelvin - std::log(R0) / B, 1 / B, 0, TThermistorType::ttNTC};
}

TSteinhartHartCoefficients ThreePointCoefficients(const std::array<TCharacteristicPoint, 3>& points,
                                                  TTemperatureUnitsEnum units) {
    const std::array<TCharacteristicPoint, 3> sorted = CheckedPoints(points, units);
    TSteinhartHartCoefficients result;
    // Settled before the solve, so that points out of order are refused with their values rather
    // than as points without a curve.
    result.Type = TypeOfPoints(sorted, units);

    long double y[3], inverseT[3], M[3][3], r[3], x[3];
    for (int i = 0; i < 3; ++i) {
        y[i] = std::log(sorted[i].Resistance);
        inverseT[i] = 1 / Kelvin(sorted[i].Temperature, units);
        M[i][0] = 1;
        M[i][1] = y[i];
        M[i][2] = y[i] * y[i] * y[i];
        // The solver overwrites r, so inverseT keeps the untouched values for the substitution
        // below.
        r[i] = inverseT[i];
    }
    if (!SolveLinear3(M, r, x))
        Raise(std::string(msg::kPointsNoCurve));
    result.A = x[0];
    result.B = x[1];
    result.C = x[2];
    // A nearly singular system can pass the pivot test and still give a poor solution, which this
    // catches. At 298.15 K the tolerance amounts to about 3e-10 K. The negated comparison also
    // refuses a NaN.
    for (int i = 0; i < 3; ++i) {
        const long double back = result.A + result.B * y[i] + result.C * y[i] * y[i] * y[i];
        if (!(std::fabs(back - inverseT[i]) <= kSubstitutionTolerance * inverseT[i]))
            Raise(std::string(msg::kPointsNoCurve));
    }
    // The resistances are strictly ordered by now, so y[0] and y[2] are the extremes and the
    // middle point lies between them.
    if (!MonotonicBetween(result, y[0], y[2]))
        Raise(msg::FillFields(msg::kPointsTurnBackFormat,
                              {TemperatureText(sorted[0].Temperature, units),
                               TemperatureText(sorted[2].Temperature, units),
                               result.Type == TThermistorType::ttNTC ? "fall" : "rise"}));
    return result;
}

}  // namespace quenlox
