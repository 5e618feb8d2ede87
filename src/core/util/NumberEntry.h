#pragma once
// Numbers typed by the user: either "." or "," as decimal point whatever the locale, and
// the value of a decimal text is the double nearest to it (a text beyond the double range,
// and nan, inf or infinity, is refused as not finite, never read as such a value).
// Resistances, voltages and currents take the forms engineers write on schematics:
//
//   resistance  10k  4.7K  4,7K  1.5M  47R  and the code of IEC 60062: 4K7 2M2 1K5 0K47
//               4R7 R47; an optional unit Ω, ohm or ohms (any case, a space before it or
//               not): 4K7 ohm, 10kΩ. K and M count in either case (M is mega, not milli).
//   voltage     3.3  3V3  and the SI prefixes m, u (or µ) and n: 50u, 4m7, 3.3 mV
//   current     the same with A: 2A5, 50uA
//
// The locale's decimal separator is an argument of every function, so callers decide
// where it comes from.

#include <cstdint>
#include <string>
#include <string_view>

namespace quenlox {

/// What a number entry reads: the letters it knows and the message it refuses with.
enum class TQuantity : std::uint8_t {
    qNumber,      ///< a plain number; the multipliers K and M, and the 4K7 form
    qResistance,  ///< ohms: R, K, M and the unit Ω / ohm / ohms
    qVoltage,     ///< volts: V and the prefixes m, u, µ, n
    qCurrent,     ///< amperes: A and the prefixes m, u, µ, n
};

/// Why a text is not a number.
enum class TNumberFault : std::uint8_t {
    nfNone,
    nfMalformed,  ///< not a number of the quantity's form
    nfNotFinite,  ///< a number beyond the range of a double, or nan / inf / infinity
    nfKAndM,      ///< a resistance with both K and M
};

struct TNumberReading {
    long double Value = 0;  ///< a double, widened; 0 unless Ok()
    TNumberFault Fault = TNumberFault::nfNone;
    bool Ok() const { return Fault == TNumberFault::nfNone; }
};

/// Replaces the first "," (locale separator ".") or the first "." (any other locale
/// separator) by the locale's separator; the rest of the text is left alone.
std::string NormalizeDecimalSeparator(std::string_view text, char decimalSeparator);

/// The strict reading of a normalised text: optional blanks, sign, digits with at most
/// one locale separator (a lone separator is 0), optional exponent, optional blanks.
TNumberReading ReadFloatStrict(std::string_view text, char decimalSeparator);

/// Normalises, then reads the text as `quantity`.
TNumberReading ReadQuantity(std::string_view text, TQuantity quantity, char decimalSeparator);

/// The message of a failed reading of `text` (as the user sees it, normalised):
/// "'%s' is not a valid floating point value", "'%s' is not a finite value", "'%s' is not
/// a resistance: use a number with K or M (4.7K), or the 4K7 form", the voltage's and the
/// current's, or "K and M suffixes simultaneous using are not enabled".
std::string NumberFaultMessage(TNumberFault fault, std::string_view text, TQuantity quantity);

/// ReadFloatStrict, raising NumberFaultMessage (the text as given).
long double StrToFloatStrict(std::string_view text, char decimalSeparator);

/// Normalises, then converts strictly. The message names the normalised text.
long double StrToFloatAnySep(std::string_view text, char decimalSeparator);

/// ReadQuantity, raising NumberFaultMessage with the normalised text.
long double StrToQuantity(std::string_view text, TQuantity quantity, char decimalSeparator);

/// Ohms from a text such as "10k", "4K7", "1.5M", "R47", "4.7 kΩ": StrToQuantity of a
/// resistance. Raises "K and M suffixes simultaneous using are not enabled" when both
/// letters occur, "'%s' is not a resistance: ..." for anything else that is no resistance.
long double StrToResistance(std::string_view text, char decimalSeparator);

/// The grid's lenient number reading: surrounding blanks, thousands separators, characters
/// before the first digit and anything after the number are ignored, parentheses make it
/// negative, a text with no number (or a lone "-") is 0. Only a malformed number such as
/// 1.2.3 raises the conversion error, and one beyond the double range "'%s' is not a
/// finite value".
long double StrToFloatLenient(std::string_view text, char decimalSeparator);

}  // namespace quenlox
