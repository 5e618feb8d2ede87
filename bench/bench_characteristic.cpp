// The sweep of 100 001 rows (-40 to 60 °C in steps of 0.001, 16-bit unsigned ADC, start
// formula) through BuildCodeTable with the formula evaluator, for every form of the
// characteristic: Steinhart-Hart (the solver's run of rows), a Pt100, a KTY81-210 and an
// R-T table (row by row). At the end the program prints each form's time per row and as a
// ratio to the Steinhart-Hart sweep, from the same run (medians with --benchmark_repetitions).

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "formula/FormulaEvaluator.h"
#include "model/CallendarVanDusen.h"
#include "model/Configuration.h"
#include "model/RtTable.h"
#include "model/SiliconPtc.h"
#include "model/TableData.h"
#include "model/Thermistor.h"

namespace {

using namespace quenlox;

constexpr long kRows = 100001;

/// Vishay NTCLE100E3103's R-T table, -40 to 100 °C in steps of 5.
std::shared_ptr<const TCharacteristic> VishayTable() {
    const long double R[] = {332094,  239900,  175200, 129287, 96358, 72500, 55046, 42157,
                             32554,   25339,   19872,  15698,  12488, 10000, 8059,  6535,
                             5330,    4372,    3605,   2989,   2490,  2084,  1753,  1481,
                             1256.9L, 1070.4L, 915.4L, 786,    677.3L};
    std::vector<TRtTablePoint> points;
    for (int i = 0; i < 29; ++i) points.push_back({-40.0L + 5 * i, R[i]});
    return std::make_shared<const TRtTable>(points, TTemperatureUnitsEnum::mCelsius);
}

std::shared_ptr<const TCharacteristic> Form(int form) {
    switch (form) {
        case 1:
            return std::make_shared<const TCallendarVanDusen>(100);
        case 2:
            return std::make_shared<const TSiliconPtc>(2000, 7.874e-3L, 1.874e-5L);
        case 3:
            return VishayTable();
        default:
            return nullptr;
    }
}

void BM_Sweep(benchmark::State& state) {
    TThermistorConfiguration configuration;
    configuration.SetCoefficientValue(0, 1.009249522e-3L);
    configuration.SetCoefficientValue(1, 2.378405444e-4L);
    configuration.SetCoefficientValue(2, 2.019202697e-7L);
    if (const auto characteristic = Form(static_cast<int>(state.range(0))))
        configuration.SetCharacteristic(characteristic);
    configuration.TempratureMin = -40;
    configuration.TempratureMax = 60;
    configuration.TemperatureSteps = 0.001L;
    configuration.SetADCResolution(10);
    TTableData measured(100);
    TFormulaEvaluator evaluator(configuration);
    evaluator.SetFormulaLines(kStartFormulaLines);
    TThermistor thermistor(configuration, evaluator.AsCodeFunction(), measured);
    for (auto _ : state) {
        thermistor.BuildCodeTable();
        benchmark::DoNotOptimize(thermistor.ResultTable.GetValue(kRows - 1));
    }
    state.counters["rows"] = thermistor.ResultTable.Count;
}

BENCHMARK(BM_Sweep)
    ->ArgName("form")
    ->Arg(0)  // Steinhart-Hart
    ->Arg(1)  // Pt100
    ->Arg(2)  // KTY81-210
    ->Arg(3)  // R-T table
    ->Unit(benchmark::kMillisecond);

/// Each form's time per row and as a ratio to the Steinhart-Hart sweep: of the medians with
/// --benchmark_repetitions, else of the single runs.
void PrintFormRatios(const bench::TRunFigures& figures, std::FILE* out) {
    static const char* const kNames[] = {"Steinhart-Hart", "Pt100", "KTY81-210", "R-T table"};
    const auto name = [](int form) { return "BM_Sweep/form:" + std::to_string(form); };
    if (!figures.Has(name(0)))
        return;
    std::fprintf(out, "\n");
    for (int form = 0; form < 4; ++form)
        if (figures.Has(name(form)))
            std::fprintf(out, "%-15s %5.1f ns per row, %.3fx of Steinhart-Hart\n", kNames[form],
                         figures.Time(name(form)) * 1e9 / kRows,
                         figures.Time(name(form)) / figures.Time(name(0)));
}

}  // namespace

int main(int argc, char** argv) {
    return bench::RunBenchmarks(argc, argv, PrintFormRatios);
}
