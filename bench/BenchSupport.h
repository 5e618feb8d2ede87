#pragma once
// Shared by the benchmark programs: plain reference code for their hand-written rows
// (written as anybody would, calling no project code, so that a ratio to it measures the
// project's own cost) and the body of their main.

#include <benchmark/benchmark.h>

#include <cmath>

namespace bench {

/// y³ + p·y + q = 0 for its one real root (p > 0) by Cardano's formula, written plainly.
inline double PlainRealRoot(double p, double q) {
    const double Q = -p / 3;
    const double H = q / 2;
    const double root = std::sqrt(H * H - Q * Q * Q);
    const double U = H > 0 ? -std::cbrt(H + root) : std::cbrt(root - H);
    return U + Q / U;
}

/// The body of a benchmark program's main: runs the benchmarks the arguments select
/// through `reporter`; 1 for an argument the library does not know.
inline int RunBenchmarks(int argc, char** argv, benchmark::BenchmarkReporter& reporter) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}

}  // namespace bench
