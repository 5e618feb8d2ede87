/*
 * Produces the preferred values of a series and reads the text that picks one. Each series is
 * reduced to the whole-number mantissas of one decade, from a table for the two coarse ones and
 * from a rounded geometric sequence for the finer three. StandardValuesAround scales those
 * mantissas over the decades near a value and keeps what lies within a factor of ten of it.
 */
#include "budget/StandardValues.h"

#include <array>
#include <cmath>

#include "script/Names.h"
#include "util/Error.h"
#include "util/Messages.h"

namespace quenlox {

namespace {

// In the order of TStandardSeries, since both name lookups convert between index and enumerator by
// a cast.
constexpr std::array<std::string_view, 5> kSeriesNames = {"E12", "E24", "E48", "E96", "E192"};

constexpr std::array<int, 24> kE24 = {100, 110, 120, 130, 150, 160, 180, 200, 220, 240, 270, 300,
                                      330, 360, 390, 430, 470, 510, 560, 620, 680, 750, 820, 910};

/// E48, E96 and E192 are 10^(i/n) to three digits, but for one value of E192.
std::vector<int> GeometricMantissas(int count) {
    std::vector<int> mantissas;
    for (int i = 0; i < count; ++i) {
        // For 48 values, i = 1 gives 10^(1/48) = 1.049, hence 105.
        const auto value = static_cast<int>(
            std::lround(std::pow(10.0L, i / static_cast<long double>(count)) * 100));
        mantissas.push_back(count == 192 && value == 919 ? 920 : value);
    }
    return mantissas;
}

/// m · 10^(exponent - 2): exact for whole values, the nearest long double otherwise.
long double ValueOf(int mantissa, int exponent) {
    // The exponent is that of the leading digit: 470 with exponent 3 is 470 * 10 = 4700, and with
    // exponent 0 it is 470 / 100 = 4.7. Dividing avoids a scale such as 0.01, which is itself
    // inexact.
    const int shift = exponent - 2;
    const long double scale = std::pow(10.0L, std::abs(shift));
    return shift >= 0 ? mantissa * scale : mantissa / scale;
}

}  // namespace

std::optional<TStandardSeries> StandardSeriesNamed(std::string_view name) {
    for (std::size_t i = 0; i < kSeriesNames.size(); ++i)
        if (script::SameName(name, kSeriesNames[i]))
            return static_cast<TStandardSeries>(i);
    return std::nullopt;
}

std::string_view StandardSeriesName(TStandardSeries series) {
    return kSeriesNames[static_cast<std::size_t>(series)];
}

std::vector<int> StandardMantissas(TStandardSeries series) {
    switch (series) {
        case TStandardSeries::ssE12: {
            std::vector<int> mantissas;
            // E12 is every other value of E24: 100, 120, 150 and so on.
            for (std::size_t i = 0; i < kE24.size(); i += 2) mantissas.push_back(kE24[i]);
            return mantissas;
        }
        case TStandardSeries::ssE24:
            return {kE24.begin(), kE24.end()};
        case TStandardSeries::ssE48:
            return GeometricMantissas(48);
        case TStandardSeries::ssE96:
            return GeometricMantissas(96);
        case TStandardSeries::ssE192:
            return GeometricMantissas(192);
    }
    return {};
}

std::vector<long double> StandardValuesAround(TStandardSeries series, long double value) {
    const long double low = value / 10;
    const long double high = value * 10;
    const std::vector<int> mantissas = StandardMantissas(series);
    std::vector<long double> values;
    // One decade more on both sides, so that rounding in log10 loses no value; the range test
    // drops the surplus. For 1000 the exponents run from 1 to 5, and values from 100 to 10000
    // stay.
    const auto first = static_cast<int>(std::floor(std::log10(low))) - 1;
    const auto last = static_cast<int>(std::floor(std::log10(high))) + 1;
    for (int exponent = first; exponent <= last; ++exponent)
        for (const int mantissa : mantissas) {
            const long double candidate = ValueOf(mantissa, exponent);
            if (candidate >= low && candidate <= high)
                values.push_back(candidate);
        }
    return values;
}

TValueChoice ParseValueChoice(std::string_view text) {
    // Splits at the first equals sign, so "R1=E24=x" is refused because "E24=x" names no series.
    const std::size_t equals = text.find('=');
    const auto refuse = [&] { return Error(msg::FillFields(msg::kChooseNotSeriesFormat, {text})); };
    if (equals == std::string_view::npos || equals == 0)
        throw refuse();
    const auto series = StandardSeriesNamed(text.substr(equals + 1));
    if (!series)
        throw refuse();
    return {std::string(text.substr(0, equals)), *series};
}

}  // namespace quenlox
