// quenlox-cli as a whole process: `generate` for the default 21-row case and for a
// million rows, `table` for a million rows, against spawning a process that does nothing
// (/bin/true) the same way. Each row reports the child's CPU time (user + system) per run
// and its peak resident memory beside the wall time.

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "BenchSupport.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr const char* kCoefficients = "1.009249522e-3,2.378405444e-4,2.019202697e-7";

/// quenlox-cli is built into bin/ beside the bench/ folder of this program; the
/// environment's QUENLOX_BENCH_CLI names another one to compare with.
std::string CliPath() {
    if (const char* other = std::getenv("QUENLOX_BENCH_CLI"))
        return other;
    const fs::path self = fs::read_symlink("/proc/self/exe");
    return (self.parent_path().parent_path() / "bin" / "quenlox-cli").string();
}

struct TChildRun {
    int Status = -1;
    double CpuSeconds = 0;
    long MaxRssKiB = 0;
};

double Seconds(const timeval& t) {
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6;
}

/// Runs the program with standard output sent to /dev/null.
TChildRun Spawn(const std::vector<std::string>& arguments) {
    std::vector<char*> argv;
    for (const auto& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    TChildRun run;
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return run;
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    run.Status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.CpuSeconds = Seconds(usage.ru_utime) + Seconds(usage.ru_stime);
    run.MaxRssKiB = usage.ru_maxrss;
    return run;
}

void RunProcess(benchmark::State& state, const std::vector<std::string>& arguments) {
    double cpu = 0;
    long maxRss = 0;
    int status = 0;
    for (auto _ : state) {
        const TChildRun run = Spawn(arguments);
        status = run.Status;
        cpu += run.CpuSeconds;
        maxRss = std::max(maxRss, run.MaxRssKiB);
    }
    if (status != 0)
        state.SkipWithError("the process failed");
    state.counters["cpu_ms"] = benchmark::Counter(cpu * 1e3, benchmark::Counter::kAvgIterations);
    state.counters["max_rss_MiB"] = static_cast<double>(maxRss) / 1024.0;
}

/// A folder for the generated files, removed at the end of the row.
class TOutputFolder {
  public:
    TOutputFolder() : FPath(fs::temp_directory_path() / "quenlox-bench-cli") {
        fs::create_directories(FPath);
    }
    ~TOutputFolder() { fs::remove_all(FPath); }
    std::string Base() const { return (FPath / "ADCLookUpTable").string(); }

  private:
    fs::path FPath;
};

/// The million-row sweep: -50 to 50 in steps of 0.0001 (1 000 001 rows), 16-bit ADC.
std::vector<std::string> MillionRows() {
    return {"--coefficients", kCoefficients, "--tmin=-50", "--tmax=50",
            "--step=0.0001",  "--bits",      "16"};
}

void BM_SpawnTrue(benchmark::State& state) {
    RunProcess(state, {"/bin/true"});
}

void BM_CliGenerateDefault(benchmark::State& state) {
    const TOutputFolder out;
    RunProcess(state,
               {CliPath(), "generate", "--coefficients", kCoefficients, "--out", out.Base()});
}

void BM_CliGenerateMillionRows(benchmark::State& state) {
    const TOutputFolder out;
    std::vector<std::string> arguments = {CliPath(), "generate", "--out", out.Base()};
    for (const std::string& a : MillionRows()) arguments.push_back(a);
    RunProcess(state, arguments);
}

void BM_CliTableMillionRows(benchmark::State& state) {
    std::vector<std::string> arguments = {CliPath(), "table"};
    for (const std::string& a : MillionRows()) arguments.push_back(a);
    RunProcess(state, arguments);
}

BENCHMARK(BM_SpawnTrue)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CliGenerateDefault)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CliGenerateMillionRows)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_CliTableMillionRows)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

/// Each row's CPU time per run (the median with --benchmark_repetitions) as a ratio to
/// spawning /bin/true, with its peak memory.
void PrintCpuRatios(const bench::TRunFigures& figures, std::FILE* out) {
    const double spawn = figures.Counter("BM_SpawnTrue", "cpu_ms");
    if (spawn <= 0)
        return;
    std::fprintf(out, "\nCPU time as a ratio to BM_SpawnTrue (%.3f ms), and peak memory:\n", spawn);
    for (const std::string& name : figures.Names())
        std::fprintf(out, "  %-28s %8.2fx %8.1f MiB\n", name.c_str(),
                     figures.Counter(name, "cpu_ms") / spawn, figures.Counter(name, "max_rss_MiB"));
}

}  // namespace

int main(int argc, char** argv) {
    return bench::RunBenchmarks(argc, argv, PrintCpuRatios);
}
