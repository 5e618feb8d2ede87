#include "script/CompiledFormula.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ScriptEngine.h"
#include "script/ScriptRunner.h"
#include "util/Error.h"

namespace quenlox::script {
namespace {

std::shared_ptr<const TCompiledFormula> CompileLines(std::vector<std::string> lines,
                                                     const std::vector<std::string>& hosts) {
    return TCompiledFormula::Compile(
        std::make_shared<const std::vector<std::string>>(std::move(lines)), hosts, &GlobalLibrary(),
        "Nadc");
}

/// Nadc of `formula` from `hosts`, as the formula evaluator takes it or on the tree alone,
/// as text; "<message>@<position>" for an error.
std::string RunFor(const TCompiledFormula& formula, const std::vector<double>& hosts,
                   bool registers) {
    TScriptRunner runner;
    TRunOptions options;
    options.UseRegisterProgram = registers;
    runner.SetOptions(options);
    try {
        return ValueToText(quenlox::testing::EvaluateResult(runner, formula, hosts.data()));
    } catch (const Error& error) {
        return std::string(error.what()) + "@" + PositionText(error.Position());
    }
}

// Formulas compiled for the same host names share one set of them; sets that differ in
// order or spelling must stay apart, and a formula keeps its own set (its tree views the
// names) whatever is compiled after it.
TEST(CompiledFormula, HostNameSetsAreSharedButNeverMixedUp) {
    const std::vector<std::string> lines = {"Nadc = a - 2 * b"};
    const auto first = CompileLines(lines, {"a", "b"});
    const auto swapped = CompileLines(lines, {"b", "a"});
    const auto other = CompileLines({"Nadc = a + c"}, {"A", "b", "c"});
    const auto again = CompileLines(lines, {"a", "b"});
    for (const auto& formula : {first, swapped, other, again}) ASSERT_TRUE(formula->Ok());
    EXPECT_EQ(first->HostNames(), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(swapped->HostNames(), (std::vector<std::string>{"b", "a"}));
    EXPECT_EQ(other->HostNames(), (std::vector<std::string>{"A", "b", "c"}));
    EXPECT_EQ(again->HostNames(), first->HostNames());
    EXPECT_EQ(first->SlotOf("B"), 1);
    EXPECT_EQ(swapped->SlotOf("B"), 0);
    EXPECT_EQ(other->SlotOf("nadc"), 3);
    for (const bool registers : {true, false}) {
        EXPECT_EQ(RunFor(*first, {10, 3}, registers), "4");
        EXPECT_EQ(RunFor(*swapped, {10, 3}, registers), "-17");
        EXPECT_EQ(RunFor(*other, {10, 3, 5}, registers), "15");
        EXPECT_EQ(RunFor(*again, {10, 3}, registers), "4");
    }
}

// More host names and script variables than the name tables hold in place, and more
// tokens than the lexer keeps ready: every name still finds its slot, in any case, and an
// error at the end of the text has its place.
TEST(CompiledFormula, ManyNamesAndLongTextsResolveLikeShortOnes) {
    constexpr int kNames = 60;
    std::vector<std::string> hosts;
    for (int i = 0; i < kNames; ++i) hosts.push_back("h" + std::to_string(i));
    std::string ones;
    for (int i = 0; i < 40; ++i) ones += " + 1";
    std::vector<std::string> lines = {"v0 = H0 + 1"};
    for (int i = 1; i < kNames; ++i)
        lines.push_back("v" + std::to_string(i) + " = V" + std::to_string(i - 1) + " + h" +
                        std::to_string(i) + ones + " - 40");
    lines.push_back("Nadc = v" + std::to_string(kNames - 1));
    std::vector<double> values;
    for (int i = 0; i < kNames; ++i) values.push_back(i);
    const auto formula = CompileLines(lines, hosts);
    ASSERT_TRUE(formula->Ok()) << formula->ErrorMessage();
    ASSERT_NE(formula->Registers(), nullptr);
    EXPECT_EQ(formula->SlotOf("H59"), 59);
    EXPECT_EQ(formula->SlotOf("V0"), kNames);
    EXPECT_EQ(formula->SlotOf("nadc"), 2 * kNames);
    // 1 + (1 + 2 + ... + 59).
    const std::string expected = std::to_string(1 + kNames * (kNames - 1) / 2);
    EXPECT_EQ(RunFor(*formula, values, true), expected);
    EXPECT_EQ(RunFor(*formula, values, false), expected);

    lines.push_back("Nadc = (v1 +");
    const auto broken = CompileLines(lines, hosts);
    ASSERT_FALSE(broken->Ok());
    EXPECT_EQ(broken->ErrorMessage(), "Expected expression but found end of line");
    EXPECT_EQ(PositionText(broken->ErrorPosition()), std::to_string(kNames + 2) + ":13");
}

// The step program takes straight-line arithmetic that assigns the result; for anything
// else the builder says why not, and the formula runs on the tree alone with the same
// outcome.
TEST(CompiledFormula, TheStepProgramTakesStraightArithmeticAndSaysWhyNotOtherwise) {
    using R = TRegisterRefusal;
    const struct {
        std::vector<std::string> lines;
        R refusal;
        std::string outcome;
    } cases[] = {
        {{"R1 = 5", "K = a / (a + R1)", "Nadc = b * K"}, R::rrNone, "2"},
        {{"x = -a", "a = x * x", "Nadc = a - 1 / b"}, R::rrNone, "99.6666666666667"},
        {{"Nadc = (a - 10) / (b - 3)"}, R::rrNone, "Division by zero at 1:17@1:17"},
        {{"FUNCTION F(v)", "F = v", "END FUNCTION", "Nadc = a"}, R::rrRoutines, "10"},
        {{"IF a > 1 THEN Nadc = 1 ELSE Nadc = 2"}, R::rrStatement, "1"},
        {{"Nadc = a", "Nadc += 1"}, R::rrStatement, "11"},
        {{"DIM v(1)", "v(0) = a", "Nadc = v(0)"}, R::rrStatement, "10"},
        {{"ShowMessage a", "Nadc = a"}, R::rrStatement, "10"},
        {{"Nadc = Abs(a)"}, R::rrExpression, "10"},
        {{"Nadc = a MOD 4"}, R::rrExpression, "2"},
        {{"Nadc = a \\ 4 + 1"}, R::rrExpression, "3"},
        {{"Nadc = a > b"}, R::rrExpression, "True"},
        {{"Nadc = NOT a"}, R::rrExpression, "-11"},
        {{"Nadc = \"1\""}, R::rrExpression, "1"},
        {{"Nadc = later", "later = 1"},
         R::rrUnassignedRead,
         "Variable later has no value at 1:8@1:8"},
        {{"k = a * 2"}, R::rrNoResult, ""},
        {{"IF a = 0 THEN Nadc = 1", "k = a"}, R::rrStatement, ""},
    };
    for (const auto& c : cases) {
        const auto formula = CompileLines(c.lines, {"a", "b"});
        ASSERT_TRUE(formula->Ok()) << c.lines[0];
        EXPECT_EQ(RegisterRefusalName(formula->RegisterRefusal()), RegisterRefusalName(c.refusal))
            << c.lines[0];
        EXPECT_EQ(formula->Registers() != nullptr, c.refusal == R::rrNone) << c.lines[0];
        EXPECT_EQ(RunFor(*formula, {10, 3}, true), c.outcome) << c.lines[0];
        EXPECT_EQ(RunFor(*formula, {10, 3}, false), c.outcome) << c.lines[0];
    }
}

}  // namespace
}  // namespace quenlox::script
