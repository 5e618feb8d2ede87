/*
 * Tests the formula evaluator: a formula text is set, then EvaluateFormula runs it for one Rt and
 * Tk and returns the value left in Nadc. The evaluator follows the fixture's configuration, so
 * tests change that in place and expect the next call to see it. Compile errors and faults both
 * arrive as exceptions from the evaluation, and MessageOf turns them into texts to compare. Many
 * tests call twice with one text, since the second call reuses what was compiled. The last
 * evaluator tests hold the step program against the tree, which must agree in values and in
 * faults.
 */
#include "formula/FormulaEvaluator.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "util/Error.h"
#include "util/Messages.h"

namespace quenlox {
namespace {

// Only Error is caught; another exception escapes and fails the test. An action that raises
// nothing yields "<no error>", so a missing error shows up as a plain difference of texts.
std::string MessageOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const Error& error) {
        return error.what();
    }
    return "<no error>";
}

class FormulaEvaluatorTest : public ::testing::Test {
  protected:
    FormulaEvaluatorTest() {
        configuration.ADCResolution = 2;  // 8 bits
        configuration.ADCType = 0;
        configuration.SetCoefficientValue(0, 1.1e-3L);
        configuration.SetCoefficientValue(1, 2.2e-4L);
        configuration.SetCoefficientValue(2, 3.3e-7L);
    }
    // The text is set anew at every call, even when it is unchanged. Tests of repeated runs
    // therefore call EvaluateFormula directly after the first time.
    long double Evaluate(const std::string& text, long double Rt = 5000, long double Tk = 25) {
        evaluator.SetFormulaText(text);
        return evaluator.EvaluateFormula(Rt, Tk);
    }

    // Must stay declared before the evaluator, which is constructed from it: members are
    // initialised in the order of their declaration.
    TThermistorConfiguration configuration;
    TFormulaEvaluator evaluator{configuration};
};

TEST_F(FormulaEvaluatorTest, StartFormulaOnAn8BitUnsignedAdcGives127Point5) {
    // No text has been set, so this is the formula a new evaluator begins with.
    EXPECT_EQ(evaluator.FormulaLines(), kStartFormulaLines);
    // Three statements and the empty line that follows the last line end.
    EXPECT_EQ(kStartFormulaLines.size(), 4u);
    // The formula is NADCMax * Rt / (Rt + 5000): 255 * 5000 / 10000 is 127.5, and for Rt = 15000
    // below 255 * 15000 / 20000 is 191.25.
    EXPECT_EQ(evaluator.EvaluateFormula(5000, 25), 127.5L);
    EXPECT_EQ(evaluator.AsCodeFunction()(15000, 0), 191.25L);
}

TEST_F(FormulaEvaluatorTest, ReservedVariablesFollowTheConfigurationAtEveryCall) {
    const std::string text = "Nadc = NADCMin * 1000000 + NADCMax";
    // The factor of a million keeps both limits visible in one number. Unsigned, the minimum is 0
    // and only 255 remains.
    EXPECT_EQ(Evaluate(text), 255);
    configuration.ADCType = 1;
    configuration.ADCResolution = 10;  // 16 bits signed
    EXPECT_EQ(Evaluate(text), -32768.0L * 1000000 + 32767);
    EXPECT_EQ(Evaluate("Nadc = Tk * 10 + Rt"), 5250);
    configuration.SetCoefficientValue(1, 5);
    EXPECT_NEAR(static_cast<double>(Evaluate("Nadc = (A + b) * c")), (1.1e-3 + 5) * 3.3e-7, 1e-18);
}

TEST_F(FormulaEvaluatorTest, InputsAndResultPassAsDoubles) {
    // 0.1L and 0.1 differ where long double is wider than double; equality with the widened double
    // shows that the input was narrowed on its way in.
    EXPECT_EQ(Evaluate("Nadc = Rt", 0.1L), static_cast<long double>(0.1));
    EXPECT_EQ(Evaluate("Nadc = 1 / 3"), static_cast<long double>(1.0 / 3.0));
}

