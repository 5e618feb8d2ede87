#include "codegen/RangeCheck.h"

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

void MendElementType(const TTableData& table, TThermistorConfiguration& configuration) {
    if (table.Count <= 0)
        return;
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

}  // namespace quenlox
