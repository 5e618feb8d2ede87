// Formatting and expanding the four outputs for a table of 100 001 codes, against the
// least a formatter must do: every code written once with std::to_chars.

#include <benchmark/benchmark.h>

#include <charconv>
#include <string>

#include "codegen/Templates.h"
#include "model/Configuration.h"
#include "model/TableData.h"

namespace {

using namespace quenlox;

constexpr int kRows = 100001;

TTableData CodeTable() {
    TTableData table(0);
    table.SetCapacity(kRows);
    for (int i = 0; i < kRows; ++i) table.Add(-50 + 0.001 * i, 65535.0 * i / kRows);
    return table;
}

/// A template holding every placeholder of the four outputs.
std::string TemplateText() {
    return NormalizeLines(
        "/* %PART_NUMBER% %THERM_TYPE% %TEMP_MIN% %TEMP_MAX% %TEMP_STEP% %BYTE_LEN% */\n"
        "#include \"%C_HEADER_FILE%\"\n"
        "#define %IDENTIFIER_NAME%_SIZE %TABLE_SIZE%\n"
        "const %C_TYPE% %IDENTIFIER_NAME%[] = {\n%TABLE_DATA%};\n");
}

void BM_ExpandFourOutputs(benchmark::State& state) {
    TThermistorConfiguration configuration;
    configuration.ElementType = TCType::ctWord;
    const TTableData table = CodeTable();
    const std::string text = TemplateText();
    std::size_t bytes = 0;
    for (auto _ : state) {
        bytes = ExpandCHeader(text, configuration, table).size() +
                ExpandCSource(text, configuration, table, "/out/ADCLookUpTable").size() +
                ExpandAsmSource(text, configuration, table).size() +
                ExpandAsmInclude(text, configuration, table).size();
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["bytes"] = static_cast<double>(bytes);
}

/// The reference: three tables' worth of codes, each written once with to_chars.
void BM_ToCharsReference(benchmark::State& state) {
    const TTableData table = CodeTable();
    std::string out;
    for (auto _ : state) {
        out.clear();
        for (int pass = 0; pass < 3; ++pass) {
            for (int i = 0; i < kRows; ++i) {
                char buffer[24];
                const auto r = std::to_chars(buffer, buffer + sizeof buffer,
                                             static_cast<long long>(table.GetValue(i)));
                out.append(buffer, r.ptr);
                out += ',';
            }
        }
        benchmark::DoNotOptimize(out.data());
    }
}

BENCHMARK(BM_ToCharsReference)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExpandFourOutputs)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
