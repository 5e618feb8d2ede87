#include "accuracy/AccuracyReport.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "accuracy/CodeCurve.h"
#include "accuracy/TableLookup.h"
#include "codegen/CentiLookup.h"
#include "codegen/RangeCheck.h"
#include "formula/FormulaEvaluator.h"
#include "model/SensorCharacteristic.h"
#include "util/AdcRange.h"
#include "util/Error.h"
#include "util/Messages.h"
#include "util/RealFormat.h"
#include "util/Rounding.h"
#include "util/StopToken.h"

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

struct TSweepRange {
    long double Low;
    long double High;
    long double Span() const { return High - Low; }
    bool Holds(long double t) const { return t >= Low && t <= High; }
};

TSweepRange SweepRangeOf(const TThermistorConfiguration& configuration) {
    return {std::min(configuration.TempratureMin, configuration.TempratureMax),
            std::max(configuration.TempratureMin, configuration.TempratureMax)};
}

struct TGridPoint {
    long double Temperature;
    long double Code;
};

struct TTrueCode {
    std::int32_t Code;
    long double Temperature;
};

struct TInversion {
    bool Monotonic = true;
    long double TurnsAt = 0;
    /// In the order of rising temperature.
    std::vector<TTrueCode> Codes;
};

int SignOf(long double v) {
    return (v > 0) - (v < 0);
}

/// The temperature in [a, b] where the code is `code`, the codes at the ends on either side
/// of it: bisection until the interval is `tolerance` wide.
long double Bisect(TCodeCurve& curve, long double code, long double a, long double codeA,
                   long double b, long double tolerance) {
    const int signA = SignOf(codeA - code);
    while (b - a > tolerance) {
        const long double middle = a + (b - a) / 2;
        if (middle <= a || middle >= b)
            break;
        const int sign = SignOf(curve.CodeAt(middle) - code);
        if (sign == 0)
            return middle;
        if (sign == signA)
            a = middle;
        else
            b = middle;
    }
    return a + (b - a) / 2;
}

/// The first grid point after which the code stops moving the way it starts, or -1 when
/// it moves strictly one way all along.
int FirstTurn(const std::vector<TGridPoint>& grid) {
    const int direction = SignOf(grid[1].Code - grid[0].Code);
    for (std::size_t k = 0; k + 1 < grid.size(); ++k)
        if (direction == 0 || SignOf(grid[k + 1].Code - grid[k].Code) != direction)
            return static_cast<int>(k);
    return -1;
}

/// Every integer code between the grid's end codes and within the ADC range, with its true
/// temperature. `grid` rises in temperature and spans the sweep range.
TInversion InvertCodes(TCodeCurve& curve, const std::vector<TGridPoint>& grid,
                       const TADCCodeRange& range, long double tolerance) {
    TInversion inversion;
    if (grid.size() == 1) {
        const long double code = grid.front().Code;
        if (code == std::nearbyint(code) && code >= range.NADCMin && code <= range.NADCMax)
            inversion.Codes.push_back({static_cast<std::int32_t>(code), grid.front().Temperature});
        return inversion;
    }
    const int turn = FirstTurn(grid);
    if (turn >= 0) {
        inversion.Monotonic = false;
        inversion.TurnsAt = grid[static_cast<std::size_t>(turn)].Temperature;
        return inversion;
    }
    const bool rising = grid.back().Code > grid.front().Code;
    const long double step = rising ? 1 : -1;
    long double first = rising ? std::ceil(grid.front().Code) : std::floor(grid.front().Code);
    long double last = rising ? std::floor(grid.back().Code) : std::ceil(grid.back().Code);
    const long double low = range.NADCMin;
    const long double high = range.NADCMax;
    first = rising ? std::max(first, low) : std::min(first, high);
    last = rising ? std::min(last, high) : std::max(last, low);
    std::size_t k = 0;
    for (long double code = first; rising ? code <= last : code >= last; code += step) {
        CheckStop();
        while (k + 2 < grid.size() && (rising ? grid[k + 1].Code < code : grid[k + 1].Code > code))
            ++k;
        const TGridPoint& a = grid[k];
        const TGridPoint& b = grid[k + 1];
        long double t;
        if (a.Code == code)
            t = a.Temperature;
        else if (b.Code == code)
            t = b.Temperature;
        else
            t = Bisect(curve, code, a.Temperature, a.Code, b.Temperature, tolerance);
        inversion.Codes.push_back({static_cast<std::int32_t>(code), t});
    }
    return inversion;
}

