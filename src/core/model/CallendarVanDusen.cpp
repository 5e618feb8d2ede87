#include "model/CallendarVanDusen.h"

#include <cmath>
#include <string>

#include "util/Error.h"
#include "util/Messages.h"
#include "util/Rounding.h"

namespace quenlox {

namespace {

constexpr int kMaxNewtonSteps = 50;
/// Newton stops once its step is this small relative to 1 + |t|: the error left is then of
/// the order of the step squared, far below what a double shows.
constexpr long double kNewtonStepTolerance = 1e-15L;
/// Whole R0 up to this many ohms are named like "Pt100".
constexpr long double kLargestNamedR0 = 1e6L;

}  // namespace

TCallendarVanDusen::TCallendarVanDusen(long double R0,
                                       const TCallendarVanDusenCoefficients& coefficients)
    : FR0(R0), FC(coefficients) {
    for (const long double value : {R0, FC.A, FC.B, FC.C}) CheckFiniteInput(value);
    if (!(R0 > 0))
        throw Error(msg::FillFields(msg::kRtdResistanceFormat, {msg::RealText(R0)}));
    if (!RisesThroughoutValidRange())
        throw Error(
            msg::FillFields(msg::kRtdNotRisingFormat,
                            {msg::RealText(FC.A), msg::RealText(FC.B), msg::RealText(FC.C)}));
}

long double TCallendarVanDusen::Ratio(long double t) const {
    if (t < 0)
        return 1 + t * (FC.A + t * (FC.B + FC.C * (t - 100) * t));
    return 1 + t * (FC.A + t * FC.B);
}

long double TCallendarVanDusen::Slope(long double t) const {
    if (t < 0)
        return FC.A + t * (2 * FC.B + FC.C * t * (4 * t - 300));
    return FC.A + 2 * FC.B * t;
}

bool TCallendarVanDusen::RisesThroughoutValidRange() const {
    // From 0 °C the slope is linear in t: its ends decide. Below 0 °C it is a cubic, whose
    // smallest value lies at an end or where its derivative 2B − 600C·t + 12C·t² is 0.
    const long double low = kValidRange.Low, high = kValidRange.High;
    bool rises = Slope(0) > 0 && Slope(high) > 0 && Slope(low) > 0 && Ratio(low) > 0;
    if (FC.C != 0) {
        const long double discriminant = 360000 * FC.C * FC.C - 96 * FC.B * FC.C;
        if (discriminant >= 0) {
            const long double root = std::sqrt(discriminant);
            for (const long double t :
                 {(600 * FC.C + root) / (24 * FC.C), (600 * FC.C - root) / (24 * FC.C)})
                if (t > low && t < 0)
                    rises = rises && Slope(t) > 0;
        }
    }
    return rises;
}

double TCallendarVanDusen::ResistanceAt(double t) const {
    CheckAboveAbsoluteZero(t);
    const double R = static_cast<double>(FR0 * Ratio(t));
    CheckFinite(R);
    return R;
}

double TCallendarVanDusen::TemperatureAt(double R) const {
    if (!(R > 0) || !std::isfinite(R))
        RaiseNoTemperatureAt(R);
    const long double ratio = R / FR0;
    // 1 − R/R0 as (R0 − R)/R0: exact where R is close to R0.
    long double t = RisingQuadraticRoot(FC.B, FC.A, (FR0 - R) / FR0);
    if (R < FR0) {
        if (!std::isfinite(t))
            t = (ratio - 1) / FC.A;
        bool converged = false;
        for (int step = 0; step < kMaxNewtonSteps && !converged; ++step) {
            const long double slope = Slope(t);
            if (!(slope > 0) || !std::isfinite(t))
                RaiseNoTemperatureAt(R);
            const long double change = (Ratio(t) - ratio) / slope;
            t -= change;
            converged = std::fabs(change) <= kNewtonStepTolerance * (1 + std::fabs(t));
        }
        // A root at or above 0 °C belongs to the other branch: there is none below it.
        if (!converged || !(t < 0))
            RaiseNoTemperatureAt(R);
    }
    if (!std::isfinite(t) || !(t + 273.15L > 0))
        RaiseNoTemperatureAt(R);
    return static_cast<double>(t);
}

std::string TCallendarVanDusen::Description() const {
    if (FC != kIec60751Coefficients)
        return msg::FillFields(msg::kDescribeRtdFormat, {msg::RealText(FR0), msg::RealText(FC.A),
                                                         msg::RealText(FC.B), msg::RealText(FC.C)});
    const bool named = FR0 == std::nearbyint(FR0) && FR0 <= kLargestNamedR0;
    return msg::FillFields(named ? msg::kDescribeNamedRtdFormat : msg::kDescribeStandardRtdFormat,
                           {msg::RealText(FR0)});
}

}  // namespace quenlox
