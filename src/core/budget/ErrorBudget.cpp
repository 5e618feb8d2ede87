#include "budget/ErrorBudget.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

#include "accuracy/CodeCurve.h"
#include "accuracy/ShapeLookup.h"
#include "accuracy/TableLookup.h"
#include "budget/NominalInverse.h"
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

/// The nominal chain is sampled at least this closely (result units) for its inverse.
constexpr long double kNodeSpacing = 0.1L;
/// Rows are subdivided for the inverse up to this many nodes in all.
constexpr long double kMaxSubdividedNodes = 2'000'000;
/// Characteristics valid everywhere are inverted below this temperature (°C).
constexpr long double kFarAboveCelsius = 10'000;
constexpr long double kAbsoluteZeroCelsius = -273.15L;
/// The self-heating settles when a step changes it by less than this (K), within so many
/// steps.
constexpr long double kSelfHeatingTolerance = 1e-12L;
constexpr int kMaxSelfHeatingSteps = 200;
/// Rows between two looks for a stop request.
constexpr int kRowsPerStopCheck = 256;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

/// The nominal chain on copies (accuracy/CodeCurve.h), with the characteristic it reads
/// resistances from.
class TChain : public TCodeCurve {
  public:
    explicit TChain(const TAccuracyInput& input)
        : TCodeCurve(input), Characteristic(Thermistor.PrepareCharacteristic()) {}

    long double Celsius(long double t) const { return Thermistor.ResultTemperatureInCelsius(t); }
    bool Fahrenheit() const {
        return Configuration.ResultTemperatureUnits == TTemperatureUnitsEnum::mFahrenheit;
    }
    /// Degrees of the result units per kelvin.
    long double DegreesPerKelvin() const { return Fahrenheit() ? 1.8L : 1; }

    std::shared_ptr<const TCharacteristic> Characteristic;
};

/// A second evaluator of the chain's formula on the chain's configuration.
std::unique_ptr<TFormulaEvaluator> EvaluatorOf(const TChain& chain, const TAccuracyInput& input,
                                               TParameterSettings settings) {
    auto evaluator = std::make_unique<TFormulaEvaluator>(chain.Configuration);
    evaluator->SetFormulaLines(input.FormulaLines);
    evaluator->SetParameterSettings(std::move(settings));
    return evaluator;
}

/// The formula's code for a resistance and a temperature, as a double (which it is).
double Code(TFormulaEvaluator& evaluator, double R, long double celsius) {
    return static_cast<double>(evaluator.EvaluateFormula(R, celsius));
}

/// The rows' temperatures, Celsius temperatures (as the formula and the characteristic
/// see them, in double), resistances and nominal codes.
struct TRowChain {
    std::vector<long double> Temperatures;
    std::vector<double> Celsius;
    std::vector<double> Resistances;
    std::vector<double> Codes;
};

TRowChain RowChainOf(TChain& chain, const TBudgetRows& rows) {
    const auto n = static_cast<std::size_t>(std::max(rows.Count, 0));
    TRowChain row;
    row.Temperatures.resize(n);
    row.Celsius.resize(n);
    row.Resistances.resize(n);
    row.Codes.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        row.Temperatures[i] = rows.First + rows.Step * static_cast<long double>(i);
        row.Celsius[i] = static_cast<double>(chain.Celsius(row.Temperatures[i]));
    }
    const TCharacteristic& characteristic = *chain.Characteristic;
    const std::size_t done =
        characteristic.ResistancesAt(row.Celsius.data(), row.Resistances.data(), n);
    for (std::size_t i = 0; i < n; ++i) {
        if (i % kRowsPerStopCheck == 0)
            CheckStop();
        if (i >= done)
            row.Resistances[i] = characteristic.ResistanceAt(row.Celsius[i]);
        row.Codes[i] = Code(chain.Evaluator, row.Resistances[i], row.Celsius[i]);
    }
    return row;
}

/// The nominal chain's nodes by rising temperature: the rows, and between two rows further
/// apart than kNodeSpacing evenly spaced nodes of their own, Parts - 1 between two rows.
struct TNodes {
    std::vector<double> Temperatures;
    std::vector<double> Codes;
    std::size_t Parts = 1;
    bool Rising = true;
    /// Row i's node among them.
    std::size_t RowNode(std::size_t i, std::size_t rows) const {
        return (Rising ? i : rows - 1 - i) * Parts;
    }
};

