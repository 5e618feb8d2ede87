#pragma once
// The BASIC script engine that runs the user's formula.
//
// Execution model: TCompiledFormula::Compile turns the text and the host variable names
// into one immutable compiled formula (tokens -> tree -> resolved names -> a register
// program when the formula is straight-line arithmetic); a TScriptRunner runs it from the
// host values, on the register program where there is one (TRunOptions can turn it off)
// and on the tree interpreter otherwise, both with the arithmetic of Arithmetic.h, so
// either way gives the same values and the same faults. A host that evaluates often (the
// formula evaluator) keeps the compiled formula and compiles again only when the text or
// the host names change.
//
// TScriptEngine below puts the two together for a host that sets everything each time:
// Clear, SetLines, SetLibrary, SetSyntaxType("BasicScript"), AddVariable for each host
// value, Compile (false: ErrorMessage/ErrorPosition tell why and where), Execute,
// GetVariable. Every Execute starts from the host values with every script-created
// variable empty. The engine reads and writes no file, starts no process and opens nothing.
//
// The dialect (syntax type "BasicScript"):
// - Statements end at the line end or at ":". Comments run from "'" or REM to the line end.
// - Keywords, variables, routines, library functions and type names are case-insensitive.
// - Values: numbers (long double), strings ("..." with "" for a quote), booleans (True,
//   False), arrays. Number literals: 12, 1.5, .5, 1.5e-3, 0x1F.
// - `name = expr` assigns and creates the variable; `+= -= *= /=` update it. Reading a
//   variable that holds no value yet is a run-time error naming it.
// - DIM name [(bounds)] [AS type] [= expr] {, ...}: AS gives the initial value (0 for the
//   number types, "" for String, False for Boolean; no value for Variant or no type);
//   variables take any value afterwards. DIM a(n) makes elements a(0)..a(n), DIM a(n, m)
//   two dimensions; an array name without index is an error, so arrays are never shared.
// - IF c THEN ... [ELSEIF c THEN ...] [ELSE ...] END IF, and the one-line
//   IF c THEN s [: s] [ELSE s [: s]], which ends at the line end or before a keyword that
//   closes an enclosing block (FOR i = 1 TO 9: IF i = 4 THEN EXIT: NEXT). An ELSE belongs
//   to the nearest IF. Conditions are booleans or numbers (non-zero true).
// - FOR v = a TO b [STEP s] ... NEXT [v]: a, b and s are evaluated once; STEP 0 is an error.
// - WHILE c ... WEND (or END WHILE); DO [WHILE|UNTIL c] ... LOOP [WHILE|UNTIL c].
// - SELECT CASE x / CASE 1, 2 / CASE 3 TO 5 / CASE IS > 7 / CASE ELSE / END SELECT.
// - EXIT FOR, EXIT DO, EXIT WHILE leave that loop; EXIT, BREAK leave the innermost loop;
//   CONTINUE starts its next turn; EXIT SUB, EXIT FUNCTION and RETURN [value] leave the
//   routine.
// - SUB s(a, b) ... END SUB, called `s(1, 2)` or `s 1, 2`; FUNCTION f(x) [AS type] ...
//   END FUNCTION returns what RETURN gives or what was assigned to f (a bare f in its body
//   is that result; f(...) calls it again). Routines are defined at the top level, may be
//   called before their definition, see and assign the script's variables; names first
//   assigned inside a routine are its locals. Parameters are passed by value.
// - Operators, lowest level first: comparisons = <> < > <= >= (giving booleans);
//   + - & OR XOR; * / \ MOD AND; NOT and a unary minus; parentheses. A leading minus
//   applies to the first term of an additive expression (-a * b = -(a * b)); after any
//   operator a minus negates the factor that follows (3 * -2).
// - + - * / on numbers; + also joins two strings; & joins any values as text. AND, OR,
//   XOR, NOT are logical on booleans and bitwise on numbers (rounded to 64-bit integers,
//   ties to even). \ divides the rounded operands and truncates toward zero; MOD keeps
//   the dividend's sign. Division by zero (/, \, MOD) is a run-time error, so is a result
//   that overflows. Strings compare by bytes, booleans False < True; mixing kinds is a
//   type mismatch.
// - Both operands are always evaluated (no short cut).
// - Names: DIM declares in its scope (a name DIMmed twice, or DIMmed like a host
//   variable or a routine, fails Compile); script variables may take a library
//   routine's name and then hide it. Assigning to a script routine is a run-time error.
// - Errors: a syntax error or a duplicate declaration fails Compile ("Expected THEN but
//   found end of line", at a line and column); every other fault (unknown function or
//   identifier, no value, type mismatch, wrong argument count, division by zero) fails
//   only when the statement runs, as "<message> at <line>:<column>" naming the operator,
//   call or name that failed.
// - Limits (Limits.h): steps per run (statements and loop turns), a wall-clock backstop
//   checked with the thread's stop token (CheckStop) as work accrues, call depth, native
//   stack, nesting of the text, text length, string length, and per run the stored
//   strings and the array elements; exceeding one (or a stop) fails with its message
//   alone and leaves the engine usable. ShowMessage text is capped per message budget.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "script/CompiledFormula.h"
#include "script/Library.h"
#include "script/ScriptRunner.h"
#include "script/Value.h"

