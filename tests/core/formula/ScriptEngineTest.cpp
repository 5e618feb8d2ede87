/*
 * Runs short programs of the script dialect and compares the variable Nadc, or the error with its
 * position, with an expected text. The dialect tables go through RunScript, which compiles and
 * executes on an engine of its own; later tests drive the compiled formula, its runner and the
 * formula evaluator directly. Straight-line number formulas can run as a register program or on
 * the tree, and several tests take both ways and require the same outcome. The rest covers the
 * locale, messages, cancelling, the limits on work, depth, memory and text, and script files that
 * state their own outcome.
 */
#include "ScriptEngine.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "ErrorMessage.h"
#include "formula/FormulaEvaluator.h"
#include "script/CompiledFormula.h"
#include "script/Limits.h"
#include "script/ScriptRunner.h"
#include "util/Error.h"
#include "util/Messages.h"
#include "util/StopToken.h"

namespace quenlox::script {
namespace {

using quenlox::testing::TScriptEngine;

/// Runs `text` with the host variables x = 7 and txt = "ab"; gives Nadc as text
/// ("<null>" when unset) or "error: <message>" / "syntax: <message> at <position>".
std::string RunScript(const std::string& text) {
    // A new engine for every call, so no variable or compiled text carries over from one case to
    // the next.
    TScriptEngine engine;
    engine.SetLines(SplitFormulaText(text));
    engine.SetLibrary(&GlobalLibrary());
    engine.AddVariable("x", TValue::Number(7));
    engine.AddVariable("txt", TValue::String("ab"));
    // Compile reports failure by its return value and keeps message and position apart, so they
    // are joined here. A run-time Error already has its position in what().
    if (!engine.Compile())
        return "syntax: " + engine.ErrorMessage() + " at " + engine.ErrorPosition();
    try {
        engine.Execute();
    } catch (const Error& error) {
        return std::string("error: ") + error.what();
    }
    const TValue nadc = engine.GetVariable("Nadc");
    return nadc.IsNull() ? "<null>" : ValueToText(nadc);
}

// One program and its outcome. Positions are 1-based line:column. Something missing at the end of
// a line is reported one column past it: "IF x > 1" has 8 characters, so the missing THEN is at
// 1:9. A block left open is reported on the line after the last, and a trailing newline opens one
// more line: "SUB S\nNadc = 1\n" ends at 4:1.
struct TCase {
    const char* Text;
    const char* Expected;
};

class DialectCases : public ::testing::TestWithParam<TCase> {};

TEST_P(DialectCases, GiveTheExpectedNadc) {
    // The script text is added to a failure, since the generated test name holds only an index.
    EXPECT_EQ(RunScript(GetParam().Text), GetParam().Expected) << GetParam().Text;
}

// Operator levels, lowest first: comparisons; + - & OR XOR; * / \ MOD AND; NOT; parentheses.
INSTANTIATE_TEST_SUITE_P(
    OperatorLevels, DialectCases,
    ::testing::Values(
        TCase{"Nadc = 1 + 2 * 3", "7"}, TCase{"Nadc = (1 + 2) * 3", "9"},
        TCase{"Nadc = 10 - 4 - 3", "3"}, TCase{"Nadc = 2 * 3 / 4", "1.5"},
        TCase{"Nadc = 1 + 2 = 3", "True"}, TCase{"Nadc = 1 < 2 = True", "True"},
        TCase{"Nadc = 6 OR 1 AND 3", "7"},  // AND before OR
        TCase{"Nadc = 12 XOR 10", "6"}, TCase{"Nadc = NOT 0", "-1"},
        TCase{"Nadc = NOT 1 = 2", "False"},  // (NOT 1) = 2 -> -2 = 2
        TCase{"Nadc = NOT (1 = 2)", "True"},
        TCase{"Nadc = -5 AND 3", "-1"},  // leading minus takes the first term: -(5 AND 3)
        TCase{"Nadc = 3 * -2", "-6"}, TCase{"Nadc = 2 - -3", "5"}, TCase{"Nadc = -x + 10", "3"},
        TCase{"Nadc = -2 * -3", "6"}, TCase{"Nadc = 1 + 2 & 3", "33"},  // same level, left to right
        TCase{"Nadc = True AND NOT False", "True"}, TCase{"Nadc = (1 < 2) XOR (2 < 3)", "False"},
        TCase{"Nadc = 2.5 AND 7", "2"}));  // bitwise after rounding ties to even

INSTANTIATE_TEST_SUITE_P(
    Arithmetic, DialectCases,
    ::testing::Values(TCase{"Nadc = 7 \\ 2", "3"}, TCase{"Nadc = -7 \\ 2", "-3"},
                      TCase{"Nadc = 7.6 \\ 2", "4"},  // operands rounded first
                      TCase{"Nadc = -7 MOD 3", "-1"}, TCase{"Nadc = 7 MOD -3", "1"},
                      TCase{"Nadc = 0x1F + 0XfF", "286"}, TCase{"Nadc = 1.5e-3 * 1E3", "1.5"},
                      TCase{"Nadc = .5 + 5.", "5.5"}, TCase{"Nadc = 1 / 3 * 3", "1"},
                      TCase{"Nadc = Round(2.5) + Round(3.5) + Round(-2.5)", "4"},
                      TCase{"Nadc = Trunc(-2.7) + Int(2.7)", "0"},
                      TCase{"Nadc = Frac(-1.25)", "-0.25"}, TCase{"Nadc = Pi - Pi()", "0"},
                      TCase{"Nadc = Round(Sqrt(16) + Abs(-1) + Exp(0) + Ln(1) + Sin(0) + Cos(0) + "
                            "Tan(0) + ArcTan(0))",
                            "7"},
                      TCase{"Nadc = \"12.5\"", "12.5"}));

// Array bounds are inclusive from 0, so DIM a(2) has three elements. A FOR variable ends one step
// past the limit: 1 TO 3 leaves 4. A one-line IF owns the rest of its line, so in the x = 8 case
// the ELSE branch runs both statements, 9 + 1 = 10, and an ELSE belongs to the nearest IF.
// Declared variables start at 0, an empty string or False. A SELECT without a matching CASE
// changes nothing.
INSTANTIATE_TEST_SUITE_P(
    Statements, DialectCases,
    ::testing::Values(
        TCase{"a = 1: b = 2: Nadc = a + b", "3"},
        TCase{"Nadc = 1 ' comment\nREM all of this\nNadc = Nadc + 1 : REM more", "2"},
        TCase{"Nadc = 5\nNadc += 3\nNadc -= 1\nNadc *= 4\nNadc /= 7", "4"},
        TCase{"DIM n AS Integer\nNadc = n", "0"},
        TCase{"DIM t AS String, b AS Boolean\nNadc = t & b", "False"},
        TCase{"DIM v = 3 * 2\nNadc = v", "6"},
        TCase{"DIM a(2)\na(0) = 1: a(1) = 10: a(2) = 100\nNadc = a(0) + a(1) + a(2)", "111"},
        TCase{"DIM m(1, 2) AS Integer\nm(1, 2) = 5\nNadc = m(1, 2) + m(0, 0)", "5"},
        TCase{"IF x > 5 THEN\nNadc = 1\nELSEIF x > 2 THEN\nNadc = 2\nELSE\nNadc = 3\nEND IF", "1"},
        TCase{"IF x > 50 THEN\nNadc = 1\nELSEIF x > 2 THEN\nNadc = 2\nELSE\nNadc = 3\nEND IF", "2"},
        TCase{"IF x > 50 THEN\nNadc = 1\nELSE\nNadc = 3\nEND IF", "3"},
        TCase{"IF x = 7 THEN Nadc = 1: Nadc = Nadc + 1 ELSE Nadc = 9", "2"},
        TCase{"IF x = 8 THEN Nadc = 1 ELSE Nadc = 9: Nadc = Nadc + 1", "10"},
        TCase{"IF x = 7 THEN IF x > 8 THEN Nadc = 1 ELSE Nadc = 2", "2"},
        TCase{"Nadc = 0\nFOR i = 1 TO 5\nNadc += i\nNEXT", "15"},
        TCase{"Nadc = 0\nFOR i = 1 TO 10 STEP 3: Nadc += i: NEXT i", "22"},
        TCase{"Nadc = 0\nFOR i = 5 TO 1 STEP -2: Nadc = Nadc * 10 + i: NEXT", "531"},
        TCase{"Nadc = 0\nFOR i = 5 TO 1: Nadc = 1: NEXT", "0"},
        TCase{"FOR i = 1 TO 3: NEXT: Nadc = i", "4"},
        TCase{"Nadc = 0\nFOR i = 1 TO 3\nFOR j = 1 TO 3\nNadc += 1\nNEXT j\nNEXT i", "9"},
        TCase{"n = 0\nWHILE n < 4\nn += 1\nWEND\nNadc = n", "4"},
        TCase{"n = 0\nWHILE n < 4: n += 1: END WHILE\nNadc = n", "4"},
        TCase{"n = 0\nDO WHILE n < 3: n += 1: LOOP\nNadc = n", "3"},
        TCase{"n = 0\nDO UNTIL n >= 3: n += 1: LOOP\nNadc = n", "3"},
        TCase{"n = 10\nDO: n += 1: LOOP WHILE n < 3\nNadc = n", "11"},
        TCase{"n = 10\nDO: n += 1: LOOP UNTIL n > 12\nNadc = n", "13"},
        TCase{"SELECT CASE x\nCASE 1, 7\nNadc = 1\nCASE ELSE\nNadc = 2\nEND SELECT", "1"},
        TCase{"SELECT CASE x\nCASE 1 TO 6\nNadc = 1\nCASE 7 TO 9\nNadc = 2\nEND SELECT", "2"},
        TCase{"SELECT CASE x\nCASE IS < 7\nNadc = 1\nCASE IS >= 7\nNadc = 2\nEND SELECT", "2"},
        TCase{"SELECT CASE txt\nCASE \"a\"\nNadc = 1\nCASE \"ab\"\nNadc = 2\nEND SELECT", "2"},
        TCase{"Nadc = 3\nSELECT CASE x\nCASE 1\nNadc = 1\nEND SELECT", "3"}));

// Leaving a loop early keeps the variable at its current value, 4, where a finished loop would
// have stepped past its limit. A one-line IF takes the statements after it up to the end of the
// line or the word that closes the loop, so the CONTINUE cases need a line break before the
// statement to be skipped. The first of them adds 1 + 3 + 5 = 9.
INSTANTIATE_TEST_SUITE_P(
    LoopExits, DialectCases,
    ::testing::Values(
        TCase{"FOR i = 1 TO 10\nIF i = 4 THEN EXIT FOR\nNEXT\nNadc = i", "4"},
        TCase{"FOR i = 1 TO 10: IF i = 4 THEN EXIT: NEXT: Nadc = i", "4"},
        TCase{"FOR i = 1 TO 10: IF i = 4 THEN BREAK: NEXT: Nadc = i", "4"},
        TCase{"n = 0: DO: n += 1: IF n = 5 THEN EXIT DO: LOOP: Nadc = n", "5"},
        TCase{"n = 0: WHILE True: n += 1: IF n = 6 THEN EXIT WHILE: WEND: Nadc = n", "6"},
        TCase{"Nadc = 0: FOR i = 1 TO 5: IF i MOD 2 = 0 THEN CONTINUE\nNadc += i: NEXT", "9"},
        TCase{"n = 0: c = 0: WHILE n < 5: n += 1: IF n < 3 THEN CONTINUE\nc += 1: WEND: Nadc = c",
              "3"},
        TCase{
            "n = 0: c = 0: DO: n += 1: IF n = 2 THEN CONTINUE\nc += 1: LOOP UNTIL n = 4: Nadc = c",
            "3"},
        // EXIT FOR leaves the FOR from inside an inner WHILE; BREAK only the inner loop.
        TCase{"FOR i = 1 TO 9: WHILE True: EXIT FOR: WEND: NEXT: Nadc = i", "1"},
        TCase{"c = 0: FOR i = 1 TO 3: DO: BREAK: LOOP: c += 1: NEXT: Nadc = c", "3"}));

// A function gives its result through RETURN or by assignment to its own name, and may be called
// above its definition. EXIT FUNCTION keeps what was assigned so far: F(1) = 1 and F(0) = 2 add up
// to 3. Locals start anew in each call, so Sum(4) + Sum(3) is 10 + 6 = 16. After the trailing
// comma in "add 5, " another argument is required, and the blank behind it counts, which puts the
// error at column 8.
INSTANTIATE_TEST_SUITE_P(
    Routines, DialectCases,
    ::testing::Values(
        TCase{"FUNCTION Twice(v)\nTwice = 2 * v\nEND FUNCTION\nNadc = Twice(x)", "14"},
        TCase{
            "Nadc = Later(1, 2)\nFUNCTION Later(a1, a2) AS Real\nRETURN a1 * 10 + a2\nEND FUNCTION",
            "12"},
        TCase{"total = 0\nSUB Add(v)\ntotal = total + v\nEND SUB\nAdd(3)\nAdd 4\nadd 5, \nNadc = "
              "total",
              "syntax: Expected expression but found end of line at 7:8"},
        TCase{"total = 0\nSUB Add(v, w)\ntotal = total + v * w\nEND SUB\nAdd(3, 1)\nAdd 4, 2\nNadc "
              "= total",
              "11"},
        TCase{"SUB Early(v)\nIF v > 0 THEN EXIT SUB\nNadc = 99\nEND SUB\nNadc = 1\nEarly 1", "1"},
        TCase{"FUNCTION F(v)\nF = 1\nIF v > 0 THEN EXIT FUNCTION\nF = 2\nEND FUNCTION\nNadc = F(1) "
              "+ F(0)",
              "3"},
        TCase{"FUNCTION Fib(n)\nIF n < 2 THEN RETURN n\nRETURN Fib(n - 1) + Fib(n - 2)\nEND "
              "FUNCTION\nNadc = Fib(15)",
              "610"},
        // A name first assigned in a routine is its local; a script variable is shared.
        TCase{"SUB S\nlocalOnly = 5\nshared = 6\nEND SUB\nshared = 1\nS\nNadc = shared", "6"},
        TCase{"SUB S\nlocalOnly = 5\nEND SUB\nS\nNadc = localOnly",
              "error: Unknown identifier localOnly at 5:8"},
        TCase{"FUNCTION Depth(n)\nIF n = 0 THEN RETURN 0\nRETURN 1 + Depth(n - 1)\nEND "
              "FUNCTION\nNadc = Depth(1000)",
              "1000"},
        TCase{"FUNCTION Sum(n)\nDIM acc AS Integer\nFOR k = 1 TO n: acc += k: NEXT\nSum = acc\nEND "
              "FUNCTION\nNadc = Sum(4) + Sum(3)",
              "16"}));

// Names, keywords, types and library functions all ignore case. The Pi case adds 2 + 3 + Pi and
// also fixes the number of digits in the text form at 15.
INSTANTIATE_TEST_SUITE_P(
    CaseInsensitivity, DialectCases,
    ::testing::Values(TCase{"nadc = X * 2", "14"}, TCase{"NaDc = 1\nnAdC += 1", "2"},
                      TCase{"if x = 7 then nadc = 1 else nadc = 2", "1"},
                      TCase{"For I = 1 To 3: Next i: Nadc = i", "4"},
                      TCase{"function twice(v)\ntwice = 2 * v\nend function\nNadc = TWICE(2)", "4"},
                      TCase{"Nadc = ROUND(2.4) + round(2.6) + pI", "8.14159265358979"},
                      TCase{"dim n as INTEGER\nNadc = n", "0"}));

// String positions start at 1: Pos gives 3 for "ll" in "hello" and 0 for no match, so the first
// sum is 5 + 3 + 0. Copy treats a start of 0 like 1 and gives an empty text beyond the end. In the
// long Format case "ab" doubled 12 times has 8192 characters, and two of them with the bar make
// 16385. Now - Date - Time is 0 only if the three calls agree on one moment.
INSTANTIATE_TEST_SUITE_P(
    Library, DialectCases,
    ::testing::Values(
        TCase{"Nadc = Length(\"hello\") + Pos(\"ll\", \"hello\") + Pos(\"z\", \"hello\")", "8"},
        TCase{"Nadc = Copy(\"thermistor\", 3, 4) & \"|\" & Copy(\"abc\", 0, 2) & \"|\" & "
              "Copy(\"abc\", 5, 1)",
              "ermi|ab|"},
        TCase{"Nadc = UpperCase(\"aBc\") & LowerCase(\"DeF\") & \"[\" & Trim(\"  x y \") & \"]\"",
              "ABCdef[x y]"},
        TCase{"Nadc = IntToStr(2.5) & \",\" & FloatToStr(0.1) & \",\" & StrToInt(\"-42\") & \",\" "
              "& StrToInt(\"0x10\")",
              "2,0.1,-42,16"},
        TCase{"Nadc = StrToFloat(\" 1.5e2 \") + 1", "151"},
        TCase{"Nadc = Format(\"%d|%5.2f|%-4s|%x|%%|%.3e\", 42, Pi, \"ab\", 255, 12345)",
              "42| 3.14|ab  |ff|%|1.234e+04"},
        TCase{"big = \"ab\"\nFOR k = 1 TO 12: big = big & big: NEXT\n"
              "Nadc = Length(Format(\"%s|%s\", big, big)) & Format(\"%.3s|%5s\", big, \"z\")",
              "16385aba|    z"},
        TCase{"Nadc = Now - Date - Time", "0"},
        TCase{"Nadc = (Date > 45000) AND (Time >= 0) AND (Time < 1)", "True"},
        TCase{"Nadc = \"a\"\"b\" + txt", "a\"bab"}, TCase{"Nadc = \"abc\" < \"abd\"", "True"}));

// Run-time and compile errors: each names what failed, and compile errors where.
INSTANTIATE_TEST_SUITE_P(
    Errors, DialectCases,
    ::testing::Values(
        TCase{"IF x > 1\nNadc = 1\nEND IF", "syntax: Expected THEN but found end of line at 1:9"},
        TCase{"Nadc = 1\n\nIF x > 1 THEN\nNadc = 2",
              "syntax: Expected END IF (to close IF at line 3) but found end of text at 5:1"},
        TCase{"FOR i = 1 TO 3\nNadc = i\nWEND",
              "syntax: Expected NEXT (to close FOR at line 1) but found 'WEND' at 3:1"},
        TCase{"WHILE True\nNadc = 1",
              "syntax: Expected WEND (to close WHILE at line 1) but found end of text at 3:1"},
        TCase{"DO\nNadc = 1",
              "syntax: Expected LOOP (to close DO at line 1) but found end of text at 3:1"},
        TCase{
            "SELECT CASE x\nCASE 1\nNadc = 1",
            "syntax: Expected END SELECT (to close SELECT at line 1) but found end of text at 4:1"},
        TCase{"SUB S\nNadc = 1\n",
              "syntax: Expected END SUB (to close SUB at line 1) but found end of text at 4:1"},
        TCase{"FOR i = 1 TO 3: NEXT j", "syntax: NEXT j does not match FOR i at 1:22"},
        TCase{"Nadc = (1 + 2", "syntax: Expected ) but found end of line at 1:14"},
        TCase{"Nadc = 1 +", "syntax: Expected expression but found end of line at 1:11"},
        TCase{"Nadc = 1 2", "syntax: Expected end of statement but found '2' at 1:10"},
        TCase{"Nadc = \"open", "syntax: Unterminated string at 1:8"},
        TCase{"Nadc = 1 # 2", "syntax: Unexpected character '#' at 1:10"},
        TCase{"Nadc = 1 \x01", "syntax: Unexpected character '\\x01' at 1:10"},
        TCase{"Nadc = \xC3\xA9", "syntax: Unexpected character '\\xC3' at 1:8"},
        TCase{"Nadc = (1 \"\xC3\xA9\"", "syntax: Expected ) but found '\"\\xC3\\xA9\"' at 1:11"},
        TCase{"Nadc = (1 \"yyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyy\"",
              "syntax: Expected ) but found '\"yyyyyyyyyyyyyyyyyyyyyyyyyyyyyyy...' at 1:11"},
        TCase{"Nadc = 12abc", "syntax: Invalid number 12abc at 1:8"},
        TCase{"Nadc = 0x", "syntax: Invalid number 0x at 1:8"},
        TCase{"Nadc = 1e+", "syntax: Invalid number 1e+ at 1:8"},
        TCase{"NEXT", "syntax: Unexpected NEXT at 1:1"},
        TCase{"EXIT FOR", "syntax: EXIT FOR outside a FOR loop at 1:9"},
        TCase{"WHILE True: EXIT DO: WEND", "syntax: EXIT DO outside a DO loop at 1:20"},
        TCase{"BREAK", "syntax: BREAK outside a loop at 1:6"},
        TCase{"RETURN 1", "syntax: RETURN outside a SUB or FUNCTION at 1:8"},
        TCase{"EXIT SUB", "syntax: EXIT SUB outside a SUB at 1:9"},
        TCase{"DIM q AS Float", "syntax: Unknown type Float at 1:10"},
        TCase{"DIM q: DIM q", "syntax: Duplicate declaration of q at 1:12"},
        TCase{"DIM X", "syntax: Duplicate declaration of X at 1:5"},
        TCase{"SUB S\nEND SUB\nSUB s\nEND SUB", "syntax: Duplicate declaration of s at 3:1"},
        TCase{"IF x > 1 THEN\nSUB S\nEND SUB\nEND IF", "syntax: Unexpected SUB at 2:1"},
        TCase{"Nadc = 1 / 0", "error: Division by zero at 1:10"},
        TCase{"Nadc = 1 \\ 0.4", "error: Division by zero at 1:10"},
        TCase{"Nadc = 1 MOD 0", "error: Division by zero at 1:10"},
        TCase{"Nadc = Foo(1)", "error: Unknown function Foo at 1:8"},
        TCase{"Nadc = Undefined + 1", "error: Unknown identifier Undefined at 1:8"},
        TCase{"Nadc = later\nlater = 1", "error: Variable later has no value at 1:8"},
        TCase{"Nadc = txt + 1", "error: Type mismatch at 1:12"},
        TCase{"Nadc = txt & 1 + 1", "error: Type mismatch at 1:16"},
        TCase{"IF txt THEN Nadc = 1", "error: Type mismatch at 1:4"},
        TCase{"Nadc = True + 1", "error: Type mismatch at 1:13"},
        TCase{"FOR i = 1 TO 5 STEP 0: NEXT", "error: FOR step is zero at 1:21"},
        TCase{"DIM a(3)\nNadc = a(4)", "error: Index out of range for a at 2:8"},
        TCase{"DIM a(3)\nNadc = a(1)", "error: Variable a has no value at 2:8"},
        TCase{"DIM a(3)\nNadc = a", "error: Array a needs an index at 2:8"},
        TCase{"DIM a(-1)", "error: Invalid array size at 1:7"},
        TCase{"DIM a(100000, 100000)", "error: Invalid array size at 1:15"},
        TCase{"q = 1\nNadc = q(2)", "error: q is not an array at 2:8"},
        TCase{"SUB S(a1)\nEND SUB\nS 1, 2", "error: Wrong number of arguments for S at 3:1"},
        TCase{"Nadc = Round(1, 2)", "error: Wrong number of arguments for Round at 1:8"},
        TCase{"SUB S\nEND SUB\nNadc = S", "error: SUB S has no value at 3:8"},
        TCase{"FUNCTION F\nEND FUNCTION\nNadc = F", "error: Function F returned no value at 3:8"},
        TCase{"SUB S\nEND SUB\nS = 1", "error: Cannot assign to S at 3:1"},
        TCase{"Nadc = Sqrt(-1)", "error: Invalid floating point operation at 1:8"},
        TCase{"Nadc = Ln(0)", "error: Invalid floating point operation at 1:8"},
        TCase{"Nadc = Exp(1e6)", "error: Floating point overflow at 1:8"},
        TCase{"Nadc = StrToFloat(\"1,5\")",
              "error: '1,5' is not a valid floating point value at 1:8"},
        TCase{"Nadc = StrToInt(\"12x\")", "error: '12x' is not a valid integer value at 1:8"},
        TCase{"Nadc = Format(\"%d\", \"a\")",
              "error: Format '%d' invalid or incompatible with argument at 1:8"},
        TCase{"Nadc = Format(\"%d %d\", 1)",
              "error: Format '%d %d' invalid or incompatible with argument at 1:8"},
        TCase{"Nadc = 1e300 * 1e300 * 1e300 * 1e300 * 1e300 * 1e300 * 1e300 * 1e300 * 1e300 * "
              "1e300 * 1e300 * 1e300 * 1e300 * 1e300 * 1e300 * 1e300 * 1e300",
              "error: Floating point overflow at 1:134"},
        TCase{"s2 = \"x\"\nFOR i = 1 TO 30: s2 = s2 & s2: NEXT",
              "error: String too long at 2:26"}));

// A fault in a branch that never runs is no error; a syntax error anywhere is.
INSTANTIATE_TEST_SUITE_P(
    UnreachedFaults, DialectCases,
    ::testing::Values(TCase{"IF x = 0 THEN Nadc = Foo(1 / 0) + Undefined ELSE Nadc = 1", "1"},
                      TCase{"Nadc = 1\nSUB Never\nNadc = txt + 1\nEND SUB", "1"},
                      TCase{"IF x = 0 THEN\nNadc = (1\nEND IF",
                            "syntax: Expected ) but found end of line at 2:10"}));

TEST(ScriptEngine, AddVariableKeepsTheFirstOfANameAndLeavesLibraryNames) {
    TScriptEngine engine;
    // Set before the variables, because AddVariable below has to know the library's names to
    // refuse pi.
    engine.SetLibrary(&GlobalLibrary());
    EXPECT_TRUE(engine.AddVariable("Rt", TValue::Number(1)));
    // The return value tells whether the variable was taken. Had RT replaced Rt, or pi the
    // library's Pi, the sum checked below would not be 1 + Pi.
    EXPECT_FALSE(engine.AddVariable("RT", TValue::Number(2)));
    EXPECT_FALSE(engine.AddVariable("pi", TValue::Number(3)));
    engine.SetLines({"Nadc = rt + Pi"});
    ASSERT_TRUE(engine.Compile());
    engine.Execute();
    EXPECT_NEAR(static_cast<double>(engine.GetVariable("nadc").AsNumber()), 1 + M_PI, 1e-12);
    // Asking for a name the script does not know gives a null value, not an error.
    EXPECT_TRUE(engine.GetVariable("Missing").IsNull());
}

TEST(ScriptEngine, RunErrorPositionNamesTheFailingOperator) {
    TScriptEngine engine;
    engine.SetLines({"a = 1", "  b = a / 0"});
    ASSERT_TRUE(engine.Compile());
    EXPECT_THROW(engine.Execute(), Error);
    // Counted with the indentation: b is at column 3, a at 7 and the failing division sign at 9.
    EXPECT_EQ(engine.RunErrorPosition(), "2:9");
}

TEST(ScriptEngine, ReusedCompileStartsEveryRunFromTheHostValuesOnly) {
    TScriptEngine engine;
    engine.SetLibrary(&GlobalLibrary());
    // In the first run v = 1 sets made to 5 and Nadc to 6. In the second v = 2 skips the
    // assignment, so reading made has to fail even though the text and the variable names are the
    // same.
    const std::vector<std::string> lines = {"IF v = 1 THEN made = 5", "Nadc = made + v"};
    engine.SetLines(lines);
    engine.AddVariable("v", TValue::Number(1));
    ASSERT_TRUE(engine.Compile());
    engine.Execute();
    EXPECT_EQ(ValueToText(engine.GetVariable("Nadc")), "6");
    // Each new run repeats the whole order: clear, lines, variables, compile, execute.
    engine.Clear();
    engine.SetLines(lines);
    engine.AddVariable("v", TValue::Number(2));
    ASSERT_TRUE(engine.Compile());
    EXPECT_THROW(engine.Execute(), Error);  // made from the first run is gone
    // A different host variable set compiles anew: w is now a host value.
    engine.Clear();
    engine.SetLines({"Nadc = w"});
    engine.AddVariable("w", TValue::Number(4));
    ASSERT_TRUE(engine.Compile());
    engine.Execute();
    EXPECT_EQ(ValueToText(engine.GetVariable("Nadc")), "4");
}

// Straight-line number formulas take a faster way; a fault there must surface exactly as
// the general interpreter reports it.
TEST(ScriptEngine, StraightLineFormulasFaultLikeAnyOther) {
    const struct {
        std::vector<std::string> lines;
        TValue host;
        std::int64_t stepLimit;
        std::string outcome;  ///< Nadc as text, or the message and "@" the position
    } cases[] = {
        {{"a = h * 2", "b = -a + 1 / 4", "Nadc = b - (a - 3)"},
         TValue::Number(5),
         kMaxSteps,
         "-16.75"},
        {{"a = h - 5", "  Nadc = 1 / a"},
         TValue::Number(5),
         kMaxSteps,
         "Division by zero at 2:12@2:12"},
        {{"Nadc = later + h", "later = 1"},
         TValue::Number(5),
         kMaxSteps,
         "Variable later has no value at 1:8@1:8"},
        {{"a = h + 1", "Nadc = a"}, TValue::String("x"), kMaxSteps, "Type mismatch at 1:7@1:7"},
        {{"a = h", "Nadc = a"}, TValue(), kMaxSteps, "Variable h has no value at 1:5@1:5"},
        {{"a = 1", "b = 2", "Nadc = 3"}, TValue::Number(5), 2, std::string(msg::kScriptStepLimit)},
        {{"a = h * 1e4000", "Nadc = a * 1e4000"},
         TValue::Number(5),
         kMaxSteps,
         "Floating point overflow at 2:10@2:10"},
    };
    for (const auto& c : cases) {
        TScriptEngine engine;
        engine.SetLibrary(&GlobalLibrary());
        engine.SetStepLimit(c.stepLimit);
        engine.SetLines(c.lines);
        engine.AddVariable("h", c.host);
        ASSERT_TRUE(engine.Compile()) << c.lines[0];
        std::string outcome;
        try {
            engine.Execute();
            outcome = ValueToText(engine.GetVariable("Nadc"));
        } catch (const Error& error) {
            outcome = error.what();
            // The step-limit case is compared by its message alone. In the others the engine's own
            // position is appended, so the position in the text and the one from RunErrorPosition
            // must agree.
            if (c.stepLimit == kMaxSteps)
                outcome += "@" + engine.RunErrorPosition();
        }
        EXPECT_EQ(outcome, c.outcome) << c.lines[0];
    }
}

/// A compiled formula with the host variables h, g and m, and a runner for it.
struct TCompiledCase {
    // With registers false every run takes the tree; the compiled formula is the same either way.
    // A compile error does not throw here but stays in the formula, so tests check Ok() before a
    // run.
    explicit TCompiledCase(std::vector<std::string> lines, bool registers = true) {
        formula = TCompiledFormula::Compile(
            std::make_shared<const std::vector<std::string>>(std::move(lines)), {"h", "g", "m"},
            &GlobalLibrary(), "Nadc");
        TRunOptions options;
        options.UseRegisterProgram = registers;
        runner.SetOptions(options);
    }
    /// Nadc as the formula evaluator takes it, the step program's where it ran without a
    /// fault, else the tree's: its bits ("%La"; as text with `asText`), or the error's
    /// message and "@" its position.
    std::string Outcome(double h, double g, double m = 3, bool asText = false) {
        // Host values go in by position, so this order must match the name list given to Compile.
        const double hosts[] = {h, g, m};
        try {
            const TValue result = quenlox::testing::EvaluateResult(runner, *formula, hosts);
            return asText ? ValueToText(result) : Bits(result);
        } catch (const Error& error) {
            // The message already ends in its position; the part behind the "@" comes from the
            // error's Position(), so both are compared. The "@" also marks an outcome as a fault
            // for StepRuns.
            return std::string(error.what()) + "@" + PositionText(error.Position());
        }
    }
    std::string Run(double h, double g, double m = 3) { return Outcome(h, g, m, true); }
    // The variable's value after the last run on the tree, or a null value for a name the formula
    // has no slot for.
    TValue Global(std::string_view name) const {
        const int slot = formula->SlotOf(name);
        return slot < 0 ? TValue() : runner.Globals()[static_cast<std::size_t>(slot)];
    }
    static std::string Bits(const TValue& value) {
        // A value that is no number is put in angle brackets, so it cannot be taken for the bits
        // of one.
        if (!value.IsNumber())
            return "<" + ValueToText(value) + ">";
        char text[64];
        // Hexadecimal output shows the long double exactly, so two results that differ in the last
        // bit give different texts.
        std::snprintf(text, sizeof text, "%La", value.AsNumber());
        return text;
    }

