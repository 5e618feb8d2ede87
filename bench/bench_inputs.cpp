// The largest inputs a run reads, in process: a formula of 200 000 parameter declarations,
// a project of 50 000 measured pairs on one line (read, and applied through the sweep), a
// project of as many values as a project file may hold, and a measured-data file of as
// many cells as a grid read from a file may hold. Work must grow linearly with the input:
// each of these stays well under a second. Every row also reports its items per second,
// which a linear cost keeps the same for a small input and a large one (the _small rows).

#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "flow/Flow.h"
#include "formula/FormulaParameters.h"
#include "io/CsvMeasuredData.h"
#include "project/ProjectFile.h"

namespace {

using namespace quenlox;

constexpr const char* kPath = "bench.quenlox";

std::vector<std::string> ParameterLines(int count) {
    std::vector<std::string> lines;
    lines.reserve(static_cast<std::size_t>(count) + 1);
    for (int i = 0; i < count; ++i)
        lines.push_back("' param P" + std::to_string(i) + " = 4K7 ohm \"parameter\"");
    lines.push_back("Nadc = Rt / 1000");
    return lines;
}

double Ohms(double celsius) {
    return 10000 * std::exp(3950 * (1 / (celsius + 273.15) - 1 / 298.15));
}

/// A table-form project of `pairs` measured pairs, all on the line of `data`.
std::string PairsProject(int pairs, bool integers) {
    std::string text = "format = 1\n[characteristic]\nform = \"table\"\ndata = [";
    for (int i = 0; i < pairs; ++i) {
        const double t = -40 + 165.0 * i / pairs;
        text += i > 0 ? ", [" : "[";
        text += integers ? std::to_string(static_cast<long>(std::floor(t))) + ", " +
                               std::to_string(static_cast<long>(Ohms(std::floor(t))))
                         : std::to_string(t) + ", " + std::to_string(Ohms(t));
        text += "]";
    }
    return text + "]\n";
}

std::string MeasuredData(int rows) {
    std::string text = "T,R\n";
    for (int i = 0; i < rows; ++i) {
        const double t = -40 + 165.0 * i / rows;
        text += std::to_string(t) + "," + std::to_string(Ohms(t)) + "\n";
    }
    return text;
}

void BM_FormulaParameters(benchmark::State& state) {
    const std::vector<std::string> lines = ParameterLines(static_cast<int>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(ParseFormulaParameters(lines));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

/// The first evaluation compiles the formula with its parameters as host variables.
void BM_FormulaWithParametersFirstCall(benchmark::State& state) {
    const std::vector<std::string> lines = ParameterLines(static_cast<int>(state.range(0)));
    TThermistorConfiguration configuration;
    for (auto _ : state) {
        TFormulaEvaluator evaluator(configuration);
        evaluator.SetFormulaLines(lines);
        benchmark::DoNotOptimize(evaluator.EvaluateFormula(10000, 25));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

/// range(1): whole degrees and ohms, the densest pairs a project file may hold.
void BM_ProjectPairsOnOneLine(benchmark::State& state) {
    const std::string text = PairsProject(static_cast<int>(state.range(0)), state.range(1) != 0);
    for (auto _ : state) benchmark::DoNotOptimize(ParseProjectText(text, kPath));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

/// The whole run of `table --project`: read, fit, range check, sweep.
void BM_ProjectPairsApplied(benchmark::State& state) {
    const std::string text = PairsProject(static_cast<int>(state.range(0)), false);
    for (auto _ : state) {
        TQuenloxFlow flow;
        TApplyOptions options;
        options.Through = TApplyStage::asSweep;
        flow.ApplyProject(ParseProjectText(text, kPath), options);
        benchmark::DoNotOptimize(flow.ResultTable().Count);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_MeasuredDataFile(benchmark::State& state) {
    const std::string text = MeasuredData(static_cast<int>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(ReadMeasuredDataCsvText(text, '.'));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// Small and large inputs of each: a linear cost keeps items per second alike.
BENCHMARK(BM_FormulaParameters)->Arg(2'000)->Arg(200'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FormulaWithParametersFirstCall)
    ->Arg(250)
    ->Arg(25'000)  // about the most a formula's 1 000 000 characters hold
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProjectPairsOnOneLine)
    ->Args({500, 0})
    ->Args({50'000, 0})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProjectPairsApplied)->Arg(500)->Arg(50'000)->Unit(benchmark::kMillisecond);
// The most pairs of whole degrees and ohms the value limit of a project file lets in.
BENCHMARK(BM_ProjectPairsOnOneLine)
    ->Args({349'000, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
// The most rows the cell limit of a grid read from a file lets in.
BENCHMARK(BM_MeasuredDataFile)->Arg(5'000)->Arg(520'000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return bench::RunBenchmarks(argc, argv);
}