TEST_F(FormulaEvaluatorTest, ConfigurationChangesBetweenCallsOfOneTextTakeEffect) {
    // The text is set once here and stays until the renaming, so each new result can only come
    // from the configuration.
    evaluator.SetFormulaText("Nadc = NADCMax + A * 1e6");
    EXPECT_EQ(evaluator.EvaluateFormula(5000, 25), 255 + 1.1e-3 * 1e6);
    configuration.ADCResolution = 4;  // 10 bits
    EXPECT_EQ(evaluator.EvaluateFormula(5000, 25), 1023 + 1.1e-3 * 1e6);
    configuration.ADCType = 1;
    EXPECT_EQ(evaluator.EvaluateFormula(5000, 25), 511 + 1.1e-3 * 1e6);
    configuration.SetCoefficientValue(0, 2);
    EXPECT_EQ(evaluator.EvaluateFormula(5000, 25), 511 + 2e6);
    // A renamed coefficient: the text no longer knows A, and knows the new name.
    configuration.SetCoefficientName(0, "Gain");
    // The renaming itself raises nothing; the unchanged text fails at its next evaluation.
    EXPECT_EQ(MessageOf([&] { evaluator.EvaluateFormula(5000, 25); }),
              "Unknown identifier A at 1:18");
    evaluator.SetFormulaText("Nadc = NADCMax + Gain");
    // Signed 10 bits reach 511, and the renamed coefficient kept its value of 2.
    EXPECT_EQ(evaluator.EvaluateFormula(5000, 25), 513);
    // A whole configuration assigned over this one brings its names and values.
    TThermistorConfiguration other;
    other.SetCoefficientName(0, "Gain");
    other.SetCoefficientValue(0, 7);
    // The assignment writes into the object the evaluator was built on, so the link holds. The
    // default limit of 255 replaces 511 together with the new name and value.
    configuration = other;
    EXPECT_EQ(evaluator.EvaluateFormula(5000, 25), 255 + 7);
    configuration.SetDefaults();
    EXPECT_EQ(MessageOf([&] { evaluator.EvaluateFormula(5000, 25); }),
              "Unknown identifier Gain at 1:18");
}

TEST_F(FormulaEvaluatorTest, NadcIsReadInAnyCaseAndUnrounded) {
    EXPECT_EQ(Evaluate("nadc = 10.25"), 10.25L);
    EXPECT_EQ(Evaluate("NADC = 2.5"), 2.5L);
    // A string that reads as a number is converted, blanks around it included; "high" in the next
    // test is not.
    EXPECT_EQ(Evaluate("Nadc = \" 42.5 \""), 42.5L);
}

TEST_F(FormulaEvaluatorTest, ErrorsCarryTheirMessages) {
    const std::string cant(msg::kCantCalculateFormula);
    const std::string never = "NADC is never assigned at 1:1";
    // These texts do assign or declare Nadc, so they pass the check for a missing assignment and
    // fail only on the result: with Rt = 5000 the branch for Rt < 0 never runs, and the others
    // leave something that is no number.
    const struct {
        const char* text;
        std::string message;
    } cases[] = {
        {"K = 1", never},
        {"", never},
        {"K = Nadc", never},
        {"IF Rt < 0 THEN Nadc = 1", cant},
        {"Nadc = \"high\"", cant},
        {"Nadc = True", cant},
        {"DIM Nadc(2)", cant},
        {"IF Rt > 1\nNadc = 1\nEND IF", "Expected THEN but found end of line at 1:10"},
        {"Nadc = Rt / (Rt - 5000)", "Division by zero at 1:11"},
        {"Nadc = Foo(Rt)", "Unknown function Foo at 1:8"},
        {"DO\nLOOP\nNadc = 1", std::string(msg::kScriptStepLimit)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MessageOf([&] { Evaluate(c.text); }), c.message) << c.text;
        // The same text again reuses what was compiled and must fail alike.
        EXPECT_EQ(MessageOf([&] { evaluator.EvaluateFormula(5000, 25); }), c.message) << c.text;
    }
}

TEST_F(FormulaEvaluatorTest, ErrorsNameTheirPlaceInTheFileWhileTheTextIsTheFiles) {
    const auto evaluate = [&] { return MessageOf([&] { evaluator.EvaluateFormula(5000, 25); }); };
    evaluator.SetFormulaText("R1 = 1\nNadc = Rt / (R1 - 1)");
    evaluator.SetFormulaOrigin({"fw/ntc.quenlox", 7, 9});
    EXPECT_EQ(evaluate(), "fw/ntc.quenlox:8:11: Division by zero");
    // On the first line the columns follow the text's own start in the file.
    evaluator.SetFormulaText("Nadc = (1");
    // Setting a different text drops the origin, so the place is given within the text again.
    EXPECT_EQ(evaluate(), "Expected ) but found end of line at 1:10");
    evaluator.SetFormulaOrigin({"fw/ntc.quenlox", 7, 9});
    // Column 10 of the text is column 10 + 9 - 1 = 18 of the file.
    EXPECT_EQ(evaluate(), "fw/ntc.quenlox:7:18: Expected ) but found end of line");
    evaluator.SetFormulaText("Nadc = (1");  // the same text again
    EXPECT_EQ(evaluate(), "fw/ntc.quenlox:7:18: Expected ) but found end of line");
    // One more blank already makes it another text: the origin is gone, and the end of line moves
    // to column 11.
    evaluator.SetFormulaText("Nadc = (1 ");
    EXPECT_EQ(evaluate(), "Expected ) but found end of line at 1:11");
}

