/*
 * Prepares the characteristic from the configuration and evaluates it as a resistance or an ADC
 * code. CodeAt and ResistanceAtInput convert their temperature to °C, let CheckedCharacteristic
 * refuse it or fetch the curve, and ask that curve for the resistance; CodeAt then calls the code
 * callback. In the table form the two-term fit must already be in TwoTermCoefficients, because
 * both the type and the guide among roots are read from it.
 */
#include "model/Thermistor.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "util/Error.h"
#include "util/Messages.h"
#include "util/Rounding.h"
#include "util/StopToken.h"

namespace quenlox {

namespace {

// Shared with the solver, so that both place absolute zero at the same number.
constexpr double kKelvinOffset = TResistanceSolver::kKelvinOffset;

[[noreturn]] void RaiseDivisionByZero() {
    throw Error(std::string(msg::kFloatingPointDivisionByZero));
}

}  // namespace

// The configuration and the measured table are held by reference and must outlive the thermistor.
TThermistor::TThermistor(TThermistorConfiguration& configuration, TCodeFunction codeFunction,
                         TTableData& measuredData)
    : Configuration(configuration),
      CodeFunction(std::move(codeFunction)),
      MeasuredData(measuredData) {}

TThermistor::TSteinhartHartInputs TThermistor::SteinhartHartInputs() {
    TSteinhartHartInputs inputs{Configuration.RepresentationForm(),
                                Configuration.CoefficientsStamp(),
                                Configuration.CoefficientValue(0),
                                Configuration.CoefficientValue(1),
                                Configuration.CoefficientValue(2),
                                DetectThermistorType(),
                                std::nullopt,
                                std::nullopt,
                                0};
    if (Configuration.RepresentationForm() == TRepresentationForm::rfTable) {
        inputs.Guide = TTwoTermGuide{TwoTermCoefficients[1], TwoTermCoefficients[2]};
        inputs.Pairs = MeasuredData.Count;
        if (MeasuredData.Count > 0) {
            const TTemperatureUnitsEnum units = Configuration.InputTemperatureUnits;
            // The table keeps its extremes in the input units while curves state their range in
            // °C: 32 to 212 °F becomes 0 to 100 °C. A change of units thus changes the inputs and
            // leads to a new curve.
            inputs.Measured = TTemperatureRange{
                static_cast<double>(CelsiusOf(MeasuredData.MinTemperature, units)),
                static_cast<double>(CelsiusOf(MeasuredData.MaxTemperature, units))};
        }
    }
    return inputs;
}

// Stamp is not compared, so coefficients rewritten with equal values keep the curve. A NaN
// coefficient equals nothing and forces a new curve on each call.
bool TThermistor::SameInputs(const TSteinhartHartInputs& a, const TSteinhartHartInputs& b) {
    const bool sameGuide = a.Guide.has_value() == b.Guide.has_value() &&
                           (!a.Guide || (a.Guide->a1 == b.Guide->a1 && a.Guide->a2 == b.Guide->a2));
    return a.Form == b.Form && a.A == b.A && a.B == b.B && a.C == b.C && a.Type == b.Type &&
           sameGuide && a.Measured == b.Measured && a.Pairs == b.Pairs;
}

const std::shared_ptr<const TCharacteristic>& TThermistor::PrepareSteinhartHartCurve() {
    const TSteinhartHartInputs inputs = SteinhartHartInputs();
    if (FCurve && SameInputs(*FCurveInputs, inputs))
        return FCurve;
    if (inputs.Guide)
        FCurve = FittedCharacteristic(inputs.A, inputs.B, inputs.C, inputs.Type, *inputs.Guide,
                                      inputs.Measured, inputs.Pairs);
    else
        FCurve = CoefficientCharacteristic(inputs.A, inputs.B, inputs.C, inputs.Type);
    // Recorded only once the new curve exists: if making it throws, the old curve and its old
    // inputs still belong together.
    FCurveInputs = inputs;
    return FCurve;
}

// Solves 1/T = a1 + a2·ln R for R. The coefficients start at 0, so calling this before any
// first-stage fit raises the division by zero.
double TThermistor::TwoTermResistanceAt(double t) const {
    const double a1 = TwoTermCoefficients[1];
    const double a2 = TwoTermCoefficients[2];
    const double T = t + kKelvinOffset;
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
    const double R = CheckedCharacteristic(t, tc, Configuration.ResultTemperatureUnits)
                         .ResistanceAt(static_cast<double>(tc));
    // Only the callback is guarded; errors from the temperature checks or the curve leave without
    // the row text.
    try {
        return CodeFunction(R, tc);
    } catch (const Error& error) {
        RaiseFormulaErrorAt(error, t, R);
    }
}

void TThermistor::RaiseFormulaErrorAt(const Error& error, long double t, double R) const {
    // Looks at the job's token, not at the error: once a stop is pending, even a genuine formula
    // error goes out unchanged.
    if (const TStopToken* token = CurrentStopToken();
        token != nullptr && (token->StopRequested() || token->TimeLimitExceeded()))
        throw error;
    const bool celsius = Configuration.ResultTemperatureUnits == TTemperatureUnitsEnum::mCelsius;
    throw Error(msg::FormatFormulaErrorAtRow(error.what(), t, celsius ? 'C' : 'F', R),
                error.Position());
}

double TThermistor::ResistanceAtInput(long double t) {
    const long double tc = CelsiusOf(t, Configuration.InputTemperatureUnits);
    return CheckedCharacteristic(t, tc, Configuration.InputTemperatureUnits)
        .ResistanceAt(static_cast<double>(tc));
}

const TCharacteristic& TThermistor::CheckedCharacteristic(long double t, long double celsius,
                                                          TTemperatureUnitsEnum units) {
    // Comes before the curve is prepared, so a refused temperature neither replaces the cached
    // curve nor stores a type in the configuration.
    if (static_cast<double>(celsius) + kKelvinOffset <= 0)
        throw Error(msg::FormatAtOrBelowAbsoluteZero(t, UnitLetter(units)));
    // The object belongs to FCurve or to the configuration, so the reference must be used before
    // anything replaces it there.
    const TCharacteristic& characteristic = *PrepareCharacteristic();
    CheckWithinRange(characteristic, t, static_cast<double>(celsius), units);
    return characteristic;
}

void TThermistor::CheckWithinRange(const TCharacteristic& characteristic, long double t,
                                   double celsius, TTemperatureUnitsEnum units) const {
    if (!characteristic.RefusesBeyondRange())
        return;
    const std::optional<TTemperatureRange> range = characteristic.ValidRange();
    if (!range || range->Holds(celsius))
        return;
    // The negation counts a NaN as below. The limit goes back from °C to the caller's units, so an
    // upper limit of 100 °C is reported as 212 °F.
    const bool below = !(celsius >= range->Low);
    const long double limit = CelsiusIn(below ? range->Low : range->High, units);
    throw Error(msg::FillFields(below ? msg::kRtTableBelowFormat : msg::kRtTableAboveFormat,
                                {TemperatureText(t, units), TemperatureText(limit, units)}));
}

// Both codes are computed before either member is set. Codes of 900 at the minimum temperature and
// 100 at the maximum give CodeMin = 100 and CodeMax = 900; codes between the two ends are not
// looked at.
void TThermistor::ComputeCodeRange() {
    const long double c1 = CodeAt(Configuration.TempratureMin);
    const long double c2 = CodeAt(Configuration.TempratureMax);
    if (c1 <= c2) {
        CodeMin = c1;
        CodeMax = c2;
    } else {
        CodeMin = c2;
        CodeMax = c1;
    }
}

}  // namespace quenlox
