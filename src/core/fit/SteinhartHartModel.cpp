/*
 * Evaluates the curve and its derivatives for the fitter, checking each logarithm, denominator and
 * derivative so that a bad point ends the fit with an error.
 */
#include "fit/SteinhartHartModel.h"

#include <cmath>
#include <string>

#include "util/Error.h"
#include "util/Messages.h"

namespace quenlox {

namespace {

constexpr double kKelvinOffset = 273.15;

[[noreturn]] void Raise(std::string_view message) {
    throw Error(std::string(message));
}

// The checks stand in for the floating-point traps C++ does not raise.
double CheckedFinite(double value) {
    if (std::isnan(value))
        Raise(msg::kInvalidFloatingPointOperation);
    if (std::isinf(value))
        Raise(msg::kFloatingPointOverflow);
    return value;
}

double CheckedReciprocal(double denominator) {
    if (denominator == 0)
        Raise(msg::kFloatingPointDivisionByZero);
    return CheckedFinite(1.0 / denominator);
}

}  // namespace

void SteinhartHartModel(double x, const VectorDouble& a, int /*ma*/, double& y,
                        VectorDouble& dyda) {
    // Negated on purpose: a NaN fails x > 0 as well and is refused here.
    if (!(x > 0))
        Raise(msg::kInvalidFloatingPointOperation);
    const double l = CheckedFinite(std::log(x));
    const double c = CheckedFinite(l * l * (a[3] * l) + (a[2] * l + a[1]));
    const double value = CheckedReciprocal(c) - kKelvinOffset;
    // This is dt/dA = -1/c²; the derivatives by B and C are the same value times l and l³. A tiny
    // c can square to zero, which the reciprocal then reports.
    const double d = -CheckedReciprocal(CheckedFinite(c * c));
    y = value;
    dyda[1] = d;
    dyda[2] = CheckedFinite(l * d);
    dyda[3] = CheckedFinite(l * l * l * d);
}

}  // namespace quenlox
