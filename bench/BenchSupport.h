#pragma once
// Shared by the benchmark programs: plain reference code for their hand-written rows
// (written as anybody would, calling no project code, so that a ratio to it measures the
// project's own cost) and the body of their main, which prints the run as
// --benchmark_format asks and then the program's ratios of the same run.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace bench {

/// y³ + p·y + q = 0 for its one real root (p > 0) by Cardano's formula, written plainly.
inline double PlainRealRoot(double p, double q) {
    const double Q = -p / 3;
    const double H = q / 2;
    const double root = std::sqrt(H * H - Q * Q * Q);
    const double U = H > 0 ? -std::cbrt(H + root) : std::cbrt(root - H);
    return U + Q / U;
}

/// What a program's ratios read of its run, per benchmark (by function name, and its
/// arguments after a "/" where it has some, as "BM_Sweep/form:1"): the figure
/// that stands for it (the median with --benchmark_repetitions, else its one run) and its
/// fastest repetition, in seconds of real time per iteration, and its counters' values
/// in the run that stands for it.
class TRunFigures {
  public:
    bool Has(const std::string& name) const { return FTime.count(name) != 0; }
    double Time(const std::string& name) const { return FTime.at(name); }
    bool HasFastest(const std::string& name) const { return FFastest.count(name) != 0; }
    double Fastest(const std::string& name) const { return FFastest.at(name); }
    /// The counter's value, or 0 when the benchmark has no such counter.
    double Counter(const std::string& name, const std::string& counter) const {
        const auto run = FCounters.find(name);
        if (run == FCounters.end())
            return 0;
        const auto value = run->second.find(counter);
        return value == run->second.end() ? 0 : value->second;
    }
    /// Names in order.
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const auto& [name, time] : FTime) names.push_back(name);
        return names;
    }

    void Take(const benchmark::BenchmarkReporter::Run& run) {
        using Run = benchmark::BenchmarkReporter::Run;
        if (run.error_occurred)
            return;
        const std::string name =
            run.run_name.function_name + (run.run_name.args.empty() ? "" : "/" + run.run_name.args);
        const double seconds =
            run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
        if (run.run_type == Run::RT_Iteration) {
            if (FFastest.count(name) == 0 || seconds < FFastest[name])
                FFastest[name] = seconds;
            if (FFromMedian.count(name) == 0)
                Stand(name, seconds, run);
            return;
        }
        if (run.aggregate_name == "median") {
            FFromMedian[name] = true;
            Stand(name, seconds, run);
        } else if (run.aggregate_name == "min" || run.aggregate_name == "fastest") {
            FFastest[name] = std::min(seconds, FFastest.count(name) ? FFastest[name] : seconds);
        }
    }

  private:
    void Stand(const std::string& name, double seconds,
               const benchmark::BenchmarkReporter::Run& run) {
        FTime[name] = seconds;
        for (const auto& [counter, value] : run.counters) FCounters[name][counter] = value.value;
    }

    std::map<std::string, double> FTime;
    std::map<std::string, double> FFastest;
    std::map<std::string, std::map<std::string, double>> FCounters;
    std::map<std::string, bool> FFromMedian;
};

/// Prints the program's ratios of one run to `out`.
using TSummary = std::function<void(const TRunFigures& figures, std::FILE* out)>;

/// The reporter --benchmark_format chooses, followed at the end by the summary: on
/// standard output under the console format, on standard error under json and csv, so
/// that what a script reads from standard output stays one document.
class TSummaryReporter : public benchmark::BenchmarkReporter {
  public:
    explicit TSummaryReporter(TSummary summary)
        : FDisplay(benchmark::CreateDefaultDisplayReporter()), FSummary(std::move(summary)) {}

    bool ReportContext(const Context& context) override { return FDisplay->ReportContext(context); }
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) FFigures.Take(run);
        FDisplay->ReportRuns(runs);
    }
    void Finalize() override {
        FDisplay->Finalize();
        FDisplay->GetOutputStream().flush();
        if (!FSummary)
            return;
        const bool console = dynamic_cast<benchmark::ConsoleReporter*>(FDisplay.get()) != nullptr;
        FSummary(FFigures, console ? stdout : stderr);
        std::fflush(console ? stdout : stderr);
    }

  private:
    std::unique_ptr<benchmark::BenchmarkReporter> FDisplay;
    TSummary FSummary;
    TRunFigures FFigures;
};

/// One line "NAME / REFERENCE: R× (fastest runs F×)", R of the figures that stand for the
/// two, F of their fastest repetitions; nothing when either did not run.
inline void PrintRatio(const TRunFigures& figures, std::FILE* out, const std::string& name,
                       const std::string& reference) {
    if (!figures.Has(name) || !figures.Has(reference) || figures.Time(reference) <= 0)
        return;
    std::fprintf(out, "%s / %s: %.3fx", name.c_str(), reference.c_str(),
                 figures.Time(name) / figures.Time(reference));
    if (figures.HasFastest(name) && figures.HasFastest(reference))
        std::fprintf(out, " (fastest runs %.3fx)",
                     figures.Fastest(name) / figures.Fastest(reference));
    std::fprintf(out, "\n");
}

/// The body of a benchmark program's main: runs the benchmarks the arguments select, then
/// `summary`; 1 for an argument the library does not know.
inline int RunBenchmarks(int argc, char** argv, TSummary summary = {}) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    TSummaryReporter reporter(std::move(summary));
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}

}  // namespace bench