TEST_F(FormulaEvaluatorTest, SyntaxErrorStopsBeforeAnythingRuns) {
    std::vector<std::string> shown;
    evaluator.SetMessageHandler([&shown](const std::string& text) { shown.push_back(text); });
    // The error is on the second line, yet the message box call on the first must not have run:
    // the whole text is compiled before its first statement executes.
    EXPECT_EQ(MessageOf([&] { Evaluate("ShowMessage(\"ran\")\nNadc = (1"); }),
              "Expected ) but found end of line at 2:10");
    EXPECT_TRUE(shown.empty());
    Evaluate("ShowMessage(\"R=\" & Rt)\nNadc = 1");
    EXPECT_EQ(shown, std::vector<std::string>{"R=5000"});
}

TEST_F(FormulaEvaluatorTest, NothingLeaksFromOneCallIntoTheNext) {
    evaluator.SetFormulaLines(
        {"IF Rt > 1000 THEN kept = 7", "IF Rt > 1000 THEN Nadc = kept ELSE Nadc = kept + 1"});
    EXPECT_EQ(evaluator.EvaluateFormula(5000, 25), 7);
    // With Rt = 10 the first line assigns nothing. A value of 7 left from the call before would
    // give 8 in place of the error.
    EXPECT_EQ(MessageOf([&] { evaluator.EvaluateFormula(10, 25); }),
              "Variable kept has no value at 2:43");
    // An assignment to a reserved variable lasts for its own call only.
    evaluator.SetFormulaLines({"Rt = Rt * 2", "Nadc = Rt"});
    EXPECT_EQ(evaluator.EvaluateFormula(5, 25), 10);
    // A doubled Rt that outlived its call could show here as 20.
    EXPECT_EQ(evaluator.EvaluateFormula(5, 25), 10);
}

TEST_F(FormulaEvaluatorTest, AnEditTakesEffectAtTheNextCall) {
    EXPECT_EQ(Evaluate("Nadc = 1"), 1);
    EXPECT_EQ(Evaluate("Nadc = 2"), 2);
    EXPECT_EQ(MessageOf([&] { Evaluate("Nadc = "); }),
              "Expected expression but found end of line at 1:8");
    // The faulty text remains the current one; the evaluator must not fall back to the last text
    // that compiled.
    EXPECT_EQ(MessageOf([&] { evaluator.EvaluateFormula(1, 1); }),
              "Expected expression but found end of line at 1:8");
    EXPECT_EQ(Evaluate("Nadc = 3"), 3);
}

TEST_F(FormulaEvaluatorTest, RepeatedCallsFollowEveryInputAndFaultOnlyWhereTheyShould) {
    evaluator.SetFormulaLines({"R1 = 5000", "K = Rt/(Rt - R1)", "NADC = NADCMax * K + Tk"});
    // K is 10000 / 5000 = 2, so 255 * 2 + 1 = 511. With Rt = 2500 below, K is -1 and the result
    // -255 + 2 = -253, unharmed by the division fault in between.
    EXPECT_EQ(evaluator.EvaluateFormula(10000, 1), 511);
    EXPECT_EQ(MessageOf([&] { evaluator.EvaluateFormula(5000, 1); }), "Division by zero at 2:7");
    EXPECT_EQ(evaluator.EvaluateFormula(2500, 2), -253);
    configuration.ADCResolution = 0;  // 6 bits
    EXPECT_EQ(evaluator.EvaluateFormula(10000, 0), 126);
    evaluator.SetFormulaLines({"NADC = A * 1e4 + K", "K = 1"});
    // K gets its value only after it is read, and neither the former text's K nor the one this
    // text assigns may fill in.
    EXPECT_EQ(MessageOf([&] { evaluator.EvaluateFormula(1, 1); }),
              "Variable K has no value at 1:18");
    EXPECT_EQ(MessageOf([&] { evaluator.EvaluateFormula(1, 1); }),
              "Variable K has no value at 1:18");
}

