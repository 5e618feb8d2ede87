#pragma once
// The platinum RTD (Pt100, Pt1000, …) by the Callendar–Van Dusen equation of IEC 60751:
//
//     R(t) = R0·(1 + A·t + B·t² + C·(t − 100)·t³)   below 0 °C,
//     R(t) = R0·(1 + A·t + B·t²)                     from 0 °C,
//
// t in °C, R0 the resistance at 0 °C in ohms, valid from −200 to 850 °C (beyond it the same
// equation is extrapolated). The inverse is exact from 0 °C, the rising root of the
// quadratic in a form without cancellation; below 0 °C it is Newton's method on the quartic
// in extended precision, started from that root, to well below 1e-12 K.

#include <array>
#include <optional>
#include <string>

#include "model/SensorCharacteristic.h"

namespace quenlox {

/// The defaults are IEC 60751's as the doubles nearest to them, the values their texts
/// read as (util/NumberEntry.h).
struct TCallendarVanDusenCoefficients {
    long double A = 3.9083e-3;
    long double B = -5.775e-7;
    long double C = -4.183e-12;
    bool operator==(const TCallendarVanDusenCoefficients&) const = default;
};

/// The standard coefficients of IEC 60751 (the default of TCallendarVanDusenCoefficients).
inline constexpr TCallendarVanDusenCoefficients kIec60751Coefficients{};

class TCallendarVanDusen final : public TCharacteristic {
  public:
    static constexpr TTemperatureRange kValidRange{-200, 850};

    /// R0 in ohms. Raises "The platinum RTD needs a resistance R0 above 0 ohms, not …" for
    /// R0 <= 0, "'…' is not a valid floating point value" for a value that is not finite,
    /// and "The Callendar-Van Dusen coefficients … do not give a resistance that stays above
    /// 0 ohms and rises throughout -200 to 850 C" for coefficients that describe no RTD.
    explicit TCallendarVanDusen(long double R0,
                                const TCallendarVanDusenCoefficients& coefficients = {});

    double ResistanceAt(double t) const override;
    double TemperatureAt(double R) const override;
    std::optional<TTemperatureRange> ValidRange() const override { return kValidRange; }
    TThermistorType Kind() const override { return TThermistorType::ttPTC; }
    /// "Pt100, IEC 60751" for a whole R0 with the standard coefficients, else R0 (and the
    /// coefficients when they are not the standard ones).
    std::string Description() const override;

    long double R0() const { return FR0; }
    const TCallendarVanDusenCoefficients& Coefficients() const { return FC; }

  private:
    /// R(t) / R0 and its derivative, in extended precision.
    long double Ratio(long double t) const;
    long double Slope(long double t) const;
    bool RisesThroughoutValidRange() const;

    long double FR0;
    TCallendarVanDusenCoefficients FC;
};

}  // namespace quenlox
