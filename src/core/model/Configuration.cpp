/*
 * Checks the representation form, hands out coefficient stamps and fills in the thermistor
 * defaults.
 */
#include "model/Configuration.h"

#include <atomic>

#include "util/Error.h"
#include "util/Messages.h"

namespace quenlox {

void TConfiguration::SetRepresentationForm(std::uint8_t form) {
    // Tested before the cast, so a refused value leaves the stored form untouched.
    if (form > 1)
        throw Error(std::string(msg::kNotExistentRepresentationForm));
    FRepresentationForm = static_cast<TRepresentationForm>(form);
}

std::uint64_t TConfiguration::NewCoefficientsStamp() {
    // One atomic counter serves all configurations, so equal coefficients set separately still get
    // different stamps.
    static std::atomic<std::uint64_t> last{0};
    return ++last;
}

TThermistorConfiguration::TThermistorConfiguration() {
    // Must come first: SetDefaults writes entries 0 to 2 through setters that do not check the
    // index.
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
    // Index 2 means 2 + 6 = 8 bits.
    SetADCResolution(2);
    ADCType = 0;
}

}  // namespace quenlox