TNodes NodesOf(TChain& chain, const TRowChain& rows, long double step) {
    const std::size_t n = rows.Codes.size();
    TNodes nodes;
    const long double perInterval = std::ceil(std::fabs(step) / kNodeSpacing);
    nodes.Parts = static_cast<std::size_t>(std::clamp(
        std::min(perInterval, kMaxSubdividedNodes / std::max<long double>(1, n)), 1.0L, 1e6L));
    nodes.Rising = step > 0;
    nodes.Temperatures.reserve((n - 1) * nodes.Parts + 1);
    nodes.Codes.reserve((n - 1) * nodes.Parts + 1);
    for (std::size_t a = 0; a < n; ++a) {
        const std::size_t i = nodes.Rising ? a : n - 1 - a;
        if (a > 0) {
            const std::size_t before = nodes.Rising ? i - 1 : i + 1;
            const long double from = rows.Temperatures[before];
            const long double span = rows.Temperatures[i] - from;
            for (std::size_t r = 1; r < nodes.Parts; ++r) {
                const long double t = from + span * static_cast<long double>(r) /
                                                 static_cast<long double>(nodes.Parts);
                nodes.Temperatures.push_back(static_cast<double>(t));
                nodes.Codes.push_back(static_cast<double>(chain.Thermistor.CodeAt(t)));
            }
        }
        nodes.Temperatures.push_back(static_cast<double>(rows.Temperatures[i]));
        nodes.Codes.push_back(rows.Codes[i]);
    }
    return nodes;
}

/// Where the nominal inverse looks for temperatures, in the result units: where the
/// characteristic holds (with the rows, where it extrapolates), above absolute zero.
std::pair<long double, long double> DomainOf(const TChain& chain, const TRowChain& rows) {
    const TTemperatureUnitsEnum units = chain.Configuration.ResultTemperatureUnits;
    long double low = CelsiusIn(kAbsoluteZeroCelsius, units);
    long double high = CelsiusIn(kFarAboveCelsius, units);
    const auto range = chain.Characteristic->ValidRange();
    if (!range)
        return {low, high};
    const long double validLow = CelsiusIn(range->Low, units);
    const long double validHigh = CelsiusIn(range->High, units);
    if (chain.Characteristic->RefusesBeyondRange() || rows.Temperatures.empty())
        return {std::max(low, validLow), std::min(high, validHigh)};
    const auto [lowest, highest] =
        std::minmax_element(rows.Temperatures.begin(), rows.Temperatures.end());
    return {std::max(low, std::min(validLow, *lowest)),
            std::min(high, std::max(validHigh, *highest))};
}

/// The signed error of the limit with the larger magnitude (the + limit on a tie); NaN when
/// either limit has none.
double LargerLimit(double plus, double minus) {
    if (std::isnan(plus) || std::isnan(minus))
        return kNaN;
    return std::fabs(plus) >= std::fabs(minus) ? plus : minus;
}

/// What one source needs beyond the chain.
struct TSourceWork {
    const TBudgetSource* Source;
    /// The source's amount, as the row's arithmetic takes it.
    double Amount = 0;
    std::unique_ptr<TFormulaEvaluator> Plus;
    std::unique_ptr<TFormulaEvaluator> Minus;
    /// The thermistor's resistance at t0 (b).
    double ReferenceResistance = 0;
    /// The self-heating of the row before: where the next one starts.
    long double LastRise = 0;
    /// The nodes (given indexes of the nominal inverse) where the limits' codes of the row
    /// before were found: the next row's lie close by.
    std::ptrdiff_t NearPlus = 0;
    std::ptrdiff_t NearMinus = 0;
};

/// The parameter settings with `parameter` at `value` (the last setting of a name counts).
TParameterSettings SettingsWith(TParameterSettings settings, const TFormulaParameter& parameter,
                                long double value) {
    TParameterSetting setting;
    setting.Name = parameter.Name;
    setting.Text = FormatSignificant(value, 17);
    setting.Value = value;
    settings.push_back(std::move(setting));
    return settings;
}

