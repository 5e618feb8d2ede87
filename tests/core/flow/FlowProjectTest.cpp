/*
 * Applies whole projects to a flow and checks that they give the same generated texts and result
 * grid as the wizard's pages, and that they read back as they were given. Builder functions supply
 * the projects, most of them derived from AnalyticalProject, and the tests alter copies of these.
 * ApplyProject carries a project through the characteristic and the sweep to the texts, while
 * CurrentProject goes the other way and collects the inputs from the pages' state. Further tests
 * cover the made-from lines, the range check inputs, early stages, the step chosen by a target
 * error, and failures, which must leave the earlier project in force.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <sstream>

#include "ErrorMessage.h"
#include "FlowSteps.h"
#include "flow/CharacteristicInput.h"
#include "flow/Flow.h"
#include "flow/RangeInputs.h"
#include "io/Presets.h"
#include "model/Characteristic.h"

namespace quenlox {
namespace {

using namespace quenlox::testing;

// The tests rely on the contents of this file: 29 pairs from -40 C to 100 C, the first with 332094
// ohms.
const std::string kMeasuredFile = std::string(QUENLOX_TEST_DATA_DIR) + "/ntcle100e3103.csv";

// The result keeps the text as written beside the parsed value, and both are used: the page
// helpers type Text, the coefficient functions take Value.
TProjectNumber N(const char* text) {
    return TProjectNumber::Parse(text);
}

// The base that the other builders modify. Its sweep from -20 to 80 in steps of 2.5 gives 100 /
// 2.5 + 1 = 41 rows, a count that later tests check; the two empty sweep fields mean no units of
// its own and no target error.
TProject AnalyticalProject() {
    TProject project;
    project.Characteristic.Coefficients = {N("1.009249522e-3"), N("2.378405444e-4"),
                                           N("2.019202697e-7")};
    project.Formula.Lines = {"R1 = 10000", "NADC = NADCMax * Rt / (Rt + R1)"};
    project.Adc = {10, false};
    project.Sweep = {N("-20"), N("80"), N("2.5"), std::nullopt, std::nullopt};
    project.Code.Identifier = "NtcTable";
    project.Code.PartNumber = "NTC-10K";
    project.Code.Out = "gen/NtcTable";
    return project;
}

// The data are in Celsius but the table is in Fahrenheit, so a mix-up of input and result units
// would show. The coefficients of the analytical project are still set, yet the table form fits
// its own from the file.
TProject MeasuredProject() {
    TProject project = AnalyticalProject();
    project.Characteristic.Form = TRepresentationForm::rfTable;
    project.Characteristic.DataFile = kMeasuredFile;
    project.Sweep.Units = TTemperatureUnitsEnum::mFahrenheit;
    return project;
}

/// The same inputs through the pages' steps, in the wizard's order.
void RunThePages(TQuenloxFlow& flow, const TProject& project) {
    // Just two forms are handled here: a table is entered from its data file, and anything else is
    // typed as three coefficients, so a beta or points project must not be passed in.
    if (project.Characteristic.Form == TRepresentationForm::rfTable) {
        EnterMeasuredData(flow, project.Characteristic.DataFile);
    } else {
        const auto& c = project.Characteristic.Coefficients;
        EnterCoefficients(flow, c[0].Text, c[1].Text, c[2].Text);
    }
    EnterFormulaPage(flow, project.Code.PartNumber);
    TypeSweep(flow, project.Sweep.Min.Text, project.Sweep.Max.Text, project.Sweep.Step.Text);
    // The units are set after the sweep has been typed, and the typed numbers stand as they are:
    // -20 to 80 then means Fahrenheit, as in the applied project.
    if (project.Sweep.Units)
        flow.SetResultUnits(*project.Sweep.Units);
    flow.SetFormulaLines(project.Formula.Lines);
    flow.SetAdc(project.Adc.Bits, project.Adc.Signed);
    flow.SetIdentifier(project.Code.Identifier);
    flow.SetBaseFileName(project.Code.Out);
    // Next comes last, since the texts have to be made from all the inputs set above.
    PressNext(flow);
}

TEST(FlowProject, ApplyGivesWhatThePagesGive) {
    for (const TProject& project : {AnalyticalProject(), MeasuredProject()}) {
        // Each route gets a flow of its own, so nothing left by one can make the other agree.
        TQuenloxFlow pages(QUENLOX_TEMPLATE_DIR);
        RunThePages(pages, project);
        TQuenloxFlow applied(QUENLOX_TEMPLATE_DIR);
        applied.ApplyProject(project);
        EXPECT_EQ(applied.GeneratedTexts().CSource, pages.GeneratedTexts().CSource);
        EXPECT_EQ(applied.GeneratedTexts().CHeader, pages.GeneratedTexts().CHeader);
        EXPECT_EQ(applied.GeneratedTexts().AsmSource, pages.GeneratedTexts().AsmSource);
        EXPECT_EQ(applied.GeneratedTexts().AsmInclude, pages.GeneratedTexts().AsmInclude);
        EXPECT_EQ(applied.Results().Grid(), pages.Results().Grid());
        EXPECT_EQ(applied.BaseFileName(), "gen/NtcTable");
        EXPECT_NE(applied.CHeaderText().find("Part number: NTC-10K"), std::string::npos);
    }
}

TEST(FlowProject, InlinePairsGiveWhatTheirFileGives) {
    TQuenloxFlow fromFile(QUENLOX_TEMPLATE_DIR);
    fromFile.ApplyProject(MeasuredProject());
    TProject inlinePairs = MeasuredProject();
    inlinePairs.Characteristic.DataFile.clear();
    const TTableData& measured = fromFile.MeasuredData();
    // The pairs are taken from what the first flow read, not typed again, so a difference in the
    // texts can come only from the way they are supplied.
    for (int i = 0; i < measured.Count; ++i)
        inlinePairs.Characteristic.Data.push_back({TProjectNumber::Of(measured.GetTemperature(i)),
                                                   TProjectNumber::Of(measured.GetValue(i))});
    TQuenloxFlow fromPairs(QUENLOX_TEMPLATE_DIR);
    fromPairs.ApplyProject(inlinePairs);
    EXPECT_EQ(fromPairs.GeneratedTexts().CSource, fromFile.GeneratedTexts().CSource);
    // Row 0 of the grid is its heading and column 1 holds the resistances, so this cell belongs to
    // the lowest temperature, -40.
    EXPECT_EQ(fromPairs.Characteristic.DataGrid.Cell(1, 1), "332094");

    // In any order the pairs are the same data, read and shown by temperature.
    std::reverse(inlinePairs.Characteristic.Data.begin(), inlinePairs.Characteristic.Data.end());
    TQuenloxFlow reversed(QUENLOX_TEMPLATE_DIR);
    reversed.ApplyProject(inlinePairs);
    EXPECT_EQ(reversed.GeneratedTexts().CSource, fromFile.GeneratedTexts().CSource);
    EXPECT_EQ(reversed.Characteristic.DataGrid, fromPairs.Characteristic.DataGrid);
    EXPECT_EQ(reversed.CurrentProject().Characteristic.Data,
              fromPairs.CurrentProject().Characteristic.Data);
}

TEST(FlowProject, CurrentProjectReadsTheInputsBack) {
    TProject measuredInline = MeasuredProject();
    measuredInline.Characteristic.DataFile.clear();
    // Spellings such as 25.0 and 1e4 pass through the grid and still have to compare equal to the
    // project that was given.
    measuredInline.Characteristic.Data = {
        {N("-40"), N("332094")}, {N("25.0"), N("1e4")}, {N("100"), N("679.5")}};
    for (const TProject& project : {AnalyticalProject(), MeasuredProject(), measuredInline}) {
        TQuenloxFlow flow(QUENLOX_TEMPLATE_DIR);
        flow.ApplyProject(project);
        EXPECT_EQ(flow.CurrentProject(), project);
    }
}

/// A generated text without its run stamp, which follows every input.
std::string WithoutRunStamp(const std::string& text) {
    std::istringstream lines(text);
    std::string kept;
    for (std::string line; std::getline(lines, line);)
        if (line.find("_RUN") == std::string::npos)
            kept += line + '\n';
    return kept;
}

// The units belong to the characteristic, so T0 = 77 is in Fahrenheit: (77 - 32) * 5 / 9 = 25 C.
// Reading it as Celsius would give another curve.
TProject BetaProject() {
    TProject project = AnalyticalProject();
    project.Characteristic.Form = TRepresentationForm::rfBeta;
    project.Characteristic.Coefficients = {};
    project.Characteristic.Beta = {N("1e4"), N("77"), N("3435")};
    project.Characteristic.Units = TTemperatureUnitsEnum::mFahrenheit;
    return project;
}

// The points are given out of temperature order, 25 before 0, so neither the curve nor the
// read-back may depend on sorted input.
TProject PointsProject() {
    TProject project = AnalyticalProject();
    project.Characteristic.Form = TRepresentationForm::rfPoints;
    project.Characteristic.Coefficients = {};
    project.Characteristic.Points = {
        {{N("25"), N("10000")}, {N("0"), N("32554")}, {N("50.0"), N("3605")}}};
    return project;
}

// The beta and three-point forms end as coefficients: the analytical form with those
// coefficients gives the same table (the run stamp aside, which names the form), and the
// inputs read back as they were given.
TEST(FlowProject, BetaAndPointsGiveTheTableOfTheirCoefficients) {
    for (const TProject& project : {BetaProject(), PointsProject()}) {
        const TCharacteristicInput& c = project.Characteristic;
        // The expected coefficients come from the model's own functions, called with the project's
        // values and units. This test therefore checks that the flow uses them properly, not that
        // their mathematics is right.
        const TSteinhartHartCoefficients k =
            c.Form == TRepresentationForm::rfBeta
                ? BetaCoefficients(c.Beta.R0.Value, c.Beta.T0.Value, c.Beta.B.Value, c.Units)
                : ThreePointCoefficients(
                      {{{c.Points[0].Temperature.Value, c.Points[0].Resistance.Value},
                        {c.Points[1].Temperature.Value, c.Points[1].Resistance.Value},
                        {c.Points[2].Temperature.Value, c.Points[2].Resistance.Value}}},
                      c.Units);
        // The copy keeps the sweep, the ADC, the formula and the units, so the two flows differ
        // just in how the characteristic is given.
        TProject analytical = project;
        analytical.Characteristic.Form = TRepresentationForm::rfAnalytical;
        analytical.Characteristic.Coefficients = {TProjectNumber::Of(k.A), TProjectNumber::Of(k.B),
                                                  TProjectNumber::Of(k.C)};
        // The analytical form takes the thermistor type as an input beside A, B and C, so the type
        // found with the coefficients has to be carried over too.
        analytical.Characteristic.Type = k.Type;
        TQuenloxFlow expected(QUENLOX_TEMPLATE_DIR);
        expected.ApplyProject(analytical);

        TQuenloxFlow flow(QUENLOX_TEMPLATE_DIR);
        flow.ApplyProject(project);
        EXPECT_EQ(WithoutRunStamp(flow.GeneratedTexts().CSource.Bytes()),
                  WithoutRunStamp(expected.GeneratedTexts().CSource.Bytes()));
        // The full texts must differ, because the run stamp names the form. This also shows that
        // the comparison above did leave something out.
        EXPECT_NE(flow.GeneratedTexts().CSource, expected.GeneratedTexts().CSource);
        EXPECT_EQ(flow.Results().Grid(), expected.Results().Grid());
        // Index 2 is C, the last of the three coefficients; it has to match exactly, without a
        // tolerance.
        EXPECT_EQ(flow.Configuration.CoefficientValue(2), k.C);
        EXPECT_EQ(flow.Characteristic.Form(), c.Form == TRepresentationForm::rfBeta
                                                  ? TRepresentationForm::rfBeta
                                                  : TRepresentationForm::rfPoints);
        EXPECT_EQ(flow.CurrentProject(), project);
    }
}

TEST(FlowProject, BetaInputsTypedWithMultipliersReadBackInOhms) {
    TQuenloxFlow flow(QUENLOX_TEMPLATE_DIR);
    flow.ApplyProject(BetaProject());
    // In this grid column 1 holds the values, with R0, T0 and B in rows 1 to 3. 4K7 reads back as
    // 4700 and 3977,5 as 3977.5, while the untouched T0 stays 77.
    flow.Characteristic.CoefficientsGrid.SetCell(1, 1, "4K7");
    flow.Characteristic.CoefficientsGrid.SetCell(1, 3, "3977,5");
    const TBetaInput beta = flow.CurrentProject().Characteristic.Beta;
    EXPECT_EQ(beta, (TBetaInput{N("4700"), N("77"), N("3977.5")}));
    flow.Characteristic.CoefficientsGrid.SetCell(1, 2, "warm");
    // The cells are parsed when the project is asked for, so a bad text is accepted by SetCell and
    // reported here, under the name of its row.
    EXPECT_EQ(ErrorMessageOf([&] { flow.CurrentProject(); }), "Incorrect value at T0");
}

TEST(FlowProject, CurrentProjectFollowsThePages) {
    TQuenloxFlow flow(QUENLOX_TEMPLATE_DIR);
    flow.ApplyProject(AnalyticalProject());
    // The cell is changed without reading the characteristic again; CurrentProject has to take the
    // value from the grid, with the decimal comma understood.
    flow.Characteristic.CoefficientsGrid.SetCell(1, 1, "0,0011");
    flow.SetSweepStep(5);
    flow.SetAdc(12, true);
    flow.SetFormulaText("NADC = 1\n");
    const TProject project = flow.CurrentProject();
    EXPECT_EQ(project.Characteristic.Coefficients[0], N("0.0011"));
    // Cells and sweep limits that were not touched keep their original text, so 2.378405444e-4
    // does not come back in another notation.
    EXPECT_EQ(project.Characteristic.Coefficients[1].Text, "2.378405444e-4");
    EXPECT_EQ(project.Sweep.Step, N("5"));
    EXPECT_EQ(project.Sweep.Min.Text, "-20");
    EXPECT_EQ(project.Adc.Bits, 12);
    EXPECT_TRUE(project.Adc.Signed);
    // The newline at the end of the text separates the line from an empty one, hence two entries.
    EXPECT_EQ(project.Formula.Lines, (std::vector<std::string>{"NADC = 1", ""}));

    // A data file is named only while the grid still holds its pairs.
    flow.ApplyProject(MeasuredProject());
    EXPECT_EQ(flow.CurrentProject().Characteristic.DataFile, kMeasuredFile);
    flow.Characteristic.DataGrid.SetCell(1, 1, "330000");
    const TProject edited = flow.CurrentProject();
    EXPECT_TRUE(edited.Characteristic.DataFile.empty());
    ASSERT_FALSE(edited.Characteristic.Data.empty());
    // Row 1 of the grid is the first pair of the project, so the edited resistance comes back at
    // the front.
    EXPECT_EQ(edited.Characteristic.Data.front().Resistance, N("330000"));
}

// The project carries both the file name and the lines loaded from it. The flow reports the name
// as long as its text is still that of the file; after an edit a project naming the file would
// load a different formula.
TEST(FlowProject, FormulaFileIsNamedWhileUnchanged) {
    const std::string file = ::testing::TempDir() + "quenlox-flow-formula.f";
    SavePresetFile(file, {"R1 = 4700", "NADC = NADCMax * Rt / (Rt + R1)"});
    TProject project = AnalyticalProject();
    project.Formula.File = file;
    project.Formula.Lines = LoadPresetFile(file);
    TQuenloxFlow flow(QUENLOX_TEMPLATE_DIR);
    flow.ApplyProject(project);
    EXPECT_EQ(flow.FormulaLines(), project.Formula.Lines);
    EXPECT_EQ(flow.CurrentProject().Formula.File, file);
    flow.SetFormulaText("NADC = 2");
    EXPECT_TRUE(flow.CurrentProject().Formula.File.empty());
    std::remove(file.c_str());
}

// One way to make a good project fail. spoil changes a fresh AnalyticalProject, message is the
// complete text expected, and name becomes part of the test's name, so it has to be unique and
// made of letters and digits.
struct TBadProject {
    const char* name;
    std::function<void(TProject&)> spoil;
    const char* message;
};

/// What the texts say they were made from, for each kind of input, in the header's comment.
TEST(FlowMadeFrom, NamesEveryInputWithoutItsFolder) {
    struct Case {
        const char* name;
        TProject project;
        // These are beginnings of lines, so values such as hashes and fitted coefficients can be
        // left out.
        std::vector<std::string> lines;
    };
    TProject measured = MeasuredProject();
    TProject pairs = AnalyticalProject();
    pairs.Characteristic.Form = TRepresentationForm::rfTable;
    pairs.Characteristic.Data = {{N("0"), N("32554")}, {N("25"), N("10000")}, {N("50"), N("3605")}};
    TProject rtTable = AnalyticalProject();
    rtTable.Characteristic.Form = TRepresentationForm::rfRtTable;
    rtTable.Characteristic.DataFile = kMeasuredFile;
    TProject rtPairs = rtTable;
    rtPairs.Characteristic.DataFile.clear();
    // The pairs end at -20 and 80, exactly where the sweep does, because an R-T table is refused
    // beyond its ends.
    rtPairs.Characteristic.Data = {
        {N("-20"), N("97070")}, {N("25"), N("10000")}, {N("80"), N("1256")}};
    TProject preset = AnalyticalProject();
    preset.Formula.Preset = "pullup-divider";
    preset.Formula.Lines = {"' param R_PULLUP = 4.7K ohm \"Pull-up\"",
                            "NADC = Rt / (Rt + R_PULLUP)"};
    // The name is given in lower case, but the made-from line must show it as the formula declares
    // it, with the project's 10K in place of the default 4.7K.
    preset.Formula.Parameters = {{"r_pullup", "10K", 10000}};
    const Case cases[] = {
        {"measured data file",
         measured,
         {"Fitted:         A = ", "Data file:      ntcle100e3103.csv, XXH3 ",
          "Sweep:          -20 to 80 in steps of 2.5, Fahrenheit"}},
        {"typed pairs",
         pairs,
         {"Fitted:         A = ", "Data:           3 pairs in the project, XXH3 "}},
        {"R-T table",
         rtTable,
         {"Characteristic: R-T table of 29 points", "Data file:      ntcle100e3103.csv"}},
        {"R-T table of typed pairs",
         rtPairs,
         {"Characteristic: R-T table of 3 points",
          "Data:           3 pairs in the project, XXH3 "}},
        {"preset with a parameter",
         preset,
         {"Characteristic: NTC, Steinhart-Hart A = 0.001009249522",
          "Formula:        preset pullup-divider, XXH3 ", "Parameters:     R_PULLUP = 10K",
          "ADC:            10 bits, unsigned", "Shape:          uniform",
          std::string("Quenlox:        ") + QUENLOX_VERSION}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TQuenloxFlow flow(QUENLOX_TEMPLATE_DIR);
        flow.ApplyProject(c.project);
        const std::vector<std::string> lines = flow.MadeFrom();
        // The leading newline lets the first line be found like the others: each expected text is
        // searched for with a newline before it, so it matches at the start of a line only.
        std::string all = "\n";
        for (const std::string& line : lines) all += line + "\n";
        for (const std::string& expected : c.lines)
            EXPECT_NE(all.find("\n" + expected), std::string::npos) << expected << "\n" << all;
        // A folder would bring a slash with it. The check covers all the lines, so wording that
        // contains a slash for some other reason would fail as well.
        EXPECT_EQ(all.find('/'), std::string::npos) << all;
        // Both searches have to arrive at the same offset: the first two made-from lines, one
        // after the other and each behind the comment's prefix, begin where the Characteristic
        // entry begins.
        EXPECT_EQ(flow.CHeaderText().find(" *   " + lines.front() + "\n *   " + lines[1] + "\n"),
                  flow.CHeaderText().find(" *   Characteristic: "));
    }
}

/// The made-from line of the measured pairs.
std::string DataLine(const std::vector<std::string>& lines) {
    for (const std::string& line : lines)
        if (line.rfind("Data", 0) == 0)
            return line;
    return {};
}

/// The pairs the table was made from are hashed; the data file names them only while it
/// still holds them, as the project does.
TEST(FlowMadeFrom, NamesTheDataFileWhileItHoldsThePairsUsed) {
    // The test deletes and rewrites its file, so it works on a copy and leaves the shared test
    // data alone.
    const std::string file = ::testing::TempDir() + "quenlox-made-from.csv";
    std::filesystem::copy_file(kMeasuredFile, file,
                               std::filesystem::copy_options::overwrite_existing);
    TProject project = MeasuredProject();
    project.Characteristic.DataFile = file;
    TQuenloxFlow flow(QUENLOX_TEMPLATE_DIR);
    flow.ApplyProject(project);
    const std::string named = DataLine(flow.MadeFrom());
    ASSERT_EQ(named.rfind("Data file:      quenlox-made-from.csv, XXH3 ", 0), 0u) << named;
    // The hash is the last word of the line, so everything after the last space is taken.
    const std::string hash = named.substr(named.rfind(' ') + 1);
    const std::string pairs =
        "Data:           " + std::to_string(flow.MeasuredData().Count) + " pairs in the project";

    // An edited cell, read again: the file no longer holds the pairs used.
    flow.Characteristic.DataGrid.SetCell(1, 1, "330000");
    flow.Characteristic.DataEdited();
    flow.Characteristic.ReadCharacteristic();
    const std::string edited = DataLine(flow.MadeFrom());
    EXPECT_EQ(edited.rfind(pairs + ", XXH3 ", 0), 0u) << edited;
    // The hash covers the values of the pairs: one resistance changed from 332094 to 330000 is
    // enough to alter it.
    EXPECT_NE(edited.substr(edited.rfind(' ') + 1), hash);
    EXPECT_TRUE(flow.CurrentProject().Characteristic.DataFile.empty());

    // A file gone or rewritten since names nothing; the pairs keep their hash.
    flow.ApplyProject(project);
    // Applying the same project again gives the same line, hash included, so nothing of the edit
    // remains.
    EXPECT_EQ(DataLine(flow.MadeFrom()), named);
    std::remove(file.c_str());
    // No project was applied since the file was removed, so MadeFrom has to look at the file when
    // it is called. The hash comes from the pairs in memory and does not change.
    EXPECT_EQ(DataLine(flow.MadeFrom()), pairs + ", XXH3 " + hash);
    {
        std::FILE* other = std::fopen(file.c_str(), "w");
        // A failed assertion leaves the test here, before a null stream could reach fputs.
        ASSERT_NE(other, nullptr);
        // The new content is readable data with other pairs, so it is not enough for MadeFrom to
        // find the file: it must compare what the file holds.
        std::fputs("0;30000\n25;10000\n50;3600\n", other);
        std::fclose(other);
    }
    EXPECT_EQ(DataLine(flow.MadeFrom()), pairs + ", XXH3 " + hash);
    EXPECT_TRUE(flow.CurrentProject().Characteristic.DataFile.empty());
    std::remove(file.c_str());
}

class FlowProjectErrors : public ::testing::TestWithParam<TBadProject> {};

TEST_P(FlowProjectErrors, ChangeNothing) {
    TQuenloxFlow flow(QUENLOX_TEMPLATE_DIR);
    // The flow starts with a measured project while the bad one is built from the analytical
    // project. A partly applied input would therefore show as another form, other units or other
    // coefficients.
    flow.ApplyProject(MeasuredProject());
    const TGeneratedTexts texts = flow.GeneratedTexts();
    const TProject inputs = flow.CurrentProject();
    const TStringGrid grid = flow.Characteristic.DataGrid;
    const long double a = flow.Configuration.CoefficientValue(0);
    const auto fit = flow.Configuration.Characteristic();

    TProject bad = AnalyticalProject();
    // spoil runs outside ErrorMessageOf, so making the bad value must not throw; the message has
    // to come from ApplyProject.
    GetParam().spoil(bad);
    EXPECT_EQ(ErrorMessageOf([&] { flow.ApplyProject(bad); }), GetParam().message);
    EXPECT_EQ(flow.GeneratedTexts().CSource, texts.CSource);
    EXPECT_EQ(flow.GeneratedTexts().CHeader, texts.CHeader);
    EXPECT_EQ(flow.CurrentProject(), inputs);
    EXPECT_EQ(flow.Characteristic.DataGrid, grid);
    EXPECT_EQ(flow.Configuration.CoefficientValue(0), a);
    EXPECT_EQ(flow.Configuration.Characteristic(), fit);
    // Both base projects share this row count and base name, so these two checks show that the
    // failure did not clear the results: (80 + 20) / 2.5 + 1 = 41.
    EXPECT_EQ(flow.ResultTable().Count, 41);
    EXPECT_EQ(flow.BaseFileName(), "gen/NtcTable");
}

// The cases run from the first inputs to the last stage. Missing templates are noticed only once
// the texts are made, after the characteristic and the sweep have succeeded, so even then none of
// the new results may remain in the flow.
INSTANTIATE_TEST_SUITE_P(
    Table, FlowProjectErrors,
    ::testing::Values(
        TBadProject{
            "BadCoefficient",
            [](TProject& p) { p.Characteristic.Coefficients[1] = TProjectNumber::FromText("x"); },
            "Incorrect value at B coefficient"},
        TBadProject{"ZeroB", [](TProject& p) { p.Characteristic.Coefficients[1] = N("0"); },
                    "Please enter all non-zero Steinhart-Hart coefficients."},
        TBadProject{"BetaWithoutB",
                    [](TProject& p) {
                        p.Characteristic.Form = TRepresentationForm::rfBeta;
                        // A negative B would describe a resistance that rises with temperature,
                        // which this form does not accept.
                        p.Characteristic.Beta = {N("10000"), N("25"), N("-3950")};
                    },
                    "The beta form needs a B value above 0 K, not -3950 (a PTC is given by "
                    "coefficients or points)"},
        TBadProject{"PointsTurningBack",
                    [](TProject& p) {
                        p.Characteristic.Form = TRepresentationForm::rfPoints;
                        // The resistances do rise, but by 340 ohms over the first 50 degrees and
                        // by just 10 over the next 50. The fitted curve bends back between the
                        // points, so checking the points alone would not find this.
                        p.Characteristic.Points = {
                            {{N("0"), N("850")}, {N("50"), N("1190")}, {N("100"), N("1200")}}};
                    },
                    "The Steinhart-Hart curve through the three points turns back between 0 C "
                    "and 100 C: its resistance does not rise throughout, so the points do not "
                    "describe a thermistor there"},
        TBadProject{"TwoPairs",
                    [](TProject& p) {
                        p.Characteristic.Form = TRepresentationForm::rfTable;
                        // Two pairs cannot determine the three coefficients A, B and C.
                        p.Characteristic.Data = {{N("0"), N("30000")}, {N("25"), N("10000")}};
                    },
                    "At least 3 rows are needed to fit the Steinhart-Hart coefficients: type or "
                    "load at least 3 measured pairs."},
        TBadProject{"MissingDataFile",
                    [](TProject& p) {
                        p.Characteristic.Form = TRepresentationForm::rfTable;
                        p.Characteristic.DataFile = "/nonexistent/ntc.csv";
                    },
                    "Cannot open file /nonexistent/ntc.csv. No such file or directory"},
        TBadProject{"BadSweepText",
                    [](TProject& p) { p.Sweep.Step = TProjectNumber::FromText("abc"); },
                    "'abc' is not a valid floating point value"},
        TBadProject{"TargetErrorNotPositive", [](TProject& p) { p.Sweep.MaxError = N("0"); },
                    "The target error must be a positive number of degrees, not 0"},
        TBadProject{"BitsOutOfRange", [](TProject& p) { p.Adc.Bits = 17; },
                    "'adc.bits' must be between 6 and 16"},
        TBadProject{"RangeNotRepresentable",
                    [](TProject& p) { p.Formula.Lines = {"NADC = -1E12 + Rt"}; },
                    "We can not represent all values range."},
        TBadProject{"MissingTemplates",
                    [](TProject& p) { p.Code.Templates = "/nonexistent-quenlox"; },
                    "Cannot open file \"/nonexistent-quenlox/ctemplate.c\". No such file or "
                    "directory"}),
    [](const ::testing::TestParamInfo<TBadProject>& info) { return std::string(info.param.name); });

/// The platinum RTD, the silicon PTC and the R-T table, each as a project.
std::vector<TProject> SensorProjects() {
    std::vector<TProject> projects(5, AnalyticalProject());
    // None of these forms takes Steinhart-Hart coefficients, so those of the base project are
    // removed.
    for (TProject& project : projects) project.Characteristic.Coefficients = {};
    projects[0].Characteristic.Form = TRepresentationForm::rfRtd;
    projects[0].Characteristic.Rtd = {N("100"), std::nullopt};  // IEC 60751
    projects[1].Characteristic.Form = TRepresentationForm::rfRtd;
    // With coefficients of its own the sensor is described by their values instead of by the
    // standard's name.
    projects[1].Characteristic.Rtd = {N("1000"), {{N("3.9083e-3"), N("-5.775e-7"), N("0")}}};
    projects[2].Characteristic.Form = TRepresentationForm::rfKty;
    projects[2].Characteristic.Units = TTemperatureUnitsEnum::mFahrenheit;
    // The last value is the reference temperature in the input units, so 77 F stands for 25 C.
    projects[2].Characteristic.Kty = {N("2000"), N("7.874e-3"), N("1.874e-5"), N("77")};
    // This is the base sweep written in Fahrenheit: -4 F is -20 C, 176 F is 80 C and 4.5 F is a
    // step of 2.5 C, which again makes 41 rows.
    projects[2].Sweep = {N("-4"), N("176"), N("4.5"), std::nullopt, std::nullopt};
    projects[3].Characteristic.Form = TRepresentationForm::rfRtTable;
    projects[3].Characteristic.DataFile = kMeasuredFile;
    projects[4].Characteristic.Form = TRepresentationForm::rfRtTable;
    // Three pairs taken from the range of the measured file; their ends, -40 and 100, enclose the
    // sweep from -20 to 80.
    projects[4].Characteristic.Data = {
        {N("-40"), N("332094")}, {N("25"), N("10000")}, {N("100"), N("679.5")}};
    return projects;
}

// Applied or typed into page 1, the RTD, KTY and R-T table give the same table and read back
// as they were given; the formula sees A = B = C = 0.
TEST(FlowProject, SensorFormsApplyAsThePagesGiveThemAndReadBack) {
    for (const TProject& project : SensorProjects()) {
        const TCharacteristicInput& c = project.Characteristic;
        SCOPED_TRACE(static_cast<int>(c.Form));
        TQuenloxFlow pages(QUENLOX_TEMPLATE_DIR);
        // The units come before the values, so that the KTY form's 77 is entered as Fahrenheit.
        pages.Characteristic.SetInputUnits(c.Units);
        // There are three ways in: constants typed into cells, a table loaded from its file, and
        // pairs typed cell by cell.
        if (c.Form != TRepresentationForm::rfRtTable) {
            EnterInputs(pages, c.Form, InputTexts(c));
        } else if (!c.DataFile.empty()) {
            EnterRtTable(pages, c.DataFile);
        } else {
            pages.Characteristic.SelectForm(c.Form);
            for (std::size_t i = 0; i < c.Data.size(); ++i) {
                // Pair i goes to row i + 1 because row 0 is the heading. The original texts are
                // typed, not their values, so the read-back can be compared with the project.
                pages.Characteristic.DataGrid.SetCell(0, static_cast<int>(i) + 1,
                                                      c.Data[i].Temperature.Text);
                pages.Characteristic.DataGrid.SetCell(1, static_cast<int>(i) + 1,
                                                      c.Data[i].Resistance.Text);
            }
            // Cells set directly are first reported as edited and then read, so that the
            // characteristic is built from them before the later pages use it.
            pages.Characteristic.DataEdited();
            pages.Characteristic.ReadCharacteristic();
        }
        EnterFormulaPage(pages, project.Code.PartNumber);
        TypeSweep(pages, project.Sweep.Min.Text, project.Sweep.Max.Text, project.Sweep.Step.Text);
        pages.SetFormulaLines(project.Formula.Lines);
        pages.SetAdc(project.Adc.Bits, project.Adc.Signed);
        pages.SetIdentifier(project.Code.Identifier);
        pages.SetBaseFileName(project.Code.Out);
        PressNext(pages);

        TQuenloxFlow applied(QUENLOX_TEMPLATE_DIR);
        applied.ApplyProject(project);
        EXPECT_EQ(applied.GeneratedTexts().CSource, pages.GeneratedTexts().CSource);
        EXPECT_EQ(applied.Results().Grid(), pages.Results().Grid());
        EXPECT_EQ(applied.Characteristic.Form(), c.Form);
        // Platinum and silicon sensors rise in resistance with temperature and count as PTC. The
        // resistances of both tables fall, from 332094 at -40 C to 679.5 at 100 C, which makes
        // them NTC.
        EXPECT_EQ(applied.Configuration.ThermistorType, c.Form == TRepresentationForm::rfRtTable
                                                            ? TThermistorType::ttNTC
                                                            : TThermistorType::ttPTC);
        for (int i = 0; i < 3; ++i) EXPECT_EQ(applied.Configuration.CoefficientValue(i), 0);
        EXPECT_EQ(applied.CurrentProject(), project);
        EXPECT_EQ(pages.CurrentProject().Characteristic, c);
    }
}

TEST(FlowProject, TheDescriptionNamesTheCharacteristicInEffect) {
    const std::vector<TProject> sensors = SensorProjects();
    // The numbers are written anew, not copied from the input text: 3.9083e-3 appears as
    // 0.0039083, while 1.874e-5 becomes 1.874E-5. The reference temperature keeps the input units,
    // hence 77 F.
    const std::pair<TProject, const char*> cases[] = {
        {sensors[0], "Pt100, IEC 60751"},
        {sensors[1],
         "Platinum RTD R0 = 1000 ohms, Callendar-Van Dusen A = 0.0039083, B = -5.775E-7, C = 0"},
        {sensors[2], "Silicon PTC R25 = 2000 ohms, A = 0.007874, B = 1.874E-5, t_ref = 77 F"},
        {sensors[3], "R-T table of 29 points, -40 C to 100 C"},
        {AnalyticalProject(),
         "NTC, Steinhart-Hart A = 0.001009249522, B = 0.0002378405444, C = 2.019202697E-7"},
        {MeasuredProject(), "NTC, Steinhart-Hart fitted to 29 measured pairs"},
    };
    for (const auto& [project, description] : cases) {
        TQuenloxFlow flow(QUENLOX_TEMPLATE_DIR);
        flow.ApplyProject(project);
        EXPECT_EQ(flow.CharacteristicDescription(), description);
    }
}

// The formula page's range labels stay while page 1 is read again unchanged (Back, Next) and
// go when the characteristic changes, though A, B, C stay 0 for these forms.
TEST(FlowProject, RangeCheckInputsFollowTheCharacteristic) {
    const std::vector<TProject> sensors = SensorProjects();
    const struct {
        // A reference is enough here: the sensors vector outlives the array and is not changed,
        // and the temporary from MeasuredProject() lives as long as the array, since brace
        // initialization of an aggregate extends its lifetime.
        const TProject& project;
        std::function<void(TCharacteristicPage&)> change;
    } cases[] = {
        {sensors[0],
         [](TCharacteristicPage& page) { page.CoefficientsGrid.SetCell(1, 1, "1000"); }},
        {sensors[2], [](TCharacteristicPage& page) { page.CoefficientsGrid.SetCell(1, 4, "25"); }},
        {sensors[3], [](TCharacteristicPage& page) { page.DataGrid.SetCell(1, 10, "24000"); }},
        {sensors[4], [](TCharacteristicPage& page) { page.DataGrid.SetCell(0, 2, "30"); }},
        {MeasuredProject(), [](TCharacteristicPage& page) { page.DataGrid.SetCell(1, 10, "24K"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.project.Characteristic.Form));
        TQuenloxFlow flow(QUENLOX_TEMPLATE_DIR);
        flow.ApplyProject(c.project);
        const TRangeCheckInputs applied = RangeCheckInputsOf(flow);
        flow.Characteristic.ReadCharacteristic();
        EXPECT_EQ(RangeCheckInputsOf(flow), applied);
        // Each change alters one input: R0 from 100 to 1000, the reference temperature from 77 to
        // 25, one resistance of the file's data, or the middle temperature of the typed pairs from
        // 25 to 30.
        c.change(flow.Characteristic);
        // Both kinds of edit are reported whatever the form, so one loop serves the coefficient
        // grid and the data grid.
        flow.Characteristic.CoefficientsEdited();
        flow.Characteristic.DataEdited();
        flow.Characteristic.ReadCharacteristic();
        EXPECT_NE(RangeCheckInputsOf(flow), applied);
    }
}

TEST(FlowProject, RtTableBeyondItsEndsIsRefusedInTheResultUnits) {
    TProject project = SensorProjects()[3];
    project.Sweep.Units = TTemperatureUnitsEnum::mFahrenheit;
    // -40 is the same temperature in both units and is exactly the table's lower end, so it is
    // accepted. The upper end, 100 C, is 212 F, which 220 exceeds; the message names this sweep
    // limit and not 212.5, the first step past the table.
    project.Sweep.Min = N("-40");
    project.Sweep.Max = N("220");
    TQuenloxFlow flow(QUENLOX_TEMPLATE_DIR);
    EXPECT_EQ(ErrorMessageOf([&] { flow.ApplyProject(project); }),
              "The temperature 220 F lies above the R-T table, which ends at 212 F: the table is "
              "used as given, not extrapolated");
}

TEST(FlowProject, StagesStopEarlier) {
    // The template directory does not exist, yet both calls below must succeed, as neither stage
    // gets as far as making texts.
    TQuenloxFlow flow("/nonexistent-quenlox");
    TApplyOptions options;
    options.Through = TApplyStage::asCharacteristic;
    flow.ApplyProject(MeasuredProject(), options);
    // The coefficients have been fitted by now, while the empty result grid shows that the sweep
    // has not run.
    EXPECT_NE(flow.Configuration.CoefficientValue(2), 0);
    EXPECT_EQ(flow.Results().RowCount(), 0);

    int checks = 0;
    options.Through = TApplyStage::asSweep;
    // The callback has to run exactly once for one ApplyProject, and it receives the labels the
    // formula page would show.
    options.RangeChecked = [&](const TRangeLabels& labels) {
        ++checks;
        EXPECT_FALSE(labels.WarningRed);
    };
    flow.ApplyProject(AnalyticalProject(), options);
    EXPECT_EQ(checks, 1);
    EXPECT_EQ(flow.Results().RowCount(), 41);
    EXPECT_TRUE(flow.GeneratedTexts().CSource.empty());
}

TEST(FlowProject, TargetErrorChoosesTheStep) {
    // The NTC and start formula whose lookup errors are known: 0.55 at step 10 and 0.23 at
    // step 5 (10 bit, -40..125).
    TProject project = AnalyticalProject();
    project.Formula.Lines = kStartFormulaLines;
    // The step of 1 is what the project states, but with a target error of 0.6 the flow picks its
    // own. Step 10 has an error of 0.55 and is within the target.
    project.Sweep = {N("-40"), N("125"), N("1"), std::nullopt, N("0.6")};
    std::vector<long double> chosen;
    TApplyOptions options;
    options.StepChosen = [&](long double step) { chosen.push_back(step); };
    TQuenloxFlow flow(QUENLOX_TEMPLATE_DIR);
    flow.ApplyProject(project, options);
    EXPECT_EQ(chosen, (std::vector<long double>{10}));
    EXPECT_EQ(flow.Configuration.TemperatureSteps, 10);
    // Steps of 10 from -40 reach 120 with 17 rows, and one more row is needed to cover 125.
    EXPECT_EQ(flow.ResultTable().Count, 18);
    // The chosen step of 10 is a result, not an input: the project read back still equals the one
    // given, with its step of 1 and its target.
    EXPECT_EQ(flow.CurrentProject(), project);

    // A step set afterwards is the user's own: the target no longer holds.
    flow.SetSweepStep(2);
    EXPECT_EQ(flow.CurrentProject().Sweep.MaxError, std::nullopt);
    EXPECT_EQ(flow.CurrentProject().Sweep.Step, N("2"));

    // The error of 0.55 at step 10 is now too large and the 0.23 at step 5 fits, which gives 165 /
    // 5 + 1 = 34 rows.
    project.Sweep.MaxError = N("0.3");
    flow.ApplyProject(project);
    EXPECT_EQ(flow.Configuration.TemperatureSteps, 5);
    EXPECT_EQ(flow.ResultTable().Count, 34);
}

TEST(FlowProject, PageEntriesKeepTheProjectsChoices) {
    TQuenloxFlow flow(QUENLOX_TEMPLATE_DIR);
    flow.ApplyProject(MeasuredProject());  // Celsius data, a Fahrenheit table
    flow.FollowInputUnits();
    // Index 1 is Fahrenheit. The units the project chose for its table stay, although following
    // the Celsius data would have changed them.
    EXPECT_EQ(flow.SweepView().ResultTemperatureUnitsIndex, 1);
    // The proposal keeps the name from the project instead of building one in the given folder.
    EXPECT_EQ(flow.ProposeBaseFileName("/work/"), "gen/NtcTable");
    // Data in other units than the project's: the table follows them again.
    flow.Characteristic.SetInputUnits(TTemperatureUnitsEnum::mFahrenheit);
    // The table is set to Celsius first, so that the Fahrenheit found at the end can only come
    // from following the input units.
    flow.SetResultUnits(TTemperatureUnitsEnum::mCelsius);
    flow.FollowInputUnits();
    EXPECT_EQ(flow.Configuration.ResultTemperatureUnits, TTemperatureUnitsEnum::mFahrenheit);
}

}  // namespace
}  // namespace quenlox
