// The sweep of 100 001 rows (-50 to 50 °C in steps of 0.001, 16-bit unsigned ADC, start
// formula) through BuildCodeTable with the formula evaluator, against the same sweep
// written by hand with the formula compiled in. At the end the program prints the sweep as
// a ratio to the hand-written one, from the same run (medians with --benchmark_repetitions;
// --benchmark_enable_random_interleaving=true spreads the machine's noise over both).

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <map>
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
}

BENCHMARK(BM_HandWrittenSweep)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuildCodeTableWithEvaluator)->Unit(benchmark::kMillisecond);

/// The console report, then the sweep's time as a ratio to the hand-written one: of the
/// medians with --benchmark_repetitions (else of the single runs), and of the fastest runs.
class TRatioReporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            const std::string& name = run.run_name.function_name;
            if (run.run_type == Run::RT_Iteration) {
                const double time = run.GetAdjustedRealTime();
                if (FFastest.count(name) == 0 || time < FFastest[name])
                    FFastest[name] = time;
                if (FMedian.count(name) == 0 || !FHasMedian[name])
                    FMedian[name] = time;
            } else if (run.aggregate_name == "median") {
                FMedian[name] = run.GetAdjustedRealTime();
                FHasMedian[name] = true;
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        const std::string native = "BM_HandWrittenSweep", sweep = "BM_BuildCodeTableWithEvaluator";
        if (FMedian.count(native) == 0 || FMedian.count(sweep) == 0)
            return;
        std::printf("\nSweep / hand-written: %.3fx of the medians (%.1f / %.1f ns per row)",
                    FMedian[sweep] / FMedian[native], FMedian[sweep] * 1e6 / 100001,
                    FMedian[native] * 1e6 / 100001);
        if (FFastest.count(native) != 0 && FFastest.count(sweep) != 0)
            std::printf(", %.3fx of the fastest runs", FFastest[sweep] / FFastest[native]);
        std::printf("\n");
    }

  private:
    std::map<std::string, double> FMedian, FFastest;
    std::map<std::string, bool> FHasMedian;
};

}  // namespace

int main(int argc, char** argv) {
    TRatioReporter reporter;
    return bench::RunBenchmarks(argc, argv, reporter);
}
