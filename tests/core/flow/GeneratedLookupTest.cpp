/*
 * Proves that the generated C code computes the same temperatures as the C++ lookups. The fixture
 * writes a header, a source and a small driver to a temporary folder, compiles them with the C
 * compiler, runs the program and reads its printed results back into a map keyed by code. The
 * tests compare that map, code by code and without tolerance for the lookup results, with a table
 * lookup built from the flow's configuration or with a breakpoint or indexed lookup. Plain tables
 * are also checked against the accuracy report, so the errors it states are those of the compiled
 * code.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "AccuracyTestSupport.h"
#include "Process.h"
#include "ShapedTables.h"
#include "TempFolder.h"
#include "accuracy/AccuracyReport.h"
#include "accuracy/ShapeLookup.h"
#include "accuracy/TableLookup.h"
#include "util/AdcRange.h"

namespace quenlox {
namespace {

using namespace quenlox::testing;
namespace fs = std::filesystem;

/// Prints every code from FIRST to LAST with both lookups' results (the float one exactly,
/// in hexadecimal).
constexpr const char* kDriver = R"(#include <stdio.h>
#include "ADCLookUpTable.h"

int main(void)
{
    long code;
    for (code = FIRST; code <= LAST; ++code) {
#if T_CENTI
        printf("%ld %a %d\n", code, (double)T_Temperature((int32_t)code),
               (int)T_TemperatureCenti((int32_t)code));
#else
        printf("%ld %a\n", code, (double)T_Temperature((int32_t)code));
#endif
    }
    return 0;
}
)";

// What the driver printed for one code. The hundredths stay empty when the header sets T_CENTI to
// 0, because the driver then prints two fields and not three.
struct TGeneratedResult {
    float temperature;
    std::optional<int> centi;
};

class GeneratedLookup : public TTempFolderTest {
  protected:
    GeneratedLookup() : TTempFolderTest("quenlox-lookup-") {}

    // The paths go through a shell command line, so they are quoted in case the temporary folder's
    // name holds spaces or special characters.
    std::string Quoted(const std::string& name) const { return ShellQuoted(Path(name)); }

    /// Compiles the flow's C texts with the driver and runs it over the codes.
    std::map<long, TGeneratedResult> RunGenerated(const TQuenloxFlow& flow, long first, long last) {
        // Relies on the flow's base name still being the default, since the files are written
        // under the names that the driver and the C source include.
        return RunGenerated(flow.CHeaderText(), flow.CSourceText(), first, last);
    }

    /// Compiles a C header and source (`extra` options added) with the driver and runs it
    /// over the codes.
    std::map<long, TGeneratedResult> RunGenerated(const std::string& header,
                                                  const std::string& source, long first, long last,
                                                  const std::string& extra = "") {
        // Each stream is a temporary that closes at the end of its statement, so the files are
        // complete before the compiler starts. Binary mode keeps the generated line ends as they
        // are.
        std::ofstream(folder / "ADCLookUpTable.h", std::ios::binary) << header;
        std::ofstream(folder / "ADCLookUpTable.c", std::ios::binary) << source;
        std::ofstream(folder / "driver.c", std::ios::binary) << kDriver;
        // Warnings count as errors, so generated code that merely compiles with a warning fails
        // the test. The extra options are appended directly after -Werror and must therefore begin
        // with a space.
        const std::string compile =
            std::string(QUENLOX_C_COMPILER) + " -std=c99 -Wall -Wextra -Werror" + extra +
            " -DFIRST=" + std::to_string(first) + " -DLAST=" + std::to_string(last) + " " +
            Quoted("driver.c") + " " + Quoted("ADCLookUpTable.c") + " -o " + Quoted("driver");
        // EXPECT is used because this function returns a value, and the ASSERT macros work only in
        // functions returning void.
        EXPECT_EQ(RunCommand(compile), 0) << compile;
        // A driver that exits with an error also fails here, which is how a sanitizer's finding
        // reaches the test.
        EXPECT_EQ(RunCommand(Quoted("driver") + " >" + Quoted("out.txt")), 0);
        std::ifstream in(folder / "out.txt");
        std::map<long, TGeneratedResult> results;
        std::string line;
        while (std::getline(in, line)) {
            std::istringstream fields(line);
            long code;
            std::string hex;
            fields >> code >> hex;
            // Hexadecimal notation loses nothing: the driver widens a float to double and prints
            // it exactly, so reading it and narrowing it again gives the same float. This is what
            // allows comparisons with == later.
            TGeneratedResult result{static_cast<float>(std::strtod(hex.c_str(), nullptr)), {}};
            int centi;
            // With two fields on the line this read fails and the hundredths stay empty, which
            // differs from a lookup that returned 0.
            if (fields >> centi)
                result.centi = centi;
            results[code] = result;
        }
        return results;
    }

    /// Compiles the flow's C over every code of its ADC (and two beyond each end) and
    /// expects the lookups the report computes, code by code.
    void ExpectTheReportsLookups(const TQuenloxFlow& flow) {
        const TThermistorConfiguration& configuration = flow.Configuration;
        const TADCCodeRange range =
            ADCCodeRange(configuration.ADCSigned(), configuration.ADCBits());
        const auto generated = RunGenerated(flow, range.NADCMin - 2, range.NADCMax + 2);
        // One value per code, including both ends, plus two codes on either side: max - min + 1 +
        // 4. For 10 bits that is 1023 + 5 = 1028. A crash halfway or a lost line shows up here.
        ASSERT_EQ(generated.size(), static_cast<std::size_t>(range.NADCMax - range.NADCMin + 5));

        const TTableLookup lookup(
            StoredCodes(flow.Thermistor().ResultTable, configuration.ElementType), configuration,
            CentiLookupFor(configuration, flow.Thermistor().ResultTable));
        int mismatches = 0;
        for (const auto& [code, result] : generated) {
            // The order of the conditions matters: the hundredths are read only after both sides
            // are known to have them or both to lack them.
            const bool same =
                result.temperature == lookup.Temperature(code) &&
                result.centi.has_value() == lookup.HasCenti() &&
                (!lookup.HasCenti() || *result.centi == lookup.TemperatureCenti(code));
            // Reports the first four differences and keeps the rest quiet, since a faulty lookup
            // could differ at thousands of codes. The first report already fails the test.
            if (!same && ++mismatches < 5)
                ADD_FAILURE() << "code " << code << ": C gives " << result.temperature << " "
                              << result.centi.value_or(-1);
        }
        const TAccuracyReport report = ComputeAccuracyReport(InputOf(flow));
        for (const TCodeAccuracy& code : report.Codes) {
            // A code in the report that the driver was not run for makes at() throw rather than
            // compare against an invented zero.
            const TGeneratedResult& result = generated.at(code.Code);
            EXPECT_EQ(code.Error, result.temperature - code.TrueTemperature) << code.Code;
            EXPECT_EQ(code.ErrorCenti.has_value(), result.centi.has_value()) << code.Code;
            if (result.centi && code.ErrorCenti) {
                // The report's error in hundredths is rebuilt here through a division, so a tiny
                // rounding difference is allowed, unlike the float error above, which must match
                // exactly.
                EXPECT_NEAR(*code.ErrorCenti, *result.centi / 100.0L - code.TrueTemperature, 1e-15)
                    << code.Code;
            }
        }
    }
};

// One sweep and the line that the header must then contain. The sweep lists the ADC's bits,
// whether it is signed, the first and last temperature, the step and, where needed, a formula of
// its own.
struct LookupCase {
    const char* name;
    TSweepCase sweep;
    /// A fragment of the header: the integer lookup's switch.
    const char* centiSwitch;
};

TEST_F(GeneratedLookup, BothLookupsMatchTheReportForEveryCode) {
    // Steps well below one code make equal neighbours: 165 / 0.05 + 1 = 3301 rows share 256 codes.
    // The peak formula gives 360 at -40, 1000 at 40 and about 278 at 125, so one code can belong
    // to two temperatures. The last two cases lose the integer lookup: a third of a degree is 33.3
    // hundredths, and 400 degrees would need 40000 where int16_t ends at 32767.
    const LookupCase cases[] = {
        {"NTC, 10 bits, step 1", {10, false, "-40", "125", "1"}, "#define T_CENTI 1\n"},
        {"falling temperatures", {12, false, "80", "-20", "-2.5"}, "#define T_CENTI 1\n"},
        {"signed codes",
         {16, true, "-40", "125", "0.5", "NADC = Tk * 100\n"},
         "#define T_CENTI 1\n"},
        {"equal neighbours", {8, false, "-40", "125", "0.05"}, "#define T_CENTI 1\n"},
        // Long enough for the brackets to be taken from an index of the codes.
        {"many rows, equal neighbours", {10, false, "-40", "125", "0.01"}, "#define T_CENTI 1\n"},
        {"many falling rows", {12, false, "125", "-40", "-0.02"}, "#define T_CENTI 1\n"},
        {"many rows, a peak",
         {10, false, "-40", "125", "0.05", "NADC = 1000 - (Tk - 40) * (Tk - 40) / 10\n"},
         "#define T_CENTI 1\n"},
        {"a peak",
         {10, false, "-40", "125", "5", "NADC = 1000 - (Tk - 40) * (Tk - 40) / 10\n"},
         "#define T_CENTI 1\n"},
        {"a step of no whole hundredths",
         {8, false, "-20", "80", "0.333333333333333"},
         "#define T_CENTI 0 /* no integer lookup: the step 0.333333333333333 is not a whole "
         "number of hundredths */\n"},
        {"beyond int16_t hundredths",
         {8, false, "-40", "400", "10", "NADC = Tk / 2\n"},
         "#define T_CENTI 0 /* no integer lookup: the table reaches 400, beyond the +/-327.67 "
         "that int16_t hundredths hold */\n"},
    };
    for (const LookupCase& c : cases) {
        SCOPED_TRACE(c.name);
        TQuenloxFlow flow(QUENLOX_TEMPLATE_DIR);
        RunCase(flow, c.sweep);
        // The driver calls T_Temperature and tests T_CENTI, so the identifier must be T, and the
        // texts must be generated again to carry it.
        flow.SetIdentifier("T");
        flow.GenerateAll();
        EXPECT_NE(flow.CHeaderText().find(c.centiSwitch), std::string::npos) << flow.CHeaderText();
        ExpectTheReportsLookups(flow);
    }
}

