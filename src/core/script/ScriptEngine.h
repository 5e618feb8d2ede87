#pragma once
// The BASIC script engine that runs the user's formula.
//
// Use: Clear, SetLines, SetLibrary, SetSyntaxType("BasicScript"), AddVariable for each
// host value, Compile (false: ErrorMessage/ErrorPosition tell why and where), Execute,
// GetVariable. Compiling an unchanged text with the same host variables reuses the
// previous compiled form; every Execute starts from the host values with every
// script-created variable empty, so a run behaves exactly as after a fresh compile.
// The engine reads and writes no file, starts no process and opens nothing.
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
// - Errors: a syntax error or a duplicate declaration fails Compile; every other fault
//   (unknown function or identifier, no value, type mismatch, wrong argument count,
//   division by zero) fails only when the statement runs.
// - Limits (Limits.h): steps per run (statements and loop turns), a wall-clock backstop
//   for steps that are each costly, call depth, native stack, nesting of the text, text
//   length, string length, and per run the stored strings and the array elements;
//   exceeding one fails with a message and leaves the engine usable.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "script/Ast.h"
#include "script/FlatProgram.h"
#include "script/Interpreter.h"
#include "script/Library.h"
#include "script/Names.h"
#include "script/Value.h"

namespace quenlox::script {

class TScriptEngine {
  public:
    TScriptEngine();
    ~TScriptEngine();
    TScriptEngine(const TScriptEngine&) = delete;
    TScriptEngine& operator=(const TScriptEngine&) = delete;

    /// Drops the added variables and the values of the last run; the compiled form is
    /// kept aside for reuse by a Compile of the same text.
    void Clear();
    /// The script text, one entry per line.
    void SetLines(const std::vector<std::string>& lines);
    /// The same, for a text shared with the host: handing over the same object again
    /// costs no comparison. The text must not change while shared.
    void SetLines(const std::shared_ptr<const std::vector<std::string>>& lines);
    const std::vector<std::string>& Lines() const { return FLines; }
    /// The enclosing scope whose routines the script can call (null: none). Not owned.
    void SetLibrary(const TScriptLibrary* library);
    /// "BasicScript" is the only syntax type; Compile fails for any other name.
    void SetSyntaxType(std::string_view name);
    /// Adds a host variable. Returns false and adds nothing when the name (any case) is
    /// already an added variable or a routine of the library. The type name is kept for
    /// the record (the first one given for a name); the value decides what it holds.
    bool AddVariable(std::string_view name, std::string_view typeName, const TValue& value);
    /// A number variable; a double travels in a register where a long double would go
    /// through memory, and host values are doubles.
    bool AddVariable(std::string_view name, std::string_view typeName, double number) {
        Settle();
        FReady = false;
        FHostNumbersValid = false;
        if (RepeatsHost(name)) {
            FHost[FHostCount++].Value.SetNumber(number);
            return true;
        }
        return AddVariable(name, typeName, TValue::Number(number));
    }

    /// Clear, then AddVariable of the host variables of the evaluation before (same names,
    /// same order) holding `numbers`, then Compile: for a host that changes only the values.
    /// False, with nothing changed, when the engine has not compiled successfully with
    /// exactly `count` host variables since the text, library or syntax type last changed.
    bool RepeatWithNumbers(const double* numbers, std::size_t count);
    /// RepeatWithNumbers, Execute and reading the number variable `name` in one step, for
    /// a program that runs as register code: true with `number` (the value as a double).
    /// Every later call sees the engine exactly as after those three steps. False, with
    /// nothing changed, when RepeatWithNumbers would fail, the program has no register
    /// code, or no statement assigns `name`; false, the engine as after RepeatWithNumbers,
    /// when the run faults (Execute then reports the fault).
    bool RunWithNumbers(const double* numbers, std::size_t count, std::string_view name,
                        double& number);
    /// RunWithNumbers for `rows` sets of host numbers at once, without changing the engine:
    /// set r is `numbers` with entry h < `varyingCount` replaced by varying[h][r], and
    /// codes[r] gets what RunWithNumbers would give for it. Returns how many leading sets
    /// ran; 0 when RunWithNumbers would refuse, otherwise it stops before the first set
    /// whose run faults.
    std::size_t RunBatchWithNumbers(const double* numbers, std::size_t count,
                                    const double* const* varying, std::size_t varyingCount,
                                    std::size_t rows, std::string_view name, double* codes);

