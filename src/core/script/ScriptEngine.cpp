#include "script/ScriptEngine.h"

#include <algorithm>

#include "script/Lexer.h"
#include "script/Limits.h"
#include "script/Names.h"
#include "script/Parser.h"
#include "script/Resolver.h"
#include "util/Error.h"
#include "util/Messages.h"

namespace quenlox::script {
namespace {

class TEmptyLibrary final : public TScriptLibrary {
  public:
    const TLibraryFunction* Find(std::string_view) const override { return nullptr; }
};

const TScriptLibrary& EmptyLibrary() {
    static const TEmptyLibrary library;
    return library;
}

std::string PositionText(int line, int column) {
    return std::to_string(line) + ":" + std::to_string(column);
}

std::size_t TextLength(const std::vector<std::string>& lines) {
    std::size_t length = 0;
    for (const std::string& line : lines) length += line.size() + 1;
    return length;
}

}  // namespace

TScriptEngine::TScriptEngine() {
    FContext.MessageHandler = &FMessageHandler;
}

TScriptEngine::~TScriptEngine() = default;

void TScriptEngine::Clear() {
    Settle();
    FHostCount = 0;
    FHasRun = false;
    FReady = false;
    FHostNumbersValid = false;
}

void TScriptEngine::SetLines(const std::vector<std::string>& lines) {
    Settle();
    FSharedLines.reset();
    if (lines == FLines)
        return;
    FLines = lines;
    InvalidateCompiled();
}

void TScriptEngine::SetLines(const std::shared_ptr<const std::vector<std::string>>& lines) {
    Settle();
    if (lines == FSharedLines)
        return;
    if (!lines || *lines != FLines) {
        FLines = lines ? *lines : std::vector<std::string>();
        InvalidateCompiled();
    }
    FSharedLines = lines;
}

void TScriptEngine::SetLibrary(const TScriptLibrary* library) {
    Settle();
    if (library == FLibrary)
        return;
    FLibrary = library;
    // Which names the library hides decides what AddVariable keeps.
    FHost.resize(FHostCount);
    InvalidateCompiled();
}

void TScriptEngine::SetSyntaxType(std::string_view name) {
    Settle();
    // The host's usual argument is the constant itself: no need to compare its bytes.
    const bool isConstant =
        name.data() == kBasicScriptSyntax.data() && name.size() == kBasicScriptSyntax.size();
    if (isConstant && FSyntaxIsBasic)
        return;
    FSyntaxIsBasic = isConstant || SameText(name, kBasicScriptSyntax);
    if (SameText(name, FSyntaxType))
        return;
    FSyntaxType = std::string(name);
    InvalidateCompiled();
}

bool TScriptEngine::IsVisible(std::string_view name) const {
    for (std::size_t i = 0; i < FHostCount; ++i)
        if (SameName(FHost[i].Name, name))
            return true;
    return FLibrary != nullptr && FLibrary->Find(name) != nullptr;
}

void TScriptEngine::AddNewHost(std::string_view name, std::string_view typeName,
                               const TValue& value) {
    FHost.resize(FHostCount);
    FHost.push_back({std::string(name), std::string(typeName), value});
    ++FHostCount;
    InvalidateCompiled();
}

bool TScriptEngine::AddVariable(std::string_view name, std::string_view typeName,
                                const TValue& value) {
    Settle();
    FReady = false;
    FHostNumbersValid = false;
    if (RepeatsHost(name)) {
        FHost[FHostCount++].Value.Assign(value);
        return true;
    }
    if (IsVisible(name))
        return false;
    AddNewHost(name, typeName, value);
    return true;
}

bool TScriptEngine::CanRepeatWith(std::size_t count) const {
    return FCompiledValid && FCompiledOk && FCompiledHostCount == count && FHost.size() >= count;
}

bool TScriptEngine::RepeatWithNumbers(const double* numbers, std::size_t count) {
    if (!CanRepeatWith(count))
        return false;
    Settle();
    FHostCount = count;
    FHasRun = false;
    for (std::size_t i = 0; i < count; ++i) FHost[i].Value.SetNumber(numbers[i]);
    FHostNumbers.assign(numbers, numbers + count);
    FHostNumbersValid = true;
    FReady = true;
    return true;
}

bool TScriptEngine::RunWithNumbers(const double* numbers, std::size_t count, std::string_view name,
                                   double& number) {
    if (!CanRepeatWith(count) || !CanRunFlat())
        return false;
    const int slot = StoredSlot(name);
    if (slot < 0)
        return false;
    if (!FFlat.ExecuteFromNumbers(numbers)) {
        // The registers no longer hold the pending run; nothing can read it after this.
        FRunPending = false;
        RepeatWithNumbers(numbers, count);
        return false;
    }
    FHostCount = count;
    FHostNumbers.resize(count);
    std::copy(numbers, numbers + count, FHostNumbers.begin());
    FHostNumbersValid = true;
    FReady = true;
    FHasRun = true;
    FRunPending = true;
    number = static_cast<double>(FFlat.Register(static_cast<std::size_t>(slot)));
    return true;
}

std::size_t TScriptEngine::RunBatchWithNumbers(const double* numbers, std::size_t count,
                                               const double* const* varying,
                                               std::size_t varyingCount, std::size_t rows,
                                               std::string_view name, double* codes) {
    if (!CanRepeatWith(count) || !CanRunFlat() || varyingCount > count)
        return 0;
    const int slot = StoredSlot(name);
    if (slot < 0)
        return 0;
    return FFlat.ExecuteBatch(numbers, varying, varyingCount, rows, static_cast<std::size_t>(slot),
                              codes);
}

void TScriptEngine::SettlePendingRun() const {
    FRunPending = false;
    for (std::size_t i = 0; i < FHostCount; ++i) FHost[i].Value.SetNumber(FHostNumbers[i]);
    FFlat.StoreRun(FHostNumbers.data(), FGlobals);
}

bool TScriptEngine::Compile() {
    Settle();
    if (FCompiledValid && FCompiledHostCount == FHostCount) {
        FReady = FCompiledOk;
        return FCompiledOk;
    }
    FCompiledValid = true;
    FCompiledHostCount = FHostCount;
    FProgram.reset();
    FFlat.Reset();
    FLastLookupSlot = -1;
    FStoredSlot = -1;
    FErrorMessage.clear();
    FErrorPosition.clear();
    try {
        if (!SameName(FSyntaxType, kBasicScriptSyntax))
            throw TCompileFailure{
                msg::FillFields(msg::kScriptUnknownSyntaxTypeFormat, {FSyntaxType}), 1, 1};
        if (TextLength(FLines) > kMaxTextLength)
            throw TCompileFailure{std::string(msg::kScriptTooLong), 1, 1};
        auto program = std::make_unique<TProgram>(ParseBasic(FLines));
        std::vector<std::string> hostNames;
        hostNames.reserve(FHostCount);
        for (std::size_t i = 0; i < FHostCount; ++i) hostNames.push_back(FHost[i].Name);
        ResolveNames(*program, hostNames, FLibrary != nullptr ? *FLibrary : EmptyLibrary());
        FProgram = std::move(program);
        FGlobals.assign(FProgram->GlobalNames.size(), TValue());
        FFlat.Build(*FProgram, FHostCount);
        FCompiledOk = true;
    } catch (const TCompileFailure& failure) {
        FErrorMessage = failure.Message;
        FErrorPosition = PositionText(failure.Line, failure.Column);
        FCompiledOk = false;
    }
    FReady = FCompiledOk;
    return FCompiledOk;
}

void TScriptEngine::Execute() {
    Settle();
    if (!FReady)
        throw Error(std::string(msg::kScriptNotCompiled));
    if (FHostNumbersValid && CanRunFlat() && FFlat.RunFromNumbers(FHostNumbers.data(), FGlobals)) {
        FHasRun = true;
        return;
    }
    for (std::size_t i = 0; i < FHostCount; ++i) FGlobals[i].Assign(FHost[i].Value);
    for (std::size_t i = FHostCount; i < FGlobals.size(); ++i) FGlobals[i].SetNull();
    FHasRun = true;
    if (!RunsFlat())
        FInterpreter.Run(*FProgram, FGlobals, FContext);
}

bool TScriptEngine::CanRunFlat() const {
    // Within these bounds the tree would neither hit the step limit nor read the clock.
    const std::int64_t steps = FFlat.StatementCount();
    return FFlat.IsBuilt() && steps <= FInterpreter.StepLimit() && steps < kClockSteps;
}

bool TScriptEngine::RunsFlat() {
    return CanRunFlat() && FFlat.Run(FGlobals);
}

std::string TScriptEngine::RunErrorPosition() const {
    return PositionText(FInterpreter.ErrorLine(), FInterpreter.ErrorColumn());
}

TValue TScriptEngine::GetVariable(std::string_view name) const {
    const TValue* value = FindVariable(name);
    return value != nullptr ? *value : TValue();
}

const TValue* TScriptEngine::FindVariable(std::string_view name) const {
    Settle();
    if (!FHasRun || !FProgram) {
        for (std::size_t i = 0; i < FHostCount; ++i)
            if (SameName(FHost[i].Name, name))
                return &FHost[i].Value;
        return nullptr;
    }
    const int slot = GlobalSlot(name);
    return slot < 0 ? nullptr : &FGlobals[static_cast<std::size_t>(slot)];
}

int TScriptEngine::GlobalSlot(std::string_view name) const {
    if (FLastLookupSlot >= 0 && SameName(FLastLookupName, name))
        return FLastLookupSlot;
    FLastLookupSlot = -1;
    const auto& names = FProgram->GlobalNames;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (SameName(names[i], name)) {
            FLastLookupSlot = static_cast<int>(i);
            FLastLookupName = std::string(name);
            break;
        }
    }
    return FLastLookupSlot;
}

int TScriptEngine::StoredSlot(std::string_view name) {
    if (FStoredSlot >= 0 && SameText(FStoredName, name))
        return FStoredSlot;
    const int slot = GlobalSlot(name);
    if (slot < 0 || !FFlat.Stores(static_cast<std::size_t>(slot)))
        return -1;
    FStoredSlot = slot;
    FStoredName = std::string(name);
    return slot;
}

void TScriptEngine::SetMessageHandler(std::function<void(const std::string&)> handler) {
    FMessageHandler = std::move(handler);
}

}  // namespace quenlox::script