    std::shared_ptr<const TCompiledFormula> formula;
    TScriptRunner runner;
};

TEST(ScriptRunner, RunsOneCompiledFormulaFromAnyHostValues) {
    for (const bool registers : {true, false}) {
        TCompiledCase c({"k = 10 / (h - 2)", "Nadc = k + g"}, registers);
        ASSERT_TRUE(c.formula->Ok());
        // The register program is built even when the options turn its use off; the option only
        // decides how a run is made.
        EXPECT_NE(c.formula->Registers(), nullptr);
        // 10 / (3 - 2) + 1 = 11. The next run divides by h - 2 = 0, and the one after it shows
        // that the runner is usable again after a fault: 10 / 5 + 0.5 = 2.5.
        EXPECT_EQ(c.Run(3, 1), "11");
        EXPECT_EQ(c.Run(2, 1), "Division by zero at 1:8@1:8");
        EXPECT_EQ(c.Run(7, 0.5), "2.5");
        const TRunCounts& counts = c.runner.Counts();
        // The faulting run is repeated on the tree, which reports it.
        EXPECT_EQ(counts.RegisterRuns, registers ? 3u : 0u);
        // Three calls on the tree give three tree runs; with registers only the faulting call
        // reaches the tree, as a second run.
        EXPECT_EQ(counts.TreeRuns, registers ? 1u : 3u);
    }
    // A tree run leaves every global's value.
    TCompiledCase tree({"k = 10 / (h - 2)", "Nadc = k + g"}, false);
    EXPECT_EQ(tree.Run(7, 0.5), "2.5");
    // Both host variables and script variables can be read back, and m too, although the formula
    // never uses it.
    EXPECT_EQ(ValueToText(tree.Global("h")), "7");
    EXPECT_EQ(ValueToText(tree.Global("k")), "2");
    EXPECT_EQ(ValueToText(tree.Global("m")), "3");
}

TEST(ScriptRunner, EveryRunStartsWithTheScriptVariablesEmpty) {
    TCompiledCase branching({"IF h = 1 THEN made = 5", "Nadc = made + h"});
    // The IF is taken at h = 1 and made becomes 5. At h = 2 it is skipped, and a value left over
    // from the first run would give 7 instead of the error.
    EXPECT_EQ(branching.Run(1, 0), "6");
    EXPECT_EQ(branching.Run(2, 0), "Variable made has no value at 2:8@2:8");
    // Host values that are no numbers reach the tree, with its message.
    TCompiledCase reading({"a = h + 1", "Nadc = a"});
    // Outcome only passes numbers, so the text goes to RunTree directly. The array still needs one
    // value for each of the three host names.
    const TValue text[] = {TValue::String("x"), TValue::Number(0), TValue::Number(0)};
    EXPECT_THROW(reading.runner.RunTree(*reading.formula, text), Error);
    EXPECT_EQ(PositionText(reading.runner.ErrorPosition()), "1:7");
    // After the failed run the same runner must give 1 + 1 = 2.
    EXPECT_EQ(reading.Run(1, 0), "2");
}

TEST(ScriptRunner, ACompileErrorIsKeptInTheCompiledFormula) {
    TCompiledCase c({"Nadc = (h"});
    ASSERT_FALSE(c.formula->Ok());
    // ErrorMessage gives the text without a position; RaiseError throws it with " at 1:10" added.
    // "Nadc = (h" has 9 characters, so the missing parenthesis is at column 10.
    EXPECT_EQ(c.formula->ErrorMessage(), "Expected ) but found end of line");
    EXPECT_EQ(PositionText(c.formula->ErrorPosition()), "1:10");
    try {
        c.formula->RaiseError();
        // Reached only if RaiseError returned. ADD_FAILURE records the failure without ending the
        // test.
        ADD_FAILURE() << "no error raised";
    } catch (const Error& error) {
        EXPECT_STREQ(error.what(), "Expected ) but found end of line at 1:10");
        EXPECT_EQ(error.Position().Line, 1);
        EXPECT_EQ(error.Position().Column, 10);
    }
}

// A formula and the run at which it must first fault. Since h = r - 200, a division by h - 2 first
// fails at run 202.
struct StepCase {
    std::vector<std::string> lines;
    /// The first of 300 runs that faults; 300 for none.
    std::size_t firstFault;
};

// GoogleTest finds this by argument-dependent lookup and prints the formula for a failing case
// instead of the raw bytes of the struct, so it must stay in the same namespace as StepCase.
void PrintTo(const StepCase& c, std::ostream* os) {
    for (const std::string& line : c.lines) *os << line << "; ";
}

class StepRuns : public ::testing::TestWithParam<StepCase> {};

// Hosts h and g vary from run to run (h = r - 200 is zero at run 200), m = 3 is the same
// for all. Every run must give what the tree gives, bit for bit, or fault alike.
TEST_P(StepRuns, MatchTheTreeRunForRun) {
    const StepCase& c = GetParam();
    constexpr std::size_t kRuns = 300;
    // Both runners live through all 300 runs, so anything one run leaves behind would show up as a
    // difference in a later one.
    TCompiledCase steps(c.lines);
    TCompiledCase tree(c.lines, false);
    ASSERT_TRUE(steps.formula->Ok());
    std::size_t firstFault = kRuns;
    for (std::size_t r = 0; r < kRuns; ++r) {
        const double h = static_cast<double>(r) - 200;
        // g cycles through seven values from 0.5 to 2.5. Its thirds have no exact binary form, so
        // a different order or precision of rounding is likely to change the last bits.
        const double g = 0.5 + static_cast<double>(r % 7) / 3;
        const std::string expected = tree.Outcome(h, g);
        EXPECT_EQ(steps.Outcome(h, g), expected) << c.lines[0] << " run " << r;
        // Only an error outcome contains "@"; hexadecimal numbers and bracketed values do not. The
        // fault is taken from the tree's outcome, which is the reference here.
        if (firstFault == kRuns && expected.find('@') != std::string::npos)
            firstFault = r;
    }
    EXPECT_EQ(firstFault, c.firstFault) << c.lines[0];
    // Guards the comparison itself: if the tree runner had used the register program, the two
    // sides would be the same code.
    EXPECT_EQ(tree.runner.Counts().RegisterRuns, 0u);
}

// The expected run follows from h = r - 200: a division by h fails at 200, one by h - 2 at 202,
// and m / 0 at run 0 because it does not depend on h. With h from -200 to 99, h + 5000 is never
// zero. The IF and "k = h" formulas can leave Nadc unset, which counts as an outcome and not as a
// fault, hence 300.
INSTANTIATE_TEST_SUITE_P(
    ScriptEngine, StepRuns,
    ::testing::Values(StepCase{{"R1 = 5000", "K = h/(h + R1)", "Nadc = m * K"}, 300},
                      StepCase{{"k = 10 / (h - 2)", "Nadc = k + g"}, 202},
                      StepCase{{"Nadc = 1 / h"}, 200},
                      // An infinite intermediate faults even though the code it leads to is finite.
                      StepCase{{"k = 1 / h", "Nadc = 1 / k + g"}, 200},
                      StepCase{{"h = h * 2", "Nadc = -(h - g) / m"}, 300},
                      StepCase{{"x = h", "y = -x", "Nadc = g - y * m"}, 300},
                      StepCase{{"Nadc = g"}, 300},
                      // One value for every run, and a fault shared by every run.
                      StepCase{{"Nadc = m * 2"}, 300},
                      StepCase{{"u = (m - 1) * m / (m + 1)", "w = -u", "Nadc = h + w"}, 300},
                      StepCase{{"z = m / 0", "Nadc = h"}, 0},
                      // Shapes the step program does not take, and a name no statement assigns.
                      StepCase{{"IF h > 0 THEN Nadc = 1"}, 300}, StepCase{{"k = h"}, 300}));

/// A locale whose decimal separator is ",": an installed one, else German compiled from
/// the system's locale sources into a private folder (LOCPATH). Null when neither works.
const char* SelectCommaLocale() {
    // setlocale gives null for a locale that is not installed. One that exists stays selected even
    // if its separator is not a comma, so the caller has to restore the locale in every case.
    const auto commaSelected = [](const char* name) {
        return std::setlocale(LC_ALL, name) != nullptr && *std::localeconv()->decimal_point == ',';
    };
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "de_DE", "fr_FR.UTF-8", "ru_RU.UTF-8"})
        if (commaSelected(name))
            return name;
    static const std::string folder = ::testing::TempDir() + "quenlox-locales";
    const std::string command = "mkdir -p '" + folder + "' && localedef -i de_DE -f UTF-8 '" +
                                folder + "/de_DE.UTF-8' >/dev/null 2>&1";
    // The exit status is not judged; whether the locale can be selected afterwards decides.
    [[maybe_unused]] const int status = std::system(command.c_str());
    ::setenv("LOCPATH", folder.c_str(), 1);
    return commaSelected("de_DE.UTF-8") ? "de_DE.UTF-8" : nullptr;
}

