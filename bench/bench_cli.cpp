// `quenlox-cli generate` for the default 21-row case as a whole process, against
// spawning a process that does nothing (/bin/true) the same way.

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

/// quenlox-cli is built into bin/ beside the bench/ folder of this program.
std::string CliPath() {
    const fs::path self = fs::read_symlink("/proc/self/exe");
    return (self.parent_path().parent_path() / "bin" / "quenlox-cli").string();
}

int Spawn(const std::vector<std::string>& arguments) {
    std::vector<char*> argv;
    for (const auto& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void BM_SpawnTrue(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(Spawn({"/bin/true"}));
}

void BM_CliGenerateDefault(benchmark::State& state) {
    const fs::path out = fs::temp_directory_path() / "quenlox-bench-cli";
    fs::create_directories(out);
    const std::vector<std::string> arguments = {
        CliPath(),        "generate",
        "--coefficients", "1.009249522e-3,2.378405444e-4,2.019202697e-7",
        "--out",          (out / "ADCLookUpTable").string()};
    const int devNull = ::open("/dev/null", O_WRONLY);
    const int savedOut = ::dup(1);
    ::dup2(devNull, 1);
    int status = 0;
    for (auto _ : state) status = Spawn(arguments);
    ::dup2(savedOut, 1);
    if (status != 0)
        state.SkipWithError("quenlox-cli generate failed");
    fs::remove_all(out);
}

BENCHMARK(BM_SpawnTrue)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CliGenerateDefault)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
