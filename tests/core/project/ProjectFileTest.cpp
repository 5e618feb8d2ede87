/*
 * Checks that project text and TProject values turn into each other without loss, and that faulty
 * input is refused with an exact message and place. Reading tests pass text through Parse and
 * compare the resulting fields, while a parameterised table pairs faulty texts with the message,
 * line and column they must give. Writing tests change a few fields of a project, look for the
 * expected lines in what WriteProjectText returns, and in many cases parse that text again. A path
 * in memory carries the folder of the project file and a path in the text is relative to it, so
 * ntc.csv in the text is fw/ntc.csv in memory. The two tests that need real files make a temporary
 * folder named after the process id and remove it at the end.
 */
#include "project/ProjectFile.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "ErrorMessage.h"
#include "io/TextFile.h"
#include "util/Error.h"

namespace quenlox {
namespace {

using testing::ErrorMessageOf;
namespace fs = std::filesystem;

// The folder part matters: relative paths in the text are joined to fw on reading and stripped of
// it on writing. The whole path also stands in front of the line and column in reading errors, so
// the expected strings depend on it.
constexpr const char* kPath = "fw/ntc.quenlox";

TProject Parse(const std::string& text) {
    return ParseProjectText(text, kPath);
}

// A number keeps both its text and its value. Tests look at Text where the spelling must survive,
// and at Value where only the quantity counts.
TProjectNumber N(const char* text) {
    return TProjectNumber::Parse(text);
}

// The raw string gives the parser its quotes and backslashes unescaped. The data_file key belongs
// to other forms, so it is accepted without being stored, and DataFile stays empty below.
TEST(ProjectFile, AnalyticalFormWithEveryKey) {
    const TProject project = Parse(R"(format = 1
[characteristic]
form = "analytical"
type = "ptc"
units = "f"
coefficients = [1.009249522e-3, 2.378405444E-4, 2_019.5]
data_file = "ignored, another form's key"
[formula]
text = '''
R1 = 10000
S = "a\b"
'''
[adc]
bits = 12
signed = true
[sweep]
min = -40.50
max = +176
step = 2.5
units = "c"
max_error = 0.25
[code]
identifier = "NtcTable"
part_number = "NTC-10K"
out = "gen/NtcTable"
templates = "/opt/templates"
)");
    // The short alias is bound to a member of project, which lives to the end of the test.
    const TCharacteristicInput& c = project.Characteristic;
    EXPECT_EQ(c.Form, TRepresentationForm::rfAnalytical);
    EXPECT_EQ(c.Type, TThermistorType::ttPTC);
    EXPECT_EQ(c.Units, TTemperatureUnitsEnum::mFahrenheit);
    // Each number is its own text, parsed as an option would be.
    EXPECT_EQ(c.Coefficients[0].Text, "1.009249522e-3");
    // The text of a number is the spelling in the file with the digit separators removed: the
    // capital E of the second coefficient stays, while 2_019.5 becomes 2019.5.
    EXPECT_EQ(c.Coefficients[0].Value, N("1.009249522e-3").Value);
    EXPECT_EQ(c.Coefficients[1].Text, "2.378405444E-4");
    EXPECT_EQ(c.Coefficients[2].Text, "2019.5");
    EXPECT_TRUE(c.DataFile.empty());
    // TOML drops the newline right after the opening quotes but keeps the one before the closing
    // quotes, so the text ends in a newline and splitting it yields a last empty line. The quotes
    // are literal ones, so the backslash in a\b is not an escape.
    EXPECT_EQ(project.Formula.Lines, (std::vector<std::string>{"R1 = 10000", "S = \"a\\b\"", ""}));
    EXPECT_TRUE(project.Formula.File.empty());
    EXPECT_EQ(project.Adc.Bits, 12);
    EXPECT_TRUE(project.Adc.Signed);
    // Trailing zeros and the plus sign are part of the text and must survive: -40.50 is not
    // shortened to -40.5, nor +176 to 176.
    EXPECT_EQ(project.Sweep.Min.Text, "-40.50");
    EXPECT_EQ(project.Sweep.Max.Text, "+176");
    EXPECT_EQ(project.Sweep.Step.Value, 2.5L);
    EXPECT_EQ(project.Sweep.Units, TTemperatureUnitsEnum::mCelsius);
    EXPECT_EQ(project.Sweep.MaxError, N("0.25"));
    EXPECT_EQ(project.Code.Identifier, "NtcTable");
    EXPECT_EQ(project.Code.PartNumber, "NTC-10K");
    // The relative gen/NtcTable gets the folder of kPath in front, while the absolute template
    // path on the next line is kept as written.
    EXPECT_EQ(project.Code.Out, "fw/gen/NtcTable");
    EXPECT_EQ(project.Code.Templates, "/opt/templates");
}

// A default-constructed TProject is the yardstick, so a default that differs between the reader
// and the type shows up here. Just two fields are set by hand: the coefficients, which the
// analytical form requires, and the output name, which the reader places in the project's folder.
TEST(ProjectFile, AbsentKeysTakeTheDefaults) {
    const TProject project = Parse("format = 1\ncharacteristic.coefficients = [1, 2, 3]\n");
    TProject expected;
    expected.Characteristic.Coefficients = {N("1"), N("2"), N("3")};
    expected.Code.Out = "fw/ADCLookUpTable";
    EXPECT_EQ(project, expected);
    // An absent sweep unit stays unset instead of being filled in, so the writer can leave it out
    // again. ResultUnits supplies the effective unit, here the Celsius default.
    EXPECT_FALSE(project.Sweep.Units.has_value());
    EXPECT_EQ(project.ResultUnits(), TTemperatureUnitsEnum::mCelsius);
}

TEST(ProjectFile, TableFormTakesAFileOrThePairs) {
    // The coefficients value has the wrong type on purpose. With form set to table that key is
    // known but not read, so its type raises no error.
    const TProject file = Parse(
        "format = 1\n[characteristic]\nform = \"table\"\ndata_file = \"ntc.csv\"\n"
        "coefficients = \"another form's key, not read\"\n");
    EXPECT_EQ(file.Characteristic.Form, TRepresentationForm::rfTable);
    EXPECT_EQ(file.Characteristic.DataFile, "fw/ntc.csv");
    EXPECT_TRUE(file.Characteristic.Data.empty());

    // Each inner array becomes one measured point of temperature and resistance, in file order.
    // Integers and floats may be mixed, and 1e4 is kept in that spelling.
    const TProject pairs = Parse(
        "format = 1\n[characteristic]\nform = \"table\"\n"
        "data = [[-40, 332094], [25, 1e4], [100, 679.5]]\n");
    const std::vector<TMeasuredPoint> expected = {
        {N("-40"), N("332094")}, {N("25"), N("1e4")}, {N("100"), N("679.5")}};
    EXPECT_EQ(pairs.Characteristic.Data, expected);
    EXPECT_TRUE(pairs.Characteristic.DataFile.empty());

    // An absolute data file is not joined to fw.
    const TProject absolute =
        Parse("format = 1\n[characteristic]\nform = \"table\"\ndata_file = \"/data/ntc.csv\"\n");
    EXPECT_EQ(absolute.Characteristic.DataFile, "/data/ntc.csv");
}

TEST(ProjectFile, BetaAndPointsForms) {
    const TProject beta = Parse(
        "format = 1\n[characteristic]\nform = \"beta\"\nunits = \"f\"\n"
        "beta = { r0 = 10_000, t0 = 77, b = 3435.5 }\n");
    EXPECT_EQ(beta.Characteristic.Form, TRepresentationForm::rfBeta);
    // The members of TBetaInput are r0, t0 and b in that order, so 77 is the reference
    // temperature, here in Fahrenheit because of the units key.
    EXPECT_EQ(beta.Characteristic.Beta, (TBetaInput{N("10000"), N("77"), N("3435.5")}));
    EXPECT_EQ(beta.Characteristic.Units, TTemperatureUnitsEnum::mFahrenheit);
    // Dotted keys must build the same nested table as the inline form above. Leaving out t0 gives
    // 25.
    const TProject defaultT0 = Parse(
        "format = 1\ncharacteristic.form = \"beta\"\ncharacteristic.beta.r0 = 4.7e3\n"
        "characteristic.beta.b = 3977\n");
    EXPECT_EQ(defaultT0.Characteristic.Beta, (TBetaInput{N("4.7e3"), N("25"), N("3977")}));

    const TProject points = Parse(
        "format = 1\n[characteristic]\nform = \"points\"\n"
        "points = [[0, 32554], [25, 1e4], [50, 3605.5]]\n");
    EXPECT_EQ(points.Characteristic.Form, TRepresentationForm::rfPoints);
    // The points form holds exactly three points, hence a fixed array where the table form has a
    // vector. The outer extra braces are those of the array inside std::array.
    const std::array<TMeasuredPoint, 3> expected = {
        {{N("0"), N("32554")}, {N("25"), N("1e4")}, {N("50"), N("3605.5")}}};
    EXPECT_EQ(points.Characteristic.Points, expected);
}

TEST(ProjectFile, RtdKtyAndRtTableForms) {
    // The type key is another form's and is ignored here. Without coefficients the optional stays
    // empty, which keeps "not given" distinct from three numbers that were written out.
    const TProject pt100 = Parse(
        "format = 1\n[characteristic]\nform = \"rtd\"\nr0 = 100\n"
        "type = \"ptc\"  # another form's key\n");
    EXPECT_EQ(pt100.Characteristic.Form, TRepresentationForm::rfRtd);
    EXPECT_EQ(pt100.Characteristic.Rtd, (TRtdInput{N("100"), std::nullopt}));
    // The same coefficients key as in the analytical form lands in Rtd.Coefficients when the form
    // is rtd. The separator in 1_000 is dropped, and a plain integer 0 is accepted as the third
    // number.
    const TProject cvd = Parse(
        "format = 1\n[characteristic]\nform = \"rtd\"\nr0 = 1_000\n"
        "coefficients = [3.9083e-3, -5.775E-7, 0]\n");
    EXPECT_EQ(cvd.Characteristic.Rtd.R0, N("1000"));
    EXPECT_EQ(cvd.Characteristic.Rtd.Coefficients,
              (std::array<TProjectNumber, 3>{N("3.9083e-3"), N("-5.775E-7"), N("0")}));

    const TProject kty = Parse(
        "format = 1\n[characteristic]\nform = \"kty\"\nunits = \"f\"\nr25 = 2000\n"
        "a = 7.874e-3\nb = 1.874e-5\n");
    EXPECT_EQ(kty.Characteristic.Form, TRepresentationForm::rfKty);
    // The reference temperature defaults to 25 even though units is Fahrenheit here: the default
    // is a fixed number and is not converted to 77.
    EXPECT_EQ(kty.Characteristic.Kty,
              (TKtyInput{N("2000"), N("7.874e-3"), N("1.874e-5"), N("25")}));
    // When t_ref is given it replaces the default, and b may be 0.
    EXPECT_EQ(Parse("format = 1\n[characteristic]\nform = \"kty\"\nr25 = 1e3\na = 1e-2\n"
                    "b = 0\nt_ref = 77\n")
                  .Characteristic.Kty.TRef,
              N("77"));
    // R0 and R25 are resistances as a schematic writes them, like every other one.
    EXPECT_EQ(Parse("format = 1\n[characteristic]\nform = \"rtd\"\nr0 = \"1K0\"\n")
                  .Characteristic.Rtd.R0.Value,
              1000);
    // K stands where the decimal point would be, so 2K0 is 2.0 times 1000, or 2000. A unit may
    // follow after a space. The quotes are needed because such a value is not a TOML number.
    EXPECT_EQ(Parse("format = 1\n[characteristic]\nform = \"kty\"\nr25 = \"2K0 ohm\"\n"
                    "a = 7.874e-3\nb = 1.874e-5\n")
                  .Characteristic.Kty.R25.Value,
              2000);

    // The rt-table form takes its data in the same two ways as the table form, a file or inline
    // pairs, and joins the file name to the project folder likewise.
    const TProject table =
        Parse("format = 1\n[characteristic]\nform = \"rt-table\"\ndata_file = \"ntc.csv\"\n");
    EXPECT_EQ(table.Characteristic.Form, TRepresentationForm::rfRtTable);
    EXPECT_EQ(table.Characteristic.DataFile, "fw/ntc.csv");
    const TProject pairs = Parse(
        "format = 1\n[characteristic]\nform = \"rt-table\"\ndata = [[-40, 332094], [25, 1e4]]\n");
    EXPECT_EQ(pairs.Characteristic.Data,
              (std::vector<TMeasuredPoint>{{N("-40"), N("332094")}, {N("25"), N("1e4")}}));
}

// Unlike the other reading tests this one needs a file on disk, because the parser opens the
// formula file while it reads the project.
TEST(ProjectFile, FormulaFileIsReadRelativeToTheProject) {
    // The process id keeps two runs at the same time from sharing, and then deleting, one folder.
    const fs::path folder =
        fs::temp_directory_path() / ("quenlox-project-" + std::to_string(getpid()));
    fs::create_directories(folder / "f");
    // The stream is a temporary, so it is destroyed at the end of this statement and its content
    // is flushed and closed before the parser opens the file. Binary mode keeps the carriage
    // returns exactly as given.
    std::ofstream(folder / "f" / "divider.f", std::ios::binary) << "R1 = 4700\r\nNADC = Rt\r\n";
    const std::string path = (folder / "p.quenlox").string();
    const TProject project = ParseProjectText(
        "format = 1\ncharacteristic.coefficients = [1, 2, 3]\n"
        "[formula]\nfile = \"f/divider.f\"\n",
        path);
    EXPECT_EQ(project.Formula.File, (folder / "f" / "divider.f").string());
    // Both line ends are removed whole, with no carriage return left behind. The final newline
    // adds no empty line here, unlike a formula given as text in the project.
    EXPECT_EQ(project.Formula.Lines, (std::vector<std::string>{"R1 = 4700", "NADC = Rt"}));
    EXPECT_EQ(ErrorMessageOf([&] {
                  ParseProjectText(
                      "format = 1\ncharacteristic.coefficients = [1, 2, 3]\n"
                      "formula.file = \"none.f\"\n",
                      path);
              }),
              path + ":3:16: Cannot open file \"" + (folder / "none.f").string() +
                  "\". No such file or directory");
    // A failed EXPECT does not end a test, so the clean-up is reached even when a comparison above
    // fails.
    fs::remove_all(folder);
}

// One faulty text and what it must give. The message leaves out the path but has to start with
// line, colon, column, colon and a space, because the test cuts the position out at the first
// space. The name becomes part of the test's name, so it must be unique and made of letters and
// digits.
struct TErrorCase {
    const char* name;
    const char* text;
    const char* message;
};

// Two lines that satisfy the default analytical form, so that a row built on them fails for its
// own reason and not for missing coefficients. They count towards the line numbers in the expected
// message.
constexpr const char* kAnalytical = "[characteristic]\ncoefficients = [1, 2, 3]\n";

// Some rows also settle which of two faults is reported. In the row with zeta and bitz the earlier
// key in the file wins. The row with the section sweeps lacks coefficients too, yet the unknown
// key is named and not the missing one.
class ProjectFileErrors : public ::testing::TestWithParam<TErrorCase> {};

// Each row is checked twice: once for the full message text, and once for the position carried by
// the error object, since callers can use Position without taking the message apart.
TEST_P(ProjectFileErrors, NameTheKeyAndThePlace) {
    const TErrorCase& row = GetParam();
    TTextPosition position;
    // If parsing succeeds this text remains and the comparison fails with a readable reason, so no
    // separate check for a missing exception is needed.
    std::string message = "<no error>";
    try {
        Parse(row.text);
    } catch (const Error& error) {
        message = error.message();
        position = error.Position();
    }
    EXPECT_EQ(message, std::string(kPath) + ":" + row.message);
    // Rebuilds the prefix from the error's own numbers and compares it with the start of the
    // expected message. For the row "6:1: unknown key 'sweep.stpe'" both sides are "6:1:".
    EXPECT_EQ(std::to_string(position.Line) + ":" + std::to_string(position.Column) + ":",
              std::string(row.message).substr(0, std::string(row.message).find(' ')));
}

const std::string kTypo =
    std::string("format = 1\n") + kAnalytical + "[sweep]\nmin = 0\nstpe = 1\n";
// Holds a newer format number and an unknown key together. The format must be judged first: a
// project from a newer format should be reported as such, not as a list of strange keys.
const std::string kNewerFormat = "format = 2\nfuture = true\n";

// Lines and columns count from 1, and the column shows what is at fault. A bad value is marked at
// the value, so adc = 8 gives 2:7. An unknown, misplaced or conflicting key is marked at the key,
// as with 5:1 for entries under the indexed shape. A key that a form requires is marked at the
// form's value, 3:8, or at 1:1 when no form was written. A bad measured pair is marked at its
// opening bracket. Editing a text here, even its spacing, shifts the expected position.
INSTANTIATE_TEST_SUITE_P(
    Table, ProjectFileErrors,
    ::testing::Values(
        TErrorCase{"UnknownKey", kTypo.c_str(), "6:1: unknown key 'sweep.stpe'"},
        TErrorCase{"UnknownTopLevelKeyFirstInFileOrder",
                   "format = 1\nzeta = 1\n[adc]\nbitz = 8\nalpha = 2\n", "2:1: unknown key 'zeta'"},
        TErrorCase{"UnknownSection", "format = 1\n[sweeps]\nmin = 1\n",
                   "2:2: unknown key 'sweeps'"},
        TErrorCase{"SectionNotATable", "format = 1\nadc = 8\n", "2:7: 'adc' must be a table"},
        TErrorCase{"SyntaxError", "format = 1\n[adc]\nbits = \n",
                   "3:8: Error while parsing key-value pair: expected value, saw '\\n'"},
        TErrorCase{"MissingFormat", "[adc]\nbits = 8\n", "1:1: missing 'format'"},
        TErrorCase{"FormatNotAnInteger", "format = \"1\"\n", "1:10: 'format' must be an integer"},
        TErrorCase{"UnknownFormatBeforeUnknownKeys", kNewerFormat.c_str(),
                   "1:10: unknown format 2: this version reads format 1"},
        TErrorCase{"UnknownForm", "format = 1\ncharacteristic.form = \"beta3\"\n",
                   "2:23: 'characteristic.form' must be one of \"analytical\", \"table\", "
                   "\"beta\", \"points\", \"rtd\", \"kty\" or \"rt-table\""},
        TErrorCase{"RtdWithoutR0", "format = 1\n[characteristic]\nform = \"rtd\"\n",
                   "3:8: the rtd form needs 'characteristic.r0'"},
        TErrorCase{"RtdTwoCoefficients",
                   "format = 1\n[characteristic]\nform = \"rtd\"\nr0 = 100\n"
                   "coefficients = [3.9e-3, -5.8e-7]\n",
                   "5:16: 'characteristic.coefficients' must be an array of the three numbers A, "
                   "B, C"},
        TErrorCase{"KtyWithoutB",
                   "format = 1\n[characteristic]\nform = \"kty\"\nr25 = 2000\na = 7.874e-3\n",
                   "3:8: the kty form needs 'characteristic.b'"},
        TErrorCase{"KtyReferenceAString",
                   "format = 1\n[characteristic]\nform = \"kty\"\nr25 = 2000\na = 7.874e-3\n"
                   "b = 1.874e-5\nt_ref = \"25\"\n",
                   "7:9: 'characteristic.t_ref' must be a number"},
        TErrorCase{"RtTableWithoutData", "format = 1\n[characteristic]\nform = \"rt-table\"\n",
                   "3:8: the rt-table form needs 'characteristic.data_file' or "
                   "'characteristic.data'"},
        TErrorCase{"UnknownAssembler",
                   "format = 1\ncharacteristic.coefficients = [1, 2, 3]\n[code]\nasm = \"arm\"\n",
                   "4:7: 'code.asm' must be one of \"intel\" or \"gnu\""},
        TErrorCase{
            "UnknownLineEnd",
            "format = 1\ncharacteristic.coefficients = [1, 2, 3]\n[code]\nline_ends = \"cr\"\n",
            "4:13: 'code.line_ends' must be one of \"lf\" or \"crlf\""},
        TErrorCase{"UnknownShape",
                   "format = 1\ncharacteristic.coefficients = [1, 2, 3]\n[code]\nshape = \"log\"\n",
                   "4:9: 'code.shape' must be one of \"uniform\", \"breakpoints\" or \"indexed\""},
        TErrorCase{"EntriesBeyondTheirRange",
                   "format = 1\ncharacteristic.coefficients = [1, 2, 3]\n[code]\n"
                   "shape = \"breakpoints\"\nentries = 65536\n",
                   "5:11: 'code.entries' must be between 2 and 65535"},
        TErrorCase{"EntriesNotAnInteger",
                   "format = 1\ncharacteristic.coefficients = [1, 2, 3]\n[code]\n"
                   "shape = \"breakpoints\"\nentries = 16.5\n",
                   "5:11: 'code.entries' must be an integer"},
        TErrorCase{"IndexShiftBeyondItsRange",
                   "format = 1\ncharacteristic.coefficients = [1, 2, 3]\n[code]\n"
                   "shape = \"indexed\"\nindex_shift = 9\n",
                   "5:15: 'code.index_shift' must be between 0 and 8"},
        TErrorCase{"EntriesOfAnotherShape",
                   "format = 1\ncharacteristic.coefficients = [1, 2, 3]\n[code]\n"
                   "shape = \"indexed\"\nentries = 16\n",
                   "5:1: 'code.entries' is only for the breakpoints shape"},
        TErrorCase{"IndexShiftOfTheDefaultShape",
                   "format = 1\ncharacteristic.coefficients = [1, 2, 3]\n[code]\nindex_shift = 3\n",
                   "4:1: 'code.index_shift' is only for the indexed shape"},
        TErrorCase{"EntriesBesideATargetError",
                   "format = 1\ncharacteristic.coefficients = [1, 2, 3]\nsweep.max_error = 0.1\n"
                   "[code]\nshape = \"breakpoints\"\nentries = 16\n",
                   "6:1: give only one of 'sweep.max_error' and 'code.entries'"},
        TErrorCase{"BetaWithoutBeta", "format = 1\n[characteristic]\nform = \"beta\"\n",
                   "3:8: the beta form needs 'characteristic.beta'"},
        TErrorCase{"BetaWithoutB",
                   "format = 1\n[characteristic]\nform = \"beta\"\nbeta = { r0 = 1e4 }\n",
                   "4:8: the beta form needs 'characteristic.beta.b'"},
        TErrorCase{"BetaNotATable",
                   "format = 1\n[characteristic]\nform = \"beta\"\nbeta = [1e4, 25, 3950]\n",
                   "4:8: 'characteristic.beta' must be a table"},
        TErrorCase{"BetaUnknownKey",
                   "format = 1\n[characteristic]\nform = \"beta\"\n"
                   "beta = { r0 = 1e4, b = 3950, r25 = 1 }\n",
                   "4:30: unknown key 'characteristic.beta.r25'"},
        TErrorCase{"BetaValueNotAResistance",
                   "format = 1\n[characteristic]\nform = \"beta\"\n"
                   "beta = { r0 = \"10KK\", b = 3950 }\n",
                   "4:15: '10KK' is not a resistance: use a number with K or M (4.7K), or the 4K7 "
                   "form"},
        TErrorCase{"BetaValueAString",
                   "format = 1\n[characteristic]\nform = \"beta\"\n"
                   "beta = { r0 = 1e4, b = \"3950\" }\n",
                   "4:24: 'characteristic.beta.b' must be a number"},
        TErrorCase{"PointsWithoutPoints", "format = 1\n[characteristic]\nform = \"points\"\n",
                   "3:8: the points form needs 'characteristic.points'"},
        TErrorCase{"TwoPoints",
                   "format = 1\n[characteristic]\nform = \"points\"\n"
                   "points = [[0, 3e4], [25, 1e4]]\n",
                   "4:10: 'characteristic.points' must be an array of three [temperature, ohms] "
                   "pairs"},
        TErrorCase{"PointOfOne",
                   "format = 1\n[characteristic]\nform = \"points\"\n"
                   "points = [[0, 3e4], [25], [50, 3605]]\n",
                   "4:21: 'characteristic.points' must be an array of three [temperature, ohms] "
                   "pairs"},
        TErrorCase{"UnknownUnits",
                   "format = 1\nsweep.units = \"k\"\ncharacteristic.coefficients = [1, 2, 3]\n",
                   "2:15: 'sweep.units' must be one of \"c\" or \"f\""},
        TErrorCase{"AnalyticalWithoutCoefficients",
                   "format = 1\n[characteristic]\nform = \"analytical\"\n",
                   "3:8: the analytical form needs 'characteristic.coefficients'"},
        TErrorCase{"DefaultFormWithoutCoefficients", "format = 1\n",
                   "1:1: the analytical form needs 'characteristic.coefficients'"},
        TErrorCase{"TableWithoutData", "format = 1\n[characteristic]\nform = \"table\"\n",
                   "3:8: the table form needs 'characteristic.data_file' or "
                   "'characteristic.data'"},
        TErrorCase{"TableWithBothData",
                   "format = 1\n[characteristic]\nform = \"table\"\ndata = [[1, 2]]\n"
                   "data_file = \"x.csv\"\n",
                   "5:1: give only one of 'characteristic.data_file' and 'characteristic.data'"},
        TErrorCase{"FormulaTextAndFile",
                   "format = 1\ncharacteristic.coefficients = [1, 2, 3]\n[formula]\n"
                   "file = \"a.f\"\ntext = \"NADC = 1\"\n",
                   "5:1: give only one of 'formula.text' and 'formula.file'"},
        TErrorCase{"TwoCoefficients", "format = 1\ncharacteristic.coefficients = [1, 2]\n",
                   "2:31: 'characteristic.coefficients' must be an array of three numbers"},
        TErrorCase{"CoefficientAString",
                   "format = 1\ncharacteristic.coefficients = [1, \"2\", 3]\n",
                   "2:35: 'characteristic.coefficients' must be a number"},
        TErrorCase{"PairOfThree",
                   "format = 1\n[characteristic]\nform = \"table\"\ndata = [[1, 2], [3, 4, 5]]\n",
                   "4:17: 'characteristic.data' must be an array of [temperature, ohms] pairs"},
        TErrorCase{"BitsAFloat",
                   "format = 1\nadc.bits = 10.0\ncharacteristic.coefficients = [1, 2, 3]\n",
                   "2:12: 'adc.bits' must be an integer"},
        TErrorCase{"BitsOutOfRange",
                   "format = 1\nadc.bits = 17\ncharacteristic.coefficients = [1, 2, 3]\n",
                   "2:12: 'adc.bits' must be between 6 and 16"},
        TErrorCase{"SignedNotABoolean",
                   "format = 1\nadc.signed = 1\ncharacteristic.coefficients = [1, 2, 3]\n",
                   "2:14: 'adc.signed' must be true or false"},
        TErrorCase{"SweepNotANumber",
                   "format = 1\nsweep.step = \"5\"\ncharacteristic.coefficients = [1, 2, 3]\n",
                   "2:14: 'sweep.step' must be a number"},
        TErrorCase{"SweepInfinite",
                   "format = 1\nsweep.max = inf\ncharacteristic.coefficients = [1, 2, 3]\n",
                   "2:13: 'sweep.max' must be a finite number"},
        TErrorCase{"IdentifierNotAString",
                   "format = 1\ncode.identifier = 3\ncharacteristic.coefficients = [1, 2, 3]\n",
                   "2:19: 'code.identifier' must be a string"},
        TErrorCase{"MaxErrorNotPositive",
                   "format = 1\nsweep.max_error = 0\ncharacteristic.coefficients = [1, 2, 3]\n",
                   "2:19: 'sweep.max_error' must be a positive number"},
        TErrorCase{"EmptyOut",
                   "format = 1\ncode.out = \"\"\ncharacteristic.coefficients = [1, 2, 3]\n",
                   "2:12: 'code.out' must be a file name"},
        // Numbers TOML cannot hold are named by their key, wherever they stand.
        TErrorCase{"FloatBeyondTheDoubleRangeInAnArray",
                   "format = 1\ncharacteristic.coefficients = [1, 1e999, 3]\n",
                   "2:35: 'characteristic.coefficients' must be a finite number"},
        TErrorCase{"FloatBeyondTheDoubleRangeInAnInlineTable",
                   "format = 1\n[characteristic]\n# b = 1\nform = \"beta\"\n"
                   "beta = { r0 = \"1e4\", b = -1.8e308 }\n",
                   "5:26: 'characteristic.beta.b' must be a finite number"},
        TErrorCase{"FloatBeyondTheDoubleRangeUnderADottedKey",
                   "format = 1\n[\"sweep\"]\nmin.x = 1\n'max' = 1e309\n",
                   "4:9: 'sweep.max' must be a finite number"},
        TErrorCase{"IntegerBeyond64Bits", "format = 1\n[adc]\nbits = -99999999999999999999\n",
                   "3:8: 'adc.bits' must be an integer of at most 64 bits"},
        TErrorCase{"StepOfZero",
                   "format = 1\ncharacteristic.coefficients = [1, 2, 3]\nsweep.step = 0.0\n",
                   "3:14: 'sweep.step' must not be 0"},
        TErrorCase{"SweepBelowAbsoluteZero",
                   "format = 1\ncharacteristic.coefficients = [1, 2, 3]\n"
                   "characteristic.units = \"f\"\nsweep.max = -460\n",
                   "4:13: 'sweep.max' must be above absolute zero (-459.67 F), not -460 F"},
        TErrorCase{"SweepBelowAbsoluteZeroInTheResultUnits",
                   "format = 1\ncharacteristic.coefficients = [1, 2, 3]\n"
                   "characteristic.units = \"f\"\nsweep = { min = -400, units = \"c\" }\n",
                   "4:17: 'sweep.min' must be above absolute zero (-273.15 C), not -400 C"},
        TErrorCase{"PairWithAZeroResistance",
                   "format = 1\n[characteristic]\nform = \"table\"\n"
                   "data = [[0, \"32K5\"],\n        [25, 0]]\n",
                   "5:9: The measured resistance 0 at 25 is not above 0 Ohm."},
        TErrorCase{"PairBelowAbsoluteZero",
                   "format = 1\n[characteristic]\nform = \"table\"\ndata = [[-300, 1e6]]\n",
                   "4:9: The measured temperature -300 is at or below absolute zero (-273.15 C, "
                   "-459.67 F)."},
        TErrorCase{"ToleranceOfAnUndeclaredParameter",
                   "format = 1\n[characteristic]\ncoefficients = [1, 2, 3]\n[tolerance]\nr0 = "
                   "\"1%\"\nR_PULLUP = \"1%\"\n",
                   "6:1: Unknown tolerance 'R_PULLUP': the sources are r0, b, t0, class, offset, "
                   "gain, inl, dissipation and the formula's parameters (no parameters)"},
        TErrorCase{
            "ToleranceNotItsValue",
            "format = 1\n[characteristic]\ncoefficients = [1, 2, 3]\n[tolerance]\ngain = 0.5\n",
            "5:8: The tolerance gain needs a percentage such as 1%, not '0.5'"},
        TErrorCase{"ToleranceGivenTwice",
                   "format = 1\n[characteristic]\ncoefficients = [1, 2, 3]\n[formula]\ntext = \"' "
                   "param G = 2 - \\\"g\\\"\\nNadc = G\"\n"
                   "[tolerance]\nparam_G = \"1%\"\ng = \"2%\"\n",
                   "8:1: give only one of 'tolerance.param_G' and 'tolerance.g'"},
        TErrorCase{
            "BudgetLimitNotPositive",
            "format = 1\n[characteristic]\ncoefficients = [1, 2, 3]\n[tolerance]\nmax_budget = 0\n",
            "5:14: 'tolerance.max_budget' must be a positive number"},
        TErrorCase{"KtyResistanceNotAResistance",
                   "format = 1\n[characteristic]\nform = \"kty\"\nr25 = \"2KK\"\n"
                   "a = 7.874e-3\nb = 1.874e-5\n",
                   "4:7: '2KK' is not a resistance: use a number with K or M (4.7K), or the 4K7 "
                   "form"},
        TErrorCase{"RtdResistanceNotFinite",
                   "format = 1\n[characteristic]\nform = \"rtd\"\nr0 = \"inf\"\n",
                   "4:6: 'characteristic.r0' must be a finite number"},
        TErrorCase{"SweepAtAbsoluteZero",
                   "format = 1\n[characteristic]\ncoefficients = [1, 2, 3]\n[sweep]\nmin = "
                   "-273.15\n",
                   "5:7: 'sweep.min' must be above absolute zero (-273.15 C), not -273.15 C"},
        TErrorCase{"ResistanceNotAResistance",
                   "format = 1\n[characteristic]\nform = \"points\"\n"
                   "points = [[0, \"32K5\"], [25, \"10 kohm\"], [50, \"3K6K\"]]\n",
                   "4:46: '3K6K' is not a resistance: use a number with K or M (4.7K), or the "
                   "4K7 form"}),
    [](const ::testing::TestParamInfo<TErrorCase>& info) { return std::string(info.param.name); });

// The text of a hexadecimal integer cannot be kept as it stands, since the number's text must read
// as a decimal: 0x50 is 5 times 16, so it becomes 80.
TEST(ProjectFile, HexadecimalIntegersGetTheirDecimalText) {
    const TProject project =
        Parse("format = 1\ncharacteristic.coefficients = [1, 2, 3]\nsweep.max = 0x50\n");
    EXPECT_EQ(project.Sweep.Max, N("80"));
}

// The two accented letters take two bytes each in UTF-8, so from there to the end of the line a
// byte offset runs two ahead of the character column. The bytes must come through unchanged, and
// the number after that line must still get its own text.
TEST(ProjectFile, ColumnsCountCharactersNotBytes) {
    const TProject project = Parse(
        "format = 1\ncharacteristic.coefficients = [1, 2, 3]\n"
        "code = { part_number = \"\xC3\xA9\xC3\xA9\", identifier = \"T\" }\nsweep.min = -5.25\n");
    EXPECT_EQ(project.Code.PartNumber, "\xC3\xA9\xC3\xA9");
    EXPECT_EQ(project.Sweep.Min.Text, "-5.25");
}

// Writing.

TProject SampleProject() {
    // The common starting point of the writing tests. Fields not set here keep their defaults,
    // which is why the golden text shows max = 80 and type ntc. A change to this project changes
    // that golden text as well.
    TProject project;
    project.Characteristic.Coefficients = {N("1.009249522e-3"), N("2.378405444e-4"),
                                           N("2.019202697e-7")};
    // The last empty line stands for a newline at the end of the text. It makes the closing quotes
    // land on a line of their own, and reading the text back yields the same four entries.
    project.Formula.Lines = {"R1 = 10000", "S = \"a\\b\"", "NADC = NADCMax * Rt / (Rt + R1)", ""};
    project.Adc = {10, true};
    project.Sweep.Min = N("-20.0");
    // Made from a value and not from text, so the writer has to find the digits itself. The golden
    // text expects the short 0.1.
    project.Sweep.Step = TProjectNumber::Of(0.1L);
    project.Code.Identifier = "NtcTable";
    project.Code.PartNumber = "NTC \"10K\"";
    // Lies inside the folder of kPath, so it is written as gen/NtcTable and gets fw back on
    // reading.
    project.Code.Out = "fw/gen/NtcTable";
    return project;
}

// Compares the whole output, so the order of sections and keys, the blank lines and the quoting
// are all fixed. Optional settings that are unset, such as the sweep units and the templates,
// leave no line. The formula goes into a literal string with its backslash untouched, while the
// quotes in the part number are escaped.
TEST(ProjectFileWriter, GoldenBytes) {
    EXPECT_EQ(WriteProjectText(SampleProject(), kPath),
              "format = 1\n"
              "\n[characteristic]\n"
              "form = \"analytical\"\n"
              "type = \"ntc\"\n"
              "units = \"c\"\n"
              "coefficients = [1.009249522e-3, 2.378405444e-4, 2.019202697e-7]\n"
              "\n[formula]\n"
              "text = '''\n"
              "R1 = 10000\n"
              "S = \"a\\b\"\n"
              "NADC = NADCMax * Rt / (Rt + R1)\n"
              "'''\n"
              "\n[adc]\n"
              "bits = 10\n"
              "signed = true\n"
              "\n[sweep]\n"
              "min = -20.0\n"
              "max = 80\n"
              "step = 0.1\n"
              "\n[code]\n"
              "identifier = \"NtcTable\"\n"
              "part_number = \"NTC \\\"10K\\\"\"\n"
              "out = \"gen/NtcTable\"\n");
}

// The settings are an ordered list and must be written in the order given, not sorted. The budget
// limit follows after the last of them.
TEST(ProjectFileWriter, TolerancesRoundTripInTheirOrder) {
    TProject project = SampleProject();
    // The formula has to declare R1 as a parameter, because a tolerance whose name is neither a
    // built-in source nor a declared parameter is refused.
    project.Formula.Lines = {"' param R1 = 10K ohm \"r\" tolerance 1%", "NADC = Rt / (Rt + R1)"};
    project.Tolerance.Settings = {
        {"r0", "1%"}, {"offset", "2"}, {"class", "A"}, {"R1", "0"}, {"t0", "25.5"}};
    project.Tolerance.MaxBudget = N("1.5");
    const std::string text = WriteProjectText(project, kPath);
    // Settings are held as strings but written by kind: 1% and A need quotes, while 2, 0 and 25.5
    // go out as bare numbers. Reading must turn both kinds into the same strings again.
    EXPECT_NE(text.find("\n[tolerance]\nr0 = \"1%\"\noffset = 2\nclass = \"A\"\nR1 = 0\n"
                        "t0 = 25.5\nmax_budget = 1.5\n"),
              std::string::npos)
        << text;
    EXPECT_EQ(Parse(text).Tolerance, project.Tolerance);
    // Without settings or a limit the section header is left out as well.
    EXPECT_EQ(WriteProjectText(SampleProject(), kPath).find("[tolerance]"), std::string::npos);
}

// Covers what the golden text cannot show: pairs on lines of their own, a sweep unit that differs
// from the characteristic's, and paths inside and outside the project folder.
TEST(ProjectFileWriter, TableFormAndPathsOutsideTheFolder) {
    TProject project;
    project.Characteristic.Form = TRepresentationForm::rfTable;
    project.Characteristic.Units = TTemperatureUnitsEnum::mFahrenheit;
    project.Characteristic.Data = {{N("-40"), N("332094")}, {N("77"), N("10000")}};
    project.Sweep.Units = TTemperatureUnitsEnum::mCelsius;
    project.Code.Out = "/abs/out/T";
    project.Code.Templates = "fw/templates";
    const std::string text = WriteProjectText(project, kPath);
    // Units follows directly after form, which shows that no type line is written for this form.
    // Each pair ends in a comma, the last one too, which TOML allows in arrays.
    EXPECT_NE(text.find("form = \"table\"\nunits = \"f\"\ndata = [\n    [-40, 332094],\n"
                        "    [77, 10000],\n]\n"),
              std::string::npos)
        << text;
    EXPECT_EQ(text.find("type ="), std::string::npos);
    // The sweep unit is written because it was set, here to Celsius beside a Fahrenheit
    // characteristic. The step of 5 is the default.
    EXPECT_NE(text.find("step = 5\nunits = \"c\"\n"), std::string::npos);
    // An output path outside the project folder stays absolute, while fw/templates lies inside it
    // and is shortened.
    EXPECT_NE(text.find("out = \"/abs/out/T\"\ntemplates = \"templates\"\n"), std::string::npos);
    // The measured pairs are still set at this point, and the file name must be written
    // nonetheless. It loses its fw like the other paths.
    project.Characteristic.DataFile = "fw/data/ntc.csv";
    EXPECT_NE(WriteProjectText(project, kPath).find("data_file = \"data/ntc.csv\"\n"),
              std::string::npos);
}

TEST(ProjectFileWriter, MaxErrorFollowsTheStepAndReadsBack) {
    TProject project = SampleProject();
    // The trailing zero must survive writing, since a number's own text is used when TOML can hold
    // it.
    project.Sweep.MaxError = N("0.10");
    const std::string text = WriteProjectText(project, kPath);
    EXPECT_NE(text.find("step = 0.1\nmax_error = 0.10\n"), std::string::npos) << text;
    EXPECT_EQ(Parse(text), project);
}

TEST(ProjectFileWriter, HowTheCodeIsWrittenReadsBack) {
    TProject project = SampleProject();
    // The sample leaves the dialect at its default, and a default dialect gets no line.
    EXPECT_EQ(WriteProjectText(project, kPath).find("asm ="), std::string::npos);
    project.Code.Asm = TAsmDialect::adGnu;
    project.Code.LineEnds = TLineEnd::leCrLf;
    project.Code.Outputs = TOutputSelection::osCOnly;
    const std::string text = WriteProjectText(project, kPath);
    EXPECT_NE(text.find("asm = \"gnu\"\nline_ends = \"crlf\"\nonly = \"c\"\n"), std::string::npos)
        << text;
    EXPECT_EQ(Parse(text), project);
    // The other line end must survive the round trip too, whether or not a line is written for it.
    project.Code.LineEnds = TLineEnd::leLf;
    EXPECT_EQ(Parse(WriteProjectText(project, kPath)), project);
}

// Walks through the shapes in order, changing one project step by step, so each check depends on
// the fields set or reset before it.
TEST(ProjectFileWriter, ShapesAndTheirSizesReadBack) {
    TProject project = SampleProject();
    EXPECT_EQ(WriteProjectText(project, kPath).find("shape ="), std::string::npos);
    // The breakpoints shape is valid without a number of entries.
    project.Code.Shape = TTableShape::tsBreakpoints;
    EXPECT_EQ(Parse(WriteProjectText(project, kPath)), project);
    project.Code.Entries = 24;
    std::string text = WriteProjectText(project, kPath);
    EXPECT_NE(text.find("shape = \"breakpoints\"\nentries = 24\n"), std::string::npos) << text;
    EXPECT_EQ(Parse(text), project);
    // The number of entries belongs to the breakpoints shape alone, so it must be cleared before
    // the shape changes or the project would be refused.
    project.Code.Entries.reset();
    project.Code.Shape = TTableShape::tsIndexed;
    // Zero is a real setting and not the same as unset, so the line index_shift = 0 must appear.
    project.Code.IndexShift = 0;
    text = WriteProjectText(project, kPath);
    EXPECT_NE(text.find("shape = \"indexed\"\nindex_shift = 0\n"), std::string::npos) << text;
    EXPECT_EQ(Parse(text), project);
    // What the reader refuses is not written.
    project.Sweep.MaxError = N("0.1");
    EXPECT_EQ(ErrorMessageOf([&] { WriteProjectText(project, kPath); }),
              "give only one of 'sweep.max_error' and 'code.index_shift'");
    // With the target error gone, the one remaining conflict is the index shift that stays set
    // while the shape becomes uniform.
    project.Sweep.MaxError.reset();
    project.Code.Shape = TTableShape::tsUniform;
    EXPECT_EQ(ErrorMessageOf([&] { WriteProjectText(project, kPath); }),
              "'code.index_shift' is only for the indexed shape");
}

TEST(ProjectFileWriter, FormulaTextALiteralStringCannotHold) {
    TProject project = SampleProject();
    // Three single quotes would end a literal string early, so the writer has to switch to a basic
    // string. The second line ends in a backslash and a quote, both of which need escaping there.
    project.Formula.Lines = {"S = \"'''\"", "T = \"\\\"", "NADC = 1"};
    const std::string text = WriteProjectText(project, kPath);
    // In the basic string each double quote and each backslash gets a backslash in front, while
    // the single quotes stay bare. These lines do not end with an empty one, so the closing quotes
    // follow straight after NADC = 1.
    EXPECT_NE(text.find("text = \"\"\"\nS = \\\"'''\\\"\nT = \\\"\\\\\\\"\nNADC = 1\"\"\"\n"),
              std::string::npos)
        << text;
    EXPECT_EQ(Parse(text).Formula.Lines, project.Formula.Lines);
}

TEST(ProjectFileWriter, NumbersWithoutATomlTextAreWrittenToRoundTrip) {
    TProject project = SampleProject();
    // TOML requires a digit before the decimal point, so .5 cannot be copied into the file as it
    // stands.
    project.Sweep.Min = N(".5");
    project.Sweep.Max = N("1,25");  // the command line also takes a comma
    // One third has no finite decimal form, and it is computed in long double. The writer has to
    // choose enough digits itself.
    project.Sweep.Step = TProjectNumber::Of(1.0L / 3);
    const TProject read = Parse(WriteProjectText(project, kPath));
    EXPECT_EQ(read.Sweep.Min.Value, 0.5L);
    // The decimal comma is turned into a point. Copied as it was, it would not be a TOML number.
    EXPECT_EQ(read.Sweep.Max.Text, "1.25");
    // The step returns as the double nearest to one third, so the extra digits of a wider long
    // double are not kept.
    EXPECT_EQ(read.Sweep.Step.Value, static_cast<double>(1.0L / 3));
}

TEST(ProjectFileWriter, RefusesWhatTomlCannotHold) {
    TProject project = SampleProject();
    // The byte E9 opens a three-byte sequence in UTF-8, but the letter t follows where a
    // continuation byte is required. A TOML file has to be valid UTF-8, so the text is refused
    // instead of being converted.
    project.Code.PartNumber = "\xE9t\xE9";  // Latin-1, not UTF-8
    EXPECT_EQ(ErrorMessageOf([&] { WriteProjectText(project, kPath); }),
              "'code.part_number' is not UTF-8 text and cannot be written to a project file");
    // Starts again from a good project, since the bad part number would otherwise still be there
    // to cause an error.
    project = SampleProject();
    // FromText takes the text without complaint, so the error arises when the number is written.
    project.Sweep.Min = TProjectNumber::FromText("abc");
    EXPECT_EQ(ErrorMessageOf([&] { WriteProjectText(project, kPath); }),
              "'abc' is not a valid floating point value");
}

// Each case breaks one rule that the reader also enforces. Writing such a project would leave a
// file that could not be loaded again, so the writer has to throw before it returns any text.
TEST(ProjectFileWriter, NeverWritesWhatItsReaderRefuses) {
    // Pairs a function that spoils the project with the message it must cause. The values sit just
    // beyond their limits: -274 is below -273.15, and the formula is one byte longer than
    // kMaxFormulaFileBytes.
    const std::pair<std::function<void(TProject&)>, std::string> cases[] = {
        {[](TProject& p) { p.Sweep.Step = N("0"); }, "'sweep.step' must not be 0"},
        {[](TProject& p) { p.Sweep.Min = N("-274"); },
         "'sweep.min' must be above absolute zero (-273.15 C), not -274 C"},
        {[](TProject& p) { p.Sweep.MaxError = N("-0.5"); },
         "The target error must be a positive number of degrees, not -0.5"},
        {[](TProject& p) { p.Formula.Lines = {std::string(kMaxFormulaFileBytes + 1, 'x')}; },
         "'formula.text' is longer than the limit of 1 MiB (1048576 bytes)"},
        {[](TProject& p) {
             // The form has to change as well, because the sample is analytical and measured pairs
             // belong to the table forms.
             p.Characteristic.Form = TRepresentationForm::rfTable;
             p.Characteristic.Data = {{N("25"), N("0")}};
         },
         "The measured resistance 0 at 25 is not above 0 Ohm."},
    };
    for (const auto& [spoil, message] : cases) {
        // A fresh sample for each case, so that one case's damage cannot cause the next one's
        // message.
        TProject project = SampleProject();
        spoil(project);
        EXPECT_EQ(ErrorMessageOf([&] { WriteProjectText(project, kPath); }), message);
    }
}

// Goes through the forms with projects that differ from the defaults, and asks for two things:
// reading the written text gives an equal project, and writing that project gives the same bytes.
TEST(ProjectFileWriter, LoadSaveLoadGivesTheSameProject) {
    TProject table;
    table.Characteristic.Form = TRepresentationForm::rfTable;
    table.Characteristic.Data = {{N("-40"), N("3.32094e5")}, {N("25"), N("10000")}};
    // The output name is placed under fw here and in the projects below, because the reader puts
    // that folder in front. A bare name would come back as a different path.
    table.Code.Out = "fw/T";
    // Picks characters that need care in a TOML string: a tab, a backslash, and a control
    // character that TOML does not allow unescaped in a string.
    table.Formula.Lines = {"' tab\there", "NADC = Rt \\ 2 ' integer division", "\x01"};
    TProject fahrenheit = SampleProject();
    fahrenheit.Characteristic.Type = TThermistorType::ttPTC;
    fahrenheit.Characteristic.Units = TTemperatureUnitsEnum::mFahrenheit;
    // Differs from the characteristic's unit, so both units must be written and read separately.
    fahrenheit.Sweep.Units = TTemperatureUnitsEnum::mCelsius;
    fahrenheit.Code.Templates = "/usr/share/quenlox";
    TProject beta;  // a form's own keys only: no coefficients, no type
    beta.Code.Out = "fw/beta";
    beta.Characteristic.Form = TRepresentationForm::rfBeta;
    // The order is r0, t0, b. The reference temperature is negative and not the default, so a
    // writer that dropped it would be caught.
    beta.Characteristic.Beta = {N("1e4"), N("-0.5"), N("3435.25")};
    TProject points;
    points.Code.Out = "fw/points";
    points.Characteristic.Form = TRepresentationForm::rfPoints;
    points.Characteristic.Units = TTemperatureUnitsEnum::mFahrenheit;
    // The temperatures are Fahrenheit: 32, 77 and 122 are 0, 25 and 50 degrees Celsius.
    points.Characteristic.Points = {
        {{N("32"), N("32554")}, {N("77"), N("1.0e4")}, {N("122"), N("3605.125")}}};
    // Leaves the coefficients unset. The copy below sets them, so both states of the optional are
    // tried.
    TProject pt1000;
    pt1000.Code.Out = "fw/pt1000";
    pt1000.Characteristic.Form = TRepresentationForm::rfRtd;
    pt1000.Characteristic.Rtd.R0 = N("1000");
    TProject cvd = pt1000;
    cvd.Characteristic.Rtd.Coefficients = {N("3.9083e-3"), N("-5.775e-7"), N("-4.183e-12")};
    TProject kty;
    kty.Code.Out = "fw/kty";
    kty.Characteristic.Form = TRepresentationForm::rfKty;
    kty.Characteristic.Units = TTemperatureUnitsEnum::mFahrenheit;
    // The order is r25, a, b and the reference temperature. The 77 differs from the default of 25,
    // so it has to be written.
    kty.Characteristic.Kty = {N("2000"), N("7.874e-3"), N("1.874e-5"), N("77")};
    // Same pairs and formula as the table project with nothing but the form changed, so this
    // checks that the form's name is kept as well as its data.
    TProject rtTable = table;
    rtTable.Characteristic.Form = TRepresentationForm::rfRtTable;
    TProject rtTableFile;
    rtTableFile.Code.Out = "fw/rt";
    rtTableFile.Characteristic.Form = TRepresentationForm::rfRtTable;
    rtTableFile.Characteristic.DataFile = "fw/data/ntc.csv";
    for (const TProject& project : {SampleProject(), table, fahrenheit, beta, points, pt1000, cvd,
                                    kty, rtTable, rtTableFile}) {
        const std::string written = WriteProjectText(project, kPath);
        const TProject read = Parse(written);
        EXPECT_EQ(read, project) << written;
        // Equal projects do not prove equal text. This second write shows that saving a loaded
        // project again leaves its bytes as they were.
        EXPECT_EQ(WriteProjectText(read, kPath), written);
    }
}

TEST(ProjectFileWriter, SavesAtomicallyAndLoadsBack) {
    const fs::path folder =
        fs::temp_directory_path() / ("quenlox-save-" + std::to_string(getpid()));
    fs::create_directories(folder);
    const std::string path = (folder / "p.quenlox").string();
    TProject project = SampleProject();
    // The reader joins a relative output name to the folder of the project file, so the expected
    // path has to lie in that folder for the comparison to hold.
    project.Code.Out = (folder / "NtcTable").string();
    SaveProjectFile(project, path);
    EXPECT_EQ(LoadProjectFile(path), project);
    // Counts the folder's entries. Exactly one may remain, the project itself, so a helper file
    // left behind by the save would fail here.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
    // Saving does not create missing folders. The comparison covers the 19 characters up to and
    // including the space after "file", which leaves the path and the system's reason open.
    EXPECT_EQ(ErrorMessageOf([&] {
                  SaveProjectFile(project, (folder / "no" / "p.quenlox").string());
              }).substr(0, 19),
              "Cannot create file ");
    fs::remove_all(folder);
    // The folder is gone by now, so the same path that loaded before must fail. No line or column
    // is given, since there is no text to refer to.
    EXPECT_EQ(ErrorMessageOf([&] { LoadProjectFile(path); }),
              "Cannot open file \"" + path + "\". No such file or directory");
}

// The list holds the data file, the formula file and the four templates, in that order. Relative
// paths are completed with the current directory and not with the project folder, which paths in a
// TProject already contain.
TEST(ProjectFile, InputFilesAreAbsolute) {
    TProject project;
    project.Characteristic.Form = TRepresentationForm::rfTable;
    project.Characteristic.DataFile = "fw/./ntc.csv";
    project.Formula.File = "/f/divider.f";
    const std::string cwd = fs::current_path().string();
    // The dot component of fw/./ntc.csv is removed, and the slash at the end of the template
    // folder does not lead to a double one.
    EXPECT_EQ(ProjectInputFiles(project, "/usr/share/quenlox/"),
              (std::vector<std::string>{
                  cwd + "/fw/ntc.csv", "/f/divider.f", "/usr/share/quenlox/ctemplate.h",
                  "/usr/share/quenlox/ctemplate.c", "/usr/share/quenlox/asmtemplate.asm",
                  "/usr/share/quenlox/asmtemplate.inc"}));
    // The rt-table form counts its data file as an input just as the table form does.
    project.Characteristic.Form = TRepresentationForm::rfRtTable;
    EXPECT_EQ(ProjectInputFiles(project, {}).front(), cwd + "/fw/ntc.csv");
    // DataFile is still set, but the analytical form does not use it, so the formula file moves to
    // the front of the list.
    project.Characteristic.Form = TRepresentationForm::rfAnalytical;
    project.Code.Templates = "tpl";
    EXPECT_EQ(ProjectInputFiles(project, "/usr/share/quenlox/").front(), "/f/divider.f");
    // The project's own template folder takes precedence over the one passed in, so /x does not
    // appear.
    EXPECT_EQ(ProjectInputFiles(project, "/x").back(), cwd + "/tpl/asmtemplate.inc");
    project.Code.Templates.clear();
    // With no template folder from either side, no template files are listed at all.
    EXPECT_EQ(ProjectInputFiles(project, {}), std::vector<std::string>{"/f/divider.f"});
}

}  // namespace
}  // namespace quenlox
