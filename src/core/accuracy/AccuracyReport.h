#pragma once
// How far the temperature the generated lookup returns lies from the truth, for every ADC
// code the sweep range can produce.
//
// The true temperature of a code is where the characteristic and the formula give exactly
// that code: the unrounded code function is inverted by bisection over the sweep range
// [min(Tmin, Tmax), max(Tmin, Tmax)]. The lookup's temperature is the shipped C template's
// `<Identifier>_Temperature` (and its integer twin) over the stored table, computed as the
// generated C computes it (accuracy/TableLookup.h). Errors are lookup − true, in the result
// units.
//
// Everything here works on copies: a computation builds its own formula evaluator and
// thermistor from a TAccuracyInput, so it may run on any thread while the flow's own
// evaluator is in use. It calls CheckStop() between codes and rows.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "formula/FormulaParameters.h"
#include "model/Configuration.h"
#include "model/TableData.h"
#include "model/Thermistor.h"

namespace quenlox {

/// Everything a report needs, copied from the pipeline.
struct TAccuracyInput {
    TThermistorConfiguration Configuration;
    std::vector<std::string> FormulaLines;
    /// Values of the formula's parameters in place of the declared ones.
    TParameterSettings ParameterSettings;
    /// The thermistor's fit state (slots 1..3), which the table form's resistance uses.
    std::vector<double> FittedCoefficients;
    std::vector<double> TwoTermCoefficients;
    /// The sweep's rows as stored (codes clamped to the ADC range) for this configuration.
    TTableData Table{0};
    /// Where the characteristic is valid (lowest, highest), in the result units, when it
    /// has such a range and extrapolates beyond it (three points, a fit, the platinum RTD, the
    /// silicon PTC); nothing for the others.
    std::optional<std::pair<long double, long double>> ValidRange;
};

/// The input of a thermistor's last sweep (its ResultTable, configuration, fit state and
/// the characteristic's valid range) with the formula and the parameter values it ran with.
TAccuracyInput AccuracyInputOf(const TThermistor& thermistor,
                               const std::vector<std::string>& formulaLines,
                               const TParameterSettings& parameterSettings);

/// The valid range of the configuration's own characteristic converted from °C to the
/// result units; nothing without one, without a range, or for one that refuses every
/// temperature beyond it (an R-T table: the sweep is refused there instead).
std::optional<std::pair<long double, long double>> ValidRangeInResultUnits(
    const TThermistorConfiguration& configuration);

/// One ADC code whose true temperature lies within the sweep range.
struct TCodeAccuracy {
    std::int32_t Code = 0;
    long double TrueTemperature = 0;
    /// The float lookup's temperature minus the true one.
    long double Error = 0;
    /// The integer lookup's temperature (hundredths / 100) minus the true one; nothing
    /// when the table has no integer lookup.
    std::optional<long double> ErrorCenti;
};

/// One row of the table.
struct TRowAccuracy {
    long double Temperature = 0;
    /// The formula's value at the row, unrounded and unclamped.
    long double Code = 0;
    /// The code the generated array holds.
    std::int32_t StoredCode = 0;
    /// Result-unit degrees per count of the unrounded code at the row (infinite where the
    /// code does not change).
    long double DegreesPerCount = 0;
    /// Largest |error| of the float lookup over the codes whose true temperature lies
    /// between this row and the next (the last row: from it on); nothing without one.
    std::optional<long double> MaxError;
};

struct TAccuracyReport {
    int Rows = 0;
    /// False when the unrounded code does not rise (or fall) strictly across the sweep
    /// range; there is then no code list and no error figure. FormulaTurnsAt is the
    /// temperature where it first stops.
    bool FormulaMonotonic = true;
    long double FormulaTurnsAt = 0;
    std::vector<TCodeAccuracy> Codes;
    /// Largest |error| of the float lookup and the true temperature of its code; rms over
    /// all codes. Nothing when no code lies in the range.
    std::optional<long double> MaxError;
    long double MaxErrorAt = 0;
    long double RmsError = 0;
    /// Largest |error| of the integer lookup; nothing without it (CentiAbsence says why).
    std::optional<long double> MaxErrorCenti;
    std::string CentiAbsence;
    /// The coarsest resolution over the rows: the largest DegreesPerCount.
    long double MaxDegreesPerCount = 0;
    /// Rows whose unrounded code lies outside NADCMin..NADCMax and was stored clamped.
    std::vector<int> ClampedRows;
    /// The stored codes rise (or fall) strictly, as the lookup needs; otherwise both rows
    /// of every neighbouring pair that is equal or turns, ascending.
    bool Monotonic = true;
    std::vector<int> NonMonotonicRows;
    /// Table form: how far the rows reach below and above the measured data's range
    /// (0 when they do not).
    bool Extrapolated = false;
    long double ExtrapolatedBelow = 0;
    long double ExtrapolatedAbove = 0;
    std::vector<TRowAccuracy> RowData;
};

/// The report of input.Table. Raises the errors of the resistance and the formula at a
/// temperature (as the sweep would), and CheckStop()'s.
TAccuracyReport ComputeAccuracyReport(const TAccuracyInput& input);

/// The steps tried for a target error, largest first.
inline constexpr long double kStepLadder[] = {10,   5,   2.5, 2,    1,    0.5,
                                              0.25, 0.2, 0.1, 0.05, 0.02, 0.01};

struct TStepChoice {
    /// The chosen step, with the sign of the configured step.
    long double Step = 0;
    /// The float lookup's largest |error| with that step.
    long double MaxError = 0;
};

/// The largest step of kStepLadder whose table (swept anew with the input's configuration
/// and that step) keeps the float lookup's |error| within `target` over the sweep range.
/// input.Table is not used. Raises "The target error must be a positive number of
/// degrees, not %s", the not-monotonic and no-code messages, "Even the step 0.01 does not
/// reach the target error of %s: the ADC resolution limits the error to %s" (with the
/// error at 0.01), and the sweep's errors.
TStepChoice ChooseStepForTargetError(const TAccuracyInput& input, long double target);

}  // namespace quenlox
