#include "flow/SelectorItems.h"

#include <string>

#include "project/Project.h"
#include "util/Error.h"
#include "util/Messages.h"

namespace quenlox {

TRepresentationForm FormOfItem(int index) {
    switch (index) {
        case static_cast<int>(TRepresentationForm::rfAnalytical):
            return TRepresentationForm::rfAnalytical;
        case static_cast<int>(TRepresentationForm::rfBeta):
            return TRepresentationForm::rfBeta;
        case static_cast<int>(TRepresentationForm::rfPoints):
            return TRepresentationForm::rfPoints;
        default:
            return TRepresentationForm::rfTable;
    }
}

TThermistorType ThermistorTypeOfItem(int index) {
    return index != 0 ? TThermistorType::ttPTC : TThermistorType::ttNTC;
}

TTemperatureUnitsEnum InputUnitsOfItem(int index) {
    return index == 1 ? TTemperatureUnitsEnum::mFahrenheit : TTemperatureUnitsEnum::mCelsius;
}

int AdcBitsOfItem(int index) {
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
