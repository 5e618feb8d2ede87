#pragma once
// The formula evaluator: runs the user's BASIC formula for one resistance and temperature
// and returns the ADC code it leaves in Nadc.
//
// Every call clears the engine, sets the text, the global library and the syntax type,
// adds Rt, Tk, NADCMin, NADCMax and one variable per coefficient (in index order, named
// by the coefficient), compiles, runs and reads Nadc. The engine reuses its compiled form
// while the text is unchanged; a call behaves as if the text were compiled anew, and no
// variable the script created survives into the next call.
// Not re-entrant: one engine, used by one call at a time.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "formula/FormulaParameters.h"
#include "model/Configuration.h"
#include "model/Thermistor.h"
#include "script/ScriptEngine.h"
#include "util/AdcRange.h"

namespace quenlox {

/// The start formula: four lines, the last one empty.
extern const std::vector<std::string> kStartFormulaLines;

class TFormulaEvaluator {
  public:
    /// Reads the coefficients (names and values, index order) and the ADC settings
    /// (ADCBits(), ADCSigned() -> ADCCodeRange) from the configuration at every call; does not own
    /// it.
    explicit TFormulaEvaluator(const TThermistorConfiguration& configuration);
    void SetFormulaLines(std::vector<std::string> lines);
    /// The editor's whole text; lines split at CR LF, lone CR or LF.
    void SetFormulaText(std::string_view text);
    const std::vector<std::string>& FormulaLines() const;
    /// Values for the formula's parameters in place of the declared ones; settings that
    /// name no declared parameter are passed over.
    void SetParameterSettings(TParameterSettings settings);
    /// ShowMessage(text) in a formula calls this; without a handler the text is dropped.
    void SetMessageHandler(std::function<void(const std::string&)> handler);
    /// Runs the formula once; returns Nadc unrounded. Raises quenlox::Error with
    /// "<message> at <line:column>" on a compile error, the run-time error's own message,
    /// or "Can't calculate formula, please check it correctness".
    /// Rt, Tk and the coefficients reach the script as doubles, and Nadc is read as a double.
    long double EvaluateFormula(long double Rt, long double Tk);
    /// Codes for many (Rt, Tk) pairs, each exactly as EvaluateFormula would return it (a
    /// double widened), in order. Returns how many leading pairs it computed: it stops
    /// before a pair whose evaluation would fail or needs more than the register code, and
    /// computes none before the text has been evaluated once; the caller passes the pair it
    /// stopped at to EvaluateFormula. Raises nothing, and a later EvaluateFormula behaves
    /// as if the batch had not run.
    std::size_t EvaluateFormulaBatch(const double* Rt, const long double* Tk, double* codes,
                                     std::size_t count);
    /// A callback bound to this evaluator, for TThermistor's CodeFunction.
    TCodeFunction AsCodeFunction();
    /// EvaluateFormulaBatch bound to this evaluator, for TThermistor's CodeBatchFunction.
    TCodeBatchFunction AsCodeBatchFunction();

  private:
    /// The host values of this call, in the order they are added.
    void CollectNumbers(long double Rt, long double Tk);
    /// Clear, set text, library and syntax type, add the variables and compile.
    void PrepareEngine();
    /// True when the engine's last evaluation added the same names in the same order.
    bool SameHostNames() const;
    long double RunAndReadCode();
    /// ADCCodeRange of the configuration's ADC settings, recomputed only when they change.
    TADCCodeRange CodeRange();

    const TThermistorConfiguration& FConfiguration;
    /// Shared with the engine, which then sees an unchanged text without comparing it.
    std::shared_ptr<const std::vector<std::string>> FLines;
    script::TScriptEngine FEngine;
    std::vector<double> FNumbers;
    /// The batch's temperatures as doubles, as the host variable takes them.
    std::vector<double> FBatchTk;
    /// The coefficient names of the last full preparation; valid while FBound.
    std::vector<std::string> FBoundNames;
    TParameterSettings FParameterSettings;
    /// The declarations of the lines, parsed at the full preparation.
    TFormulaParameters FParameters;
    std::vector<long double> FParameterValues;
    bool FBound = false;
    bool FRangeKnown = false;
    bool FRangeSigned = false;
    int FRangeBits = 0;
    TADCCodeRange FRange{};
};

/// Lines of an editor text: split at CR LF, lone CR or LF; a text ending in a line end
/// ends with an empty line.
std::vector<std::string> SplitFormulaText(std::string_view text);

}  // namespace quenlox