TEST_F(FormulaEvaluatorTest, RepeatedCallsThenAnEditBehaveAsCompiledAnew) {
    EXPECT_EQ(evaluator.EvaluateFormula(5000, 25), 127.5L);
    EXPECT_EQ(evaluator.EvaluateFormula(15000, 25), 191.25L);
    EXPECT_EQ(MessageOf([&] { Evaluate("R1 = 5000\nK = Rt/(Rt + R1)"); }),
              "NADC is never assigned at 1:1");
    EXPECT_EQ(MessageOf([&] { Evaluate("Nadc = K\nK = 1"); }), "Variable K has no value at 1:8");
    EXPECT_EQ(Evaluate("K = Rt * 2\nNadc = K"), 10000);
    // An overflow on the reused form reports what a fresh compile reports.
    TFormulaEvaluator fresh(configuration);
    fresh.SetFormulaText("K = Rt * 2\nNadc = K");
    // 1e308 still fits a double but twice that does not, so the fault comes from the
    // multiplication and not from the input.
    const std::string overflow = MessageOf([&] { fresh.EvaluateFormula(1e308, 25); });
    EXPECT_NE(overflow, "<no error>");
    EXPECT_EQ(MessageOf([&] { evaluator.EvaluateFormula(1e308, 25); }), overflow);
    EXPECT_EQ(evaluator.EvaluateFormula(3, 25), 6);
}

TEST_F(FormulaEvaluatorTest, AFaultInAnyStatementIsReportedEvenWhenLaterResultsAreFinite) {
    // Each text faults midway on straight-line code; the tree alone tells the message to
    // expect.
    const char* cases[] = {
        "Big = Rt * 1e4000 * 1e4000\nNadc = 1 / Big",
        "Big = Rt * 1e4000 * 1e4000 - Rt * 1e4000 * 1e4000\nNadc = 0 * Big",
        "Z = Rt - Rt\nQ = Z / Z\nNadc = 1",
        "Q = Rt / 0\nNadc = 1",
    };
    // In the first text 1 / Big would end as a finite 0, so looking at the last result alone would
    // miss the fault. This evaluator never uses the step program and serves as the reference.
    TFormulaEvaluator tree(configuration);
    script::TRunOptions treeOnly;
    treeOnly.UseRegisterProgram = false;
    tree.SetRunOptions(treeOnly);
    for (const char* text : cases) {
        tree.SetFormulaText(text);
        const std::string expected = MessageOf([&] { tree.EvaluateFormula(5000, 25); });
        // Without this check, two evaluators that both miss the fault would agree and pass.
        EXPECT_NE(expected, "<no error>") << text;
        EXPECT_EQ(MessageOf([&] { Evaluate(text); }), expected) << text;
        EXPECT_EQ(MessageOf([&] { evaluator.EvaluateFormula(5000, 25); }), expected) << text;
    }
    // The quotient Z / Z that faulted for zero must work for 4999, on the evaluator that has just
    // failed.
    EXPECT_EQ(Evaluate("Z = Rt - 1\nNadc = Z / Z"), 1);
}

/// The code's bits, or the error's message and position.
std::string Outcome(TFormulaEvaluator& evaluator, long double Rt, long double Tk) {
    try {
        const double code = static_cast<double>(evaluator.EvaluateFormula(Rt, Tk));
        std::uint64_t bits = 0;
        // Comparing bits tells 0 from -0, which compare equal as numbers.
        std::memcpy(&bits, &code, sizeof bits);
        return std::to_string(bits);
    } catch (const Error& error) {
        return std::string(error.what()) + "@" + std::to_string(error.Position().Line) + ":" +
               std::to_string(error.Position().Column);
    }
}

