/*
 * Runs a compiled formula on its register program where allowed and falls back to the tree
 * interpreter. The register attempt works in the scratch area and reaches the globals only after
 * it succeeds, while the tree works on the globals directly and needs them filled beforehand.
 * Options are consulted at each run, and the counters record which way was taken.
 */
#include "script/ScriptRunner.h"

namespace quenlox::script {

TScriptRunner::TScriptRunner() {
    // The context points into this same object, which is one reason the runner must not be copied.
    FContext.Messages = &FMessages;
}

// Ten statements may use the registers with a limit of 10; with a limit of 9 the run goes to the
// tree, which receives the limit.
bool TScriptRunner::MayUseRegisters(const TCompiledFormula& formula) const {
    // Within the step limit the tree would not stop either.
    return FOptions.UseRegisterProgram && formula.Registers() != nullptr &&
           formula.Registers()->StatementCount() <= FOptions.StepLimit;
}

void TScriptRunner::RunTree(const TCompiledFormula& formula) {
    ++FCounts.TreeRuns;
    FInterpreter.SetStepLimit(FOptions.StepLimit);
    FInterpreter.Run(formula.Tree(), FGlobals, FContext);
}

void TScriptRunner::Run(const TCompiledFormula& formula, const TValue* hostValues) {
    const std::size_t hosts = formula.HostNames().size();
    // Resizing keeps old values in the slots that remain, so both ways below have to overwrite
    // them.
    FGlobals.resize(formula.GlobalCount());
    if (MayUseRegisters(formula)) {
        ++FCounts.RegisterRuns;
        if (formula.Registers()->Execute(hostValues, FScratch)) {
            formula.Registers()->StoreRun(FScratch, hostValues, FGlobals);
            return;
        }
    }
    // Reached without a register program or after a fault in it. Host slots come first; the
    // remaining slots are emptied so that nothing carries over from the previous run.
    for (std::size_t i = 0; i < hosts; ++i) FGlobals[i].Assign(hostValues[i]);
    for (std::size_t i = hosts; i < FGlobals.size(); ++i) FGlobals[i].SetNull();
    RunTree(formula);
}

const TValue& TScriptRunner::RunTreeForResult(const TCompiledFormula& formula,
                                              const double* hostNumbers) {
    const int slot = formula.ResultSlot();
    const std::size_t hosts = formula.HostNames().size();
    FGlobals.resize(formula.GlobalCount());
    for (std::size_t i = 0; i < hosts; ++i) FGlobals[i].SetNumber(hostNumbers[i]);
    for (std::size_t i = hosts; i < FGlobals.size(); ++i) FGlobals[i].SetNull();
    RunTree(formula);
    // The formula runs even when it has no result variable, so its faults are still raised before
    // null is returned.
    if (slot < 0) {
        FResult.SetNull();
        return FResult;
    }
    return FGlobals[static_cast<std::size_t>(slot)];
}

std::size_t TScriptRunner::RunBatch(const TCompiledFormula& formula, const double* hostNumbers,
                                    const double* const* varying, std::size_t varyingCount,
                                    std::size_t rows, double* out) {
    // Zero tells the caller that no row was computed. The varying columns replace the first host
    // numbers, so there cannot be more of them than hosts.
    if (rows == 0 || !formula.RegistersStoreResult() || !MayUseRegisters(formula) ||
        varyingCount > formula.HostNames().size())
        return 0;
    const std::size_t done = formula.Registers()->ExecuteBatch(
        hostNumbers, varying, varyingCount, rows, static_cast<std::size_t>(formula.ResultSlot()),
        out, FScratch);
    FCounts.BatchRows += done;
    return done;
}

}  // namespace quenlox::script
