#pragma once
// Runs a resolved program over its global slots: the tree interpreter, which every
// formula can take. Every statement and loop test counts against the step budget; calls
// count against the call-depth limit and the native-stack budget; work (steps, and more
// for big expressions, long strings and arrays) against the clock, which is checked with
// the thread's stop token (CheckStop) every kClockSteps units. Run-time errors raise
// quenlox::Error("<message> at <line>:<column>", position) naming the operator, call or
// name that failed (the statement where no part of it is to blame); the limits and a stop
// raise their message alone.

#include <chrono>
#include <cstdint>
#include <vector>

#include "script/Ast.h"
#include "script/Library.h"
#include "script/Limits.h"
#include "util/Error.h"

namespace quenlox::script {

class TInterpreter {
  public:
    /// Runs `program`; `globals` has one slot per program.GlobalNames entry. Raises
    /// quenlox::Error on a run-time error, after the step budget or at the call-depth limit.
    void Run(const TProgram& program, std::vector<TValue>& globals, TCallContext& context);

    /// Statements and loop tests one run may execute (default kMaxSteps).
    void SetStepLimit(std::int64_t steps) { FStepLimit = steps; }

    /// Where the last run failed; unknown when it did not.
    TTextPosition ErrorPosition() const { return FErrorPosition; }

  private:
    enum class TFlow : std::uint8_t { fNormal, fBreak, fContinue, fReturn };

    TFlow ExecuteBlock(const TBlock& block);
    TFlow Execute(const TStmt& stmt);
    TFlow ExecuteIf(const TStmt& stmt);
    TFlow ExecuteFor(const TStmt& stmt);
    TFlow ExecuteDo(const TStmt& stmt);
    TFlow ExecuteSelect(const TStmt& stmt);
    void ExecuteDim(const TStmt& stmt);
    void ExecuteAssign(const TStmt& stmt);
    TFlow ExecuteReturn(const TStmt& stmt);
    /// How a loop goes on after its body ended with `flow`: true to leave the loop,
    /// with `flow` then the flow the loop statement itself ends with.
    bool LeavesLoop(const TStmt& loop, TFlow& flow) const;

    [[noreturn]] void FailAt(const TExpr* at, std::string message);
    [[noreturn]] void FailNamedAt(const TExpr& at, std::string_view format);
    /// A limit or a stop: raised without a position.
    [[noreturn]] void FailLimit(std::string_view message);
    TTextPosition FailurePosition() const;

    TValue Evaluate(const TExpr& expr);
    /// Evaluate without the number attempt of Arithmetic nodes (after it failed above).
    TValue EvaluateGeneric(const TExpr& expr);
    /// The value of an Arithmetic expression when every variable in it holds a number;
    /// false, with nothing changed, when one does not.
    bool TryNumber(const TExpr& expr, long double& result);
    /// TryNumber's walk; sets FNotNumber when a variable holds no number.
    long double NumberValue(const TExpr& expr);
    long double Operand(const TExpr& expr);

    TValue EvaluateUnary(const TExpr& expr);
    TValue CallRoutine(const TExpr& call, bool resultUsed);
    TValue CallLibrary(const TExpr& call);
    /// The condition's value as a truth value (booleans, numbers non-zero).
    bool IsTrue(const TExpr& condition);
    /// The expression's value, which must be a number.
    long double NumberOf(const TExpr& expr);
    long double NumberOf(const TValue& value, const TExpr* at);

    TValue& Variable(const TExpr& name);
    const TValue& Read(const TExpr& name);
    TValue& Element(const TExpr& indexed);
    void Assign(const TExpr& target, TValue value);
    void CountStep(int work = 1);
    /// Counts `units` of work against the clock.
    void Charge(std::int64_t units) {
        FWork += units;
        if (FWork >= FNextClockCheck) [[unlikely]]
            CheckClock();
    }
    void ChargeText(std::size_t bytes) {
        Charge(static_cast<std::int64_t>(bytes) / kBytesPerWorkUnit);
    }
    void CheckClock();
    /// Counts a string about to be stored against the run's text budget.
    void Retain(const TValue& value);

    const TProgram* FProgram = nullptr;
    std::vector<TValue>* FGlobals = nullptr;
    TCallContext* FContext = nullptr;
    /// Frames of the running routines; FBase is where the innermost one starts.
    std::vector<TValue> FStack;
    std::size_t FBase = 0;
    const TRoutine* FRoutine = nullptr;
    const TStmt* FFlowLoop = nullptr;
    const TStmt* FCurrent = nullptr;
    /// The part of FCurrent whose fault is being raised; null: the statement itself.
    const TExpr* FAt = nullptr;
    bool FLimitHit = false;
    TTextPosition FErrorPosition;
    bool FNotNumber = false;
    std::int64_t FStoredTextBytes = 0;
    std::int64_t FArrayElements = 0;
    std::chrono::steady_clock::time_point FClockStart;
    bool FClockStarted = false;
    std::int64_t FSteps = 0;
    std::int64_t FWork = 0;
    std::int64_t FNextClockCheck = kClockSteps;

    std::int64_t FStepLimit = kMaxSteps;
    int FCallDepth = 0;
    std::uintptr_t FStackStart = 0;
};

/// The operators on two values, as the interpreter applies them. Raises quenlox::Error
/// for a type mismatch, a division by zero or a result that is not finite.
TValue ApplyBinary(TOperator op, const TValue& left, const TValue& right);

}  // namespace quenlox::script
