/*
 * Checks the C++ models of two temperature lookups against the same lookups compiled as C. A test
 * builds a table, and SourceOf writes it as C definitions that go in front of kLookups; the macros
 * it defines choose the branch that is compiled. Run compiles and starts that program in a
 * temporary folder and parses its output, and ExpectSame compares each line with the model, floats
 * bit by bit. The last test first holds the model to exact 64-bit arithmetic, so that the
 * comparison with the C then covers the C as well.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "Process.h"
#include "TempFolder.h"
#include "accuracy/ShapeLookup.h"

namespace quenlox {
namespace {

using namespace quenlox::testing;

/// The lookups as the generated C has them, over T_CODES / T_TEMPS (breakpoints) or
/// T_FIRST_CODE, T_SHIFT, T_KNOTS / T_TEMPS (indexed), temperatures as int16_t hundredths
/// when T_CENTI, else as float.
constexpr const char* kLookups = R"(
#if T_CENTI
#define T_DEGREES(i) ((float)T_TEMPS[i] / 100.0f)
static int32_t T_CentiBetween(int32_t h0, int32_t h1, int32_t offset, int32_t span)
{
    const int32_t difference = h1 - h0;
    const uint32_t d = difference < 0 ? 0u - (uint32_t)difference : (uint32_t)difference;
    const uint32_t q = (d * (uint32_t)offset + (uint32_t)span / 2u) / (uint32_t)span;
    return difference < 0 ? h0 - (int32_t)q : h0 + (int32_t)q;
}
#else
#define T_DEGREES(i) (T_TEMPS[i])
#endif

#ifdef T_ENTRIES
static size_t T_Bracket(int32_t code)
{
    size_t low = 0;
    size_t high = T_ENTRIES - 1;
    while (high - low > 1) {
        const size_t middle = low + (high - low) / 2;
        if ((int32_t)T_CODES[middle] <= code)
            low = middle;
        else
            high = middle;
    }
    return low;
}

float T_Temperature(int32_t code)
{
    size_t low;
    if (code <= (int32_t)T_CODES[0])
        return T_DEGREES(0);
    if (code >= (int32_t)T_CODES[T_ENTRIES - 1])
        return T_DEGREES(T_ENTRIES - 1);
    low = T_Bracket(code);
    return T_DEGREES(low) + (T_DEGREES(low + 1) - T_DEGREES(low)) *
           (float)(code - (int32_t)T_CODES[low]) /
           (float)((int32_t)T_CODES[low + 1] - (int32_t)T_CODES[low]);
}

#if T_CENTI
int16_t T_TemperatureCenti(int32_t code)
{
    size_t low;
    if (code <= (int32_t)T_CODES[0])
        return T_TEMPS[0];
    if (code >= (int32_t)T_CODES[T_ENTRIES - 1])
        return T_TEMPS[T_ENTRIES - 1];
    low = T_Bracket(code);
    return (int16_t)T_CentiBetween(T_TEMPS[low], T_TEMPS[low + 1], code - (int32_t)T_CODES[low],
                                   (int32_t)T_CODES[low + 1] - (int32_t)T_CODES[low]);
}
#endif
#else
#define T_STEP ((int32_t)1 << T_SHIFT)
#define T_LAST_CODE ((int32_t)T_FIRST_CODE + (int32_t)(T_KNOTS - 1) * T_STEP)

float T_Temperature(int32_t code)
{
    int32_t offset;
    size_t index;
    if (code >= T_LAST_CODE)
        return T_DEGREES(T_KNOTS - 1);
    if (code <= (int32_t)T_FIRST_CODE)
        return T_DEGREES(0);
    offset = code - (int32_t)T_FIRST_CODE;
    index = (size_t)(offset >> T_SHIFT);
    return T_DEGREES(index) + (T_DEGREES(index + 1) - T_DEGREES(index)) *
           (float)(offset & (T_STEP - 1)) / (float)T_STEP;
}

#if T_CENTI
int16_t T_TemperatureCenti(int32_t code)
{
    int32_t offset;
    size_t index;
    if (code >= T_LAST_CODE)
        return T_TEMPS[T_KNOTS - 1];
    if (code <= (int32_t)T_FIRST_CODE)
        return T_TEMPS[0];
    offset = code - (int32_t)T_FIRST_CODE;
    index = (size_t)(offset >> T_SHIFT);
    return (int16_t)T_CentiBetween(T_TEMPS[index], T_TEMPS[index + 1], offset & (T_STEP - 1),
                                   T_STEP);
}
#endif
#endif

static void T_Print(long code)
{
#if T_CENTI
    printf("%ld %a %d\n", code, (double)T_Temperature((int32_t)code),
           (int)T_TemperatureCenti((int32_t)code));
#else
    printf("%ld %a\n", code, (double)T_Temperature((int32_t)code));
#endif
}

int main(int argc, char** argv)
{
    long code;
    (void)argc;
    for (code = strtol(argv[1], NULL, 10); code <= strtol(argv[2], NULL, 10); ++code)
        T_Print(code);
    T_Print((long)INT32_MIN);
    T_Print((long)INT32_MAX);
    return 0;
}
)";

// One line of the program's output. Centi stays 0 for a float table, because the C then prints
// just the code and the degrees, and ExpectSame leaves it out of the comparison.
struct TCResult {
    float Degrees;
    int Centi;
};

// Writes the T_TEMPS array and sets T_CENTI, which both lookup branches need. The comma after the
// last value is valid in a C initialiser.
std::string Temperatures(const TStoredTemperatures& stored) {
    std::string text =
        stored.Centi ? "static const int16_t T_TEMPS[] = {" : "static const float T_TEMPS[] = {";
    for (std::size_t i = 0; i < stored.Size(); ++i) {
        // A float goes out in hexadecimal through %a, which is exact, so the C compiler reads back
        // the same bits; a shortened decimal could round and spoil the bitwise comparison. The f
        // suffix keeps the constant a float. 400.25, for example, can be written as 0x1.904p+8f.
        char value[64];
        if (stored.Centi)
            std::snprintf(value, sizeof value, "%d,", stored.Hundredths[i]);
        else
            std::snprintf(value, sizeof value, "%af,", static_cast<double>(stored.Degrees[i]));
        text += value;
    }
    return text + "};\n#define T_CENTI " + (stored.Centi ? "1" : "0") + "\n";
}

// Defines T_ENTRIES, which makes the #ifdef in kLookups take the binary search over T_CODES. The
// codes must rise strictly, since the C divides by the difference between neighbours.
std::string SourceOf(const TBreakpointTable& table) {
    std::string text = "#define T_ENTRIES " + std::to_string(table.Codes.size()) +
                       "\nstatic const int32_t T_CODES[] = {";
    for (const std::int32_t code : table.Codes) text += std::to_string(code) + ",";
    return text + "};\n" + Temperatures(table.Temperatures);
}

// Leaves T_ENTRIES undefined, so the indexed branch is compiled. The parentheses keep a negative
// first code such as -48 a single operand wherever the macro is expanded.
std::string SourceOf(const TIndexedTable& table) {
    return "#define T_FIRST_CODE (" + std::to_string(table.FirstCode) + ")\n#define T_SHIFT " +
           std::to_string(table.Shift) + "\n#define T_KNOTS " +
           std::to_string(table.Temperatures.Size()) + "\n" + Temperatures(table.Temperatures);
}

// Each call of Run uses the same names, lookup.c, lookup and out.txt, in the test's folder, so the
// runs of one test have to follow one another.
class CompiledLookup : public TTempFolderTest {
  protected:
    CompiledLookup() : TTempFolderTest("quenlox-shape-lookup-") {}

    /// Compiles the lookups over `table` and runs them from `first` to `last`, then at the
    /// ends of int32_t.
    std::vector<std::pair<long, TCResult>> Run(const std::string& table, long first, long last) {
        Write("lookup.c",
              "#include <stddef.h>\n#include <stdint.h>\n#include <stdio.h>\n"
              "#include <stdlib.h>\n" +
                  table + kLookups);
        // With -Werror a mere warning in the lookups fails the test too. The paths are quoted
        // because the command passes through a shell.
        const std::string compile =
            std::string(QUENLOX_C_COMPILER) + " -std=c99 -O2 -Wall -Wextra -Werror " +
            ShellQuoted(Path("lookup.c")) + " -o " + ShellQuoted(Path("lookup"));
        EXPECT_EQ(RunCommand(compile), 0) << compile;
        EXPECT_EQ(RunCommand(ShellQuoted(Path("lookup")) + " " + std::to_string(first) + " " +
                             std::to_string(last) + " >" + ShellQuoted(Path("out.txt"))),
                  0);
        std::ifstream in(Path("out.txt"));
        std::vector<std::pair<long, TCResult>> results;
        for (std::string line; std::getline(in, line);) {
            std::istringstream fields(line);
            long code;
            std::string hex;
            int centi = 0;
            // The degrees are read as text and converted by strtod, because stream extraction does
            // not dependably accept hexadecimal floats. The value began as a float, so narrowing
            // the double loses nothing.
            fields >> code >> hex >> centi;
            results.push_back(
                {code, {static_cast<float>(std::strtod(hex.c_str(), nullptr)), centi}});
        }
        // There are last - first + 1 codes plus the two ends of int32_t: 2 to 8 gives 7 + 2 = 9
        // lines. A program that stops early is caught here, since ExpectSame compares just the
        // lines it gets.
        EXPECT_EQ(results.size(), static_cast<std::size_t>(last - first + 3));
        return results;
    }

    template <typename TLookup, typename TTable>
    void ExpectSame(const TTable& table, long first, long last) {
        const TLookup lookup(table);
        int mismatches = 0;
        for (const auto& [code, c] : Run(SourceOf(table), first, last)) {
            const auto code32 = static_cast<std::int32_t>(code);
            const float model = lookup.Temperature(code32);
            // Comparing bit patterns demands the same rounding throughout and tells -0 from 0. The
            // hundredths count only where the model has them.
            const bool same =
                std::bit_cast<std::uint32_t>(c.Degrees) == std::bit_cast<std::uint32_t>(model) &&
                (!lookup.HasCenti() || c.Centi == lookup.TemperatureCenti(code32));
            // Each mismatch is counted but only the first five are reported, so that one wrong
            // formula does not flood the log over tens of thousands of codes.
            if (!same && ++mismatches <= 5)
                ADD_FAILURE() << "code " << code << ": C gives " << c.Degrees << " " << c.Centi
                              << ", the model " << model;
        }
    }
};

// Leaves Centi at its default, which therefore has to mean hundredths; Floats has to clear it.
TStoredTemperatures Hundredths(std::vector<std::int16_t> values) {
    TStoredTemperatures stored;
    stored.Hundredths = std::move(values);
    return stored;
}

TStoredTemperatures Floats(std::vector<float> values) {
    TStoredTemperatures stored;
    stored.Centi = false;
    stored.Degrees = std::move(values);
    return stored;
}

TEST_F(CompiledLookup, BreakpointLookupsMatchTheGeneratedC) {
    // The gaps are uneven, and 100 to 101 is a single code wide. In the first table code -1 lies 2
    // of 3 codes along the way from 1000 to -5, so the C gets q = (1005 * 2 + 1) / 3 = 670 and
    // returns 330.
    const std::vector<std::int32_t> codes = {-40, -3, 0, 7, 100, 101, 2000};
    const TBreakpointTable tables[] = {
        {codes, Hundredths({32767, 1000, -5, 0, -32767, -32000, 12345})},
        {codes, Floats({400.25f, -12.5f, 3.14159f, 3.14159f, -273.f, 1e-3f, 77.7f})},
        {{5}, Hundredths({-1234})},
    };
    for (const TBreakpointTable& table : tables) {
        SCOPED_TRACE(table.Codes.size());
        // Three codes beyond each end reach the clamping returns. The table with one entry depends
        // on them: a code is either at most 5 or at least 5, so T_Bracket is not called and no
        // second entry is read.
        ExpectSame<TBreakpointLookup>(table, table.Codes.front() - 3, table.Codes.back() + 3);
    }
}

TEST_F(CompiledLookup, IndexedLookupsMatchTheGeneratedC) {
    // Shift 0 makes each code a knot with no remainder, and with a single knot T_LAST_CODE equals
    // T_FIRST_CODE, so the end checks answer alone. In the first table code -20 has offset 28,
    // index 1 and remainder 12, so q = (1005 * 12 + 8) / 16 = 754 and the result is 246.
    const TIndexedTable tables[] = {
        {-48, 4, Hundredths({32767, 1000, -5, 0, -32767, -32000, 12345, 12344, 12346})},
        {-7, 0, Floats({400.25f, -12.5f, 3.14159f, 3.14159f, -273.f, 1e-3f})},
        {256, 8, Floats({-40.f, 125.f, 0.5f})},
        {32, 5, Hundredths({-1234})},
    };
    for (const TIndexedTable& table : tables) {
        SCOPED_TRACE(table.Shift);
        const long last = table.FirstCode +
                          static_cast<long>(table.Temperatures.Size() - 1) * (1L << table.Shift);
        ExpectSame<TIndexedLookup>(table, table.FirstCode - 3, last + 3);
    }
}

/// h0 + (h1 - h0) * offset / span rounded to nearest, halves away from zero, in 64 bits.
long ExactHundredths(long h0, long h1, long offset, long span) {
    const long product = std::labs(h1 - h0) * offset;
    // Adding half the divisor rounds the quotient to nearest, and doubling both sides keeps that
    // half exact for an odd span. From 0 to 5 at offset 1 of 2 this is (10 + 2) / 4 = 3.
    const long q = (2 * product + span) / (2 * span);
    return h1 < h0 ? h0 - q : h0 + q;
}

TEST_F(CompiledLookup, IntegerLookupsDoNotOverflowAtTheWidestSpan) {
    // Breakpoints: one segment over every code of a 16-bit ADC between the extreme
    // hundredths, rising and falling.
    for (const auto& ends : {std::pair{-32767, 32767}, std::pair{32767, -32767}}) {
        // The largest product the C forms here is 65534 * 65534; with the rounding term 32767 it
        // comes to 4294737923, just below 2^32. It would not fit in int32_t, so T_CentiBetween
        // depends on its unsigned arithmetic.
        const TBreakpointTable table{{0, 65535},
                                     Hundredths({static_cast<std::int16_t>(ends.first),
                                                 static_cast<std::int16_t>(ends.second)})};
        const TBreakpointLookup lookup(table);
        for (long code = 0; code <= 65535; ++code)
            ASSERT_EQ(lookup.TemperatureCenti(static_cast<std::int32_t>(code)),
                      ExactHundredths(ends.first, ends.second, code, 65535))
                << code;
        ExpectSame<TBreakpointLookup>(table, -2, 65537);
    }
    // Indexed: the largest shift over a signed 16-bit ADC, neighbours at the extremes.
    std::vector<std::int16_t> alternating;
    // 256 steps of 256 codes need 257 knots, the last one at 32768, just past the top code. For
    // code 32767 j is 255, so j + 1 is still inside the vector.
    for (int j = 0; j <= 256; ++j) alternating.push_back(j % 2 == 0 ? -32767 : 32767);
    const TIndexedTable indexed{-32768, 8, Hundredths(alternating)};
    const TIndexedLookup lookup(indexed);
    for (long code = -32768; code <= 32767; ++code) {
        const long offset = code + 32768;
        const long j = offset >> 8;
        ASSERT_EQ(lookup.TemperatureCenti(static_cast<std::int32_t>(code)),
                  ExactHundredths(alternating[static_cast<std::size_t>(j)],
                                  alternating[static_cast<std::size_t>(j + 1)], offset & 255, 256))
            << code;
    }
    ExpectSame<TIndexedLookup>(indexed, -32770, 32769);
}

}  // namespace
}  // namespace quenlox