// A platinum RTD's rising table: the compiled lookups still give what the report computes.
TEST_F(GeneratedLookup, Pt1000OnAPullUpMatchesTheReport) {
    TProject project;
    project.Characteristic.Form = TRepresentationForm::rfRtd;
    project.Characteristic.Rtd.R0 = TProjectNumber::Parse("1000");
    // FS is 4096 at 12 bits. At 0 degrees the sensor has 1000 ohms, so the code is 4096 * 1000 /
    // 5700, about 718.6, and it rises with the temperature, the opposite of an NTC on the same
    // circuit.
    project.Formula.Lines = {"FS = NADCMax + 1", "Nadc = FS * Rt / (Rt + 4700)"};
    project.Adc.Bits = 12;
    project.Sweep = {TProjectNumber::Parse("-50"), TProjectNumber::Parse("150"),
                     TProjectNumber::Parse("2.5"), std::nullopt, std::nullopt};
    project.Code.Identifier = "T";
    TQuenloxFlow flow(QUENLOX_TEMPLATE_DIR);
    // The project already carries the identifier T, so the texts made while it is applied fit the
    // driver without a further GenerateAll.
    flow.ApplyProject(project);
    EXPECT_NE(flow.CHeaderText().find("#define T_CENTI 1\n"), std::string::npos);
    ExpectTheReportsLookups(flow);
}

