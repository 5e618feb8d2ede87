// Formula parameters as host variables of the evaluator: their values, settings in place of
// the declared ones, and the compile errors of parameters.

#include <gtest/gtest.h>

#include "ErrorMessage.h"
#include "formula/FormulaEvaluator.h"

namespace quenlox {
namespace {

using testing::ErrorMessageOf;
using Lines = std::vector<std::string>;

// The formula reads r_pullup while the declaration says R_PULLUP, so names must match in any case.
// With Rt equal to the pull-up, the quotient is 1/2 and GAIN = 2 makes the result 1.0.
const Lines kDivider = {"' Divider", "' param R_PULLUP = 4.7K ohm \"Pull-up\"",
                        "' param GAIN = 2 - \"Gain\"", "Nadc = GAIN * Rt / (Rt + r_pullup)"};

TEST(FormulaEvaluatorParameters, DeclaredValuesThenSettingsOnTreeAndRegisters) {
    for (bool registers : {true, false}) {
        SCOPED_TRACE(registers ? "step program" : "tree");
        TThermistorConfiguration configuration;
        TFormulaEvaluator evaluator(configuration);
        script::TRunOptions options;
        options.UseRegisterProgram = registers;
        evaluator.SetRunOptions(options);
        evaluator.SetFormulaLines(kDivider);
        EXPECT_DOUBLE_EQ(evaluator.EvaluateFormula(4700, 25), 1.0);
        // The setting replaces the declared 4.7K, so 2 * 10000 / (10000 + 10000) is 1.0. No
        // parameter is called Nothing, and a setting for an undeclared name must be ignored.
        evaluator.SetParameterSettings({{"r_pullup", "10K", 10000}, {"Nothing", "1", 1}});
        EXPECT_DOUBLE_EQ(evaluator.EvaluateFormula(10000, 25), 1.0);
        // A new list replaces the former one as a whole: the pull-up falls back to its declared
        // 4700, and 3 * 4700 / 9400 gives 1.5. Had the 10K stayed, the result would be below 1.
        evaluator.SetParameterSettings({{"GAIN", "3", 3}});
        EXPECT_DOUBLE_EQ(evaluator.EvaluateFormula(4700, 25), 1.5);
        // One run is counted for each of the three evaluations so far, which proves that the
        // loop's two passes really take different ways.
        EXPECT_EQ(evaluator.RunCounts().RegisterRuns, registers ? 3u : 0u);
        // A new text keeps the settings for the names it declares.
        evaluator.SetFormulaLines({"' param gain = 1 - \"g\"", "Nadc = GAIN * Rt"});
        // The text declares 1, but the setting of 3 still applies: 3 * 2 is 6.
        EXPECT_DOUBLE_EQ(evaluator.EvaluateFormula(2, 25), 6.0);
    }
}

TEST(FormulaEvaluatorParameters, CompileErrorsNameTheParameterAndItsPlace) {
    const std::string declaration = "' param R1 = 1K ohm \"Top\"";
    struct TCase {
        Lines lines;
        const char* message;
    };
    const TCase cases[] = {
        {{declaration, "R1 = 5", "Nadc = R1"},
         "R1 is a parameter of the formula and cannot be assigned at 2:1"},
        {{declaration, "Nadc = 1", "  r1 += 1"},
         "R1 is a parameter of the formula and cannot be assigned at 3:3"},
        {{declaration, "IF Rt > 1 THEN", "  R1(2) = 1", "END IF", "Nadc = 1"},
         "R1 is a parameter of the formula and cannot be assigned at 3:3"},
        {{declaration, "FOR R1 = 1 TO 2", "NEXT", "Nadc = 1"},
         "R1 is a parameter of the formula and cannot be assigned at 2:5"},
        {{declaration, "SUB S()", "  R1 = 2", "END SUB", "Nadc = 1"},
         "R1 is a parameter of the formula and cannot be assigned at 3:3"},
        {{"' param Rt = 1 ohm \"x\"", "Nadc = Rt"},
         "Parameter Rt has the name of a variable the formula is given or of a function at 1:9"},
        {{"' param nadcmax = 1 - \"x\"", "Nadc = 1"},
         "Parameter nadcmax has the name of a variable the formula is given or of a function at "
         "1:9"},
        {{"' param b = 1 - \"x\"", "Nadc = 1"},
         "Parameter b has the name of a variable the formula is given or of a function at 1:9"},
        {{"' param Sin = 1 - \"x\"", "Nadc = 1"},
         "Parameter Sin has the name of a variable the formula is given or of a function at 1:9"},
        {{"'", "' param R1 = 1K ohm Top", "Nadc = 1"},
         "Expected the parameter's description in double quotes after its unit at 2:21"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.lines[1]);
        TThermistorConfiguration configuration;
        TFormulaEvaluator evaluator(configuration);
        evaluator.SetFormulaLines(c.lines);
        // The lines are set outside the catching call, so the errors must come from
        // EvaluateFormula and not from SetFormulaLines.
        EXPECT_EQ(ErrorMessageOf([&] { evaluator.EvaluateFormula(1000, 25); }), c.message);
        // Again: the failed formula left no host behind for a parameter it no longer has.
        EXPECT_EQ(ErrorMessageOf([&] { evaluator.EvaluateFormula(1000, 25); }), c.message);
        // The same evaluator must recover once the text is right: R1 is 1000, and 1000 + 5 is
        // 1005.
        evaluator.SetFormulaLines({declaration, "Nadc = R1 + Rt"});
        EXPECT_DOUBLE_EQ(evaluator.EvaluateFormula(5, 25), 1005.0);
    }
}

// The function's own R1 hides the formula's parameter, so assigning to it is allowed. Twice(2)
// gives 4 and the parameter is still 2 afterwards, hence 6; if the assignment reached the
// parameter, the sum would be 8.
TEST(FormulaEvaluatorParameters, ReadingIsFineEverywhere) {
    TThermistorConfiguration configuration;
    TFormulaEvaluator evaluator(configuration);
    evaluator.SetFormulaLines({"' param R1 = 2 ohm \"Top\"", "FUNCTION Twice(R1)", "  R1 = R1 * 2",
                               "  Twice = R1", "END FUNCTION", "Nadc = Twice(R1) + R1"});
    EXPECT_DOUBLE_EQ(evaluator.EvaluateFormula(1, 25), 6.0);
}

}  // namespace
}  // namespace quenlox
