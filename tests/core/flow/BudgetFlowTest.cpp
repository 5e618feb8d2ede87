// The error budget as the flow runs it: a project's tolerances and the tolerances the shipped
// pull-up preset declares, against the closed forms of a beta thermistor on it; the choice
// of a standard value; the tolerances kept, refused and given back as a project.

#include <gtest/gtest.h>

#include "ErrorMessage.h"
#include "budget/BudgetTestSupport.h"
#include "flow/ChooseValue.h"
#include "flow/Flow.h"

namespace quenlox {
namespace {

using namespace quenlox::testing;

const std::string kPresets = std::string(QUENLOX_TEMPLATE_DIR) + "/../presets";

/// The README's part: a 10 kOhm B3435 NTC on the shipped 4.7 kOhm pull-up, 10 bits, -40 to
/// 125 C in steps of 1.
TProject PullUpProject(TToleranceSettings tolerances) {
    TProject project;
    project.Characteristic.Form = TRepresentationForm::rfBeta;
    project.Characteristic.Beta = {TProjectNumber::Parse("10000"), TProjectNumber::Parse("25"),
                                   TProjectNumber::Parse("3435")};
    const TCircuitPreset preset = FindCircuitPreset(kPresets, "pullup-divider");
    project.Formula.Lines = preset.Lines;
    project.Formula.Preset = preset.Name;
    project.Adc.Bits = 10;
    project.Sweep.Min = TProjectNumber::Parse("-40");
    project.Sweep.Max = TProjectNumber::Parse("125");
    project.Sweep.Step = TProjectNumber::Parse("1");
    project.Tolerance.Settings = std::move(tolerances);
    return project;
}

TErrorBudget BudgetOf(const TProject& project) {
    TQuenloxFlow flow;
    TApplyOptions options;
    options.Through = TApplyStage::asSweep;
    flow.ApplyProject(project, options);
    return flow.ComputeBudget();
}

TEST(BudgetFlow, ThePresetsDeclaredToleranceCountsBesideTheGivenOnes) {
    const std::vector<TSourceCase> cases = SourceCases();
    // r0, b, param_R_PULLUP (declared 1%), offset and self-heating with V_REF = 3.3 V.
    const std::vector<TSourceCase> expected = {cases[0], cases[1], cases[2], cases[4], cases[7]};
    const TErrorBudget budget = BudgetOf(
        PullUpProject({{"dissipation", "1.5"}, {"offset", "2"}, {"b", "1%"}, {"r0", "1%"}}));
    ExpectAgrees(budget, TBetaCase{}, expected);
}

TEST(BudgetFlow, AValueOfZeroRemovesADeclaredTolerance) {
    const TErrorBudget given = BudgetOf(PullUpProject({{"offset", "2"}}));
    EXPECT_EQ(given.Sources, (std::vector<std::string>{"param_R_PULLUP", "offset"}));
    const TErrorBudget removed = BudgetOf(PullUpProject({{"offset", "2"}, {"R_PULLUP", "0"}}));
    EXPECT_EQ(removed.Sources, (std::vector<std::string>{"offset"}));
    const TErrorBudget replaced = BudgetOf(PullUpProject({{"param_r_pullup", "2%"}}));
    ASSERT_EQ(replaced.Sources, (std::vector<std::string>{"param_R_PULLUP"}));
    EXPECT_GT(*replaced.SourceMaxima[0], 1.9 * *given.SourceMaxima[0]);
}

TEST(BudgetFlow, TolerancesAreKeptCheckedAndGivenBack) {
    TQuenloxFlow flow;
    TApplyOptions options;
    options.Through = TApplyStage::asSweep;
    flow.ApplyProject(PullUpProject({{"r0", "1%"}}), options);
    EXPECT_TRUE(flow.BudgetAsked());
    flow.SetTolerance("offset", "2");
    flow.SetTolerance("R0", "2%");
    EXPECT_EQ(ErrorMessageOf([&] { flow.SetTolerance("class", "A"); }),
              "The tolerance class needs a platinum RTD (the Callendar-Van Dusen form)");
    EXPECT_EQ(ErrorMessageOf([&] { flow.SetMaxBudget(-1); }),
              "The budget limit must be a positive number of degrees, not -1");
    flow.SetMaxBudget(2.5L);
    const TProject project = flow.CurrentProject();
    EXPECT_EQ(project.Tolerance.Settings, (TToleranceSettings{{"R0", "2%"}, {"offset", "2"}}));
    ASSERT_TRUE(project.Tolerance.MaxBudget);
    EXPECT_EQ(project.Tolerance.MaxBudget->Text, "2.5");
    flow.SetTolerance("r0", "");
    flow.SetTolerance("offset", "");
    flow.SetMaxBudget(std::nullopt);
    EXPECT_FALSE(flow.BudgetAsked());
    // A project whose tolerance the characteristic refuses is refused whole.
    TProject rtd = PullUpProject({{"b", "1%"}});
    rtd.Characteristic.Form = TRepresentationForm::rfRtd;
    rtd.Characteristic.Rtd.R0 = TProjectNumber::Parse("1000");
    EXPECT_EQ(ErrorMessageOf([&] { flow.ApplyProject(rtd, options); }),
              "The tolerance b needs a thermistor's characteristic: a platinum RTD or a silicon "
              "PTC has no B value");
    EXPECT_EQ(flow.Tolerances().Settings, (TToleranceSettings{}));
}

TEST(BudgetFlow, TheChosenValueReadsBestOfItsSeries) {
    // With tolerances the worst case decides; without, the coarsest resolution.
    for (const bool withTolerances : {true, false}) {
        SCOPED_TRACE(withTolerances ? "worst case" : "resolution");
        const TProject project =
            PullUpProject(withTolerances ? TToleranceSettings{{"r0", "1%"}, {"offset", "2"}}
                                         : TToleranceSettings{});
        const long double chosen =
            ChooseStandardValue(project, {"R_PULLUP", TStandardSeries::ssE12});
        const auto figure = [&](long double value) {
            const TErrorBudget budget = BudgetOf(WithParameterValue(project, "R_PULLUP", value));
            return withTolerances ? *budget.WorstCase : *budget.QuantisationMax;
        };
        const long double best = figure(chosen);
        for (const long double value : StandardValuesAround(TStandardSeries::ssE12, 4700))
            if (value != chosen) {
                EXPECT_LT(best, figure(value)) << value;
            }
    }
    EXPECT_EQ(ErrorMessageOf([] {
                  ChooseStandardValue(PullUpProject({}), {"R_SERIES", TStandardSeries::ssE12});
              }),
              "Unknown parameter 'R_SERIES': the formula declares R_PULLUP, V_REF");
    // V_REF leaves a ratiometric divider's codes as they are: every value ties, and the lowest
    // wins.
    const TProject project = PullUpProject({});
    const long double reference = ParseFormulaParameters(project.Formula.Lines)[1].Value;
    EXPECT_EQ(ChooseStandardValue(project, {"param_V_REF", TStandardSeries::ssE24}),
              StandardValuesAround(TStandardSeries::ssE24, reference).front());
}

}  // namespace
}  // namespace quenlox
