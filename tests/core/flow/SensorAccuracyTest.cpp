// The accuracy report of sensors beyond Steinhart-Hart: a Pt1000 on a 4.7 kOhm pull-up
// checked against a computation of its own (the Callendar-Van Dusen equation written out
// here, its own inversion and float interpolation), and the report's extrapolation against
// each form's valid range.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "AccuracyTestSupport.h"
#include "accuracy/AccuracyReport.h"
#include "flow/Flow.h"
#include "presets/CircuitPresets.h"

namespace quenlox {
namespace {

using namespace quenlox::testing;

const std::string kPresets = std::string(QUENLOX_TEMPLATE_DIR) + "/../presets";

TProjectNumber N(const char* text) {
    return TProjectNumber::Parse(text);
}

/// A Pt1000 of IEC 60751 on a 4.7 kOhm pull-up to the reference of a 12-bit ADC.
struct TIndependentPt1000 {
    static long double Resistance(long double t) {
        const long double A = 3.9083e-3L, B = -5.775e-7L, C = -4.183e-12L;
        const long double below = t < 0 ? C * (t - 100) * t * t * t : 0;
        return 1000 * (1 + A * t + B * t * t + below);
    }
    static long double Code(long double t) {
        const long double r = Resistance(t);
        return 4096 * r / (r + 4700);
    }
    /// Where the (rising) code equals `code` within [low, high].
    static long double TrueTemperature(long double code, long double low, long double high) {
        for (long double middle = (low + high) / 2; middle > low && middle < high;
             middle = (low + high) / 2)
            (Code(middle) < code ? low : high) = middle;
        return (low + high) / 2;
    }
};

/// The falling-table lookups of AccuracyTestSupport.h on a rising table: with every code
/// negated the table falls, and the interpolated fraction is the same number.
std::vector<long> Negated(std::vector<long> table) {
    for (long& code : table) code = -code;
    return table;
}

TProject Pt1000Project(const char* tmin, const char* tmax, const char* step) {
    TProject project;
    project.Characteristic.Form = TRepresentationForm::rfRtd;
    project.Characteristic.Rtd.R0 = N("1000");
    const TCircuitPreset preset = FindCircuitPreset(kPresets, "pullup-divider");
    project.Formula.Lines = preset.Lines;
    project.Formula.Preset = preset.Name;
    project.Formula.Parameters = {{"R_PULLUP", "4700", 4700}};
    project.Adc.Bits = 12;
    project.Sweep = {N(tmin), N(tmax), N(step), std::nullopt, std::nullopt};
    return project;
}

TEST(SensorAccuracy, Pt1000OnAPullUpAgreesWithAnIndependentComputation) {
    const struct {
        const char* tmin;
        const char* tmax;
        const char* step;
    } cases[] = {{"-200", "850", "5"}, {"-200", "850", "25"}, {"-50", "150", "1"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.tmin) + ".." + c.tmax + " step " + c.step);
        TQuenloxFlow flow(QUENLOX_TEMPLATE_DIR);
        TApplyOptions options;
        options.Through = TApplyStage::asSweep;
        flow.ApplyProject(Pt1000Project(c.tmin, c.tmax, c.step), options);
        ASSERT_FALSE(flow.RangeLabels().WarningRed);
        const TAccuracyReport report = ComputeAccuracyReport(InputOf(flow));

        const long double low = std::stold(c.tmin), high = std::stold(c.tmax);
        const long double step = std::stold(c.step);
        const int rows = static_cast<int>(std::ceil((high - low) / step)) + 1;
        std::vector<long> table;
        for (int i = 0; i < rows; ++i)
            table.push_back(std::lrint(TIndependentPt1000::Code(low + step * i)));
        const std::vector<long> falling = Negated(table);
        long double maxError = 0, maxAt = 0, squares = 0, maxCenti = 0;
        std::size_t codes = 0;
        for (long code = std::lround(std::ceil(TIndependentPt1000::Code(low)));
             code <= std::floor(TIndependentPt1000::Code(high)); ++code, ++codes) {
            const long double t = TIndependentPt1000::TrueTemperature(code, low, high);
            const long double error =
                FloatLookup(falling, static_cast<float>(low), static_cast<float>(step), -code) - t;
            if (std::fabs(error) > maxError) {
                maxError = std::fabs(error);
                maxAt = t;
            }
            squares += error * error;
            const long centi =
                CentiLookup(falling, std::lround(low * 100), std::lround(step * 100), -code);
            maxCenti = std::max(maxCenti, std::fabs(centi / 100.0L - t));
        }

        ASSERT_EQ(report.Rows, rows);
        ASSERT_EQ(report.Codes.size(), codes);
        for (int i = 0; i < rows; ++i) EXPECT_EQ(report.RowData[i].StoredCode, table[i]) << i;
        EXPECT_TRUE(report.Monotonic);
        ASSERT_TRUE(report.MaxError.has_value());
        EXPECT_NEAR(*report.MaxError, maxError, 1e-7);
        EXPECT_NEAR(report.MaxErrorAt, maxAt, 1e-7);
        EXPECT_NEAR(report.RmsError, std::sqrt(squares / static_cast<long double>(codes)), 1e-7);
        // Hundredths hold +/-327.67 only: the full range has no integer lookup.
        EXPECT_EQ(report.MaxErrorCenti.has_value(), high < 327);
        if (report.MaxErrorCenti) {
            EXPECT_NEAR(*report.MaxErrorCenti, maxCenti, 1e-7);
        }
        EXPECT_FALSE(report.Extrapolated);
    }
}

// Beyond the characteristic's valid range the report says by how much: three points beyond
// their span, a fit beyond its data, the RTD beyond -200..850 C, the KTY beyond -55..150 C,
// in the result units; the coefficients and the beta form have no range.
TEST(SensorAccuracy, ExtrapolatedBeyondTheValidRangeOfEveryForm) {
    TProject base;
    base.Formula.Lines = {"NADC = NADCMax * Rt / (Rt + 4700)"};
    base.Adc.Bits = 12;
    TProject coefficients = base;
    coefficients.Characteristic.Coefficients = {N("1.009249522e-3"), N("2.378405444e-4"),
                                                N("2.019202697e-7")};
    TProject beta = base;
    beta.Characteristic.Form = TRepresentationForm::rfBeta;
    beta.Characteristic.Beta = {N("10000"), N("25"), N("3435")};
    TProject points = base;
    points.Characteristic.Form = TRepresentationForm::rfPoints;
    points.Characteristic.Points = {
        {{N("0"), N("32554")}, {N("25"), N("10000")}, {N("50"), N("3605")}}};
    TProject fit = base;
    fit.Characteristic.Form = TRepresentationForm::rfTable;
    fit.Characteristic.DataFile = QUENLOX_TEST_DATA_DIR "/ntcle100e3103.csv";  // -40..100 C
    TProject rtd = base;
    rtd.Characteristic.Form = TRepresentationForm::rfRtd;
    rtd.Characteristic.Rtd.R0 = N("1000");
    TProject kty = base;
    kty.Characteristic.Form = TRepresentationForm::rfKty;
    kty.Characteristic.Kty = {N("2000"), N("7.874e-3"), N("1.874e-5"), N("25")};
    TProject ktyFahrenheit = kty;
    ktyFahrenheit.Sweep.Units = TTemperatureUnitsEnum::mFahrenheit;

    const struct {
        const char* name;
        const TProject& project;
        const char* tmin;
        const char* tmax;
        long double below;
        long double above;
    } cases[] = {
        {"coefficients", coefficients, "-60", "150", 0, 0},
        {"beta", beta, "-60", "150", 0, 0},
        {"three points within", points, "0", "50", 0, 0},
        {"three points beyond", points, "-10", "65", 10, 15},
        {"fit", fit, "-50", "110", 10, 10},
        {"RTD within", rtd, "-200", "850", 0, 0},
        {"RTD beyond", rtd, "-250", "900", 50, 50},
        {"KTY below", kty, "-60", "150", 5, 0},
        {"KTY in Fahrenheit", ktyFahrenheit, "-76", "319", 9, 17},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TProject project = c.project;
        project.Sweep.Min = N(c.tmin);
        project.Sweep.Max = N(c.tmax);
        project.Sweep.Step = N("5");
        TQuenloxFlow flow(QUENLOX_TEMPLATE_DIR);
        TApplyOptions options;
        options.Through = TApplyStage::asSweep;
        flow.ApplyProject(project, options);
        const TAccuracyReport report = ComputeAccuracyReport(InputOf(flow));
        EXPECT_EQ(report.Extrapolated, c.below > 0 || c.above > 0);
        EXPECT_NEAR(report.ExtrapolatedBelow, c.below, 1e-9);
        EXPECT_NEAR(report.ExtrapolatedAbove, c.above, 1e-9);
    }
}

}  // namespace
}  // namespace quenlox