class TBudgetComputation {
  public:
    TBudgetComputation(const TBudgetInput& input)
        : FInput(input),
          FChain(input.Chain),
          FRange(ConfiguredADCCodeRange(FChain.Configuration)) {}

    TErrorBudget Run();

  private:
    void PrepareSources();
    void PrepareSelfHeating();
    /// e_s(T) of row i.
    double ErrorOf(TSourceWork& work, std::size_t i);
    /// Tnom(code) - t, the search started at `near` (a given node index), which is left
    /// where this one ends.
    double ReadBack(double code, std::ptrdiff_t& near, double t) {
        std::size_t node = FInverse->NodeOf(near);
        const double error = FInverse->TemperatureOf(code, node) - t;
        near = FInverse->GivenOf(node);
        return error;
    }
    std::size_t RowNode(std::size_t i) const {
        return FInverse->NodeOf(static_cast<std::ptrdiff_t>(FNodes.RowNode(i, FRows.Codes.size())));
    }
    double SelfHeating(TSourceWork& work, std::size_t i);
    /// The rows' temperatures in double, as the errors are reckoned.
    std::vector<double> FRowTemperatures;
    double LookupError(std::size_t i);
    double CodeError(std::int32_t code, std::size_t near);
    std::int32_t TableCode(double code) const;
    void Summarise(TErrorBudget& budget) const;

    const TBudgetInput& FInput;
    TChain FChain;
    TADCCodeRange FRange;
    TRowChain FRows;
    TNodes FNodes;
    std::unique_ptr<TNominalInverse> FInverse;
    std::vector<TSourceWork> FWork;
    std::unique_ptr<TFormulaEvaluator> FPower;
    /// |lookup(k) - Tnom(k)| per ADC code from NADCMin; -1 before it is computed, NaN for a
    /// code without a nominal temperature.
    std::vector<double> FCodeErrors;
};

void TBudgetComputation::PrepareSources() {
    const TFormulaParameters parameters = ParseFormulaParameters(FInput.Chain.FormulaLines);
    const std::vector<long double> values =
        ParameterValues(parameters, FInput.Chain.ParameterSettings);
    for (const TBudgetSource& source : FInput.Sources) {
        TSourceWork work;
        work.Source = &source;
        work.Amount = static_cast<double>(source.Amount);
        if (source.Kind == TBudgetSourceKind::bsParameter) {
            const TFormulaParameter& parameter = parameters.at(source.Parameter);
            const long double value = values[source.Parameter];
            const long double change = source.Relative ? value * source.Amount : source.Amount;
            const TParameterSettings& nominal = FInput.Chain.ParameterSettings;
            work.Plus =
                EvaluatorOf(FChain, FInput.Chain, SettingsWith(nominal, parameter, value + change));
            work.Minus =
                EvaluatorOf(FChain, FInput.Chain, SettingsWith(nominal, parameter, value - change));
        } else if (source.Kind == TBudgetSourceKind::bsB) {
            work.ReferenceResistance =
                FChain.Characteristic->ResistanceAt(static_cast<double>(FInput.ReferenceCelsius));
        } else if (source.Kind == TBudgetSourceKind::bsSelfHeating) {
            PrepareSelfHeating();
        }
        FWork.push_back(std::move(work));
    }
}

void TBudgetComputation::PrepareSelfHeating() {
    FPower = EvaluatorOf(FChain, FInput.Chain, FInput.Chain.ParameterSettings);
    FPower->SetResultName("Pth");
    if (!FPower->AssignsResult())
        throw Error(std::string(msg::kToleranceNeedsPth));
}

