/*
 * Compiles the formula text together with its host variables and runs it for one resistance and
 * temperature. After a change of text, result name, coefficients or ADC settings, the next call
 * goes through RefreshHosts, which binds and compiles again where needed and then fills the host
 * values. A run takes the register program when one is ready; the tree serves when there is none,
 * or when that program yields a NaN. Errors of compiling and of tree runs pass through Placed,
 * which adds the place in the formula's file while the lines still belong to that origin.
 */
#include "formula/FormulaEvaluator.h"

#include <array>
#include <cmath>
#include <string_view>
#include <unordered_set>

#include "formula/ParameterAssignments.h"
#include "script/Lexer.h"
#include "script/Library.h"
#include "script/Names.h"
#include "util/AdcRange.h"
#include "util/Error.h"
#include "util/Messages.h"
#include "util/NumberEntry.h"
#include "util/Rounding.h"

namespace quenlox {

using script::TValue;

const std::vector<std::string> kStartFormulaLines = {"R1 = 5000", "K = Rt/(Rt + R1)",
                                                     "NADC = NADCMax * K", ""};

namespace {

/// The host variables before the coefficients, in the order they are added.
constexpr std::array<std::string_view, 4> kFixedNames = {"Rt", "Tk", "NADCMin", "NADCMax"};
constexpr std::size_t kFirstCoefficient = kFixedNames.size();

constexpr std::string_view kCodeName = "Nadc";

// Only an infinite or NaN code reaches CheckFinite, so an ordinary code costs a single test.
double CheckedCode(double code) {
    if (!std::isfinite(code))
        CheckFinite(code);
    return code;
}

/// Nadc as a double; a numeric string counts as its number.
double ReadCode(const TValue& nadc) {
    if (nadc.IsNumber())
        return static_cast<double>(nadc.AsNumber());
    if (nadc.IsString()) {
        // A string that is no number falls through to the general message below instead of showing
        // the parser's own error. The decimal point is '.' here, whatever separator the user has
        // chosen.
        try {
            return static_cast<double>(StrToFloatStrict(nadc.AsString(), '.'));
        } catch (const Error&) {
        }
    }
    throw Error(std::string(msg::kCantCalculateFormula));
}

}  // namespace

std::vector<std::string> SplitFormulaText(std::string_view text) {
    std::vector<std::string> lines;
    std::string line;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c != '\r' && c != '\n') {
            line += c;
            continue;
        }
        // CR LF is one line end: "a", CR, LF, "b" gives two lines with no empty one between them.
        if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            ++i;
        lines.push_back(std::move(line));
        // A moved-from string has no specified content, so it is cleared before the next line is
        // gathered.
        line.clear();
    }
    // The last line is added even when empty, so an empty text gives one empty line.
    lines.push_back(std::move(line));
    return lines;
}

const TFormulaWords& FormulaWords() {
    // Built by the first call and kept; C++ runs the initialiser of a local static once even when
    // several threads arrive together.
    static const TFormulaWords words = [] {
        TFormulaWords made;
        for (const std::string_view keyword : script::KeywordSpellings())
            made.Keywords.emplace_back(keyword);
        for (const std::string_view name : kFixedNames) made.Variables.emplace_back(name);
        const TThermistorConfiguration defaults;
        for (int i = 0; i < defaults.CoefficientCount(); ++i)
            made.Variables.push_back(defaults.CoefficientName(i));
        made.Variables.emplace_back(kCodeName);
        for (const script::TLibraryFunction& function : script::GlobalLibraryFunctions())
            made.Functions.push_back({std::string(function.Name), std::string(function.Hint)});
        return made;
    }();
    return words;
}

TFormulaEvaluator::TFormulaEvaluator(const TThermistorConfiguration& configuration)
    : FConfiguration(configuration),
      FLines(std::make_shared<const std::vector<std::string>>(kStartFormulaLines)),
      FResultName(kCodeName) {}

// The result name is an input of the compile, so a new name drops the compiled formula.
// FReadyRegisters belongs to that formula and must not outlive it.
void TFormulaEvaluator::SetResultName(std::string name) {
    FResultName = std::move(name);
    FReadyRegisters = nullptr;
    FFormula.reset();
}