namespace quenlox::script {

class TScriptEngine {
  public:
    TScriptEngine() = default;
    TScriptEngine(const TScriptEngine&) = delete;
    TScriptEngine& operator=(const TScriptEngine&) = delete;

    /// Drops the added variables and the values of the last run.
    void Clear();
    /// The script text, one entry per line.
    void SetLines(const std::vector<std::string>& lines);
    void SetLines(TFormulaLines lines);
    const std::vector<std::string>& Lines() const;
    /// The enclosing scope whose routines the script can call (null: none). Not owned.
    void SetLibrary(const TScriptLibrary* library);
    /// "BasicScript" is the only syntax type; Compile fails for any other name.
    void SetSyntaxType(std::string_view name);
    /// Adds a host variable. Returns false and adds nothing when the name (any case) is
    /// already an added variable or a routine of the library. The type name is kept for
    /// the record; the value decides what it holds.
    bool AddVariable(std::string_view name, std::string_view typeName, const TValue& value);
    bool AddVariable(std::string_view name, std::string_view typeName, double number) {
        return AddVariable(name, typeName, TValue::Number(number));
    }

    /// Compiles the text; false on a syntax error, with ErrorMessage() ("Expected THEN but
    /// found end of line") and ErrorPosition() ("3:12").
    bool Compile();
    const std::string& ErrorMessage() const { return FErrorMessage; }
    const std::string& ErrorPosition() const { return FErrorPosition; }
    /// What the last successful Compile made; null before one, and after any change.
    const std::shared_ptr<const TCompiledFormula>& Compiled() const { return FFormula; }

    /// Runs the compiled program from the host values, with a new ShowMessage budget. Raises
    /// quenlox::Error with the run-time error's message and position; RunErrorPosition() then tells
    /// "line:column". Raises "The script is not compiled" when nothing compiled since the last
    /// change.
    void Execute();
    std::string RunErrorPosition() const;

    /// The value of a variable (host or script, any case) after Execute, of a host
    /// variable before; null when there is no such variable.
    TValue GetVariable(std::string_view name) const;
    /// The same without a copy; null when there is no such variable. Valid until the
    /// next change, Compile or Execute.
    const TValue* FindVariable(std::string_view name) const;

    /// Statements and loop tests one Execute may run before it fails (default kMaxSteps).
    void SetStepLimit(std::int64_t steps);
    void SetRunOptions(const TRunOptions& options) { FRunner.SetOptions(options); }
    const TScriptRunner& Runner() const { return FRunner; }

    /// Receives ShowMessage's text; without a handler the text is dropped.
    void SetMessageHandler(std::function<void(const std::string&)> handler);

  private:
    void Changed();

    TFormulaLines FLines;
    const TScriptLibrary* FLibrary = nullptr;
    std::string FSyntaxType;
    std::vector<std::string> FHostNames;
    std::vector<std::string> FHostTypes;
    std::vector<TValue> FHostValues;
    std::shared_ptr<const TCompiledFormula> FFormula;
    bool FHasRun = false;
    std::string FErrorMessage;
    std::string FErrorPosition;
    TScriptRunner FRunner;
};

/// The syntax type of the BASIC dialect.
inline constexpr std::string_view kBasicScriptSyntax = "BasicScript";

}  // namespace quenlox::script
