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
/// Enough significant digits for every double to read back unchanged.
constexpr int kRoundTripDigits = 17;

std::string Trimmed(std::string text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return {};
    const auto last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

}  // namespace

TProjectNumber TProjectNumber::Of(long double value) {
    // A text is read as the double nearest to it: the number is that double.
    const long double number = static_cast<double>(value);
    for (int digits = kShortestDigits; digits < kRoundTripDigits; ++digits) {
        std::string text = FormatSignificant(number, digits);
        if (StrToFloatStrict(text, '.') == number)
            return {number, std::move(text)};
    }
    return {number, FormatSignificant(number, kRoundTripDigits)};
}

TProjectNumber TProjectNumber::Parse(std::string text) {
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
