// The sweep of 100 001 rows (-50 to 50 °C in steps of 0.001, 16-bit unsigned ADC, start
// formula) through BuildCodeTable with the formula evaluator, against the same sweep
// written by hand with the formula compiled in: once with the cubic's constants in long
// double, once all in double as the product's fast path computes. At the end the program
// prints the sweep as a ratio to each hand-written one, from the same run (medians with
// --benchmark_repetitions; --benchmark_enable_random_interleaving=true spreads the
// machine's noise over them).

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "BenchSupport.h"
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
    for (auto _ : state) {
        thermistor.BuildCodeTable();
        benchmark::DoNotOptimize(thermistor.ResultTable.GetValue(100000));
    }
    state.counters["rows"] = thermistor.ResultTable.Count;
}

/// The native reference, written as anybody would and calling no project code: the
/// Steinhart–Hart cubic in y = ln R solved by Cardano (long double coefficients), the start
/// formula in C++, the same clamping, rows stored in plain arrays.
void BM_HandWrittenSweep(benchmark::State& state) {
    const long double A = 1.009249522e-3L, B = 2.378405444e-4L, C = 2.019202697e-7L;
    const long n = 100001;
    std::vector<double> temperatures(n), codes(n);
    for (auto _ : state) {
        for (long i = 0; i < n; ++i) {
            const long double t = -50 + 0.001L * i;
            const double T = static_cast<double>(t) + 273.15;
            const double p = static_cast<double>(B / C);
            const double q = static_cast<double>((A - 1.0L / T) / C);
            const long double rt = std::exp(bench::PlainRealRoot(p, q));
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
    state.counters["rows"] = static_cast<double>(n);
}

/// The same sweep written by hand entirely in double, as the product's fast path computes:
/// the row temperature, the cubic's constants, the root, the resistance and the formula.
void BM_HandWrittenSweepDouble(benchmark::State& state) {
    const double A = 1.009249522e-3, B = 2.378405444e-4, C = 2.019202697e-7;
    const long n = 100001;
    std::vector<double> temperatures(n), codes(n);
    for (auto _ : state) {
        for (long i = 0; i < n; ++i) {
            const double t = -50 + 0.001 * static_cast<double>(i);
            const double T = t + 273.15;
            const double rt = std::exp(bench::PlainRealRoot(B / C, (A - 1 / T) / C));
            const double k = rt / (rt + 5000);
            double code = 65535 * k;
            if (code < 0)
                code = 0;
            if (code > 65535)
                code = 65535;
            temperatures[i] = t;
            codes[i] = code;
        }
        benchmark::DoNotOptimize(codes.data());
    }
    state.counters["rows"] = static_cast<double>(n);
}

BENCHMARK(BM_HandWrittenSweep)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HandWrittenSweepDouble)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuildCodeTableWithEvaluator)->Unit(benchmark::kMillisecond);

/// The sweep's time as a ratio to each hand-written one, and per row.
void PrintSweepRatios(const bench::TRunFigures& figures, std::FILE* out) {
    const std::string sweep = "BM_BuildCodeTableWithEvaluator";
    std::fprintf(out, "\n");
    for (const std::string native : {"BM_HandWrittenSweep", "BM_HandWrittenSweepDouble"}) {
        if (!figures.Has(sweep) || !figures.Has(native))
            continue;
        std::fprintf(out, "(%.1f / %.1f ns per row) ", figures.Time(sweep) * 1e9 / 100001,
                     figures.Time(native) * 1e9 / 100001);
        bench::PrintRatio(figures, out, sweep, native);
    }
}

}  // namespace

int main(int argc, char** argv) {
    return bench::RunBenchmarks(argc, argv, PrintSweepRatios);
}
