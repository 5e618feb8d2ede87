/*
 * Keeps the representation form, the coefficients, their stamp and an attached characteristic
 * consistent when one of them changes. Attaching a characteristic sets the analytical form and the
 * type first, then stores values, stamp and pointer together.
 */
#include "model/Configuration.h"

#include <atomic>
#include <utility>

#include "model/SensorCharacteristic.h"
#include "util/Error.h"
#include "util/Messages.h"

namespace quenlox {

void TConfiguration::SetRepresentationForm(std::uint8_t form) {
    if (form > 1)
        throw Error(std::string(msg::kNotExistentRepresentationForm));
    // Only the table form drops an attached characteristic; choosing the analytical form leaves it
    // in place.
    FRepresentationForm = static_cast<TRepresentationForm>(form);
    if (FRepresentationForm == TRepresentationForm::rfTable)
        FCharacteristic.reset();
}

void TConfiguration::AttachCharacteristic(std::shared_ptr<const TCharacteristic> characteristic,
                                          const std::array<long double, 3>& coefficients) {
    // Values are written directly because SetCoefficientValue would drop the characteristic.
    for (std::size_t i = 0; i < coefficients.size() && i < Coefficients.size(); ++i)
        Coefficients[i].Value = coefficients[i];
    FCoefficientsStamp = NewCoefficientsStamp();
    FCharacteristic = std::move(characteristic);
}

std::uint64_t TConfiguration::NewCoefficientsStamp() {
    // One atomic counter serves all configurations, so stamps taken on different threads still
    // differ.
    static std::atomic<std::uint64_t> last{0};
    return ++last;
}

TThermistorConfiguration::TThermistorConfiguration() {
    // The entries must exist before SetDefaults names them, as the index is not checked.
    SetCoefficientCount(3);
    SetDefaults();
}

void TThermistorConfiguration::SetDefaults() {
    Identifier = "ResistanceLookupTable";
    ElementType = TCType::ctByte;
    PartNumber = "PART-NUMBER";
    TempratureMin = -20;
    TempratureMax = 80;
    InputTemperatureUnits = TTemperatureUnitsEnum::mCelsius;
    TemperatureSteps = 5;
    SetCoefficientName(0, "A");
    SetCoefficientName(1, "B");
    SetCoefficientName(2, "C");
    for (int i = 0; i < CoefficientCount(); ++i) SetCoefficientValue(i, 0);
    ResultTemperatureUnits = InputTemperatureUnits;
    ThermistorType = TThermistorType::ttNTC;
    SetADCResolution(2);
    ADCType = 0;
}

void TThermistorConfiguration::SetCharacteristic(
    std::shared_ptr<const TCharacteristic> characteristic) {
    SetRepresentationForm(TRepresentationForm::rfAnalytical);
    ThermistorType = characteristic->Kind();
    // Read before the move below, which leaves the pointer null.
    const std::array<long double, 3> coefficients = characteristic->FormulaCoefficients();
    AttachCharacteristic(std::move(characteristic), coefficients);
}

}  // namespace quenlox
