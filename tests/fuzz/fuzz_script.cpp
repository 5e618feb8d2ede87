// libFuzzer target: compiles and runs arbitrary text as a formula, through the engine and
// through the formula evaluator twice (the second call reuses the compiled form). Any
// outcome but a quenlox::Error or success (a crash, a sanitizer report, a hang) is a fault.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "formula/FormulaEvaluator.h"
#include "model/Configuration.h"
#include "script/ScriptEngine.h"
#include "util/Error.h"

namespace {

std::vector<std::string> SplitLines(const std::uint8_t* data, std::size_t size) {
    std::vector<std::string> lines(1);
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] == '\n')
            lines.emplace_back();
        else
            lines.back() += static_cast<char>(data[i]);
    }
    return lines;
}

/// The formula evaluator on the same text, called twice so that the second call reuses
/// the compiled form.
void EvaluateTwice(std::vector<std::string> lines) {
    static quenlox::TThermistorConfiguration configuration;
    static quenlox::TFormulaEvaluator evaluator(configuration);
    evaluator.SetFormulaLines(std::move(lines));
    for (long double Rt : {5000.0L, 12.5L}) {
        try {
            evaluator.EvaluateFormula(Rt, 25);
        } catch (const quenlox::Error&) {
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace quenlox::script;
    static TScriptEngine engine;
    // A smaller budget than the default keeps endless loops quick under the sanitizers.
    engine.SetStepLimit(200'000);
    engine.Clear();
    engine.SetLines(SplitLines(data, size));
    engine.SetLibrary(&GlobalLibrary());
    engine.SetSyntaxType(kBasicScriptSyntax);
    engine.AddVariable("Rt", "Real", TValue::Number(5000));
    engine.AddVariable("Tk", "Real", TValue::Number(25));
    engine.AddVariable("NADCMin", "Real", TValue::Number(0));
    engine.AddVariable("NADCMax", "Real", TValue::Number(255));
    engine.AddVariable("A", "Real", TValue::Number(1e-3));
    if (!engine.Compile())
        return 0;
    try {
        engine.Execute();
        engine.GetVariable("Nadc");
        // A second run must behave the same as the first.
        engine.Execute();
    } catch (const quenlox::Error&) {
        return 0;  // a text that exhausts the small budget would take the full one below
    }
    EvaluateTwice(SplitLines(data, size));
    return 0;
}
