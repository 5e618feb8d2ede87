// The flow's formula beyond its text: the picked circuit preset, whether the text changed,
// parameter values from the table and from a project.

#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>

#include "ErrorMessage.h"
#include "flow/Flow.h"

namespace quenlox {
namespace {

using quenlox::testing::ErrorMessageOf;

// The presets are looked up beside the template directory, so these tests depend on the shipped
// preset texts, for instance on pullup-divider having R_PULLUP at 4.7K.
const std::string kPresets = std::string(QUENLOX_TEMPLATE_DIR) + "/../presets";

TProjectNumber N(const char* text) {
    return TProjectNumber::Parse(text);
}

// The sweep starts and ends at 25, so the range check sees a single temperature and CodeMin is
// simply the code at 25 C, which PullUpCode can compute directly.
TProject PullUpProject() {
    TProject project;
    project.Characteristic.Coefficients = {N("1.009249522e-3"), N("2.378405444e-4"),
                                           N("2.019202697e-7")};
    const TCircuitPreset preset = FindCircuitPreset(kPresets, "pullup-divider");
    project.Formula.Lines = preset.Lines;
    project.Formula.Preset = preset.Name;
    project.Adc = {10, false};
    project.Sweep.Min = N("25");
    project.Sweep.Max = N("25");
    project.Sweep.Step = N("1");
    return project;
}

/// The 10 kOhm NTC's code at 25 C on 10 bits behind a pull-up of `pullup` ohms.
double PullUpCode(TQuenloxFlow& flow, double pullup) {
    // With about 10000 ohms at 25 C, a pull-up of 4700 gives 1024 * 10000 / 14700, about 696.6;
    // 2200 gives about 839.3 and 10000 gives 512. The resistance is taken from the flow, so its
    // small deviation from 10000 does not use up the 1e-9 tolerance.
    const double rt = flow.ResistanceAt(25);
    return 1024 * rt / (rt + pullup);
}

TEST(FlowFormula, APickedPresetIsTheFormulaUntilItsTextChanges) {
    TQuenloxFlow flow;
    EXPECT_FALSE(flow.FormulaModified());
    EXPECT_EQ(flow.FormulaPreset(), "");
    flow.SetFormulaLines({"Nadc = 1"});
    EXPECT_TRUE(flow.FormulaModified());

    // X is set while the text declares no parameter; picking a preset has to leave no such earlier
    // value behind.
    flow.SetParameterValue("X", "1");
    flow.PickCircuitPreset(FindCircuitPreset(kPresets, "pulldown-divider"));
    EXPECT_FALSE(flow.FormulaModified());
    EXPECT_EQ(flow.FormulaPreset(), "pulldown-divider");
    EXPECT_TRUE(flow.ParameterSettings().empty());
    EXPECT_EQ(flow.FormulaParameters().at(0).Name, "R_PULLDOWN");

    std::vector<std::string> edited = flow.FormulaLines();
    edited.push_back("' mine");
    flow.SetFormulaLines(edited);
    EXPECT_TRUE(flow.FormulaModified());
    EXPECT_EQ(flow.FormulaPreset(), "");
    // The process id in the name keeps test processes running side by side from sharing the file.
    const std::string saved = (std::filesystem::temp_directory_path() /
                               ("quenlox-flow-formula-" + std::to_string(getpid()) + ".f"))
                                  .string();
    // Saving makes the edited text the new reference, so the modified flag drops without any
    // change to the lines; loading the file then has to return the same lines.
    flow.SaveAsPreset(saved);
    EXPECT_FALSE(flow.FormulaModified());
    flow.LoadPreset(saved);
    EXPECT_FALSE(flow.FormulaModified());
    EXPECT_EQ(flow.FormulaLines(), edited);
    std::filesystem::remove(saved);
    flow.NewPreset();
    EXPECT_FALSE(flow.FormulaModified());
}

TEST(FlowFormula, TableValuesReachTheRangeCheckAndStayThroughTextEdits) {
    TQuenloxFlow flow;
    TApplyOptions options;
    options.Through = TApplyStage::asSweep;
    flow.ApplyProject(PullUpProject(), options);
    EXPECT_NEAR(flow.Thermistor().CodeMin, PullUpCode(flow, 4700), 1e-9);

    // Names match regardless of case, so the second call replaces the first value instead of
    // adding a setting. The decimal comma is stored as a point: 2,2K becomes 2.2K with the value
    // 2200.
    flow.SetParameterValue("r_pullup", "10k");
    flow.SetParameterValue("R_PULLUP", "2,2K");
    ASSERT_EQ(flow.ParameterSettings().size(), 1u);
    EXPECT_EQ(flow.ParameterSettings()[0], (TParameterSetting{"R_PULLUP", "2.2K", 2200}));
    flow.CheckRange();
    EXPECT_NEAR(flow.Thermistor().CodeMin, PullUpCode(flow, 2200), 1e-9);

    EXPECT_EQ(ErrorMessageOf([&] { flow.SetParameterValue("R_PULLUP", "x"); }),
              "'x' is not a resistance: use a number with K or M (4.7K), or the 4K7 form");
    std::vector<std::string> lines = flow.FormulaLines();
    // An added comment changes the text but not the declared parameter, so the table value 2200
    // still applies and the default 4.7K does not return.
    lines.push_back("' a comment");
    flow.SetFormulaLines(lines);
    flow.CheckRange();
    EXPECT_NEAR(flow.Thermistor().CodeMin, PullUpCode(flow, 2200), 1e-9);
}

TEST(FlowFormula, TheProjectCarriesThePresetAndTheValuesOfDeclaredParameters) {
    TQuenloxFlow flow;
    TApplyOptions options;
    options.Through = TApplyStage::asSweep;
    TProject project = PullUpProject();
    project.Formula.Parameters = {{"r_pullup", "10K", 10000}};
    flow.ApplyProject(project, options);
    EXPECT_NEAR(flow.Thermistor().CodeMin, PullUpCode(flow, 10000), 1e-9);
    EXPECT_FALSE(flow.FormulaModified());
    EXPECT_EQ(flow.CurrentProject().Formula, project.Formula);

    // A value for a name the text no longer declares is kept but not given out.
    flow.SetFormulaLines({"' param R1 = 1K ohm \"Top\"", "Nadc = Rt / R1"});
    const TFormulaInput formula = flow.CurrentProject().Formula;
    EXPECT_EQ(formula.Preset, "");
    EXPECT_TRUE(formula.Parameters.empty());
    EXPECT_EQ(flow.ParameterSettings().size(), 1u);

    // This project is refused because its preset declares no R_PULLDOWN. The formula set before
    // must survive, which the first line shows.
    TProject unknown = PullUpProject();
    unknown.Formula.Parameters = {{"R_PULLDOWN", "1", 1}};
    EXPECT_EQ(ErrorMessageOf([&] { flow.ApplyProject(unknown, options); }),
              "Unknown parameter 'R_PULLDOWN': the formula declares R_PULLUP, V_REF");
    EXPECT_EQ(flow.FormulaLines()[0], "' param R1 = 1K ohm \"Top\"");
}

}  // namespace
}  // namespace quenlox
