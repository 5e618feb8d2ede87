// The coefficient fit of the measured data and the sampled resistance curve.

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "fit/LM.h"
#include "fit/SteinhartHartModel.h"
#include "model/Thermistor.h"
#include "util/Error.h"
#include "util/Messages.h"
#include "util/RealFormat.h"
#include "util/Rounding.h"

namespace quenlox {

namespace {

constexpr long double kKelvinOffset = 273.15L;
constexpr int kCurveSamples = 256;
constexpr double kSmallestCurveResistance = 1e-4;
constexpr double kFallbackStart[] = {0, 1e-5, 1e-5, 0};
constexpr std::size_t kDistinctPointsNeeded = 3;
constexpr double kAbsoluteZeroCelsius = -273.15;
constexpr double kAbsoluteZeroFahrenheit = -459.67;
/// Measured resistances the fit takes, in ohms: far beyond any thermistor, and well inside
/// the normal doubles, whose logarithms keep their precision.
constexpr double kSmallestMeasuredResistance = 1e-300;
constexpr double kLargestMeasuredResistance = 1e300;
/// Steps of the resistance check over the measured temperatures.
constexpr int kMonotonicitySamples = 64;

/// The measured pairs as the fitter's 1-based vectors: x = ohms, y = °C; and ln x in
/// extended precision, which the start values and the check of the curve read.
struct TFitData {
    VectorDouble x;
    VectorDouble y;
    VectorDouble sig;
    std::vector<long double> lnX;
    int n = 0;
};

TFitData CollectFitData(const TTableData& measured, bool fahrenheit) {
    TFitData data;
    data.n = measured.Count;
    const auto size = static_cast<std::size_t>(data.n + 1);
    data.x.assign(size, 0.0);
    data.y.assign(size, 0.0);
    data.sig.assign(size, 1.0);
    data.lnX.assign(size, 0.0L);
    for (int i = 0; i < data.n; ++i) {
        const long double t = measured.GetTemperature(i);
        data.x[i + 1] = measured.GetValue(i);
        data.y[i + 1] = static_cast<double>(fahrenheit ? FahrenheitToCelsius(t) : t);
        data.lnX[i + 1] = std::log(static_cast<long double>(data.x[i + 1]));
    }
    return data;
}

/// Solves the terms × terms system M·c = r by elimination with partial pivoting; nothing
/// when it is singular (a pivot vanishing against the matrix's scale) or not finite.
template <int N>
std::optional<std::array<long double, N>> SolveSmallSystem(
    std::array<std::array<long double, N + 1>, N> m, int terms) {
    long double scale = 0;
    for (int r = 0; r < terms; ++r) scale = std::max(scale, std::fabs(m[r][r]));
    for (int col = 0; col < terms; ++col) {
        int pivot = col;
        for (int r = col + 1; r < terms; ++r)
            if (std::fabs(m[r][col]) > std::fabs(m[pivot][col]))
                pivot = r;
        if (!(std::fabs(m[pivot][col]) > scale * 1e-15L))
            return std::nullopt;
        std::swap(m[col], m[pivot]);
        for (int r = col + 1; r < terms; ++r) {
            const long double f = m[r][col] / m[col][col];
            for (int k = col; k <= terms; ++k) m[r][k] -= f * m[col][k];
        }
    }
    std::array<long double, N> c{};
    for (int r = terms - 1; r >= 0; --r) {
        long double s = m[r][terms];
        for (int k = r + 1; k < terms; ++k) s -= m[r][k] * c[k];
        c[r] = s / m[r][r];
        if (!std::isfinite(c[r]))
            return std::nullopt;
    }
    return c;
}

/// Start values for a stage: the linear least-squares solution of
/// 1/T = A + B·l (+ C·l³ when terms = 3) over the measured pairs, T in kelvin, l = ln R.
/// Starting there keeps the model's denominator positive where a fixed start would not
/// (resistances below about 0.4 ohm). Falls back to (1e-5, 1e-5, 0) when the data cannot
/// give that solution.
VectorDouble StartValues(const TFitData& data, int terms) {
    VectorDouble a0(std::begin(kFallbackStart), std::end(kFallbackStart));
    std::array<std::array<long double, 4>, 3> normal{};
    for (int i = 1; i <= data.n; ++i) {
        const long double kelvin = data.y[i] + kKelvinOffset;
        if (!(data.x[i] > 0) || !(kelvin > 0))
            return a0;
        const long double l = data.lnX[i];
        const long double basis[3] = {1, l, l * l * l};
        for (int r = 0; r < terms; ++r) {
            for (int k = 0; k < terms; ++k) normal[r][k] += basis[r] * basis[k];
            normal[r][terms] += basis[r] / kelvin;
        }
    }
    const auto solution = SolveSmallSystem<3>(normal, terms);
    if (!solution)
        return a0;
    for (int k = 0; k < terms; ++k) a0[k + 1] = static_cast<double>((*solution)[k]);
    return a0;
}

std::size_t DistinctCount(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return static_cast<std::size_t>(std::unique(values.begin(), values.end()) - values.begin());
}

/// Refuses measured data no fit can describe, with a message naming what is wrong.
void CheckMeasuredData(const TTableData& measured, bool fahrenheit) {
    std::vector<double> temperatures;
    std::vector<double> resistances;
    // A ring that wrapped holds fewer rows than it counted; the fit then fails on its own.
    const int rows = std::min(measured.Count, measured.Capacity());
    for (int i = 0; i < rows; ++i) {
        const double t = measured.GetTemperature(i);
        const double R = measured.GetValue(i);
        if (auto problem = MeasuredPairProblem(t, R, fahrenheit))
            throw Error(*problem);
        temperatures.push_back(t);
        resistances.push_back(R);
    }
    if (DistinctCount(temperatures) < kDistinctPointsNeeded ||
        DistinctCount(resistances) < kDistinctPointsNeeded)
        throw Error(std::string(msg::kTooFewDistinctPoints));
}

/// The measured data's extent: temperatures in °C, ln of the resistances.
struct TFitRange {
    double TemperatureMin;
    double TemperatureMax;
    long double LnResistanceMin;
    long double LnResistanceMax;
};

TFitRange FitRangeOf(const TFitData& data) {
    TFitRange range{data.y[1], data.y[1], data.lnX[1], data.lnX[1]};
    for (int i = 2; i <= data.n; ++i) {
        range.TemperatureMin = std::min(range.TemperatureMin, data.y[i]);
        range.TemperatureMax = std::max(range.TemperatureMax, data.y[i]);
        const long double l = data.lnX[i];
        range.LnResistanceMin = std::min(range.LnResistanceMin, l);
        range.LnResistanceMax = std::max(range.LnResistanceMax, l);
    }
    return range;
}

/// Whether 1/T = A + B·l + C·l³ (coefficients 1-based) is positive and strictly monotonic
/// for l in [low, high]. Its slope B + 3C·l² is a parabola with its vertex at l = 0, so its
/// sign on the interval is that at the ends and, when inside, at 0.
bool TemperatureIsMonotonicIn(const VectorDouble& a, long double low, long double high) {
    const auto u = [&](long double l) { return a[1] + a[2] * l + a[3] * l * l * l; };
    const auto slope = [&](long double l) { return a[2] + 3 * a[3] * l * l; };
    long double slopeMin = std::min(slope(low), slope(high));
    long double slopeMax = std::max(slope(low), slope(high));
    if (low < 0 && high > 0) {
        slopeMin = std::min(slopeMin, slope(0));
        slopeMax = std::max(slopeMax, slope(0));
    }
    const bool oneWay = slopeMin > 0 || slopeMax < 0;
    return std::isfinite(slopeMin) && std::isfinite(slopeMax) && oneWay && u(low) > 0 &&
           u(high) > 0 && std::isfinite(u(low)) && std::isfinite(u(high));
}

/// Refuses a fit whose curve is of no use over the measured data: the temperature must
/// move one way with the resistance over the measured resistances, and the resistance the
/// thermistor solves for must be finite, positive and move one way over the measured
/// temperatures.
void CheckFittedCurve(TThermistor& thermistor, const TFitData& data) {
    const TFitRange range = FitRangeOf(data);
    if (!TemperatureIsMonotonicIn(thermistor.FittedCoefficients, range.LnResistanceMin,
                                  range.LnResistanceMax))
        throw Error(std::string(msg::kParametersBadCalculated));
    const std::shared_ptr<const TCharacteristic> characteristic =
        thermistor.PrepareCharacteristic();
    double previous = 0;
    int direction = 0;
    for (int i = 0; i <= kMonotonicitySamples; ++i) {
        const double t = range.TemperatureMin +
                         (range.TemperatureMax - range.TemperatureMin) * i / kMonotonicitySamples;
        const double R = characteristic->ResistanceAt(t);
        if (!std::isfinite(R) || !(R > 0))
            throw Error(std::string(msg::kParametersBadCalculated));
        if (i > 0) {
            const int step = R > previous ? 1 : R < previous ? -1 : 0;
            if (step == 0 || (direction != 0 && step != direction))
                throw Error(std::string(msg::kParametersBadCalculated));
            direction = step;
        }
        previous = R;
    }
}

}  // namespace

std::optional<std::string> MeasuredPairProblem(double t, double R, bool fahrenheit) {
    if (!std::isfinite(t) || !std::isfinite(R))
        return msg::FillFields(msg::kMeasuredNotFiniteFormat, {FormatGeneral(t), FormatGeneral(R)});
    // Compared in the units the data are written in, so that -273.15 as typed counts.
    if (t <= (fahrenheit ? kAbsoluteZeroFahrenheit : kAbsoluteZeroCelsius))
        return msg::FillFields(msg::kMeasuredBelowAbsoluteZeroFormat, {FormatGeneral(t)});
    if (!(R > 0))
        return msg::FillFields(msg::kMeasuredResistanceNotPositiveFormat,
                               {FormatGeneral(R), FormatGeneral(t)});
    if (R < kSmallestMeasuredResistance || R > kLargestMeasuredResistance)
        return msg::FillFields(msg::kMeasuredResistanceOutOfRangeFormat,
                               {FormatGeneral(R), FormatGeneral(t)});
    return std::nullopt;
}

bool TThermistor::FitCoefficients() {
    const bool fahrenheit =
        Configuration.InputTemperatureUnits == TTemperatureUnitsEnum::mFahrenheit;
    CheckMeasuredData(MeasuredData, fahrenheit);
    long double previousCoefficients[ModelCoefficientCount];
    for (int k = 0; k < ModelCoefficientCount; ++k)
        previousCoefficients[k] = Configuration.CoefficientValue(k);
    const TThermistorType previousType = Configuration.ThermistorType;
    try {
        const TFitData data = CollectFitData(MeasuredData, fahrenheit);
        double chisq = 0;

        VectorInt flags{0, 1, 1, 0};
        LMFit(data.x, data.y, data.sig, data.n, SteinhartHartModel, ModelCoefficientCount, 2, flags,
              StartValues(data, 2), TwoTermCoefficients, chisq);

        flags[3] = 1;
        LMFit(data.x, data.y, data.sig, data.n, SteinhartHartModel, ModelCoefficientCount, 3, flags,
              StartValues(data, 3), FittedCoefficients, chisq);

        for (int k = 0; k < ModelCoefficientCount; ++k)
            Configuration.SetCoefficientValue(k, FittedCoefficients[k + 1]);
        CheckFittedCurve(*this, data);
    } catch (...) {
        for (int k = 0; k < ModelCoefficientCount; ++k)
            Configuration.SetCoefficientValue(k, previousCoefficients[k]);
        Configuration.ThermistorType = previousType;
        throw Error(std::string(msg::kParametersBadCalculated));
    }
    return true;
}

void TThermistor::BuildResistanceCurve(long double TMin, long double TMax) {
    ResultTable.Clear();
    ResultTable.SetCapacity(kCurveSamples);
    const bool fahrenheit =
        Configuration.InputTemperatureUnits == TTemperatureUnitsEnum::mFahrenheit;
    if (Configuration.RepresentationForm() == TRepresentationForm::rfTable) {
        if (MeasuredData.Count < 3)
            throw Error(std::string(msg::kNotEnoughData));
        if (!FitCoefficients())
            throw Error(std::string(msg::kParametersBadCalculated));
    }
    const std::shared_ptr<const TCharacteristic> characteristic = PrepareCharacteristic();
    const std::optional<TTemperatureRange> refused =
        characteristic->RefusesBeyondRange() ? characteristic->ValidRange() : std::nullopt;
    // 256 steps, sampled 0..255: TMax itself is never reached.
    const long double step = (TMax - TMin) / kCurveSamples;
    for (int i = 0; i < kCurveSamples; ++i) {
        const long double t = TMin + i * step;
        const double tc = static_cast<double>(fahrenheit ? FahrenheitToCelsius(t) : t);
        if (refused && !refused->Holds(tc))
            continue;
        const double R = characteristic->ResistanceAt(tc);
        if (R >= kSmallestCurveResistance)
            ResultTable.Add(static_cast<double>(t), R);
    }
}

}  // namespace quenlox
