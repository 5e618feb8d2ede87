/*
 * Builds the pairs of value and decimal text that a project's numbers consist of. Parse raises on
 * a text that is no number, while FromText swallows that failure and marks it with NaN.
 * FromResistanceText tries FromText first and, only when that gives NaN, reads a multiplier text
 * and lets Of write the value in ohms.
 */
#include "project/Project.h"

#include <cmath>
#include <limits>
#include <utility>

#include "util/Error.h"
#include "util/NumberEntry.h"
#include "util/RealFormat.h"

namespace quenlox {

namespace {

constexpr int kShortestDigits = 15;
/// Enough significant digits for every 80-bit long double to read back unchanged.
constexpr int kRoundTripDigits = 21;

std::string Trimmed(std::string text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return {};
    const auto last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

}  // namespace

TProjectNumber TProjectNumber::Of(long double value) {
    // Tries 15 to 20 digits and stops at the first text that parses to exactly the same long
    // double; 21 digits are then taken without a test.
    for (int digits = kShortestDigits; digits < kRoundTripDigits; ++digits) {
        std::string text = FormatSignificant(value, digits);
        if (StrToFloatStrict(text, '.') == value)
            return {value, std::move(text)};
    }
    return {value, FormatSignificant(value, kRoundTripDigits)};
}

TProjectNumber TProjectNumber::Parse(std::string text) {
    // The kept text has a point and no outer blanks, while the value is parsed from the text as
    // given.
    std::string normal = Trimmed(NormalizeDecimalSeparator(text, '.'));
    const long double value = StrToFloatAnySep(text, '.');
    return {value, std::move(normal)};
}

TProjectNumber TProjectNumber::FromText(std::string text) {
    long double value = std::numeric_limits<long double>::quiet_NaN();
    try {
        value = StrToFloatAnySep(text, '.');
    } catch (const Error&) {
        // The text stays; whoever reads it reports it.
    }
    return {value, std::move(text)};
}

TProjectNumber TProjectNumber::FromResistanceText(std::string text) {
    TProjectNumber number = FromText(text);
    if (!std::isnan(number.Value))
        return number;
    try {
        return Of(StrToResistance(text, '.'));
    } catch (const Error&) {
        return number;
    }
}

}  // namespace quenlox
