// The coefficient fit of the measured data and the sampled resistance curve.

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <string>

#include "fit/LM.h"
#include "fit/SteinhartHartModel.h"
#include "model/Thermistor.h"
#include "util/Error.h"
#include "util/Messages.h"
#include "util/Rounding.h"

namespace quenlox {

namespace {

constexpr long double kKelvinOffset = 273.15L;
constexpr int kCurveSamples = 256;
constexpr double kSmallestCurveResistance = 1e-4;
constexpr double kFallbackStart[] = {0, 1e-5, 1e-5, 0};

/// The measured pairs as the fitter's 1-based vectors: x = ohms, y = °C.
struct TFitData {
    VectorDouble x;
    VectorDouble y;
    VectorDouble sig;
    int n = 0;
};

TFitData CollectFitData(const TTableData& measured, bool fahrenheit) {
    TFitData data;
    data.n = measured.Count;
    const auto size = static_cast<std::size_t>(data.n + 1);
    data.x.assign(size, 0.0);
    data.y.assign(size, 0.0);
    data.sig.assign(size, 1.0);
    for (int i = 0; i < data.n; ++i) {
        const long double t = measured.GetTemperature(i);
        data.x[i + 1] = measured.GetValue(i);
        data.y[i + 1] = static_cast<double>(fahrenheit ? FahrenheitToCelsius(t) : t);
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
        const long double l = std::log(static_cast<long double>(data.x[i]));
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

}  // namespace

bool TThermistor::FitCoefficients() {
    try {
        const bool fahrenheit =
            Configuration.InputTemperatureUnits == TTemperatureUnitsEnum::mFahrenheit;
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
    } catch (...) {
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
    // 256 steps, sampled 0..255: TMax itself is never reached.
    const long double step = (TMax - TMin) / kCurveSamples;
    for (int i = 0; i < kCurveSamples; ++i) {
        const long double t = TMin + i * step;
        const long double tc = fahrenheit ? FahrenheitToCelsius(t) : t;
        const double R = ResistanceAt(static_cast<double>(tc));
        if (R >= kSmallestCurveResistance)
            ResultTable.Add(static_cast<double>(t), R);
    }
}

}  // namespace quenlox