/// ΔT = 1000 · Pth(Rn(T + ΔT)) / D by the secant method on the fixed point, from the row
/// before's ΔT.
double TBudgetComputation::SelfHeating(TSourceWork& work, std::size_t i) {
    const double celsius = FRows.Celsius[i];
    const long double dissipation = work.Source->Amount;
    const TCharacteristic& characteristic = *FChain.Characteristic;
    const auto rise = [&](long double x) {
        const long double t = celsius + x;
        const double R = characteristic.ResistanceAt(static_cast<double>(t));
        return 1000 * FPower->EvaluateFormula(R, t) / dissipation;
    };
    long double x0 = work.LastRise;
    long double g0 = rise(x0) - x0;
    long double x1 = x0 + g0;
    // Past the first step a temperature the characteristic has no resistance for means the
    // steps ran away: the rise does not settle.
    try {
        for (int step = 0; step < kMaxSelfHeatingSteps && std::isfinite(x1); ++step) {
            if (std::fabs(x1 - x0) <= kSelfHeatingTolerance) {
                work.LastRise = x1;
                return static_cast<double>(x1 * FChain.DegreesPerKelvin());
            }
            const long double g1 = rise(x1) - x1;
            const long double slope = (g1 - g0) / (x1 - x0);
            const long double next = slope != 0 && std::isfinite(slope) ? x1 - g1 / slope : x1 + g1;
            x0 = x1;
            g0 = g1;
            x1 = next;
        }
    } catch (const Error&) {
    }
    throw Error(msg::FillFields(
        msg::kSelfHeatingUnsettledFormat,
        {TemperatureText(FRows.Temperatures[i], FChain.Configuration.ResultTemperatureUnits)}));
}

double TBudgetComputation::ErrorOf(TSourceWork& work, std::size_t i) {
    const TBudgetSource& source = *work.Source;
    const double code = FRows.Codes[i];
    const double R = FRows.Resistances[i];
    const double celsius = FRows.Celsius[i];
    const double a = work.Amount;
    TFormulaEvaluator& nominal = FChain.Evaluator;
    double plus = 0;
    double minus = 0;
    switch (source.Kind) {
        case TBudgetSourceKind::bsR0:
            plus = Code(nominal, R * (1 + a), celsius);
            minus = Code(nominal, R * (1 - a), celsius);
            break;
        case TBudgetSourceKind::bsB: {
            // R(t0) · (Rn / R(t0))^(1 ± Q) = Rn · f^(±1) with f = (Rn / R(t0))^Q.
            const double f = std::exp(a * std::log(R / work.ReferenceResistance));
            plus = Code(nominal, R * f, celsius);
            minus = Code(nominal, R / f, celsius);
            break;
        }
        case TBudgetSourceKind::bsParameter:
            plus = Code(*work.Plus, R, celsius);
            minus = Code(*work.Minus, R, celsius);
            break;
        case TBudgetSourceKind::bsOffset:
        case TBudgetSourceKind::bsInl:
            plus = code + a;
            minus = code - a;
            break;
        case TBudgetSourceKind::bsGain:
            plus = code * (1 + a);
            minus = code * (1 - a);
            break;
        case TBudgetSourceKind::bsClass:
            return static_cast<double>(RtdClassTolerance(source.Class, celsius) *
                                       FChain.DegreesPerKelvin());
        case TBudgetSourceKind::bsSelfHeating:
            return SelfHeating(work, i);
    }
    const double t = FRowTemperatures[i];
    return LargerLimit(ReadBack(plus, work.NearPlus, t), ReadBack(minus, work.NearMinus, t));
}

std::int32_t TBudgetComputation::TableCode(double code) const {
    if (!(code > FRange.NADCMin))
        return FRange.NADCMin;
    if (code >= FRange.NADCMax)
        return FRange.NADCMax;
    // Within the ADC's codes the sum rounds to a whole number, to nearest with ties to even
    // (the default rounding), as llrint does.
    constexpr double kRounder = 6755399441055744.0;  // 1.5 * 2^52
    return static_cast<std::int32_t>((code + kRounder) - kRounder);
}

double TBudgetComputation::CodeError(std::int32_t code, std::size_t near) {
    double& error = FCodeErrors[static_cast<std::size_t>(code - FRange.NADCMin)];
    if (error < 0) {
        const double t = FInverse->TemperatureOf(code, near);
        error = std::fabs(static_cast<double>(FInput.Lookup(code)) - t);
    }
    return error;
}

double TBudgetComputation::LookupError(std::size_t i) {
    const std::size_t n = FRows.Codes.size();
    const double before = FRows.Codes[i > 0 ? i - 1 : i];
    const double after = FRows.Codes[i + 1 < n ? i + 1 : i];
    std::int32_t first = TableCode(before);
    std::int32_t last = TableCode(after);
    if (first > last)
        std::swap(first, last);
    double largest = 0;
    std::size_t near = RowNode(i);
    for (std::int32_t k = first; k <= last; ++k) {
        const double error = CodeError(k, near);
        if (error > largest)
            largest = error;
    }
    return largest;
}