bool TFormulaEvaluator::AssignsResult() {
    const script::TCompiledFormula& formula = CurrentFormula();
    const int slot = formula.ResultSlot();
    // A negative slot means the compiled formula has no such variable, so there is nothing to
    // search for. Otherwise the half-open range below covers just the result's own slot.
    if (slot < 0)
        return false;
    const auto first = static_cast<std::size_t>(slot);
    return FindAssignedGlobal(formula.Tree(), first, first + 1).has_value();
}

void TFormulaEvaluator::SetFormulaLines(std::vector<std::string> lines) {
    FLines = std::make_shared<const std::vector<std::string>>(std::move(lines));
    FReadyRegisters = nullptr;
    FFormula.reset();
    // The origin holds by pointer identity, not by text. When the new lines equal the old ones,
    // pointing FOriginLines at the new object keeps the origin alive; otherwise the pointers
    // differ and FormulaOrigin and Placed pass it over.
    if (FOriginLines && *FOriginLines == *FLines)
        FOriginLines = FLines;
}

// Ties the origin to the lines held now, so set the lines first: an origin given before a
// different text is lost.
void TFormulaEvaluator::SetFormulaOrigin(TFormulaOrigin origin) {
    FOrigin = std::move(origin);
    FOriginLines = FLines;
}

void TFormulaEvaluator::SetFormulaText(std::string_view text) {
    SetFormulaLines(SplitFormulaText(text));
}

const std::vector<std::string>& TFormulaEvaluator::FormulaLines() const {
    return *FLines;
}

void TFormulaEvaluator::SetParameterSettings(TParameterSettings settings) {
    // Settings change the parameters' values but not their names, so the compiled formula is kept
    // and only the numbers are worked out again.
    FParameterSettings = std::move(settings);
    UpdateParameterValues();
    FFilledStamp = 0;  // the host values are filled anew at the next call
}

void TFormulaEvaluator::UpdateParameterValues() {
    FParameterValues.clear();
    for (long double value : ParameterValues(FParameters, FParameterSettings))
        FParameterValues.push_back(static_cast<double>(value));
}

void TFormulaEvaluator::SetMessageHandler(std::function<void(const std::string&)> handler) {
    FRunner.SetMessageHandler(std::move(handler));
}

void TFormulaEvaluator::ResetMessageBudget() {
    FRunner.ResetMessageBudget();
}

void TFormulaEvaluator::SetRunOptions(const script::TRunOptions& options) {
    FRunner.SetOptions(options);
    // The options decide whether the step program may run, so the next call has to ask the runner
    // for it again.
    FReadyRegisters = nullptr;
}

const script::TRunCounts& TFormulaEvaluator::RunCounts() const {
    return FRunner.Counts();
}

// Compares exactly, so a name that changes only in case also counts as changed and leads to a new
// binding. It runs only once HostsCurrent has failed, not on every call.
inline bool TFormulaEvaluator::HostNamesCurrent() const {
    const int count = FConfiguration.CoefficientCount();
    if (static_cast<std::size_t>(count) != FBoundCoefficients.size())
        return false;
    const std::string* bound = FBoundCoefficients.data();
    for (int i = 0; i < count; ++i) {
        const std::string& name = FConfiguration.CoefficientName(i);
        const std::size_t size = name.size();
        if (size != bound[i].size())
            return false;
        const char* a = name.data();
        const char* b = bound[i].data();
        for (std::size_t k = 0; k < size; ++k)
            if (a[k] != b[k])
                return false;
    }
    return true;
}

