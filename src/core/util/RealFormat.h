#pragma once
// Text of real numbers, independent of the process locale: the decimal separator is
// an argument ("." for generated code).

#include <string>

namespace quenlox {

/// General real text: rounded to 15 significant digits, no trailing zeros and no
/// trailing separator; fixed notation for 0 and 1e-4 <= |v| < 1e15, otherwise mantissa,
/// "E" and exponent (minus only when negative, no leading zeros): -20, 0.5, 1E-5.
/// Infinities and NaN are written "INF", "-INF" and "NAN" (also by FormatGeneralWidth).
std::string FormatGeneral(long double value, char decimalSeparator = '.');

/// printf "%W.Pg" with the given separator: P significant digits, trailing zeros removed,
/// scientific when the exponent is below -4 or at least P (written "1.5E-8"), padded
/// on the left with blanks to W characters.
std::string FormatGeneralWidth(long double value, int width, int precision, char decimalSeparator);

/// printf "%.Pg" in the C locale: P significant digits (at most 40), trailing zeros
/// removed; "%.17g" reads back every double unchanged, 21 digits every long double.
std::string FormatSignificant(long double value, int digits);

/// printf "%W.Df": fixed notation with D decimals, right-aligned to W characters.
std::string FormatFixed(long double value, int width, int decimals, char decimalSeparator = '.');

/// printf "%Wd": right-aligned to W characters, never cut.
std::string FormatInteger(long long value, int width);

}  // namespace quenlox