// The step program against the tree alone: every code equal bit for bit, every fault
// with the same message and position.
TEST_F(FormulaEvaluatorTest, StepProgramRunsMatchTheTree) {
    const struct {
        std::vector<std::string> lines;
        bool registers;  ///< must run on the step program
    } formulas[] = {
        {kStartFormulaLines, true},
        {{"Nadc = NADCMax * Rt / (Rt + 5000)"}, true},
        {{"K = Rt / (Rt - 5000)", "Nadc = -K * NADCMax + Tk / 3"}, true},
        {{"Rt = Rt * A / B", "Nadc = Rt - -C + NADCMin"}, true},
        {{"Big = Rt * 1e4000 * 1e4000", "Nadc = 1 / Big"}, true},
        {{"x = 1 / (Tk - 25)", "Nadc = 1 / x"}, true},
        {{"Nadc = Rt * Rt * Rt * Rt * Rt * 1e300"}, true},
        {{"Nadc = (Rt) / Tk"}, true},
        {{"Nadc = (Rt + Tk) * (Rt - Tk) / (A - Tk)"}, true},
        {{"K = Rt + 1", "Nadc = K * K - K / Tk"}, true},
        {{"x = Rt + 1", "y = x * 2", "x = y - Tk", "Nadc = x / y"}, true},
        {{"Nadc = Rt * 2", "z = Nadc + 1", "w = z * Tk"}, true},
        {{"Nadc = Rt", "Nadc = Nadc * Nadc", "Tk = Tk + Rt", "Nadc = Tk * Tk - Nadc"}, true},
        {{"Nadc = -Rt"}, true},
        {{"Nadc = 5"}, true},
        // Each operator with hosts, registers and the last result on either side.
        {{"a = Rt - Tk", "b = Tk / a", "c = a - b", "d = -a", "e = -Tk", "f = b",
          "Nadc = c * d + e / f - Rt * b"},
         true},
        {{"a = Tk + 1", "b = Rt / a", "c = a / b", "d = 2 - a", "e = Rt - d", "f = a * Tk",
          "Nadc = d + c + a * Rt - e / f + (b - Tk) * -b"},
         true},
        // A fault in a result no later result carries (unread, or only a divisor), or
        // carried only through a register read later.
        {{"x = Rt / Tk", "Nadc = Rt + 1"}, true},
        {{"x = Rt * 1e4000 * 1e4000", "y = Rt - 1", "Nadc = y / x * 0.1"}, true},
        {{"x = Rt * 1e4000 * 1e4000", "y = 1 / x", "Nadc = y + x"}, true},
        {{"Nadc = Rt / Tk", "z = Nadc * 0.5"}, true},
        // Constants a double holds exactly (0.25, 5000) and others (3.3, 1e-320, 1e4000).
        {{"a = Rt * 3.3", "b = a / 0.25", "Nadc = b - 1e-320 + 5000 * Tk / 1e4000"}, true},
        {{"Nadc = Rt MOD 7 + Rt / Tk"}, false},
        {{"IF Rt > 5000 THEN Nadc = Rt / (Tk - 25) ELSE Nadc = Tk \\ (Rt - 3)"}, false},
    };
    // The two lists are paired by index, not crossed, and must be equally long. 5000 with 25 hits
    // the zero divisors Rt - 5000 and Tk - 25; the rest bring signed zeros, a denormal and values
    // large enough to overflow.
    const double rt[] = {5000, 0, -0.0, 1e-320, -12.5, 4999.999, 1e300, 3, 1e-3, 7e77};
    const long double tk[] = {25, 0, -273.15L, 1e10L, 25, 1e-300L, 1, 25, -1, 26};
    constexpr std::size_t kPairs = std::size(rt);
    script::TRunOptions treeOnly;
    treeOnly.UseRegisterProgram = false;
    for (const auto& formula : formulas) {
        TFormulaEvaluator tree(configuration);
        tree.SetRunOptions(treeOnly);
        tree.SetFormulaLines(formula.lines);
        // The options are left at their defaults, under which the step program is used wherever
        // the formula allows it.
        TFormulaEvaluator fast(configuration);
        fast.SetFormulaLines(formula.lines);
        std::string expected[kPairs];
        for (std::size_t i = 0; i < kPairs; ++i) {
            expected[i] = Outcome(tree, rt[i], tk[i]);
            EXPECT_EQ(Outcome(fast, rt[i], tk[i]), expected[i]) << formula.lines[0] << " #" << i;
        }
        EXPECT_EQ(tree.RunCounts().RegisterRuns, 0u);
        // Runs that end in a fault count too: all ten pairs must have gone through the step
        // program, or none.
        EXPECT_EQ(fast.RunCounts().RegisterRuns, formula.registers ? kPairs : 0u)
            << formula.lines[0];
    }
}

TEST(SplitFormulaText, SplitsAtEveryLineEnd) {
    // "\r\n" is one line end; taken as two, it would put an empty line between a and b.
    EXPECT_EQ(SplitFormulaText("a\r\nb\rc\nd"), (std::vector<std::string>{"a", "b", "c", "d"}));
    EXPECT_EQ(SplitFormulaText("R1 = 5000\nK = Rt/(Rt + R1)\nNADC = NADCMax * K\n"),
              kStartFormulaLines);
    // An empty text is one empty line, not an empty list.
    EXPECT_EQ(SplitFormulaText(""), std::vector<std::string>{""});
}

}  // namespace
}  // namespace quenlox