long double Tolerance(const TSweepRange& range) {
    return std::max(range.Span(), 1.0L) * kRelativeTolerance;
}

/// Grid points by rising temperature; of points within `tolerance` of each other only the
/// first stays (the code sees the temperature as a double: nearer points may share it).
std::vector<TGridPoint> SortedGrid(std::vector<TGridPoint> points, long double tolerance) {
    std::stable_sort(points.begin(), points.end(), [](const TGridPoint& x, const TGridPoint& y) {
        return x.Temperature < y.Temperature;
    });
    points.erase(std::unique(points.begin(), points.end(),
                             [&](const TGridPoint& x, const TGridPoint& y) {
                                 return y.Temperature - x.Temperature <= tolerance;
                             }),
                 points.end());
    return points;
}

/// The rows inside the sweep range and both ends of the range.
std::vector<TGridPoint> GridOfRows(TCodeCurve& curve, const std::vector<TRowAccuracy>& rows,
                                   const TSweepRange& range) {
    std::vector<TGridPoint> points;
    for (const TRowAccuracy& row : rows)
        if (range.Holds(row.Temperature))
            points.push_back({row.Temperature, row.Code});
    points.push_back({range.Low, curve.CodeAt(range.Low)});
    points.push_back({range.High, curve.CodeAt(range.High)});
    return SortedGrid(std::move(points), Tolerance(range));
}

/// Evenly spaced points across the range, kChoiceGridSpacing apart or closer.
std::vector<TGridPoint> UniformGrid(TCodeCurve& curve, const TSweepRange& range) {
    const long double intervals =
        std::clamp(std::ceil(range.Span() / kChoiceGridSpacing), 1.0L, kChoiceGridMaxIntervals);
    const int n = static_cast<int>(intervals);
    std::vector<TGridPoint> points;
    points.reserve(static_cast<std::size_t>(n) + 1);
    for (int i = 0; i <= n; ++i) {
        CheckStop();
        const long double t = i == n ? range.High : range.Low + range.Span() * i / n;
        points.push_back({t, curve.CodeAt(t)});
    }
    return SortedGrid(std::move(points), Tolerance(range));
}

/// Degrees per count of the unrounded code at t: the slope by a central difference, or by
/// the second-order one-sided difference at an end of the sweep range, so that nothing
/// beyond the range (or the row's side of it) is evaluated.
long double DegreesPerCountAt(TCodeCurve& curve, long double t, long double code,
                              const TSweepRange& range) {
    const long double h = std::max(range.Span(), 1.0L) * kRelativeDerivativeStep;
    const bool roomBelow = t - h >= std::min(range.Low, t);
    const bool roomAbove = t + h <= std::max(range.High, t);
    long double slope;
    if (roomBelow == roomAbove) {
        slope = (curve.CodeAt(t + h) - curve.CodeAt(t - h)) / (2 * h);
    } else {
        const long double d = roomAbove ? h : -h;
        slope = (4 * curve.CodeAt(t + d) - curve.CodeAt(t + 2 * d) - 3 * code) / (2 * d);
    }
    const long double change = std::fabs(slope);
    return change > 0 ? 1 / change : std::numeric_limits<long double>::infinity();
}

bool Stores(const TADCCodeRange& range, long double code) {
    return code >= range.NADCMin && code <= range.NADCMax;
}

