#pragma once
// Runs compiled formulas. One runner serves one thread; it owns what runs need between
// them (the interpreter's stack, the registers, the globals of the last run) and the
// message output, never anything about a particular formula.
//
// Which way a run takes:
// - the register program, when the formula has one, the run options allow it and its
//   statements fit the step limit. A run that faults there is repeated on the tree,
//   which raises the fault with its message and position;
// - the tree interpreter otherwise. Both give the same values bit for bit: they share
//   the arithmetic of Arithmetic.h and apply it in the same order.
// RunBatch runs many sets of host numbers through the register program only.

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
    /// False: every run takes the tree interpreter, and RunBatch runs nothing.
    bool UseRegisterProgram = true;
};

/// How many runs took which way since the runner was made; a register run that faults is
/// repeated on the tree and counts for both.
struct TRunCounts {
    std::uint64_t RegisterRuns = 0;
    std::uint64_t TreeRuns = 0;
    std::uint64_t BatchRows = 0;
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

    /// Runs `formula` (Ok()) from `hostValues`, one per host name; afterwards Globals()
    /// holds every global's value. Raises quenlox::Error for a run-time error ("<message>
    /// at <line>:<column>", with the position) or a limit.
    void Run(const TCompiledFormula& formula, const TValue* hostValues);
    /// Runs `formula` (Ok()) from host numbers, one per host name, and gives the value of
    /// its result variable (null when the run left none), valid until the next run.
    /// Raises as Run. Globals() is valid afterwards only when the tree ran.
    const TValue& RunForResult(const TCompiledFormula& formula, const double* hostNumbers) {
        long double number;
        if (TryRegistersForResult(formula, hostNumbers, number)) {
            FResult.SetNumber(number);
            return FResult;
        }
        return RunTreeForResult(formula, hostNumbers);
    }
    /// RunForResult's register way alone, for a caller that wants the result as a number:
    /// true, with the result in `number`, when the register program may run and ran
    /// without a fault. Otherwise false; the caller then runs RunTreeForResult, which
    /// raises the fault if there is one.
    bool TryRegistersForResult(const TCompiledFormula& formula, const double* hostNumbers,
                               long double& number) {
        const TRegisterProgram* code = RegistersFor(formula);
        if (code == nullptr)
            return false;
        number = RunRegisters(*code, hostNumbers);
        return number == number;
    }
    /// The register program of `formula` for its result when the run options let it run;
    /// null otherwise. Valid while the formula lives and the options stay.
    const TRegisterProgram* RegistersFor(const TCompiledFormula& formula) const {
        const TRegisterProgram* code = formula.ResultRegisters();
        if (code == nullptr || !FOptions.UseRegisterProgram ||
            code->StatementCount() > FOptions.StepLimit)
            return nullptr;
        return code;
    }
    /// One run of a program RegistersFor gave: the result, NaN at a fault (the caller then
    /// runs RunTreeForResult).
    long double RunRegisters(const TRegisterProgram& code, const double* hostNumbers) {
        ++FCounts.RegisterRuns;
        return code.EvaluateNumber(hostNumbers, FScratch);
    }
    /// RunForResult on the tree alone.
    const TValue& RunTreeForResult(const TCompiledFormula& formula, const double* hostNumbers);
    /// Many runs of `formula` through its register program, without any effect on
    /// Globals(): run r takes `hostNumbers` with host h < `varyingCount` replaced by
    /// varying[h][r]; out[r] gets its result as a double. Returns how many leading runs
    /// completed: it stops before the first that faults, and runs none when the register
    /// program may not run or does not assign the result.
    std::size_t RunBatch(const TCompiledFormula& formula, const double* hostNumbers,
                         const double* const* varying, std::size_t varyingCount, std::size_t rows,
                         double* out);

    const std::vector<TValue>& Globals() const { return FGlobals; }
    /// Where the last failed run failed.
    TTextPosition ErrorPosition() const { return FInterpreter.ErrorPosition(); }

  private:
    bool MayUseRegisters(const TCompiledFormula& formula) const;
    void RunTree(const TCompiledFormula& formula);

    TRunOptions FOptions;
    TRunCounts FCounts;
    TMessageOutput FMessages;
    TCallContext FContext;
    TInterpreter FInterpreter;
    TRegisterScratch FScratch;
    std::vector<TValue> FGlobals;
    TValue FResult;
};

}  // namespace quenlox::script
