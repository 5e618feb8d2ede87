#pragma once
// The characteristic of a temperature sensor: how its resistance depends on its
// temperature, in both directions. Every consumer (the sweep, the resistance curve, the range
// check, the accuracy report) goes through this interface; its implementations are
//
// - the Steinhart–Hart forms: coefficients, fitted measured data, beta, three points
//   (model/SteinhartHartCharacteristic.h);
// - the platinum RTD of Callendar–Van Dusen (model/CallendarVanDusen.h);
// - the silicon PTC of the KTY kind (model/SiliconPtc.h);
// - a manufacturer's R–T table, interpolated as given (model/RtTable.h).
//
// Temperatures are in °C, resistances in ohms. A characteristic is immutable once made, so
// copies of a configuration may share it between threads.

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "model/Configuration.h"

namespace quenlox {

/// A temperature interval in °C, both ends included.
struct TTemperatureRange {
    double Low = 0;
    double High = 0;
    bool Holds(double t) const { return t >= Low && t <= High; }
    bool operator==(const TTemperatureRange&) const = default;
};

class TCharacteristic {
  public:
    virtual ~TCharacteristic() = default;

    /// Resistance in ohms at t °C. Raises "The temperature … is at or below absolute zero …"
    /// for t at or below -273.15 °C, the floating-point errors for a result that is not
    /// finite, and whatever the form refuses (named by the implementation).
    virtual double ResistanceAt(double t) const = 0;
    /// ResistanceAt of each of `count` temperatures, bit for bit, into R; a form with a faster
    /// way for a run of rows overrides it. Returns how many leading ones it computed and
    /// raises nothing: the caller hands the next one to ResistanceAt. This one computes none.
    virtual std::size_t ResistancesAt(const double* t, double* R, std::size_t count) const;
    /// Temperature in °C at R ohms, the inverse of ResistanceAt. Raises "No temperature of
    /// the characteristic gives a resistance of … ohms" when there is none (R not above 0,
    /// not finite, or beyond what the curve reaches), and what the form refuses.
    virtual double TemperatureAt(double R) const = 0;

    /// Where the characteristic is valid, in °C; nothing when it holds for every temperature.
    virtual std::optional<TTemperatureRange> ValidRange() const = 0;
    /// True when a temperature beyond ValidRange is refused (ResistanceAt raises, naming the
    /// limit) rather than extrapolated.
    virtual bool RefusesBeyondRange() const { return false; }
    /// NTC when the resistance falls as the temperature rises, PTC when it rises.
    virtual TThermistorType Kind() const = 0;
    /// A short text naming the form and its values, for reports, project files and generated
    /// headers: letters, digits, blanks and ". , = - _" only.
    virtual std::string Description() const = 0;
    /// What the formula sees as A, B, C: the Steinhart–Hart coefficients of those forms, 0
    /// for the others.
    virtual std::array<long double, 3> FormulaCoefficients() const { return {0, 0, 0}; }
};

/// The root of b·x² + a·x + c = 0 on the rising branch, where the slope 2b·x + a is
/// +√(a² − 4bc), worked out without cancellation (with b = 0 the linear root −c/a when a > 0).
/// NaN when that root does not exist (a negative discriminant, or b = 0 with a <= 0).
long double RisingQuadraticRoot(long double b, long double a, long double c);

/// Raises "The temperature … is at or below absolute zero (-273.15 C) …" when t + 273.15 <= 0
/// (as ResistanceAt sees a temperature: in double).
void CheckAboveAbsoluteZero(double t);

/// Raises "'…' is not a valid floating point value" for a value given that is not finite.
void CheckFiniteInput(long double value);

/// Raises "No temperature of the characteristic gives a resistance of … ohms".
[[noreturn]] void RaiseNoTemperatureAt(double R);

/// "NTC" or "PTC".
std::string_view KindName(TThermistorType kind);

/// 'C' or 'F'.
char UnitLetter(TTemperatureUnitsEnum units);
/// `t` given in `units`, in °C; `t` °C in `units`; and the text a message shows for a
/// temperature given in `units` ("-40 C", "-40 F").
long double CelsiusOf(long double t, TTemperatureUnitsEnum units);
long double CelsiusIn(long double t, TTemperatureUnitsEnum units);
std::string TemperatureText(long double t, TTemperatureUnitsEnum units);

}  // namespace quenlox