// Builds two lists in step: the names, whose index is the host slot, and FHostSources, which says
// where in FValues that slot's number lies. They part company when a name is refused. With
// coefficients A, Rt and B, Rt repeats a fixed name and gets no slot, so B has slot 5 but source
// 6.
void TFormulaEvaluator::BindHosts() {
    const script::TScriptLibrary* library = &script::GlobalLibrary();
    std::vector<std::string> names;
    FHostSources.clear();
    FBoundCoefficients.clear();
    const auto bind = [&](std::string_view name, std::size_t source) {
        if (!script::CanAddHostName(names, library, name))
            return;
        names.emplace_back(name);
        FHostSources.push_back(source);
    };
    for (std::size_t i = 0; i < kFixedNames.size(); ++i) bind(kFixedNames[i], i);
    for (int i = 0; i < FConfiguration.CoefficientCount(); ++i) {
        bind(FConfiguration.CoefficientName(i), kFirstCoefficient + FBoundCoefficients.size());
        // Recorded even when bind refused the name: HostNamesCurrent compares with all the
        // coefficients, and the next source number is counted from this size.
        FBoundCoefficients.push_back(FConfiguration.CoefficientName(i));
    }
    FReadyRegisters = nullptr;
    FFormula = CompileWithParameters(std::move(names), library);
    // FParameters is filled by the compile above, so the size is known only now. Three
    // coefficients and two parameters give 4 + 3 + 2 = 9 values.
    const std::size_t valueCount =
        kFirstCoefficient + FBoundCoefficients.size() + FParameters.size();
    FHostNumbers.resize(FHostSources.size());
    FValues.resize(valueCount);
}

std::shared_ptr<const script::TCompiledFormula> TFormulaEvaluator::CompileWithParameters(
    std::vector<std::string> names, const script::TScriptLibrary* library) {
    // A failed formula has no parameters, and so no hosts for them: a source left behind
    // would name a value that is not there.
    const std::size_t firstParameter = names.size();
    const auto failed = [this, firstParameter](std::string message, TTextPosition position) {
        // The values must shrink together with the declarations, because FillHostNumbers copies
        // all of FParameterValues into FValues, which is sized from FParameters.
        FParameters.clear();
        UpdateParameterValues();
        FHostSources.resize(firstParameter);
        return script::TCompiledFormula::Failed(FLines, std::move(message), position);
    };
    if (const auto problem = TryParseFormulaParameters(*FLines, FParameters))
        return failed(problem->Message, problem->Position);
    UpdateParameterValues();
    const std::size_t firstSource = kFirstCoefficient + FBoundCoefficients.size();
    // The names taken so far, looked up in constant time however many parameters there are;
    // they view `names`, which is not reallocated below, and the declarations.
    names.reserve(names.size() + FParameters.size());
    std::unordered_set<std::string_view, script::TNameHash, script::TNameEqual> taken(names.begin(),
                                                                                      names.end());
    for (std::size_t i = 0; i < FParameters.size(); ++i) {
        const TFormulaParameter& parameter = FParameters[i];
        // The insertion both tests and records the name, so a parameter that repeats a host
        // variable or an earlier parameter is caught by the same step.
        if (!taken.insert(parameter.Name).second ||
            (library != nullptr && library->Find(parameter.Name) != nullptr))
            return failed(msg::FillFields(msg::kParamHostNameFormat, {parameter.Name}),
                          {parameter.Line, parameter.Column});
        names.push_back(parameter.Name);
        FHostSources.push_back(firstSource + i);
    }
    // The names are complete by now, and their order is the slot order that FHostSources follows.
    auto formula = script::TCompiledFormula::Compile(FLines, names, library, FResultName);
    if (!formula->Ok())
        return formula;
    // Parameters hold the slots from firstParameter on. If six hosts come before them, an
    // assignment to slot 7 concerns parameter 7 - 6 = 1, the second one declared.
    if (const auto assigned = FindAssignedGlobal(formula->Tree(), firstParameter,
                                                 firstParameter + FParameters.size()))
        return failed(msg::FillFields(msg::kParamAssignedFormat,
                                      {FParameters[assigned->Slot - firstParameter].Name}),
                      assigned->Position);
    // A formula that never assigns Nadc is refused; one read for another result says so
    // through AssignsResult.
    const int code = formula->ResultSlot();
    // A variable that is absent and one that is read but not assigned give the same message,
    // placed at the start of the text since no statement can be pointed to.
    if (script::SameName(FResultName, kCodeName) &&
        (code < 0 || !FindAssignedGlobal(formula->Tree(), static_cast<std::size_t>(code),
                                         static_cast<std::size_t>(code) + 1)))
        return failed(std::string(msg::kNadcNeverAssigned), {1, 1});
    return formula;
}

void TFormulaEvaluator::RefreshHosts() {
    // When only values changed, the compiled formula stays and just the numbers are filled again.
    if (!FFormula || !HostNamesCurrent())
        BindHosts();
    FillHostNumbers();
    // Recorded for a failed compile as well, so later calls raise the stored error without
    // compiling again until something changes.
    FFilledStamp = FConfiguration.CoefficientsStamp();
    FFilledAdcSettings = AdcSettings();
}