/// Rows of the stored codes that break the strict order the lookup's bisection needs (in
/// the direction it assumes: rising when the last code is not below the first).
std::vector<int> NonMonotonicRows(const std::vector<std::int32_t>& codes) {
    std::vector<int> rows;
    if (codes.size() < 2)
        return rows;
    const bool rising = codes.back() >= codes.front();
    for (std::size_t i = 0; i + 1 < codes.size(); ++i) {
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

long double LookupError(const TTableLookup& lookup, const TTrueCode& code) {
    return static_cast<long double>(lookup.Temperature(code.Code)) - code.Temperature;
}

long double CentiLookupError(const TTableLookup& lookup, const TTrueCode& code) {
    return static_cast<long double>(lookup.TemperatureCenti(code.Code)) / 100 - code.Temperature;
}

/// The row a true temperature falls after: rows are swept from the minimum by the step.
std::size_t RowOf(const TThermistorConfiguration& configuration, long double t,
                  std::size_t rowCount) {
    const long double index =
        std::floor((t - configuration.TempratureMin) / configuration.TemperatureSteps);
    if (!(index > 0))
        return 0;
    return std::min(static_cast<std::size_t>(std::min(index, 1e18L)), rowCount - 1);
}

std::vector<TRowAccuracy> RowsOf(TCodeCurve& curve, const std::vector<std::int32_t>& stored,
                                 const TSweepRange& range) {
    std::vector<TRowAccuracy> rows(stored.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        CheckStop();
        TRowAccuracy& row = rows[i];
        row.Temperature = curve.Thermistor.RowTemperature(static_cast<int>(i));
        row.Code = curve.CodeAt(row.Temperature);
        row.StoredCode = stored[i];
        row.DegreesPerCount = DegreesPerCountAt(curve, row.Temperature, row.Code, range);
    }
    return rows;
}

void SummariseRows(TAccuracyReport& report, const TADCCodeRange& range,
                   const std::vector<std::int32_t>& stored) {
    for (std::size_t i = 0; i < report.RowData.size(); ++i) {
        const TRowAccuracy& row = report.RowData[i];
        report.MaxDegreesPerCount = std::max(report.MaxDegreesPerCount, row.DegreesPerCount);
        if (!Stores(range, row.Code))
            report.ClampedRows.push_back(static_cast<int>(i));
    }
    report.NonMonotonicRows = NonMonotonicRows(stored);
    report.Monotonic = report.NonMonotonicRows.empty();
}

void SummariseCodes(TAccuracyReport& report, const TTableLookup& lookup,
                    const std::vector<TTrueCode>& codes,
                    const TThermistorConfiguration& configuration) {
    long double sumOfSquares = 0;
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
        auto& rowMax =
            report.RowData[RowOf(configuration, code.Temperature, report.RowData.size())].MaxError;
        rowMax = std::max(rowMax.value_or(0), magnitude);
        report.Codes.push_back(entry);
    }
    if (!codes.empty())
        report.RmsError = std::sqrt(sumOfSquares / static_cast<long double>(codes.size()));
}

void CheckExtrapolation(TAccuracyReport& report, const TAccuracyInput& input) {
    if (!input.ValidRange || report.RowData.empty())
        return;
    long double lowest = report.RowData.front().Temperature;
    long double highest = lowest;
    for (const TRowAccuracy& row : report.RowData) {
        lowest = std::min(lowest, row.Temperature);
        highest = std::max(highest, row.Temperature);
    }
    // The range went through °C as a double: less than this beyond it is that rounding.
    constexpr long double kRoundingOfTheRange = 1e-9L;
    const auto beyond = [](long double by) { return by > kRoundingOfTheRange ? by : 0.0L; };
    report.ExtrapolatedBelow = beyond(input.ValidRange->first - lowest);
    report.ExtrapolatedAbove = beyond(highest - input.ValidRange->second);
    report.Extrapolated = report.ExtrapolatedBelow > 0 || report.ExtrapolatedAbove > 0;
}

/// The largest |error| of the float lookup over the codes, or the first one above `limit`.
long double MaxLookupError(const TTableLookup& lookup, const std::vector<TTrueCode>& codes,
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

std::optional<std::pair<long double, long double>> ValidRangeInResultUnits(
    const TThermistorConfiguration& configuration) {
    const std::shared_ptr<const TCharacteristic>& characteristic = configuration.Characteristic();
    if (!characteristic || characteristic->RefusesBeyondRange())
        return std::nullopt;
    const std::optional<TTemperatureRange> range = characteristic->ValidRange();
    if (!range)
        return std::nullopt;
    const TTemperatureUnitsEnum units = configuration.ResultTemperatureUnits;
    return std::make_pair(CelsiusIn(range->Low, units), CelsiusIn(range->High, units));
}

TAccuracyInput AccuracyInputOf(const TThermistor& thermistor,
                               const std::vector<std::string>& formulaLines,
                               const TParameterSettings& parameterSettings) {
    TAccuracyInput input;
    input.Configuration = thermistor.Configuration;
    input.FormulaLines = formulaLines;
    input.ParameterSettings = parameterSettings;
    input.FittedCoefficients = thermistor.FittedCoefficients;
    input.TwoTermCoefficients = thermistor.TwoTermCoefficients;
    input.Table = thermistor.ResultTable;
    input.ValidRange = ValidRangeInResultUnits(thermistor.Configuration);
    return input;
}

TAccuracyReport ComputeAccuracyReport(const TAccuracyInput& input) {
    TCodeCurve curve(input);
    const TThermistorConfiguration& configuration = curve.Configuration;
    const TADCCodeRange codeRange = ConfiguredADCCodeRange(configuration);
    const TSweepRange range = SweepRangeOf(configuration);
    const std::vector<std::int32_t> stored = StoredCodes(input.Table, configuration.ElementType);

    TAccuracyReport report;
    report.Rows = static_cast<int>(stored.size());
    report.RowData = RowsOf(curve, stored, range);
    SummariseRows(report, codeRange, stored);
    CheckExtrapolation(report, input);
    const TCentiLookup centi = CentiLookupFor(configuration, input.Table);
    report.CentiAbsence = centi.Absence;
    if (stored.empty())
        return report;

    const TInversion inversion =
        InvertCodes(curve, GridOfRows(curve, report.RowData, range), codeRange, Tolerance(range));
    report.FormulaMonotonic = inversion.Monotonic;
    report.FormulaTurnsAt = inversion.TurnsAt;
    const TTableLookup lookup(stored, configuration, centi);
    SummariseCodes(report, lookup, inversion.Codes, configuration);
    return report;
}

TStepChoice ChooseStepForTargetError(const TAccuracyInput& input, long double target) {
    if (!(target > 0) || !std::isfinite(target))
        throw Error(msg::FormatTargetErrorNotPositive(FormatGeneral(target)));
    TCodeCurve curve(input);
    const TSweepRange range = SweepRangeOf(curve.Configuration);
    const TInversion inversion =
        InvertCodes(curve, UniformGrid(curve, range), ConfiguredADCCodeRange(curve.Configuration),
                    Tolerance(range));
    if (!inversion.Monotonic)
        throw Error(msg::FormatFormulaNotMonotonic(FormatGeneral(inversion.TurnsAt)));
    if (inversion.Codes.empty())
        throw Error(std::string(msg::kNoCodeInSweepRange));

    const long double sign = input.Configuration.TemperatureSteps < 0 ? -1 : 1;
    long double error = 0;
    for (const long double step : kStepLadder) {
        const bool finest = step == kStepLadder[std::size(kStepLadder) - 1];
        curve.Configuration.TemperatureSteps = sign * step;
        curve.Thermistor.BuildCodeTable();
        MendElementType(curve.Thermistor.ResultTable, curve.Configuration);
        const TTableLookup lookup(
            StoredCodes(curve.Thermistor.ResultTable, curve.Configuration.ElementType),
            curve.Configuration, TCentiLookup{});
        error = MaxLookupError(lookup, inversion.Codes,
                               finest ? std::numeric_limits<long double>::infinity() : target);
        if (error <= target)
            return {sign * step, error};
    }
    throw Error(msg::FormatTargetErrorUnreachable(FormatGeneral(target), FormatGeneral(error)));
}

}  // namespace quenlox
