// Cost of the formula path against a native reference measured in the same run: one
// sweep row written in C++ (the Steinhart–Hart resistance solve plus the start formula
// compiled in). At the end the program prints every benchmark as a ratio to that row,
// since absolute times drift between runs on shared machines. A second reference, when
// muparser is installed: the start formula as the one expression
// `NADCMax * Rt / (Rt + 5000)`, compiled once with its variables bound once.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "formula/FormulaEvaluator.h"
#include "model/Configuration.h"
#include "model/TableData.h"
#include "model/Thermistor.h"
#include "script/CompiledFormula.h"

#if QUENLOX_BENCH_MUPARSER
#include <muParser.h>
#endif

namespace {

using namespace quenlox;

constexpr const char* kNativeRow = "BM_NativeRow";
/// The statistic of the repetitions' fastest time (with --benchmark_repetitions).
constexpr const char* kFastest = "fastest";

double Fastest(const std::vector<double>& times) {
    return times.empty() ? 0 : *std::min_element(times.begin(), times.end());
}

void Configure(TThermistorConfiguration& configuration) {
    configuration.SetCoefficientValue(0, 1.009249522e-3L);
    configuration.SetCoefficientValue(1, 2.378405444e-4L);
    configuration.SetCoefficientValue(2, 2.019202697e-7L);
    configuration.SetADCResolution(10);
}

/// Resistances of a sweep from -50 to 50 °C, so that the evaluator sees changing inputs.
std::vector<long double> SweepResistances() {
    TThermistorConfiguration configuration;
    Configure(configuration);
    TTableData measured(100);
    TThermistor thermistor(configuration, {}, measured);
    std::vector<long double> resistances;
    for (int i = 0; i <= 1000; ++i) resistances.push_back(thermistor.ResistanceAt(-50 + 0.1 * i));
    return resistances;
}

/// The row as anybody would write it, calling no project code: the Steinhart–Hart cubic
/// solved by Cardano (long double coefficients), then the start formula.
void BM_NativeRow(benchmark::State& state) {
    const long double A = 1.009249522e-3L, B = 2.378405444e-4L, C = 2.019202697e-7L;
    double t = -50;
    for (auto _ : state) {
        const double T = t + 273.15;
        const double p = static_cast<double>(B / C);
        const double q = static_cast<double>((A - 1.0L / T) / C);
        const long double rt = std::exp(bench::PlainRealRoot(p, q));
        const long double r1 = 5000;
        const long double k = rt / (rt + r1);
        benchmark::DoNotOptimize(65535 * k);
        t = t < 50 ? t + 0.1 : -50;
    }
}

void BM_EvaluateStartFormula(benchmark::State& state) {
    TThermistorConfiguration configuration;
    Configure(configuration);
    TFormulaEvaluator evaluator(configuration);
    const std::vector<long double> resistances = SweepResistances();
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(evaluator.EvaluateFormula(resistances[i], 25));
        i = i + 1 < resistances.size() ? i + 1 : 0;
    }
}

#if QUENLOX_BENCH_MUPARSER
void BM_MuparserStartFormula(benchmark::State& state) {
    const std::vector<long double> resistances = SweepResistances();
    double rt = 0;
    double nadcMax = 1023;
    mu::Parser parser;
    parser.DefineVar("Rt", &rt);
    parser.DefineVar("NADCMax", &nadcMax);
    parser.SetExpr("NADCMax * Rt / (Rt + 5000)");
    std::size_t i = 0;
    for (auto _ : state) {
        rt = static_cast<double>(resistances[i]);
        benchmark::DoNotOptimize(parser.Eval());
        i = i + 1 < resistances.size() ? i + 1 : 0;
    }
}
BENCHMARK(BM_MuparserStartFormula)->ComputeStatistics(kFastest, Fastest);
#endif

/// The whole compile from text to the compiled formula, with the seven host variables:
/// every turn the text differs from the last one, so nothing compiled is reused.
void CompileEveryTurn(benchmark::State& state, std::vector<std::string> lines) {
    std::vector<std::string> other = lines;
    other.back() += " ";
    const script::TFormulaLines texts[] = {std::make_shared<const std::vector<std::string>>(lines),
                                           std::make_shared<const std::vector<std::string>>(other)};
    const std::vector<std::string> hosts = {"Rt", "Tk", "NADCMin", "NADCMax", "A", "B", "C"};
    bool flip = false;
    for (auto _ : state) {
        auto formula =
            script::TCompiledFormula::Compile(texts[flip], hosts, &script::GlobalLibrary(), "Nadc");
        flip = !flip;
        benchmark::DoNotOptimize(formula.get());
    }
    const auto formula =
        script::TCompiledFormula::Compile(texts[0], hosts, &script::GlobalLibrary(), "Nadc");
    if (!formula->Ok())
        state.SkipWithError(formula->ErrorMessage().c_str());
}

