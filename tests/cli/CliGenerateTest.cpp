/*
 * Runs the quenlox-cli program as a separate process and checks its exit status, its two output
 * streams and the files it writes. A test builds a command line, passes it to Cli, then reads that
 * run's text with Out and Err, so text needed later is copied before the next call. Path and
 * Quoted place the names in the test's own folder. Two tests go on to compile the generated C with
 * warnings as errors, and one of them runs it to see that the lookup function inverts the table.
 * Status 0 is success, 1 a run that failed, 2 a usage error.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>

#include "CliFixture.h"

namespace {

namespace fs = std::filesystem;
using quenlox::testing::ReadBytes;
using quenlox::testing::RunCommand;

// Only hands its own prefix to TCliTest; Cli, Out, Err, Path, Quoted and Write come from that base
// class.
class CliFixture : public quenlox::testing::TCliTest {
  protected:
    CliFixture() : TCliTest("quenlox-cli-") {}
};

// One argument holding the three Steinhart-Hart coefficients, separated by commas; a coefficient
// of 0 is refused, as ErrorsAndUsage checks.
constexpr const char* kCoefficients = "--coefficients 1.009249522e-3,2.378405444e-4,2.019202697e-7";

TEST_F(CliFixture, GenerateWritesTheFourFilesAndNamesThem) {
    ASSERT_EQ(Cli(std::string("generate ") + kCoefficients + " --out " + Quoted("table") +
                  " --csv " + Quoted("table.csv")),
              0)
        << Err();
    EXPECT_EQ(Out(), Path("table.c") + "\n" + Path("table.h") + "\n" + Path("table.asm") + "\n" +
                         Path("table.inc") + "\n");
    const std::string header = ReadBytes(Path("table.h"));
    // The sweep from -20 to 80 °C spans 100 degrees, so 21 rows mean a step of 5.
    EXPECT_NE(header.find("#define ResistanceLookupTable_SIZE      21\n"), std::string::npos);
    // At -20 °C Rt is about 71626 Ohm, and with the 5000 Ohm divider the code is 255 * 71626 /
    // 76626, about 238.4, written as 238. That is more than a signed byte holds, hence BYTE.
    EXPECT_NE(header.find("typedef QUENLOX_TYPE_BYTE ResistanceLookupTable_t;\n"),
              std::string::npos);
    EXPECT_NE(header.find("Part number: PART-NUM\n"), std::string::npos);
    const std::string source = ReadBytes(Path("table.c"));
    EXPECT_NE(source.find("#include \"table.h\"\n"), std::string::npos);
    EXPECT_NE(source.find("       238,   234,   229,"), std::string::npos);
    EXPECT_NE(ReadBytes(Path("table.asm")).find("  DB       238,     234,"), std::string::npos);
    EXPECT_NE(ReadBytes(Path("table.inc")).find("ResistanceLookupTable_DBCOND  EQU  1\n"),
              std::string::npos);
    // The 36 characters are the title line (21 with its CR LF) and the first row (15 with its CR
    // LF), so this also fixes the column width and the line ends.
    EXPECT_EQ(ReadBytes(Path("table.csv")).substr(0, 36),
              "\"Temp, C\",NADC Code\r\n-20.00,   238\r\n");
}

TEST_F(CliFixture, ErrorsAndUsage) {
    EXPECT_EQ(Cli(std::string("generate ") + kCoefficients + " --templates " + Quoted("none") +
                  " --out " + Quoted("t")),
              1);
    // rfind with start 0 can match only at the beginning, so this tests a prefix; the system's
    // reason after it is left open.
    EXPECT_EQ(Err().rfind("Cannot open file \"" + Path("none") + "/ctemplate.c\". ", 0), 0u)
        << Err();
    // The templates could not be read, so not even the first output file may appear.
    EXPECT_FALSE(fs::exists(Path("t.c")));
    EXPECT_EQ(Cli(std::string("generate ") + kCoefficients + " --out " + Quoted("missing/t")), 1);
    EXPECT_EQ(Err().rfind("Cannot create file \"" + Path("missing/t") + ".c\". ", 0), 0u) << Err();
    EXPECT_EQ(Cli("generate --coefficients 1,0,1e-7"), 1);
    EXPECT_EQ(Err(), "Please enter all non-zero Steinhart-Hart coefficients.\n");
    // From here the two kinds of failure part: a value refused by the run gave 1 above, while an
    // option out of range or an unknown command gives 2.
    EXPECT_EQ(Cli("generate --bits 17"), 2);
    EXPECT_EQ(Cli("frobnicate"), 2);
    EXPECT_EQ(Cli("generate --help"), 0);
    EXPECT_NE(Out().find("--part-number"), std::string::npos);
}

/// Each command declares its options only when it is the one run: help still lists every
/// command, each command's help and parsing see its own options wherever the command name
/// stands, and an option of another command stays unknown.
TEST_F(CliFixture, EachCommandSeesItsOwnOptions) {
    ASSERT_EQ(Cli("--help"), 0);
    // The two spaces are the indentation of the command list, so a command's name inside a
    // sentence of the help does not count.
    for (const char* command :
         {"generate", "table", "report", "resistance", "fit", "eval", "presets", "inputs"})
        EXPECT_NE(Out().find(std::string("  ") + command), std::string::npos) << command;
    // The first two rows put --help after and before the command name; both must show the options
    // of generate.
    const std::pair<const char*, const char*> ownOptions[] = {{"generate --help", "--save-project"},
                                                              {"--help generate", "--part-number"},
                                                              {"table --help", "--raw"},
                                                              {"report --help", "--max-error"},
                                                              {"resistance --help", "TEMP"},
                                                              {"fit --help", "--report"},
                                                              {"eval --help", "--rt"},
                                                              {"inputs --help", "--project"}};
    for (const auto& [arguments, option] : ownOptions) {
        ASSERT_EQ(Cli(arguments), 0) << arguments;
        EXPECT_NE(Out().find(option), std::string::npos) << arguments;
    }
    EXPECT_EQ(Cli(std::string("table --raw ") + kCoefficients + " --tmin=-20 --tmax=-10"), 0)
        << Err();
    // --raw has just worked for table; generate does not declare it, so the same word is a usage
    // error that names it.
    EXPECT_EQ(Cli(std::string("generate --raw ") + kCoefficients), 2);
    EXPECT_NE(Err().find("--raw"), std::string::npos) << Err();
    EXPECT_EQ(Cli("eval --bits 8 --rt 5000 --tk 25"), 0) << Err();
    // 5000 Ohm against the 5000 Ohm divider gives K = 0.5, and 255 * 0.5 = 127.5: eval prints the
    // code before any rounding.
    EXPECT_EQ(Out(), "127.5\n");
}

/// The results table of generate and the rows of report go into a pipe as they are, or
/// to standard output for "-", the command's own lines then going to standard error.
TEST_F(CliFixture, ResultsTablesIntoAPipeOrToStandardOutput) {
    // Ends in --csv, so each run below only appends its destination.
    const std::string generate =
        std::string("generate ") + kCoefficients + " --out " + Quoted("t") + " --csv ";
    ASSERT_EQ(Cli(generate + Quoted("t.csv")), 0) << Err();
    const std::string table = ReadBytes(Path("t.csv"));
    const std::string names = Out();
    ASSERT_EQ(Cli(generate + "-"), 0) << Err();
    EXPECT_EQ(Out(), table);
    // With the table on standard output, the file names printed there before must move to standard
    // error unchanged.
    EXPECT_EQ(Err(), names);
    ASSERT_EQ(::mkfifo(Path("pipe").c_str(), 0600), 0);
    const std::string read = "cat " + Quoted("pipe") + " >" + Quoted("piped.csv");
    // Opening a pipe for writing waits for a reader, so cat starts first in the background; the
    // final wait lets it finish piped.csv before that is compared.
    EXPECT_EQ(RunCommand("(" + read + ") & " + QUENLOX_CLI_PATH + " " + generate + Quoted("pipe") +
                         " >/dev/null; wait"),
              0);
    EXPECT_EQ(ReadBytes(Path("piped.csv")), table);
    // A save that renamed a finished file over its target would have turned the pipe into a
    // regular file.
    EXPECT_TRUE(fs::is_fifo(Path("pipe")));

    const std::string report = std::string("report ") + kCoefficients + " --csv ";
    ASSERT_EQ(Cli(report + Quoted("rows.csv")), 0) << Err();
    const std::string rows = ReadBytes(Path("rows.csv"));
    const std::string lines = Out();
    ASSERT_EQ(Cli(report + "-"), 0) << Err();
    EXPECT_EQ(Out(), rows);
    EXPECT_EQ(Err(), lines);
    ASSERT_EQ(Cli(report + "/dev/null"), 0) << Err();
    EXPECT_EQ(Out(), lines);
}

/// Two runs with the same inputs write the same bytes, in any folder: the run stamp holds
/// no time and no path. A change of an input changes it.
TEST_F(CliFixture, TheRunStampFollowsTheInputsOnly) {
    const std::string run = std::string("generate ") + kCoefficients + " --part-number NTC-1 ";
    fs::create_directory(Path("other"));
    ASSERT_EQ(Cli(run + "--out " + Quoted("t")), 0) << Err();
    // The base name stays t because the C source includes its header by that name; only the folder
    // differs.
    ASSERT_EQ(Cli(run + "--out " + Quoted("other/t")), 0) << Err();
    for (const char* extension : {".c", ".h", ".asm", ".inc"})
        EXPECT_EQ(ReadBytes(Path(std::string("t") + extension)),
                  ReadBytes(Path(std::string("other/t") + extension)))
            << extension;
    // Returns the stamp of a header, or an empty string when there is none. The text searched for
    // is 36 characters long; the 17 after it are 16 hexadecimal digits and the line end.
    const auto stamp = [this](const std::string& base) {
        const std::string header = ReadBytes(Path(base + ".h"));
        const auto at = header.find("#define ResistanceLookupTable_RUN 0x");
        return at == std::string::npos ? std::string() : header.substr(at + 36, 17);
    };
    // Without this check two missing stamps, both empty, would pass as equal below.
    EXPECT_EQ(stamp("t").size(), 17u);
    EXPECT_EQ(stamp("t").substr(16), "\n");
    // A new base name changes the #include line but is no input of the stamp.
    ASSERT_EQ(Cli(run + "--out " + Quoted("renamed")), 0) << Err();
    EXPECT_EQ(stamp("renamed"), stamp("t"));
    const std::string other = std::string("generate ") + kCoefficients + " --part-number NTC-2 ";
    ASSERT_EQ(Cli(other + "--out " + Quoted("changed")), 0) << Err();
    EXPECT_NE(stamp("changed"), stamp("t"));
    // Each run differs from the first in one option only and overwrites the files of the one
    // before.
    for (const char* change : {"--bits 10", "--step 4", "--tmin=-10"}) {
        ASSERT_EQ(Cli(run + change + " --out " + Quoted("changed")), 0) << Err();
        EXPECT_NE(stamp("changed"), stamp("t")) << change;
    }
}

TEST_F(CliFixture, TableEvalAndResistance) {
    ASSERT_EQ(Cli(std::string("table ") + kCoefficients + " --tmin=-20 --tmax 0 --step 10 --raw"),
              0)
        << Err();
    const std::string table = Out();
    EXPECT_EQ(table.substr(0, 4), "-20,");
    // From -20 to 0 in steps of 10 there are three rows; together with the check above, this shows
    // that --raw prints no title line.
    EXPECT_EQ(std::count(table.begin(), table.end(), '\n'), 3);
    ASSERT_EQ(Cli("eval --rt 5000 --tk 25"), 0) << Err();
    EXPECT_EQ(Out(), "127.5\n");
    ASSERT_EQ(Cli(std::string("resistance ") + kCoefficients + " 25"), 0) << Err();
    EXPECT_EQ(Out().substr(0, 8), "25,9876.");
}

/// One formula per element type; the range check picks the type from the codes at both
/// ends of the sweep (-20 and 80 °C).
struct ElementTypeCase {
    const char* type;
    const char* formula;
    const char* adc;
};

// The codes at the two ends force each type: -20 and 80 fit CHAR; 238 needs BYTE; -2000 and 8000
// fit INT; about 61000 is beyond INT but fits WORD; -20000 and 80000 need LONG; about 3000000000
// is beyond LONG and needs DWORD.
const ElementTypeCase kElementTypes[] = {
    {"CHAR", "NADC = Tk\n", "--bits 8 --signed"},
    {"BYTE", "R1 = 5000\nK = Rt/(Rt + R1)\nNADC = NADCMax * K\n", "--bits 8"},
    {"INT", "NADC = Tk * 100\n", "--bits 16 --signed"},
    {"WORD", "R1 = 5000\nK = Rt/(Rt + R1)\nNADC = NADCMax * K\n", "--bits 16"},
    {"LONG", "NADC = Tk * 1000\n", "--bits 16"},
    {"DWORD", "NADC = 3000000000 + Tk\n", "--bits 16"},
};

TEST_F(CliFixture, GeneratedCCompilesForEveryElementType) {
    for (const auto& c : kElementTypes) {
        const std::string base = std::string("t_") + c.type;
        Write(base + ".f", c.formula);
        ASSERT_EQ(Cli(std::string("generate ") + kCoefficients + " " + c.adc + " --formula " +
                      Quoted(base + ".f") + " --identifier T_" + c.type + " --out " + Quoted(base)),
                  0)
            << c.type << ": " << Err();
        // The space after the type keeps a longer type name with the same beginning from matching.
        EXPECT_NE(
            ReadBytes(Path(base + ".h")).find(std::string("typedef QUENLOX_TYPE_") + c.type + " "),
            std::string::npos)
            << c.type;
        // Only compiled, not linked, as there is no main; -Werror makes a constant that does not
        // suit its type a failure.
        EXPECT_EQ(
            RunCommand(std::string(QUENLOX_C_COMPILER) + " -std=c99 -Wall -Wextra -Werror -c " +
                       Quoted(base + ".c") + " -o " + Quoted(base + ".o")),
            0)
            << c.type;
    }
}

// Built with the generated lookup.c for each sweep; exits with 1 when a row fails. Neighbouring
// rows can share a code after rounding, so the result may lie near any row with that code, not
// just row i. For a step of 7 the allowed distance is 3.5 plus 0.001 for float rounding.
// T_TEMP_MIN is taken as the temperature of row 0, also when the step is negative.
constexpr const char* kDriver = R"(#include <stdio.h>
#include "lookup.h"

/* Every table code maps back to within half a step of a row holding that code. */
int main(void)
{
    const float step = (float)T_TEMP_STEP;
    const float half = (step < 0 ? -step : step) / 2;
    int failures = 0;
    size_t i, j;
    for (i = 0; i < T_SIZE; ++i) {
        const float t = T_Temperature((int32_t)T[i]);
        int near = 0;
        for (j = 0; j < T_SIZE; ++j) {
            const float expected = (float)T_TEMP_MIN + (float)j * step;
            const float d = t - expected;
            if (T[j] == T[i] && (d < 0 ? -d : d) <= half + 1e-3f)
                near = 1;
        }
        if (!near) {
            printf("row %u: code %ld gives %f\n", (unsigned)i, (long)T[i], (double)t);
            ++failures;
        }
    }
    return failures != 0;
}
)";

TEST_F(CliFixture, LookupFunctionInvertsTheTable) {
    // A fine table, one that runs downwards from 80 to -20, and a coarse one whose step of 7 does
    // not divide the 100 degrees.
    const char* sweeps[] = {"--bits 12", "--bits 10 --tmin 80 --tmax=-20 --step=-2.5",
                            "--bits 8 --step 7"};
    for (const char* sweep : sweeps) {
        ASSERT_EQ(Cli(std::string("generate ") + kCoefficients + " " + sweep +
                      " --identifier T --out " + Quoted("lookup")),
                  0)
            << sweep << ": " << Err();
        // The temporary stream is destroyed at the end of this statement, which flushes and closes
        // the file before the compiler reads it.
        std::ofstream(Path("driver.c")) << kDriver;
        ASSERT_EQ(
            RunCommand(std::string(QUENLOX_C_COMPILER) + " -std=c99 -Wall -Wextra -Werror " +
                       Quoted("driver.c") + " " + Quoted("lookup.c") + " -o " + Quoted("driver")),
            0)
            << sweep;
        EXPECT_EQ(RunCommand(Quoted("driver")), 0) << sweep;
    }
}

}  // namespace
