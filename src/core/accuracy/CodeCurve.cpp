#include "accuracy/CodeCurve.h"

namespace quenlox {

namespace {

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

std::vector<long double> TCodeCurve::CodesAt(const std::vector<long double>& t) {
    std::vector<long double> codes(t.size());
    CodesAt(t.data(), codes.data(), t.size());
    return codes;
}

}  // namespace quenlox
