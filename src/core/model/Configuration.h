#pragma once
// Every setting of the characteristic, the ADC, the sweep and the generated code.
// A plain record: nobody is notified of changes; whoever changes a setting refreshes
// what depends on it.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "util/AdcRange.h"
#include "util/ElementType.h"

namespace quenlox {

class TCharacteristic;

/// How the characteristic is given. The configuration holds the form of its coefficients,
/// rfAnalytical or rfTable (fitted to measured data); every other form ends as a
/// characteristic of its own in the analytical form (SetCharacteristic). New forms are
/// appended; the values stay (they are the items of the page's selector and the order of the
/// project file's names).
enum class TRepresentationForm : std::uint8_t {
    rfAnalytical = 0,  ///< Steinhart-Hart coefficients A, B, C
    rfTable = 1,       ///< measured (temperature, resistance) pairs, fitted
    rfBeta = 2,        ///< R0 at T0 and the B value
    rfPoints = 3,      ///< three (temperature, resistance) points, the exact curve through them
    rfRtd = 4,         ///< a platinum RTD: R0 and the Callendar-Van Dusen A, B, C
    rfKty = 5,         ///< a silicon PTC: R25, A, B about t_ref
    rfRtTable = 6,     ///< a manufacturer's R-T table, interpolated as given
};
/// The number of forms, one past the last.
inline constexpr int kRepresentationFormCount = 7;
enum class TThermistorType : std::uint8_t { ttNTC = 0, ttPTC = 1 };
enum class TTemperatureUnitsEnum : std::uint8_t { mCelsius = 0, mFahrenheit = 1 };
/// One Steinhart–Hart coefficient as the formula sees it: 1/T = A + B·ln R + C·(ln R)³,
/// T in kelvin, R in ohms.
struct TCoefStruct {
    std::string Name;
    long double Value = 0;
};

class TConfiguration {
  public:
    TConfiguration() = default;
    virtual ~TConfiguration() = default;

    std::string Identifier;
    TCType ElementType = TCType::ctChar;
    std::string PartNumber;

    TRepresentationForm RepresentationForm() const { return FRepresentationForm; }
    /// Stores form 0 or 1 (rfAnalytical, rfTable); any other value raises "You selected not
    /// existent representation form" and keeps the stored form.
    void SetRepresentationForm(std::uint8_t form);
    void SetRepresentationForm(TRepresentationForm form) {
        SetRepresentationForm(static_cast<std::uint8_t>(form));
    }

    int CoefficientCount() const { return static_cast<int>(Coefficients.size()); }
    /// A copy of entry `index` (0-based, 0 = A). The index is not checked.
    TCoefStruct GetCoefficient(int index) const { return Coefficients[index]; }
    /// The value of entry `index`, without copying the entry.
    long double CoefficientValue(int index) const { return Coefficients[index].Value; }
    /// The name of entry `index`, without copying the entry.
    const std::string& CoefficientName(int index) const { return Coefficients[index].Name; }
    /// Replaces the value of entry `index`; its name stays. The index is not checked. Drops
    /// the characteristic of its own (Characteristic()).
    void SetCoefficientValue(int index, long double value) {
        Coefficients[index].Value = value;
        FCoefficientsStamp = NewCoefficientsStamp();
        FCharacteristic.reset();
    }
    /// Replaces the name of entry `index`; its value stays. The index is not checked.
    void SetCoefficientName(int index, std::string name) {
        Coefficients[index].Name = std::move(name);
        FCoefficientsStamp = NewCoefficientsStamp();
    }
    /// Changes with every change of a coefficient's name or value, and is never the same
    /// for two different sets of coefficients (a copy takes its original's stamp), so
    /// that a reader may compare it in place of the coefficients.
    std::uint64_t CoefficientsStamp() const { return FCoefficientsStamp; }

    /// The characteristic given as a whole (a platinum RTD, a silicon PTC, an R-T table, or
    /// a Steinhart-Hart form made elsewhere), or null: then the characteristic is the
    /// Steinhart-Hart curve of the coefficients (fitted in the table form). Shared, never
    /// changed: copies of the configuration may use it on other threads.
    const std::shared_ptr<const TCharacteristic>& Characteristic() const { return FCharacteristic; }

  protected:
    /// Keeps `characteristic` with `coefficients` as the coefficients' values (what the
    /// formula sees as A, B, C for it).
    void AttachCharacteristic(std::shared_ptr<const TCharacteristic> characteristic,
                              const std::array<long double, 3>& coefficients);
    /// Entries `count` and beyond go; new entries have no name and value 0.
    void SetCoefficientCount(int count) {
        Coefficients.resize(static_cast<std::size_t>(count));
        FCoefficientsStamp = NewCoefficientsStamp();
    }

    TRepresentationForm FRepresentationForm = TRepresentationForm::rfAnalytical;

  private:
    static std::uint64_t NewCoefficientsStamp();

    /// Written only by the setters above, which renew the stamp.
    std::vector<TCoefStruct> Coefficients;
    std::uint64_t FCoefficientsStamp = NewCoefficientsStamp();
    std::shared_ptr<const TCharacteristic> FCharacteristic;
};

class TThermistorConfiguration : public TConfiguration {
  public:
    /// Three coefficients A, B, C, then every default (SetDefaults).
    TThermistorConfiguration();

    /// Index of the resolution list; bits = ADCResolution + kMinAdcBits.
    std::uint8_t ADCResolution = 0;
    /// 0 = unsigned ADC, 1 = signed ADC.
    std::uint8_t ADCType = 0;
    TTemperatureUnitsEnum ResultTemperatureUnits = TTemperatureUnitsEnum::mCelsius;
    TTemperatureUnitsEnum InputTemperatureUnits = TTemperatureUnitsEnum::mCelsius;
    /// Sweep limits and step, in ResultTemperatureUnits.
    long double TempratureMax = 0;
    long double TempratureMin = 0;
    long double TemperatureSteps = 0;
    TThermistorType ThermistorType = TThermistorType::ttNTC;

    /// Restores every default; RepresentationForm keeps its value.
    void SetDefaults();
    /// Takes `characteristic` (not null) as the characteristic in effect: the analytical
    /// representation form, the coefficients its FormulaCoefficients() (0 for a form
    /// other than Steinhart-Hart's), ThermistorType its Kind(). A later change of a
    /// coefficient, the table form or SetDefaults drops it again.
    void SetCharacteristic(std::shared_ptr<const TCharacteristic> characteristic);
    void SetADCResolution(std::uint8_t index) { ADCResolution = index; }
    int ADCBits() const { return ADCResolution + kMinAdcBits; }
    bool ADCSigned() const { return ADCType != 0; }
};

}  // namespace quenlox
