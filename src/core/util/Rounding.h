#pragma once
// Conversions of extended reals that the whole system shares.

#include <cmath>
#include <cstdint>

namespace quenlox {

/// Rounds to the nearest integer, an exact half to the even neighbour. Raises
/// "Invalid floating point operation" for NaN, infinities and magnitudes of 2^63 or more.
std::int64_t RoundToInt64(long double value);

/// (f - 32) × 5/9 in extended precision.
long double FahrenheitToCelsius(long double fahrenheit);
/// c × 9 / 5 + 32 in extended precision.
long double CelsiusToFahrenheit(long double celsius);

/// Raises the floating-point error that a value which is not finite stands for:
/// "Invalid floating point operation" for NaN, "Floating point overflow" for an infinity.
[[noreturn]] void RaiseNotFinite(long double value);

/// Raises RaiseNotFinite's error when the value is NaN or infinite. Inline: it guards
/// every step of the resistance solve.
inline void CheckFinite(double value) {
    if (!std::isfinite(value)) [[unlikely]]
        RaiseNotFinite(value);
}
inline void CheckFinite(long double value) {
    if (!std::isfinite(value)) [[unlikely]]
        RaiseNotFinite(value);
}

}  // namespace quenlox
