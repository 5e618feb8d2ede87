#pragma once
// The step program: register code for the most common formula shape, a main block of
// plain number assignments to global variables (`x = arithmetic expression` with + - * /
// and negation), without routines. Such a program has no effect but its assignments, so
// a run that stops at a fault can be repeated by the tree interpreter from the same
// start, which then reports the fault with its message and position. The operators are
// those of Arithmetic.h, applied in the tree's order: every result is the tree's, bit for
// bit.
//
// A run gives the result alone. Its steps hand each value to the next in the FPU and read
// hosts as doubles: on long double, a store and reload through memory costs more than the
// operation. Each step carries its operator, sources and what follows the operation (a
// store, a fault check) as one handler number, and each step's code jumps straight to the
// next step's, so that a step costs its operation and one jump. A result is checked for a
// fault only where no later check would see it.
//
// The builder refuses any other shape (TRegisterRefusal says why); the formula then runs
// on the tree alone. A program is immutable once built and may be shared while the
// storage of its arrays (the tree's arena, given to Build) lives; a run works in
// registers of its caller's, made ready by Prepare.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "script/Ast.h"

namespace quenlox::script {

/// Why the builder made no step program for a formula.
enum class TRegisterRefusal : std::uint8_t {
    rrNone,            ///< it made one
    rrRoutines,        ///< the text defines a SUB or FUNCTION
    rrStatement,       ///< a statement other than `variable = expression` (IF, FOR, DIM, +=,
                       ///< a call, an array element, a local)
    rrExpression,      ///< an operand or operator the steps lack: a call, a string or boolean,
                       ///< a comparison, \ MOD AND OR XOR NOT
    rrUnassignedRead,  ///< reads a script variable before any statement assigns it
    rrNoResult,        ///< no statement assigns the result
};

/// "routines", "statement", ...: the refusal as a word, for messages and tests.
std::string_view RegisterRefusalName(TRegisterRefusal refusal);

class TRegisterBuilder;

/// A read-only array held as its two ends, so that a loop over it or its last item costs
/// no multiplication.
template <typename T>
struct TArrayView {
    const T* First = nullptr;
    const T* Last = nullptr;

    std::size_t size() const { return static_cast<std::size_t>(Last - First); }
    const T& operator[](std::size_t i) const { return First[i]; }
    const T* begin() const { return First; }
    const T* end() const { return Last; }
};

class TRegisterProgram {
  public:
    /// The step program of `program`, whose first `hostCount` globals are the host's and
    /// whose result is global `resultSlot`; when it refuses, nothing, with the reason in
    /// `refusal`. The program's arrays live in `storage` (the tree's arena, say), which
    /// must outlive it.
    static std::optional<TRegisterProgram> Build(const TProgram& program, std::size_t hostCount,
                                                 std::size_t resultSlot, TNodeArena& storage,
                                                 TRegisterRefusal& refusal);

    TRegisterProgram(TRegisterProgram&&) = default;
    TRegisterProgram& operator=(TRegisterProgram&&) = default;

    /// Statements one run executes; each counts one step.
    std::int64_t StatementCount() const { return FStatementCount; }

    /// Makes `registers` ready for runs of this program: sized, with its constants in
    /// place. Runs never write a constant's register, so they stay ready until another
    /// program is prepared on them.
    void Prepare(std::vector<long double>& registers) const;
    /// One run from the host's numbers (one per host slot) on registers Prepare made
    /// ready: the result, NaN at a fault (a run without one never gives NaN).
    long double Evaluate(const double* hostNumbers, long double* registers) const;

  private:
    /// Where a step takes an operand from: the value the step before left (kept in the
    /// FPU, so that a chain of operations does not go through memory), a register, a
    /// host number not yet assigned, or a constant a double holds exactly (loaded as one:
    /// a long double load costs several times a double's).
    enum class TSource : std::uint8_t { sLast, sRegister, sHost, sConstant };

    struct TStep {
        TOperator Op;
        TSource LeftSource;
        TSource RightSource;  ///< sLast, unread, for an operator of one operand
        bool Store;           ///< the result goes to register Target: a later step reads
                              ///< it from there, or it is the result
        /// The result's own fault check. A result needs none when a later checked one is
        /// computed from it in a way that keeps a fault a fault (see BuildSteps).
        bool Check;
        /// The code this step runs (StepHandler): operator, sources, Store and Check in one
        /// number, so that a run picks the code for all of them with one jump.
        std::uint16_t Handler;
        /// The operands' registers; for an sConstant operand its index in FDoubleConstants.
        std::uint32_t Left;
        std::uint32_t Right;
        std::uint32_t Target;  ///< for the returning step: the register of the result
    };

    friend class TRegisterBuilder;
    TRegisterProgram(std::int64_t statementCount, std::size_t registerCount)
        : FStatementCount(statementCount), FRegisterCount(registerCount) {}

    std::int64_t FStatementCount = 0;
    /// Registers: globals first (by slot), then constants and temporaries.
    std::size_t FRegisterCount = 0;
    // The arrays below share one block of the storage given to Build.
    TArrayView<TStep> FSteps;
    /// Each constant's register and value.
    TArrayView<std::uint32_t> FConstantSlots;
    TArrayView<long double> FConstants;
    /// The constants steps read as doubles (sConstant).
    TArrayView<double> FDoubleConstants;
};

}  // namespace quenlox::script
