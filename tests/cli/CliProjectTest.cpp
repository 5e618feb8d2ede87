// quenlox-cli with project files: --project, the options beside it, --save-project and
// the inputs subcommand, each compared with the same inputs given as options.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "CliFixture.h"

namespace {

namespace fs = std::filesystem;

using quenlox::testing::ReadBytes;

// Runs the same job twice, once from a project file and once from plain options, and requires
// equal output. The fixture lays down one formula and one project for each test, and Options() and
// GenerateOptions() restate that project as a command line. The texts here must therefore change
// together: a new value in kProject needs its counterpart in the options, or the comparisons fail.
// Later tests save a project, load it again and move it, to show that nothing is lost and that
// relative paths follow the file.
constexpr const char* kCoefficients = "1.009249522e-3,2.378405444e-4,2.019202697e-7";
constexpr const char* kFormula = "R1 = 10000\nK = Rt / (Rt + R1)\nNADC = NADCMax * K\n";

// The sweep gives (80 + 20) / 2.5 + 1 = 41 rows, a number the override test counts. The paths in
// file and out are relative to the folder of the project file.
constexpr const char* kProject = R"(format = 1

[characteristic]
form = "analytical"
coefficients = [1.009249522e-3, 2.378405444e-4, 2.019202697e-7]

[formula]
file = "divider.f"

[adc]
bits = 10

[sweep]
min = -20
max = 80
step = 2.5

[code]
identifier = "NtcTable"
part_number = "NTC-10K"
out = "fromfile/NtcTable"
)";

class CliProject : public quenlox::testing::TCliTest {
  protected:
    CliProject() : TCliTest("quenlox-cli-project-") {}
    // Each test gets fresh copies of the formula and project. The two output folders keep the
    // project's files apart from those made by the options, so neither run can overwrite what the
    // other is compared with.
    void SetUp() override {
        TCliTest::SetUp();
        fs::create_directories(folder / "fromfile");
        fs::create_directories(folder / "fromoptions");
        Write("divider.f", kFormula);
        Write("ntc.quenlox", kProject);
    }

    /// The project's inputs as options.
    std::string Options() const {
        // No --tmin or --tmax is given, so the comparisons hold only while the default range
        // equals the project's -20 to 80. The step is stated here.
        return std::string("--coefficients ") + kCoefficients + " --formula " +
               Quoted("divider.f") + " --bits 10 --step 2.5";
    }
    /// And the project's code names (generate only).
    std::string GenerateOptions() const {
        return Options() + " --identifier NtcTable --part-number NTC-10K";
    }
    // Takes two paths without extension, relative to the test folder. The left file must also have
    // content, so that two empty results do not count as a match.
    void ExpectSameFiles(const std::string& a, const std::string& b) const {
        for (const char* extension : {".c", ".h", ".asm", ".inc"}) {
            const std::string left = ReadBytes(Path(a + extension));
            EXPECT_FALSE(left.empty()) << a << extension;
            EXPECT_EQ(left, ReadBytes(Path(b + extension))) << extension;
        }
    }
};

TEST_F(CliProject, GenerateWritesAtTheProjectsOutWhatTheOptionsWrite) {
    ASSERT_EQ(Cli("generate --project " + Quoted("ntc.quenlox")), 0) << Err();
    // The paths are printed one per line in a fixed order, .c, .h, .asm, .inc, and the relative
    // out of the project is resolved against the project's folder.
    EXPECT_EQ(Out(), Path("fromfile/NtcTable.c") + "\n" + Path("fromfile/NtcTable.h") + "\n" +
                         Path("fromfile/NtcTable.asm") + "\n" + Path("fromfile/NtcTable.inc") +
                         "\n");
    ASSERT_EQ(Cli("generate " + GenerateOptions() + " --out " + Quoted("fromoptions/NtcTable")), 0)
        << Err();
    ExpectSameFiles("fromfile/NtcTable", "fromoptions/NtcTable");
    EXPECT_NE(ReadBytes(Path("fromfile/NtcTable.h")).find("Part number: NTC-10K"),
              std::string::npos);
}

