#include "model/ResistanceSolver.h"

// The row-by-row solve and the runs of rows must give the same bits: no fused multiply-add
// may replace a product and a sum in one of them only.
#if defined(__clang__)
#pragma clang fp contract(off)
#elif defined(__GNUC__)
#pragma GCC optimize("fp-contract=off")
#endif

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#if defined(__SSE2__)
#include <immintrin.h>
#endif

#include "util/Error.h"
#include "util/Messages.h"
#include "util/Rounding.h"

namespace quenlox {

namespace {

/// The second solve that tells how each root moves with temperature runs at T × this.
constexpr double kSecondSolveFactor = 1.0002;
/// Newton steps of the polish, and the largest step (relative to 1 + |y|) it trusts: a
/// larger one means the double root was not near a simple root of the extended cubic.
constexpr int kPolishSteps = 3;
constexpr long double kLargestPolishStep = 1e-6L;

[[noreturn]] void RaiseDivisionByZero() {
    throw Error(std::string(msg::kFloatingPointDivisionByZero));
}

/// The constant term q = (A - 1/T) / C of the cubic y³ + p·y + q = 0, the difference in
/// extended precision.
double CubicConstant(long double A, long double C, double T) {
    const double q = static_cast<double>((A - 1.0L / T) / C);
    CheckFinite(q);
    return q;
}

/// The one-root form's e^y and its correction stay finite and normal below this |y|.
constexpr double kLargestLogResistance = 700.0;

/// Largest scaled constant |k| of the fast form: its cube root starts from a float.
constexpr double kLargestScaled = 1e30;
/// Added to a third of a float's bits, it gives the bits of a rough cube root.
constexpr double kCbrtMagic = 0x2a5137a0;

/// e^x = 2ⁿ·e^r: n the nearest integer to x/ln 2 (by the 1.5·2⁵² shifter, whose low bits
/// then hold n), r = x − n·ln 2 (ln 2 in two parts, the first with trailing zeros so that
/// n times it is exact), |r| <= 0.347.
constexpr double kExpShifter = 0x1.8p52;
constexpr double kInverseLn2 = 1.4426950408889634074;
constexpr double kLn2High = 6.93147180369123816490e-01;  // 0x3fe62e42fee00000
constexpr double kLn2Low = 1.90821492927058770002e-10;
/// 1/k! for k = 13 down to 0: the Taylor series of e^r, below 1e-17 off for |r| <= 0.347.
constexpr double kExpSeries[14] = {1.0 / 6227020800,
                                   1.0 / 479001600,
                                   1.0 / 39916800,
                                   1.0 / 3628800,
                                   1.0 / 362880,
                                   1.0 / 40320,
                                   1.0 / 5040,
                                   1.0 / 720,
                                   1.0 / 120,
                                   1.0 / 24,
                                   1.0 / 6,
                                   0.5,
                                   1,
                                   1};

/// e^(x + dx) for |x| < 700 and a small dx (|dx| < 1e-6), within about an ulp; the same
/// operations in the same order as its vector twins, so that they give the same bits.
double ExpNear(double x, double dx) {
    const double shifted = x * kInverseLn2 + kExpShifter;
    const double n = shifted - kExpShifter;
    const double r = ((x - n * kLn2High) - n * kLn2Low) + dx;
    double p = kExpSeries[0];
    for (int k = 1; k < 14; ++k) p = p * r + kExpSeries[k];
    const std::uint64_t exponent =
        std::bit_cast<std::uint64_t>(shifted) - std::bit_cast<std::uint64_t>(kExpShifter) + 1023;
    return p * std::bit_cast<double>(exponent << 52);
}

/// A first approximation to ∛x (within 3.3 %) for 1 <= x <= kLargestScaled, from the bits of
/// x as a float; every step is one a vector unit has too, so a vector version can be bit
/// for bit the same.
double ApproximateCbrt(double x) {
    const std::int32_t bits = std::bit_cast<std::int32_t>(static_cast<float>(x));
    const double third = static_cast<double>(bits) * (1.0 / 3) + kCbrtMagic;
    return static_cast<double>(std::bit_cast<float>(static_cast<std::int32_t>(third)));
}

/// One Halley step towards the root of g(s) = s³ + 3s − a (g' = 3s² + 3 >= 3, g'' = 6s).
double HalleyStep(double s, double a) {
    const double s2 = s * s;
    const double g = (s2 + 3) * s - a;
    const double g1 = 3 * (s2 + 1);
    return s - 2 * g * g1 / (2 * g1 * g1 - 6 * s * g);
}

/// The real root s >= 0 of s³ + 3s = a for 0 <= a <= kLargestScaled, to about 1e-11
/// relative: s = m − 1/m with m³ = a/2 + √(1 + a²/4), started as a / (m² + 1 + m⁻²) from a
/// rough ∛ (no cancellation; within 7 %), then two Halley steps (each one cubes the error).
double ScaledRoot(double a) {
    const double h = 0.5 * a;
    const double m = ApproximateCbrt(h + std::sqrt(1 + h * h));
    const double m2 = m * m;
    const double s = a * m2 / ((m2 + 1) * m2 + 1);
    return HalleyStep(HalleyStep(s, a), a);
}

double ExpOf(double y, double dy) {
    const double R = std::exp(y);
    return R + R * dy;
}

}  // namespace

double TResistanceSolver::SingleRootLogResistance(double T, double inverseT) const {
    const double d = inverseT - FAHigh;
    const double a = std::fabs(d) * FKScale;
    if (!(FSingleRoot && T > 0 && a <= kLargestScaled)) [[unlikely]]
        return std::numeric_limits<double>::quiet_NaN();
    if (FTwoTerm)
        return d * FInverseB;
    return std::copysign(ScaledRoot(a), d) * FYScale;
}

double TResistanceSolver::Residual(double y, double T, double inverseT, long double A,
                                   long double B, long double C) {
    // 1/T in extended precision from the double quotient and its residual, no division.
    const long double inverse = inverseT + inverseT * (1 - static_cast<long double>(inverseT) * T);
    const long double Y = y;
    return static_cast<double>((C * Y * Y + B) * Y - (inverse - A));
}

double TResistanceSolver::ResistanceAt(double t) const {
    const double T = t + kKelvinOffset;
    const double inverseT = 1 / T;
    const double y = SingleRootLogResistance(T, inverseT);
    if (std::fabs(y) < kLargestLogResistance) [[likely]]
        return CorrectedResistance(y, Residual(y, T, inverseT, FA, FB, FC));
    return GeneralResistanceAt(t);
}

double TResistanceSolver::CorrectedResistance(double y, double residual) const {
    return ExpNear(y, -residual / (FThreeC * y * y + FBDouble));
}

int SolveCubic(double roots[3], double a, double b, double c) {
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

TResistanceSolver::TResistanceSolver(long double A, long double B, long double C,
                                     TThermistorType type, std::optional<TTwoTermGuide> guide)
    : FA(A), FB(B), FC(C), FType(type), FGuide(guide) {
    // C/B³ > 0 exactly when B and C have the same sign.
    const bool oneRoot = B != 0 && (C == 0 || (C > 0) == (B > 0));
    if (!oneRoot)
        return;
    FAHigh = static_cast<double>(A);
    FBDouble = static_cast<double>(B);
    FThreeC = static_cast<double>(3 * C);
    FInverseB = static_cast<double>(1 / B);
    FKScale = static_cast<double>(std::sqrt(27 * (C / (B * B * B))));
    FTwoTerm = FKScale == 0;
    if (!FTwoTerm)
        FYScale = static_cast<double>(std::copysign(std::sqrt(B / (3 * C)), B));
    FSingleRoot = std::isfinite(FAHigh) && std::isfinite(FBDouble) && FBDouble != 0 &&
                  std::isfinite(FThreeC) && std::isfinite(FInverseB) && FInverseB != 0 &&
                  std::isfinite(FKScale) && std::isfinite(FYScale) && (FTwoTerm || FYScale != 0);
}

std::size_t TResistanceSolver::ResistancesAt(const double* t, double* R, std::size_t count) const {
    if (!FSingleRoot)
        return 0;
    // In passes over a run of rows, so that the rows' divisions and calls overlap.
    constexpr std::size_t kRun = 64;
    alignas(16) double T[kRun], inverseT[kRun], y[kRun], residual[kRun];
    const long double A = FA, B = FB, C = FC;
    std::size_t done = 0;
    while (done < count) {
        const std::size_t n = std::min(kRun, count - done);
        for (std::size_t k = 0; k < n; ++k) T[k] = t[done + k] + kKelvinOffset;
        SingleRootLogResistances(T, y, inverseT, n);
        std::size_t fast = 0;
        while (fast < n && std::fabs(y[fast]) < kLargestLogResistance) ++fast;
        for (std::size_t k = 0; k < fast; ++k)
            residual[k] = Residual(y[k], T[k], inverseT[k], A, B, C);
        CorrectedResistances(y, residual, R + done, fast);
        done += fast;
        if (fast < n)
            break;
    }
    return done;
}

#if defined(__SSE2__)

namespace {

/// ApproximateCbrt of both lanes.
__m128d ApproximateCbrt2(__m128d x) {
    const __m128i bits = _mm_castps_si128(_mm_cvtpd_ps(x));
    const __m128d third = _mm_add_pd(_mm_mul_pd(_mm_cvtepi32_pd(bits), _mm_set1_pd(1.0 / 3)),
                                     _mm_set1_pd(kCbrtMagic));
    return _mm_cvtps_pd(_mm_castsi128_ps(_mm_cvttpd_epi32(third)));
}

/// HalleyStep of both lanes.
__m128d HalleyStep2(__m128d s, __m128d a) {
    const __m128d one = _mm_set1_pd(1), two = _mm_set1_pd(2), three = _mm_set1_pd(3);
    const __m128d s2 = _mm_mul_pd(s, s);
    const __m128d g = _mm_sub_pd(_mm_mul_pd(_mm_add_pd(s2, three), s), a);
    const __m128d g1 = _mm_mul_pd(three, _mm_add_pd(s2, one));
    const __m128d numerator = _mm_mul_pd(_mm_mul_pd(two, g), g1);
    const __m128d denominator = _mm_sub_pd(_mm_mul_pd(_mm_mul_pd(two, g1), g1),
                                           _mm_mul_pd(_mm_mul_pd(_mm_set1_pd(6), s), g));
    return _mm_sub_pd(s, _mm_div_pd(numerator, denominator));
}

/// ScaledRoot of both lanes.
__m128d ScaledRoot2(__m128d a) {
    const __m128d one = _mm_set1_pd(1);
    const __m128d h = _mm_mul_pd(_mm_set1_pd(0.5), a);
    const __m128d m =
        ApproximateCbrt2(_mm_add_pd(h, _mm_sqrt_pd(_mm_add_pd(one, _mm_mul_pd(h, h)))));
    const __m128d m2 = _mm_mul_pd(m, m);
    const __m128d s =
        _mm_div_pd(_mm_mul_pd(a, m2), _mm_add_pd(_mm_mul_pd(_mm_add_pd(m2, one), m2), one));
    return HalleyStep2(HalleyStep2(s, a), a);
}

#if defined(__x86_64__) || defined(__i386__)
#define QUENLOX_SOLVER_AVX 1

/// The same four lanes at a time, for processors with AVX (no FMA: every operation rounds
/// as its SSE2 and scalar twins do).
__attribute__((target("avx"))) __m256d ApproximateCbrt4(__m256d x) {
    const __m128i bits = _mm_castps_si128(_mm256_cvtpd_ps(x));
    const __m256d third =
        _mm256_add_pd(_mm256_mul_pd(_mm256_cvtepi32_pd(bits), _mm256_set1_pd(1.0 / 3)),
                      _mm256_set1_pd(kCbrtMagic));
    return _mm256_cvtps_pd(_mm_castsi128_ps(_mm256_cvttpd_epi32(third)));
}

__attribute__((target("avx"))) __m256d HalleyStep4(__m256d s, __m256d a) {
    const __m256d one = _mm256_set1_pd(1), two = _mm256_set1_pd(2), three = _mm256_set1_pd(3);
    const __m256d s2 = _mm256_mul_pd(s, s);
    const __m256d g = _mm256_sub_pd(_mm256_mul_pd(_mm256_add_pd(s2, three), s), a);
    const __m256d g1 = _mm256_mul_pd(three, _mm256_add_pd(s2, one));
    const __m256d numerator = _mm256_mul_pd(_mm256_mul_pd(two, g), g1);
    const __m256d denominator =
        _mm256_sub_pd(_mm256_mul_pd(_mm256_mul_pd(two, g1), g1),
                      _mm256_mul_pd(_mm256_mul_pd(_mm256_set1_pd(6), s), g));
    return _mm256_sub_pd(s, _mm256_div_pd(numerator, denominator));
}

__attribute__((target("avx"))) __m256d ScaledRoot4(__m256d a) {
    const __m256d one = _mm256_set1_pd(1);
    const __m256d h = _mm256_mul_pd(_mm256_set1_pd(0.5), a);
    const __m256d m =
        ApproximateCbrt4(_mm256_add_pd(h, _mm256_sqrt_pd(_mm256_add_pd(one, _mm256_mul_pd(h, h)))));
    const __m256d m2 = _mm256_mul_pd(m, m);
    const __m256d s = _mm256_div_pd(_mm256_mul_pd(a, m2),
                                    _mm256_add_pd(_mm256_mul_pd(_mm256_add_pd(m2, one), m2), one));
    return HalleyStep4(HalleyStep4(s, a), a);
}

__attribute__((target("avx"))) __m256d ExpNear4(__m256d x, __m256d dx) {
    const __m256d shifter = _mm256_set1_pd(kExpShifter);
    const __m256d shifted = _mm256_add_pd(_mm256_mul_pd(x, _mm256_set1_pd(kInverseLn2)), shifter);
    const __m256d n = _mm256_sub_pd(shifted, shifter);
    const __m256d r =
        _mm256_add_pd(_mm256_sub_pd(_mm256_sub_pd(x, _mm256_mul_pd(n, _mm256_set1_pd(kLn2High))),
                                    _mm256_mul_pd(n, _mm256_set1_pd(kLn2Low))),
                      dx);
    __m256d p = _mm256_set1_pd(kExpSeries[0]);
    for (int k = 1; k < 14; ++k)
        p = _mm256_add_pd(_mm256_mul_pd(p, r), _mm256_set1_pd(kExpSeries[k]));
    // The exponent in the two 128-bit halves: AVX has no 256-bit integer arithmetic.
    const __m128i bias = _mm_set1_epi64x(1023 - std::bit_cast<std::int64_t>(kExpShifter));
    const __m256i bits = _mm256_castpd_si256(shifted);
    const __m128i low = _mm_slli_epi64(_mm_add_epi64(_mm256_castsi256_si128(bits), bias), 52);
    const __m128i high = _mm_slli_epi64(_mm_add_epi64(_mm256_extractf128_si256(bits, 1), bias), 52);
    const __m256d scale = _mm256_castsi256_pd(_mm256_set_m128i(high, low));
    return _mm256_mul_pd(p, scale);
}

#endif

/// ExpNear of both lanes.
__m128d ExpNear2(__m128d x, __m128d dx) {
    const __m128d shifter = _mm_set1_pd(kExpShifter);
    const __m128d shifted = _mm_add_pd(_mm_mul_pd(x, _mm_set1_pd(kInverseLn2)), shifter);
    const __m128d n = _mm_sub_pd(shifted, shifter);
    const __m128d r = _mm_add_pd(_mm_sub_pd(_mm_sub_pd(x, _mm_mul_pd(n, _mm_set1_pd(kLn2High))),
                                            _mm_mul_pd(n, _mm_set1_pd(kLn2Low))),
                                 dx);
    __m128d p = _mm_set1_pd(kExpSeries[0]);
    for (int k = 1; k < 14; ++k) p = _mm_add_pd(_mm_mul_pd(p, r), _mm_set1_pd(kExpSeries[k]));
    const __m128i bias = _mm_set1_epi64x(1023 - std::bit_cast<std::int64_t>(kExpShifter));
    const __m128i exponent = _mm_add_epi64(_mm_castpd_si128(shifted), bias);
    return _mm_mul_pd(p, _mm_castsi128_pd(_mm_slli_epi64(exponent, 52)));
}

}  // namespace

#if defined(QUENLOX_SOLVER_AVX)

__attribute__((target("avx"))) std::size_t TResistanceSolver::CorrectedResistances4(
    const double* y, const double* residual, double* R, std::size_t count) const {
    std::size_t k = 0;
    for (; k + 4 <= count; k += 4) {
        const __m256d x = _mm256_loadu_pd(y + k);
        const __m256d slope = _mm256_add_pd(
            _mm256_mul_pd(_mm256_mul_pd(_mm256_set1_pd(FThreeC), x), x), _mm256_set1_pd(FBDouble));
        const __m256d minusResidual =
            _mm256_xor_pd(_mm256_loadu_pd(residual + k), _mm256_set1_pd(-0.0));
        _mm256_storeu_pd(R + k, ExpNear4(x, _mm256_div_pd(minusResidual, slope)));
    }
    return k;
}

__attribute__((target("avx"))) std::size_t TResistanceSolver::SingleRootLogResistances4(
    const double* T, double* y, double* inverseT, std::size_t count) const {
    const __m256d signBit = _mm256_set1_pd(-0.0);
    const __m256d nan = _mm256_set1_pd(std::numeric_limits<double>::quiet_NaN());
    std::size_t k = 0;
    for (; k + 4 <= count; k += 4) {
        const __m256d t = _mm256_loadu_pd(T + k);
        const __m256d inverse = _mm256_div_pd(_mm256_set1_pd(1), t);
        _mm256_storeu_pd(inverseT + k, inverse);
        const __m256d d = _mm256_sub_pd(inverse, _mm256_set1_pd(FAHigh));
        const __m256d a = _mm256_mul_pd(_mm256_andnot_pd(signBit, d), _mm256_set1_pd(FKScale));
        const __m256d valid =
            _mm256_and_pd(_mm256_cmp_pd(t, _mm256_setzero_pd(), _CMP_GT_OQ),
                          _mm256_cmp_pd(a, _mm256_set1_pd(kLargestScaled), _CMP_LE_OQ));
        __m256d root;
        if (FTwoTerm) {
            root = _mm256_mul_pd(d, _mm256_set1_pd(FInverseB));
        } else {
            const __m256d s = ScaledRoot4(a);
            const __m256d signedS =
                _mm256_or_pd(_mm256_andnot_pd(signBit, s), _mm256_and_pd(signBit, d));
            root = _mm256_mul_pd(signedS, _mm256_set1_pd(FYScale));
        }
        _mm256_storeu_pd(y + k, _mm256_blendv_pd(nan, root, valid));
    }
    return k;
}

#endif

void TResistanceSolver::SingleRootLogResistances(const double* T, double* y, double* inverseT,
                                                 std::size_t count) const {
    std::size_t k = 0;
#if defined(QUENLOX_SOLVER_AVX)
    if (__builtin_cpu_supports("avx"))
        k = SingleRootLogResistances4(T, y, inverseT, count);
#endif
    const __m128d signBit = _mm_set1_pd(-0.0);
    const __m128d nan = _mm_set1_pd(std::numeric_limits<double>::quiet_NaN());
    for (; k + 2 <= count; k += 2) {
        const __m128d t = _mm_loadu_pd(T + k);
        const __m128d inverse = _mm_div_pd(_mm_set1_pd(1), t);
        _mm_storeu_pd(inverseT + k, inverse);
        const __m128d d = _mm_sub_pd(inverse, _mm_set1_pd(FAHigh));
        const __m128d a = _mm_mul_pd(_mm_andnot_pd(signBit, d), _mm_set1_pd(FKScale));
        const __m128d valid = _mm_and_pd(_mm_cmpgt_pd(t, _mm_setzero_pd()),
                                         _mm_cmple_pd(a, _mm_set1_pd(kLargestScaled)));
        __m128d root;
        if (FTwoTerm) {
            root = _mm_mul_pd(d, _mm_set1_pd(FInverseB));
        } else {
            const __m128d s = ScaledRoot2(a);
            const __m128d signed_s = _mm_or_pd(_mm_andnot_pd(signBit, s), _mm_and_pd(signBit, d));
            root = _mm_mul_pd(signed_s, _mm_set1_pd(FYScale));
        }
        _mm_storeu_pd(y + k, _mm_or_pd(_mm_and_pd(valid, root), _mm_andnot_pd(valid, nan)));
    }
    for (; k < count; ++k) {
        inverseT[k] = 1 / T[k];
        y[k] = SingleRootLogResistance(T[k], inverseT[k]);
    }
}

void TResistanceSolver::CorrectedResistances(const double* y, const double* residual, double* R,
                                             std::size_t count) const {
    std::size_t k = 0;
#if defined(QUENLOX_SOLVER_AVX)
    if (__builtin_cpu_supports("avx"))
        k = CorrectedResistances4(y, residual, R, count);
#endif
    for (; k + 2 <= count; k += 2) {
        const __m128d x = _mm_loadu_pd(y + k);
        const __m128d slope =
            _mm_add_pd(_mm_mul_pd(_mm_mul_pd(_mm_set1_pd(FThreeC), x), x), _mm_set1_pd(FBDouble));
        const __m128d minusResidual = _mm_xor_pd(_mm_loadu_pd(residual + k), _mm_set1_pd(-0.0));
        _mm_storeu_pd(R + k, ExpNear2(x, _mm_div_pd(minusResidual, slope)));
    }
    for (; k < count; ++k) R[k] = CorrectedResistance(y[k], residual[k]);
}

#else

void TResistanceSolver::SingleRootLogResistances(const double* T, double* y, double* inverseT,
                                                 std::size_t count) const {
    for (std::size_t k = 0; k < count; ++k) {
        inverseT[k] = 1 / T[k];
        y[k] = SingleRootLogResistance(T[k], inverseT[k]);
    }
}

void TResistanceSolver::CorrectedResistances(const double* y, const double* residual, double* R,
                                             std::size_t count) const {
    for (std::size_t k = 0; k < count; ++k) R[k] = CorrectedResistance(y[k], residual[k]);
}

#endif

double TResistanceSolver::GeneralResistanceAt(double t) const {
    const long double y = GeneralLogResistance(t);
    CheckFinite(y);
    const double high = static_cast<double>(y);
    const double R = ExpOf(high, static_cast<double>(y - high));
    CheckFinite(R);
    return R;
}

long double TResistanceSolver::GeneralLogResistance(double t) const {
    const double T = t + kKelvinOffset;
    if (T <= 0)
        throw Error(msg::FormatAtOrBelowAbsoluteZero(t, 'C'));
    if (FC == 0) {
        if (FB == 0)
            RaiseDivisionByZero();
        return (1.0L / T - FA) / FB;
    }
    const double p = static_cast<double>(FB / FC);
    CheckFinite(p);
    const double q = CubicConstant(FA, FC, T);

    double r1[3];
    const int n1 = SolveCubic(r1, 0, p, q);
    if (n1 == 1)
        return PolishedRoot(r1[0], T);
    double r2[3];
    const int n2 = SolveCubic(r2, 0, p, CubicConstant(FA, FC, T * kSecondSolveFactor));
    const int n = std::min(n1, n2);
    double candidates[3];
    int count = 0;
    for (int i = 0; i < n; ++i) {
        const bool falling = r1[i] > r2[i] && FType == TThermistorType::ttNTC;
        const bool rising = r1[i] < r2[i] && FType == TThermistorType::ttPTC;
        if (falling || rising)
            candidates[count++] = r1[i];
    }
    if (count == 0)
        throw Error(std::string(msg::kCannotFindRoots));
    double y = candidates[0];
    if (FGuide) {
        if (FGuide->a2 == 0)
            RaiseDivisionByZero();
        const double guide = std::log(std::exp((1 / T - FGuide->a1) / FGuide->a2));
        double best = 1e100;
        for (int i = 0; i < count; ++i) {
            const double distance = std::fabs(guide - candidates[i]);
            if (distance < best) {
                best = distance;
                y = candidates[i];
            }
        }
    } else if (count > 1 && candidates[0] <= candidates[1]) {
        y = candidates[1];
    }
    return PolishedRoot(y, T);
}

long double TResistanceSolver::PolishedRoot(double y, long double T) const {
    const long double d = 1 / T - FA;
    long double Y = y;
    for (int i = 0; i < kPolishSteps; ++i) {
        const long double slope = 3 * FC * Y * Y + FB;
        const long double step = ((FC * Y * Y + FB) * Y - d) / slope;
        if (!(std::fabs(step) <= kLargestPolishStep * (1 + std::fabs(Y))))
            break;
        Y -= step;
    }
    return Y;
}

}  // namespace quenlox
