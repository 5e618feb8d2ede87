/*
 * Holds the script text, library, syntax type and host variables, compiles them into one formula
 * and runs that on its own runner. A change to any of these inputs drops the formula, so Compile
 * has to come again before Execute. Host names, types and values are parallel lists: index i in
 * each is the same variable. Lookups read the host values until a run has begun, then the runner's
 * globals.
 */
#include "script/ScriptEngine.h"

#include "script/Names.h"
#include "util/Error.h"
#include "util/Messages.h"

namespace quenlox::script {
namespace {

// A static list lets Lines() return a reference that stays valid when no text was set.
const std::vector<std::string>& NoLines() {
    static const std::vector<std::string> none;
    return none;
}

}  // namespace

// Clearing both together sends FindVariable back to the host values, so the globals of an earlier
// run are no longer reported.
void TScriptEngine::Changed() {
    FFormula.reset();
    FHasRun = false;
}

void TScriptEngine::Clear() {
    FHostNames.clear();
    FHostTypes.clear();
    FHostValues.clear();
    Changed();
}

void TScriptEngine::SetLines(const std::vector<std::string>& lines) {
    SetLines(std::make_shared<const std::vector<std::string>>(lines));
}

void TScriptEngine::SetLines(TFormulaLines lines) {
    FLines = std::move(lines);
    Changed();
}

const std::vector<std::string>& TScriptEngine::Lines() const {
    return FLines ? *FLines : NoLines();
}

void TScriptEngine::SetLibrary(const TScriptLibrary* library) {
    FLibrary = library;
    Changed();
}

void TScriptEngine::SetSyntaxType(std::string_view name) {
    FSyntaxType = std::string(name);
    Changed();
}

bool TScriptEngine::AddVariable(std::string_view name, std::string_view typeName,
                                const TValue& value) {
    // Tested before anything is stored, so a refused name leaves the three lists equally long and
    // the formula in place.
    if (!CanAddHostName(FHostNames, FLibrary, name))
        return false;
    FHostNames.emplace_back(name);
    FHostTypes.emplace_back(typeName);
    FHostValues.push_back(value);
    Changed();
    return true;
}

bool TScriptEngine::Compile() {
    // Dropping the old formula first means that after a failed compile Execute raises an error and
    // does not run the earlier script.
    Changed();
    FErrorMessage.clear();
    FErrorPosition.clear();
    std::shared_ptr<const TCompiledFormula> formula =
        SameName(FSyntaxType, kBasicScriptSyntax)
            ? TCompiledFormula::Compile(FLines, FHostNames, FLibrary)
            : TCompiledFormula::Failed(
                  FLines, msg::FillFields(msg::kScriptUnknownSyntaxTypeFormat, {FSyntaxType}),
                  {1, 1});
    if (!formula->Ok()) {
        FErrorMessage = formula->ErrorMessage();
        FErrorPosition = PositionText(formula->ErrorPosition());
        return false;
    }
    FFormula = std::move(formula);
    return true;
}

void TScriptEngine::Execute() {
    if (!FFormula)
        throw Error(std::string(msg::kScriptNotCompiled));
    // Set before the run, so after a run that throws FindVariable reads the globals that run left
    // behind.
    FHasRun = true;
    FRunner.ResetMessageBudget();
    FRunner.Run(*FFormula, FHostValues.data());
}

std::string TScriptEngine::RunErrorPosition() const {
    return PositionText(FRunner.ErrorPosition());
}

TValue TScriptEngine::GetVariable(std::string_view name) const {
    const TValue* value = FindVariable(name);
    return value != nullptr ? *value : TValue();
}

const TValue* TScriptEngine::FindVariable(std::string_view name) const {
    // After a run a slot indexes the runner's globals, host variables first; a negative slot means
    // the name is unknown.
    if (FHasRun && FFormula) {
        const int slot = FFormula->SlotOf(name);
        return slot < 0 ? nullptr : &FRunner.Globals()[static_cast<std::size_t>(slot)];
    }
    for (std::size_t i = 0; i < FHostNames.size(); ++i)
        if (SameName(FHostNames[i], name))
            return &FHostValues[i];
    return nullptr;
}

void TScriptEngine::SetStepLimit(std::int64_t steps) {
    // Starts from the current options so that the choice of register program survives. The formula
    // does not depend on the limit and needs no new compile.
    TRunOptions options = FRunner.Options();
    options.StepLimit = steps;
    FRunner.SetOptions(options);
}

void TScriptEngine::SetMessageHandler(std::function<void(const std::string&)> handler) {
    FRunner.SetMessageHandler(std::move(handler));
}

}  // namespace quenlox::script