    /// Compiles the text; false on a syntax error, with ErrorMessage() ("Expected THEN")
    /// and ErrorPosition() ("3:12").
    bool Compile();
    const std::string& ErrorMessage() const { return FErrorMessage; }
    const std::string& ErrorPosition() const { return FErrorPosition; }

    /// Runs the compiled program from the host values. Raises quenlox::Error with the
    /// run-time error's message; RunErrorPosition() then tells the statement's "line:column".
    /// Raises a "Expected ..." error when nothing compiled.
    void Execute();
    std::string RunErrorPosition() const;

    /// The value of a variable (host or script, any case) after Execute; null when there
    /// is no such variable.
    TValue GetVariable(std::string_view name) const;
    /// The same without a copy; null when there is no such variable. Valid until the
    /// next Compile or Execute.
    const TValue* FindVariable(std::string_view name) const;

    /// Statements and loop tests one Execute may run before it fails (default kMaxSteps).
    void SetStepLimit(std::int64_t steps) { FInterpreter.SetStepLimit(steps); }

    /// Receives ShowMessage's text; without a handler the text is dropped.
    void SetMessageHandler(std::function<void(const std::string&)> handler);

  private:
    struct THostVariable {
        std::string Name;
        std::string TypeName;
        TValue Value;
    };

    void InvalidateCompiled() { FCompiledValid = false; }
    bool CanRepeatWith(std::size_t count) const;
    /// The global slot of `name` in the compiled program; -1 when it has none.
    int GlobalSlot(std::string_view name) const;
    /// The slot of `name` when the register code assigns it; -1 otherwise. Kept with the
    /// compiled program, so a repeated name costs one exact comparison.
    int StoredSlot(std::string_view name);
    /// Fills in what the last RunWithNumbers left for later: the host values and the
    /// globals. Called before anything reads or replaces them.
    void Settle() const {
        if (FRunPending)
            SettlePendingRun();
    }
    void SettlePendingRun() const;
    bool CanRunFlat() const;
    bool RunsFlat();
    bool IsVisible(std::string_view name) const;
    /// True when the next host variable repeats the one of the last evaluation.
    bool RepeatsHost(std::string_view name) const {
        return FHostCount < FHost.size() && SameText(FHost[FHostCount].Name, name);
    }
    void AddNewHost(std::string_view name, std::string_view typeName, const TValue& value);

    std::vector<std::string> FLines;
    std::shared_ptr<const std::vector<std::string>> FSharedLines;
    const TScriptLibrary* FLibrary = nullptr;
    std::string FSyntaxType;
    bool FSyntaxIsBasic = false;  ///< FSyntaxType is exactly kBasicScriptSyntax
    /// Host variables of the current evaluation are the first FHostCount entries; the rest
    /// are kept from earlier ones so that the same names cost no allocation.
    mutable std::vector<THostVariable> FHost;
    std::size_t FHostCount = 0;
    /// The host values as RepeatWithNumbers gave them; FHost holds the same.
    std::vector<double> FHostNumbers;
    bool FHostNumbersValid = false;

    std::unique_ptr<TProgram> FProgram;
    /// The register code of FProgram when it has the shape for it; tried before the tree.
    TFlatProgram FFlat;
    bool FCompiledValid = false;
    bool FCompiledOk = false;
    std::size_t FCompiledHostCount = 0;
    mutable std::vector<TValue> FGlobals;
    /// Set by RunWithNumbers: FHost values and FGlobals still to be taken from
    /// FHostNumbers and the register code's registers.
    mutable bool FRunPending = false;
    bool FHasRun = false;
    /// Compiled since the last Clear or AddVariable, so Execute may run.
    bool FReady = false;
    std::string FErrorMessage;
    std::string FErrorPosition;

    TInterpreter FInterpreter;
    std::function<void(const std::string&)> FMessageHandler;
    TCallContext FContext;
    mutable std::string FLastLookupName;
    mutable int FLastLookupSlot = -1;
    std::string FStoredName;
    int FStoredSlot = -1;
};

/// The syntax type of the BASIC dialect.
inline constexpr std::string_view kBasicScriptSyntax = "BasicScript";

}  // namespace quenlox::script
