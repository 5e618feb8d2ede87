#include "formula/FormulaEvaluator.h"

#include <cmath>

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
    FEngine.Clear();
    FEngine.SetLines(FLines);
    FEngine.SetLibrary(&script::GlobalLibrary());
    FEngine.SetSyntaxType(script::kBasicScriptSyntax);
    FEngine.AddVariable("Rt", kRealType, AsDouble(Rt));
    FEngine.AddVariable("Tk", kRealType, AsDouble(Tk));
    const TADCCodeRange range = ADCCodeRange(FConfiguration.ADCSigned(), FConfiguration.ADCBits());
    FEngine.AddVariable("NADCMin", kRealType, static_cast<double>(range.NADCMin));
    FEngine.AddVariable("NADCMax", kRealType, static_cast<double>(range.NADCMax));
    for (int i = 0; i < FConfiguration.CoefficientCount(); ++i)
        FEngine.AddVariable(FConfiguration.CoefficientName(i), kRealType,
                            AsDouble(FConfiguration.CoefficientValue(i)));
    if (!FEngine.Compile())
        throw Error(FEngine.ErrorMessage() + " at " + FEngine.ErrorPosition());
    FEngine.Execute();
    const TValue* nadc = FEngine.FindVariable("Nadc");
    if (nadc == nullptr)
        throw Error(std::string(msg::kCantCalculateFormula));
    const double code = ReadCode(*nadc);
    if (!std::isfinite(code))
        CheckFinite(code);
    return code;
}

TCodeFunction TFormulaEvaluator::AsCodeFunction() {
    return [this](long double Rt, long double Tk) { return EvaluateFormula(Rt, Tk); };
}

}  // namespace quenlox
