#pragma once
// Numbers typed by the user: either "." or "," as decimal point whatever the locale,
// resistances with the multipliers K (×1000) and M (×1000000). The locale's decimal
// separator is an argument of every function, so callers decide where it comes from.

#include <string>
#include <string_view>

namespace quenlox {

/// Replaces the first "," (locale separator ".") or the first "." (any other locale
/// separator) by the locale's separator; the rest of the text is left alone.
std::string NormalizeDecimalSeparator(std::string_view text, char decimalSeparator);

/// The strict conversion of a normalised text: optional blanks, sign, digits with at most
/// one locale separator (a lone separator is 0), optional exponent, optional blanks.
/// Raises "'%s' is not a valid floating point value" naming the text.
long double StrToFloatStrict(std::string_view text, char decimalSeparator);

/// Normalises, then converts strictly. The message names the normalised text.
long double StrToFloatAnySep(std::string_view text, char decimalSeparator);

/// Ohms from a text such as "10k", "4K7" (= 4000), "1.5M". Raises "K and M suffixes
/// simultaneous using are not enabled" when both letters occur, and the conversion
/// error for the number before the letter.
long double StrToResistance(std::string_view text, char decimalSeparator);

/// The grid's lenient number reading: surrounding blanks, thousands separators, characters
/// before the first digit and anything after the number are ignored, parentheses make it
/// negative, a text with no number (or a lone "-") is 0. Only a malformed number such as
/// 1.2.3 raises the conversion error.
long double StrToFloatLenient(std::string_view text, char decimalSeparator);

}  // namespace quenlox
