// One two-stage Steinhart–Hart fit of 100 measured points, as a chart drawing in the
// table form runs it.

#include <benchmark/benchmark.h>

#include "model/Thermistor.h"

namespace {

using quenlox::TTableData;
using quenlox::TThermistor;
using quenlox::TThermistorConfiguration;

void BM_TwoStageFit100Points(benchmark::State& state) {
    TThermistorConfiguration configuration;
    TTableData measured(100);
    TThermistor thermistor(configuration, {}, measured);
    configuration.SetCoefficientValue(0, 1.129148e-3L);
    configuration.SetCoefficientValue(1, 2.34125e-4L);
    configuration.SetCoefficientValue(2, 8.76741e-8L);
    // A 10 kOhm curve from -40 to 125 °C with a small deterministic measuring error.
    for (int i = 0; i < 100; ++i) {
        const double t = -40 + 165.0 * i / 99;
        const double error = 1 + 0.002 * ((i * 37) % 11 - 5) / 5.0;
        measured.Add(t, thermistor.ResistanceAt(t) * error);
    }
    configuration.SetRepresentationForm(quenlox::TRepresentationForm::rfTable);
    for (auto _ : state) {
        benchmark::DoNotOptimize(thermistor.FitCoefficients());
        benchmark::DoNotOptimize(thermistor.FittedCoefficients.data());
    }
}
BENCHMARK(BM_TwoStageFit100Points)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
