#pragma once
// Everything the output-range check of the formula page depends on, so the page can tell
// whether the range labels it shows still belong to the current characteristic, formula,
// ADC and sweep ends.

#include <memory>
#include <string>
#include <vector>

#include "flow/Flow.h"

namespace quenlox {

struct TRangeCheckInputs {
    TRepresentationForm Form = TRepresentationForm::rfAnalytical;
    std::vector<long double> Coefficients;
    /// The characteristic of its own, by identity: the page keeps the same one while its
    /// inputs are unchanged, and the forms beyond Steinhart-Hart show the formula 0 for A, B,
    /// C whatever their values.
    std::shared_ptr<const TCharacteristic> Characteristic;
    TThermistorType ThermistorType = TThermistorType::ttNTC;
    TTemperatureUnitsEnum InputUnits = TTemperatureUnitsEnum::mCelsius;
    TTemperatureUnitsEnum ResultUnits = TTemperatureUnitsEnum::mCelsius;
    long double TempratureMin = 0;
    long double TempratureMax = 0;
    int ADCResolution = 0;
    int ADCType = 0;
    std::vector<std::string> Formula;
    TParameterSettings Parameters;

    bool operator==(const TRangeCheckInputs&) const = default;
};

inline TRangeCheckInputs RangeCheckInputsOf(const TQuenloxFlow& flow) {
    const TThermistorConfiguration& c = flow.Configuration;
    TRangeCheckInputs inputs;
    inputs.Form = c.RepresentationForm();
    for (int i = 0; i < c.CoefficientCount(); ++i)
        inputs.Coefficients.push_back(c.CoefficientValue(i));
    inputs.Characteristic = c.Characteristic();
    inputs.ThermistorType = c.ThermistorType;
    inputs.InputUnits = c.InputTemperatureUnits;
    inputs.ResultUnits = c.ResultTemperatureUnits;
    inputs.TempratureMin = c.TempratureMin;
    inputs.TempratureMax = c.TempratureMax;
    inputs.ADCResolution = c.ADCResolution;
    inputs.ADCType = c.ADCType;
    inputs.Formula = flow.FormulaLines();
    inputs.Parameters = flow.ParameterSettings();
    return inputs;
}

}  // namespace quenlox
