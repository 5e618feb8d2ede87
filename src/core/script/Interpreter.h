#pragma once
// Runs a resolved program over its global slots. Every statement and loop test counts
// against the step budget; calls count against the call-depth limit and the native-stack
// budget. Run-time errors raise quenlox::Error with their message and leave the position
// of the failing statement in ErrorLine/ErrorColumn.

#include <chrono>
#include <cstdint>
#include <vector>

#include "script/Ast.h"
#include "script/Library.h"
#include "script/Limits.h"

namespace quenlox::script {

class TInterpreter {
  public:
    /// Runs `program`; `globals` has one slot per program.GlobalNames entry. Raises
    /// quenlox::Error on a run-time error, after the step budget or at the call-depth limit.
    void Run(const TProgram& program, std::vector<TValue>& globals, TCallContext& context);

    /// Statements and loop tests one run may execute (default kMaxSteps).
    void SetStepLimit(std::int64_t steps) { FStepLimit = steps; }
    std::int64_t StepLimit() const { return FStepLimit; }

    int ErrorLine() const { return FCurrent != nullptr ? FCurrent->Line : 0; }
    int ErrorColumn() const { return FCurrent != nullptr ? FCurrent->Column : 0; }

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
    bool IsTrue(const TValue& value) const;
    long double NumberOf(const TValue& value) const;

    TValue& Variable(const TExpr& name);
    const TValue& Read(const TExpr& name);
    TValue& Element(const TExpr& indexed);
    void Assign(const TExpr& target, TValue value);
    void CountStep();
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
    bool FNotNumber = false;
    std::int64_t FStoredTextBytes = 0;
    std::int64_t FArrayElements = 0;
    std::chrono::steady_clock::time_point FClockStart;
    std::int64_t FSteps = 0;

    std::int64_t FStepLimit = kMaxSteps;
    int FCallDepth = 0;
    std::uintptr_t FStackStart = 0;
};

/// The operators on two values, as the interpreter applies them. Raises quenlox::Error
/// for a type mismatch, a division by zero or a result that is not finite.
TValue ApplyBinary(TOperator op, const TValue& left, const TValue& right);

}  // namespace quenlox::script
