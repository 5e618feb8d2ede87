/*
 * Drives a TQuenloxFlow the way the wizard's pages do and checks the table, labels, generated
 * texts and saved files it leaves behind. The fixture enters three thermistor coefficients and
 * opens the formula page, so a test starts before any sweep; PressNext then runs the sweep and
 * generates the texts. Setters change the stored state, and the texts follow once a Generate call
 * or another sweep comes after them. The failure tests note the state first, provoke an error and
 * compare, since a refused or failed step must leave earlier results in place. Tests that write
 * files do so in a folder the fixture removes afterwards.
 */
#include "flow/Flow.h"

#include <gtest/gtest.h>

#include "ErrorMessage.h"
#include "Files.h"
#include "FlowSteps.h"
#include "TempFolder.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <set>

#include "util/Error.h"

namespace quenlox {
namespace {

using namespace quenlox::testing;

namespace fs = std::filesystem;

/// A flow on the road of the wizard: an NTC characteristic, page 2 entered.
class FlowFixture : public ::testing::Test {
  protected:
    FlowFixture() : flow(QUENLOX_TEMPLATE_DIR) {
        EnterCoefficients(flow, "1.009249522e-3", "2.378405444e-4", "2.019202697e-7");
        EnterFormulaPage(flow);
    }
    void TearDown() override {
        // The folder stays empty in tests that never call TempFolder, and then there is nothing to
        // remove.
        if (!folder.empty())
            fs::remove_all(folder);
    }
    // Returns the path with a closing slash, so tests can append a file name directly. The fixture
    // remembers one folder, so a second call in the same test would leave the first one undeleted.
    std::string TempFolder() {
        folder = quenlox::testing::CreateTestFolder("quenlox-flow-");
        return folder.string() + "/";
    }

