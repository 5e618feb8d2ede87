#pragma once
// How far the temperature the generated lookup returns lies from the truth, for every ADC
// code the sweep range can produce.
//
// The true temperature of a code is where the characteristic and the formula give exactly
// that code (accuracy/TrueTemperatures.h): the unrounded code curve is inverted over the
// sweep range [min(Tmin, Tmax), max(Tmin, Tmax)], between the table's rows. The lookup's
// temperature is the shipped C template's `<Identifier>_Temperature` (and its integer twin)
// over the stored table, computed as the generated C computes it (accuracy/TableLookup.h).
// Errors are lookup − true, in the result units.
//
// Everything here works on copies: a computation builds its own formula evaluator and
// thermistor from a TAccuracyInput (accuracy/CodeCurve.h), so it may run on any thread while
// the flow's own evaluator is in use. It calls CheckStop() between blocks of codes and rows.

#include <cstdint>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "accuracy/AccuracyInput.h"
#include "accuracy/CodeTemperatures.h"
#include "codegen/TableShape.h"

namespace quenlox {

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

/// The rows of a report, each read as a TRowAccuracy: made on demand from columns of a few
/// bytes a row, so that a report of two million rows stays small.
class TRowAccuracies {
  public:
    class Iterator {
      public:
        using iterator_category = std::input_iterator_tag;
        using value_type = TRowAccuracy;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = TRowAccuracy;

        Iterator(const TRowAccuracies* rows, std::size_t row) : FRows(rows), FRow(row) {}
        TRowAccuracy operator*() const { return (*FRows)[FRow]; }
        Iterator& operator++() {
            ++FRow;
            return *this;
        }
        bool operator==(const Iterator& other) const { return FRow == other.FRow; }

      private:
        const TRowAccuracies* FRows;
        std::size_t FRow;
    };

    TRowAccuracies() = default;
    /// Row i at min + step·i with the given code, stored code and degrees per count.
    TRowAccuracies(long double min, long double step,
                   std::shared_ptr<const std::vector<std::int32_t>> storedCodes,
                   std::shared_ptr<const std::vector<double>> codes,
                   std::vector<long double> degreesPerCount);
    /// Row i at temperatures[i] (the entries of a breakpoint or indexed table).
    TRowAccuracies(std::vector<long double> temperatures,
                   std::shared_ptr<const std::vector<std::int32_t>> storedCodes,
                   std::shared_ptr<const std::vector<double>> codes,
                   std::vector<long double> degreesPerCount);

    std::size_t size() const { return FCodes ? FCodes->size() : 0; }
    bool empty() const { return size() == 0; }
    TRowAccuracy operator[](std::size_t row) const;
    Iterator begin() const { return {this, 0}; }
    Iterator end() const { return {this, size()}; }

    /// The rows' largest |error|, of the rows that have one: (row, its largest |error|),
    /// by rising row.
    void SetMaxErrors(std::vector<std::pair<std::int32_t, long double>> maxErrors);

  private:
    long double FMin = 0;
    long double FStep = 0;
    /// When not empty, the rows' temperatures in place of FMin and FStep.
    std::vector<long double> FTemperatures;
    std::shared_ptr<const std::vector<std::int32_t>> FStoredCodes;
    std::shared_ptr<const std::vector<double>> FCodes;
    std::vector<long double> FDegreesPerCount;
    std::vector<std::pair<std::int32_t, long double>> FMaxErrors;
};

struct TAccuracyReport {
    /// The table's shape, its entries (rows, pairs or knots) and the bytes of its arrays
    /// (codegen/TableShape.h).
    TTableShape Shape = TTableShape::tsUniform;
    int Rows = 0;
    std::size_t TableBytes = 0;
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
    /// The coarsest resolution over the rows inside the sweep range: their largest
    /// DegreesPerCount (a row beyond the maximum, which a step that does not divide the
    /// range adds, does not count).
    long double MaxDegreesPerCount = 0;
    /// Rows whose unrounded code lies outside NADCMin..NADCMax and was stored clamped.
    std::vector<int> ClampedRows;
    /// The stored codes never turn against the table's direction (rising when the last code
    /// is not below the first), as the lookup needs; otherwise both rows of every
    /// neighbouring pair that turns, ascending.
    bool Monotonic = true;
    std::vector<int> NonMonotonicRows;
    /// Rows whose stored code repeats the one before (a step finer than a count gives
    /// them): no fault of the lookup, which takes the first of equal codes.
    int RepeatedCodes = 0;
    /// Table form: how far the rows reach below and above the measured data's range
    /// (0 when they do not).
    bool Extrapolated = false;
    long double ExtrapolatedBelow = 0;
    long double ExtrapolatedAbove = 0;
    TRowAccuracies RowData;
};

/// The report of input.Table. Raises the errors of the resistance and the formula at a
/// temperature (as the sweep would), and CheckStop()'s.
TAccuracyReport ComputeAccuracyReport(const TAccuracyInput& input);

/// The report of a breakpoint or indexed table chosen for the input's configuration (whose
/// table, input.TableCodes, gives only the range): rows are its entries (their stored
/// temperature, their code, the resolution there and the largest |error| of the codes from
/// that entry to the next), the errors those of its lookups (accuracy/ShapeLookup.h) over
/// every code whose true temperature lies in the sweep range (CodeTemperaturesOf), the
/// resolution the coarsest between neighbouring codes in range. Raises as
/// CodeTemperaturesOf.
TAccuracyReport ComputeShapedAccuracyReport(const TAccuracyInput& input, const TShapedTable& table);

/// The true temperature of every code whose true temperature lies in the sweep range of the
/// input's configuration, as the report finds them (input.TableCodes is not read): the
/// input of a table shape chosen for the error, and the reference of every lookup error.
/// Progress goes to `progress` (0..100) through the evaluations of the curve, and every
/// report is a point where a stop request ends it. Raises the not-monotonic and no-code
/// messages of ChooseStepForTargetError, the curve's errors and CheckStop()'s.
TCodeTemperatures CodeTemperaturesOf(const TAccuracyInput& input,
                                     const TProgressCallback& progress = {});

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
/// and that step, from its first temperature towards its last) keeps the float lookup's
/// |error| within `target` over the sweep range. input.Table is not used. Raises "The target
/// error must be a positive number of degrees, not %s", the not-monotonic and no-code
/// messages, "No step from 10 to 0.01 reaches the target error of %s: the best is %s, with
/// the step %s; ..." (the smallest error of any step of the ladder), and the sweep's errors.
TStepChoice ChooseStepForTargetError(const TAccuracyInput& input, long double target);

}  // namespace quenlox
