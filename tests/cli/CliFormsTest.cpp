// quenlox-cli with the forms of the characteristic beyond the coefficients and the fit:
// --beta, --points, --rtd, --cvd, --kty and --rt-table on every pipeline command and on
// resistance, exactly one form, and their project-file keys written by --save-project.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "CliFixture.h"

namespace {

namespace fs = std::filesystem;

using quenlox::testing::ReadBytes;

/// "%.21Lg": every digit of an extended real, so the analytical form reads it unchanged.
std::string Digits(long double value) {
    // 21 significant digits bring a 64-bit mantissa back unchanged. With sign, point and a
    // four-digit exponent the text stays below 30 characters, well inside the buffer.
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.21Lg", value);
    return buffer;
}

/// The numbers of "T,OHMS" lines, by line.
std::vector<double> Ohms(const std::string& out) {
    // A line without a comma is parsed from its start, because npos + 1 wraps to 0. A line with no
    // number there makes std::stod throw, which fails the test.
    std::vector<double> ohms;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);)
        ohms.push_back(std::stod(line.substr(line.find(',') + 1)));
    return ohms;
}

// Gives each form of the characteristic to the commands and compares the output with the form's
// own equation, with known table values, or with a second run that describes the same sensor in
// another way.
class CliForms : public quenlox::testing::TCliTest {
  protected:
    CliForms() : TCliTest("quenlox-cli-forms-") {}
    void SetUp() override {
        TCliTest::SetUp();
        // The saved-project test generates into these two folders. They are made beforehand
        // because generate fails when the folder of --out does not exist.
        fs::create_directories(folder / "options");
        fs::create_directories(folder / "project");
    }
};

// A long double literal, so the expected values are not first rounded to double.
constexpr long double kKelvin = 273.15L;

TEST_F(CliForms, ResistanceFollowsTheGivenForm) {
    // 10 kOhm, B25/85 = 3435: R(T) = R0 exp(B (1/T - 1/T0)).
    const auto beta = [](long double celsius) {
        // At 85 C the exponent is 3435 * (1/358.15 - 1/298.15) = -1.930, which gives about 1451
        // ohms.
        return 10000 * std::exp(3435 * (1 / (celsius + kKelvin) - 1 / (25 + kKelvin)));
    };
    // The Fahrenheit rows describe the same sensors as the Celsius ones: 77 F is 25 C, 185 F is 85
    // C, and 32 and 122 F are 0 and 50 C. They show that --input-units applies to the temperatures
    // inside the form as well as to those asked for.
    const struct {
        const char* arguments;
        std::vector<double> expected;
    } cases[] = {
        {"--beta 10K,25,3435 25 85 -40",
         {10000, static_cast<double>(beta(85)), static_cast<double>(beta(-40))}},
        {"--beta 10000,77,3435 --input-units f 77 185", {10000, static_cast<double>(beta(85))}},
        {"--points 0,32554,25,10K,50,3605 0 25 50", {32554, 10000, 3605}},
        {"--points 32,32554,77,10K,122,3605 --input-units f 32 77 122", {32554, 10000, 3605}},
        {"--points 0,850,50,1000,100,1.2K 0 50 100", {850, 1000, 1200}},  // a PTC
    };
    for (const auto& c : cases) {
        ASSERT_EQ(Cli(std::string("resistance ") + c.arguments), 0) << c.arguments << Err();
        const std::vector<double> ohms = Ohms(Out());
        // Must stop the test on a mismatch, since the loop below indexes both lists.
        ASSERT_EQ(ohms.size(), c.expected.size()) << c.arguments;
        for (std::size_t i = 0; i < ohms.size(); ++i)
            EXPECT_NEAR(ohms[i] / c.expected[i], 1, 1e-12) << c.arguments << " #" << i;
    }
}

// Adjacent string literals are joined, so the macro has to expand to a literal. The table runs
// from -40 to 100 C.
const std::string kRtTable = QUENLOX_TEST_DATA_DIR "/ntcle100e3103.csv";

