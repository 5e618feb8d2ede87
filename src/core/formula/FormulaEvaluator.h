#pragma once
// The formula evaluator: runs the user's BASIC formula for one resistance and temperature
// and returns the ADC code it leaves in Nadc.
//
// The host variables of a call are Rt, Tk, NADCMin, NADCMax, one per coefficient (in
// index order, named by the coefficient; a name that repeats an earlier one, or names a
// library routine, is left out) and one per parameter the formula declares, in
// declaration order, with its current value (formula/FormulaParameters.h). The formula
// reads a parameter and never assigns it. The evaluator keeps one compiled formula for its text
// and these names, made at the first call after either changed; every call runs it from
// the current values, so a call behaves as if the text were compiled anew, and no
// variable the script created survives into the next call. The coefficients are checked
// through the configuration's CoefficientsStamp() and the ADC settings through their two
// fields, so that a call after no change sets only Rt and Tk; anything else that feeds
// FillHostNumbers must reset FFilledStamp when it changes.
// Not re-entrant: one evaluator, used by one call at a time.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "formula/FormulaParameters.h"
#include "model/Configuration.h"
#include "model/Thermistor.h"
#include "script/CompiledFormula.h"
#include "script/ScriptRunner.h"
#include "util/AdcRange.h"

namespace quenlox {

/// The start formula: four lines, the last one empty.
extern const std::vector<std::string> kStartFormulaLines;

class TFormulaEvaluator {
  public:
    /// Reads the coefficients (names and values, index order) and the ADC settings
    /// (ADCBits(), ADCSigned() -> ADCCodeRange) from the configuration at every call; does
    /// not own it.
    explicit TFormulaEvaluator(const TThermistorConfiguration& configuration);
    /// The variable a call returns in place of Nadc (any case), from the next call on: the
    /// error budget reads the power Pth that a formula assigns beside Nadc.
    void SetResultName(std::string name);
    /// True when the formula assigns its result variable in some statement. Raises the
    /// compile error.
    bool AssignsResult();
    /// The formula's lines; the origin is forgotten unless the lines are still those it
    /// was given for.
    void SetFormulaLines(std::vector<std::string> lines);
    /// The file the current lines were read from, and where they stand in it: compile and
    /// run errors then read "FILE:LINE:COLUMN: message" (PlacedMessage).
    void SetFormulaOrigin(TFormulaOrigin origin);
    /// The origin while the lines are still those it was given for; else none.
    TFormulaOrigin FormulaOrigin() const {
        return FOriginLines == FLines ? FOrigin : TFormulaOrigin{};
    }
    /// The editor's whole text; lines split at CR LF, lone CR or LF.
    void SetFormulaText(std::string_view text);
    const std::vector<std::string>& FormulaLines() const;
    /// Values for the formula's parameters in place of the declared ones, from the next
    /// call on; settings that name no declared parameter are passed over.
    void SetParameterSettings(TParameterSettings settings);
    /// ShowMessage(text) in a formula calls this, within the message budget; without a
    /// handler the text is dropped.
    void SetMessageHandler(std::function<void(const std::string&)> handler);
    /// Starts a new ShowMessage budget (1 MB of text, then one line saying the rest was
    /// dropped). The budget runs across calls: its owner starts one per sweep and per
    /// single evaluation (Check Syntax, the range check).
    void ResetMessageBudget();
    /// How runs go (the step limit; the step program on or off). Tests and the fuzz
    /// target turn the step program off to run everything on the tree.
    void SetRunOptions(const script::TRunOptions& options);
    /// The runs so far by the way they took.
    const script::TRunCounts& RunCounts() const;

    /// Compiles the formula for the current host names unless it is compiled already;
    /// raises the compile error, so that a run's errors are the run-time ones.
    void Compile();
    /// Runs the formula once; returns Nadc unrounded. Raises quenlox::Error with
    /// "<message> at <line>:<column>" and its position on a compile or run-time error (a
    /// malformed parameter declaration, a parameter named like another host variable or
    /// a routine, a parameter assigned are compile errors),
    /// the limit's message when a limit or a stop ends the run, or "Can't calculate
    /// formula, please check it correctness" when Nadc holds no number.
    /// Rt, Tk and the coefficients reach the script as doubles, and Nadc is read as a double.
    /// Inline: a call after no change, with the step program ready, costs the set-up of
    /// Rt and Tk, a check that nothing changed, and the run; everything else (compiling,
    /// filling the hosts, a fault) takes EvaluateFromAnyState or AfterRegisterRun.
    /// The values stay in the FPU from the caller's Rt to the code returned: moving a value
    /// between the FPU and the SSE registers goes through memory and costs more than the
    /// arithmetic.
    long double EvaluateFormula(long double Rt, long double Tk) {
        if (FReadyRegisters != nullptr && HostsCurrent()) [[likely]] {
            double* hosts = FHostNumbers.data();
            hosts[0] = static_cast<double>(Rt);
            // Two stores: merged into one vector store, Rt and Tk would be rounded through
            // the stack into SSE registers first.
            asm("" : "+m"(hosts[0]));
            hosts[1] = static_cast<double>(Tk);
            const long double number = FRunner.RunRegisters(*FReadyRegisters, hosts);
            // The code as a double, widened; x - x is 0 exactly when x is finite.
            const long double code = static_cast<double>(number);
            if (code - code == 0) [[likely]]
                return code;
            return AfterRegisterRun(number);
        }
        return EvaluateFromAnyState(Rt, Tk);
    }
    /// A callback bound to this evaluator, for TThermistor's CodeFunction.
    TCodeFunction AsCodeFunction();