/// Expects the compiled lookups of a breakpoint or an indexed table to give what `lookup`
/// computes, bit for bit, for every code from `first` to `last`.
void ExpectTheLookups(const std::map<long, TGeneratedResult>& generated,
                      const TTemperatureLookup& lookup, long first, long last) {
    ASSERT_EQ(generated.size(), static_cast<std::size_t>(last - first + 1));
    int mismatches = 0;
    for (const auto& [code, result] : generated) {
        const auto c = static_cast<std::int32_t>(code);
        const bool same = result.temperature == lookup.Temperature(c) &&
                          result.centi.has_value() == lookup.HasCenti() &&
                          (!lookup.HasCenti() || *result.centi == lookup.TemperatureCenti(c));
        // As in the report's comparison, four differences at most are printed; the check after the
        // loop gives the full number.
        if (!same && ++mismatches < 5)
            ADD_FAILURE() << "code " << code << ": C gives " << result.temperature << " "
                          << result.centi.value_or(-1) << ", the reference "
                          << lookup.Temperature(c) << " "
                          << (lookup.HasCenti() ? lookup.TemperatureCenti(c) : -1);
    }
    EXPECT_EQ(mismatches, 0);
}

/// The lookups compiled from the shaped templates equal the reference lookups for every
/// code of the table's range and a stretch beyond both ends.
TEST_F(GeneratedLookup, ShapedLookupsMatchTheReferenceForEveryCode) {
    for (const TShapedCase& c : ShapedCases()) {
        SCOPED_TRACE(c.Name);
        const TShapedTable table = ChooseTable(c);
        const TShapedTexts texts =
            GenerateShaped(table, c.Type, TAsmDialect::adIntel, "ADCLookUpTable");
        // The shape decides which half of the table is filled with meaning, so the lookup and the
        // hundredths flag below must be taken from the same half.
        std::unique_ptr<TTemperatureLookup> lookup;
        if (c.Shape == TTableShape::tsBreakpoints)
            lookup = std::make_unique<TBreakpointLookup>(table.Breakpoints);
        else
            lookup = std::make_unique<TIndexedLookup>(table.Indexed);
        const bool centi = c.Shape == TTableShape::tsBreakpoints
                               ? table.Breakpoints.Temperatures.Centi
                               : table.Indexed.Temperatures.Centi;
        // Without hundredths the header gives its reason in a comment, so the fragment ends where
        // that comment opens and leaves the wording free.
        EXPECT_NE(texts.CHeader.find(centi ? "#define T_CENTI 1\n" : "#define T_CENTI 0 /*"),
                  std::string::npos);
        // Going 300 codes past both ends exercises the answers for codes the table does not hold,
        // where compiled code and reference must agree as well.
        const long first = c.Truth.FirstCode - 300;
        const long last = c.Truth.LastCode() + 300;
        ExpectTheLookups(RunGenerated(texts.CHeader, texts.CSource, first, last), *lookup, first,
                         last);
    }
}

