#pragma once
// What an accuracy computation needs of the pipeline, copied from it, so that the
// computation may run on any thread while the flow goes on.

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "formula/FormulaParameters.h"
#include "model/Configuration.h"
#include "model/TableData.h"
#include "model/Thermistor.h"

namespace quenlox {

/// Everything a report needs, copied from the pipeline.
struct TAccuracyInput {
    TThermistorConfiguration Configuration;
    std::vector<std::string> FormulaLines;
    /// Values of the formula's parameters in place of the declared ones.
    TParameterSettings ParameterSettings;
    /// The thermistor's fit state (slots 1..3), which the table form's resistance uses.
    std::vector<double> FittedCoefficients;
    std::vector<double> TwoTermCoefficients;
    /// The codes of the sweep's rows as its table stores them (clamped to the ADC range,
    /// not rounded), for this configuration and formula: a report takes each row's code from
    /// here, but for the rows at an end of the ADC range, which it evaluates anew. Shared
    /// with the reports made from it.
    std::shared_ptr<const std::vector<double>> TableCodes =
        std::make_shared<const std::vector<double>>();
    /// Where the characteristic is valid (lowest, highest), in the result units, when it
    /// has such a range and extrapolates beyond it (three points, a fit, the platinum RTD, the
    /// silicon PTC); nothing for the others.
    std::optional<std::pair<long double, long double>> ValidRange;
};

/// The input of a thermistor's last sweep (the codes of its ResultTable, configuration,
/// fit state and the characteristic's valid range) with the formula and the parameter
/// values it ran with.
TAccuracyInput AccuracyInputOf(const TThermistor& thermistor,
                               const std::vector<std::string>& formulaLines,
                               const TParameterSettings& parameterSettings);

/// The valid range of the configuration's own characteristic converted from °C to the
/// result units; nothing without one, without a range, or for one that refuses every
/// temperature beyond it (an R-T table: the sweep is refused there instead).
std::optional<std::pair<long double, long double>> ValidRangeInResultUnits(
    const TThermistorConfiguration& configuration);

}  // namespace quenlox
