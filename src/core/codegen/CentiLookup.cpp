/*
 * Decides whether a table's temperatures can be counted in whole hundredths that fit a 16-bit
 * result, and makes the template texts that follow from it. The configured reals pass through
 * their printed form first, so the decision rests on the values the generated C will hold. A
 * refusal returns at once with just a reason, and the text functions look at Available before they
 * use the numbers.
 */
#include "codegen/CentiLookup.h"

#include <charconv>
#include <cmath>
#include <optional>

#include "util/Messages.h"
#include "util/RealFormat.h"

namespace quenlox {

namespace {

/// A whole number of hundredths within this many hundredths is that number: the decimal
/// texts of 0.1 or 2.35 are not exact in binary.
constexpr long double kCentiTolerance = 1e-6L;

std::optional<long long> WholeHundredths(double value) {
    const long double centi = static_cast<long double>(value) * 100;
    if (!std::isfinite(centi) || std::fabs(centi) > 1e15L)
        return std::nullopt;
    const long double whole = std::nearbyint(centi);
    if (std::fabs(centi - whole) > kCentiTolerance)
        return std::nullopt;
    return static_cast<long long>(whole);
}

bool FitsCenti(long double centi) {
    return centi >= -kCentiLimit && centi <= kCentiLimit;
}

TCentiLookup Absent(std::string reason) {
    TCentiLookup lookup;
    lookup.Absence = std::move(reason);
    return lookup;
}

}  // namespace

double GeneratedTemperatureValue(long double temperature) {
    const std::string text = FormatGeneral(temperature, '.');
    double value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

TCentiLookup CentiLookupFor(const TThermistorConfiguration& configuration,
                            const TTableData& table) {
    return CentiLookupFor(configuration, table.Count);
}

TCentiLookup CentiLookupFor(const TThermistorConfiguration& configuration, int rowCount) {
    const auto min = WholeHundredths(GeneratedTemperatureValue(configuration.TempratureMin));
    if (!min)
        return Absent(msg::FormatCentiMinimumNotWhole(FormatGeneral(configuration.TempratureMin)));
    const auto step = WholeHundredths(GeneratedTemperatureValue(configuration.TemperatureSteps));
    if (!step)
        return Absent(msg::FormatCentiStepNotWhole(FormatGeneral(configuration.TemperatureSteps)));
    // Kept as long double so that the product with a large step cannot overflow an integer. With
    // no row or one row the last temperature is the minimum; 166 rows from -4000 in steps of 100
    // end at -4000 + 165 * 100 = 12500. The other rows lie between the two ends, so testing these
    // is enough.
    const long double lastIndex = rowCount > 1 ? rowCount - 1 : 0;
    const long double last = static_cast<long double>(*min) + lastIndex * *step;
    if (!FitsCenti(*min) || !FitsCenti(last)) {
        const long double beyond = FitsCenti(*min) ? last : *min;
        return Absent(msg::FormatCentiOutOfRange(FormatGeneral(beyond / 100)));
    }
    TCentiLookup lookup;
    lookup.Available = true;
    lookup.MinCenti = static_cast<std::int32_t>(*min);
    lookup.StepCenti = static_cast<std::int32_t>(*step);
    return lookup;
}

std::string CentiLookupSwitch(const TCentiLookup& lookup) {
    return lookup.Available ? "1" : "0 /* " + lookup.Absence + " */";
}

std::string CentiMinText(const TCentiLookup& lookup) {
    return lookup.Available ? std::to_string(lookup.MinCenti) : std::string();
}

std::string CentiStepText(const TCentiLookup& lookup) {
    return lookup.Available ? std::to_string(lookup.StepCenti) : std::string();
}

}  // namespace quenlox
