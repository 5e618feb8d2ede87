/*
 * Turns a temperature into a resistance and then into an ADC code. CodeAt converts to Celsius,
 * asks the cached solver for the resistance and hands both to the callback; ComputeCodeRange does
 * this at the two sweep limits. In the table form the first-stage coefficients must be set
 * beforehand, as they decide the type and the guide.
 */
#include "model/Thermistor.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "util/Error.h"
#include "util/Messages.h"
#include "util/Rounding.h"

namespace quenlox {

namespace {

constexpr double kKelvinOffset = TResistanceSolver::kKelvinOffset;

[[noreturn]] void RaiseDivisionByZero() {
    throw Error(std::string(msg::kFloatingPointDivisionByZero));
}

}  // namespace

TThermistor::TThermistor(TThermistorConfiguration& configuration, TCodeFunction codeFunction,
                         TTableData& measuredData)
    : Configuration(configuration),
      FittedCoefficients(ModelCoefficientCount + 1, 0.0),
      TwoTermCoefficients(ModelCoefficientCount + 1, 0.0),
      CodeFunction(std::move(codeFunction)),
      MeasuredData(measuredData),
      ResultTable(0) {}

const TResistanceSolver& TThermistor::PrepareResistanceSolver() {
    const TThermistorType type = DetectThermistorType();
    std::optional<TTwoTermGuide> guide;
    if (Configuration.RepresentationForm() == TRepresentationForm::rfTable)
        guide = TTwoTermGuide{TwoTermCoefficients[1], TwoTermCoefficients[2]};
    const long double A = Configuration.CoefficientValue(0);
    const long double B = Configuration.CoefficientValue(1);
    const long double C = Configuration.CoefficientValue(2);
    // A NaN coefficient never compares equal, so it forces a new solver on each call.
    if (!FSolver || !FSolver->MadeFrom(A, B, C, type, guide))
        FSolver.emplace(A, B, C, type, guide);
    return *FSolver;
}

double TThermistor::TwoTermResistanceAt(double t) const {
    const double a1 = TwoTermCoefficients[1];
    const double a2 = TwoTermCoefficients[2];
    const double T = t + kKelvinOffset;
    // Both are divisors below, where a double division by zero would give infinity or NaN instead
    // of an error.
    if (a2 == 0 || T == 0)
        RaiseDivisionByZero();
    return std::exp((1 / T - a1) / a2);
}

TThermistorType TThermistor::DetectThermistorType() {
    if (Configuration.RepresentationForm() == TRepresentationForm::rfTable)
        Configuration.ThermistorType =
            TwoTermCoefficients[2] > 0 ? TThermistorType::ttNTC : TThermistorType::ttPTC;
    return Configuration.ThermistorType;
}

long double TThermistor::CodeAt(long double t) {
    const long double tc = ResultTemperatureInCelsius(t);
    // Checked before solving so that the message can name t in the caller's unit: -500 °F is about
    // -295.56 °C, the sum is -22.41, and the error reports -500 F.
    if (static_cast<double>(tc) + kKelvinOffset <= 0) {
        const bool celsius =
            Configuration.ResultTemperatureUnits == TTemperatureUnitsEnum::mCelsius;
        throw Error(msg::FormatAtOrBelowAbsoluteZero(t, celsius ? 'C' : 'F'));
    }
    const double R = ResistanceAt(static_cast<double>(tc));
    return CodeFunction(R, tc);
}

void TThermistor::ComputeCodeRange() {
    const long double c1 = CodeAt(Configuration.TempratureMin);
    const long double c2 = CodeAt(Configuration.TempratureMax);
    // Codes may fall as temperature rises: 3000 at the minimum and 500 at the maximum give CodeMin
    // 500 and CodeMax 3000.
    if (c1 <= c2) {
        CodeMin = c1;
        CodeMax = c2;
    } else {
        CodeMin = c2;
        CodeMax = c1;
    }
}

}  // namespace quenlox
