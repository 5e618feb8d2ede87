#pragma once
// The syntax tree the parser builds and the resolver completes: every name is bound to a
// global slot, a slot of its routine's frame, a script routine or a library function
// before the interpreter runs the tree.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "script/Value.h"

namespace quenlox::script {

struct TLibraryFunction;
struct TRoutine;
struct TStmt;

enum class TOperator : std::uint8_t {
    opNone,
    opAdd,
    opSubtract,
    opConcat,
    opOr,
    opXor,
    opMultiply,
    opDivide,
    opIntDivide,
    opMod,
    opAnd,
    opEqual,
    opNotEqual,
    opLess,
    opGreater,
    opLessEqual,
    opGreaterEqual,
    opNegate,
    opNot,
};

/// + - * / \ MOD AND OR XOR: operators that give a number from two numbers.
inline bool IsArithmeticOperator(TOperator op) {
    switch (op) {
        case TOperator::opAdd:
        case TOperator::opSubtract:
        case TOperator::opMultiply:
        case TOperator::opDivide:
        case TOperator::opIntDivide:
        case TOperator::opMod:
        case TOperator::opAnd:
        case TOperator::opOr:
        case TOperator::opXor:
            return true;
        default:
            return false;
    }
}

enum class TExprKind : std::uint8_t {
    ekConstant,
    ekName,             ///< parsed name, not yet resolved
    ekGlobal,           ///< global variable Slot
    ekLocal,            ///< frame variable Slot
    ekIndexGlobal,      ///< element Args of the array in global Slot
    ekIndexLocal,       ///< element Args of the array in frame Slot
    ekCallRoutine,      ///< Routine(Args)
    ekCallLibrary,      ///< Function(Args)
    ekUnknownName,      ///< run-time error: unknown identifier
    ekUnknownFunction,  ///< run-time error: unknown function
    ekRoutineTarget,    ///< run-time error: a routine as assignment target
    ekUnary,
    ekBinary,
};

struct TExpr {
    TExprKind Kind = TExprKind::ekConstant;
    TOperator Op = TOperator::opNone;
    bool HasParentheses = false;  ///< a name written with an argument list
    /// Only number constants, variables, negation and arithmetic below: the interpreter
    /// first tries it as plain numbers. Set by the resolver.
    bool Arithmetic = false;
    int Line = 0;
    int Column = 0;
    int Height = 1;
    int Slot = -1;
    TValue Constant;
    std::string Name;  ///< as written
    std::unique_ptr<TExpr> Left;
    std::unique_ptr<TExpr> Right;
    std::vector<std::unique_ptr<TExpr>> Args;
    const TRoutine* Routine = nullptr;
    const TLibraryFunction* Function = nullptr;
};
using TExprPtr = std::unique_ptr<TExpr>;

using TBlock = std::vector<std::unique_ptr<TStmt>>;

enum class TStmtKind : std::uint8_t {
    skAssign,  ///< Target = Value, or Target Op= Value
    skCall,    ///< Value is a call; its result is dropped
    skDim,
    skIf,
    skFor,
    skWhile,
    skDo,
    skSelect,
    skBreak,     ///< EXIT FOR/DO/WHILE, bare EXIT, BREAK: leaves Loop
    skContinue,  ///< next turn of Loop
    skReturn,    ///< RETURN [Value], EXIT SUB, EXIT FUNCTION
};

/// One variable of a DIM statement.
struct TDimItem {
    TExprPtr Target;               ///< the variable, as a name
    std::vector<TExprPtr> Bounds;  ///< highest index of each dimension; empty: not an array
    TValue Initial;                ///< the value of its type
    TExprPtr Value;                ///< DIM x = value
};

/// An IF branch (Condition THEN Body) or a CASE clause (Tests, Body).
struct TCaseTest {
    TOperator Op = TOperator::opEqual;  ///< Subject Op Low; or Low <= Subject <= High
    TExprPtr Low;
    TExprPtr High;
};

struct TBranch {
    TExprPtr Condition;
    std::vector<TCaseTest> Tests;
    TBlock Body;
};

struct TStmt {
    TStmtKind Kind = TStmtKind::skAssign;
    int Line = 0;
    int Column = 0;
    TOperator Op = TOperator::opNone;
    TExprPtr Target;         ///< assignment target, FOR variable
    TExprPtr Value;          ///< assigned value, call, FOR start, SELECT subject, RETURN value
    TExprPtr Limit;          ///< FOR limit
    TExprPtr Step;           ///< FOR step (null: 1)
    TExprPtr PreCondition;   ///< WHILE/DO WHILE/DO UNTIL condition at the top
    TExprPtr PostCondition;  ///< LOOP WHILE/UNTIL condition at the bottom
    bool PreUntil = false;
    bool PostUntil = false;
    std::vector<TDimItem> Dims;
    std::vector<TBranch> Branches;  ///< IF/ELSEIF branches, CASE clauses
    TBlock Body;                    ///< loop body
    TBlock ElseBody;                ///< ELSE, CASE ELSE
    bool HasElse = false;
    /// A plain `variable = Arithmetic expression`: tried as numbers first. Set by the resolver.
    bool NumberAssignment = false;
    /// Units of work one execution costs the run's clock (Limits.h): 1, more for big
    /// expressions. Set by the resolver.
    int Work = 1;
    const TStmt* Loop = nullptr;  ///< the loop BREAK/CONTINUE act on
};

struct TRoutine {
    std::string Name;
    bool IsFunction = false;
    int Line = 0;
    int Column = 0;
    std::vector<std::string> Parameters;
    TBlock Body;
    int ResultSlot = -1;  ///< frame slot of a function's result
    int FrameSize = 0;    ///< parameters, result, locals
};

struct TProgram {
    TBlock Main;
    std::vector<std::unique_ptr<TRoutine>> Routines;
    /// Global slots: the host's variables first (in the order added), then the script's.
    std::vector<std::string> GlobalNames;
};

}  // namespace quenlox::script