// IEC 60751's Pt100 within its table's 0.0001 ohm; the other sensors as their equations
// give them; an R-T table returns its points as given.
TEST_F(CliForms, SensorFormsGiveTheirResistances) {
    // The C term counts only below 0 C. For 1000 ohms, C = -1e-12 and -200 C the bracket is 1 -
    // 0.78166 - 0.0231 - 0.0024 = 0.19284, or 192.84 ohms. At 420 C the value of C makes no
    // difference.
    const auto cvd = [](long double r0, long double C, long double t) {
        return r0 *
               (1 + 3.9083e-3L * t - 5.775e-7L * t * t + (t < 0 ? C * (t - 100) * t * t * t : 0));
    };
    // Gives exactly 2000 ohms at 25 C. At 150 C it gives 2000 * (1 + 0.98425 + 0.2928125) =
    // 4554.125 ohms.
    const auto kty = [](long double t) {
        return 2000 * (1 + 7.874e-3L * (t - 25) + 1.874e-5L * (t - 25) * (t - 25));
    };
    // The --rtd values are rounded to four decimals, hence an absolute tolerance. The others are
    // computed or given exactly and take a relative one. In the Fahrenheit row -67, 77 and 302 F
    // are -55, 25 and 150 C, and --kty-ref is read in the input units too.
    const struct {
        std::string arguments;
        std::vector<double> expected;
        double tolerance;  // relative, or absolute ohms when `absolute`
        bool absolute;
    } cases[] = {
        {"--rtd 100 -- -200 -100 0 100 850",
         {18.5201, 60.2558, 100, 138.5055, 390.4811},
         1e-4,
         true},
        {"--cvd 1K,3.9083e-3,-5.775e-7,-1e-12 -- -200 -40 420",
         {static_cast<double>(cvd(1000, -1e-12L, -200)),
          static_cast<double>(cvd(1000, -1e-12L, -40)),
          static_cast<double>(cvd(1000, -1e-12L, 420))},
         1e-12,
         false},
        {"--kty 2000,7.874e-3,1.874e-5 -- -55 25 150",
         {static_cast<double>(kty(-55)), 2000, static_cast<double>(kty(150))},
         1e-12,
         false},
        {"--kty 2000,7.874e-3,1.874e-5 --kty-ref 77 --input-units f -- -67 77 302",
         {static_cast<double>(kty(-55)), 2000, static_cast<double>(kty(150))},
         1e-12,
         false},
        {"--rt-table " + kRtTable + " -- -40 25 100", {332094, 10000, 677.3}, 1e-12, false},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(Cli("resistance " + c.arguments), 0) << c.arguments << Err();
        const std::vector<double> ohms = Ohms(Out());
        ASSERT_EQ(ohms.size(), c.expected.size()) << c.arguments;
        for (std::size_t i = 0; i < ohms.size(); ++i)
            EXPECT_NEAR(ohms[i], c.expected[i],
                        c.absolute ? c.tolerance : c.tolerance * c.expected[i])
                << c.arguments << " #" << i;
    }
}

// Beyond its ends an R-T table is refused, the limit named in the units its temperatures
// were given in.
TEST_F(CliForms, RtTableRefusesTemperaturesBeyondItsEnds) {
    // With --input-units f the file's own numbers count as Fahrenheit, so its end is named as 100
    // F. With --result-units f alone the file stays in Celsius and the sweep is in Fahrenheit: the
    // end, 100 C, is named as 212 F, and the start of -40 is the same in both units.
    const struct {
        std::string arguments;
        const char* error;
    } cases[] = {
        {"resistance --rt-table " + kRtTable + " -- -40.5",
         "The temperature -40.5 C lies below the R-T table, which starts at -40 C: the table is "
         "used as given, not extrapolated\n"},
        {"resistance --rt-table " + kRtTable + " --input-units f 212",
         "The temperature 212 F lies above the R-T table, which ends at 100 F: the table is used "
         "as given, not extrapolated\n"},
        {"table --rt-table " + kRtTable + " --tmin -40 --tmax 220 --step 10 --result-units f",
         "The temperature 220 F lies above the R-T table, which ends at 212 F: the table is used "
         "as given, not extrapolated\n"},
        {"table --rt-table " + kRtTable + " --tmin -41 --tmax 100",
         "The temperature -41 C lies below the R-T table, which starts at -40 C: the table is "
         "used as given, not extrapolated\n"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Cli(c.arguments), 1) << c.arguments;
        EXPECT_EQ(Err(), c.error) << c.arguments;
        // The table command must not print the rows that lie inside the range before it refuses
        // the one outside.
        EXPECT_EQ(Out(), "") << c.arguments;
    }
}