void TBudgetComputation::Summarise(TErrorBudget& budget) const {
    const std::size_t n = budget.Temperatures.size();
    const std::size_t sources = budget.Sources.size();
    std::vector<double> maxima(sources, -1);
    double quantisation = -1, lookup = -1, worst = -1, rss = -1;
    std::size_t worstRow = 0, rssRow = 0;
    for (std::size_t i = 0; i < n; ++i) {
        if (std::isnan(budget.Worst[i])) {
            ++budget.OutOfRangeRows;
            continue;
        }
        for (std::size_t s = 0; s < sources; ++s)
            maxima[s] = std::max(maxima[s], std::fabs(budget.Errors[s][i]));
        quantisation = std::max(quantisation, budget.Quantisation[i]);
        lookup = std::max(lookup, budget.Lookup[i]);
        if (budget.Worst[i] > worst) {
            worst = budget.Worst[i];
            worstRow = i;
        }
        if (budget.Rss[i] > rss) {
            rss = budget.Rss[i];
            rssRow = i;
        }
    }
    budget.SourceMaxima.assign(sources, std::nullopt);
    if (budget.OutOfRangeRows == static_cast<int>(n))
        return;
    for (std::size_t s = 0; s < sources; ++s) budget.SourceMaxima[s] = maxima[s];
    budget.QuantisationMax = quantisation;
    budget.LookupMax = lookup;
    budget.WorstCase = worst;
    budget.WorstCaseRow = worstRow;
    budget.WorstCaseAt = budget.Temperatures[worstRow];
    budget.RssMax = rss;
    budget.RssAt = budget.Temperatures[rssRow];
}

TErrorBudget TBudgetComputation::Run() {
    TErrorBudget budget;
    if (FInput.Rows.Count <= 0)
        return budget;
    FRows = RowChainOf(FChain, FInput.Rows);
    FNodes = NodesOf(FChain, FRows, FInput.Rows.Step);
    const auto [low, high] = DomainOf(FChain, FRows);
    FInverse = std::make_unique<TNominalInverse>(
        FNodes.Temperatures, FNodes.Codes,
        [this](long double t) { return FChain.Thermistor.CodeAt(t); }, low, high, kNodeSpacing);
    // The inverse holds the nodes from here on.
    FNodes.Temperatures = {};
    FNodes.Codes = {};
    PrepareSources();
    FCodeErrors.assign(static_cast<std::size_t>(FRange.NADCMax - FRange.NADCMin) + 1, -1);

    const std::size_t n = FRows.Codes.size();
    const std::size_t sources = FWork.size();
    for (const TSourceWork& work : FWork) budget.Sources.push_back(work.Source->Name);
    budget.Errors.assign(sources, std::vector<double>(n));
    budget.Quantisation.resize(n);
    budget.Lookup.resize(n);
    budget.Worst.resize(n);
    budget.Rss.resize(n);
    FRowTemperatures.resize(n);
    for (std::size_t i = 0; i < n; ++i)
        FRowTemperatures[i] = static_cast<double>(FRows.Temperatures[i]);
    for (TSourceWork& work : FWork) {
        work.NearPlus = FInverse->GivenOf(RowNode(0));
        work.NearMinus = work.NearPlus;
    }
    for (std::size_t i = 0; i < n; ++i) {
        if (i % kRowsPerStopCheck == 0)
            CheckStop();
        double sum = 0;
        double squares = 0;
        for (std::size_t s = 0; s < sources; ++s) {
            const double e = ErrorOf(FWork[s], i);
            budget.Errors[s][i] = e;
            sum += std::fabs(e);
            squares += e * e;
        }
        const double q = std::fabs(FInverse->SlopeAt(RowNode(i))) / 2;
        const double lookup = LookupError(i);
        budget.Quantisation[i] = q;
        budget.Lookup[i] = lookup;
        budget.Worst[i] = sum + q + lookup;
        budget.Rss[i] = std::sqrt(squares + q * q + lookup * lookup);
    }
    budget.Temperatures = std::move(FRows.Temperatures);
    Summarise(budget);
    return budget;
}

