#include "model/Thermistor.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "util/Error.h"
#include "util/Messages.h"
#include "util/Rounding.h"

namespace quenlox {

namespace {

constexpr double kKelvinOffset = 273.15;
/// The second solve that tells how each root moves with temperature runs at T × this.
constexpr double kSecondSolveFactor = 1.0002;

[[noreturn]] void RaiseDivisionByZero() {
    throw Error(std::string(msg::kFloatingPointDivisionByZero));
}

/// The constant term q = (A - 1/T) / C of the cubic y³ + p·y + q = 0, the difference in
/// extended precision.
double CubicConstant(long double A, long double C, double T) {
    if (T == 0)
        RaiseDivisionByZero();
    const double q = static_cast<double>((A - 1.0L / T) / C);
    CheckFinite(q);
    return q;
}

}  // namespace

TThermistor::TThermistor(TThermistorConfiguration& configuration, TCodeFunction codeFunction,
                         TTableData& measuredData)
    : Configuration(configuration),
      FittedCoefficients(ModelCoefficientCount + 1, 0.0),
      TwoTermCoefficients(ModelCoefficientCount + 1, 0.0),
      CodeFunction(std::move(codeFunction)),
      MeasuredData(measuredData),
      ResultTable(0) {}

int TThermistor::SolveCubic(double roots[3], double a, double b, double c) {
    const double Q = (a * a - 3 * b) / 9;
    const double H = ((2 * a * a - 9 * b) * a + 27 * c) / 54;
    const double H2 = H * H;
    const double Q3 = Q * Q * Q;
    const double aThird = a / 3;
    if (H2 < Q3) {
        const double theta = std::acos(H / std::sqrt(Q3));
        const double s = -2 * std::sqrt(Q);
        roots[0] = s * std::cos(theta / 3) - aThird;
        roots[1] = s * std::cos((theta + 2 * M_PI) / 3) - aThird;
        roots[2] = s * std::cos((theta - 2 * M_PI) / 3) - aThird;
        return 3;
    }
    double U = 0;
    if (H > 0)
        U = -std::cbrt(H + std::sqrt(H2 - Q3));
    else if (H < 0)
        U = std::cbrt(std::sqrt(H2 - Q3) - H);
    const double V = U != 0 ? Q / U : 0;
    roots[0] = (U + V) - aThird;
    roots[1] = -0.5 * (U + V) - aThird;
    roots[2] = (std::sqrt(3.0) / 2) * std::fabs(U - V);
    return roots[2] == 0 ? 2 : 1;
}

double TThermistor::ResistanceAt(double t) {
    const double T = t + kKelvinOffset;
    const long double A = Configuration.CoefficientValue(0);
    const long double B = Configuration.CoefficientValue(1);
    const long double C = Configuration.CoefficientValue(2);
    if (C == 0)
        RaiseDivisionByZero();
    const double p = static_cast<double>(B / C);
    CheckFinite(p);
    const double q = CubicConstant(A, C, T);

    double r1[3];
    const int n1 = SolveCubic(r1, 0, p, q);
    double y = r1[0];
    if (n1 == 1) {
        DetectThermistorType();
    } else {
        double r2[3];
        const int n2 = SolveCubic(r2, 0, p, CubicConstant(A, C, T * kSecondSolveFactor));
        const int n = std::min(n1, n2);
        const TThermistorType type = DetectThermistorType();
        double candidates[3];
        int count = 0;
        for (int i = 0; i < n; ++i) {
            const bool falling = r1[i] > r2[i] && type == TThermistorType::ttNTC;
            const bool rising = r1[i] < r2[i] && type == TThermistorType::ttPTC;
            if (falling || rising)
                candidates[count++] = r1[i];
        }
        if (count == 0)
            throw Error(std::string(msg::kCannotFindRoots));
        if (Configuration.RepresentationForm() == TRepresentationForm::rfTable) {
            const double guide = std::log(TwoTermResistanceAt(t));
            double best = 1e100;
            y = candidates[0];
            for (int i = 0; i < count; ++i) {
                const double distance = std::fabs(guide - candidates[i]);
                if (distance < best) {
                    best = distance;
                    y = candidates[i];
                }
            }
        } else {
            y = (count == 1 || candidates[0] > candidates[1]) ? candidates[0] : candidates[1];
        }
    }
    CheckFinite(y);
    const double R = std::exp(y);
    CheckFinite(R);
    return R;
}

double TThermistor::TwoTermResistanceAt(double t) const {
    const double a1 = TwoTermCoefficients[1];
    const double a2 = TwoTermCoefficients[2];
    const double T = t + kKelvinOffset;
    if (a2 == 0 || T == 0)
        RaiseDivisionByZero();
    return std::exp((1 / T - a1) / a2);
}

TThermistorType TThermistor::DetectThermistorType() {
    if (Configuration.RepresentationForm() == TRepresentationForm::rfTable)
        Configuration.ThermistorType =
            TwoTermCoefficients[2] > 0 ? TThermistorType::ttNTC : TThermistorType::ttPTC;
    return Configuration.ThermistorType;
}

long double TThermistor::CodeAt(long double t) {
    const long double tc = ResultTemperatureInCelsius(t);
    const double R = ResistanceAt(static_cast<double>(tc));
    return CodeFunction(R, tc);
}

void TThermistor::ComputeCodeRange() {
    const long double c1 = CodeAt(Configuration.TempratureMin);
    const long double c2 = CodeAt(Configuration.TempratureMax);
    if (c1 <= c2) {
        CodeMin = c1;
        CodeMax = c2;
    } else {
        CodeMin = c2;
        CodeMax = c1;
    }
}

}  // namespace quenlox
