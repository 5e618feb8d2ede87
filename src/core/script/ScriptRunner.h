#pragma once
// Runs compiled formulas. One runner serves one thread; it owns what runs need between
// them (the interpreter's stack, the step program's registers, the globals of the last
// tree run) and the message output, never anything about a particular formula.
//
// A run takes one of two ways:
// - the step program, when the formula has one, the run options allow it and its
//   statements fit the step limit (ReadyRegisters, RunRegisters). It gives the result
//   alone, or NaN at a fault; the caller then runs the tree, which raises the fault with
//   its message and position;
// - the tree interpreter (RunTree), the reference, which every formula can take.
// Both give the same values bit for bit: they share the arithmetic of Arithmetic.h and
// apply it in the same order.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "script/CompiledFormula.h"
#include "script/Interpreter.h"
#include "script/Library.h"
#include "script/Limits.h"
#include "script/RegisterProgram.h"
#include "script/Value.h"

namespace quenlox::script {

struct TRunOptions {
    /// Statements and loop tests one run may execute.
    std::int64_t StepLimit = kMaxSteps;
    /// False: every run takes the tree (tests and the fuzz target compare the two ways).
    bool UseRegisterProgram = true;
};

/// How many runs took which way since the runner was made.
struct TRunCounts {
    std::uint64_t RegisterRuns = 0;
    std::uint64_t TreeRuns = 0;
};

class TScriptRunner {
  public:
    TScriptRunner();
    TScriptRunner(const TScriptRunner&) = delete;
    TScriptRunner& operator=(const TScriptRunner&) = delete;

    void SetOptions(const TRunOptions& options) { FOptions = options; }
    const TRunOptions& Options() const { return FOptions; }
    const TRunCounts& Counts() const { return FCounts; }

    /// Receives ShowMessage's text within the message budget; without a handler the text
    /// is dropped.
    void SetMessageHandler(std::function<void(const std::string&)> handler) {
        FMessages.SetHandler(std::move(handler));
    }
    /// Starts a new budget of ShowMessage text (kMaxMessageBytes).
    void ResetMessageBudget() { FMessages.ResetBudget(); }

    /// The step program of `formula` (Ok()) made ready on this runner's registers, when
    /// the run options let it run; null otherwise. It stays ready, and valid while the
    /// formula lives, until another program is made ready here.
    const TRegisterProgram* ReadyRegisters(const TCompiledFormula& formula) {
        const TRegisterProgram* code = formula.Registers();
        if (code == nullptr || !FOptions.UseRegisterProgram ||
            code->StatementCount() > FOptions.StepLimit)
            return nullptr;
        code->Prepare(FRegisters);
        return code;
    }
    /// One run of the program ReadyRegisters gave last, from host numbers (one per host
    /// name): the result, NaN at a fault.
    long double RunRegisters(const TRegisterProgram& code, const double* hostNumbers) {
        ++FCounts.RegisterRuns;
        return code.Evaluate(hostNumbers, FRegisters.data());
    }

    /// A run of `formula` (Ok()) on the tree from host numbers, one per host name: the
    /// value of its result (null when the run left none), valid until the next run.
    /// Raises quenlox::Error for a run-time error ("<message> at <line>:<column>", with
    /// the position) or a limit.
    const TValue& RunTree(const TCompiledFormula& formula, const double* hostNumbers);
    /// The same from host values of any kind; afterwards Globals() holds every global.
    void RunTree(const TCompiledFormula& formula, const TValue* hostValues);

    /// Every global's value after the last tree run.
    const std::vector<TValue>& Globals() const { return FGlobals; }
    /// Where the last failed tree run failed.
    TTextPosition ErrorPosition() const { return FInterpreter.ErrorPosition(); }

  private:
    /// Runs the tree on FGlobals, whose host slots the caller set.
    void RunTreeOnGlobals(const TCompiledFormula& formula);

    TRunOptions FOptions;
    TRunCounts FCounts;
    TMessageOutput FMessages;
    TCallContext FContext;
    TInterpreter FInterpreter;
    std::vector<long double> FRegisters;
    std::vector<TValue> FGlobals;
    TValue FNoResult;
};

}  // namespace quenlox::script
