/*
 * Turns resistance into temperature by the explicit Steinhart–Hart equation and builds the shared
 * curve objects that do so. Each factory function ends up with three coefficients, a thermistor
 * type, an optional Celsius range and a description, and hands them to one constructor. The
 * opposite direction, temperature to resistance, belongs to the solver which that constructor sets
 * up from the same coefficients.
 */
#include "model/SteinhartHartCharacteristic.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "util/Messages.h"

namespace quenlox {

namespace {

// Long double, because a double 273.15 would bring its own rounding error into the
// extended-precision result of TemperatureAt.
constexpr long double kKelvinOffset = 273.15L;

std::string DescribeCoefficients(long double A, long double B, long double C,
                                 TThermistorType type) {
    return msg::FillFields(msg::kDescribeCoefficientsFormat,
                           {KindName(type), msg::RealText(A), msg::RealText(B), msg::RealText(C)});
}

// Serves the factories without a first-stage curve: the guide is fixed to nothing, which leaves
// the type to choose among roots.
std::shared_ptr<const TSteinhartHartCharacteristic> Make(const TSteinhartHartCoefficients& c,
                                                         std::optional<TTemperatureRange> range,
                                                         std::string description) {
    return std::make_shared<const TSteinhartHartCharacteristic>(c.A, c.B, c.C, c.Type, std::nullopt,
                                                                range, std::move(description));
}

}  // namespace

// The coefficients are kept twice, inside FSolver for resistances and in FA, FB, FC for
// temperatures. The factories share the object as const, so the two copies cannot drift apart.
TSteinhartHartCharacteristic::TSteinhartHartCharacteristic(long double A, long double B,
                                                           long double C, TThermistorType type,
                                                           std::optional<TTwoTermGuide> guide,
                                                           std::optional<TTemperatureRange> range,
                                                           std::string description)
    : FSolver(A, B, C, type, guide),
      FA(A),
      FB(B),
      FC(C),
      FType(type),
      FRange(range),
      FDescription(std::move(description)) {}

double TSteinhartHartCharacteristic::TemperatureAt(double R) const {
    // The negated comparison catches NaN as well as zero and negative resistances, none of which
    // has a usable logarithm.
    if (!(R > 0) || !std::isfinite(R))
        RaiseNoTemperatureAt(R);
    const long double y = std::log(static_cast<long double>(R));
    // With A = 0.001, B = 0.00025, C = 0 and R = 10000, y is about 9.2103 and inverseT about
    // 0.0033026, so T is about 302.79 K, or 29.64 °C.
    const long double inverseT = FA + FB * y + FC * y * y * y;
    const double t = static_cast<double>(1 / inverseT - kKelvinOffset);
    // A denominator that is zero, negative or NaN fails the first test; one so small that its
    // reciprocal overflows a double fails the second.
    if (!(inverseT > 0) || !std::isfinite(t))
        RaiseNoTemperatureAt(R);
    return t;
}

std::shared_ptr<const TSteinhartHartCharacteristic> CoefficientCharacteristic(
    long double A, long double B, long double C, TThermistorType type) {
    return Make({A, B, C, type}, std::nullopt, DescribeCoefficients(A, B, C, type));
}

std::shared_ptr<const TSteinhartHartCharacteristic> FittedCharacteristic(
    long double A, long double B, long double C, TThermistorType type, TTwoTermGuide guide,
    std::optional<TTemperatureRange> measured, int pairs) {
    std::string description =
        msg::FillFields(msg::kDescribeFittedFormat, {KindName(type), std::to_string(pairs)});
    // Bypasses Make, which would drop the guide.
    return std::make_shared<const TSteinhartHartCharacteristic>(A, B, C, type, guide, measured,
                                                                std::move(description));
}

std::shared_ptr<const TSteinhartHartCharacteristic> BetaCharacteristic(
    long double R0, long double T0, long double B, TTemperatureUnitsEnum units) {
    const TSteinhartHartCoefficients c = BetaCoefficients(R0, T0, B, units);
    return Make(c, std::nullopt,
                msg::FillFields(msg::kDescribeBetaFormat,
                                {msg::RealText(R0), TemperatureText(T0, units), msg::RealText(B)}));
}

std::shared_ptr<const TSteinhartHartCharacteristic> ThreePointCharacteristic(
    const std::array<TCharacteristicPoint, 3>& points, TTemperatureUnitsEnum units) {
    const TSteinhartHartCoefficients c = ThreePointCoefficients(points, units);
    double low = 0, high = 0;
    for (std::size_t i = 0; i < points.size(); ++i) {
        const double t = static_cast<double>(CelsiusOf(points[i].Temperature, units));
        // The first point seeds both ends, since starting from 0 would stretch the range to 0 °C:
        // points at 85, 25 and 50 °C give 25 to 85 in whatever order they come.
        low = i == 0 ? t : std::min(low, t);
        high = i == 0 ? t : std::max(high, t);
    }
    std::string description = msg::FillFields(
        msg::kDescribePointsFormat,
        {KindName(c.Type), msg::RealText(points[0].Resistance),
         TemperatureText(points[0].Temperature, units), msg::RealText(points[1].Resistance),
         TemperatureText(points[1].Temperature, units), msg::RealText(points[2].Resistance),
         TemperatureText(points[2].Temperature, units)});
    return Make(c, TTemperatureRange{low, high}, std::move(description));
}

}  // namespace quenlox
