/*
 * Pairs numbers with their decimal texts and checks a sweep's three numbers before the pipeline
 * uses them. The text factories differ in what they do with a text they cannot read: Parse lets
 * the error out, while FromText and FromResistanceText keep the text with a NaN value. Such a NaN
 * surfaces in FindSweepProblem, whose finite check comes before its comparisons.
 */
#include "project/Project.h"

#include <cmath>
#include <limits>
#include <utility>

#include "util/Error.h"
#include "util/Messages.h"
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

// As doubles, the numbers a sweep's texts are read as: -273.15 typed is absolute zero.
constexpr long double kAbsoluteZeroCelsius = static_cast<double>(-273.15L);
constexpr long double kAbsoluteZeroFahrenheit = static_cast<double>(-459.67L);

}  // namespace

std::optional<TSweepProblem> FindSweepProblem(const TSweepInput& sweep, TTemperatureUnitsEnum units,
                                              const std::array<std::string, 3>& names) {
    const TProjectNumber* numbers[] = {&sweep.Min, &sweep.Max, &sweep.Step};
    for (int i = 0; i < 3; ++i)
        if (!std::isfinite(numbers[i]->Value))
            return TSweepProblem{i, msg::FillFields(msg::kProjectNotFiniteFormat, {names[i]})};
    const bool fahrenheit = units == TTemperatureUnitsEnum::mFahrenheit;
    const long double zero = fahrenheit ? kAbsoluteZeroFahrenheit : kAbsoluteZeroCelsius;
    const std::string unit = fahrenheit ? " F" : " C";
    // A NaN compares false with everything, so without the finite check above an unreadable
    // minimum would pass this test.
    for (int i = 0; i < 2; ++i)
        if (numbers[i]->Value <= zero)
            return TSweepProblem{i, msg::FillFields(msg::kSweepAtOrBelowAbsoluteZeroFormat,
                                                    {names[i], msg::RealText(zero) + unit,
                                                     msg::RealText(numbers[i]->Value) + unit})};
    if (sweep.Step.Value == 0)
        return TSweepProblem{2, msg::FillFields(msg::kSweepStepZeroFormat, {names[2]})};
    return std::nullopt;
}

TProjectNumber TProjectNumber::Of(long double value) {
    // A text is read as the double nearest to it: the number is that double.
    const long double number = static_cast<double>(value);
    // Tries 15 and then 16 digits and keeps the first text that reads back as the same double. 0.1
    // is settled at 15 digits, while the sum 0.1 + 0.2 is told from 0.3 only by the 17 digits of
    // the last return.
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
    // A plain number keeps its text as typed. A text with a multiplier is replaced by the text of
    // its ohms, so "4.7k" ends up as 4700.
    if (!std::isnan(number.Value))
        return number;
    try {
        return Of(StrToResistance(text, '.'));
    } catch (const Error&) {
        return number;
    }
}

}  // namespace quenlox
