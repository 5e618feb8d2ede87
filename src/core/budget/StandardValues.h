#pragma once
// The standard values of resistors and capacitors (IEC 60063): the series E12, E24 (two
// significant digits), E48, E96 and E192 (three), each value times any power of ten; and
// the choice --choose NAME=SERIES asks for.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quenlox {

enum class TStandardSeries : std::uint8_t { ssE12, ssE24, ssE48, ssE96, ssE192 };

/// The series named "E12" .. "E192" (any case), or nothing.
std::optional<TStandardSeries> StandardSeriesNamed(std::string_view name);
std::string_view StandardSeriesName(TStandardSeries series);

/// The series' values of one decade, 100 .. 999 (E12 and E24 as 100, 120, ...).
std::vector<int> StandardMantissas(TStandardSeries series);

/// Every value of the series from value / 10 to value * 10, both included, rising. `value`
/// must be above 0.
std::vector<long double> StandardValuesAround(TStandardSeries series, long double value);

/// `NAME=SERIES` of --choose.
struct TValueChoice {
    std::string Name;
    TStandardSeries Series = TStandardSeries::ssE96;
    bool operator==(const TValueChoice&) const = default;
};

/// Raises "'%s' is not NAME=E12, NAME=E24, NAME=E48, NAME=E96 or NAME=E192".
TValueChoice ParseValueChoice(std::string_view text);

}  // namespace quenlox
