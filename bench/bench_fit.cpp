// One two-stage Steinhart–Hart fit of 100 measured points, as a chart drawing in the
// table form runs it, against the same algorithm written by hand: plain code calling
// nothing of the project (the data checked, each stage's start by linear least squares,
// Levenberg–Marquardt with the square-root-free Cholesky solve, the fitted curve checked
// for monotony). The hand-written row checks once that it gives the project's coefficients
// bit for bit. At the end the program prints the fit as a ratio to it, from the same run.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <limits>
#include <stdexcept>
#include <vector>

#include "BenchSupport.h"
#include "model/Thermistor.h"

namespace {

using quenlox::TTableData;
using quenlox::TThermistor;
using quenlox::TThermistorConfiguration;

constexpr int kPoints = 100;

/// A 10 kOhm curve from -40 to 125 °C with a small deterministic measuring error.
void MeasuredCurve(TThermistorConfiguration& configuration, TThermistor& thermistor,
                   TTableData& measured) {
    configuration.SetCoefficientValue(0, 1.129148e-3L);
    configuration.SetCoefficientValue(1, 2.34125e-4L);
    configuration.SetCoefficientValue(2, 8.76741e-8L);
    for (int i = 0; i < kPoints; ++i) {
        const double t = -40 + 165.0 * i / 99;
        const double error = 1 + 0.002 * ((i * 37) % 11 - 5) / 5.0;
        measured.Add(t, thermistor.ResistanceAt(t) * error);
    }
    configuration.SetRepresentationForm(quenlox::TRepresentationForm::rfTable);
}

void BM_TwoStageFit100Points(benchmark::State& state) {
    TThermistorConfiguration configuration;
    TTableData measured(kPoints);
    TThermistor thermistor(configuration, {}, measured);
    MeasuredCurve(configuration, thermistor, measured);
    for (auto _ : state) {
        benchmark::DoNotOptimize(thermistor.FitCoefficients());
        benchmark::DoNotOptimize(thermistor.FittedCoefficients.data());
    }
}
BENCHMARK(BM_TwoStageFit100Points)->Unit(benchmark::kMicrosecond);

// The algorithm by hand. Parameters and rows are 1-based as the algorithm states them.

constexpr int kParameters = 3;
using Parameters = std::array<double, kParameters + 1>;
using Matrix = std::array<std::array<double, kParameters + 1>, kParameters + 1>;

/// t(R) = 1 / (A + B·l + C·l³) − 273.15 and its derivatives by A, B, C; false when a value
/// is not finite or a denominator is 0.
bool Model(double x, const Parameters& a, double& y, Parameters& dyda) {
    if (!(x > 0))
        return false;
    const double l = std::log(x);
    const double c = l * l * (a[3] * l) + (a[2] * l + a[1]);
    if (c == 0 || !std::isfinite(c))
        return false;
    y = 1.0 / c - 273.15;
    const double d = -1.0 / (c * c);
    dyda[1] = d;
    dyda[2] = l * d;
    dyda[3] = l * l * l * d;
    return std::isfinite(y) && std::isfinite(dyda[2]) && std::isfinite(dyda[3]);
}

struct Data {
    std::array<double, kPoints + 1> x, y;
};

/// chisq, beta and alpha (full) of the first `fitted` parameters at a.
bool Curvature(const Data& data, const Parameters& a, int fitted, Matrix& alpha, Parameters& beta,
               double& chisq) {
    for (int j = 1; j <= fitted; ++j) {
        for (int k = 1; k <= j; ++k) alpha[j][k] = 0;
        beta[j] = 0;
    }
    chisq = 0;
    Parameters dyda{};
    for (int i = 1; i <= kPoints; ++i) {
        double ymod = 0;
        if (!Model(data.x[i], a, ymod, dyda))
            return false;
        const double d = data.y[i] - ymod;
        for (int j = 1; j <= fitted; ++j) {
            for (int k = 1; k <= j; ++k) alpha[j][k] += dyda[j] * dyda[k];
            beta[j] += d * dyda[j];
        }
        chisq += d * d;
    }
    for (int j = 2; j <= fitted; ++j)
        for (int k = 1; k < j; ++k) alpha[k][j] = alpha[j][k];
    return true;
}

/// M·x = b by M = L·D·Lᵀ in place, sums in extended precision; false for a zero pivot.
bool Solve(int n, Matrix& M, const Parameters& b, Parameters& x) {
    for (int i = 1; i <= n; ++i) {
        for (int j = 1; j <= i; ++j) {
            long double s = M[j][i];
            if (j < i) {
                for (int k = j - 1; k >= 1; --k) s -= static_cast<long double>(M[i][k]) * M[j][k];
                M[i][j] = static_cast<double>(s);
                continue;
            }
            for (int k = i - 1; k >= 1; --k) {
                const double t = M[i][k];
                const double u = t * M[k][k];
                M[i][k] = u;
                s -= static_cast<long double>(t) * u;
            }
            if (s == 0)
                return false;
            M[i][i] = static_cast<double>(1 / s);
        }
    }
    for (int i = 1; i <= n; ++i) {
        long double s = b[i];
        for (int k = i - 1; k >= 1; --k) s -= static_cast<long double>(M[i][k]) * x[k];
        x[i] = static_cast<double>(s);
    }
    for (int i = n; i >= 1; --i) {
        long double s = static_cast<long double>(x[i]) * M[i][i];
        for (int k = i + 1; k <= n; ++k) s -= static_cast<long double>(M[k][i]) * x[k];
        x[i] = static_cast<double>(s);
    }
    return true;
}

/// Levenberg–Marquardt on the first `fitted` parameters from a: λ from 0.001, ÷10 on an
/// accepted step, ×10 on a refused one, until chisq changes by less than 1e-8 relatively;
/// then a last solve at λ = 0.
bool Fit(const Data& data, int fitted, Parameters& a) {
    Matrix alpha{}, S{};
    Parameters beta{}, da{};
    double chisq = 0;
    if (!Curvature(data, a, fitted, alpha, beta, chisq))
        return false;
    double best = chisq;
    long double lambda = 0.001L;
    const auto step = [&]() {
        for (int j = 1; j <= fitted; ++j) {
            for (int k = 1; k <= fitted; ++k) S[j][k] = alpha[j][k];
            S[j][j] = static_cast<double>(alpha[j][j] * (1 + lambda));
        }
        if (!Solve(fitted, S, beta, da))
            return false;
        if (lambda == 0)
            return true;
        Parameters trial = a;
        for (int j = 1; j <= fitted; ++j) trial[j] = a[j] + da[j];
        if (!Curvature(data, trial, fitted, S, da, chisq))
            return false;
        if (chisq < best) {
            lambda *= 0.1L;
            best = chisq;
            alpha = S;
            beta = da;
            a = trial;
        } else {
            lambda *= 10;
            chisq = best;
        }
        return true;
    };
    if (!step())
        return false;
    double previous = chisq;
    for (int counter = 0;; ++counter) {
        if (!step())
            return false;
        if (std::fabs(previous - chisq) / std::max(1e-10, chisq) < 1e-8)
            break;
        if (counter > 1000)
            return false;
        previous = chisq;
    }
    lambda = 0;
    return step();
}

/// The linear least-squares solution of 1/T = A + B·l (+ C·l³), T in kelvin, by the normal
/// equations and elimination with partial pivoting; (1e-5, 1e-5, 0) when singular.
Parameters Start(const Data& data, int terms) {
    Parameters fallback{0, 1e-5, 1e-5, 0};
    std::array<std::array<long double, 4>, 3> m{};
    for (int i = 1; i <= kPoints; ++i) {
        const long double kelvin = data.y[i] + 273.15L;
        const long double l = std::log(static_cast<long double>(data.x[i]));
        const long double basis[3] = {1, l, l * l * l};
        for (int r = 0; r < terms; ++r) {
            for (int k = 0; k < terms; ++k) m[r][k] += basis[r] * basis[k];
            m[r][terms] += basis[r] / kelvin;
        }
    }
    long double scale = 0;
    for (int r = 0; r < terms; ++r) scale = std::max(scale, std::fabs(m[r][r]));
    for (int col = 0; col < terms; ++col) {
        int pivot = col;
        for (int r = col + 1; r < terms; ++r)
            if (std::fabs(m[r][col]) > std::fabs(m[pivot][col]))
                pivot = r;
        if (!(std::fabs(m[pivot][col]) > scale * 1e-15L))
            return fallback;
        std::swap(m[col], m[pivot]);
        for (int r = col + 1; r < terms; ++r) {
            const long double f = m[r][col] / m[col][col];
            for (int k = col; k <= terms; ++k) m[r][k] -= f * m[col][k];
        }
    }
    std::array<long double, 3> c{};
    for (int r = terms - 1; r >= 0; --r) {
        long double s = m[r][terms];
        for (int k = r + 1; k < terms; ++k) s -= m[r][k] * c[k];
        c[r] = s / m[r][r];
        if (!std::isfinite(c[r]))
            return fallback;
    }
    Parameters a = fallback;
    for (int k = 0; k < terms; ++k) a[k + 1] = static_cast<double>(c[k]);
    return a;
}

/// At least three different values.
bool ThreeDifferent(std::array<double, kPoints> values) {
    std::sort(values.begin(), values.end());
    return std::unique(values.begin(), values.end()) - values.begin() >= 3;
}

/// The resistance of 1/T = A + B·l + C·l³ at t °C: its one real root by Cardano's formula.
double Resistance(const Parameters& a, double t) {
    return std::exp(bench::PlainRealRoot(a[2] / a[3], (a[1] - 1 / (t + 273.15)) / a[3]));
}

/// The fitted curve is of use: 1/T positive and monotonic in l over the measured
/// resistances, the resistance finite, positive and monotonic over 65 temperatures.
bool UsableCurve(const Data& data, const Parameters& a) {
    double lowT = data.y[1], highT = data.y[1];
    long double lowL = std::log(static_cast<long double>(data.x[1])), highL = lowL;
    for (int i = 2; i <= kPoints; ++i) {
        lowT = std::min(lowT, data.y[i]);
        highT = std::max(highT, data.y[i]);
        const long double l = std::log(static_cast<long double>(data.x[i]));
        lowL = std::min(lowL, l);
        highL = std::max(highL, l);
    }
    const auto u = [&](long double l) { return a[1] + a[2] * l + a[3] * l * l * l; };
    const auto slope = [&](long double l) { return a[2] + 3 * a[3] * l * l; };
    long double slopeMin = std::min(slope(lowL), slope(highL));
    long double slopeMax = std::max(slope(lowL), slope(highL));
    if (lowL < 0 && highL > 0) {
        slopeMin = std::min(slopeMin, slope(0));
        slopeMax = std::max(slopeMax, slope(0));
    }
    if (!(slopeMin > 0 || slopeMax < 0) || !(u(lowL) > 0) || !(u(highL) > 0))
        return false;
    double previous = 0;
    int direction = 0;
    for (int i = 0; i <= 64; ++i) {
        const double R = Resistance(a, lowT + (highT - lowT) * i / 64);
        if (!std::isfinite(R) || !(R > 0))
            return false;
        if (i > 0) {
            const int step = R > previous ? 1 : R < previous ? -1 : 0;
            if (step == 0 || (direction != 0 && step != direction))
                return false;
            direction = step;
        }
        previous = R;
    }
    return true;
}

/// The two-stage fit of the measured pairs (temperature °C, ohms): A, B, then A, B, C.
Parameters HandWrittenFit(const std::array<double, kPoints>& temperatures,
                          const std::array<double, kPoints>& resistances) {
    for (int i = 0; i < kPoints; ++i)
        if (!std::isfinite(temperatures[i]) || !std::isfinite(resistances[i]) ||
            temperatures[i] <= -273.15)
            throw std::runtime_error("bad data");
    if (!ThreeDifferent(temperatures) || !ThreeDifferent(resistances))
        throw std::runtime_error("too few points");
    Data data{};
    for (int i = 0; i < kPoints; ++i) {
        data.x[i + 1] = resistances[i];
        data.y[i + 1] = temperatures[i];
    }
    Parameters twoTerm = Start(data, 2);
    Parameters threeTerm = Start(data, 3);
    if (!Fit(data, 2, twoTerm) || !Fit(data, 3, threeTerm) || !UsableCurve(data, threeTerm))
        throw std::runtime_error("the parameters were bad calculated");
    benchmark::DoNotOptimize(twoTerm.data());
    return threeTerm;
}

void BM_HandWrittenTwoStageFit(benchmark::State& state) {
    TThermistorConfiguration configuration;
    TTableData measured(kPoints);
    TThermistor thermistor(configuration, {}, measured);
    MeasuredCurve(configuration, thermistor, measured);
    std::array<double, kPoints> temperatures{}, resistances{};
    for (int i = 0; i < kPoints; ++i) {
        temperatures[i] = measured.GetTemperature(i);
        resistances[i] = measured.GetValue(i);
    }
    thermistor.FitCoefficients();
    const Parameters expected{0, thermistor.FittedCoefficients[1], thermistor.FittedCoefficients[2],
                              thermistor.FittedCoefficients[3]};
    if (HandWrittenFit(temperatures, resistances) != expected)
        state.SkipWithError("the hand-written fit does not give the project's coefficients");
    for (auto _ : state) benchmark::DoNotOptimize(HandWrittenFit(temperatures, resistances));
}
BENCHMARK(BM_HandWrittenTwoStageFit)->Unit(benchmark::kMicrosecond);

void PrintFitRatio(const bench::TRunFigures& figures, std::FILE* out) {
    std::fprintf(out, "\n");
    bench::PrintRatio(figures, out, "BM_TwoStageFit100Points", "BM_HandWrittenTwoStageFit");
}

}  // namespace

int main(int argc, char** argv) {
    return bench::RunBenchmarks(argc, argv, PrintFitRatio);
}
