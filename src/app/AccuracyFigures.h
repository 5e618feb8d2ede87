#pragma once
// How the accuracy tab writes its figures: a few significant digits with the locale's
// decimal separator, and the result units' symbol.

#include <QString>

#include "CoreText.h"
#include "UiTexts.h"
#include "model/Configuration.h"
#include "util/RealFormat.h"

namespace quenlox::app {

/// Significant digits of the figures the accuracy tab shows.
inline constexpr int kAccuracyFigureDigits = 4;

inline QString AccuracyFigure(long double value, char separator) {
    return FromCoreText(FormatGeneralWidth(value, 0, kAccuracyFigureDigits, separator));
}

/// "°C" or "°F".
inline QString UnitsSymbol(TTemperatureUnitsEnum units) {
    return QString::fromUtf8(units == TTemperatureUnitsEnum::mFahrenheit ? txt::kAccuracyUnitsF
                                                                         : txt::kAccuracyUnitsC);
}
inline QString ResultUnitsSymbol(const TThermistorConfiguration& configuration) {
    return UnitsSymbol(configuration.ResultTemperatureUnits);
}

}  // namespace quenlox::app