void BM_CompileStartFormula(benchmark::State& state) {
    CompileEveryTurn(state, kStartFormulaLines);
}

const std::vector<std::string> kThirtyLines = {
    "' Linearised divider with a correction table and a small search",
    "FUNCTION Divider(r, top)",
    "    Divider = r / (r + top)",
    "END FUNCTION",
    "DIM corr(4) AS Real",
    "FOR i = 0 TO 4",
    "    corr(i) = 1 + i * 0.001",
    "NEXT i",
    "R1 = 5000",
    "K = Divider(Rt, R1)",
    "idx = Int(K * 4)",
    "IF idx < 0 THEN",
    "    idx = 0",
    "ELSEIF idx > 4 THEN",
    "    idx = 4",
    "END IF",
    "K = K * corr(idx)",
    "lo = NADCMin: hi = NADCMax",
    "target = NADCMax * K",
    "DO WHILE hi - lo > 1",
    "    mid = (lo + hi) \\ 2",
    "    IF mid > target THEN hi = mid ELSE lo = mid",
    "LOOP",
    "SELECT CASE Tk",
    "    CASE IS < -40: offset = -1",
    "    CASE -40 TO 85: offset = 0",
    "    CASE ELSE: offset = 1",
    "END SELECT",
    "NADC = lo + offset",
    "",
};

void BM_CompileThirtyLines(benchmark::State& state) {
    CompileEveryTurn(state, kThirtyLines);
}

void BM_EvaluateThirtyLines(benchmark::State& state) {
    TThermistorConfiguration configuration;
    Configure(configuration);
    TFormulaEvaluator evaluator(configuration);
    evaluator.SetFormulaLines(kThirtyLines);
    for (auto _ : state) benchmark::DoNotOptimize(evaluator.EvaluateFormula(5000, 25));
}

BENCHMARK(BM_NativeRow)->ComputeStatistics(kFastest, Fastest);
BENCHMARK(BM_EvaluateStartFormula)->ComputeStatistics(kFastest, Fastest);
BENCHMARK(BM_CompileStartFormula)->ComputeStatistics(kFastest, Fastest);
BENCHMARK(BM_CompileThirtyLines)->ComputeStatistics(kFastest, Fastest);
BENCHMARK(BM_EvaluateThirtyLines)->ComputeStatistics(kFastest, Fastest);

/// Each benchmark's time per iteration (the median with --benchmark_repetitions) as a ratio
/// to the native row, by the median and by the fastest repetitions; then one call of the
/// start formula against muparser's (a busy machine only ever adds time, so the fastest
/// repetitions are the steadier figure).
void PrintRatios(const bench::TRunFigures& figures, std::FILE* out) {
    if (!figures.Has(kNativeRow) || figures.Time(kNativeRow) <= 0)
        return;
    const bool withFastest = figures.HasFastest(kNativeRow) && figures.Fastest(kNativeRow) > 0;
    std::fprintf(out, "\nRatio to %s (%.1f ns)%s:\n", kNativeRow, figures.Time(kNativeRow) * 1e9,
                 withFastest ? ", by the median and by the fastest repetitions" : "");
    for (const std::string& name : figures.Names()) {
        std::fprintf(out, "  %-28s %8.2fx", name.c_str(),
                     figures.Time(name) / figures.Time(kNativeRow));
        if (withFastest && figures.HasFastest(name))
            std::fprintf(out, " %8.2fx", figures.Fastest(name) / figures.Fastest(kNativeRow));
        std::fprintf(out, "\n");
    }
    std::fprintf(out, "\n");
    bench::PrintRatio(figures, out, "BM_EvaluateStartFormula", "BM_MuparserStartFormula");
}

}  // namespace

int main(int argc, char** argv) {
    return bench::RunBenchmarks(argc, argv, PrintRatios);
}