// The GUI sets the process locale; numbers must still reach scripts with a ".".
TEST(ScriptLibrary, NumberTextIgnoresACommaLocale) {
    // Copied into a string, because later calls of setlocale may overwrite the text the pointer
    // refers to.
    const std::string previous = std::setlocale(LC_ALL, nullptr);
    const char* commaLocale = SelectCommaLocale();
    if (commaLocale == nullptr) {
        // The search may have changed the locale even though it found nothing, and GTEST_SKIP
        // leaves the test at once, so the locale is put back first.
        std::setlocale(LC_ALL, previous.c_str());
        GTEST_SKIP() << "no locale with a decimal comma could be selected";
    }
    TScriptEngine engine;
    engine.SetLibrary(&GlobalLibrary());
    engine.SetLines({"Nadc = Format(\"%.2f|%g|%e\", 127.5, 0.25, 1.5) & \"|\" & FloatToStr(2.5)"});
    ASSERT_TRUE(engine.Compile());
    engine.Execute();
    // The text is taken while the comma locale is still active, so ValueToText is covered as well.
    const std::string text = ValueToText(engine.GetVariable("Nadc"));
    // Restored before the check, so the tests that follow in this process run under the old locale
    // whatever the result.
    std::setlocale(LC_ALL, previous.c_str());
    EXPECT_EQ(text, "127.50|0.25|1.500000e+00|2.5") << commaLocale;
}

