// Circuit presets and formula parameters on the command line: the presets listing,
// --formula NAME, --param and the project file's preset and parameter values.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "CliFixture.h"

namespace {

namespace fs = std::filesystem;

using quenlox::testing::ReadBytes;

// Checks presets and their parameters from outside, by running whole command lines through Cli and
// then reading the exit status, Out(), Err() and the files written. Out() and Err() give the
// latest run, so a report needed for a later comparison is copied first. Expected codes come from
// hand arithmetic on round resistances or from NtcOhms, which solves the thermistor equation apart
// from the tool. The coefficients here and those in NtcOhms must stay equal, because one set feeds
// the tool and the other predicts its answer.
constexpr const char* kCoefficients = "--coefficients 1.009249522e-3,2.378405444e-4,2.019202697e-7";

/// Resistance of the 10 kOhm NTC above at t degrees Celsius, solved here on its own.
double NtcOhms(double celsius) {
    // Steinhart-Hart reads 1/T = a + b L + c L^3, with L = ln R and T in kelvin. Divided by c it
    // is L^3 + (b/c) L + y = 0, which has one real root because b/c is positive; Cardano's formula
    // gives it below.
    const double a = 1.009249522e-3, b = 2.378405444e-4, c = 2.019202697e-7;
    const double y = (a - 1 / (celsius + 273.15)) / c;
    const double x = std::sqrt(std::pow(b / (3 * c), 3) + y * y / 4);
    return std::exp(std::cbrt(x - y / 2) - std::cbrt(x + y / 2));
}

class CliPresets : public quenlox::testing::TCliTest {
  protected:
    CliPresets() : TCliTest("quenlox-cli-presets-") {}
};

TEST_F(CliPresets, PresetsListsEveryPresetWithItsParameters) {
    ASSERT_EQ(Cli("presets"), 0) << Err();
    const std::string out = Out();
    EXPECT_NE(out.find("pullup-divider\tPull-up divider: thermistor to ground, R_PULLUP to the "
                       "ADC reference (ratiometric)\n"
                       "  R_PULLUP = 4.7K ohm  Pull-up resistor from the ADC input to the "
                       "reference  \u00B11%\n"
                       "  V_REF = 3.3 V  ADC reference voltage, feeding the divider\n"),
              std::string::npos)
        << out;
    // The dash stands where the other parameters show ohm or V, so a value without a unit still
    // fills that column.
    EXPECT_NE(out.find("  GAIN = 1.2 -  Differential gain of the amplifier  \u00B11%\n"),
              std::string::npos);
    int presets = 0;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) {
        // Two leading spaces mark a parameter line, which belongs to the preset above it and is
        // not counted. The pullup-divider entry has three lines but adds one to the count.
        if (line.starts_with("  ")) {
            EXPECT_NE(line.find(" = "), std::string::npos) << line;
            continue;
        }
        ++presets;
        EXPECT_NE(line.find('\t'), std::string::npos) << line;
    }
    EXPECT_EQ(presets, 8);
}

TEST_F(CliPresets, FormulaAndParamOptions) {
    // The parameter is declared inside a comment line, and the lines end in CR LF. Without --param
    // its default of 1K applies, so 10000 / 1000 gives the 10 expected below.
    Write("mine.f", "' param R1 = 1K ohm \"Top\"\r\nNadc = Rt / R1\r\n");
    struct TCase {
        std::string arguments;
        int status;
        std::string out;
        std::string err;
    };
    const std::string eval = "eval --rt 10000 --tk 25 --bits 10 ";
    // Full scale is 1024 at 10 bits: 1024 * 10000 / (10000 + 4700) = 696.598..., and 512 with a
    // 10k pull-up. Names match in any case, and of two values for one parameter the last wins, or
    // the third row would print 512 too. A decimal comma is read as a point: 10000 / 2500 = 4. A
    // bare word is looked up as a preset, while ./ makes it a file path, hence the two different
    // messages for unknown names.
    const TCase cases[] = {
        {eval + "--formula pullup-divider", 0, "696.59863945578229\n", ""},
        {eval + "--formula PULLUP-DIVIDER --param R_PULLUP=10k", 0, "512\n", ""},
        {eval + "--formula pullup-divider --param r_pullup=10000 --param R_PULLUP=4.7K", 0,
         "696.59863945578229\n", ""},
        {eval + "--formula " + Quoted("mine.f") + " --param r1=2,5K", 0, "4\n", ""},
        // The code of IEC 60062 as schematics write it, and a unit after the value.
        {eval + "--formula pullup-divider --param R_PULLUP=2K2", 0, "839.34426229508199\n", ""},
        {eval + "--formula pullup-divider --param \"R_PULLUP=2.2 kOhm\"", 0, "839.34426229508199\n",
         ""},
        {eval + "--formula supply-divider --param V_SUPPLY=5V0 --param V_REF=2V048", 0, "781.25\n",
         ""},
        {eval + "--formula " + Quoted("mine.f"), 0, "10\n", ""},
        {eval + "--formula pullup-divider --param R_PULLDOWN=1", 1, "",
         "Unknown parameter 'R_PULLDOWN': the formula declares R_PULLUP, V_REF\n"},
        {eval + "--param R1=1", 1, "",
         "Unknown parameter 'R1': the formula declares no parameters\n"},
        {eval + "--formula pullup-divider --param R_PULLUP", 1, "",
         "'R_PULLUP' is not NAME=VALUE\n"},
        {eval + "--formula pullup-divider --param R_PULLUP=ten", 1, "",
         "'ten' is not a resistance: use a number with K or M (4.7K), or the 4K7 form\n"},
        {eval + "--formula pull", 1, "",
         "Unknown circuit preset 'pull': the shipped presets are bridge-amplifier, "
         "current-source, divider-amplifier, parallel-divider, pulldown-divider, pullup-divider, "
         "series-divider, supply-divider\n"},
        {eval + "--formula ./pullup-divider", 1, "",
         "Cannot open file \"./pullup-divider\". No such file or directory\n"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.arguments);
        EXPECT_EQ(Cli(c.arguments), c.status);
        EXPECT_EQ(Out(), c.out);
        EXPECT_EQ(Err(), c.err);
    }
}

