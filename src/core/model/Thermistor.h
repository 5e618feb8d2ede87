#pragma once
// The thermistor model: Steinhart–Hart evaluation 1/T = A + B·ln R + C·(ln R)³
// (T in kelvin = t + 273.15, R in ohms), the ADC code at a temperature through the
// code callback, the code range at the two ends of the sweep, the sweep itself and
// the coefficient fit with its sampled resistance curve.
//
// The thermistor reads its configuration anew on every call and does not own it, nor
// the measured-data table; it owns its results (TThermistorResults), whose ResultTable
// holds either the resistance curve or the code table, whichever ran last.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "model/Configuration.h"
#include "model/ResistanceSolver.h"
#include "model/SensorCharacteristic.h"
#include "model/SteinhartHartCharacteristic.h"
#include "model/TableData.h"
#include "util/Rounding.h"

namespace quenlox {

class Error;

/// Number of Steinhart–Hart coefficients; coefficient vectors are used 1-based (1..3).
inline constexpr int ModelCoefficientCount = 3;

/// Computes the ADC code from a resistance in ohms (`Rt`) and a temperature in °C (`Tk`).
using TCodeFunction = std::function<long double(long double Rt, long double Tk)>;

/// Receives the sweep's progress position, 0..100, after the rows that change it.
using TProgressCallback = std::function<void(int position)>;

/// What makes one measured pair (temperature in the input units, ohms) unfit for the fit,
/// naming the pair: not a pair of finite numbers, a temperature at or below absolute
/// zero, a resistance not above 0 or outside the 1e-300..1e300 ohms the fit handles.
/// Nothing for a sound pair.
std::optional<std::string> MeasuredPairProblem(double temperature, double resistance,
                                               bool fahrenheit);

/// What a thermistor computed: the fit of the measured data, the code range at the ends of
/// the sweep and the table of the curve or the sweep. Assigning it to a thermistor gives it
/// another's results while it stays bound to its own configuration and data.
struct TThermistorResults {
    /// Slots 1..3: A, B, C of the last three-term fit.
    std::vector<double> FittedCoefficients = std::vector<double>(ModelCoefficientCount + 1, 0.0);
    /// Slots 1..3: A, B and C = 0 of the last first-stage fit.
    std::vector<double> TwoTermCoefficients = std::vector<double>(ModelCoefficientCount + 1, 0.0);
    long double CodeMax = 0;
    long double CodeMin = 0;
    TTableData ResultTable{0};
};

class TThermistor : public TThermistorResults {
  public:
    TThermistor(TThermistorConfiguration& configuration, TCodeFunction codeFunction,
                TTableData& measuredData);

    /// Real roots of y³ + a·y² + b·y + c = 0: the free SolveCubic (model/ResistanceSolver.h).
    static int SolveCubic(double roots[3], double a, double b, double c) {
        return quenlox::SolveCubic(roots, a, b, c);
    }

    /// Resistance in ohms at t °C of the characteristic in effect (PrepareCharacteristic).
    /// For the Steinhart–Hart forms that is the root of the cubic chosen by the thermistor
    /// type, through TResistanceSolver (its header states the method and every error: C = 0 is
    /// the two-term curve, B = C = 0 a division by zero, t at or below -273.15 °C refused,
    /// "Cannot find roots for the curve" when no root moves with temperature as the type
    /// demands). In the table form it stores the type derived from the first-stage fit into
    /// the configuration.
    double ResistanceAt(double t) { return PrepareCharacteristic()->ResistanceAt(t); }
    /// The characteristic in effect: the configuration's own (Characteristic()) when it has
    /// one; otherwise the Steinhart–Hart curve of its coefficients and type
    /// (DetectThermistorType, with its side effect), in the table form with the first-stage
    /// curve as the guide and valid over the measured temperatures. That curve is made anew
    /// only when one of them changed since the last call. Never null; the reference is valid
    /// until the next call.
    const std::shared_ptr<const TCharacteristic>& PrepareCharacteristic() {
        if (Configuration.Characteristic()) [[unlikely]]
            return Configuration.Characteristic();
        // The analytical form's curve depends on the coefficients and the type alone.
        if (FCurve && FCurveInputs->Form == TRepresentationForm::rfAnalytical &&
            Configuration.RepresentationForm() == TRepresentationForm::rfAnalytical &&
            FCurveInputs->Stamp == Configuration.CoefficientsStamp() &&
            FCurveInputs->Type == Configuration.ThermistorType) [[likely]]
            return FCurve;
        return PrepareSteinhartHartCurve();
    }
    /// The first-stage (two-term) curve R = exp((1/T - a1) / a2), the guide among roots.
    double TwoTermResistanceAt(double t) const;
    /// Table form: NTC when the first-stage B > 0, stored into the configuration.
    /// Analytical form: the configuration's type unchanged.
    TThermistorType DetectThermistorType();

