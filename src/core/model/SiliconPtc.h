#pragma once
// The silicon PTC of the KTY kind: a quadratic about a reference temperature,
//
//     R(t) = R25·(1 + A·(t − t_ref) + B·(t − t_ref)²),
//
// t in °C, R25 the resistance at t_ref in ohms (t_ref is 25 °C unless given), A in 1/K, B in
// 1/K². Valid from −55 to 150 °C (beyond it the quadratic is extrapolated). The inverse is
// the rising root of the quadratic, in a form without cancellation.

#include <optional>
#include <string>

#include "model/SensorCharacteristic.h"

namespace quenlox {

class TSiliconPtc final : public TCharacteristic {
  public:
    static constexpr TTemperatureRange kValidRange{-55, 150};
    static constexpr long double kDefaultReference = 25;

    /// R25 in ohms, t_ref in `units`. Raises "The silicon PTC needs a resistance R25 above 0
    /// ohms, not …", "'…' is not a valid floating point value" for a value that is not
    /// finite, "The temperature … is at or below absolute zero …" for t_ref, and "The silicon
    /// PTC coefficients … do not give a resistance that stays above 0 ohms and rises throughout
    /// -55 to 150 C".
    TSiliconPtc(long double R25, long double A, long double B, long double tRef = kDefaultReference,
                TTemperatureUnitsEnum units = TTemperatureUnitsEnum::mCelsius);

    double ResistanceAt(double t) const override;
    double TemperatureAt(double R) const override;
    std::optional<TTemperatureRange> ValidRange() const override { return kValidRange; }
    TThermistorType Kind() const override { return TThermistorType::ttPTC; }
    /// R25, A, B and t_ref as given (t_ref in its units).
    std::string Description() const override;
    /// t_ref in °C.
    long double ReferenceCelsius() const { return FReference; }

  private:
    /// R(t) / R25 at x = t − t_ref, and its derivative, in extended precision.
    long double Ratio(long double x) const { return 1 + x * (FA + x * FB); }
    long double Slope(long double x) const { return FA + 2 * FB * x; }

    long double FR25, FA, FB;
    /// t_ref in °C, and as given.
    long double FReference;
    long double FGivenReference;
    TTemperatureUnitsEnum FUnits;
};

}  // namespace quenlox
