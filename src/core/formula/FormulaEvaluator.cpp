#include "formula/FormulaEvaluator.h"

#include <array>
#include <cmath>
#include <cstdio>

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

constexpr std::string_view kRealType = "Real";

/// The engine's "line:column" as a position; unknown when it does not read so.
TTextPosition PositionOfText(const std::string& text) {
    TTextPosition position;
    if (std::sscanf(text.c_str(), "%d:%d", &position.Line, &position.Column) != 2)
        return {};
    return position;
}
/// The host variables before the coefficients, in the order they are added.
constexpr std::array<std::string_view, 4> kFixedNames = {"Rt", "Tk", "NADCMin", "NADCMax"};
constexpr int kFirstCoefficient = static_cast<int>(kFixedNames.size());

constexpr std::string_view kCodeName = "Nadc";

double CheckedCode(double code) {
    if (!std::isfinite(code))
        CheckFinite(code);
    return code;
}

double AsDouble(long double value) {
    return static_cast<double>(value);
}

/// Nadc as a double; a numeric string counts as its number.
double ReadCode(const TValue& nadc) {
    if (nadc.IsNumber())
        return static_cast<double>(nadc.AsNumber());
    if (nadc.IsString()) {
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
        if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            ++i;
        lines.push_back(std::move(line));
        line.clear();
    }
    lines.push_back(std::move(line));
    return lines;
}

TFormulaEvaluator::TFormulaEvaluator(const TThermistorConfiguration& configuration)
    : FConfiguration(configuration),
      FLines(std::make_shared<const std::vector<std::string>>(kStartFormulaLines)) {}

void TFormulaEvaluator::SetFormulaLines(std::vector<std::string> lines) {
    FBound = false;
    FLines = std::make_shared<const std::vector<std::string>>(std::move(lines));
}

void TFormulaEvaluator::SetFormulaText(std::string_view text) {
    SetFormulaLines(SplitFormulaText(text));
}

const std::vector<std::string>& TFormulaEvaluator::FormulaLines() const {
    return *FLines;
}

void TFormulaEvaluator::SetMessageHandler(std::function<void(const std::string&)> handler) {
    FEngine.SetMessageHandler(std::move(handler));
}

long double TFormulaEvaluator::EvaluateFormula(long double Rt, long double Tk) {
    CollectNumbers(Rt, Tk);
    if (FBound && SameHostNames()) {
        double code = 0;
        if (FEngine.RunWithNumbers(FNumbers.data(), FNumbers.size(), kCodeName, code))
            return CheckedCode(code);
        if (FEngine.RepeatWithNumbers(FNumbers.data(), FNumbers.size()))
            return RunAndReadCode();
    }
    PrepareEngine();
    return RunAndReadCode();
}

void TFormulaEvaluator::CollectNumbers(long double Rt, long double Tk) {
    const TADCCodeRange range = CodeRange();
    const int count = FConfiguration.CoefficientCount();
    FNumbers.resize(static_cast<std::size_t>(kFirstCoefficient + count));
    FNumbers[0] = AsDouble(Rt);
    FNumbers[1] = AsDouble(Tk);
    FNumbers[2] = static_cast<double>(range.NADCMin);
    FNumbers[3] = static_cast<double>(range.NADCMax);
    for (int i = 0; i < count; ++i)
        FNumbers[static_cast<std::size_t>(kFirstCoefficient + i)] =
            AsDouble(FConfiguration.CoefficientValue(i));
}

TADCCodeRange TFormulaEvaluator::CodeRange() {
    const bool isSigned = FConfiguration.ADCSigned();
    const int bits = FConfiguration.ADCBits();
    if (!FRangeKnown || isSigned != FRangeSigned || bits != FRangeBits) {
        FRange = ADCCodeRange(isSigned, bits);
        FRangeSigned = isSigned;
        FRangeBits = bits;
        FRangeKnown = true;
    }
    return FRange;
}

bool TFormulaEvaluator::SameHostNames() const {
    if (static_cast<std::size_t>(FConfiguration.CoefficientCount()) != FBoundNames.size())
        return false;
    for (std::size_t i = 0; i < FBoundNames.size(); ++i)
        if (!script::SameText(FBoundNames[i], FConfiguration.CoefficientName(static_cast<int>(i))))
            return false;
    return true;
}

void TFormulaEvaluator::PrepareEngine() {
    FBound = false;
    FEngine.Clear();
    FEngine.SetLines(FLines);
    FEngine.SetLibrary(&script::GlobalLibrary());
    FEngine.SetSyntaxType(script::kBasicScriptSyntax);
    bool allAdded = true;
    for (std::size_t i = 0; i < kFixedNames.size(); ++i)
        allAdded = FEngine.AddVariable(kFixedNames[i], kRealType, FNumbers[i]) && allAdded;
    FBoundNames.clear();
    for (int i = 0; i < FConfiguration.CoefficientCount(); ++i) {
        FBoundNames.push_back(FConfiguration.CoefficientName(i));
        allAdded = FEngine.AddVariable(FBoundNames.back(), kRealType,
                                       FNumbers[static_cast<std::size_t>(kFirstCoefficient + i)]) &&
                   allAdded;
    }
    if (!FEngine.Compile())
        throw Error(FEngine.ErrorMessage() + " at " + FEngine.ErrorPosition(),
                    PositionOfText(FEngine.ErrorPosition()));
    // A name that was not added (it repeats another) leaves the engine with fewer host
    // variables than values: such a call always takes the full way.
    FBound = allAdded;
}

long double TFormulaEvaluator::RunAndReadCode() {
    FEngine.Execute();
    const TValue* nadc = FEngine.FindVariable(kCodeName);
    if (nadc == nullptr)
        throw Error(std::string(msg::kCantCalculateFormula));
    return CheckedCode(ReadCode(*nadc));
}

std::size_t TFormulaEvaluator::EvaluateFormulaBatch(const double* Rt, const long double* Tk,
                                                    double* codes, std::size_t count) {
    if (count == 0)
        return 0;
    CollectNumbers(Rt[0], Tk[0]);
    if (!FBound || !SameHostNames())
        return 0;
    FBatchTk.resize(count);
    for (std::size_t i = 0; i < count; ++i) FBatchTk[i] = AsDouble(Tk[i]);
    const double* varying[] = {Rt, FBatchTk.data()};
    const std::size_t done = FEngine.RunBatchWithNumbers(FNumbers.data(), FNumbers.size(), varying,
                                                         2, count, kCodeName, codes);
    // A code beyond the double range is an error of EvaluateFormula's.
    for (std::size_t i = 0; i < done; ++i)
        if (!std::isfinite(codes[i]))
            return i;
    return done;
}

TCodeFunction TFormulaEvaluator::AsCodeFunction() {
    return [this](long double Rt, long double Tk) { return EvaluateFormula(Rt, Tk); };
}

TCodeBatchFunction TFormulaEvaluator::AsCodeBatchFunction() {
    return [this](const double* Rt, const long double* Tk, double* codes, std::size_t count) {
        return EvaluateFormulaBatch(Rt, Tk, codes, count);
    };
}

}  // namespace quenlox
