#pragma once
// From the tolerances given (and those the formula's parameters declare) to the sources of
// an error budget, in the report's order: r0, b, class, each parameter in declaration
// order, offset, gain, inl, self_heating.

#include <optional>
#include <vector>

#include "budget/ErrorBudget.h"
#include "budget/Tolerances.h"
#include "formula/FormulaParameters.h"
#include "model/Configuration.h"
#include "model/SensorCharacteristic.h"

namespace quenlox {

/// The kind of sensor, as far as the thermistor's sources care.
enum class TSensorFamily : std::uint8_t { sfThermistor, sfPlatinumRtd, sfSiliconPtc };

/// The family of a characteristic; null is the Steinhart–Hart curve of the coefficients.
TSensorFamily SensorFamilyOf(const TCharacteristic* characteristic);

/// Where t0 lies unless given, in °C: `betaReference` (the beta form's T0) when set, 0 °C
/// for a platinum RTD, the reference temperature of a silicon PTC, else 25 °C.
long double DefaultReferenceCelsius(const TCharacteristic* characteristic,
                                    std::optional<long double> betaReference);

struct TBudgetSources {
    std::vector<TBudgetSource> Sources;
    /// t0 in °C.
    long double ReferenceCelsius = 25;
};

/// The sources of `settings` with the tolerances `parameters` declare (a setting for the
/// same parameter replaces a declared one; a value of 0 removes either). t0 in
/// `inputUnits`, else `defaultReference`. Raises the settings' messages
/// (CheckToleranceSettings), "The tolerance b needs a thermistor's characteristic ..." for
/// a platinum RTD or a silicon PTC, "The tolerance class needs a platinum RTD ..." for any
/// other family, and a declared tolerance's message prefixed with the parameter's name.
TBudgetSources ResolveBudgetSources(const TToleranceSettings& settings,
                                    const TFormulaParameters& parameters, TSensorFamily family,
                                    long double defaultReference, TTemperatureUnitsEnum inputUnits);

}  // namespace quenlox