    /// Code at t given in ResultTemperatureUnits: the callback of the resistance at the
    /// Celsius temperature. An error of the callback names the row after its own message
    /// (RaiseFormulaErrorAt); a t at or below absolute zero is refused, and so is a t beyond
    /// a characteristic that is not extrapolated (an R-T table), naming its limit (the
    /// messages in ResultTemperatureUnits).
    long double CodeAt(long double t);
    /// Resistance in ohms at t given in InputTemperatureUnits, with the refusals of CodeAt in
    /// those units: a t at or below absolute zero, and a t beyond a characteristic that is
    /// not extrapolated (an R-T table), naming its limit.
    double ResistanceAtInput(long double t);
    /// Raises the formula's `error` for the row at t (ResultTemperatureUnits) and Rt, as
    /// "Division by zero at 3:7 (at 25 °C, Rt = 10000)", keeping its place in the formula;
    /// a stop of the job (a cancel, the time limit) is raised unchanged.
    [[noreturn]] void RaiseFormulaErrorAt(const Error& error, long double t, double R) const;
    /// CodeAt of each of `count` temperatures, in order, into `codes`: the same values, the
    /// same errors (the codes before the first failing temperature are written), faster for
    /// many: the resistances of a block of them come first, by the characteristic's run, as
    /// the sweep solves its rows. Calls CheckStop() before every block.
    void CodesAt(const long double* t, long double* codes, std::size_t count);
    /// t given in ResultTemperatureUnits, in °C.
    long double ResultTemperatureInCelsius(long double t) const {
        return Configuration.ResultTemperatureUnits == TTemperatureUnitsEnum::mCelsius
                   ? t
                   : FahrenheitToCelsius(t);
    }
    /// CodeMin/CodeMax := the ordered codes at TempratureMin and TempratureMax (in this
    /// order of evaluation). Unchanged when either evaluation fails.
    void ComputeCodeRange();

    /// Appends row i of the sweep: (TempratureMin + TemperatureSteps·i, CodeAt of it);
    /// returns the code as stored, before any clamping.
    double CalcRow(int i);
    /// TempratureMin + TemperatureSteps·i, the temperature of sweep row i.
    long double RowTemperature(int i) const {
        return Configuration.TempratureMin + Configuration.TemperatureSteps * i;
    }
    /// The sweep into ResultTable, codes clamped to the ADC range; progress after each
    /// row that moves the position (every position reached is reported, in order). An
    /// error at a row ends the sweep and keeps the rows before it. The resistances of a
    /// block of rows come first, then the block's codes row by row; the table, the
    /// progress and the error are those of calling CalcRow for every row.
    /// Before any row (after clearing ResultTable) it raises SweepRowCount's errors, and
    /// for a first or last row at or below absolute zero "The temperature … is at or below
    /// absolute zero …" (or "Floating point overflow" beyond the double range), or beyond a
    /// characteristic that is not extrapolated "The temperature … lies below the R-T table,
    /// which starts at …" (or above it). With the Steinhart–Hart forms the resistances of a
    /// block come from the solver's fast run of rows; the other forms give them row by row.
    /// Before every block of rows it calls CheckStop(), and before every row it looks for a
    /// stop request, so the current thread's stop token ends it as an error at that row
    /// would.
    void BuildCodeTable(const TProgressCallback& progress = {});
    /// Number of sweep rows for the configured limits and step: ⌈(max − min) / step⌉ + 1.
    /// Raises "Floating point division by zero" for a step of 0 ("Invalid floating point
    /// operation" when max = min too), "The range … gives no rows …" when the step goes
    /// away from max, and "… gives too many rows: N, more than the limit of 2000000" above
    /// kMaxSweepRows.
    long long SweepRowCount() const;
    /// The most rows a sweep may have.
    static constexpr long long kMaxSweepRows = 2'000'000;

    /// Two-stage Levenberg–Marquardt fit of the measured data. Data no fit can describe is
    /// refused first, with a message naming why: a pair MeasuredPairProblem refuses, fewer
    /// than three different temperatures or resistances.
    /// Every failure of the fit itself, and a fitted curve that is not finite, positive
    /// and monotonic over the measured resistances and temperatures, raises "The fit gives
    /// no Steinhart-Hart curve that follows the measured data: ...". On failure the configuration's
    /// coefficients and type are unchanged; on success it holds the stage-2 A, B, C.
    bool FitCoefficients();
    /// Fits in the table form, then samples 256 points of the resistance curve from
    /// TMin (in InputTemperatureUnits) towards TMax into ResultTable; a sample beyond a
    /// characteristic that is not extrapolated (an R-T table) adds no row.
    void BuildResistanceCurve(long double TMin, long double TMax);

    TThermistorConfiguration& Configuration;
    TCodeFunction CodeFunction;
    TTableData& MeasuredData;

  private:
    void CheckSweepTemperatures(long long rowCount);
    /// The characteristic in effect for t given in `units` (`celsius` in °C), raising in
    /// those units for a t at or below absolute zero or beyond a range it refuses.
    const TCharacteristic& CheckedCharacteristic(long double t, long double celsius,
                                                 TTemperatureUnitsEnum units);
    /// Raises, in `units`, when `celsius` (t in those units) lies beyond the
    /// characteristic's range and the characteristic refuses it there; without `units`, t is
    /// in ResultTemperatureUnits.
    void CheckWithinRange(const TCharacteristic& characteristic, long double t, double celsius,
                          TTemperatureUnitsEnum units) const;
    void CheckWithinRange(const TCharacteristic& characteristic, long double t,
                          double celsius) const {
        CheckWithinRange(characteristic, t, celsius, Configuration.ResultTemperatureUnits);
    }
    /// What the Steinhart–Hart curve of the configuration is made of.
    struct TSteinhartHartInputs {
        TRepresentationForm Form;
        std::uint64_t Stamp;  ///< the configuration's CoefficientsStamp()
        long double A, B, C;
        TThermistorType Type;
        std::optional<TTwoTermGuide> Guide;
        std::optional<TTemperatureRange> Measured;
        int Pairs;
    };
    TSteinhartHartInputs SteinhartHartInputs();
    /// PrepareCharacteristic's Steinhart–Hart curve, compared in full and made anew when
    /// anything changed.
    const std::shared_ptr<const TCharacteristic>& PrepareSteinhartHartCurve();
    static bool SameInputs(const TSteinhartHartInputs& a, const TSteinhartHartInputs& b);

    std::optional<TSteinhartHartInputs> FCurveInputs;
    std::shared_ptr<const TCharacteristic> FCurve;
};

}  // namespace quenlox