TEST(ScriptEngine, ShowMessageReachesTheHandler) {
    TScriptEngine engine;
    std::vector<std::string> shown;
    // The handler keeps a reference to shown, which therefore has to outlive the run.
    engine.SetMessageHandler([&shown](const std::string& text) { shown.push_back(text); });
    engine.SetLibrary(&GlobalLibrary());
    // ShowMessage works with and without parentheses, and a number arrives as its text.
    engine.SetLines({"ShowMessage(\"R = \" & 4.5)", "ShowMessage 2"});
    ASSERT_TRUE(engine.Compile());
    engine.Execute();
    EXPECT_EQ(shown, (std::vector<std::string>{"R = 4.5", "2"}));
}

// Limits: endless loops and recursion stop with a message; big legitimate work runs.
TEST(ScriptLimits, AMillionLoopStepsRun) {
    // The other side of the limits below: a million turns of a plain loop must stay within the
    // step limit.
    EXPECT_EQ(RunScript("n = 0\nFOR i = 1 TO 1000000\nn = n + 1\nNEXT\nNadc = n"), "1000000");
}

TEST(ScriptLimits, EndlessLoopsStop) {
    const std::string stopped = "error: The script ran too long (endless loop?) and was stopped";
    // An empty loop has no statement in its body, so the turns themselves must count towards the
    // limit.
    EXPECT_EQ(RunScript("DO\nLOOP"), stopped);
    EXPECT_EQ(RunScript("n = 0\nWHILE True\nn = n + 1\nWEND"), stopped);
    // The body sets i back to 1 in every turn, so the variable never passes its limit of 2.
    EXPECT_EQ(RunScript("FOR i = 1 TO 2\ni = 1\nNEXT"), stopped);
}

