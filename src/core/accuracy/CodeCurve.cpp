/*
 * Builds an evaluator and a thermistor of the curve's own from an accuracy input, bound to its
 * copy of the configuration.
 */
#include "accuracy/CodeCurve.h"

#include <vector>

namespace quenlox {

namespace {

// Coefficients of another length are ignored and the thermistor keeps its own, so their number
// never changes here.
void CopyFitState(const std::vector<double>& from, std::vector<double>& to) {
    if (from.size() == to.size())
        to = from;
}

}  // namespace

TCodeCurve::TCodeCurve(const TAccuracyInput& input)
    : Configuration(input.Configuration),
      Evaluator(Configuration),
      Thermistor(Configuration, Evaluator.AsCodeFunction(), Measured) {
    Evaluator.SetFormulaLines(input.FormulaLines);
    Evaluator.SetParameterSettings(input.ParameterSettings);
    CopyFitState(input.FittedCoefficients, Thermistor.FittedCoefficients);
    CopyFitState(input.TwoTermCoefficients, Thermistor.TwoTermCoefficients);
}

}  // namespace quenlox
