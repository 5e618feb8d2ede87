/*
 * Evaluates fitted coefficients at each measured resistance and gathers the residuals in one pass,
 * along with their root mean square and largest magnitude. The model is formed in °C and converted
 * to the input units before the measured temperature is subtracted.
 */
#include "model/FitReport.h"

#include <cmath>
#include <limits>

#include "util/Error.h"
#include "util/Messages.h"
#include "util/Rounding.h"

namespace quenlox {

namespace {

constexpr long double kKelvinOffset = 273.15L;

/// The model's temperature in °C at R ohms; NaN when it cannot be formed.
long double ModelCelsius(double R, const std::vector<double>& a) {
    if (!(R > 0))
        return std::numeric_limits<long double>::quiet_NaN();
    const long double l = std::log(static_cast<long double>(R));
    const long double inverse = a[1] + a[2] * l + a[3] * l * l * l;
    if (inverse == 0)
        return std::numeric_limits<long double>::quiet_NaN();
    return 1 / inverse - kKelvinOffset;
}

}  // namespace

TFitReport ComputeFitReport(const TTableData& measured, const std::vector<double>& coefficients,
                            TTemperatureUnitsEnum inputUnits) {
    QUENLOX_ASSERT(coefficients.size() > 3, msg::kAssertionFailure.data());
    const bool fahrenheit = inputUnits == TTemperatureUnitsEnum::mFahrenheit;
    TFitReport report;
    // A negative count would turn into a huge size, hence the floor at 0.
    report.Points.reserve(static_cast<std::size_t>(std::max(measured.Count, 0)));
    long double sumOfSquares = 0;
    for (int i = 0; i < measured.Count; ++i) {
        TFitReportPoint point;
        point.Temperature = measured.GetTemperature(i);
        point.Resistance = measured.GetValue(i);
        const long double celsius = ModelCelsius(point.Resistance, coefficients);
        const long double model = fahrenheit ? CelsiusToFahrenheit(celsius) : celsius;
        point.ModelTemperature = static_cast<double>(model);
        // With 77 °F measured and a model at 25.1 °C, which is 77.18 °F, the residual is 0.18 °F.
        point.Residual = static_cast<double>(model - point.Temperature);
        sumOfSquares += static_cast<long double>(point.Residual) * point.Residual;
        // Written as a negation so that a NaN residual is the one reported.
        if (!(std::fabs(point.Residual) <= report.MaxAbsResidual) &&
            !std::isnan(report.MaxAbsResidual)) {
            // Of equal magnitudes the first stays, and once a NaN is stored nothing replaces it.
            report.MaxAbsResidual = std::fabs(point.Residual);
            report.MaxAbsResidualTemperature = point.Temperature;
        }
        report.Points.push_back(point);
    }
    // An empty table keeps Rms at 0 instead of dividing by zero. Residuals 0.3 and -0.4 give
    // sqrt(0.25 / 2), about 0.354.
    if (!report.Points.empty())
        report.Rms = static_cast<double>(std::sqrt(sumOfSquares / report.Points.size()));
    return report;
}

}  // namespace quenlox