TEST(ScriptLimits, EndlessRecursionStops) {
    const std::string stopped = "error: Routines called too deeply (endless recursion?)";
    // The same text is expected for a SUB and for a FUNCTION. Calls 1000 deep are allowed, as the
    // Depth case among the routines shows.
    EXPECT_EQ(RunScript("SUB S\nS\nEND SUB\nS"), stopped);
    EXPECT_EQ(RunScript("FUNCTION F(n)\nF = F(n + 1) + 1\nEND FUNCTION\nNadc = F(1)"), stopped);
    // Deep expressions inside each call use more native stack per level.
    EXPECT_EQ(
        RunScript("FUNCTION F(n)\nF = ((((((((((F(n + 1)))))))))))\nEND FUNCTION\nNadc = F(1)"),
        stopped);
}

TEST(ScriptLimits, CostlyStatementsStopWithinASecond) {
    // Each turn scans a 512 KB text: far more than one step's worth of work.
    EXPECT_EQ(
        RunScript(
            "big = \"x\"\nFOR i = 1 TO 19: big = big & big: NEXT\nDO\nn = Pos(\"y\", big)\nLOOP"),
        "error: The script ran too long (endless loop?) and was stopped");
}

// A stop (the Cancel button, another thread) or the job's time limit ends a formula that
// would otherwise run for a good while and then give its code.
TEST(ScriptLimits, AStopOrTheJobsTimeLimitEndsARunningFormula) {
    TThermistorConfiguration configuration;
    TFormulaEvaluator evaluator(configuration);
    evaluator.SetFormulaText("n = 0\nFOR i = 1 TO 4000000\nn = n + 1\nNEXT\nNadc = n");
    // Run first without a stop, to show that the formula stays within the step limit and ends with
    // a code if left alone. The later errors can then only come from the stop and the time limit.
    EXPECT_EQ(evaluator.EvaluateFormula(5000, 25), 4000000);

    TStopToken cancel;
    std::string cancelled;
    std::thread sweep([&] {
        // The scope is opened on the worker thread, around the evaluation that is to obey the
        // token.
        TStopScope scope(&cancel);
        cancelled = quenlox::testing::ErrorMessageOf([&] { evaluator.EvaluateFormula(5000, 25); });
    });
    // Gives the worker time to start, so that the stop normally arrives in the middle of the loop.
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    cancel.RequestStop();
    // The worker writes cancelled, so it may be read only after the join.
    sweep.join();
    EXPECT_EQ(cancelled, msg::kSweepCancelled);

    // A second token, because the first one has already been stopped.
    TStopToken limited;
    limited.SetTimeLimit(0.01);
    TStopScope scope(&limited);
    // rfind with position 0 tests for a prefix; the rest of the message, behind these words, is
    // left out of the comparison.
    EXPECT_EQ(quenlox::testing::ErrorMessageOf([&] {
                  evaluator.EvaluateFormula(5000, 25);
              }).rfind("The sweep took longer than its time limit of", 0),
              0u);
}

