// The accuracy report of a table of 100 001 rows (-50 to 50 °C in steps of 0.001, 16-bit
// unsigned ADC, start formula), against the sweep that made the table, and the step choice
// for a target error at 16 bits over -40..125 °C.

#include <benchmark/benchmark.h>

#include "accuracy/AccuracyReport.h"
#include "formula/FormulaEvaluator.h"
#include "model/Configuration.h"
#include "model/TableData.h"
#include "model/Thermistor.h"

namespace {

using namespace quenlox;

void Configure(TThermistorConfiguration& configuration, long double tmin, long double tmax,
               long double step) {
    configuration.SetCoefficientValue(0, 1.009249522e-3L);
    configuration.SetCoefficientValue(1, 2.378405444e-4L);
    configuration.SetCoefficientValue(2, 2.019202697e-7L);
    configuration.TempratureMin = tmin;
    configuration.TempratureMax = tmax;
    configuration.TemperatureSteps = step;
    configuration.SetADCResolution(10);
    configuration.ADCType = 0;
    configuration.ElementType = TCType::ctWord;
}

/// The input of a sweep run as the flow runs it.
TAccuracyInput SweptInput(long double tmin, long double tmax, long double step) {
    TThermistorConfiguration configuration;
    Configure(configuration, tmin, tmax, step);
    TTableData measured(100);
    TFormulaEvaluator evaluator(configuration);
    evaluator.SetFormulaLines(kStartFormulaLines);
    TThermistor thermistor(configuration, evaluator.AsCodeFunction(), measured);
    thermistor.BuildCodeTable();
    return AccuracyInputOf(thermistor, kStartFormulaLines, {});
}

void BM_AccuracyReport100001Rows16Bits(benchmark::State& state) {
    const TAccuracyInput input = SweptInput(-50, 50, 0.001L);
    std::size_t codes = 0;
    for (auto _ : state) {
        const TAccuracyReport report = ComputeAccuracyReport(input);
        codes = report.Codes.size();
        benchmark::DoNotOptimize(report.MaxError);
    }
    state.counters["rows"] = input.Table.Count;
    state.counters["codes"] = static_cast<double>(codes);
}
BENCHMARK(BM_AccuracyReport100001Rows16Bits)->Unit(benchmark::kMillisecond);

/// The sweep of the same table, for scale.
void BM_Sweep100001Rows16Bits(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(SweptInput(-50, 50, 0.001L).Table.Count);
}
BENCHMARK(BM_Sweep100001Rows16Bits)->Unit(benchmark::kMillisecond);

void BM_ChooseStepForTargetError16Bits(benchmark::State& state) {
    const TAccuracyInput input = SweptInput(-40, 125, 5);
    for (auto _ : state) benchmark::DoNotOptimize(ChooseStepForTargetError(input, 0.05L).Step);
}
BENCHMARK(BM_ChooseStepForTargetError16Bits)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
