#pragma once
// The characteristic as datasheets give it, turned into the Steinhart–Hart coefficients of
// 1/T = A + B·ln R + C·(ln R)³ (T in kelvin, R in ohms) that the rest of the system uses:
//
// - the beta form: R0 at T0 and the B value, the two-term model
//   1/T = 1/T0 + ln(R/R0)/B, i.e. A = 1/T0 − ln(R0)/B, B' = 1/B, C = 0 (always NTC);
// - three points (T, R): the exact Steinhart–Hart curve through them, the type following
//   from the points (resistance falling with temperature: NTC; rising: PTC).
//
// Temperatures are in the given input units (Celsius or Fahrenheit), resistances in ohms.
// Every refusal raises quenlox::Error with a message that says why.

#include <array>

#include "model/Configuration.h"

namespace quenlox {

/// Coefficients A, B, C and the thermistor type they describe.
struct TSteinhartHartCoefficients {
    long double A = 0;
    long double B = 0;
    long double C = 0;
    TThermistorType Type = TThermistorType::ttNTC;
};

/// The beta form: resistance R0 (ohms) at temperature T0 (in `units`), B in kelvin.
/// Returns A = 1/T0 − ln(R0)/B, B' = 1/B, C = 0, NTC. Raises when R0 or B is not above 0
/// (a PTC is given by coefficients or points), when T0 is at or below absolute zero, and
/// "'…' is not a valid floating point value" for a value that is not finite.
TSteinhartHartCoefficients BetaCoefficients(long double R0, long double T0, long double B,
                                            TTemperatureUnitsEnum units);

/// One measured point: temperature in the input units, resistance in ohms.
struct TCharacteristicPoint {
    long double Temperature = 0;
    long double Resistance = 0;
};

/// The exact Steinhart–Hart curve through three points, in any order: the 3 × 3 system
/// A + B·ln Rᵢ + C·(ln Rᵢ)³ = 1/Tᵢ solved with partial pivoting in extended precision and
/// checked by substituting the points back. Raises, naming the values:
/// - a value that is not finite, a resistance not above 0 ohms, a temperature at or below
///   absolute zero;
/// - two equal temperatures, or two equal resistances;
/// - resistances that neither fall nor rise throughout (in the order of temperature);
/// - points that determine no curve (the system is singular, or the solution does not give
///   the points back);
/// - a curve that turns back between the lowest and the highest of the three temperatures
///   (its resistance is not monotonic there), the fragile case of points too close or
///   inconsistent.
TSteinhartHartCoefficients ThreePointCoefficients(const std::array<TCharacteristicPoint, 3>& points,
                                                  TTemperatureUnitsEnum units);

}  // namespace quenlox
