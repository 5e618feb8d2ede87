// The formula page's settings (sweep range and units, ADC), the range check and the sweep.

#include <string>
#include <utility>

#include "flow/Flow.h"
#include "flow/SelectorItems.h"
#include "flow/SweepFields.h"
#include "util/AdcRange.h"
#include "util/Error.h"
#include "util/Messages.h"
#include "util/RealFormat.h"
#include "util/Rounding.h"
#include "util/StopToken.h"

namespace quenlox {

namespace {

/// Check Syntax before any sweep runs the formula on a typical thermistor at room
/// temperature.
constexpr long double kSampleResistance = 10000;
constexpr long double kSampleTemperature = 25;

}  // namespace

void TQuenloxFlow::FollowInputUnits() {
    const TProject& applied = FState.Inputs;
    const bool projectChoseResultUnits =
        applied.Sweep.Units && applied.Characteristic.Units == Configuration.InputTemperatureUnits;
    if (!projectChoseResultUnits)
        Configuration.ResultTemperatureUnits = Configuration.InputTemperatureUnits;
}

void TQuenloxFlow::SweepOverMeasuredRange() {
    if (FState.SweepRangeChosen || FState.MeasuredData.Count < 1)
        return;
    Configuration.TempratureMin = FState.MeasuredData.MinTemperature;
    Configuration.TempratureMax = FState.MeasuredData.MaxTemperature;
}

void TQuenloxFlow::SwitchResultUnits(TTemperatureUnitsEnum units) {
    if (units == Configuration.ResultTemperatureUnits)
        return;
    const bool toFahrenheit = units == TTemperatureUnitsEnum::mFahrenheit;
    const auto convert = [toFahrenheit](long double t) {
        return toFahrenheit ? CelsiusToFahrenheit(t) : FahrenheitToCelsius(t);
    };
    Configuration.TempratureMin = convert(Configuration.TempratureMin);
    Configuration.TempratureMax = convert(Configuration.TempratureMax);
    Configuration.TemperatureSteps *= DifferenceFactorInto(units);
    Configuration.ResultTemperatureUnits = units;
}

void TQuenloxFlow::SetAdc(int bits, bool isSigned) {
    if (bits < kMinAdcBits || bits > kMaxAdcBits)
        throw Error(msg::FillFields(
            msg::kProjectOutOfRangeFormat,
            {"adc.bits", std::to_string(kMinAdcBits), std::to_string(kMaxAdcBits)}));
    Configuration.SetADCResolution(AdcResolutionIndex(bits));
    Configuration.ADCType = isSigned ? 1 : 0;
    ShowADCCodeRange(Configuration, FState.RangeLabels);
}

TSweepView TQuenloxFlow::SweepView() const {
    TRangeLabels adc;
    ShowADCCodeRange(Configuration, adc);
    TSweepView view;
    view.ResultTemperatureUnitsIndex = ItemOf(Configuration.ResultTemperatureUnits);
    view.ADCResolutionIndex = Configuration.ADCResolution;
    view.ADCTypeIndex = Configuration.ADCType;
    view.TempMinText = FormatGeneral(Configuration.TempratureMin, FDecimalSeparator);
    view.TempMaxText = FormatGeneral(Configuration.TempratureMax, FDecimalSeparator);
    view.TempStepText = FormatGeneral(Configuration.TemperatureSteps, FDecimalSeparator);
    view.ADCMinText = std::move(adc.ADCMinText);
    view.ADCMaxText = std::move(adc.ADCMaxText);
    return view;
}

const TRangeLabels& TQuenloxFlow::CheckRange() {
    FEvaluator.ResetMessageBudget();
    // A compile error belongs to no row: it is raised before the rows run.
    FEvaluator.Compile();
    CheckRangeExecute(FThermistor, FState.RangeLabels);
    return FState.RangeLabels;
}

std::string TQuenloxFlow::CheckSyntax() {
    FEvaluator.ResetMessageBudget();
    FEvaluator.Compile();
    // The formula runs once on the last sweep's first row as the results hold it (its
    // temperature in the result units and its value), or on sample values before any sweep;
    // an error names what was passed.
    const TTableData& table = FThermistor.ResultTable;
    const bool sample = table.Count == 0;
    const long double rowValue = sample ? kSampleResistance : table.GetValue(0);
    const long double rowTemperature = sample ? kSampleTemperature : table.GetTemperature(0);
    try {
        FEvaluator.EvaluateFormula(rowValue, rowTemperature);
    } catch (const Error& error) {
        throw Error(msg::FormatFormulaErrorAtRow(error.what(), rowTemperature,
                                                 UnitLetter(Configuration.ResultTemperatureUnits),
                                                 static_cast<double>(rowValue)),
                    error.Position());
    }
    return std::string(msg::kFormulaSyntaxCorrect);
}

void TQuenloxFlow::CheckRangeOverSweep(const TProgressCallback& progress) {
    CheckRange();
    RunFormulaOverSweep(progress);
}

void TQuenloxFlow::RunFormulaOverSweep(const TProgressCallback& progress) {
    // Every row of the sweep runs the formula, so that an error at one row shows at Check
    // Range and not only at Next; the table of the last sweep stays.
    TTableData previous = FThermistor.ResultTable;
    try {
        FThermistor.BuildCodeTable(progress);
    } catch (...) {
        FThermistor.ResultTable = std::move(previous);
        throw;
    }
    FThermistor.ResultTable = std::move(previous);
}

TTableData TQuenloxFlow::SweepTable(const TProgressCallback& progress) {
    const TStopStep step(msg::kStepSweep);
    FEvaluator.ResetMessageBudget();
    FEvaluator.Compile();
    // The sweep fills a new table (as it would fill the old one after clearing it), so the
    // old one is kept for a failure without a copy.
    TTableData previous(0);
    std::swap(previous, FThermistor.ResultTable);
    try {
        FThermistor.BuildCodeTable(progress);
        MendElementType(FThermistor.ResultTable, Configuration);
    } catch (...) {
        FThermistor.ResultTable = std::move(previous);
        throw;
    }
    return previous;
}

void TQuenloxFlow::RunSweep(const TProgressCallback& progress) {
    SweepTable(progress);
    FState.Results = TResultsView(FThermistor.ResultTable, Configuration.ElementType,
                                  Configuration.ResultTemperatureUnits);
}

void TQuenloxFlow::RunCodeTableGeneration(const TProgressCallback& progress) {
    RunSweepAndChoose(progress);
    GenerateAfterSweep();
}

void TQuenloxFlow::RunSweepAndChoose(const TProgressCallback& progress) {
    SweepAndChoose(progress, true);
}

void TQuenloxFlow::GenerateAfterSweep() {
    constexpr TGeneratedOutput kOrder[] = {TGeneratedOutput::goCSource, TGeneratedOutput::goCHeader,
                                           TGeneratedOutput::goAsmSource,
                                           TGeneratedOutput::goAsmInclude};
    GenerateBatch(kOrder);
}

}  // namespace quenlox
