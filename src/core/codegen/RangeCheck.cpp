#include "codegen/RangeCheck.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "util/Messages.h"
#include "util/Rounding.h"

namespace quenlox {

TADCCodeRange ConfiguredADCCodeRange(const TThermistorConfiguration& configuration) {
    return ADCCodeRange(configuration.ADCSigned(), configuration.ADCBits());
}

void ShowADCCodeRange(const TThermistorConfiguration& configuration, TRangeLabels& labels) {
    const TADCCodeRange range = ConfiguredADCCodeRange(configuration);
    labels.ADCMinText = "NADCMin: " + std::to_string(range.NADCMin);
    labels.ADCMaxText = "NADCMax: " + std::to_string(range.NADCMax);
}

void CheckRangeExecute(TThermistor& thermistor, TRangeLabels& labels) {
    thermistor.ComputeCodeRange();
    const long double codeMin = thermistor.CodeMin;
    const long double codeMax = thermistor.CodeMax;
    // Round before touching the labels, so that a code beyond 64 bits changes nothing.
    const std::int64_t roundedMin = RoundToInt64(codeMin);
    const std::int64_t roundedMax = RoundToInt64(codeMax);

    TRangeLabels updated = labels;
    ShowADCCodeRange(thermistor.Configuration, updated);
    const TADCCodeRange range = ConfiguredADCCodeRange(thermistor.Configuration);
    updated.NadcMinRed = codeMin < range.NADCMin;
    updated.NadcMaxRed = codeMax > range.NADCMax;
    updated.WarningRed = updated.NadcMinRed || updated.NadcMaxRed;
    updated.WarningText =
        std::string(updated.WarningRed ? msg::kRangeWarning : msg::kNoRangeWarning);
    updated.NadcMinText = "Nadc Min = " + std::to_string(roundedMin);
    updated.NadcMaxText = "Nadc Max = " + std::to_string(roundedMax);
    labels = std::move(updated);

    thermistor.Configuration.ElementType = ChooseElementType(codeMin, codeMax);
}

namespace {

/// The extremes of the codes, and whether every code is one RoundToInt64 takes without
/// failing (finite, magnitude below 2^63), found without rounding any.
struct TCodeSpan {
    double Smallest;
    double Largest;
    bool AllRoundable;
};

TCodeSpan SpanOf(const TTableData& table) {
    constexpr double kRoundableBelow = 0x1p63;
    TCodeSpan span{table.GetValue(0), table.GetValue(0), true};
    for (const double code : table.CountedValues()) {
        span.Smallest = std::min(span.Smallest, code);
        span.Largest = std::max(span.Largest, code);
        span.AllRoundable = span.AllRoundable && std::fabs(code) < kRoundableBelow;
    }
    return span;
}

/// Row by row: rounds each code until the first that the type does not hold, so that a
/// code that cannot be rounded raises where that row is reached.
bool EveryRowHolds(const TTableData& table, TCType type) {
    for (int i = 0; i < table.Count; ++i)
        if (!ElementTypeHolds(type, table.GetValue(i)))
            return false;
    return true;
}

/// The check one row at a time, for a table with rows beyond its columns, which raise
/// "Range check error" where they are reached.
void MendRowByRow(const TTableData& table, TThermistorConfiguration& configuration) {
    bool allFit = true;
    long double smallest = table.GetValue(0);
    long double largest = smallest;
    for (int i = 0; i < table.Count; ++i) {
        const long double code = table.GetValue(i);
        if (code < smallest)
            smallest = code;
        if (code > largest)
            largest = code;
        if (allFit && !ElementTypeHolds(configuration.ElementType, code))
            allFit = false;
    }
    if (!allFit)
        configuration.ElementType = ChooseElementType(smallest, largest);
}

}  // namespace

void MendElementType(const TTableData& table, TThermistorConfiguration& configuration) {
    if (table.Count <= 0)
        return;
    if (table.CountedValues().size() < static_cast<std::size_t>(table.Count)) {
        MendRowByRow(table, configuration);
        return;
    }
    const TCodeSpan span = SpanOf(table);
    // The rounding is monotonic, so the type holds every code when it holds the extremes.
    const bool allFit = span.AllRoundable
                            ? ElementTypeHolds(configuration.ElementType, span.Smallest) &&
                                  ElementTypeHolds(configuration.ElementType, span.Largest)
                            : EveryRowHolds(table, configuration.ElementType);
    if (!allFit)
        configuration.ElementType = ChooseElementType(span.Smallest, span.Largest);
}

}  // namespace quenlox
