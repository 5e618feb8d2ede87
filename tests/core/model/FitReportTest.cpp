// The fit report against residuals computed here from the fitted coefficients.

#include "model/FitReport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "model/MeasuredDataFile.h"
#include "model/Thermistor.h"

namespace quenlox {
namespace {

struct TExpected {
    std::vector<long double> residuals;
    long double rms = 0;
    // Starts below zero so that the first residual, even an exact 0, replaces it and sets maxAt
    // along with it.
    long double maxAbs = -1;
    double maxAt = 0;
};

/// Residual = 1 / (A + B·L + C·L³) - 273.15 - t, L = ln R, in °C, summed up by hand.
TExpected ResidualsOf(const TTableData& data, const std::vector<double>& a) {
    TExpected expected;
    long double sum = 0;
    for (int i = 0; i < data.Count; ++i) {
        const long double L = std::log(static_cast<long double>(data.GetValue(i)));
        // Horner form of the cubic, with A, B and C at indices 1 to 3; a[0] takes no part.
        const long double kelvin = 1 / (a[1] + L * (a[2] + a[3] * L * L));
        const long double r = kelvin - 273.15L - data.GetTemperature(i);
        expected.residuals.push_back(r);
        sum += r * r;
        // The strict comparison keeps the earlier row on a tie, so maxAt is the first of two
        // equally large residuals.
        if (std::fabs(r) > expected.maxAbs) {
            expected.maxAbs = std::fabs(r);
            expected.maxAt = data.GetTemperature(i);
        }
    }
    expected.rms = std::sqrt(sum / data.Count);
    return expected;
}

class FitReport : public ::testing::TestWithParam<const char*> {
  protected:
    TThermistorConfiguration configuration;
    TTableData measured{100};
    // Must stay below the two members it is built from, because members are constructed in order
    // of declaration. The table is still empty at that point; the test loads the file before it
    // asks for a fit.
    TThermistor thermistor{configuration, {}, measured};
};

TEST_P(FitReport, MatchesResidualsComputedFromTheFittedCoefficients) {
    LoadMeasuredDataFile(std::string(QUENLOX_TEST_DATA_DIR) + "/" + GetParam(), configuration,
                         measured, '.');
    ASSERT_TRUE(thermistor.FitCoefficients());
    const std::vector<double>& a = thermistor.FittedCoefficients;
    const TFitReport report = ComputeFitReport(measured, a, TTemperatureUnitsEnum::mCelsius);
    // Takes the same coefficients as the report, so the comparison judges the report's arithmetic
    // and not the quality of the fit.
    const TExpected expected = ResidualsOf(measured, a);

    // Stops the test on a mismatch, since the loop below uses one index for both lists.
    ASSERT_EQ(report.Points.size(), expected.residuals.size());
    for (std::size_t i = 0; i < report.Points.size(); ++i) {
        const TFitReportPoint& p = report.Points[i];
        EXPECT_EQ(p.Temperature, measured.GetTemperature(static_cast<int>(i)));
        EXPECT_EQ(p.Resistance, measured.GetValue(static_cast<int>(i)));
        EXPECT_NEAR(p.Residual, expected.residuals[i], 1e-11) << "at " << p.Temperature;
        EXPECT_NEAR(p.ModelTemperature, p.Temperature + expected.residuals[i], 1e-11);
        if (i > 0) {
            EXPECT_LT(report.Points[i - 1].Temperature, p.Temperature);
        }
    }
    EXPECT_NEAR(report.Rms, expected.rms, 1e-12);
    EXPECT_NEAR(report.MaxAbsResidual, expected.maxAbs, 1e-12);
    EXPECT_EQ(report.MaxAbsResidualTemperature, expected.maxAt);
    EXPECT_GT(report.Rms, 1e-3);  // datasheet tables are not exact Steinhart-Hart curves

    // The same pairs in Fahrenheit: temperatures converted, residuals 1.8 times as large.
    TTableData fahrenheit(100);
    // 25 °C becomes 77 °F. The offset of 32 cancels in a residual, so 0.01 °C off is 0.018 °F off,
    // while resistances and coefficients stay as they are. The copy has 100 slots, and a 101st
    // pair would wrap round and overwrite the first.
    for (int i = 0; i < measured.Count; ++i)
        fahrenheit.Add(measured.GetTemperature(i) * 1.8 + 32, measured.GetValue(i));
    const TFitReport inF = ComputeFitReport(fahrenheit, a, TTemperatureUnitsEnum::mFahrenheit);
    ASSERT_EQ(inF.Points.size(), report.Points.size());
    for (std::size_t i = 0; i < inF.Points.size(); ++i)
        EXPECT_NEAR(inF.Points[i].Residual, 1.8 * expected.residuals[i], 1e-10);
    EXPECT_NEAR(inF.MaxAbsResidual, 1.8 * expected.maxAbs, 1e-10);
}

INSTANTIATE_TEST_SUITE_P(Datasheets, FitReport,
                         ::testing::Values("ntcle100e3103.csv", "ncp15wf104f03rc.csv",
                                           "ncp18xh103f03rb_kohm.csv"));

TEST(FitReportEdges, AResistanceWithoutModelTemperatureGivesNaNAndIsTheMaximum) {
    TTableData data(10);
    data.Add(0, 32554);
    // The logarithm of 0 is minus infinity, so the model gives this row no temperature. The NaN
    // has to reach both the Rms and the maximum, and the finite residual at 50 °C that follows
    // must not displace it.
    data.Add(25, 0);
    data.Add(50, 3605);
    // The leading 0 fills the unused index 0, so that A, B and C sit at 1 to 3 as in a fitted
    // vector.
    const std::vector<double> a = {0, 1.129148e-3, 2.34125e-4, 8.76741e-8};
    const TFitReport report = ComputeFitReport(data, a, TTemperatureUnitsEnum::mCelsius);
    ASSERT_EQ(report.Points.size(), 3u);
    EXPECT_TRUE(std::isnan(report.Points[1].Residual));
    EXPECT_FALSE(std::isnan(report.Points[2].Residual));
    EXPECT_TRUE(std::isnan(report.Rms));
    EXPECT_TRUE(std::isnan(report.MaxAbsResidual));
    EXPECT_EQ(report.MaxAbsResidualTemperature, 25);

    // With no rows a mean square would be 0 / 0, which is NaN; the report has to give an Rms of 0
    // instead.
    const TFitReport empty = ComputeFitReport(TTableData(10), a, TTemperatureUnitsEnum::mCelsius);
    EXPECT_TRUE(empty.Points.empty());
    EXPECT_EQ(empty.Rms, 0);
}

}  // namespace
}  // namespace quenlox
