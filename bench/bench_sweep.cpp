// The sweep of 100 001 rows (-50 to 50 °C in steps of 0.001, 16-bit unsigned ADC, start
// formula) through BuildCodeTable with the formula evaluator, against the same sweep
// written by hand with the formula compiled in.

#include <benchmark/benchmark.h>

#include <vector>

#include "formula/FormulaEvaluator.h"
#include "model/Configuration.h"
#include "model/TableData.h"
#include "model/Thermistor.h"

namespace {

using namespace quenlox;

void Configure(TThermistorConfiguration& configuration) {
    configuration.SetCoefficientValue(0, 1.009249522e-3L);
    configuration.SetCoefficientValue(1, 2.378405444e-4L);
    configuration.SetCoefficientValue(2, 2.019202697e-7L);
    configuration.TempratureMin = -50;
    configuration.TempratureMax = 50;
    configuration.TemperatureSteps = 0.001L;
    configuration.SetADCResolution(10);
    configuration.ADCType = 0;
}

void BM_BuildCodeTableWithEvaluator(benchmark::State& state) {
    TThermistorConfiguration configuration;
    Configure(configuration);
    TTableData measured(100);
    TFormulaEvaluator evaluator(configuration);
    evaluator.SetFormulaLines(kStartFormulaLines);
    TThermistor thermistor(configuration, evaluator.AsCodeFunction(), measured);
    thermistor.CodeBatchFunction = evaluator.AsCodeBatchFunction();
    for (auto _ : state) {
        thermistor.BuildCodeTable();
        benchmark::DoNotOptimize(thermistor.ResultTable.GetValue(100000));
    }
    state.counters["rows"] = thermistor.ResultTable.Count;
}

/// The native reference: the same resistance per row, the start formula in C++, the same
/// clamping, rows stored in plain arrays.
void BM_HandWrittenSweep(benchmark::State& state) {
    TThermistorConfiguration configuration;
    Configure(configuration);
    TTableData measured(100);
    TThermistor thermistor(configuration, {}, measured);
    const long n = 100001;
    std::vector<double> temperatures(n), codes(n);
    for (auto _ : state) {
        for (long i = 0; i < n; ++i) {
            const long double t = -50 + 0.001L * i;
            const long double rt = thermistor.ResistanceAt(static_cast<double>(t));
            const long double r1 = 5000;
            const long double k = rt / (rt + r1);
            double code = static_cast<double>(65535 * k);
            if (code < 0)
                code = 0;
            if (code > 65535)
                code = 65535;
            temperatures[i] = static_cast<double>(t);
            codes[i] = code;
        }
        benchmark::DoNotOptimize(codes.data());
    }
}

BENCHMARK(BM_HandWrittenSweep)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuildCodeTableWithEvaluator)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
