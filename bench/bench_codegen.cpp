// Formatting and expanding the four outputs for a table of 100 001 codes, against the
// least a formatter must do: every code written once with std::to_chars, and the same
// table bytes the outputs hold written by a plain to_chars loop.

#include <benchmark/benchmark.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>

#include "codegen/TableFormat.h"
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

/// The run stamp the expansions insert.
constexpr std::string_view kStamp = "0123456789abcdef";

/// A template holding every placeholder of the four outputs.
std::string TemplateText() {
    return NormalizeLines(
        "/* %PART_NUMBER% %THERM_TYPE% %TEMP_MIN% %TEMP_MAX% %TEMP_STEP% %BYTE_LEN% */\n"
        "#define %IDENTIFIER_NAME%_RUN 0x%RUN_STAMP%\n"
        "#include \"%C_HEADER_FILE%\"\n"
        "#define %IDENTIFIER_NAME%_SIZE %TABLE_SIZE%\n"
        "const %C_TYPE% %IDENTIFIER_NAME%[] = {\n%TABLE_DATA%};\n");
}

TThermistorConfiguration Configuration(TCType type) {
    TThermistorConfiguration configuration;
    configuration.ElementType = type;
    return configuration;
}

/// The four outputs as one generation makes them, the table's codes shared, and each one's
/// bytes as showing or saving it writes them.
std::size_t ExpandFour(const std::string& text, const TThermistorConfiguration& configuration,
                       const TTableData& table, std::string* tableOutputs = nullptr) {
    TTableTexts tableTexts(table, configuration.ElementType);
    const TGeneratedText outputs[] = {
        ExpandCHeader(text, configuration, table, tableTexts, kStamp),
        ExpandCSource(text, configuration, table, "/out/ADCLookUpTable", tableTexts, kStamp),
        ExpandAsmSource(text, configuration, table, tableTexts, kStamp),
        ExpandAsmInclude(text, configuration, table, kStamp)};
    std::size_t bytes = 0;
    for (const TGeneratedText& output : outputs) bytes += output.Bytes().size();
    if (tableOutputs != nullptr)
        for (int i = 0; i < 3; ++i) tableOutputs[i] = outputs[i].Bytes();
    return bytes;
}

void BM_ExpandFourOutputs(benchmark::State& state) {
    const auto configuration = Configuration(static_cast<TCType>(state.range(0)));
    const TTableData table = CodeTable();
    const std::string text = TemplateText();
    std::size_t bytes = 0;
    for (auto _ : state) {
        bytes = ExpandFour(text, configuration, table);
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["bytes"] = static_cast<double>(bytes);
}

/// "%6d" appended the plain way.
void AppendPadded(std::string& out, long long value) {
    char buffer[24];
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, value);
    if (r.ptr - buffer < 6)
        out.append(static_cast<std::size_t>(6 - (r.ptr - buffer)), ' ');
    out.append(buffer, r.ptr);
}

long long Reduced(TCType type, double value) {
    const long long rounded = std::llrint(value);
    switch (type) {
        case TCType::ctChar:
            return static_cast<std::int8_t>(rounded);
        case TCType::ctByte:
            return static_cast<std::uint8_t>(rounded);
        case TCType::ctInt:
            return static_cast<std::int16_t>(rounded);
        case TCType::ctWord:
            return static_cast<std::uint16_t>(rounded);
        default:
            return static_cast<std::int32_t>(rounded);
    }
}

/// The C block: rows of 8 values, CR LF line ends.
std::string PlainCBlock(const TTableData& table, TCType type) {
    std::string out;
    for (int i = 0; i < table.Count; ++i) {
        if (i % 8 == 0)
            out += "    ";
        AppendPadded(out, Reduced(type, table.GetValue(i)));
        if (i == table.Count - 1)
            out += "\r\n";
        else
            out += i % 8 == 7 ? ",\r\n" : ",";
    }
    return out;
}

/// The assembler block: 8 values a line, or 5 word pairs for the 32-bit types.
std::string PlainAsmBlock(const TTableData& table, TCType type) {
    const bool words = type == TCType::ctLong || type == TCType::ctDword;
    const int perLine = words ? 5 : 8;
    std::string out;
    for (int i = 0; i < table.Count; ++i) {
        if (i % perLine == 0)
            out += type == TCType::ctChar || type == TCType::ctByte ? "  DB  " : "  DW  ";
        out += "  ";
        const long long code = Reduced(type, table.GetValue(i));
        if (words) {
            const auto low32 = static_cast<std::uint32_t>(code);
            AppendPadded(out, low32 >> 16);
            out += ", ";
            AppendPadded(out, low32 & 0xFFFF);
        } else {
            AppendPadded(out, code);
        }
        if (i < table.Count - 1)
            out += i % perLine == perLine - 1 ? "\r\n" : ",";
    }
    return out;
}

/// The reference of the same bytes: the three tables the outputs hold (C header, C
/// source, assembler source), each written by the plain loop. The first run checks
/// that they are the expanded outputs' tables.
void BM_ToCharsSameBytes(benchmark::State& state) {
    const auto type = static_cast<TCType>(state.range(0));
    const TTableData table = CodeTable();
    std::string expanded[3];
    ExpandFour(TemplateText(), Configuration(type), table, expanded);
    std::size_t bytes = 0;
    for (auto _ : state) {
        std::string blocks[] = {PlainCBlock(table, type), PlainCBlock(table, type),
                                PlainAsmBlock(table, type)};
        bytes = blocks[0].size() + blocks[1].size() + blocks[2].size();
        benchmark::DoNotOptimize(bytes);
        if (state.iterations() == 0)
            for (int i = 0; i < 3; ++i)
                if (expanded[i].find(blocks[i]) == std::string::npos)
                    state.SkipWithError("the reference's bytes are not the outputs' tables");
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
    state.counters["bytes"] = static_cast<double>(out.size());
}

// Element types: 1 BYTE (8-bit DB), 3 WORD (16-bit DW), 5 DWORD (word pairs).
BENCHMARK(BM_ToCharsReference)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ToCharsSameBytes)->Unit(benchmark::kMillisecond)->Arg(1)->Arg(3)->Arg(5);
BENCHMARK(BM_ExpandFourOutputs)->Unit(benchmark::kMillisecond)->Arg(1)->Arg(3)->Arg(5);

}  // namespace

BENCHMARK_MAIN();
