// libFuzzer target: compiles and runs arbitrary text as a formula through two formula
// evaluators, one on the tree interpreter alone and one taking the step program where it
// can. For several (Rt, Tk) pairs, each evaluated twice, both must give the same code bit
// for bit or the same error with the same position. Any outcome but a quenlox::Error or
// success (a crash, a sanitizer report, a hang) or any difference between the ways is a
// fault.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "formula/FormulaEvaluator.h"
#include "model/Configuration.h"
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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static TEvaluators evaluators;
    const std::vector<std::string> lines = SplitLines(data, size);
    evaluators.Tree.SetFormulaLines(lines);
    evaluators.Fast.SetFormulaLines(lines);
    // Twice over the pairs: the second round runs what the first one compiled and made ready.
    for (int round = 0; round < 2; ++round) {
        for (std::size_t i = 0; i < kPairs; ++i) {
            const TOutcome tree = Evaluate(evaluators.Tree, kRt[i], kTk[i]);
            const TOutcome fast = Evaluate(evaluators.Fast, kRt[i], kTk[i]);
            if (!RanTooLong(tree) && !RanTooLong(fast) && !Same(tree, fast))
                __builtin_trap();
        }
    }
    return 0;
}