// Long strings count against the clock by their length: a stop is seen within the first
// statements that handle a megabyte, not after thousands of them.
TEST(ScriptLimits, CostlyStepsBringTheClockCheckForward) {
    TScriptEngine engine;
    engine.SetLibrary(&GlobalLibrary());
    // 1 << 20 is 1,048,576 characters, enough for the copies of 1,000,000 characters that start at
    // position 2.
    engine.AddVariable("big", TValue::String(std::string(1u << 20, 'x')));
    engine.SetLines(
        SplitFormulaText("FOR i = 1 TO 3000: s = Copy(big, 2, 1000000): NEXT\nNadc = 1"));
    ASSERT_TRUE(engine.Compile());
    TStopToken token;
    // The stop is requested before the run begins, so the value of i afterwards tells how long it
    // took to be noticed.
    token.RequestStop();
    TStopScope scope(&token);
    EXPECT_EQ(quenlox::testing::ErrorMessageOf([&] { engine.Execute(); }), msg::kSweepCancelled);
    const TValue* turn = engine.FindVariable("i");
    // FindVariable gives a pointer, so a missing variable must end the test before the next line
    // reads through it.
    ASSERT_NE(turn, nullptr);
    ASSERT_TRUE(turn->IsNumber());
    // With a clock check at a fixed number of statements, i would be far higher. Less than 5 means
    // that only a few megabytes were copied before the stop was seen.
    EXPECT_LT(turn->AsNumber(), 5);
}

