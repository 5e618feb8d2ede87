#pragma once
// The items of the pages' selectors as the values they stand for: a selector's item index
// is the value the page sets.

#include "model/Configuration.h"

namespace quenlox {

/// "Function representation": the item is the form's value (0 analytical, 1 table, 2 beta,
/// 3 three points, 4 platinum RTD, 5 silicon PTC, 6 R-T table); any other the table form.
TRepresentationForm FormOfItem(int index);

/// "Thermistor type": item 0 NTC, any other PTC.
TThermistorType ThermistorTypeOfItem(int index);

/// "Temperature units" of the characteristic: item 1 Fahrenheit, any other Celsius.
TTemperatureUnitsEnum InputUnitsOfItem(int index);

/// The result units' list: item 0 Celsius, 1 Fahrenheit; any other index (no selection)
/// raises "Unknown error".
TTemperatureUnitsEnum ResultUnitsOfItem(int index);

/// The ADC resolution list ("6 bit" .. "16 bit"): the bits of item `index`.
int AdcBitsOfItem(int index);

/// The item of the units' selectors that shows `units`.
inline int ItemOf(TTemperatureUnitsEnum units) {
    return units == TTemperatureUnitsEnum::mFahrenheit ? 1 : 0;
}

}  // namespace quenlox
