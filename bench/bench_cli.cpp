// quenlox-cli as a whole process: `generate` for the default 21-row case and for a
// million rows, `table` for a million rows, against spawning a process that does nothing
// (/bin/true) the same way, and the million-row `generate` against native_writer, a plain
// program writing the same four files. Each row reports the child's CPU time (user +
// system) per run and its peak resident memory beside the wall time.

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
#include <fstream>
#include <functional>
#include <sstream>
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

/// native_writer is built beside this program; it reads the templates beside quenlox-cli.
std::string NativeWriterPath() {
    return (fs::read_symlink("/proc/self/exe").parent_path() / "native_writer").string();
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

/// `beforeEach` runs before every spawn, outside the row's time and the child's figures.
void RunProcess(benchmark::State& state, const std::vector<std::string>& arguments,
                const std::function<void()>& beforeEach = {}) {
    double cpu = 0;
    long maxRss = 0;
    int status = 0;
    for (auto _ : state) {
        if (beforeEach) {
            state.PauseTiming();
            beforeEach();
            state.ResumeTiming();
        }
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
    /// Removes the four files of Base(): generate leaves files that already hold what it would
    /// write untouched, so a row timing it removes them before every run.
    void RemoveFiles() const {
        for (const char* extension : {".c", ".h", ".asm", ".inc"}) fs::remove(Base() + extension);
    }
    /// The same name in a folder of its own inside this one.
    std::string OtherBase() const {
        fs::create_directories(FPath / "other");
        return (FPath / "other" / "ADCLookUpTable").string();
    }

  private:
    fs::path FPath;
};

/// The file's bytes with its run stamp (the 16 hex digits after the first "_RUN 0x",
/// "_RUN != 0x" or "EQU  0") put as "STAMP" wherever it stands.
std::string WithoutStamp(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    std::string text = bytes.str();
    std::size_t at = std::string::npos;
    for (const std::string marker : {"_RUN 0x", "_RUN != 0x", "EQU  0"})
        if (const std::size_t hit = text.find(marker); hit < at)
            at = hit + marker.size();
    if (at == std::string::npos)
        return text;
    const std::string stamp = text.substr(at, 16);
    std::string out;
    std::size_t from = 0;
    for (std::size_t hit; (hit = text.find(stamp, from)) != std::string::npos;
         from = hit + stamp.size())
        out.append(text, from, hit - from).append("STAMP");
    return out.append(text, from);
}

/// Whether the four files of both bases are the same but for their run stamps, compared in
/// a child process: a spawned child's peak memory counts its parent's, which the files
/// read here would raise.
bool SameButForTheStamp(const std::string& base, const std::string& other) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        for (const char* extension : {".c", ".h", ".asm", ".inc"})
            if (WithoutStamp(base + extension) != WithoutStamp(other + extension))
                std::_Exit(1);
        std::_Exit(0);
    }
    int status = 0;
    return pid > 0 && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) &&
           WEXITSTATUS(status) == 0;
}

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
    RunProcess(state, {CliPath(), "generate", "--coefficients", kCoefficients, "--out", out.Base()},
               [&out] { out.RemoveFiles(); });
}

void BM_CliGenerateMillionRows(benchmark::State& state) {
    const TOutputFolder out;
    std::vector<std::string> arguments = {CliPath(), "generate", "--out", out.Base()};
    for (const std::string& a : MillionRows()) arguments.push_back(a);
    RunProcess(state, arguments, [&out] { out.RemoveFiles(); });
}

/// native_writer for the million-row sweep, once checked to write quenlox-cli's four files
/// but for the run stamp.
void BM_NativeWriterMillionRows(benchmark::State& state) {
    const TOutputFolder out;
    const std::string templates = fs::path(CliPath()).parent_path().string();
    const std::string native = out.OtherBase();
    const std::vector<std::string> arguments = {
        NativeWriterPath(), templates, native, "-50", "50", "0.0001"};
    std::vector<std::string> cli = {CliPath(), "generate", "--out", out.Base()};
    for (const std::string& a : MillionRows()) cli.push_back(a);
    if (Spawn(cli).Status != 0 || Spawn(arguments).Status != 0) {
        state.SkipWithError("a writer failed");
        return;
    }
    if (!SameButForTheStamp(out.Base(), native)) {
        state.SkipWithError("native_writer's files differ from quenlox-cli's");
        return;
    }
    RunProcess(state, arguments);
}

void BM_CliTableMillionRows(benchmark::State& state) {
    std::vector<std::string> arguments = {CliPath(), "table"};
    for (const std::string& a : MillionRows()) arguments.push_back(a);
    RunProcess(state, arguments);
}

/// A 16-bit ADC over -40..125 (58 507 codes in range): the report of a 256-entry breakpoint
/// table, chosen for the error, beside that of the uniform table of step 0.01 (16 501 rows).
std::vector<std::string> SixteenBitReport() {
    return {CliPath(), "report", "--coefficients", kCoefficients,
            "--bits",  "16",     "--tmin=-40",     "--tmax=125"};
}

void BM_CliReportBreakpoints256At16Bits(benchmark::State& state) {
    std::vector<std::string> arguments = SixteenBitReport();
    for (const char* a : {"--shape", "breakpoints", "--entries", "256"}) arguments.push_back(a);
    RunProcess(state, arguments);
}

void BM_CliReportUniformStep001At16Bits(benchmark::State& state) {
    std::vector<std::string> arguments = SixteenBitReport();
    for (const char* a : {"--step", "0.01"}) arguments.push_back(a);
    RunProcess(state, arguments);
}

BENCHMARK(BM_SpawnTrue)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CliGenerateDefault)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CliGenerateMillionRows)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_NativeWriterMillionRows)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_CliReportBreakpoints256At16Bits)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CliReportUniformStep001At16Bits)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CliTableMillionRows)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

/// Each row's CPU time per run (the median with --benchmark_repetitions) as a ratio to
/// spawning /bin/true, with its peak memory, and the million-row generate's CPU time as a
/// ratio to native_writer's.
void PrintCpuRatios(const bench::TRunFigures& figures, std::FILE* out) {
    const double spawn = figures.Counter("BM_SpawnTrue", "cpu_ms");
    if (spawn <= 0)
        return;
    std::fprintf(out, "\nCPU time as a ratio to BM_SpawnTrue (%.3f ms), and peak memory:\n", spawn);
    for (const std::string& name : figures.Names())
        std::fprintf(out, "  %-28s %8.2fx %8.1f MiB\n", name.c_str(),
                     figures.Counter(name, "cpu_ms") / spawn, figures.Counter(name, "max_rss_MiB"));
    const double native = figures.Counter("BM_NativeWriterMillionRows", "cpu_ms");
    const double generate = figures.Counter("BM_CliGenerateMillionRows", "cpu_ms");
    if (native > 0 && generate > 0)
        std::fprintf(out, "\ngenerate of a million rows / native_writer, CPU time: %.2fx\n",
                     generate / native);
}

}  // namespace

int main(int argc, char** argv) {
    return bench::RunBenchmarks(argc, argv, PrintCpuRatios);
}