    TQuenloxFlow flow;
    fs::path folder;
};

TEST_F(FlowFixture, DefaultRoadProducesTheTableAndTheFourTexts) {
    std::vector<int> progress;
    PressNext(flow, [&](int p) { progress.push_back(p); });
    EXPECT_EQ(flow.Configuration.ElementType, TCType::ctByte);
    EXPECT_EQ(flow.RangeLabels().WarningText, std::string(27, ' '));
    // The sweep runs from -20 to 80 in steps of 5, which makes 100 / 5 + 1 = 21 rows.
    ASSERT_EQ(flow.Results().RowCount(), 21);
    EXPECT_EQ(progress.back(), 95);
    // Cell takes the column first and then the row. Row 0 is the heading, so row 1 holds the first
    // temperature and its code, padded to six characters.
    EXPECT_EQ(flow.Results().Cell(0, 1), "-20.00");
    EXPECT_EQ(flow.Results().Cell(1, 1), "   238");
    EXPECT_NE(flow.CSourceText().find("#include \"ADCLookUpTable.h\"\n"), std::string::npos);
    EXPECT_NE(flow.CHeaderText().find("Part number: PART-NUM\n"), std::string::npos);
    EXPECT_NE(flow.AsmSourceText().find("  DB       238,"), std::string::npos);
    EXPECT_NE(flow.AsmIncludeText().find("EQU        21\n"), std::string::npos);
}

/// The four texts of one state carry one stamp, which follows the inputs and the
/// templates but not the base name, which only the C source shows.
TEST_F(FlowFixture, TheRunStampFollowsTheInputsAndTheTemplates) {
    // The templates are copied because the test later appends to one of them, which must not touch
    // the shared folder.
    const std::string templates = TempFolder();
    for (const char* name : {"ctemplate.h", "ctemplate.c", "asmtemplate.asm", "asmtemplate.inc"})
        fs::copy_file(fs::path(QUENLOX_TEMPLATE_DIR) / name, templates + name);
    flow.SetTemplateFolder(templates);
    PressNext(flow);
    const std::string stamp = flow.RunStamp();
    ASSERT_EQ(stamp.size(), 16u);
    EXPECT_NE(flow.CHeaderText().find("_RUN 0x" + stamp + "\n"), std::string::npos);
    EXPECT_NE(flow.CSourceText().find("_RUN != 0x" + stamp + "\n"), std::string::npos);
    // The assembler texts put a 0 before the stamp: in this notation a hexadecimal number must
    // start with a digit, and the stamp may start with a letter.
    EXPECT_NE(flow.AsmSourceText().find("EQU  0" + stamp + "h\n"), std::string::npos);
    EXPECT_NE(flow.AsmIncludeText().find("EQU  0" + stamp + "h\n"), std::string::npos);

    flow.SetBaseFileName("/elsewhere/probe");
    flow.GenerateCSource();
    EXPECT_EQ(flow.RunStamp(), stamp);
    // The changes pile up: each runs on the state the earlier ones left. The last one sweeps again
    // with the formula set just before it, so the table really differs. No text is regenerated
    // before the first three stamps are read.
    const std::pair<const char*, std::function<void()>> changes[] = {
        {"a template", [&] { std::ofstream(templates + "asmtemplate.inc", std::ios::app) << ";"; }},
        {"the part number", [&] { flow.SetPartNumber("P2"); }},
        {"the formula", [&] { flow.SetFormulaText("NADC = NADCMax * Rt / (Rt + 4700)"); }},
        {"the table", [&] { PressNext(flow); }},
    };
    std::set<std::string> stamps = {stamp};
    for (const auto& [what, change] : changes) {
        change();
        // The insertion succeeds only for a stamp not seen before, so a change that brought back
        // any earlier stamp would fail too, not just one that left the latest stamp alone.
        EXPECT_TRUE(stamps.insert(flow.RunStamp()).second) << what;
    }
}

TEST_F(FlowFixture, SweepViewShowsTheConfiguration) {
    flow.Characteristic.SetInputUnits(TTemperatureUnitsEnum::mFahrenheit);
    flow.SetDecimalSeparator(',');
    flow.SetSweepMin(-2.5);
    // The input units were set on the characteristic itself; this call carries them over to the
    // result units, which the view then shows as index 1.
    flow.FollowInputUnits();
    const TSweepView view = flow.SweepView();
    EXPECT_EQ(view.ResultTemperatureUnitsIndex, 1);
    EXPECT_EQ(view.TempMinText, "-2,5");
    EXPECT_EQ(view.TempStepText, "5");
    EXPECT_EQ(view.ADCMaxText, "NADCMax: 255");
    EXPECT_EQ(flow.ProposeBaseFileName("/work/"), "/work/ADCLookUpTable");
}

TEST_F(FlowFixture, AdcOutsideSixToSixteenBitsIsRefused) {
    // A refused resolution must leave the old one in force, here 8 bits, rather than store a
    // half-applied value.
    EXPECT_EQ(ErrorMessageOf([&] { flow.SetAdc(17, false); }),
              "'adc.bits' must be between 6 and 16");
    EXPECT_EQ(flow.Configuration.ADCBits(), 8);
    flow.SetAdc(12, true);
    // Twelve signed bits span -2^11 to 2^11 - 1, that is -2048 to 2047.
    EXPECT_EQ(flow.SweepView().ADCMaxText, "NADCMax: 2047");
    EXPECT_EQ(flow.RangeLabels().ADCMinText, "NADCMin: -2048");
}

TEST_F(FlowFixture, SettingsRegenerateTheOutputsThatUseThem) {
    PressNext(flow);
    const TGeneratedTexts before = flow.GeneratedTexts();
    flow.SetBaseFileName("D:\\work\\probe.txt");
    flow.GenerateCSource();
    // The folder is cut off at the backslash too, while the name's own extension stays: probe.txt
    // gives probe.txt.h. The header and the assembler source keep their text because just the C
    // source was generated again.
    EXPECT_NE(flow.CSourceText().find("#include \"probe.txt.h\""), std::string::npos);
    EXPECT_EQ(flow.CHeaderText(), before.CHeader);
    EXPECT_EQ(flow.AsmSourceText(), before.AsmSource);
    flow.SetIdentifier("Probe");
    flow.GenerateAll();
    EXPECT_NE(flow.CHeaderText().find("extern Probe_STORAGE const Probe_t Probe[Probe_SIZE];"),
              std::string::npos);
    EXPECT_NE(flow.AsmIncludeText().find("EXTERN  Probe"), std::string::npos);
    EXPECT_NE(flow.CSourceText().find("const Probe_t Probe[Probe_SIZE]"), std::string::npos);
}

TEST_F(FlowFixture, MissingTemplateKeepsThePreviousText) {
    PressNext(flow);
    const TGeneratedTexts before = flow.GeneratedTexts();
    flow.SetTemplateFolder("/nonexistent-quenlox");
    flow.SetPartNumber("NEW");
    // Searching from position 0 and expecting 0 is a prefix test; the rest of the message is left
    // open.
    EXPECT_EQ(ErrorMessageOf([&] {
                  flow.GenerateAll();
              }).rfind("Cannot open file \"/nonexistent-quenlox/ctemplate.h\". ", 0),
              0u);
    // The setter took effect before the failure, so the new part number stays although the texts
    // still show the old one.
    EXPECT_EQ(flow.Configuration.PartNumber, "NEW");
    EXPECT_EQ(flow.CHeaderText(), before.CHeader);
    EXPECT_EQ(flow.CSourceText(), before.CSource);
}

TEST_F(FlowFixture, PeakInTheMiddleWidensTheElementType) {
    // A parabola with equal ends: at -20 and at 80 the fraction is -1 and 1, its square is 1 and
    // the code is 10. At 30 the square is 0 and the code is 1000.
    flow.SetFormulaText("NADC = 10 + 990 * (1 - ((Tk - 30) / 50) * ((Tk - 30) / 50))\n");
    flow.SetAdc(16, false);
    flow.CheckRange();
    EXPECT_EQ(flow.Configuration.ElementType, TCType::ctChar);  // from the ends: 10 and 10
    PressNext(flow);
    // The label still shows the maximum found at the ends, while the element type now follows the
    // peak found by the sweep. Row 11 is the eleventh temperature, -20 + 10 * 5 = 30.
    EXPECT_EQ(flow.RangeLabels().NadcMaxText, "Nadc Max = 10");
    EXPECT_EQ(flow.Configuration.ElementType, TCType::ctInt);
    EXPECT_EQ(flow.Results().Cell(1, 11), "  1000");
    EXPECT_NE(flow.CHeaderText().find("QUENLOX_TYPE_INT "), std::string::npos);
}

TEST_F(FlowFixture, CheckSyntaxRunsOnSampleValuesBeforeAnySweep) {
    EXPECT_EQ(flow.CheckSyntax(), "Formula syntax is correct");
    // This formula parses but has no assignment to NADC, so it is refused with a position. The
    // next one has such an assignment in a branch that no positive resistance reaches, so it fails
    // when it is evaluated on the sample values.
    flow.SetFormulaText("X = 1\n");
    EXPECT_EQ(ErrorMessageOf([&] { flow.CheckSyntax(); }), "NADC is never assigned at 1:1");
    flow.SetFormulaText("IF Rt < 0 THEN Nadc = 1\n");
    EXPECT_EQ(ErrorMessageOf([&] { flow.CheckSyntax(); }),
              "Can't calculate formula, please check it correctness (at 25 \u00B0C, Rt = 10000)");
}

TEST_F(FlowFixture, CheckSyntaxNamesTheSweepsFirstRowInTheResultUnits) {
    // The units must be set before the sweep. Its first row then reads -20 degrees Fahrenheit, and
    // the check takes that row in place of the sample of 25 degrees Celsius and 10000 ohms.
    flow.SetResultUnits(TTemperatureUnitsEnum::mFahrenheit);
    PressNext(flow);
    flow.SetFormulaText("IF Rt < 0 THEN Nadc = 1\n");
    EXPECT_EQ(ErrorMessageOf([&] { flow.CheckSyntax(); })
                  .rfind("Can't calculate formula, please check it correctness (at -20 \u00B0F, "
                         "Rt = ",
                         0),
              0u);
}

TEST_F(FlowFixture, PresetsAndSave) {
    const std::string dir = TempFolder();
    flow.SaveAsPreset(dir + "formula.f");
    // The formula is changed before both NewPreset and LoadPreset; otherwise either could do
    // nothing and the comparison would still hold.
    flow.SetFormulaText("NADC = 1\n");
    flow.NewPreset();
    EXPECT_EQ(flow.FormulaLines(), kStartFormulaLines);
    flow.SetFormulaText("NADC = 1\n");
    flow.LoadPreset(dir + "formula.f");
    EXPECT_EQ(flow.FormulaLines(), kStartFormulaLines);

    PressNext(flow);
    flow.SetBaseFileName(dir + "out");
    flow.GenerateCSource();
    std::string remembered = "unset";
    const TSaveResult saved = flow.SaveGeneratedCode([&](const std::string& f) { remembered = f; });
    // The callback receives the folder of the base name with its closing slash, not the files'
    // names.
    EXPECT_EQ(remembered, dir);
    EXPECT_EQ(saved.Message.rfind("Files:\n " + dir + "out.asm\n", 0), 0u);
    EXPECT_TRUE(fs::exists(dir + "out.inc"));
    flow.SaveResultsTable(dir + "thermistor.csv");
    EXPECT_EQ(fs::file_size(dir + "thermistor.csv"), 21u + 21 * 15);

    flow.SetBaseFileName(dir + "missing/out");
    remembered = "unset";
    EXPECT_THROW(flow.SaveGeneratedCode([&](const std::string& f) { remembered = f; }), Error);
    // The folder is passed on even though the save then throws, unlike a refused name, for which
    // the callback is not called.
    EXPECT_EQ(remembered, dir + "missing/");
}

TEST_F(FlowFixture, SaveRefusesNamesTheGeneratedCodeCannotUse) {
    const std::string dir = TempFolder();
    PressNext(flow);
    // The first two cases break the rules for a C identifier; the last two put a backslash or a
    // line break into the base name, which the C source quotes in its include line.
    const std::pair<std::string, std::string> cases[] = {
        {"", dir + "out"}, {"9lives", dir + "out"}, {"T", dir + "a\\b"}, {"T", dir + "a\nb"}};
    for (const auto& [identifier, base] : cases) {
        flow.SetIdentifier(identifier);
        flow.SetBaseFileName(base);
        std::string remembered = "unset";
        EXPECT_NE(ErrorMessageOf([&] {
                      flow.SaveGeneratedCode([&](const std::string& f) { remembered = f; });
                  }),
                  testing::kNoError)
            << identifier << " " << base;
        // The refusal comes before the callback and before the first write, so the folder must
        // still be empty at the end.
        EXPECT_EQ(remembered, "unset");
    }
    EXPECT_TRUE(fs::is_empty(dir));
}

TEST_F(FlowFixture, SavesNeverWriteOverAnInput) {
    const std::string dir = TempFolder();
    for (const char* name : {"ctemplate.c", "ctemplate.h", "asmtemplate.asm", "asmtemplate.inc"})
        fs::copy_file(fs::path(QUENLOX_TEMPLATE_DIR) / name, dir + name);
    flow.SetTemplateFolder(dir);
    // The preset gets the extension .asm on purpose: once loaded it counts as an input, and the
    // base name "own" would make the generated assembler source land on it.
    flow.SaveAsPreset(dir + "own.asm");
    flow.LoadPreset(dir + "own.asm");
    PressNext(flow);
    const auto filesBefore = fs::directory_iterator(dir);
    const std::size_t countBefore = std::distance(filesBefore, fs::directory_iterator());
    const std::pair<std::string, std::string> cases[] = {{dir + "ctemplate", dir + "ctemplate.c"},
                                                         {dir + "own", dir + "own.asm"}};
    for (const auto& [base, input] : cases) {
        flow.SetBaseFileName(base);
        EXPECT_EQ(ErrorMessageOf([&] { flow.SaveGeneratedCode(); }),
                  "Writing \"" + input + "\" would replace the input file \"" + input +
                      "\": choose another name")
            << base;
    }
    // The extra "./" makes the two paths differ as text although they name one file, so comparing
    // strings would not be enough to catch this.
    EXPECT_EQ(ErrorMessageOf([&] { flow.SaveResultsTable(dir + "./ctemplate.h"); }),
              "Writing \"" + dir + "./ctemplate.h\" would replace the input file \"" + dir +
                  "ctemplate.h\": choose another name");
    // An unchanged count of files shows that the save stopped before writing the siblings that
    // were free, such as own.c.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), countBefore);
    for (const char* name : {"ctemplate.c", "ctemplate.h"})
        EXPECT_EQ(testing::ReadBytes(dir + name),
                  testing::ReadBytes(fs::path(QUENLOX_TEMPLATE_DIR) / name));
    EXPECT_EQ(flow.FormulaLines(), kStartFormulaLines);
    flow.SetBaseFileName(dir + "out");
    EXPECT_NO_THROW(flow.SaveGeneratedCode());
}

TEST_F(FlowFixture, UsersBaseNameIsKeptAcrossPageEntries) {
    const std::string first = flow.ProposeBaseFileName("/work/a/");
    EXPECT_EQ(first, "/work/a/ADCLookUpTable");
    // Handing back the proposal itself does not count as the user's choice; a differing name does,
    // and from then on it is kept whatever the folder.
    flow.SetBaseFileName(first);  // the box shows the proposal
    // Until the user names it, the proposal follows the working folder.
    EXPECT_EQ(flow.ProposeBaseFileName("/work/b/"), "/work/b/ADCLookUpTable");
    flow.SetBaseFileName("/work/b/ADCLookUpTable");
    flow.SetBaseFileName("/work/b/mine");
    EXPECT_EQ(flow.ProposeBaseFileName("/work/c/"), "/work/b/mine");
    EXPECT_EQ(flow.BaseFileName(), "/work/b/mine");
}

TEST_F(FlowFixture, FailedSweepKeepsTheEarlierTableAndResults) {
    flow.RunCodeTableGeneration();
    const int rows = flow.ResultTable().Count;
    const double firstCode = flow.ResultTable().GetValue(0);
    const std::string header = flow.CHeaderText();
    ASSERT_EQ(flow.Results().RowCount(), rows);
    // The formula fails from the fifth row on.
    flow.SetFormulaText("IF Tk > 0 THEN\n  NADC = 1 / 0\nELSE\n  NADC = 5\nEND IF\n");
    // The rows from -20 to 0 take the ELSE branch and succeed; the row at 5 degrees is the first
    // to divide by zero. Five rows are thus already computed when the sweep fails, and none of
    // them may show up in the held table.
    EXPECT_NE(ErrorMessageOf([&] { flow.RunCodeTableGeneration(); }), quenlox::testing::kNoError);
    EXPECT_EQ(flow.ResultTable().Count, rows);
    EXPECT_EQ(flow.Results().RowCount(), rows);
    EXPECT_EQ(flow.CHeaderText(), header);
    flow.SetIdentifier("Again");
    flow.GenerateAll();  // from the earlier table
    EXPECT_NE(flow.CHeaderText().find("Again"), std::string::npos);
    EXPECT_EQ(flow.ResultTable().GetValue(0), firstCode);
}

}  // namespace
}  // namespace quenlox
