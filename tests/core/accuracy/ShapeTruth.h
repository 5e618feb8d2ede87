#pragma once
// Shared by the table shape tests: the true temperature of every code, two ways.
// - TruthOf: through the system (the formula run by the engine on the characteristic, the
//   codes inverted by the accuracy report), the input the choice is given.
// - TIndependentCurve: without the system's code: the Steinhart-Hart temperature of the
//   resistance that a code stands for, in closed form and extended precision, with its own
//   three-point solve; against it the tables' lookups are checked, evaluated here too.

#include <array>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "IndependentShapes.h"
#include "accuracy/AccuracyReport.h"
#include "accuracy/CodeTemperatures.h"
#include "codegen/TableShape.h"
#include "formula/FormulaEvaluator.h"
#include "model/Configuration.h"
#include "model/TableData.h"
#include "model/Thermistor.h"

namespace quenlox::testing {

/// The start formula: NADCMax · Rt / (Rt + 5000).
inline const std::vector<std::string> kStartFormula = {"R1 = 5000", "K = Rt/(Rt + R1)",
                                                       "NADC = NADCMax * K", ""};

/// The lines of a shipped circuit preset.
inline std::vector<std::string> PresetLines(const std::string& name) {
    std::ifstream in(std::string(QUENLOX_TEMPLATE_DIR) + "/../presets/" + name + ".f");
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

struct TTruthCase {
    long double A, B, C;
    std::vector<std::string> Formula;
    TParameterSettings Parameters;
    int Bits;
    long double TMin, TMax;
};

/// The true temperatures of the codes in the case's sweep range, as the accuracy report
/// finds them.
inline TCodeTemperatures TruthOf(const TTruthCase& c) {
    TThermistorConfiguration configuration;
    configuration.SetCoefficientValue(0, c.A);
    configuration.SetCoefficientValue(1, c.B);
    configuration.SetCoefficientValue(2, c.C);
    configuration.SetADCResolution(static_cast<std::uint8_t>(c.Bits - kMinAdcBits));
    configuration.TempratureMin = c.TMin;
    configuration.TempratureMax = c.TMax;
    configuration.TemperatureSteps = 5;
    TTableData measured{1};
    TFormulaEvaluator evaluator(configuration);
    evaluator.SetFormulaLines(c.Formula);
    evaluator.SetParameterSettings(c.Parameters);
    TThermistor thermistor(configuration, evaluator.AsCodeFunction(), measured);
    thermistor.BuildCodeTable();
    const TAccuracyReport report =
        ComputeAccuracyReport(AccuracyInputOf(thermistor, c.Formula, c.Parameters));
    TCodeTemperatures truth;
    truth.FirstCode = report.Codes.front().Code;
    for (const TCodeAccuracy& code : report.Codes)
        truth.FirstCode = std::min(truth.FirstCode, code.Code);
    truth.Temperatures.resize(report.Codes.size());
    for (const TCodeAccuracy& code : report.Codes)
        truth.Temperatures[static_cast<std::size_t>(code.Code - truth.FirstCode)] =
            code.TrueTemperature;
    return truth;
}

}  // namespace quenlox::testing