// The sensors on the shipped circuits they are used with: every code inside the ADC, the
// lookup monotonic, nothing extrapolated over the sensor's range.
TEST_F(CliForms, SensorsOnTheShippedCircuits) {
    const char* cases[] = {
        "--rtd 1000 --formula pullup-divider --param R_PULLUP=4700 --bits 12 --tmin=-200 "
        "--tmax 850 --step 5",
        "--rtd 100 --formula current-source --param I_SOURCE=1E-3 --param V_REF=0.5 --bits 12 "
        "--tmin=-200 --tmax 850 --step 5",
        "--kty 2000,7.874e-3,1.874e-5 --formula pullup-divider --param R_PULLUP=2700 --bits 10 "
        "--tmin=-55 --tmax 150 --step 1",
    };
    for (const char* options : cases) {
        ASSERT_EQ(Cli(std::string("report ") + options), 0) << options << Err();
        // Standard error must stay empty as well, since a warning would not change the exit
        // status.
        EXPECT_EQ(Err(), "") << options;
        // The line break in each pattern makes the whole value match, not just its beginning.
        for (const char* line : {"clamped_rows: 0\n", "monotonic: yes\n", "extrapolated: no\n"})
            EXPECT_NE(Out().find(line), std::string::npos) << options << Out();
    }
}

TEST_F(CliForms, BetaTableIsTheTableOfItsCoefficients) {
    // The beta equation solved for 1/T is 1/T0 + ln(R/R0)/B. In Steinhart-Hart terms A = 1/T0 -
    // ln(R0)/B, about 6.727e-4 here, the second coefficient is 1/B, about 2.911e-4, and the third
    // is 0.
    const long double A = 1 / (25 + kKelvin) - std::log(10000.0L) / 3435;
    const long double B = 1.0L / 3435;
    const std::string sweep = " --tmin=-40 --tmax 125 --step 5 --bits 12";
    ASSERT_EQ(Cli("table --coefficients " + Digits(A) + "," + Digits(B) + ",0" + sweep), 0)
        << Err();
    // Kept before the next run, because Out() gives the output of the latest one. The comparison
    // is of the whole text, which is why the coefficients are passed with every digit.
    const std::string expected = Out();
    ASSERT_EQ(Cli("table --beta 10k,25,3435" + sweep), 0) << Err();
    EXPECT_EQ(Out(), expected);
    ASSERT_EQ(Cli("report --beta 10k,25,3435" + sweep), 0) << Err();
    EXPECT_NE(Out().find("monotonic: yes"), std::string::npos) << Out();
}

TEST_F(CliForms, ExactlyOneFormAndItsValues) {
    // Status 2 is for a wrong command line: no form, two forms, or the wrong number of values.
    // Status 1 is for a well-formed option whose values are refused. The option named first in an
    // "excludes" message need not be the one typed first. In the --kty case with B = -1e-4 the
    // slope 0.007874 - 2e-4 * (t - 25) reaches 0 at about 64.4 C, inside -55 to 150 C, so the
    // resistance does not rise throughout.
    const struct {
        const char* arguments;
        int status;
        const char* error;  // the start of standard error
    } cases[] = {
        {"table", 2,
         "One of --coefficients, --beta, --points, --measured, --rtd, --cvd, --kty or --rt-table "
         "is required"},
        {"resistance 25", 2, "One of --coefficients, --beta, --points, --measured"},
        {"table --rtd 100 --kty 2000,7.874e-3,1.874e-5", 2, "--rtd excludes --kty"},
        {"table --rtd 100 --cvd 100,3.9e-3,-5.8e-7,0", 2, "--rtd excludes --cvd"},
        {"table --rt-table x.csv --measured x.csv", 2, "--measured excludes --rt-table"},
        {"table --rtd 100 --type ptc", 2, "--rtd excludes --type"},
        {"table --cvd 100,3.9e-3,-5.8e-7", 2, "--cvd: expected 4 values R0,A,B,C"},
        {"resistance --kty 2000,7.874e-3 25", 2, "--kty: expected 3 values R25,A,B"},
        {"resistance --rtd 100,0.0039 0 100", 2, "--rtd: expected 1 values R0"},
        {"resistance --rtd 100 --kty-ref 30 25", 2, "--kty-ref requires --kty"},
        {"table --rtd 100Q", 1,
         "--rtd: '100Q' is not a resistance: use a number with K or M (4.7K), or the 4K7 form\n"},
        {"table --rtd 0", 1, "The platinum RTD needs a resistance R0 above 0 ohms, not 0\n"},
        {"resistance --cvd 100,-3.9e-3,0,0 25", 1,
         "The Callendar-Van Dusen coefficients A = -0.0039, B = 0, C = 0 do not give a resistance "
         "that stays above 0 ohms and rises throughout -200 to 850 C\n"},
        {"resistance --kty 2000,7.874e-3,-1e-4 25", 1,
         "The silicon PTC coefficients A = 0.007874, B = -0.0001 with t_ref 25 C do not give a "
         "resistance that stays above 0 ohms and rises throughout -55 to 150 C\n"},
        {"resistance --kty 2000,7.874e-3,1.874e-5 --kty-ref warm 25", 1,
         "Incorrect value at t_ref\n"},
        {"table --beta 10K,25,3435 --coefficients 1e-3,2e-4,1e-7", 2,
         "--coefficients excludes --beta"},
        {"table --points 0,32554,25,10K,50,3605 --beta 10K,25,3435", 2, "--beta excludes --points"},
        {"table --points 0,32554,25,10K,50,3605 --measured x.csv", 2,
         "--measured excludes --points"},
        {"table --beta 10K,25,3435 --type ptc", 2, "--beta excludes --type"},
        {"table --beta 10K,25", 2, "--beta: expected 3 values R0,T0,B"},
        {"resistance --points 0,32554,25,10K 25", 2,
         "--points: expected 6 values T1,R1,T2,R2,T3,R3"},
        {"table --beta 10Q,25,3435", 1,
         "--beta: '10Q' is not a resistance: use a number with K or M (4.7K), or the 4K7 form\n"},
        {"table --beta 10K,25,-3435", 1,
         "The beta form needs a B value above 0 K, not -3435 (a PTC is given by coefficients or "
         "points)\n"},
        {"generate --points 0,32554,25,32554,50,3605", 1,
         "Two of the three points have the same resistance 32554 ohms: the resistances must "
         "differ\n"},
        {"resistance --points 0,32554,25,3700,50,3605 25", 1,
         "The Steinhart-Hart curve through the three points turns back between 0 C and 50 C: its "
         "resistance does not fall throughout, so the points do not describe a thermistor "
         "there\n"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Cli(c.arguments), c.status) << c.arguments << ": " << Err();
        // rfind with position 0 tests only the start of the text, so further output after the
        // message is accepted.
        EXPECT_EQ(Err().rfind(c.error, 0), 0u) << c.arguments << ": " << Err();
    }
}

