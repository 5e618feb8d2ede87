/*
 * Rounds and converts extended reals, and turns values that are not finite into the program's
 * errors.
 */
#include "util/Rounding.h"

#include <cfenv>
#include <cmath>
#include <string>

#include "util/Error.h"
#include "util/Messages.h"

namespace quenlox {

std::int64_t RoundToInt64(long double value) {
    constexpr long double kLimit = 9223372036854775808.0L;  // 2^63
    // Negated so that NaN, for which the comparison is false, enters this branch too.
    if (!(std::fabs(value) < kLimit)) {
        // -2^63 itself still fits.
        if (value == -kLimit)
            return INT64_MIN;
        throw Error(std::string(msg::kInvalidFloatingPointOperation));
    }
    // llrint follows the current rounding mode; under the default one 2.5 gives 2 and 3.5 gives 4.
    return std::llrint(value);
}

long double FahrenheitToCelsius(long double fahrenheit) {
    constexpr long double kFiveNinths = 5.0L / 9.0L;
    return (fahrenheit - 32) * kFiveNinths;
}

long double CelsiusToFahrenheit(long double celsius) {
    return celsius * 9 / 5 + 32;
}

void RaiseNotFinite(long double value) {
    if (std::isnan(value))
        throw Error(std::string(msg::kInvalidFloatingPointOperation));
    throw Error(std::string(msg::kFloatingPointOverflow));
}

}  // namespace quenlox
