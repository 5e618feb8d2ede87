#pragma once
// The Steinhart–Hart forms of the characteristic, 1/T = A + B·ln R + C·(ln R)³ (T in kelvin,
// R in ohms): the coefficients as given, a fit of measured data, the beta form and three
// points. The resistance is TResistanceSolver's (model/ResistanceSolver.h: the same numbers,
// and its fast solve for a run of rows); the temperature is the explicit form.

#include <array>
#include <memory>
#include <optional>
#include <string>

#include "model/Characteristic.h"
#include "model/Configuration.h"
#include "model/ResistanceSolver.h"
#include "model/SensorCharacteristic.h"

namespace quenlox {

class TSteinhartHartCharacteristic final : public TCharacteristic {
  public:
    /// `type` and `guide` choose among several roots as TResistanceSolver's do; `range` is
    /// where the form's inputs lie (nothing for the coefficients and the beta form).
    TSteinhartHartCharacteristic(long double A, long double B, long double C, TThermistorType type,
                                 std::optional<TTwoTermGuide> guide,
                                 std::optional<TTemperatureRange> range, std::string description);

    /// TResistanceSolver::ResistanceAt, with its errors.
    double ResistanceAt(double t) const override { return FSolver.ResistanceAt(t); }
    std::size_t ResistancesAt(const double* t, double* R, std::size_t count) const override {
        return FSolver.ResistancesAt(t, R, count);
    }
    /// 1 / (A + B·ln R + C·(ln R)³) − 273.15, in extended precision; no temperature where
    /// that denominator is not above 0.
    double TemperatureAt(double R) const override;
    std::optional<TTemperatureRange> ValidRange() const override { return FRange; }
    TThermistorType Kind() const override { return FType; }
    std::string Description() const override { return FDescription; }
    std::array<long double, 3> FormulaCoefficients() const override { return {FA, FB, FC}; }

  private:
    TResistanceSolver FSolver;
    long double FA, FB, FC;
    TThermistorType FType;
    std::optional<TTemperatureRange> FRange;
    std::string FDescription;
};

/// The coefficients as given, of the given type; valid everywhere.
std::shared_ptr<const TSteinhartHartCharacteristic> CoefficientCharacteristic(long double A,
                                                                              long double B,
                                                                              long double C,
                                                                              TThermistorType type);

/// A fit of `pairs` measured pairs: its coefficients and type, the first-stage curve as the
/// guide among roots, valid over `measured`, the measured temperatures in °C (nothing when
/// there are none).
std::shared_ptr<const TSteinhartHartCharacteristic> FittedCharacteristic(
    long double A, long double B, long double C, TThermistorType type, TTwoTermGuide guide,
    std::optional<TTemperatureRange> measured, int pairs);

/// BetaCoefficients(R0, T0, B, units), with its refusals; valid everywhere.
std::shared_ptr<const TSteinhartHartCharacteristic> BetaCharacteristic(long double R0,
                                                                       long double T0,
                                                                       long double B,
                                                                       TTemperatureUnitsEnum units);

/// ThreePointCoefficients(points, units), with its refusals; valid from the lowest to the
/// highest of the three temperatures.
std::shared_ptr<const TSteinhartHartCharacteristic> ThreePointCharacteristic(
    const std::array<TCharacteristicPoint, 3>& points, TTemperatureUnitsEnum units);

}  // namespace quenlox
