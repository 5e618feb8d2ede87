#include "script/ScriptRunner.h"

namespace quenlox::script {

TScriptRunner::TScriptRunner() {
    // The context points into this same object, which is one reason the runner must not be copied.
    FContext.Messages = &FMessages;
}

void TScriptRunner::RunTreeOnGlobals(const TCompiledFormula& formula) {
    ++FCounts.TreeRuns;
    FInterpreter.SetStepLimit(FOptions.StepLimit);
    FInterpreter.Run(formula.Tree(), FGlobals, FContext);
}

const TValue& TScriptRunner::RunTree(const TCompiledFormula& formula, const double* hostNumbers) {
    const std::size_t hosts = formula.HostNames().size();
    FGlobals.resize(formula.GlobalCount());
    for (std::size_t i = 0; i < hosts; ++i) FGlobals[i].SetNumber(hostNumbers[i]);
    for (std::size_t i = hosts; i < FGlobals.size(); ++i) FGlobals[i].SetNull();
    RunTreeOnGlobals(formula);
    const int slot = formula.ResultSlot();
    return slot < 0 ? FNoResult : FGlobals[static_cast<std::size_t>(slot)];
}

void TScriptRunner::RunTree(const TCompiledFormula& formula, const TValue* hostValues) {
    const std::size_t hosts = formula.HostNames().size();
    FGlobals.resize(formula.GlobalCount());
    for (std::size_t i = 0; i < hosts; ++i) FGlobals[i].Assign(hostValues[i]);
    for (std::size_t i = hosts; i < FGlobals.size(); ++i) FGlobals[i].SetNull();
    RunTreeOnGlobals(formula);
}

}  // namespace quenlox::script
