// The accuracy report of a table of 100 001 rows (-50 to 50 °C in steps of 0.001, 16-bit
// unsigned ADC, start formula), against the sweep that made the table; the step choice for
// a target error at 16 bits over -40..125 °C, and the true temperature of each of the codes
// of that range (about 60 000). The error budget of the same table with five sources (r0,
// b, the divider's resistor, offset, gain), the divider's resistor a parameter of the
// formula, against the sweep of that table. The choice of a pull-up from E96 (every value
// within a decade of 4.7 kOhm) by the budget of a 1 001-row table. At the end the program
// prints the report's time as a ratio to the sweep's, and the budget's to its sweep's, from
// the same run.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "BenchSupport.h"

#include "accuracy/AccuracyReport.h"
#include "budget/ErrorBudget.h"
#include "flow/ChooseValue.h"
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

/// The start formula with its resistor as a parameter.
const std::vector<std::string> kDividerLines = {"' param R1 = 5000 ohm \"Divider resistor\"",
                                                "K = Rt/(Rt + R1)", "NADC = NADCMax * K"};

/// The input of a sweep run as the flow runs it.
TAccuracyInput SweptInput(long double tmin, long double tmax, long double step,
                          const std::vector<std::string>& lines = kStartFormulaLines) {
    TThermistorConfiguration configuration;
    Configure(configuration, tmin, tmax, step);
    TTableData measured(100);
    TFormulaEvaluator evaluator(configuration);
    evaluator.SetFormulaLines(lines);
    TThermistor thermistor(configuration, evaluator.AsCodeFunction(), measured);
    thermistor.BuildCodeTable();
    return AccuracyInputOf(thermistor, lines, {});
}

void BM_AccuracyReport100001Rows16Bits(benchmark::State& state) {
    const TAccuracyInput input = SweptInput(-50, 50, 0.001L);
    std::size_t codes = 0;
    for (auto _ : state) {
        const TAccuracyReport report = ComputeAccuracyReport(input);
        codes = report.Codes.size();
        benchmark::DoNotOptimize(report.MaxError);
    }
    state.counters["rows"] = static_cast<double>(input.TableCodes->size());
    state.SetLabel(std::to_string(codes) + " codes");
}
BENCHMARK(BM_AccuracyReport100001Rows16Bits)->Unit(benchmark::kMillisecond);

/// The sweep of the same table, for scale.
void BM_Sweep100001Rows16Bits(benchmark::State& state) {
    int rows = 0;
    for (auto _ : state) {
        rows = static_cast<int>(SweptInput(-50, 50, 0.001L).TableCodes->size());
        benchmark::DoNotOptimize(rows);
    }
    state.counters["rows"] = rows;
}
BENCHMARK(BM_Sweep100001Rows16Bits)->Unit(benchmark::kMillisecond);

TBudgetSource Source(TBudgetSourceKind kind, const char* name, long double amount, bool relative) {
    TBudgetSource source;
    source.Kind = kind;
    source.Name = name;
    source.Amount = amount;
    source.Relative = relative;
    return source;
}

void BM_ErrorBudgetFiveSources100001Rows16Bits(benchmark::State& state) {
    TBudgetInput input;
    input.Chain = SweptInput(-50, 50, 0.001L, kDividerLines);
    input.Rows =
        SweepRowsOf(input.Chain.Configuration, static_cast<int>(input.Chain.TableCodes->size()));
    input.Sources = {Source(TBudgetSourceKind::bsR0, "r0", 0.01L, true),
                     Source(TBudgetSourceKind::bsB, "b", 0.01L, true),
                     Source(TBudgetSourceKind::bsParameter, "param_R1", 0.01L, true),
                     Source(TBudgetSourceKind::bsOffset, "offset", 2, false),
                     Source(TBudgetSourceKind::bsGain, "gain", 0.005L, true)};
    input.Lookup = UniformTableLookup(input.Chain);
    for (auto _ : state) benchmark::DoNotOptimize(ComputeErrorBudget(input).WorstCase);
    state.counters["rows"] = input.Rows.Count;
}
BENCHMARK(BM_ErrorBudgetFiveSources100001Rows16Bits)->Unit(benchmark::kMillisecond);

