/*
 * Supplies what the characteristics share: a batch default that computes nothing, the quadratic
 * root behind an inverse, input checks that throw, and conversions to and from Celsius. The checks
 * return silently when a value passes, so they must run before it is used.
 */
#include "model/SensorCharacteristic.h"

#include <cmath>
#include <limits>
#include <string>

#include "util/Error.h"
#include "util/Messages.h"
#include "util/Rounding.h"

namespace quenlox {

std::size_t TCharacteristic::ResistancesAt(const double*, double*, std::size_t) const {
    return 0;
}

long double RisingQuadraticRoot(long double b, long double a, long double c) {
    const long double discriminant = a * a - 4 * b * c;
    // Negated so that a NaN discriminant is caught as well as a negative one.
    if (!(discriminant >= 0))
        return std::numeric_limits<long double>::quiet_NaN();
    // With b = 1, a = 3, c = -4, s is 5 and the first branch gives 8 / 8 = 1.
    const long double s = std::sqrt(discriminant);
    // (s − a) / 2b, which cancels for a > 0, rewritten there as −2c / (a + s).
    if (a > 0)
        return -2 * c / (a + s);
    // Here a <= 0, so a straight line has no rising root.
    if (b == 0)
        return std::numeric_limits<long double>::quiet_NaN();
    return (s - a) / (2 * b);
}

void CheckAboveAbsoluteZero(double t) {
    // Positive infinity passes both tests, so callers must still check their result.
    if (std::isnan(t))
        RaiseNotFinite(t);
    if (!(t + 273.15 > 0))
        throw Error(msg::FormatAtOrBelowAbsoluteZero(t, 'C'));
}

void CheckFiniteInput(long double value) {
    if (!std::isfinite(value))
        throw Error(msg::FormatNotValidFloat(msg::RealText(value)));
}

void RaiseNoTemperatureAt(double R) {
    throw Error(msg::FillFields(msg::kNoTemperatureAtResistanceFormat, {msg::RealText(R)}));
}

std::string_view KindName(TThermistorType kind) {
    return kind == TThermistorType::ttNTC ? msg::kKindNtc : msg::kKindPtc;
}

char UnitLetter(TTemperatureUnitsEnum units) {
    return units == TTemperatureUnitsEnum::mFahrenheit ? 'F' : 'C';
}

long double CelsiusOf(long double t, TTemperatureUnitsEnum units) {
    return units == TTemperatureUnitsEnum::mFahrenheit ? FahrenheitToCelsius(t) : t;
}

long double CelsiusIn(long double t, TTemperatureUnitsEnum units) {
    return units == TTemperatureUnitsEnum::mFahrenheit ? CelsiusToFahrenheit(t) : t;
}

std::string TemperatureText(long double t, TTemperatureUnitsEnum units) {
    return msg::RealText(t) + ' ' + UnitLetter(units);
}

}  // namespace quenlox
