/*
 * Turns the item indexes of the pages' selectors into model values; an unexpected index falls back
 * to a default, except for the result units, which throw, and the ADC bits, which are not checked.
 */
#include "flow/SelectorItems.h"

#include <string>

#include "project/Project.h"
#include "util/Error.h"
#include "util/Messages.h"

namespace quenlox {

TRepresentationForm FormOfItem(int index) {
    if (index < 0 || index >= kRepresentationFormCount)
        return TRepresentationForm::rfTable;
    return static_cast<TRepresentationForm>(index);
}

TThermistorType ThermistorTypeOfItem(int index) {
    return index != 0 ? TThermistorType::ttPTC : TThermistorType::ttNTC;
}

TTemperatureUnitsEnum InputUnitsOfItem(int index) {
    return index == 1 ? TTemperatureUnitsEnum::mFahrenheit : TTemperatureUnitsEnum::mCelsius;
}

int AdcBitsOfItem(int index) {
    // With a first item of 6 bits, item 10 gives 16.
    return kMinAdcBits + index;
}

TTemperatureUnitsEnum ResultUnitsOfItem(int index) {
    if (index == 0)
        return TTemperatureUnitsEnum::mCelsius;
    if (index == 1)
        return TTemperatureUnitsEnum::mFahrenheit;
    throw Error(std::string(msg::kUnknownError));
}

}  // namespace quenlox