TEST_F(CliForms, SavedProjectsHoldTheFormAndGiveTheSameFiles) {
    // Resistances are saved as plain ohms, 4.7K as 4700, while temperatures keep the units they
    // were given in, named by the units key. --cvd is saved as form "rtd" with a coefficients key.
    // The empty line expected after r0 = 1000 shows that plain --rtd writes no such key.
    const struct {
        std::string options;
        std::string keys;
    } cases[] = {
        {"--beta 4.7K,25,3977 --input-units f",
         "form = \"beta\"\nunits = \"f\"\nbeta = { r0 = 4700, t0 = 25, b = 3977 }\n"},
        {"--points 0,32554,25,10K,50,3605.5",
         "form = \"points\"\nunits = \"c\"\npoints = [[0, 32554], [25, 10000], [50, 3605.5]]\n"},
        {"--rtd 1K", "form = \"rtd\"\nunits = \"c\"\nr0 = 1000\n\n"},
        {"--cvd 100,3.9083e-3,-5.775e-7,0",
         "form = \"rtd\"\nunits = \"c\"\nr0 = 100\ncoefficients = [3.9083e-3, -5.775e-7, 0]\n"},
        {"--kty 2K,7.874e-3,1.874e-5 --kty-ref 68 --input-units f",
         "form = \"kty\"\nunits = \"f\"\nr25 = 2000\na = 7.874e-3\nb = 1.874e-5\nt_ref = 68\n"},
        {"--rt-table " + kRtTable,
         "form = \"rt-table\"\nunits = \"c\"\ndata_file = \"" + kRtTable + "\"\n"},
    };
    for (const auto& c : cases) {
        // The first run takes everything from options and saves the project as it generates. The
        // range of 0 to 60 lies inside the R-T table in the last case, which would otherwise be
        // refused.
        ASSERT_EQ(Cli("generate " + c.options + " --tmin 0 --tmax 60 --out " +
                      Quoted("options/table") + " --save-project " + Quoted("saved.quenlox")),
                  0)
            << c.options << Err();
        EXPECT_NE(ReadBytes(Path("saved.quenlox")).find(c.keys), std::string::npos)
            << ReadBytes(Path("saved.quenlox"));
        // Neither the form nor the sweep is repeated here, so both have to come from the saved
        // file. The base name, table, is the same as in the first run and only the folder differs.
        ASSERT_EQ(Cli("generate --project " + Quoted("saved.quenlox") + " --out " +
                      Quoted("project/table")),
                  0)
            << Err();
        // Compares all four outputs byte for byte, so a value that lost digits on its way through
        // the project file shows up wherever it changes the generated text.
        for (const char* extension : {".c", ".h", ".asm", ".inc"})
            EXPECT_EQ(ReadBytes(Path(std::string("project/table") + extension)),
                      ReadBytes(Path(std::string("options/table") + extension)))
                << c.options << extension;
    }
}

}  // namespace
