#include "model/Configuration.h"

#include "util/Error.h"
#include "util/Messages.h"

namespace quenlox {

void TConfiguration::SetRepresentationForm(std::uint8_t form) {
    if (form > 1)
        throw Error(std::string(msg::kNotExistentRepresentationForm));
    FRepresentationForm = static_cast<TRepresentationForm>(form);
}

TThermistorConfiguration::TThermistorConfiguration() {
    Coefficients.resize(3);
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
    Coefficients[0].Name = "A";
    Coefficients[1].Name = "B";
    Coefficients[2].Name = "C";
    for (auto& coefficient : Coefficients) coefficient.Value = 0;
    ResultTemperatureUnits = InputTemperatureUnits;
    ThermistorType = TThermistorType::ttNTC;
    SetADCResolution(2);
    ADCType = 0;
}

}  // namespace quenlox
