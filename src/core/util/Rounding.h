#pragma once
// Conversions of extended reals that the whole system shares.

#include <cstdint>

namespace quenlox {

/// Rounds to the nearest integer, an exact half to the even neighbour. Raises
/// "Invalid floating point operation" for NaN, infinities and magnitudes of 2^63 or more.
std::int64_t RoundToInt64(long double value);

/// (f - 32) × 5/9 in extended precision.
long double FahrenheitToCelsius(long double fahrenheit);

/// Raises the floating-point error that the value stands for when it is not finite:
/// "Invalid floating point operation" for NaN, "Floating point overflow" for an infinity.
void CheckFinite(long double value);

}  // namespace quenlox
