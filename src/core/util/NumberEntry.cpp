/*
 * Turns typed text into a long double in two shared stages: ScanNumber checks the syntax and
 * builds a canonical string, then ParseCanonical hands that string to strtold. The strict reader
 * tolerates only blanks around the number. The any-separator and resistance readers normalise the
 * separator first and then go through the strict one. The lenient reader drops thousands
 * separators and leading characters, then runs the same two stages itself. No state is kept
 * between calls.
 */
#include "util/NumberEntry.h"

#include <cctype>
#include <cstdlib>
#include <string>

#include "util/Error.h"
#include "util/Messages.h"

namespace quenlox {

namespace {

bool IsBlank(char c) {
    return c == ' ';
}
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

[[noreturn]] void RaiseNotValid(std::string_view text) {
    throw Error(msg::FormatNotValidFloat(text));
}

/// Scans a strict number at text[pos..]; returns the canonical "C" form (sign, digits,
/// ".", digits, "e", exponent) or fails. `pos` ends behind the number.
bool ScanNumber(std::string_view text, std::size_t& pos, char separator, std::string& canonical) {
    canonical.clear();
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-'))
        canonical += text[pos++];
    bool digits = false;
    bool point = false;
    while (pos < text.size()) {
        const char c = text[pos];
        if (IsDigit(c)) {
            canonical += c;
            digits = true;
        } else if (c == separator && !point) {
            canonical += '.';
            point = true;
        } else {
            break;
        }
        ++pos;
    }
    // A lone separator passes as a number, while empty text or a sign alone fails. "-." leaves
    // here as "-.0" once the zero below is added.
    if (!digits && !point)
        return false;
    if (!digits)
        canonical += '0';
    if (pos < text.size() && (text[pos] == 'e' || text[pos] == 'E')) {
        // The exponent is tried on a copy of the position, so "5e+" leaves `pos` at the "e" and
        // the canonical text at "5".
        std::size_t p = pos + 1;
        std::string exponent = "e";
        if (p < text.size() && (text[p] == '+' || text[p] == '-'))
            exponent += text[p++];
        const std::size_t first = p;
        while (p < text.size() && IsDigit(text[p])) exponent += text[p++];
        // An "e" without exponent digits is not part of the number: the strict reading
        // then rejects it as trailing text, the lenient one ignores it.
        if (p > first) {
            canonical += exponent;
            pos = p;
        }
    }
    return true;
}

long double ParseCanonical(const std::string& canonical) {
    // Digits such as ".5" or "5." need a leading or trailing zero for strtold.
    std::string c = canonical;
    const auto dot = c.find('.');
    if (dot != std::string::npos) {
        // The zero behind the dot goes in first because that leaves the dot's index valid for the
        // second insertion: "5.e3" becomes "5.0e3" and "-.5" becomes "-0.5".
        if (dot + 1 >= c.size() || !IsDigit(c[dot + 1]))
            c.insert(dot + 1, "0");
        if (dot == 0 || !IsDigit(c[dot - 1]))
            c.insert(dot, "0");
    }
    return std::strtold(c.c_str(), nullptr);
}

}  // namespace

std::string NormalizeDecimalSeparator(std::string_view text, char decimalSeparator) {
    std::string result(text);
    const char foreign = decimalSeparator == '.' ? ',' : '.';
    // With "." as separator "1,5" becomes "1.5", but "1,234.5" becomes "1.234.5", which the strict
    // conversion then rejects.
    if (auto at = result.find(foreign); at != std::string::npos)
        result[at] = decimalSeparator;
    return result;
}

long double StrToFloatStrict(std::string_view text, char decimalSeparator) {
    std::size_t pos = 0;
    while (pos < text.size() && IsBlank(text[pos])) ++pos;
    std::string canonical;
    if (!ScanNumber(text, pos, decimalSeparator, canonical))
        RaiseNotValid(text);
    while (pos < text.size() && IsBlank(text[pos])) ++pos;
    if (pos != text.size())
        RaiseNotValid(text);
    return ParseCanonical(canonical);
}

long double StrToFloatAnySep(std::string_view text, char decimalSeparator) {
    return StrToFloatStrict(NormalizeDecimalSeparator(text, decimalSeparator), decimalSeparator);
}

long double StrToResistance(std::string_view text, char decimalSeparator) {
    std::string normal = NormalizeDecimalSeparator(text, decimalSeparator);
    // Upper case lets one search find both "k" and "K"; an exponent's "e" becomes "E", which
    // ScanNumber also accepts. The unsigned char cast is needed because toupper is undefined for
    // negative char values.
    for (char& c : normal) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    const auto k = normal.find('K');
    const auto m = normal.find('M');
    if (k != std::string::npos && m != std::string::npos)
        throw Error(std::string(msg::kKAndMSuffixes));
    // Text behind the letter is dropped without a check. A bare "K" leaves an empty number, which
    // raises the conversion error.
    if (k != std::string::npos)
        return StrToFloatStrict(normal.substr(0, k), decimalSeparator) * 1000;
    if (m != std::string::npos)
        return StrToFloatStrict(normal.substr(0, m), decimalSeparator) * 1000000;
    return StrToFloatStrict(normal, decimalSeparator);
}

long double StrToFloatLenient(std::string_view text, char decimalSeparator) {
    const char thousands = decimalSeparator == ',' ? '.' : ',';
    std::string kept;
    bool negative = false;
    for (char c : text) {
        // An opening parenthesis anywhere in the text sets the sign; a closing one is not
        // required.
        if (c == '(')
            negative = true;
        // With "," as separator "1.234,5" is kept as "1234,5" and reads as 1234.5.
        if (c == thousands || c == ' ')
            continue;
        kept += c;
    }
    // Skip everything before the first digit or separator; a sign right before it counts.
    std::size_t start = 0;
    while (start < kept.size() && !IsDigit(kept[start]) && kept[start] != decimalSeparator) ++start;
    if (start == kept.size())
        return 0;
    // The minus toggles the sign instead of setting it, so "(-5)" gives 5 while "(5)" and "-5"
    // give -5.
    if (start > 0 && kept[start - 1] == '-')
        negative = !negative;
    // The scan begins at the digit or separator, so ScanNumber sees no sign here and `negative`
    // alone carries it.
    std::size_t pos = start;
    std::string canonical;
    if (!ScanNumber(kept, pos, decimalSeparator, canonical))
        return 0;
    // A second separator right after the number makes it malformed (1.2.3).
    if (pos < kept.size() && kept[pos] == decimalSeparator && pos + 1 < kept.size() &&
        IsDigit(kept[pos + 1]))
        RaiseNotValid(text);
    const long double value = ParseCanonical(canonical);
    return negative ? -value : value;
}

}  // namespace quenlox