TEST_F(CliProject, OptionsBesideTheProjectOverrideIt) {
    const std::string common = " --formula " + Quoted("divider.f") + " --step 2.5 ";
    const std::string analytical = std::string("--coefficients ") + kCoefficients + " --bits 10 ";
    const std::string measured = "--measured '" QUENLOX_TEST_DATA_DIR "/ntcle100e3103.csv'";
    struct TOverride {
        std::string beside;  ///< beside --project
        std::string alone;   ///< the same inputs as options only
    };
    // The second column must give each input that the first leaves to the project. A row that does
    // not override bits therefore repeats --bits 10, and the --measured row leaves out the
    // coefficients, since the measured data takes the place of the project's analytical form.
    const TOverride overrides[] = {
        {"--bits 12", std::string("--coefficients ") + kCoefficients + " --bits 12"},
        {"--input-units f", analytical + "--input-units f"},
        {"--tmin 0 --tmax 50 --result-units f", analytical + "--tmin 0 --tmax 50 --result-units f"},
        {"--coefficients 1.1e-3,2.3e-4,1e-7 --type ptc",
         "--bits 10 --coefficients 1.1e-3,2.3e-4,1e-7 --type ptc"},
        {measured, "--bits 10 " + measured}};
    for (const TOverride& row : overrides) {
        ASSERT_EQ(Cli("table --raw --project " + Quoted("ntc.quenlox") + " " + row.beside), 0)
            << row.beside << ": " << Err();
        // Kept as a copy because the next Cli call replaces what Out() returns.
        const std::string fromProject = Out();
        ASSERT_EQ(Cli("table --raw " + common + row.alone), 0) << row.alone << ": " << Err();
        EXPECT_EQ(fromProject, Out()) << row.beside;
    }
    // The project's own values are not the options' defaults: without overrides the table
    // has the file's 41 rows.
    ASSERT_EQ(Cli("table --raw --project " + Quoted("ntc.quenlox")), 0) << Err();
    const std::string rows = Out();
    EXPECT_EQ(std::count(rows.begin(), rows.end(), '\n'), 41);

    ASSERT_EQ(Cli("generate --project " + Quoted("ntc.quenlox") + " --identifier Other --out " +
                  Quoted("fromoptions/Other")),
              0)
        << Err();
    EXPECT_EQ(Out().substr(0, Path("fromoptions/Other.c").size()), Path("fromoptions/Other.c"));
    EXPECT_NE(ReadBytes(Path("fromoptions/Other.h")).find("Other_SIZE"), std::string::npos);
    // This proves the override of out only because the runs before it in this test are table runs,
    // which write no code files. A generate with the project's own out placed earlier would break
    // it.
    EXPECT_FALSE(fs::exists(Path("fromfile/NtcTable.c")));
}

TEST_F(CliProject, SaveProjectCapturesTheCommandLine) {
    ASSERT_EQ(Cli("generate " + GenerateOptions() + " --input-units f --out " +
                  Quoted("fromoptions/NtcTable") + " --save-project " + Quoted("saved.quenlox")),
              0)
        << Err();
    const std::string saved = ReadBytes(Path("saved.quenlox"));
    // The formula was passed with its full path but is saved relative to the project, and the
    // coefficients keep the digits and exponents typed on the command line.
    EXPECT_NE(saved.find("units = \"f\"\ncoefficients = [1.009249522e-3, 2.378405444e-4, "
                         "2.019202697e-7]\n\n[formula]\nfile = \"divider.f\"\n"),
              std::string::npos)
        << saved;
    EXPECT_NE(saved.find("out = \"fromoptions/NtcTable\"\n"), std::string::npos) << saved;
    // The second run writes to the same out path, so the first result is moved away to survive as
    // the reference.
    fs::rename(Path("fromoptions/NtcTable.c"), Path("first.c"));
    ASSERT_EQ(Cli("generate --project " + Quoted("saved.quenlox")), 0) << Err();
    EXPECT_EQ(ReadBytes(Path("fromoptions/NtcTable.c")), ReadBytes(Path("first.c")));
    EXPECT_EQ(Cli("table --project " + Quoted("saved.quenlox") + " --save-project " +
                  Quoted("again.quenlox")),
              0)
        << Err();
    // Loading and saving again must give the same bytes, even through table, which does not write
    // the code files that out names.
    EXPECT_EQ(ReadBytes(Path("again.quenlox")), saved);
}

