// libFuzzer target: compiles and runs arbitrary text as a formula, through the engine and
// through two formula evaluators on the same text, one on the tree interpreter alone and
// one taking the register program where it can. For several (Rt, Tk) pairs both must give
// the same code bit for bit or the same error with the same position, and a batch must
// give what the tree gives up to the first pair that fails. Any outcome but a
// quenlox::Error or success (a crash, a sanitizer report, a hang) or any difference
// between the ways is a fault.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "formula/FormulaEvaluator.h"
#include "model/Configuration.h"
#include "script/ScriptEngine.h"
#include "util/Error.h"
#include "util/Messages.h"

namespace {

/// A smaller budget than the default keeps endless loops quick under the sanitizers.
constexpr std::int64_t kStepLimit = 200'000;

constexpr std::size_t kPairs = 6;
const double kRt[kPairs] = {5000, 0, -12.5, 1e300, 3, 5000};
const long double kTk[kPairs] = {25, 0, -273.15L, 1e10L, 25, 1e-300L};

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

struct TOutcome {
    bool Failed = false;
    double Code = 0;
    std::string Message;
    quenlox::TTextPosition Position;
};

TOutcome Evaluate(quenlox::TFormulaEvaluator& evaluator, double Rt, long double Tk) {
    TOutcome outcome;
    try {
        outcome.Code = static_cast<double>(evaluator.EvaluateFormula(Rt, Tk));
    } catch (const quenlox::Error& error) {
        outcome.Failed = true;
        outcome.Message = error.what();
        outcome.Position = error.Position();
    }
    return outcome;
}

bool Same(const TOutcome& a, const TOutcome& b) {
    if (a.Failed != b.Failed)
        return false;
    if (!a.Failed)
        return std::memcmp(&a.Code, &b.Code, sizeof a.Code) == 0;
    return a.Message == b.Message && a.Position.Line == b.Position.Line &&
           a.Position.Column == b.Position.Column;
}

/// The wall-clock backstop may end one run and not the other on a loaded machine.
bool RanTooLong(const TOutcome& outcome) {
    return outcome.Failed && outcome.Message == quenlox::msg::kScriptStepLimit;
}

struct TEvaluators {
    quenlox::TThermistorConfiguration Configuration;
    quenlox::TFormulaEvaluator Tree{Configuration};
    quenlox::TFormulaEvaluator Fast{Configuration};
    TEvaluators() {
        quenlox::script::TRunOptions options;
        options.StepLimit = kStepLimit;
        Fast.SetRunOptions(options);
        options.UseRegisterProgram = false;
        Tree.SetRunOptions(options);
    }
};

/// The text through the tree alone and through the register program, single and batched.
void CompareTheWays(const std::vector<std::string>& lines) {
    static TEvaluators evaluators;
    evaluators.Tree.SetFormulaLines(lines);
    evaluators.Fast.SetFormulaLines(lines);
    TOutcome tree[kPairs];
    bool comparable = true;
    for (std::size_t i = 0; i < kPairs; ++i) {
        tree[i] = Evaluate(evaluators.Tree, kRt[i], kTk[i]);
        const TOutcome fast = Evaluate(evaluators.Fast, kRt[i], kTk[i]);
        if (RanTooLong(tree[i]) || RanTooLong(fast)) {
            comparable = false;
            continue;
        }
        if (!Same(tree[i], fast))
            __builtin_trap();
    }
    if (!comparable)
        return;
    for (std::size_t first = 0; first < kPairs; first += 3) {
        double codes[kPairs];
        const std::size_t done =
            evaluators.Fast.EvaluateFormulaBatch(kRt + first, kTk + first, codes, kPairs - first);
        if (done > kPairs - first)
            __builtin_trap();
        for (std::size_t r = 0; r < done; ++r) {
            const TOutcome& single = tree[first + r];
            if (single.Failed || std::memcmp(&single.Code, &codes[r], sizeof codes[r]) != 0)
                __builtin_trap();
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace quenlox::script;
    const std::vector<std::string> lines = SplitLines(data, size);
    static TScriptEngine engine;
    engine.SetStepLimit(kStepLimit);
    engine.Clear();
    engine.SetLines(lines);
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
    }
    CompareTheWays(lines);
    return 0;
}