  private:
    /// The compiled formula of the text for the current host names, with the host values
    /// that stay between calls in place; compiles when there is none or the names
    /// changed. Raises the compile error.
    const script::TCompiledFormula& CurrentFormula();
    /// True when the coefficient names are those the compiled formula was bound to.
    bool HostNamesCurrent() const;
    void BindHosts();
    /// FParameterValues from the declarations and the settings.
    void UpdateParameterValues();
    /// The compiled formula, or the first problem of its parameters as a failed one.
    std::shared_ptr<const script::TCompiledFormula> CompileWithParameters(
        std::vector<std::string> names, const script::TScriptLibrary* library);
    /// True when there is a compiled formula and the configuration's coefficients and ADC
    /// settings are those FHostNumbers was filled from.
    bool HostsCurrent() const {
        return FFormula && FFilledStamp == FConfiguration.CoefficientsStamp() &&
               FFilledAdcSettings == AdcSettings();
    }
    /// Binds and compiles when the names changed, then fills the host values.
    void RefreshHosts();
    /// The host values other than Rt and Tk into FHostNumbers, in host order.
    void FillHostNumbers();
    /// Rt and Tk of this call into FHostNumbers.
    void SetCallHosts(double Rt, double Tk) {
        FHostNumbers[0] = Rt;
        FHostNumbers[1] = Tk;
    }
    /// EvaluateFormula from any state. Takes Rt and Tk as they come, so that the inline
    /// part never rounds them outside the FPU.
    long double EvaluateFromAnyState(long double Rt, long double Tk);
    /// The code of a step program run's result: the tree's run after a fault (which
    /// raises it), else the result as a double, raising for one beyond the double range.
    long double AfterRegisterRun(long double number);
    /// The code of a run on the tree from the hosts in place.
    long double CodeFromTree();
    /// The two ADC settings as they lie in the configuration, so that one load reads both.
    std::uint16_t AdcSettings() const {
        return static_cast<std::uint16_t>(FConfiguration.ADCType << 8 |
                                          FConfiguration.ADCResolution);
    }

    /// What `step` returns; what it raises, raised with the place in the origin's file
    /// while the lines are the origin's.
    template <typename TStep>
    decltype(auto) Placed(TStep step);
    /// CurrentFormula and CodeFromTree, which raise the formula's errors, through Placed.
    const script::TCompiledFormula& PlacedCurrentFormula();
    long double PlacedCodeFromTree();

    const TThermistorConfiguration& FConfiguration;
    script::TFormulaLines FLines;
    TFormulaOrigin FOrigin;
    /// The lines FOrigin was given for.
    script::TFormulaLines FOriginLines;
    std::string FResultName;
    /// The host bindings: the coefficient names the formula was compiled for, and for
    /// each host slot the index of its value (0..3 the fixed ones, 4 + i coefficient i).
    std::vector<std::string> FBoundCoefficients;
    /// The declarations of the text, read when the text is compiled, and their values.
    TFormulaParameters FParameters;
    TParameterSettings FParameterSettings;
    std::vector<double> FParameterValues;
    std::vector<std::size_t> FHostSources;
    std::shared_ptr<const script::TCompiledFormula> FFormula;
    /// FFormula's step program, ready on FRunner, when the run options let it run; set by
    /// the first call after a change (EvaluateFromAnyState), null until then.
    const script::TRegisterProgram* FReadyRegisters = nullptr;
    /// What FHostNumbers was filled from: the configuration's CoefficientsStamp() and its
    /// ADC settings (AdcSettings).
    std::uint64_t FFilledStamp = 0;
    std::uint16_t FFilledAdcSettings = 0;
    script::TScriptRunner FRunner;
    /// Working memory of the calls.
    std::vector<double> FValues;
    std::vector<double> FHostNumbers;
};

/// Lines of an editor text: split at CR LF, lone CR or LF; a text ending in a line end
/// ends with an empty line.
std::vector<std::string> SplitFormulaText(std::string_view text);

/// A library function as the formula editor offers it: "Copy", "Copy(string S; number
/// Index; number Count)".
struct TFormulaFunction {
    std::string Name;
    std::string Hint;
};

/// The words of the formula's language, for the editor's colours and completion.
struct TFormulaWords {
    /// In upper case; any case matches.
    std::vector<std::string> Keywords;
    /// The variables a formula is given (the coefficients' under their default names) and
    /// its result.
    std::vector<std::string> Variables;
    std::vector<TFormulaFunction> Functions;
};

/// The words the evaluator and its engine know, made once.
const TFormulaWords& FormulaWords();

}  // namespace quenlox