/// Codes 0 and 65535 as neighbours with hundredths at both ends of int16_t: the integer
/// lookup's products come closest to 2^32 there. Checked under the undefined behaviour
/// sanitizer against the rounding worked out in wide arithmetic.
TEST_F(GeneratedLookup, TheIntegerLookupDoesNotOverflowAtTheWidestSpan) {
    // The span is 65534 hundredths over 65535 codes, and 65534 * 65535 = 4294770690 is just 196606
    // short of 2^32. Both directions are tried because a falling table subtracts the other way
    // round.
    const std::pair<std::int16_t, std::int16_t> ends[] = {{-32767, 32767}, {32767, -32767}};
    for (const auto& [low, high] : ends) {
        SCOPED_TRACE(low);
        TShapedTable table;
        table.Shape = TTableShape::tsBreakpoints;
        table.Breakpoints.Codes = {0, 65535};
        table.Breakpoints.Temperatures.Hundredths = {low, high};
        const TShapedTexts texts =
            GenerateShaped(table, TCType::ctWord, TAsmDialect::adIntel, "ADCLookUpTable");
        // Recovery is switched off so that a finding ends the driver with an error; otherwise it
        // would print a message and still exit with 0. The codes from -2 to 65537 give the 65540
        // results expected below.
        const auto generated = RunGenerated(texts.CHeader, texts.CSource, -2, 65537,
                                            " -fsanitize=undefined -fno-sanitize-recover=all");
        ASSERT_EQ(generated.size(), 65540u);
        int mismatches = 0;
        for (const auto& [code, result] : generated) {
            // Codes outside the table take the value of the nearest end: -2 counts as 0 and gives
            // the low end's hundredths.
            const long offset = std::clamp(code, 0L, 65535L);
            const long double exact = low + (high - low) * static_cast<long double>(offset) / 65535;
            const long rounded = std::lround(exact);  // halves away from zero
            // An empty optional equals no number, so a driver without the integer lookup counts as
            // a mismatch at each code.
            if (result.centi != rounded && ++mismatches < 5)
                ADD_FAILURE() << "code " << code << ": " << result.centi.value_or(0)
                              << ", expected " << rounded;
        }
        EXPECT_EQ(mismatches, 0);
        // The same output must also match the C++ breakpoint lookup, which ties generated code,
        // reference and wide arithmetic together.
        ExpectTheLookups(generated, TBreakpointLookup(table.Breakpoints), -2, 65537);
    }
}

}  // namespace
}  // namespace quenlox