TEST(ScriptLimits, ShowMessageTextIsCappedPerBudget) {
    TThermistorConfiguration configuration;
    TFormulaEvaluator evaluator(configuration);
    std::vector<std::string> shown;
    std::size_t bytes = 0;
    evaluator.SetMessageHandler([&](const std::string& text) {
        // Long texts are replaced by a short mark so that a failure stays readable; their full
        // size still goes into bytes.
        shown.push_back(text.size() < 100 ? text : "<long>");
        bytes += text.size();
    });
    // 100 messages of 64 KB: 6.4 MB asked for.
    evaluator.SetFormulaText(
        "big = \"x\"\nFOR k = 1 TO 16: big = big & big: NEXT\n"
        "FOR i = 1 TO 100: ShowMessage(big): NEXT\nShowMessage(\"end\")\nNadc = 1");
    // Dropped messages do not disturb the formula, which still gives its code.
    EXPECT_EQ(evaluator.EvaluateFormula(5000, 25), 1);
    ASSERT_EQ(shown.size(), 17u);  // 16 whole messages, then the notice
    EXPECT_EQ(shown.back(), msg::kScriptMessagesDropped);
    // The notice comes on top of the budget, so its own length is allowed for.
    EXPECT_LE(bytes, kMaxMessageBytes + msg::kScriptMessagesDropped.size());
    // The budget runs across calls until its owner starts a new one.
    evaluator.EvaluateFormula(5000, 25);
    // The second evaluation adds nothing, not even another notice, because the budget is still
    // used up.
    EXPECT_EQ(shown.size(), 17u);
    evaluator.ResetMessageBudget();
    evaluator.EvaluateFormula(5000, 25);
    // A new budget gives the same 16 messages and one notice again: 17 + 17 = 34.
    EXPECT_EQ(shown.size(), 34u);
}