inline const script::TCompiledFormula& TFormulaEvaluator::CurrentFormula() {
    if (!HostsCurrent()) [[unlikely]]
        RefreshHosts();
    if (!FFormula->Ok())
        FFormula->RaiseError();
    return *FFormula;
}

void TFormulaEvaluator::Compile() {
    PlacedCurrentFormula();
}

void TFormulaEvaluator::FillHostNumbers() {
    const TADCCodeRange range = ADCCodeRange(FConfiguration.ADCSigned(), FConfiguration.ADCBits());
    double* values = FValues.data();
    // The first two entries of FValues belong to Rt and Tk and are not filled, since the copy to
    // the slots below starts at 2.
    values[2] = range.NADCMin;
    values[3] = range.NADCMax;
    // This count must equal the number of bound coefficients, or the writes would miss the layout
    // BindHosts made. RefreshHosts ensures it by checking the names first.
    const int count = FConfiguration.CoefficientCount();
    for (int i = 0; i < count; ++i)
        values[kFirstCoefficient + static_cast<std::size_t>(i)] =
            static_cast<double>(FConfiguration.CoefficientValue(i));
    double* parameters = values + kFirstCoefficient + static_cast<std::size_t>(count);
    for (std::size_t i = 0; i < FParameterValues.size(); ++i) parameters[i] = FParameterValues[i];
    // Rt and Tk, always the first two hosts, are set by every call.
    for (std::size_t slot = 2; slot < FHostSources.size(); ++slot)
        FHostNumbers[slot] = FValues[FHostSources[slot]];
}

long double TFormulaEvaluator::EvaluateFromAnyState(long double Rt, long double Tk) {
    // This must come first: it may bind anew, which resizes FHostNumbers and clears
    // FReadyRegisters. Only then can the program be fetched and Rt and Tk be stored.
    const script::TCompiledFormula& formula = PlacedCurrentFormula();
    FReadyRegisters = FRunner.ReadyRegisters(formula);
    SetCallHosts(static_cast<double>(Rt), static_cast<double>(Tk));
    if (FReadyRegisters != nullptr)
        return AfterRegisterRun(FRunner.RunRegisters(*FReadyRegisters, FHostNumbers.data()));
    return PlacedCodeFromTree();
}

long double TFormulaEvaluator::AfterRegisterRun(long double number) {
    // False only for NaN, which sends the call to the tree with the hosts already stored. A finite
    // result too large for a double, such as 1e400, goes the other way: it becomes infinite when
    // narrowed, and CheckedCode deals with it.
    if (number == number)
        return CheckedCode(static_cast<double>(number));
    return PlacedCodeFromTree();
}

// The return type is decltype(auto) so that the reference from CurrentFormula passes through as a
// reference; plain auto would return a copy of the formula.
template <typename TStep>
decltype(auto) TFormulaEvaluator::Placed(TStep step) {
    try {
        return step();
    } catch (const Error& error) {
        // Compares the pointers, not the texts. Without an origin FOriginLines is null and so
        // differs from FLines, and the error goes on unchanged.
        if (FOriginLines != FLines)
            throw;
        RaiseAtOrigin(error, FOrigin);
    }
}

const script::TCompiledFormula& TFormulaEvaluator::PlacedCurrentFormula() {
    return Placed([this]() -> const script::TCompiledFormula& { return CurrentFormula(); });
}

long double TFormulaEvaluator::PlacedCodeFromTree() {
    return Placed([this] { return CodeFromTree(); });
}

long double TFormulaEvaluator::CodeFromTree() {
    return CheckedCode(ReadCode(FRunner.RunTree(*FFormula, FHostNumbers.data())));
}

// The callback holds a bare pointer to this evaluator, so the evaluator must outlive it and stay
// where it is. It also shares the evaluator's working memory with direct calls, so the two must
// not overlap.
TCodeFunction TFormulaEvaluator::AsCodeFunction() {
    return [this](long double Rt, long double Tk) { return EvaluateFormula(Rt, Tk); };
}

}  // namespace quenlox