TEST_F(CliPresets, TheReadmeExampleGeneratesTheClassicPrinterTable) {
    ASSERT_EQ(Cli(std::string("generate ") + kCoefficients +
                  " --formula pullup-divider --param R_PULLUP=4700 --bits 10 --tmin 25 --tmax 25 "
                  "--out " +
                  Quoted("printer")),
              0)
        << Err();
    // Equal --tmin and --tmax leave one temperature in the table, so one code is enough to check.
    // It is rounded to a whole number as the table stores it, and the space and line end around it
    // keep it from matching part of a longer number.
    const double rt = NtcOhms(25);
    const long code = std::lrint(1024 * rt / (rt + 4700));
    EXPECT_NE(ReadBytes(Path("printer.c")).find(" " + std::to_string(code) + "\n"),
              std::string::npos)
        << code << "\n"
        << ReadBytes(Path("printer.c"));
}

TEST_F(CliPresets, TheReportUsesTheParameterValues) {
    // NADCMax is 4095 at 12 bits, so FS is 4096 and this file states the preset's own formula with
    // 10000 written in. The two reports must then match byte for byte.
    Write("fixed.f", "FS = NADCMax + 1\r\nNadc = FS * Rt / (Rt + 10000)\r\n");
    const std::string common =
        std::string("report ") + kCoefficients + " --bits 12 --tmin 0 --tmax 100";
    ASSERT_EQ(Cli(common + " --formula " + Quoted("fixed.f")), 0) << Err();
    const std::string fixed = Out();
    ASSERT_EQ(Cli(common + " --formula pullup-divider --param R_PULLUP=10K"), 0) << Err();
    EXPECT_EQ(Out(), fixed);
    // The default pull-up of 4.7K has to change the report; otherwise the match above could also
    // come from a report that ignores the parameter.
    ASSERT_EQ(Cli(common + " --formula pullup-divider"), 0) << Err();
    EXPECT_NE(Out(), fixed);
}

TEST_F(CliPresets, ProjectPresetParametersAndTheirOverride) {
    Write("p.quenlox",
          "format = 1\n[characteristic]\ncoefficients = [1.009249522e-3, 2.378405444e-4, "
          "2.019202697e-7]\n[formula]\npreset = \"pullup-divider\"\n[formula.parameters]\n"
          "r_pullup = \"10K\"\n[adc]\nbits = 12\n[sweep]\nmin = 0\nmax = 0\n");
    const double rt = NtcOhms(0);
    // Both passes save to the same file, and the check after the loop expects the second pass's
    // 4700. Keep the row with the override last.
    for (const auto& [param, pullup] :
         {std::pair<std::string, double>{"", 10000}, {" --param R_PULLUP=4700", 4700}}) {
        SCOPED_TRACE(param);
        ASSERT_EQ(Cli("table --raw --project " + Quoted("p.quenlox") + param + " --save-project " +
                      Quoted("saved.quenlox")),
                  0)
            << Err();
        const double code = 4096 * rt / (rt + pullup);
        // The only row is for 0 degrees, so substr(2) skips the digit 0 and the separator after
        // it. A sweep starting at a longer number would need another offset. The tolerance is
        // relative to the code.
        EXPECT_NEAR(std::stod(Out().substr(2)), code, 1e-9 * code) << Out();
    }
    const std::string saved = ReadBytes(Path("saved.quenlox"));
    // The override replaces the project's 10K in the saved file, and the name is written as the
    // formula declares it, not as r_pullup.
    EXPECT_NE(saved.find("[formula]\npreset = \"pullup-divider\"\n\n[formula.parameters]\n"
                         "R_PULLUP = 4700\n"),
              std::string::npos)
        << saved;

    Write("bad.quenlox",
          "format = 1\ncharacteristic.coefficients = [1, 2, 3]\n"
          "formula.preset = \"pullup-divider\"\nformula.parameters.R2 = 1\n");
    EXPECT_EQ(Cli("table --project " + Quoted("bad.quenlox")), 1);
    EXPECT_EQ(Err(), Path("bad.quenlox") +
                         ":4:20: Unknown parameter 'R2': the formula declares R_PULLUP, V_REF\n");
}

}  // namespace
