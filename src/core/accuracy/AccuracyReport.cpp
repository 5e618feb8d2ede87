#include "accuracy/AccuracyReport.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "accuracy/CodeCurve.h"
#include "accuracy/ShapeLookup.h"
#include "accuracy/TableLookup.h"
#include "accuracy/TrueTemperatures.h"
#include "codegen/CentiLookup.h"
#include "codegen/RangeCheck.h"
#include "util/AdcRange.h"
#include "util/Error.h"
#include "util/Messages.h"
#include "util/RealFormat.h"

namespace quenlox {

namespace {

/// The true temperature of a code is found to within this share of the sweep span.
constexpr long double kRelativeTolerance = 1e-12L;
/// The derivative at a row is taken over ± this share of the sweep span.
constexpr long double kRelativeDerivativeStep = 1e-6L;
/// Grid spacing of the step choice's inversion: the finest step it tries; at most this
/// many grid intervals.
constexpr long double kChoiceGridSpacing = 0.01L;
constexpr long double kChoiceGridMaxIntervals = 100000;
/// Evaluations of the curve an inverted code takes, about: its share of the progress.
constexpr long double kEvaluationsPerCode = 2.5;
/// Rows evaluated together: their temperatures and codes are held at once.
constexpr std::size_t kRowsPerRun = 8192;

struct TSweepRange {
    long double Low;
    long double High;
    long double Span() const { return High - Low; }
};

// The configured minimum may be the larger number when the step is negative: a sweep from 100 down
// to 0 gives Low 0 and High 100.
TSweepRange SweepRangeOf(const TThermistorConfiguration& configuration) {
    return {std::min(configuration.TempratureMin, configuration.TempratureMax),
            std::max(configuration.TempratureMin, configuration.TempratureMax)};
}

// Spans below 1 degree count as 1, so the tolerance never falls to zero: a span of 200 gives
// 2e-10, a span of 0 gives 1e-12.
long double Tolerance(const TSweepRange& range) {
    return std::max(range.Span(), 1.0L) * kRelativeTolerance;
}

/// TThermistor::RowTemperature of the curve's configuration.
long double RowTemperature(const TThermistorConfiguration& configuration, std::size_t row) {
    return configuration.TempratureMin + configuration.TemperatureSteps * static_cast<int>(row);
}

/// The unrounded code at each row, and the rows whose code lies outside the ADC range. The
/// table holds each row's code as the sweep computed it, clamped to the range: only a code
/// at an end of the range may have been another, and those rows are evaluated anew (in a
/// copy of the codes; without them the table's codes are the rows').
std::shared_ptr<const std::vector<double>> RowCodes(
    TCodeCurve& curve, const std::shared_ptr<const std::vector<double>>& tableCodes,
    const TADCCodeRange& range, std::vector<int>& clampedRows) {
    const double low = range.NADCMin;
    const double high = range.NADCMax;
    std::vector<std::size_t> rows;
    for (std::size_t i = 0; i < tableCodes->size(); ++i)
        if ((*tableCodes)[i] == low || (*tableCodes)[i] == high)
            rows.push_back(i);
    if (rows.empty())
        return tableCodes;
    auto codes = std::make_shared<std::vector<double>>(*tableCodes);
    std::vector<long double> temperatures(std::min(kRowsPerRun, rows.size()));
    std::vector<long double> values(temperatures.size());
    for (std::size_t first = 0; first < rows.size(); first += kRowsPerRun) {
        const std::size_t count = std::min(kRowsPerRun, rows.size() - first);
        for (std::size_t k = 0; k < count; ++k)
            temperatures[k] = RowTemperature(curve.Configuration, rows[first + k]);
        curve.CodesAt(temperatures.data(), values.data(), count);
        for (std::size_t k = 0; k < count; ++k) {
            // The formula's codes are doubles.
            const double code = static_cast<double>(values[k]);
            (*codes)[rows[first + k]] = code;
            if (!(code >= low && code <= high))
                clampedRows.push_back(static_cast<int>(rows[first + k]));
        }
    }
    return codes;
}

/// Where the slope at t is taken: the central difference over ±h, or the second-order
/// one-sided difference at an end of the sweep range, so that nothing beyond the range (or
/// the row's side of it) is evaluated.
struct TSlopePoints {
    bool Central;
    long double D;  ///< h, or ±h towards the side with room
};

TSlopePoints SlopePointsAt(long double t, long double h, const TSweepRange& range) {
    const bool roomBelow = t - h >= std::min(range.Low, t);
    const bool roomAbove = t + h <= std::max(range.High, t);
    if (roomBelow == roomAbove)
        return {true, h};
    return {false, roomAbove ? h : -h};
}

/// The largest difference between degrees per count from the rows' own codes and from two
/// points ±h around the row that lets the rows' figure stand.
constexpr double kRowSlopeBudget = 3e-10;
/// The largest step, as a share of the sweep span, whose rows may give the slope.
constexpr long double kRowSlopeMostSpans = 1e-4L;
/// The rows' slope is taken over rows at least this share of the sweep span apart, so that
/// the codes' rounding weighs little in it.
constexpr long double kRowSlopeLeastSpans = 1e-5L;

/// The five-point central slope at row i over the rows `gap` apart around it.
double FivePointSlope(const std::vector<double>& codes, std::size_t i, std::size_t gap,
                      double step) {
    return (codes[i - 2 * gap] - 8 * codes[i - gap] + 8 * codes[i + gap] - codes[i + 2 * gap]) /
           (12 * step * static_cast<double>(gap));
}

/// Degrees per count at row i (at least 4·gap rows from either end) from the codes of the
/// rows `gap` apart around it, when they are close enough together for it to be the
/// central difference over ±h within kRowSlopeBudget; 0 otherwise. The five-point slope,
/// with the central difference's own leading error h²·c'''/6 added (c''' from the same
/// rows). Its error is of the order of a fifteenth of its difference from the same slope
/// over rows twice as far apart; it stands when that and the codes' rounding, in either
/// figure, keep within the budget.
long double DegreesPerCountFromRows(const std::vector<double>& codes, std::size_t i,
                                    std::size_t gap, double t, double step, double h) {
    const double slope5 = FivePointSlope(codes, i, gap, step);
    const double wide5 = FivePointSlope(codes, i, 2 * gap, step);
    const double c0 = codes[i - 2 * gap], c1 = codes[i - gap], c3 = codes[i + gap],
                 c4 = codes[i + 2 * gap];
    const double spacing = step * static_cast<double>(gap);
    const double third = (c4 - 2 * c3 + 2 * c1 - c0) / (2 * spacing * spacing * spacing);
    const double slope = slope5 + h * h * third / 6;
    if (!(slope != 0) || !std::isfinite(slope) || !std::isfinite(wide5))
        return 0;
    const double magnitude = std::max({std::fabs(codes[i - 4 * gap]), std::fabs(c0), std::fabs(c4),
                                       std::fabs(codes[i + 4 * gap])});
    // A code rounds to within a few units of its last place, and its temperature too.
    constexpr double kUnit = 0x1p-52;  // a unit in the last place of 1
    const double rounding = 4 * magnitude * kUnit + 2 * std::fabs(slope) * std::fabs(t) * kUnit;
    const double left =
        std::fabs(slope5 - wide5) / 10 + rounding / h + 2 * rounding / std::fabs(spacing);
    if (!(left / (slope * slope) <= kRowSlopeBudget))
        return 0;
    return 1 / std::fabs(static_cast<long double>(slope));
}

/// Degrees per count of the unrounded code at t, in the range, from two more points of the
/// curve (as for the rows that do not give it themselves).
long double DegreesPerCountAt(TCodeCurve& curve, long double t, long double h,
                              const TSweepRange& range) {
    const TSlopePoints at = SlopePointsAt(t, h, range);
    const long double near = curve.CodeAt(t + at.D);
    const long double far = curve.CodeAt(at.Central ? t - h : t + 2 * at.D);
    const long double rise = at.Central ? near - far : 4 * near - far - 3 * curve.CodeAt(t);
    const long double change = std::fabs(rise / (2 * at.D));
    return change > 0 ? 1 / change : std::numeric_limits<long double>::infinity();
}

/// Degrees per count of the unrounded code at each row (infinite where the code does not
/// change): the slope by a central difference over ±h, or by the second-order one-sided
/// difference at an end of the sweep range, from two more points of the curve; where the
/// rows are close enough together, from their own codes (DegreesPerCountFromRows).
/// `coarsest` becomes the largest.
std::vector<long double> RowDegreesPerCount(TCodeCurve& curve, const std::vector<double>& codes,
                                            const TSweepRange& range, long double& coarsest) {
    const long double span = std::max(range.Span(), 1.0L);
    const long double h = span * kRelativeDerivativeStep;
    const std::size_t n = codes.size();
    std::vector<long double> perCount(n);
    std::vector<std::size_t> probed;
    const auto step = static_cast<double>(curve.Configuration.TemperatureSteps);
    // Rows this close together follow the curve so closely that the differences of their
    // codes tell the slope; a coarse table has few rows, and each gets its own points.
    const bool fine = std::fabs(step) <= kRowSlopeMostSpans * span;
    const auto gap = static_cast<std::size_t>(
        fine ? std::max(1.0L, std::ceil(kRowSlopeLeastSpans * span / std::fabs(step))) : 1);
    for (std::size_t i = 0; i < n; ++i) {
        const long double t = RowTemperature(curve.Configuration, i);
        const bool inner =
            fine && i >= 4 * gap && i + 4 * gap < n && SlopePointsAt(t, h, range).Central;
        const long double fromRows =
            inner ? DegreesPerCountFromRows(codes, i, gap, static_cast<double>(t), step,
                                            static_cast<double>(h))
                  : 0;
        if (fromRows > 0)
            perCount[i] = fromRows;
        else
            probed.push_back(i);
    }
    std::vector<long double> probes(2 * kRowsPerRun);
    std::vector<long double> values(2 * kRowsPerRun);
    // Per row of a run: 2h for the central difference, else ±2h for the one-sided one.
    std::vector<long double> widths(kRowsPerRun);
    std::vector<char> central(kRowsPerRun);
    for (std::size_t first = 0; first < probed.size(); first += kRowsPerRun) {
        const std::size_t count = std::min(kRowsPerRun, probed.size() - first);
        for (std::size_t k = 0; k < count; ++k) {
            const long double t = RowTemperature(curve.Configuration, probed[first + k]);
            const TSlopePoints at = SlopePointsAt(t, h, range);
            probes[2 * k] = t + at.D;
            probes[2 * k + 1] = at.Central ? t - h : t + 2 * at.D;
            widths[k] = 2 * at.D;
            central[k] = at.Central;
        }
        curve.CodesAt(probes.data(), values.data(), 2 * count);
        for (std::size_t k = 0; k < count; ++k) {
            const std::size_t row = probed[first + k];
            const long double rise = central[k] ? values[2 * k] - values[2 * k + 1]
                                                : 4 * values[2 * k] - values[2 * k + 1] -
                                                      3 * static_cast<long double>(codes[row]);
            const long double change = std::fabs(rise / widths[k]);
            perCount[row] = change > 0 ? 1 / change : std::numeric_limits<long double>::infinity();
        }
    }
    // A row beyond the range (the last, when the step does not divide the range) is no
    // resolution the range has: the range's own end, which no row meets, stands for it.
    const long double slack = Tolerance(range);
    for (std::size_t i = 0; i < n; ++i) {
        const long double t = RowTemperature(curve.Configuration, i);
        if (t >= range.Low - slack && t <= range.High + slack)
            coarsest = std::max(coarsest, perCount[i]);
        else
            coarsest = std::max(
                coarsest, DegreesPerCountAt(curve, curve.Configuration.TempratureMax, h, range));
    }
    return perCount;
}

/// Rows of the stored codes that turn against the direction the lookup's bisection
/// assumes (rising when the last code is not below the first); a repeated code is counted
/// in `repeated`, not listed.
std::vector<int> NonMonotonicRows(const std::vector<std::int32_t>& codes, int& repeated) {
    std::vector<int> rows;
    repeated = 0;
    if (codes.size() < 2)
        return rows;
    const bool rising = codes.back() >= codes.front();
    for (std::size_t i = 0; i + 1 < codes.size(); ++i) {
        if (codes[i + 1] == codes[i]) {
            ++repeated;
            continue;
        }
        const bool ordered = rising ? codes[i + 1] > codes[i] : codes[i + 1] < codes[i];
        if (ordered)
            continue;
        const int row = static_cast<int>(i);
        if (rows.empty() || rows.back() != row)
            rows.push_back(row);
        rows.push_back(row + 1);
    }
    return rows;
}

long double LookupError(const TTemperatureLookup& lookup, const TTrueCode& code) {
    return static_cast<long double>(lookup.Temperature(code.Code)) - code.Temperature;
}

long double CentiLookupError(const TTemperatureLookup& lookup, const TTrueCode& code) {
    return static_cast<long double>(lookup.TemperatureCenti(code.Code)) / 100 - code.Temperature;
}

/// The row a true temperature falls after: rows are swept from the minimum by the step.
std::size_t RowOf(const TThermistorConfiguration& configuration, long double t,
                  std::size_t rowCount) {
    const long double index =
        std::floor((t - configuration.TempratureMin) / configuration.TemperatureSteps);
    if (!(index > 0))
        return 0;
    const auto last = static_cast<long double>(rowCount - 1);
    // A whole number below 2^53: through a double, the conversion needs no change of the
    // FPU's rounding mode.
    return static_cast<std::size_t>(static_cast<double>(index < last ? index : last));
}

/// The codes' errors into the report, and each row's largest among the codes that `rowOf`
/// gives it (rows coming one way along the codes, each in one run).
template <typename TRowOf>
void SummariseCodes(TAccuracyReport& report, const TTemperatureLookup& lookup,
                    const std::vector<TTrueCode>& codes, const TRowOf& rowOf) {
    std::vector<std::pair<std::int32_t, long double>> rowErrors;
    long double sumOfSquares = 0;
    report.Codes.reserve(codes.size());
    for (const TTrueCode& code : codes) {
        TCodeAccuracy entry{code.Code, code.Temperature, LookupError(lookup, code), std::nullopt};
        const long double magnitude = std::fabs(entry.Error);
        if (!report.MaxError || magnitude > *report.MaxError) {
            report.MaxError = magnitude;
            report.MaxErrorAt = code.Temperature;
        }
        sumOfSquares += entry.Error * entry.Error;
        if (lookup.HasCenti()) {
            entry.ErrorCenti = CentiLookupError(lookup, code);
            report.MaxErrorCenti =
                std::max(report.MaxErrorCenti.value_or(0), std::fabs(*entry.ErrorCenti));
        }
        const auto row = static_cast<std::int32_t>(rowOf(code));
        if (rowErrors.empty() || rowErrors.back().first != row)
            rowErrors.push_back({row, magnitude});
        else
            rowErrors.back().second = std::max(rowErrors.back().second, magnitude);
        report.Codes.push_back(entry);
    }
    if (!codes.empty())
        report.RmsError = std::sqrt(sumOfSquares / static_cast<long double>(codes.size()));
    if (!rowErrors.empty() && rowErrors.front().first > rowErrors.back().first)
        std::reverse(rowErrors.begin(), rowErrors.end());
    report.RowData.SetMaxErrors(std::move(rowErrors));
}

/// How far the table's temperatures, from `lowest` to `highest`, reach beyond the
/// characteristic's valid range.
void CheckExtrapolation(TAccuracyReport& report, const TAccuracyInput& input, long double lowest,
                        long double highest) {
    if (!input.ValidRange || report.Rows == 0)
        return;
    // The range went through °C as a double: less than this beyond it is that rounding.
    constexpr long double kRoundingOfTheRange = 1e-9L;
    const auto beyond = [](long double by) { return by > kRoundingOfTheRange ? by : 0.0L; };
    report.ExtrapolatedBelow = beyond(input.ValidRange->first - lowest);
    report.ExtrapolatedAbove = beyond(highest - input.ValidRange->second);
    report.Extrapolated = report.ExtrapolatedBelow > 0 || report.ExtrapolatedAbove > 0;
}

/// The largest |error| of the float lookup over the codes, or the first one above `limit`.
long double MaxLookupError(const TTemperatureLookup& lookup, const std::vector<TTrueCode>& codes,
                           long double limit) {
    long double largest = 0;
    for (const TTrueCode& code : codes) {
        largest = std::max(largest, std::fabs(LookupError(lookup, code)));
        if (largest > limit)
            break;
    }
    return largest;
}

}  // namespace

TRowAccuracies::TRowAccuracies(long double min, long double step,
                               std::shared_ptr<const std::vector<std::int32_t>> storedCodes,
                               std::shared_ptr<const std::vector<double>> codes,
                               std::vector<long double> degreesPerCount)
    : FMin(min),
      FStep(step),
      FStoredCodes(std::move(storedCodes)),
      FCodes(std::move(codes)),
      FDegreesPerCount(std::move(degreesPerCount)) {}

TRowAccuracies::TRowAccuracies(std::vector<long double> temperatures,
                               std::shared_ptr<const std::vector<std::int32_t>> storedCodes,
                               std::shared_ptr<const std::vector<double>> codes,
                               std::vector<long double> degreesPerCount)
    : FTemperatures(std::move(temperatures)),
      FStoredCodes(std::move(storedCodes)),
      FCodes(std::move(codes)),
      FDegreesPerCount(std::move(degreesPerCount)) {}

TRowAccuracy TRowAccuracies::operator[](std::size_t row) const {
    TRowAccuracy accuracy;
    accuracy.Temperature =
        FTemperatures.empty() ? FMin + FStep * static_cast<int>(row) : FTemperatures[row];
    accuracy.Code = (*FCodes)[row];
    accuracy.StoredCode = (*FStoredCodes)[row];
    accuracy.DegreesPerCount = FDegreesPerCount[row];
    const auto at =
        std::lower_bound(FMaxErrors.begin(), FMaxErrors.end(), row,
                         [](const std::pair<std::int32_t, long double>& entry, std::size_t wanted) {
                             return static_cast<std::size_t>(entry.first) < wanted;
                         });
    if (at != FMaxErrors.end() && static_cast<std::size_t>(at->first) == row)
        accuracy.MaxError = at->second;
    return accuracy;
}

void TRowAccuracies::SetMaxErrors(std::vector<std::pair<std::int32_t, long double>> maxErrors) {
    FMaxErrors = std::move(maxErrors);
}

TAccuracyReport ComputeAccuracyReport(const TAccuracyInput& input) {
    TCodeCurve curve(input);
    const TThermistorConfiguration& configuration = curve.Configuration;
    const TADCCodeRange codeRange = ConfiguredADCCodeRange(configuration);
    const TSweepRange range = SweepRangeOf(configuration);
    const auto stored = std::make_shared<const std::vector<std::int32_t>>(
        StoredCodes(*input.TableCodes, configuration.ElementType));

    TAccuracyReport report;
    report.Rows = static_cast<int>(stored->size());
    std::shared_ptr<const std::vector<double>> codes =
        RowCodes(curve, input.TableCodes, codeRange, report.ClampedRows);
    std::vector<long double> perCount =
        RowDegreesPerCount(curve, *codes, range, report.MaxDegreesPerCount);
    report.NonMonotonicRows = NonMonotonicRows(*stored, report.RepeatedCodes);
    report.Monotonic = report.NonMonotonicRows.empty();
    if (report.Rows > 0) {
        // The rows run from the first to the last temperature, one way.
        const long double first = RowTemperature(configuration, 0);
        const long double last =
            RowTemperature(configuration, static_cast<std::size_t>(report.Rows - 1));
        CheckExtrapolation(report, input, std::min(first, last), std::max(first, last));
    }
    report.TableBytes = UniformTableBytes(stored->size(), configuration.ElementType);
    const TCentiLookup centi = CentiLookupFor(configuration, report.Rows);
    report.CentiAbsence = centi.Absence;
    if (stored->empty())
        return report;

    TInversion inversion;
    {
        const TCurvePoints points = TCurvePoints::OfRows(
            configuration.TempratureMin, configuration.TemperatureSteps, *codes, range.Low,
            range.High,
            {{range.Low, curve.CodeAt(range.Low)}, {range.High, curve.CodeAt(range.High)}},
            Tolerance(range));
        inversion = InvertCodes(curve, points, codeRange, Tolerance(range));
    }
    report.FormulaMonotonic = inversion.Monotonic;
    report.FormulaTurnsAt = inversion.TurnsAt;
    report.RowData = TRowAccuracies(configuration.TempratureMin, configuration.TemperatureSteps,
                                    stored, std::move(codes), std::move(perCount));
    const TTableLookup lookup(stored, configuration, centi);
    // The codes rise in temperature, each row's after the row's temperature.
    const std::size_t rows = report.RowData.size();
    SummariseCodes(report, lookup, inversion.Codes, [&configuration, rows](const TTrueCode& code) {
        return RowOf(configuration, code.Temperature, rows);
    });
    return report;
}

namespace {

/// Every code in the curve's sweep range with its true temperature, found between points
/// of an even grid across the range. Raises when the curve turns or reaches no code.
std::vector<TTrueCode> TrueCodesInRange(TCodeCurve& curve,
                                        const TProgressSpan& progress = TProgressSpan({})) {
    const TSweepRange range = SweepRangeOf(curve.Configuration);
    const TADCCodeRange codeRange = ConfiguredADCCodeRange(curve.Configuration);
    // The progress is shared by the evaluations each part makes: one per grid point, and
    // about kEvaluationsPerCode per code, taking all the ADC's codes for those in range.
    const long double gridPoints =
        std::clamp(std::ceil(range.Span() / kChoiceGridSpacing), 1.0L, kChoiceGridMaxIntervals) + 1;
    const long double codeEvaluations =
        kEvaluationsPerCode * (codeRange.NADCMax - codeRange.NADCMin + 1);
    const double gridShare = static_cast<double>(gridPoints / (gridPoints + codeEvaluations));
    TInversion inversion = InvertCodes(
        curve,
        UniformCurvePoints(curve, range.Low, range.High, kChoiceGridSpacing,
                           kChoiceGridMaxIntervals, Tolerance(range), progress.Part(0, gridShare)),
        codeRange, Tolerance(range), progress.Part(gridShare, 1));
    if (!inversion.Monotonic)
        throw Error(msg::FormatFormulaNotMonotonic(FormatGeneral(inversion.TurnsAt)));
    if (inversion.Codes.empty())
        throw Error(std::string(msg::kNoCodeInSweepRange));
    return std::move(inversion.Codes);
}

}  // namespace

TCodeTemperatures CodeTemperaturesOf(const TAccuracyInput& input,
                                     const TProgressCallback& progress) {
    TCodeCurve curve(input);
    const TProgressSpan span(progress);
    span.Report(0);
    const std::vector<TTrueCode> codes = TrueCodesInRange(curve, span);
    // The codes run one way with the temperature, by one.
    const bool rising = codes.back().Code >= codes.front().Code;
    TCodeTemperatures truth;
    truth.FirstCode = rising ? codes.front().Code : codes.back().Code;
    truth.Temperatures.resize(codes.size());
    for (const TTrueCode& code : codes)
        truth.Temperatures[static_cast<std::size_t>(code.Code - truth.FirstCode)] =
            code.Temperature;
    return truth;
}

namespace {

/// The entry a code falls after: the last whose code is not above it (the first for a code
/// below them all).
std::size_t EntryOf(const std::vector<std::int32_t>& codes, std::int32_t code) {
    const auto after = std::upper_bound(codes.begin(), codes.end(), code);
    return after == codes.begin() ? 0 : static_cast<std::size_t>(after - codes.begin()) - 1;
}

/// Degrees per count at `code`: the change of the true temperature to the next code in range
/// (from the one before at the top of the range, from the nearest pair beyond it); 0 when
/// the range has a single code.
long double DegreesPerCountAt(const TCodeTemperatures& truth, std::int32_t code) {
    if (truth.Count() < 2)
        return 0;
    const std::int32_t low = std::clamp(code, truth.FirstCode, truth.LastCode() - 1);
    return std::fabs(truth.At(low + 1) - truth.At(low));
}

}  // namespace

TAccuracyReport ComputeShapedAccuracyReport(const TAccuracyInput& input,
                                            const TShapedTable& table) {
    const bool breakpoints = table.Shape == TTableShape::tsBreakpoints;
    const TStoredTemperatures& stored = table.Temperatures();
    const TBreakpointLookup breakpointLookup(table.Breakpoints);
    const TIndexedLookup indexedLookup(table.Indexed);
    const TTemperatureLookup& lookup =
        breakpoints ? static_cast<const TTemperatureLookup&>(breakpointLookup) : indexedLookup;

    TAccuracyReport report;
    report.Shape = table.Shape;
    report.Rows = static_cast<int>(stored.Size());
    report.TableBytes = TableBytes(table, input.Configuration.ElementType);
    if (!stored.Centi)
        report.CentiAbsence = FloatTemperaturesAbsence(stored);
    auto codes = std::make_shared<std::vector<std::int32_t>>();
    std::vector<long double> temperatures;
    for (std::size_t i = 0; i < stored.Size(); ++i) {
        codes->push_back(table.EntryCode(i));
        // Hundredths as the decimal they stand for.
        temperatures.push_back(stored.Centi ? stored.Hundredths[i] / 100.0L : stored.Degrees[i]);
    }
    if (!temperatures.empty()) {
        const auto [lowest, highest] =
            std::minmax_element(temperatures.begin(), temperatures.end());
        CheckExtrapolation(report, input, *lowest, *highest);
    }

    const TCodeTemperatures truth = CodeTemperaturesOf(input);
    std::vector<long double> perCount;
    for (const std::int32_t code : *codes) perCount.push_back(DegreesPerCountAt(truth, code));
    for (std::int32_t code = truth.FirstCode; code < truth.LastCode(); ++code)
        report.MaxDegreesPerCount =
            std::max(report.MaxDegreesPerCount, DegreesPerCountAt(truth, code));

    std::vector<TTrueCode> trueCodes;
    trueCodes.reserve(truth.Count());
    for (std::int32_t code = truth.FirstCode; code <= truth.LastCode(); ++code)
        trueCodes.push_back({code, truth.At(code)});
    auto codeValues = std::make_shared<const std::vector<double>>(codes->begin(), codes->end());
    const std::shared_ptr<const std::vector<std::int32_t>> entryCodes = codes;
    report.RowData = TRowAccuracies(std::move(temperatures), std::move(codes),
                                    std::move(codeValues), std::move(perCount));
    // The codes rise, each entry's from its own code to the next entry's.
    SummariseCodes(report, lookup, trueCodes, [&entryCodes](const TTrueCode& code) {
        return EntryOf(*entryCodes, code.Code);
    });
    return report;
}

TStepChoice ChooseStepForTargetError(const TAccuracyInput& input, long double target) {
    if (!(target > 0) || !std::isfinite(target))
        throw Error(msg::FormatTargetErrorNotPositive(FormatGeneral(target)));
    TCodeCurve curve(input);
    const std::vector<TTrueCode> codes = TrueCodesInRange(curve);

    // The step goes from the first temperature towards the last, whatever its sign was.
    const long double sign =
        input.Configuration.TempratureMax < input.Configuration.TempratureMin ? -1 : 1;
    TStepChoice best{0, std::numeric_limits<long double>::infinity()};
    for (const long double step : kStepLadder) {
        curve.Configuration.TemperatureSteps = sign * step;
        curve.Thermistor.BuildCodeTable();
        MendElementType(curve.Thermistor.ResultTable, curve.Configuration);
        const TTableLookup lookup(
            StoredCodes(curve.Thermistor.ResultTable, curve.Configuration.ElementType),
            curve.Configuration, TCentiLookup{});
        // A finer step is not always better (the codes' rounding dominates where the curve
        // is steep): the best of the ladder is the figure of a failure.
        const long double error = MaxLookupError(lookup, codes, best.MaxError);
        if (error <= target)
            return {sign * step, error};
        if (error < best.MaxError)
            best = {sign * step, error};
    }
    throw Error(msg::FormatTargetErrorUnreachable(
        FormatGeneral(target), FormatGeneral(best.MaxError), FormatGeneral(std::fabs(best.Step))));
}

}  // namespace quenlox
