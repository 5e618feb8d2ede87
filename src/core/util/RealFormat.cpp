/*
 * Formats numbers as text, with to_chars supplying correctly rounded digits whatever the locale.
 * The two general forms split a value into sign, digits and decimal exponent with ToDecimal, then
 * choose FixedText or ScientificText by that exponent. The other forms use the output of to_chars
 * directly, at most exchanging the separator. Forms that take a width finish in PadLeft.
 */
#include "util/RealFormat.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>

namespace quenlox {

namespace {

struct TDecimal {
    bool negative = false;
    std::string digits;  // significant digits, trailing zeros removed, at least "0"
    int exponent = 0;    // value = 0.d1d2d3... × 10^(exponent + 1), i.e. d1 is at 10^exponent
};

// Lets to_chars round in scientific notation and takes the result apart: 1234.5 with 15 digits
// gives "1.23450000000000e+03", hence digits "12345" and exponent 3. The exponent is that of the
// rounded value, so 9.999 with 3 digits yields digits "1" and exponent 1.
TDecimal ToDecimal(long double value, int significant) {
    TDecimal d;
    // Negative zero loses its sign here, so the general forms write "0" and not "-0".
    d.negative = std::signbit(value) && value != 0;
    if (value == 0) {
        d.digits.assign(1, '0');
        return d;
    }
    char buffer[64];
    // One digit stands before the point, so the precision, which counts those behind it, is one
    // less than the significant digits.
    auto result = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value),
                                std::chars_format::scientific, significant - 1);
    std::string text(buffer, result.ptr);
    const auto e = text.find('e');
    d.exponent = std::atoi(text.c_str() + e + 1);
    for (std::size_t i = 0; i < e; ++i)
        if (text[i] != '.')
            d.digits += text[i];
    while (d.digits.size() > 1 && d.digits.back() == '0') d.digits.pop_back();
    return d;
}

std::string FixedText(const TDecimal& d, char separator) {
    std::string out = d.negative ? "-" : "";
    const int n = static_cast<int>(d.digits.size());
    // Below 1 the zeros between separator and first digit number -exponent - 1: digits "15" with
    // exponent -3 give two, hence "0.0015".
    if (d.exponent < 0) {
        out += '0';
        out += separator;
        out.append(static_cast<std::size_t>(-d.exponent - 1), '0');
        out += d.digits;
        return out;
    }
    const int integerDigits = d.exponent + 1;
    // All digits belong to the integer part, so zeros fill the missing places and no separator is
    // written: "12" with exponent 3 gives "1200".
    if (n <= integerDigits) {
        out += d.digits;
        out.append(static_cast<std::size_t>(integerDigits - n), '0');
        return out;
    }
    // "12345" with exponent 3 has four integer digits and becomes "1234.5".
    out += d.digits.substr(0, static_cast<std::size_t>(integerDigits));
    out += separator;
    out += d.digits.substr(static_cast<std::size_t>(integerDigits));
    return out;
}

std::string ScientificText(const TDecimal& d, char separator) {
    std::string out = d.negative ? "-" : "";
    out += d.digits[0];
    if (d.digits.size() > 1) {
        out += separator;
        out += d.digits.substr(1);
    }
    out += 'E';
    out += std::to_string(d.exponent);
    return out;
}

std::string PadLeft(std::string text, int width) {
    // The comparison is made in int, so a zero or negative width simply adds no padding.
    if (static_cast<int>(text.size()) < width)
        text.insert(0, static_cast<std::size_t>(width) - text.size(), ' ');
    return text;
}

/// "INF", "-INF" or "NAN": what the general forms write for a value without digits.
std::string NonFiniteText(long double value) {
    if (std::isnan(value))
        return "NAN";
    return value < 0 ? "-INF" : "INF";
}

}  // namespace

std::string FormatGeneral(long double value, char decimalSeparator) {
    // Infinities and NaN must leave before ToDecimal, which relies on finding an "e" in the text.
    if (!std::isfinite(value))
        return NonFiniteText(value);
    const TDecimal d = ToDecimal(value, 15);
    // The test sees the rounded exponent: 999999999999999.9 rounds up to exponent 15 and is
    // written "1E15".
    if (value == 0 || (d.exponent >= -4 && d.exponent < 15))
        return FixedText(d, decimalSeparator);
    return ScientificText(d, decimalSeparator);
}

std::string FormatGeneralWidth(long double value, int width, int precision, char decimalSeparator) {
    if (!std::isfinite(value))
        return PadLeft(NonFiniteText(value), width);
    const TDecimal d = ToDecimal(value, precision);
    // The precision is also the upper limit for fixed notation: 1500 gives "1.5E3" with precision
    // 3 but "1500" with precision 4.
    const bool fixed = value == 0 || (d.exponent >= -4 && d.exponent < precision);
    return PadLeft(fixed ? FixedText(d, decimalSeparator) : ScientificText(d, decimalSeparator),
                   width);
}

std::string FormatSignificant(long double value, int digits) {
    char buffer[64];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, digits);
    return std::string(buffer, result.ptr);
}

std::string FormatFixed(long double value, int width, int decimals, char decimalSeparator) {
    char buffer[128];
    auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    std::string text(buffer, result.ptr);
    // With zero decimals, or for a value that is not finite, the text has no dot and stays as it
    // is.
    if (decimalSeparator != '.')
        if (auto dot = text.find('.'); dot != std::string::npos)
            text[dot] = decimalSeparator;
    return PadLeft(std::move(text), width);
}

std::string FormatInteger(long long value, int width) {
    char buffer[32];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return PadLeft(std::string(buffer, result.ptr), width);
}

}  // namespace quenlox
