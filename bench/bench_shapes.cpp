// Choosing the entries of breakpoint and indexed tables for a 16-bit ADC over its whole code
// range: a 10 kOhm NTC on a 5 kOhm divider whose -40..125 °C span is amplified onto the
// 65 536 codes. The true temperatures are computed once, before the timing. Every row gives
// the table's entries and its largest error (CSV output needs the same counters in each row).

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstddef>

#include "accuracy/CodeTemperatures.h"
#include "accuracy/ShapeChoice.h"

namespace {

using namespace quenlox;

long double Resistance(long double celsius) {
    const long double a = 1.009249522e-3L, b = 2.378405444e-4L, c = 2.019202697e-7L;
    const long double x = (a - 1 / (celsius + 273.15L)) / c;
    const long double y = std::sqrt(std::pow(b / (3 * c), 3) + x * x / 4);
    return std::exp(std::cbrt(y - x / 2) - std::cbrt(y + x / 2));
}

long double DividerAt(long double celsius) {
    const long double r = Resistance(celsius);
    return r / (r + 5000);
}

/// Code c stands for the divider ratio that the amplifier maps onto it; its temperature
/// is the Steinhart-Hart temperature of the resistance of that ratio.
TCodeTemperatures SixteenBitTruth() {
    const long double hot = DividerAt(125);
    const long double cold = DividerAt(-40);
    TCodeTemperatures truth;
    truth.FirstCode = 0;
    for (int code = 0; code <= 65535; ++code) {
        const long double ratio = hot + (cold - hot) * code / 65535;
        const long double l = std::log(5000 * ratio / (1 - ratio));
        truth.Temperatures.push_back(
            1 / (1.009249522e-3L + 2.378405444e-4L * l + 2.019202697e-7L * l * l * l) - 273.15L);
    }
    return truth;
}

void BM_ChooseBreakpoints256Of65536Codes(benchmark::State& state) {
    const TCodeTemperatures truth = SixteenBitTruth();
    long double error = 0;
    std::size_t entries = 0;
    for (auto _ : state) {
        const TBreakpointChoice choice = ChooseBreakpoints(truth, 256);
        error = choice.MaxError;
        entries = choice.Table.Codes.size();
        benchmark::DoNotOptimize(choice.Table.Codes.data());
    }
    state.counters["entries"] = static_cast<double>(entries);
    state.counters["max_error"] = static_cast<double>(error);
}
BENCHMARK(BM_ChooseBreakpoints256Of65536Codes)->Unit(benchmark::kMillisecond);

void BM_ChooseBreakpointsFor5Hundredths65536Codes(benchmark::State& state) {
    const TCodeTemperatures truth = SixteenBitTruth();
    std::size_t entries = 0;
    long double error = 0;
    for (auto _ : state) {
        const TBreakpointChoice choice = ChooseBreakpointsForError(truth, 0.05L);
        entries = choice.Table.Codes.size();
        error = choice.MaxError;
        benchmark::DoNotOptimize(choice.MaxError);
    }
    state.counters["entries"] = static_cast<double>(entries);
    state.counters["max_error"] = static_cast<double>(error);
}
BENCHMARK(BM_ChooseBreakpointsFor5Hundredths65536Codes)->Unit(benchmark::kMillisecond);

void BM_ChooseIndexedShift8Of65536Codes(benchmark::State& state) {
    const TCodeTemperatures truth = SixteenBitTruth();
    long double error = 0;
    std::size_t entries = 0;
    for (auto _ : state) {
        const TIndexedChoice choice = ChooseIndexed(truth, 8);
        error = choice.MaxError;
        entries = static_cast<std::size_t>(choice.Table.Temperatures.Size());
        benchmark::DoNotOptimize(choice.Table.Temperatures.Size());
    }
    state.counters["entries"] = static_cast<double>(entries);
    state.counters["max_error"] = static_cast<double>(error);
}
BENCHMARK(BM_ChooseIndexedShift8Of65536Codes)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
