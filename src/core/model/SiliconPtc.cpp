/*
 * Evaluates a quadratic in the distance from a reference temperature and inverts it. The
 * constructor accepts only coefficients that keep the curve positive and rising over the valid
 * range, and both directions then work from the stored values. Temperatures outside that range are
 * still computed.
 */
#include "model/SiliconPtc.h"

#include <cmath>
#include <string>

#include "util/Error.h"
#include "util/Messages.h"
#include "util/Rounding.h"

namespace quenlox {

TSiliconPtc::TSiliconPtc(long double R25, long double A, long double B, long double tRef,
                         TTemperatureUnitsEnum units)
    : FR25(R25),
      FA(A),
      FB(B),
      FReference(CelsiusOf(tRef, units)),
      FGivenReference(tRef),
      FUnits(units) {
    for (const long double value : {R25, A, B, tRef}) CheckFiniteInput(value);
    if (!(R25 > 0))
        throw Error(msg::FillFields(msg::kKtyResistanceFormat, {msg::RealText(R25)}));
    if (!(FReference + 273.15L > 0))
        throw Error(msg::FormatAtOrBelowAbsoluteZero(tRef, UnitLetter(units)));
    // The slope is linear in t and the resistance rises: both ends decide.
    const long double low = kValidRange.Low - FReference, high = kValidRange.High - FReference;
    // Positive slopes at both ends put the smallest ratio at the low end, so only that one is
    // tested. With A = 0.008, B = 0.00002 and reference 25 C, the low end has slope 0.0048 and
    // ratio 0.488.
    if (!(Slope(low) > 0 && Slope(high) > 0 && Ratio(low) > 0))
        throw Error(msg::FillFields(msg::kKtyNotRisingFormat, {msg::RealText(A), msg::RealText(B),
                                                               TemperatureText(tRef, units)}));
}

double TSiliconPtc::ResistanceAt(double t) const {
    CheckAboveAbsoluteZero(t);
    const double R = static_cast<double>(FR25 * Ratio(t - FReference));
    CheckFinite(R);
    return R;
}

double TSiliconPtc::TemperatureAt(double R) const {
    if (!(R > 0) || !std::isfinite(R))
        RaiseNoTemperatureAt(R);
    // 1 − R/R25 as (R25 − R)/R25: exact where R is close to R25.
    const long double t = FReference + RisingQuadraticRoot(FB, FA, (FR25 - R) / FR25);
    // NaN means there is no rising root, as for an R above the curve's peak when B is negative.
    if (!std::isfinite(t) || !(t + 273.15L > 0))
        RaiseNoTemperatureAt(R);
    return static_cast<double>(t);
}

std::string TSiliconPtc::Description() const {
    return msg::FillFields(msg::kDescribeKtyFormat,
                           {msg::RealText(FR25), msg::RealText(FA), msg::RealText(FB),
                            TemperatureText(FGivenReference, FUnits)});
}

}  // namespace quenlox