/// The rows around `t` alone: t and the temperatures one step either side of it that lie
/// within `rows`; `row` is t's index among them.
TBudgetRows RowsAround(const TBudgetRows& rows, long double t, std::size_t& row) {
    const long double first = rows.First;
    const long double last = rows.First + rows.Step * static_cast<long double>(rows.Count - 1);
    const auto within = [first, last](long double x) { return (x - first) * (x - last) <= 0; };
    const bool before = within(t - rows.Step);
    const bool after = within(t + rows.Step);
    row = before ? 1 : 0;
    return {before ? t - rows.Step : t, rows.Step, 1 + int{before} + int{after}};
}

TBudgetCells CellsAround(TBudgetInput input, long double t) {
    std::size_t row = 0;
    input.Rows = RowsAround(input.Rows, t, row);
    const TErrorBudget around = TBudgetComputation(input).Run();
    TBudgetCells cells;
    for (const std::vector<double>& errors : around.Errors) cells.Errors.push_back(errors[row]);
    cells.Quantisation = around.Quantisation[row];
    cells.Lookup = around.Lookup[row];
    cells.Worst = around.Worst[row];
    cells.Rss = around.Rss[row];
    return cells;
}

}  // namespace

TBudgetRows SweepRowsOf(const TThermistorConfiguration& configuration, int count) {
    return {configuration.TempratureMin, configuration.TemperatureSteps, count};
}

TLookupFunction UniformTableLookup(const TAccuracyInput& chain) {
    auto lookup = std::make_shared<const TTableLookup>(
        StoredCodes(*chain.TableCodes, chain.Configuration.ElementType), chain.Configuration,
        TCentiLookup{});
    return [lookup](std::int32_t code) { return lookup->Temperature(code); };
}

TBudgetRows DegreeRowsOf(long double min, long double max) {
    const long double span =
        std::min(std::fabs(max - min), static_cast<long double>(TThermistor::kMaxSweepRows - 1));
    return {min, max >= min ? 1.0L : -1.0L, static_cast<int>(std::floor(span)) + 1};
}

TLookupFunction BreakpointTableLookup(TBreakpointTable table) {
    auto kept = std::make_shared<const TBreakpointTable>(std::move(table));
    return [kept, lookup = TBreakpointLookup(*kept)](std::int32_t code) {
        return lookup.Temperature(code);
    };
}

TLookupFunction IndexedTableLookup(TIndexedTable table) {
    auto kept = std::make_shared<const TIndexedTable>(std::move(table));
    return [kept, lookup = TIndexedLookup(*kept)](std::int32_t code) {
        return lookup.Temperature(code);
    };
}

TErrorBudget ComputeErrorBudget(const TBudgetInput& input) {
    TErrorBudget budget = TBudgetComputation(input).Run();
    if (input.Rows.Count > 0)
        budget.CellsAt = [kept = std::make_shared<const TBudgetInput>(input)](long double t) {
            return CellsAround(*kept, t);
        };
    return budget;
}

std::pair<std::string, long double> LargestSourceAt(const TErrorBudget& budget, std::size_t row) {
    std::pair<std::string, long double> largest{"quantisation", budget.Quantisation[row]};
    for (std::size_t s = 0; s < budget.Sources.size(); ++s)
        if (std::fabs(budget.Errors[s][row]) > largest.second)
            largest = {budget.Sources[s], std::fabs(budget.Errors[s][row])};
    if (budget.Lookup[row] > largest.second)
        largest = {"lookup", budget.Lookup[row]};
    return largest;
}

void CheckMaxBudget(const TErrorBudget& budget, long double limit) {
    if (!(limit > 0) || !std::isfinite(limit))
        throw Error(msg::FillFields(msg::kMaxBudgetNotPositiveFormat, {FormatGeneral(limit)}));
    if (!budget.WorstCase)
        throw Error(std::string(msg::kMaxBudgetNoReading));
    if (*budget.WorstCase <= limit)
        return;
    const auto [source, value] = LargestSourceAt(budget, budget.WorstCaseRow);
    throw Error(
        msg::FillFields(msg::kMaxBudgetExceededFormat,
                        {FormatGeneral(*budget.WorstCase), FormatGeneral(budget.WorstCaseAt),
                         FormatGeneral(limit), source, FormatGeneral(value)}));
}

}  // namespace quenlox
