#pragma once
// The error budget of a table: how far a reading through the real parts may lie from the
// true temperature, source by source, at every row of a uniform grid over the sweep range.
//
// For a row T and a source s, the real chain with that one source at each of its limits
// gives the exact code c_s(T) (unrounded, never clamped), read back through the nominal
// chain's inverse Tnom (budget/NominalInverse.h); e_s(T) = Tnom(c_s(T)) - T of the limit
// with the larger magnitude (the + limit on a tie). The RTD class and the self-heating give
// e_s(T) directly. The quantisation is q(T) = 1/2 |dTnom/dc| at the nominal code c(T); the
// lookup L(T) the largest |lookup(k) - Tnom(k)| over the integer codes k from round(c) of the
// row before to round(c) of the row after (the row itself at either end), within the ADC's
// codes. worst(T) = sum |e_s| + q + L, rss(T) = sqrt(sum e_s^2 + q^2 + L^2).
//
// A row where some c_s has no nominal inverse has no reading for that source: it counts as
// out of range and is left out of every maximum. Temperatures and errors are in the result
// units. The computation works on copies, as the accuracy report does, and calls
// CheckStop() between rows.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "accuracy/AccuracyReport.h"
#include "budget/Tolerances.h"
#include "codegen/TableShape.h"

namespace quenlox {

enum class TBudgetSourceKind : std::uint8_t {
    bsR0,
    bsB,
    bsClass,
    bsParameter,
    bsOffset,
    bsGain,
    bsInl,
    bsSelfHeating,
};

/// One source of error, resolved against the formula and the characteristic.
struct TBudgetSource {
    TBudgetSourceKind Kind = TBudgetSourceKind::bsR0;
    /// Its name in the report: r0, b, class, param_NAME, offset, gain, inl, self_heating.
    std::string Name;
    /// A fraction for r0, b, gain and a relative parameter tolerance; LSB for offset and inl;
    /// the parameter's unit for an absolute parameter tolerance; mW/K for self-heating.
    long double Amount = 0;
    /// The parameter's tolerance is a fraction of its value.
    bool Relative = false;
    /// The index of the formula's parameter.
    std::size_t Parameter = 0;
    TRtdClass Class = TRtdClass::rcA;
    bool operator==(const TBudgetSource&) const = default;
};

/// The rows: First + Step * i for i = 0 .. Count - 1, in the result units.
struct TBudgetRows {
    long double First = 0;
    long double Step = 1;
    int Count = 0;
};

/// The generated table's own lookup, `<Identifier>_Temperature(code)`, in the result units.
using TLookupFunction = std::function<float(std::int32_t code)>;

struct TBudgetInput {
    /// The nominal chain: the configuration (characteristic, ADC, units), the formula and its
    /// parameter values, the fit state; and the table the lookup reads.
    TAccuracyInput Chain;
    TBudgetRows Rows;
    /// The reference temperature t0 of the b source, in °C.
    long double ReferenceCelsius = 25;
    /// In the report's order.
    std::vector<TBudgetSource> Sources;
    TLookupFunction Lookup;
};

/// The budget's figures at one temperature: e_s per source (signed, NaN without a reading),
/// q, L, worst and rss (NaN out of range).
struct TBudgetCells {
    std::vector<double> Errors;
    double Quantisation = 0;
    double Lookup = 0;
    double Worst = 0;
    double Rss = 0;
};

struct TErrorBudget {
    /// The names of Sources, in order.
    std::vector<std::string> Sources;
    std::vector<long double> Temperatures;
    /// Per source, per row: e_s(T), signed; NaN where the source has no reading.
    std::vector<std::vector<double>> Errors;
    std::vector<double> Quantisation;
    std::vector<double> Lookup;
    /// NaN on a row out of range.
    std::vector<double> Worst;
    std::vector<double> Rss;
    int OutOfRangeRows = 0;
    /// The maxima over the rows in range; nothing when no row is. _At: the first row where
    /// each occurs.
    std::optional<long double> WorstCase;
    long double WorstCaseAt = 0;
    std::size_t WorstCaseRow = 0;
    std::optional<long double> RssMax;
    long double RssAt = 0;
    std::vector<std::optional<long double>> SourceMaxima;
    std::optional<long double> QuantisationMax;
    std::optional<long double> LookupMax;
    /// The figures at a temperature between the rows (an entry of a breakpoint or indexed
    /// table), reckoned as a row there: its lookup spans the codes one step either side,
    /// those within the rows' range. Raises as the budget does; nothing without rows.
    std::function<TBudgetCells(long double temperature)> CellsAt;
};

/// The uniform table's rows: those of the sweep.
TBudgetRows SweepRowsOf(const TThermistorConfiguration& configuration, int count);

/// The float lookup of the uniform table `chain.Table`, as the generated C computes it.
TLookupFunction UniformTableLookup(const TAccuracyInput& chain);

/// The rows of a table whose sweep has no step (breakpoints, indexed): from `min` towards
/// `max` in steps of one degree of the result units, the last within the range.
TBudgetRows DegreeRowsOf(long double min, long double max);

/// The float lookups of the two shapes whose entries are chosen for the error, as the
/// generated C computes them; each keeps its table.
TLookupFunction BreakpointTableLookup(TBreakpointTable table);
TLookupFunction IndexedTableLookup(TIndexedTable table);

/// The budget of the input. Raises the errors of the chain (real or nominal) at a row, "The
/// tolerance dissipation needs a formula that assigns Pth ...", "The self-heating does not
/// settle at ..." and, when the nominal code does not rise or fall strictly over the rows,
/// "The formula's code is not monotonic ...".
TErrorBudget ComputeErrorBudget(const TBudgetInput& input);

/// The largest contribution at `row` (a source's |e_s|, the quantisation or the lookup): its
/// name and value.
std::pair<std::string, long double> LargestSourceAt(const TErrorBudget& budget, std::size_t row);

/// Raises "The error budget is exceeded: ..." when the worst case exceeds `limit`, naming
/// the row and its largest source; "The error budget cannot be checked: ..." when no row is
/// in range; "The budget limit must be a positive number of degrees, not %s" for a limit
/// that is not.
void CheckMaxBudget(const TErrorBudget& budget, long double limit);

}  // namespace quenlox
