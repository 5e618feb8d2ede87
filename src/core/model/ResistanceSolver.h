#pragma once
// The resistance of a Steinhart–Hart characteristic at a temperature: the root y = ln R of
//
//     C·y³ + B·y = 1/T − A        (T in kelvin = t + 273.15, R in ohms),
//
// chosen among the real roots by the thermistor type. Everything that does not depend on the
// temperature is worked out once, when the solver is made, so that a sweep pays per row only
// for what changes with the row.
//
// Two ways to the root:
// - One real root at every temperature (C = 0 with B != 0, or B and C of the same sign: the
//   usual NTC): the root in a form that never cancels, however small C is. The cubic is
//   scaled to s³ + 3s = |k| with k = (1/T − A)·√(27C/B³) and solved in double from a rough
//   cube root by two Halley steps; y = ±s·√(B/3C) (C = 0: the two-term root (1/T − A)/B);
//   then one Newton step whose residual is taken in extended precision, folded into
//   R = e^(y + step) by a series of its own. R is within about 1.3 ulps of e^y of the exact
//   root. A run of rows (ResistancesAt) takes the same steps four rows at a time with AVX
//   or two with SSE2, giving the same bits as ResistanceAt.
// - Otherwise (B and C of opposite signs, or B = 0) the general solve: the real roots of
//   y³ + (B/C)·y + (A − 1/T)/C = 0 at T and at T·1.0002, the candidates whose ln R moves with
//   temperature as the type demands (falling for NTC, rising for PTC), the choice among them
//   (the guide's nearest in the table form, else the larger of the first two), then Newton
//   steps in extended precision on the chosen root, and R = e^y from the double part of y
//   and the rest. A single real root needs no choice.
// Both ways are continuous as C goes to 0 and agree with the exact root to about 1e-16.

#include <cstddef>
#include <optional>

#include "model/Configuration.h"

namespace quenlox {

/// The first-stage fit's two-term curve 1/T = a1 + a2·ln R: in the table form the guide
/// among several roots.
struct TTwoTermGuide {
    double a1 = 0;
    double a2 = 0;
};

/// Real roots of y³ + a·y² + b·y + c = 0 by the trigonometric / Cardano method, every
/// intermediate a double. Returns 3 (three real roots in roots[0..2]), or, on the Cardano
/// branch (taken also when the discriminant is exactly 0), roots[0] = the real root,
/// roots[1] = the real part of the other pair and roots[2] = its imaginary part (>= 0);
/// 2 when that is exactly 0, else 1.
int SolveCubic(double roots[3], double a, double b, double c);

/// The resistance solve of one characteristic. Small, copyable; allocates nothing. It
/// holds its own copy of the coefficients: a change of the configuration needs a new solver.
class TResistanceSolver {
  public:
    /// A, B, C as in 1/T = A + B·ln R + C·(ln R)³; `type` decides among several roots; the
    /// guide, when given (the table form), chooses the nearest of several candidates.
    TResistanceSolver(long double A, long double B, long double C, TThermistorType type,
                      std::optional<TTwoTermGuide> guide = std::nullopt);

    /// Resistance in ohms at t °C (t + 273.15 in double). Raises:
    /// - "The temperature … is at or below absolute zero …" when t + 273.15 <= 0;
    /// - "Floating point division by zero" when B = C = 0 (or the guide's a2 = 0, when the
    ///   guide is needed);
    /// - "Cannot find roots for the curve" when no root moves with temperature as the type
    ///   demands;
    /// - "Floating point overflow" / "Invalid floating point operation" for an intermediate or
    ///   a result that is infinite / NaN.
    /// A resistance below the double range is 0.
    double ResistanceAt(double t) const;

    /// ResistanceAt of each of `count` temperatures in °C, into R, bit for bit; faster for
    /// a run of them. Returns how many leading ones it computed: it stops before the first
    /// that needs the general solve (or fails), which the caller hands to ResistanceAt.
    /// Raises nothing.
    std::size_t ResistancesAt(const double* t, double* R, std::size_t count) const;

    /// True when made from exactly these arguments.
    bool MadeFrom(long double A, long double B, long double C, TThermistorType type,
                  const std::optional<TTwoTermGuide>& guide) const {
        return A == FA && B == FB && C == FC && type == FType &&
               guide.has_value() == FGuide.has_value() &&
               (!guide || (guide->a1 == FGuide->a1 && guide->a2 == FGuide->a2));
    }

    static constexpr double kKelvinOffset = 273.15;

  private:
    /// ln R on the one-real-root path to about 1e-9 relative; NaN when that path does not
    /// apply: not a single root, T <= 0, or the scaled cubic beyond the range in which the
    /// form is exact (the general solve then takes over).
    double SingleRootLogResistance(double T, double inverseT) const;
    /// C·y³ + B·y − (1/T − A), in extended precision; A, B, C handed in, so that a loop can
    /// keep them in registers. inverseT = 1 / T in double.
    static double Residual(double y, double T, double inverseT, long double A, long double B,
                           long double C);
    /// e^(y + dy), dy the Newton step from y that the residual gives.
    double CorrectedResistance(double y, double residual) const;
    /// CorrectedResistance of count rows, four or two at a time where the processor allows,
    /// bit for bit the same.
    void CorrectedResistances(const double* y, const double* residual, double* R,
                              std::size_t count) const;
    /// SingleRootLogResistance of count kelvin temperatures, four or two at a time where the
    /// processor allows, bit for bit the same; also 1 / T of each.
    void SingleRootLogResistances(const double* T, double* y, double* inverseT,
                                  std::size_t count) const;
    /// Their leading multiple of four rows with AVX; return how many they did.
    std::size_t SingleRootLogResistances4(const double* T, double* y, double* inverseT,
                                          std::size_t count) const;
    std::size_t CorrectedResistances4(const double* y, const double* residual, double* R,
                                      std::size_t count) const;
    double GeneralResistanceAt(double t) const;
    /// ln R in extended precision.
    long double GeneralLogResistance(double t) const;
    long double PolishedRoot(double y, long double T) const;

    long double FA, FB, FC;
    TThermistorType FType;
    std::optional<TTwoTermGuide> FGuide;

    /// The cubic has one real root at every temperature and the fast form applies.
    bool FSingleRoot = false;
    /// C is 0 or too small to show in a double: ln R starts as the two-term (1/T − A)/B.
    bool FTwoTerm = false;
    double FAHigh = 0;
    double FInverseB = 0;
    /// √(27C/B³): the scale that turns 1/T − A into k.
    double FKScale = 0;
    /// ±√(B/3C), the sign of B: ln R = FYScale·s with the sign of 1/T − A.
    double FYScale = 0;
    /// B and 3C as doubles, for the slope of the Newton correction.
    double FBDouble = 0, FThreeC = 0;
};

}  // namespace quenlox