TEST_F(CliProject, OutputsNoOptionNamedGoBesideTheSavedProject) {
    // The project is saved one folder below divider.f. The folder is later renamed at the same
    // depth, so a relative path from it to the formula still leads to the right place.
    fs::create_directories(folder / "sp");
    ASSERT_EQ(Cli("table " + Options() + " --save-project " + Quoted("sp/p.quenlox")), 0) << Err();
    const std::string saved = ReadBytes(Path("sp/p.quenlox"));
    EXPECT_NE(saved.find("out = \"ADCLookUpTable\"\n"), std::string::npos) << saved;
    // The project moves with its sources, and its outputs with it.
    fs::rename(folder / "sp", folder / "moved");
    ASSERT_EQ(Cli("generate --project " + Quoted("moved/p.quenlox")), 0) << Err();
    EXPECT_EQ(Out().substr(0, Out().find('\n') + 1), Path("moved/ADCLookUpTable.c") + "\n");
    EXPECT_TRUE(fs::exists(Path("moved/ADCLookUpTable.inc")));
}

TEST_F(CliProject, InputsNamesEveryFileTheProjectReads) {
    fs::copy_file(QUENLOX_TEST_DATA_DIR "/ntcle100e3103.csv", Path("ntc.csv"));
    Write("table.quenlox", std::string("format = 1\n[characteristic]\nform = \"table\"\n"
                                       "data_file = \"ntc.csv\"\n[formula]\nfile = \"divider.f\"\n"
                                       "[code]\nidentifier = \"Measured\"\ntemplates = \"tpl\"\n"));
    ASSERT_EQ(Cli("inputs --project " + Quoted("table.quenlox")), 0) << Err();
    // The order is identifier, data file, formula, then the four templates. The tpl folder is
    // never created here, so the listing names the files a run would read without needing them to
    // exist.
    EXPECT_EQ(Out(), "Measured\n" + Path("ntc.csv") + "\n" + Path("divider.f") + "\n" +
                         Path("tpl/ctemplate.h") + "\n" + Path("tpl/ctemplate.c") + "\n" +
                         Path("tpl/asmtemplate.asm") + "\n" + Path("tpl/asmtemplate.inc") + "\n");
    Write("rt.quenlox", std::string("format = 1\n[characteristic]\nform = \"rt-table\"\n"
                                    "data_file = \"ntc.csv\"\n[code]\nidentifier = \"Table\"\n"));
    ASSERT_EQ(Cli("inputs --project " + Quoted("rt.quenlox")), 0) << Err();
    // "Table\n" is 6 characters long, so a search from index 6 finds the end of the second line
    // and the substring holds the first two lines. The 9 used for "NtcTable\n" below works the
    // same way and must follow the identifier's length.
    EXPECT_EQ(Out().substr(0, Out().find('\n', 6) + 1), "Table\n" + Path("ntc.csv") + "\n");
    ASSERT_EQ(Cli("inputs --project " + Quoted("ntc.quenlox")), 0) << Err();
    const std::string out = Out();
    EXPECT_EQ(out.substr(0, out.find('\n', 9) + 1), "NtcTable\n" + Path("divider.f") + "\n");
    // Six lines are the identifier, the formula and four templates; the analytical form has no
    // data file to list.
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 6);
    // With no templates key the folder is the tool's own, which the test does not know. It checks
    // just the file name and that folder and name are joined by a single slash.
    EXPECT_EQ(
        out.find("/ctemplate.h\n") != std::string::npos && out.find("//") == std::string::npos,
        true)
        << out;
}

TEST_F(CliProject, ABadProjectFileFailsWithItsPlace) {
    Write("bad.quenlox", "format = 1\n[sweep]\nmin = 0\nstpe = 1\n");
    EXPECT_EQ(Cli("generate --project " + Quoted("bad.quenlox")), 1);
    EXPECT_EQ(Err(), Path("bad.quenlox") + ":4:1: unknown key 'sweep.stpe'\n");
    EXPECT_EQ(Cli("inputs --project " + Quoted("bad.quenlox")), 1);
    EXPECT_EQ(Cli("table --project " + Quoted("none.quenlox")), 1);
    EXPECT_EQ(Err(),
              "Cannot open file \"" + Path("none.quenlox") + "\". No such file or directory\n");
    // Leaving out the project is an error in the command line and gives status 2, while a project
    // that cannot be read or parsed gives 1.
    EXPECT_EQ(Cli("inputs"), 2);
}

}  // namespace
