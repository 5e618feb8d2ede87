/*
 * Gathers the input of an accuracy report from a thermistor whose sweep has already run, since the
 * row codes are taken from its result table as it stands. The valid range is derived from the same
 * configuration, so codes and range belong together.
 */
#include "accuracy/AccuracyInput.h"

#include <memory>

#include "model/SensorCharacteristic.h"

namespace quenlox {

std::optional<std::pair<long double, long double>> ValidRangeInResultUnits(
    const TThermistorConfiguration& configuration) {
    const std::shared_ptr<const TCharacteristic>& characteristic = configuration.Characteristic();
    // The null test comes first, so the characteristic is called only when there is one.
    if (!characteristic || characteristic->RefusesBeyondRange())
        return std::nullopt;
    const std::optional<TTemperatureRange> range = characteristic->ValidRange();
    if (!range)
        return std::nullopt;
    const TTemperatureUnitsEnum units = configuration.ResultTemperatureUnits;
    // Lowest first: CheckExtrapolation takes the table's lowest temperature from the first value,
    // so a limit of 0 and a row at -10 give 10 degrees below.
    return std::make_pair(CelsiusIn(range->Low, units), CelsiusIn(range->High, units));
}

TAccuracyInput AccuracyInputOf(const TThermistor& thermistor,
                               const std::vector<std::string>& formulaLines,
                               const TParameterSettings& parameterSettings) {
    TAccuracyInput input;
    input.Configuration = thermistor.Configuration;
    input.FormulaLines = formulaLines;
    input.ParameterSettings = parameterSettings;
    input.FittedCoefficients = thermistor.FittedCoefficients;
    input.TwoTermCoefficients = thermistor.TwoTermCoefficients;
    // The result table grows as it needs: it holds every row it counts.
    const std::span<const double> codes = thermistor.ResultTable.CountedValues();
    // A span only views the table's storage, so the codes are copied to outlive a rebuilt table.
    input.TableCodes = std::make_shared<const std::vector<double>>(codes.begin(), codes.end());
    input.ValidRange = ValidRangeInResultUnits(thermistor.Configuration);
    return input;
}

}  // namespace quenlox
