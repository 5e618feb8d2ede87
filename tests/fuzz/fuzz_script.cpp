// libFuzzer target: compiles and runs arbitrary text as a formula, through the engine and
// through the formula evaluator twice (the second call reuses the compiled form), then
// evaluates a batch of pairs and checks every code it gives against a single call. Any
// outcome but a quenlox::Error or success (a crash, a sanitizer report, a hang, a batch
// code that differs from its single call) is a fault.

#include <cstddef>
#include <cstdint>
#include <cstring>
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

/// Every code of a batch must be what a single call gives for its pair, bit for bit.
void CheckBatchAgainstSingleCalls(quenlox::TFormulaEvaluator& evaluator) {
    constexpr std::size_t kPairs = 6;
    const double rt[kPairs] = {5000, 0, -12.5, 1e300, 3, 5000};
    const long double tk[kPairs] = {25, 0, -273.15L, 1e10L, 25, 1e-300L};
    double codes[kPairs];
    const std::size_t done = evaluator.EvaluateFormulaBatch(rt, tk, codes, kPairs);
    if (done > kPairs)
        __builtin_trap();
    for (std::size_t i = 0; i < done; ++i) {
        double single = 0;
        try {
            single = static_cast<double>(evaluator.EvaluateFormula(rt[i], tk[i]));
        } catch (const quenlox::Error&) {
            __builtin_trap();  // the batch gave a code where the single call fails
        }
        if (std::memcmp(&single, &codes[i], sizeof single) != 0)
            __builtin_trap();
    }
}

/// The formula evaluator on the same text, called twice so that the second call reuses
/// the compiled form, then in a batch.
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
    CheckBatchAgainstSingleCalls(evaluator);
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
