#include "accuracy/TrueTemperatures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "AccuracyTestSupport.h"
#include "accuracy/CodeCurve.h"
#include "util/AdcRange.h"

namespace quenlox {
namespace {

using namespace quenlox::testing;

/// The temperature in [a, b] where the curve crosses `code`, bisected down to the resolution
/// of the temperature itself.
long double FineBisection(TCodeCurve& curve, long double code, long double a, long double b) {
    const bool risingCode = curve.CodeAt(b) > curve.CodeAt(a);
    for (long double middle = (a + b) / 2; middle > a && middle < b; middle = (a + b) / 2)
        ((curve.CodeAt(middle) < code) == risingCode ? a : b) = middle;
    return (a + b) / 2;
}

/// The sweep's rows of a flow as the report brackets them, with both ends of the range.
TCurvePoints RowPoints(TCodeCurve& curve, const TAccuracyInput& input, long double tolerance) {
    const TThermistorConfiguration& c = input.Configuration;
    const long double low = std::min(c.TempratureMin, c.TempratureMax);
    const long double high = std::max(c.TempratureMin, c.TempratureMax);
    return TCurvePoints::OfRows(c.TempratureMin, c.TemperatureSteps, *input.TableCodes, low, high,
                                {{low, curve.CodeAt(low)}, {high, curve.CodeAt(high)}}, tolerance);
}

/// The inversion of a case's codes between its rows, as the report makes it.
TInversion RowInversionOf(const TSweepCase& c, long double tolerance) {
    TQuenloxFlow flow(QUENLOX_TEMPLATE_DIR);
    RunCase(flow, c);
    const TAccuracyInput input = InputOf(flow);
    TCodeCurve curve(input);
    return InvertCodes(curve, RowPoints(curve, input, tolerance), ADCCodeRange(c.Signed, c.Bits),
                       tolerance);
}

struct InversionCase {
    const char* name;
    TSweepCase sweep;
    bool fahrenheit;  ///< the results in Fahrenheit
    /// Every how many codes one is checked against the fine bisection.
    int every;
};

/// RunCase, the results in Fahrenheit when asked.
void RunCaseIn(TQuenloxFlow& flow, const TSweepCase& c, bool fahrenheit) {
    EnterCoefficients(flow, kNtcA, kNtcB, kNtcC);
    EnterFormulaPage(flow);
    if (fahrenheit)
        flow.SetResultUnits(TTemperatureUnitsEnum::mFahrenheit);
    flow.SetAdc(c.Bits, c.Signed);
    TypeSweep(flow, c.TMin, c.TMax, c.Step);
    flow.SetFormulaText(c.Formula);
    PressNext(flow);
}

class TrueTemperatures : public ::testing::TestWithParam<InversionCase> {};

// Every code's temperature against bisection to the last bit, between the rows and on an
// even grid; a code that a row has gets that row's temperature.
TEST_P(TrueTemperatures, EveryCodeWhereTheCurveCrossesIt) {
    const InversionCase& c = GetParam();
    TQuenloxFlow flow(QUENLOX_TEMPLATE_DIR);
    RunCaseIn(flow, c.sweep, c.fahrenheit);
    const TAccuracyInput input = InputOf(flow);
    TCodeCurve curve(input);
    const TThermistorConfiguration& configuration = input.Configuration;
    const long double low = std::min(configuration.TempratureMin, configuration.TempratureMax);
    const long double high = std::max(configuration.TempratureMin, configuration.TempratureMax);
    const long double tolerance = std::max(high - low, 1.0L) * 1e-12L;
    const TADCCodeRange range = ADCCodeRange(c.sweep.Signed, c.sweep.Bits);
    const TCurvePoints rows = RowPoints(curve, input, tolerance);
    const TCurvePoints grid = UniformCurvePoints(curve, low, high, 0.01L, 100000, tolerance);
    for (const TCurvePoints* points : {&rows, &grid}) {
        const TInversion inversion = InvertCodes(curve, *points, range, tolerance);
        ASSERT_TRUE(inversion.Monotonic);
        ASSERT_FALSE(inversion.Codes.empty());
        std::size_t k = 0;
        for (std::size_t i = 0; i < inversion.Codes.size(); ++i) {
            const TTrueCode& code = inversion.Codes[i];
            if (i > 0) {
                ASSERT_GT(code.Temperature, inversion.Codes[i - 1].Temperature);
            }
            while (k + 2 < points->Size() && points->Temperature(k + 1) < code.Temperature) ++k;
            if (points->Code(k) == code.Code || points->Code(k + 1) == code.Code) {
                const std::size_t at = points->Code(k) == code.Code ? k : k + 1;
                EXPECT_EQ(code.Temperature, points->Temperature(at)) << "code " << code.Code;
                continue;
            }
            if (i % c.every != 0)
                continue;
            const long double exact =
                FineBisection(curve, code.Code, points->Temperature(k), points->Temperature(k + 1));
            EXPECT_NEAR(code.Temperature, exact, 1e-11L) << "code " << code.Code;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Accuracy, TrueTemperatures,
    ::testing::Values(
        InversionCase{"ntc_10_bits_step_1", {10, false, "-40", "125", "1"}, false, 1},
        InversionCase{"ntc_16_bits_fine_rows", {16, false, "-50", "50", "0.001"}, false, 97},
        InversionCase{"falling_step", {12, true, "125", "-40", "-2.5"}, false, 7},
        InversionCase{"fahrenheit", {8, false, "-40", "250", "5"}, true, 1},
        InversionCase{"rising_code",
                      {10, false, "-20", "80", "0.5", "NADC = NADCMax * 5000 / (Rt + 5000)\n"},
                      false,
                      3}),
    [](const ::testing::TestParamInfo<InversionCase>& info) { return info.param.name; });

// Where the code stays at a whole number over a stretch between two rows, the temperature
// is where bisecting the bracket first meets the stretch, not whichever point of it a
// faster search lands on: Int(Tk²) is c from √c to √(c + 1).
TEST(TrueTemperatures, AFlatStretchAtTheCodeTakesTheBisectionsTemperature) {
    const TInversion inversion =
        RowInversionOf({8, false, "0", "10", "1", "NADC = Int(Tk * Tk)\n"}, 10e-12L);
    ASSERT_EQ(inversion.Codes.size(), 101u);
    for (const TTrueCode& code : inversion.Codes) {
        long double a = std::floor(std::sqrt(static_cast<long double>(code.Code)));
        long double b = a + 1;
        long double expected = a;
        while (std::floor(expected * expected) != code.Code) {
            expected = a + (b - a) / 2;
            (std::floor(expected * expected) < code.Code ? a : b) = expected;
        }
        EXPECT_EQ(code.Temperature, expected) << "code " << code.Code;
    }
}

// The rows' own order and thinning against the sort of the same points.
TEST(TrueTemperatures, RowsAndExtraPointsInOrderOfTemperature) {
    struct Case {
        const char* name;
        long double min, step;
        int rows;
        long double low, high;
        std::vector<TCurvePoint> extra;
        long double tolerance;
    };
    const Case cases[] = {
        {"rising rows, ends at rows", 0, 1, 6, 0, 5, {{0, 100}, {5, 105}}, 1e-9L},
        {"falling rows, ends between rows", 5, -1, 6, 0.5L, 4.5L, {{0.5L, 99}, {4.5L, 98}}, 1e-9L},
        {"an end within the tolerance after a row", 0, 1, 6, 0, 5, {{2 + 1e-12L, 7}}, 1e-9L},
        {"the last row beyond the range", -20, 7, 16, -20, 80, {{-20, 1}, {80, 2}}, 1e-9L},
        {"rows within the tolerance", 0, 1e-10L, 30, 0, 1, {{0, 1}, {1e-9L, 2}}, 5e-10L},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<double> codes;
        std::vector<TCurvePoint> explicitPoints;
        for (int i = 0; i < c.rows; ++i) {
            codes.push_back(10.0 * i);
            const long double t = c.min + c.step * i;
            if (t >= c.low && t <= c.high)
                explicitPoints.push_back({t, 10.0L * i});
        }
        for (const TCurvePoint& point : c.extra) explicitPoints.push_back(point);
        const TCurvePoints rows =
            TCurvePoints::OfRows(c.min, c.step, codes, c.low, c.high, c.extra, c.tolerance);
        const TCurvePoints sorted = TCurvePoints::Of(explicitPoints, c.tolerance);
        ASSERT_EQ(rows.Size(), sorted.Size());
        for (std::size_t k = 0; k < rows.Size(); ++k) {
            EXPECT_EQ(rows.Temperature(k), sorted.Temperature(k)) << k;
            EXPECT_EQ(rows.Code(k), sorted.Code(k)) << k;
        }
    }
}

TEST(TrueTemperatures, ACodeTurningBackHasNoCodes) {
    const TInversion inversion = RowInversionOf(
        {10, false, "-40", "125", "5", "NADC = 1000 - (Tk - 40) * (Tk - 40) / 10\n"}, 165e-12L);
    EXPECT_FALSE(inversion.Monotonic);
    EXPECT_EQ(inversion.TurnsAt, 40);
    EXPECT_TRUE(inversion.Codes.empty());
}

}  // namespace
}  // namespace quenlox
