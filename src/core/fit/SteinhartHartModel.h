#pragma once
// The Steinhart–Hart model as the fitter sees it: temperature as a function of resistance,
//
//     t(R) = 1 / (A + B·l + C·l³) - 273.15,   l = ln R,
//
// R in ohms, t in °C, parameters (a[1], a[2], a[3]) = (A, B, C).

#include "fit/LM.h"

namespace quenlox {

/// A TLMModel: y := t(x) and dyda[1..3] := the derivatives by A, B, C (all three always;
/// ma is not consulted). Never yields a NaN: raises "Invalid floating point operation" for
/// a resistance that is not positive (or not a number), "Floating point division by zero"
/// for a zero denominator and "Floating point overflow" when a result is not finite.
void SteinhartHartModel(double x, const VectorDouble& a, int ma, double& y, VectorDouble& dyda);

}  // namespace quenlox
