#pragma once
// The BASIC front end: tokens to the syntax tree, names still unresolved. Each parse
// function opens with its grammar production. Syntax errors raise TCompileFailure
// naming what was expected, the token found and its position; an unclosed block also
// names the line of its opener.
//
// The dialect:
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

#include <memory>
#include <string>
#include <vector>

#include "script/Ast.h"
#include "script/Lexer.h"

namespace quenlox::script {

/// Parses the lines of a BasicScript program into `program`, which must be new; its
/// names are views into `lines`, which must outlive it. Raises TCompileFailure (`program`
/// then holds part of the tree).
void ParseBasic(const std::vector<std::string>& lines, TProgram& program);

/// The initial value of a variable declared AS `typeName` (any case): 0 for the number
/// types, "" for String, False for Boolean, null for Variant. False when the name is no type.
bool InitialValueOfType(std::string_view typeName, TValue& initial);

}  // namespace quenlox::script