TEST(ScriptLimits, EmptyMessagesAlsoSpendTheBudget) {
    TThermistorConfiguration configuration;
    TFormulaEvaluator evaluator(configuration);
    std::vector<std::string> shown;
    evaluator.SetMessageHandler([&](const std::string& text) { shown.push_back(text); });
    // 16 messages of 64 KB fill the budget exactly; the empty messages after them are
    // past it.
    evaluator.SetFormulaText(
        "big = \"x\"\nFOR k = 1 TO 16: big = big & big: NEXT\n"
        "FOR i = 1 TO 16: ShowMessage(big): NEXT\n"
        "FOR i = 1 TO 1000: ShowMessage(\"\"): NEXT\nNadc = 1");
    EXPECT_EQ(evaluator.EvaluateFormula(5000, 25), 1);
    // If only bytes counted, the 1000 empty messages would all fit. Instead the first of them
    // brings the notice and the others are dropped silently.
    ASSERT_EQ(shown.size(), 17u);
    EXPECT_EQ(shown.back(), msg::kScriptMessagesDropped);
}

TEST(ScriptLimits, StoredStringsAndArraysHaveABudget) {
    const std::string tooMuch = "error: The script uses too much memory for strings and arrays";
    // Half a megabyte stored in up to 1001 elements would come to about 525 MB.
    EXPECT_EQ(RunScript("big = \"x\"\nFOR i = 1 TO 19: big = big & big: NEXT\nDIM keep(1000)\n"
                        "FOR i = 0 TO 1000: keep(i) = big & i: NEXT"),
              tooMuch);
    // Each DIM gives 100,000 elements to the same name, 2,000,000 over the loop. A single array of
    // 999,999 is accepted on the next line, so the budget must add up the repeated declarations
    // and not look at the latest array alone.
    EXPECT_EQ(RunScript("FOR i = 1 TO 20: DIM a(99999): NEXT"), tooMuch);
    EXPECT_EQ(RunScript("DIM a(999998)\nNadc = 1"), "1");
}

TEST(ScriptLimits, DeepOrLongInputFailsWithAMessage) {
    // The parentheses start at column 8, so column 207 is the 200th of them. The parser has to
    // stop there and not follow all 5000 levels on the native stack.
    EXPECT_EQ(RunScript("Nadc = " + std::string(5000, '(') + "1" + std::string(5000, ')')),
              "syntax: Statements or expressions nested too deeply at 1:207");
    // The prefix compared is 51 characters long, exactly the message without its position.
    EXPECT_EQ(RunScript("Nadc = " + std::string(100000, '-') + "1").substr(0, 51),
              "syntax: Statements or expressions nested too deeply");
    // A chain of additions has no parentheses, yet each term adds a level to the expression and
    // must meet the same limit.
    std::string chain = "Nadc = 1";
    for (int i = 0; i < 5000; ++i) chain += " + 1";
    EXPECT_EQ(RunScript(chain).substr(0, 51),
              "syntax: Statements or expressions nested too deeply");
    // None of the blocks is closed; the depth error has to come before the parser could miss an
    // END IF.
    std::string nested;
    for (int i = 0; i < 1000; ++i) nested += "IF True THEN\n";
    EXPECT_EQ(RunScript(nested).substr(0, 51),
              "syntax: Statements or expressions nested too deeply");
    // The length limit applies to the raw text: the characters stand in a comment and the error is
    // placed at 1:1.
    EXPECT_EQ(RunScript("Nadc = 1 '" + std::string(2'000'000, 'x')),
              "syntax: Script text too long at 1:1");
    std::string calls = "Nadc = 0";
    // substr(7) cuts off "Nadc = ", so each turn wraps the expression so far in another Abs. A
    // hundred nested calls are still allowed.
    for (int i = 0; i < 100; ++i) calls = "Nadc = Abs(" + calls.substr(7) + ")";
    EXPECT_EQ(RunScript(calls), "0");
}

// Script files under tests/data/script state their outcome in a first-line comment,
// "' expect: <Nadc>" or "' expect error: <message>", and run with Rt = 5000 on an 8-bit
// unsigned ADC. Each runs twice, with and without the register program, and both runs
// must agree; a file with a "' straight-line" line must run as register code.
TEST(ScriptFiles, EachGivesItsExpectedOutcomeOnEveryPath) {
    const std::filesystem::path folder = std::filesystem::path(QUENLOX_TEST_DATA_DIR) / "script";
    int count = 0;
    int straight = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().extension() != ".bas")
            continue;
        // Opened in binary mode so that the script is read byte for byte, without any change to
        // its line ends.
        std::ifstream file(entry.path(), std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(file)),
                               std::istreambuf_iterator<char>());
        const std::string firstLine = text.substr(0, text.find('\n'));
        std::string expected;
        // The marker for an error is turned into the prefix "error: ", the same form that the runs
        // below give their errors, so one comparison serves both kinds of file.
        for (const std::string marker : {"' expect: ", "' expect error: "})
            if (firstLine.rfind(marker, 0) == 0)
                expected =
                    (marker == "' expect: " ? "" : "error: ") + firstLine.substr(marker.size());
        // Stops at a file without a valid first line, so a misspelt marker cannot go unnoticed.
        ASSERT_FALSE(expected.empty()) << entry.path();
        // The marker needs a line break on both sides, so it is not recognised on the first line
        // or on a last line without an end.
        const bool straightLine = text.find("\n' straight-line\n") != std::string::npos;
        std::string outcomes[2];
        for (const bool registers : {true, false}) {
            TThermistorConfiguration configuration;
            configuration.ADCResolution = 2;
            // A new evaluator for each way, so its run counts start from zero and show this one
            // evaluation only.
            TFormulaEvaluator evaluator(configuration);
            TRunOptions options;
            options.UseRegisterProgram = registers;
            evaluator.SetRunOptions(options);
            evaluator.SetFormulaText(text);
            std::string& actual = outcomes[registers ? 0 : 1];
            try {
                // The code goes through TValue to get the number format used for scripts, in which
                // the files state their outcome.
                actual = ValueToText(TValue::Number(evaluator.EvaluateFormula(5000, 25)));
            } catch (const Error& error) {
                actual = std::string("error: ") + error.what();
            }
            if (registers && straightLine) {
                EXPECT_EQ(evaluator.RunCounts().RegisterRuns, 1u) << entry.path();
                // A fault is repeated on the tree to tell where; nothing else takes the tree.
                EXPECT_EQ(evaluator.RunCounts().TreeRuns, actual.rfind("error: ", 0) == 0 ? 1u : 0u)
                    << entry.path();
            }
        }
        EXPECT_EQ(outcomes[0], expected) << entry.path();
        // Element 0 is the outcome with the register program and element 1 the one on the tree.
        // The first is checked against the file, and the second against the first.
        EXPECT_EQ(outcomes[1], outcomes[0]) << entry.path();
        ++count;
        straight += straightLine ? 1 : 0;
    }
    // Without these lower bounds an empty folder, or files that lost their straight-line marker,
    // would pass unnoticed.
    EXPECT_GE(count, 10);
    EXPECT_GE(straight, 5);
}

}  // namespace
}  // namespace quenlox::script