/// The sweep of the budget's table, for scale.
void BM_SweepDivider100001Rows16Bits(benchmark::State& state) {
    std::size_t rows = 0;
    for (auto _ : state) {
        rows = SweptInput(-50, 50, 0.001L, kDividerLines).TableCodes->size();
        benchmark::DoNotOptimize(rows);
    }
    state.counters["rows"] = static_cast<double>(rows);
}
BENCHMARK(BM_SweepDivider100001Rows16Bits)->Unit(benchmark::kMillisecond);

/// A 10 kOhm B3435 NTC on a 4.7 kOhm pull-up at 10 bits, -40..125 C in 1 001 rows, with
/// r0, b and offset tolerances (and the resistor's declared 1 %).
quenlox::TProject PullUpProject() {
    quenlox::TProject project;
    project.Characteristic.Form = TRepresentationForm::rfBeta;
    project.Characteristic.Beta = {TProjectNumber::Parse("10000"), TProjectNumber::Parse("25"),
                                   TProjectNumber::Parse("3435")};
    project.Formula.Lines = {"' param R_PULLUP = 4.7K ohm \"Pull-up\" tolerance 1%",
                             "FS = NADCMax + 1", "Nadc = FS * Rt / (Rt + R_PULLUP)"};
    project.Adc.Bits = 10;
    project.Sweep.Min = TProjectNumber::Parse("-40");
    project.Sweep.Max = TProjectNumber::Parse("125");
    project.Sweep.Step = TProjectNumber::Parse("0.165");
    project.Tolerance.Settings = {{"r0", "1%"}, {"b", "1%"}, {"offset", "2"}};
    return project;
}

void BM_ChooseE96PullUpFor1001Rows(benchmark::State& state) {
    const quenlox::TProject project = PullUpProject();
    for (auto _ : state)
        benchmark::DoNotOptimize(
            ChooseStandardValue(project, {"R_PULLUP", TStandardSeries::ssE96}));
    // Every row of the program has the same counters, as --benchmark_format=csv needs.
    state.counters["rows"] = 1001;
    state.SetLabel(std::to_string(StandardValuesAround(TStandardSeries::ssE96, 4700).size()) +
                   " values");
}
BENCHMARK(BM_ChooseE96PullUpFor1001Rows)->Unit(benchmark::kMillisecond);

void BM_ChooseStepForTargetError16Bits(benchmark::State& state) {
    const TAccuracyInput input = SweptInput(-40, 125, 5);
    for (auto _ : state) benchmark::DoNotOptimize(ChooseStepForTargetError(input, 0.05L).Step);
    state.counters["rows"] = static_cast<double>(input.TableCodes->size());
}
BENCHMARK(BM_ChooseStepForTargetError16Bits)->Unit(benchmark::kMillisecond);

/// The true temperature of every code in range, alone: what a table shape chosen for the
/// error, or a check of any lookup, starts from.
void BM_CodeTemperatures16Bits(benchmark::State& state) {
    const TAccuracyInput input = SweptInput(-40, 125, 5);
    std::size_t codes = 0;
    for (auto _ : state) {
        const TCodeTemperatures truth = CodeTemperaturesOf(input);
        codes = truth.Count();
        benchmark::DoNotOptimize(truth.Temperatures.data());
    }
    state.counters["rows"] = static_cast<double>(input.TableCodes->size());
    state.SetLabel(std::to_string(codes) + " codes");
}
BENCHMARK(BM_CodeTemperatures16Bits)->Unit(benchmark::kMillisecond);

void PrintReportRatio(const bench::TRunFigures& figures, std::FILE* out) {
    std::fprintf(out, "\n");
    bench::PrintRatio(figures, out, "BM_AccuracyReport100001Rows16Bits",
                      "BM_Sweep100001Rows16Bits");
    bench::PrintRatio(figures, out, "BM_ErrorBudgetFiveSources100001Rows16Bits",
                      "BM_SweepDivider100001Rows16Bits");
}

}  // namespace

int main(int argc, char** argv) {
    return bench::RunBenchmarks(argc, argv, PrintReportRatio);
}
