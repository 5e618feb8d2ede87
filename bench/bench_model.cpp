// Cost of one Steinhart–Hart resistance solve, the inner step of every sweep row and
// of the resistance curve.

#include <benchmark/benchmark.h>

#include "model/Thermistor.h"

namespace {

using namespace quenlox;

void BM_ResistanceAtUsualNtc(benchmark::State& state) {
    TThermistorConfiguration configuration;
    configuration.SetCoefficientValue(0, 1.009249522e-03L);
    configuration.SetCoefficientValue(1, 2.378405444e-04L);
    configuration.SetCoefficientValue(2, 2.019202697e-07L);
    TTableData measured(100);
    TThermistor thermistor(
        configuration, [](long double Rt, long double) { return Rt; }, measured);
    double t = -40;
    for (auto _ : state) {
        benchmark::DoNotOptimize(thermistor.ResistanceAt(t));
        t = t < 125 ? t + 0.37 : -40;
    }
}
BENCHMARK(BM_ResistanceAtUsualNtc);

}  // namespace

BENCHMARK_MAIN();
