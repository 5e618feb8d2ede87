#pragma once
// How well a fit of the table form describes its measured data: for every measured pair
// the model's temperature at the measured resistance and the residual, model minus
// measured; over all pairs the root mean square and the largest residual in magnitude.
//
// The model is 1/T = A + B·ln R + C·(ln R)³ (T in kelvin, R in ohms). Temperatures and
// residuals are in the input units (°C, or °F when the data are in Fahrenheit; a
// residual in °F is 1.8 times the one in °C).

#include <vector>

#include "model/Configuration.h"
#include "model/TableData.h"

namespace quenlox {

struct TFitReportPoint {
    double Temperature = 0;       ///< measured, input units
    double Resistance = 0;        ///< measured, ohms
    double ModelTemperature = 0;  ///< the model's at Resistance, input units
    double Residual = 0;          ///< ModelTemperature - Temperature, input units
};

struct TFitReport {
    /// In the order of the measured data (the data grid's sorted order).
    std::vector<TFitReportPoint> Points;
    double Rms = 0;  ///< sqrt(mean of Residual²)
    /// The largest |Residual| and the measured temperature of its point (the first of
    /// equal ones).
    double MaxAbsResidual = 0;
    double MaxAbsResidualTemperature = 0;
};

/// The report of the coefficients A, B, C (`coefficients[1..3]`, 1-based as the fit
/// leaves them) over the first `measured.Count` pairs. Raises "Range check error" when
/// the table holds fewer rows than it counts (a ring that wrapped). A model temperature
/// that cannot be formed (a resistance <= 0, a zero denominator) gives a NaN residual,
/// and then a NaN rms; the report never raises for it.
TFitReport ComputeFitReport(const TTableData& measured, const std::vector<double>& coefficients,
                            TTemperatureUnitsEnum inputUnits);

}  // namespace quenlox
