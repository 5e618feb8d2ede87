/*
 * Checks the accuracy figures of a temperature table by working them out a second way. Apart from
 * the valid-range test, each test fills in a TQuenloxFlow, takes a TAccuracyInput from it with
 * InputOf, and hands that to ComputeAccuracyReport, ChooseStepForTargetError or
 * CodeTemperaturesOf. The expected values come from TIndependentNtc with the two lookup helpers,
 * or from small formulas whose codes can be worked out by hand. The input has to be taken after
 * the flow is filled in, because later changes to the flow do not reach it.
 */
#include "accuracy/AccuracyReport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <vector>

#include "AccuracyTestSupport.h"
#include "ErrorMessage.h"
#include "accuracy/CodeCurve.h"
#include "model/RtTable.h"
#include "model/SiliconPtc.h"
#include "util/Messages.h"
#include "util/RealFormat.h"
#include "util/StopToken.h"

namespace quenlox {
namespace {

using namespace quenlox::testing;

// One sweep from -40 to 125. The step stays text because it is typed into the flow as such and
// parsed separately for the independent side.
struct NtcCase {
    int bits;
    const char* step;
    /// The figure of a separate high-precision check, where there is one (else < 0).
    double publishedMaxError;
};

// Recomputes the whole report code by code and row by row. Errors are found at the true
// temperature of each code, while the slope and the stored codes are compared at the table rows.
TEST(AccuracyReport, NtcAgreesWithAnIndependentComputation) {
    const NtcCase cases[] = {{10, "1", 0.31}, {10, "10", 0.55}, {8, "5", -1},
                             {12, "2.5", -1}, {10, "0.5", -1},  {16, "1", -1}};
    for (const NtcCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.bits) + " bits, step " + c.step);
        TQuenloxFlow flow(QUENLOX_TEMPLATE_DIR);
        RunCase(flow, {c.bits, false, "-40", "125", c.step});
        const TAccuracyReport report = ComputeAccuracyReport(InputOf(flow));

        const TIndependentNtc ntc(c.bits);
        const long double step = std::stold(c.step);
        // Rounding up lets the table reach the end of the sweep when the step does not divide it:
        // step 10 gives ceil(16.5) + 1 = 18 rows, the last at 130, while step 2.5 gives 67 rows
        // ending exactly at 125.
        const int rows = static_cast<int>(std::ceil(165 / step)) + 1;
        const std::vector<long> table = ntc.Table(-40, step, rows);
        const auto codes = ntc.TrueCodes(-40, 125);
        long double maxError = 0, maxAt = 0, squares = 0, maxCenti = 0, coarsest = 0;
        for (const auto& [code, t] : codes) {
            // The start and the step go in as floats, so the rounding of single precision is part
            // of the error being compared. The sign is the looked-up temperature minus the true
            // one.
            const long double error =
                FloatLookup(table, -40.0f, static_cast<float>(step), code) - t;
            // With the strict comparison the first code wins a tie, which settles the temperature
            // expected in MaxErrorAt.
            if (std::fabs(error) > maxError) {
                maxError = std::fabs(error);
                maxAt = t;
            }
            squares += error * error;
            // The integer lookup works in hundredths of a degree: the start -40 becomes -4000 and
            // a step of 2.5 becomes 250. Its result is divided by 100 before it is compared with
            // the true temperature.
            const long centi = CentiLookup(table, -4000, std::lround(step * 100), code);
            maxCenti = std::max(maxCenti, std::fabs(centi / 100.0L - t));
        }
        // The coarsest resolution is searched over the table rows, not over the codes, so it
        // includes a last row that lies past 125.
        for (int i = 0; i < rows; ++i)
            coarsest = std::max(coarsest, ntc.DegreesPerCount(-40 + step * i));

        // The sizes are asserted first because the loops below index RowData and the independent
        // table by the same row number.
        ASSERT_EQ(report.Rows, rows);
        ASSERT_EQ(report.Codes.size(), codes.size());
        ASSERT_TRUE(report.FormulaMonotonic);
        ASSERT_TRUE(report.MaxError.has_value());
        EXPECT_NEAR(*report.MaxError, maxError, 1e-7);
        EXPECT_NEAR(report.MaxErrorAt, maxAt, 1e-7);
        EXPECT_NEAR(report.RmsError, std::sqrt(squares / codes.size()), 1e-7);
        ASSERT_TRUE(report.MaxErrorCenti.has_value());
        EXPECT_NEAR(*report.MaxErrorCenti, maxCenti, 1e-7);
        // A ratio makes the tolerance relative, so it means the same for 8 bits as for 16, where a
        // count is worth far fewer degrees.
        EXPECT_NEAR(report.MaxDegreesPerCount / coarsest, 1, 1e-6);
        if (c.publishedMaxError > 0) {
            EXPECT_NEAR(*report.MaxError, c.publishedMaxError, 0.01);
        }
        for (int i = 0; i < rows; ++i) {
            // StoredCode is the whole number in the table and must match exactly. Code is the
            // value before rounding, so it gets a tolerance.
            EXPECT_EQ(report.RowData[i].StoredCode, table[i]) << "row " << i;
            EXPECT_NEAR(report.RowData[i].Code, ntc.Code(-40 + step * i), 1e-9) << "row " << i;
        }
        long double rowMaximum = 0;
        // A row without codes has no MaxError and counts as 0 here, which cannot raise the
        // maximum.
        for (const TRowAccuracy& row : report.RowData)
            rowMaximum = std::max(rowMaximum, row.MaxError.value_or(0));
        // Exact equality is intended: the largest of the row maxima and the overall maximum must
        // be the very same value, not two separate calculations of it.
        EXPECT_EQ(rowMaximum, *report.MaxError);
        // Equal neighbours are repeats, not a turn.
        bool falling = true;
        int repeated = 0;
        for (int i = 0; i + 1 < rows; ++i) {
            // This NTC's code falls as the temperature rises, so a table in order has no row above
            // the one before it.
            falling = falling && table[i + 1] <= table[i];
            repeated += table[i + 1] == table[i] ? 1 : 0;
        }
        EXPECT_EQ(report.Monotonic, falling);
        EXPECT_EQ(report.RepeatedCodes, repeated);
        EXPECT_TRUE(report.ClampedRows.empty());
        EXPECT_FALSE(report.Extrapolated);
    }
}

// Row i owns the temperatures from its own up to, but not including, the next row's. With step 10,
// row 0 takes -40 to just under -30, and a code at exactly -30 belongs to row 1.
TEST(AccuracyReport, RowOfEachCodeIsTheRowBeforeItsTemperature) {
    TQuenloxFlow flow(QUENLOX_TEMPLATE_DIR);
    RunCase(flow, {10, false, "-40", "125", "10"});
    const TAccuracyReport report = ComputeAccuracyReport(InputOf(flow));
    for (std::size_t i = 0; i < report.RowData.size(); ++i) {
        // An absolute error cannot be negative, so -1 left after the search means that no code
        // falls in this row. The report must then hold no value rather than 0.
        long double largest = -1;
        for (const TCodeAccuracy& code : report.Codes)
            if (code.TrueTemperature >= -40 + 10.0L * i && code.TrueTemperature < -30 + 10.0L * i)
                largest = std::max(largest, std::fabs(code.Error));
        if (largest < 0)
            EXPECT_FALSE(report.RowData[i].MaxError.has_value()) << "row " << i;
        else
            EXPECT_EQ(report.RowData[i].MaxError.value_or(-1), largest) << "row " << i;
    }
}

TEST(AccuracyReport, LastRowAHairBelowTheMaximumIsTheMaximum) {
    // -50 + 0.001 * 100000 is just below 50 in extended precision, the same double.
    TQuenloxFlow flow(QUENLOX_TEMPLATE_DIR);
    // The sweep has 100001 rows, and the last one must still count as lying at 50. The number of
    // codes is compared with the independent count to show that none is lost or added at that end.
    RunCase(flow, {8, false, "-50", "50", "0.001"});
    const TAccuracyReport report = ComputeAccuracyReport(InputOf(flow));
    EXPECT_TRUE(report.FormulaMonotonic) << static_cast<double>(report.FormulaTurnsAt);
    EXPECT_EQ(report.Codes.size(), TIndependentNtc(8).TrueCodes(-50, 50).size());
}

/// Formulas whose tables break what the lookup needs.
TEST(AccuracyReport, WarningsOfTheTable) {
    // The peak case climbs from row 0 at -40 to row 16 at 40, which is 16 rising pairs against 17
    // falling ones. The expected list holds all 17 rows, 0 to 16, that the rising pairs touch.
    std::vector<int> rising17(17);
    std::iota(rising17.begin(), rising17.end(), 0);
    struct Case {
        const char* name;
        // The fields of the sweep are the ADC bits, a flag, the two ends, the step and,
        // optionally, a formula in place of the default one.
        TSweepCase sweep;
        bool formulaMonotonic;
        std::vector<int> nonMonotonicRows;
        std::vector<int> clampedRows;
        int repeatedCodes;
    };
    // In the first case seven rows run from 100 to 103 by halves, so three of the six pairs store
    // equal codes whichever way a half is rounded. In the last case the codes are -100, -50, 0 and
    // so on up to 300: rows 0, 1 and 8 are clamped, row 2 is 0 by itself, and the three zeros make
    // two repeats.
    const Case cases[] = {
        {"equal neighbouring codes, repeats and no turn",
         {8, false, "0", "3", "0.5", "NADC = 100 + Tk\n"},
         true,
         {},
         {},
         3},
        {"a peak",
         {10, false, "-40", "125", "5", "NADC = 1000 - (Tk - 40) * (Tk - 40) / 10\n"},
         false,
         rising17,
         {},
         0},
        {"codes beyond the ADC",
         {8, false, "-10", "30", "5", "NADC = Tk * 10\n"},
         true,
         {},
         {0, 1, 8},
         2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TQuenloxFlow flow(QUENLOX_TEMPLATE_DIR);
        RunCase(flow, c.sweep);
        const TAccuracyReport report = ComputeAccuracyReport(InputOf(flow));
        EXPECT_EQ(report.FormulaMonotonic, c.formulaMonotonic);
        // The flag and the list must agree: a table is monotonic exactly when no row is listed.
        EXPECT_EQ(report.Monotonic, c.nonMonotonicRows.empty());
        EXPECT_EQ(report.NonMonotonicRows, c.nonMonotonicRows);
        EXPECT_EQ(report.ClampedRows, c.clampedRows);
        EXPECT_EQ(report.RepeatedCodes, c.repeatedCodes);
    }
}

// When the formula turns, one code can belong to two temperatures, so the report has no codes and
// no error. The rows do not depend on that inversion and are still there: 165 / 5 + 1 = 34.
TEST(AccuracyReport, NonMonotonicFormulaHasNoErrorFigures) {
    TQuenloxFlow flow(QUENLOX_TEMPLATE_DIR);
    RunCase(flow, {10, false, "-40", "125", "5", "NADC = 1000 - (Tk - 40) * (Tk - 40) / 10\n"});
    const TAccuracyReport report = ComputeAccuracyReport(InputOf(flow));
    EXPECT_EQ(report.FormulaTurnsAt, 40);
    EXPECT_TRUE(report.Codes.empty());
    EXPECT_FALSE(report.MaxError.has_value());
    EXPECT_EQ(report.RowData.size(), 34u);
}

TEST(AccuracyReport, ClampedEndsShowInTheError) {
    // Codes 0..255 are Tk * 10; the rows at -10 and -5 store 0 and the row at 30 stores 255,
    // so code 0 reads -10 instead of 0 and code 255 reads 30 instead of 25.5.
    TQuenloxFlow flow(QUENLOX_TEMPLATE_DIR);
    RunCase(flow, {8, false, "-10", "30", "5", "NADC = Tk * 10\n"});
    const TAccuracyReport report = ComputeAccuracyReport(InputOf(flow));
    ASSERT_EQ(report.Codes.size(), 256u);
    EXPECT_NEAR(report.Codes.front().TrueTemperature, 0, 1e-9);
    EXPECT_NEAR(report.Codes.back().TrueTemperature, 25.5, 1e-9);
    EXPECT_NEAR(report.Codes.back().Error, 4.5, 1e-9);
    ASSERT_TRUE(report.MaxError.has_value());
    // Code 0 gives the largest error, |-10 - 0| = 10, ahead of the 4.5 at code 255, so the place
    // of the maximum is 0.
    EXPECT_NEAR(*report.MaxError, 10, 1e-9);
    EXPECT_NEAR(report.MaxErrorAt, 0, 1e-9);
    // The formula gives 10 counts per degree, hence 0.1 degrees per count. The clamped rows do not
    // change this, since it follows the formula and not the stored codes.
    EXPECT_NEAR(report.MaxDegreesPerCount, 0.1, 1e-9);
}

// The characteristic comes from measured points here, and the expected distances place those
// points from -40 to 100. A sweep from -50 to 120 therefore goes 10 below and 20 above.
TEST(AccuracyReport, TableFormSweepBeyondTheMeasuredData) {
    struct Case {
        const char* tmin;
        const char* tmax;
        long double below;
        long double above;
    };
    // The last case starts inside the data, at -30. The distance below must then be 0, not a
    // negative margin.
    const Case cases[] = {{"-50", "120", 10, 20}, {"-40", "100", 0, 0}, {"-30", "110", 0, 10}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.tmin) + ".." + c.tmax);
        TQuenloxFlow flow(QUENLOX_TEMPLATE_DIR);
        EnterMeasuredData(flow, QUENLOX_TEST_DATA_DIR "/ntcle100e3103.csv");
        EnterFormulaPage(flow);
        flow.SetAdc(10, false);
        TypeSweep(flow, c.tmin, c.tmax, "5");
        PressNext(flow);
        const TAccuracyReport report = ComputeAccuracyReport(InputOf(flow));
        EXPECT_EQ(report.Extrapolated, c.below > 0 || c.above > 0);
        EXPECT_NEAR(report.ExtrapolatedBelow, c.below, 1e-12);
        EXPECT_NEAR(report.ExtrapolatedAbove, c.above, 1e-12);
        // Extrapolation is reported beside the error figures and does not suppress them.
        EXPECT_TRUE(report.MaxError.has_value());
    }
}

TEST(AccuracyReport, ValidRangeFollowsTheResultUnits) {
    TThermistorConfiguration configuration;
    EXPECT_FALSE(ValidRangeInResultUnits(configuration).has_value());  // the coefficients
    configuration.SetCharacteristic(
        std::make_shared<const TSiliconPtc>(2000, 7.874e-3L, 1.874e-5L));
    // In Celsius the limits pass through unconverted, so they can be compared exactly.
    EXPECT_EQ(ValidRangeInResultUnits(configuration), std::make_pair(-55.0L, 150.0L));
    configuration.ResultTemperatureUnits = TTemperatureUnitsEnum::mFahrenheit;
    const auto fahrenheit = ValidRangeInResultUnits(configuration);
    // The limits are converted as temperatures, with the offset: -55 * 1.8 + 32 = -67 and 150 *
    // 1.8 + 32 = 302.
    EXPECT_NEAR(fahrenheit->first, -67, 1e-12);
    EXPECT_NEAR(fahrenheit->second, 302, 1e-12);
    // A table refuses a sweep beyond it rather than extrapolating.
    configuration.SetCharacteristic(std::make_shared<const TRtTable>(
        std::vector<TRtTablePoint>{{0, 32554, 0}, {25, 10000, 0}, {50, 3605, 0}},
        TTemperatureUnitsEnum::mCelsius));
    EXPECT_FALSE(ValidRangeInResultUnits(configuration).has_value());
}

// The degrees per count of every row (the fine tables' taken from their rows' codes) are
// the central difference over ±1e-6 of the span, or the one-sided one at the ends, within
// 1e-9; also beside a step in the code, where the rows around it do not tell the slope.
TEST(AccuracyReport, DegreesPerCountAreTheDifferenceAroundEachRow) {
    // The last formula jumps at 0, where its two branches use different resistors. With a span of
    // 40 the difference reaches 0.00004 to either side, so the row at 0 straddles the jump while
    // the rows 0.001 away do not.
    const TSweepCase cases[] = {
        {16, false, "-50", "50", "0.001"},
        {10, false, "-40", "125", "0.01"},
        {12, false, "-40", "125", "2.5"},
        {16, false, "-20", "20", "0.001",
         "IF Tk > 0 THEN\nNADC = NADCMax * Rt / (Rt + 5000)\nELSE\n"
         "NADC = NADCMax * Rt / (Rt + 4000)\nEND IF\n"},
    };
    for (const TSweepCase& c : cases) {
        SCOPED_TRACE(std::string(c.Step) + " " + c.Formula);
        TQuenloxFlow flow(QUENLOX_TEMPLATE_DIR);
        RunCase(flow, c);
        const TAccuracyInput input = InputOf(flow);
        const TAccuracyReport report = ComputeAccuracyReport(input);
        // A second curve built from the same input supplies the unrounded codes between the rows,
        // which the report does not list.
        TCodeCurve curve(input);
        const long double low = std::stold(c.TMin), high = std::stold(c.TMax);
        const long double h = (high - low) * 1e-6L;
        for (std::size_t i = 0; i < report.RowData.size(); ++i) {
            const TRowAccuracy row = report.RowData[i];
            const bool nearStep = std::fabs(row.Temperature) < 0.01L;
            // Checking 100001 rows would be slow, so the test takes every 101st row, which
            // includes row 0, the last row, and the rows within 0.01 of 0, where the jump is.
            if (i % 101 != 0 && i + 1 != report.RowData.size() && !nearStep)
                continue;
            const long double t = row.Temperature;
            long double slope;
            // At an end of the sweep one neighbour would lie outside it, so three points on the
            // inner side are used. The weights are exact for a parabola: for t * t at 1 with h =
            // 0.1, (4 * 1.21 - 1.44 - 3) / 0.2 = 2.
            if (t - h < low)
                slope =
                    (4 * curve.CodeAt(t + h) - curve.CodeAt(t + 2 * h) - 3 * row.Code) / (2 * h);
            else if (t + h > high)
                slope =
                    (4 * curve.CodeAt(t - h) - curve.CodeAt(t - 2 * h) - 3 * row.Code) / (-2 * h);
            else
                slope = (curve.CodeAt(t + h) - curve.CodeAt(t - h)) / (2 * h);
            // The slope is in counts per degree. Its inverse gives degrees per count, and the sign
            // is dropped because a falling curve resolves as well as a rising one.
            EXPECT_NEAR(row.DegreesPerCount, 1 / std::fabs(slope), 1e-9L) << "row " << i;
        }
    }
}

// The input must be self-contained. After it is taken the flow gets a constant formula and a step
// of 7, which would give 25 rows, yet the report still shows the 166 rows of step 1.
TEST(AccuracyReport, RunsOnItsOwnEvaluatorBesideTheFlow) {
    TQuenloxFlow flow(QUENLOX_TEMPLATE_DIR);
    RunCase(flow, {10, false, "-40", "125", "1"});
    const TAccuracyInput input = InputOf(flow);
    flow.SetFormulaText("NADC = 1\n");
    flow.SetSweepStep(7);
    const TAccuracyReport report = ComputeAccuracyReport(input);
    EXPECT_EQ(report.Rows, 166);
    EXPECT_NEAR(*report.MaxError, 0.309, 0.001);
}

// A step of 0.125 is 12.5 hundredths, which the integer lookup cannot hold. The figure is then
// absent for the whole report and for each code, with the reason given as text.
TEST(AccuracyReport, IntegerLookupAbsentForAStepOfNoWholeHundredths) {
    TQuenloxFlow flow(QUENLOX_TEMPLATE_DIR);
    RunCase(flow, {10, false, "-40", "125", "0.125"});
    const TAccuracyReport report = ComputeAccuracyReport(InputOf(flow));
    EXPECT_FALSE(report.MaxErrorCenti.has_value());
    EXPECT_EQ(report.CentiAbsence,
              "no integer lookup: the step 0.125 is not a whole number of hundredths");
    for (const TCodeAccuracy& code : report.Codes) EXPECT_FALSE(code.ErrorCenti.has_value());
}

/// The largest |error| of the independent float lookup with one step of the ladder.
long double IndependentMaxError(const TIndependentNtc& ntc,
                                const std::vector<std::pair<long, long double>>& codes,
                                long double step) {
    // The small allowance keeps a quotient a hair above a whole number from adding a row: 165 /
    // 0.01 has to count as 16500, giving 16501 rows.
    const int rows = static_cast<int>(std::ceil(165 / step - 1e-9)) + 1;
    const std::vector<long> table = ntc.Table(-40, step, rows);
    long double largest = 0;
    // The step is narrowed to double before float. Rounding in two stages can differ in the last
    // bit from going straight to float, and that would shift the looked-up temperatures.
    for (const auto& [code, t] : codes)
        largest = std::max(
            largest, std::fabs(FloatLookup(table, -40.0f,
                                           static_cast<float>(static_cast<double>(step)), code) -
                               t));
    return largest;
}

TEST(ChooseStepForTargetError, LargestLadderStepMeetingTheTarget) {
    const TIndependentNtc ntc(10);
    const auto codes = ntc.TrueCodes(-40, 125);
    std::vector<long double> errors;
    for (long double step : kStepLadder) errors.push_back(IndependentMaxError(ntc, codes, step));

    TQuenloxFlow flow(QUENLOX_TEMPLATE_DIR);
    RunCase(flow, {10, false, "-40", "125", "5"});
    const TAccuracyInput input = InputOf(flow);
    for (const long double target : {1.0L, 0.6L, 0.45L, 0.35L}) {
        SCOPED_TRACE(static_cast<double>(target));
        // The ladder runs from the largest step down, so the first entry that meets the target is
        // the answer. Step 10 has an error of about 0.55 at 10 bits, so it serves for 1.0 and 0.6
        // but not for 0.45 or 0.35.
        std::size_t expected = 0;
        while (expected < errors.size() && errors[expected] > target) ++expected;
        // Guards the indexing below and shows that the target can be reached at all.
        ASSERT_LT(expected, errors.size());
        const TStepChoice choice = ChooseStepForTargetError(input, target);
        EXPECT_EQ(choice.Step, kStepLadder[expected]);
        EXPECT_NEAR(choice.MaxError, errors[expected], 1e-7);
    }
}

TEST(ChooseStepForTargetError, NegativeStepKeepsItsSign) {
    TQuenloxFlow flow(QUENLOX_TEMPLATE_DIR);
    RunCase(flow, {10, false, "125", "-40", "-5"});
    // The sweep runs down from 125 to -40, so a positive step from the ladder would lead away from
    // its end.
    EXPECT_LT(ChooseStepForTargetError(InputOf(flow), 0.6L).Step, 0);
}

/// Every code of the sweep range, by code, at its true temperature: the falling NTC's
/// against its own inversion, a rising curve's against the report's codes; the errors of a
/// curve that turns.
TEST(CodeTemperaturesOf, EveryCodeInRangeByCode) {
    const TIndependentNtc ntc(12);
    TQuenloxFlow flow(QUENLOX_TEMPLATE_DIR);
    RunCase(flow, {12, false, "-40", "125", "5"});
    const TCodeTemperatures falling = CodeTemperaturesOf(InputOf(flow));
    const auto expected = ntc.TrueCodes(-40, 125);
    ASSERT_EQ(falling.Count(), expected.size());
    EXPECT_EQ(falling.FirstCode, expected.front().first);
    // At takes the code itself, not a position counted from FirstCode.
    for (const auto& [code, t] : expected)
        EXPECT_NEAR(falling.At(static_cast<std::int32_t>(code)), t, 1e-9) << code;

    // Rt falls with temperature, so subtracting it gives a code that rises. The sweep is also
    // entered from hot to cold, yet the result must still be ordered by code, with the lowest code
    // at the lowest temperature.
    RunCase(flow, {10, false, "125", "-40", "-5", "NADC = 1000 - Rt / 400\n"});
    const TCodeTemperatures rising = CodeTemperaturesOf(InputOf(flow));
    const TAccuracyReport report = ComputeAccuracyReport(InputOf(flow));
    ASSERT_EQ(rising.Count(), report.Codes.size());
    EXPECT_LT(rising.At(rising.FirstCode), rising.At(rising.LastCode()));
    for (const TCodeAccuracy& code : report.Codes)
        EXPECT_NEAR(rising.At(code.Code), code.TrueTemperature, 1e-9) << code.Code;

    RunCase(flow, {10, false, "-40", "125", "5", "NADC = 1000 - (Tk - 40) * (Tk - 40) / 10\n"});
    EXPECT_EQ(ErrorMessageOf([&] { CodeTemperaturesOf(InputOf(flow)); }),
              "The formula's code is not monotonic over the sweep range (it turns near 40), so "
              "a temperature cannot be found for each code");
}

/// The true temperatures report their progress through the grid and through the codes'
/// inversion, in small steps for a few codes and for many; a stop request at a report ends
/// them with the stop's error, in either part.
TEST(CodeTemperaturesOf, ReportsItsProgressAndStopsAtAReport) {
    for (const int bits : {10, 16}) {
        SCOPED_TRACE(bits);
        TQuenloxFlow flow(QUENLOX_TEMPLATE_DIR);
        RunCase(flow, {bits, false, "-40", "125", "5"});
        std::vector<int> positions;
        CodeTemperaturesOf(InputOf(flow), [&](int position) { positions.push_back(position); });
        ASSERT_GT(positions.size(), 20u);
        EXPECT_EQ(positions.front(), 0);
        EXPECT_EQ(positions.back(), 100);
        int largestStep = 0;
        for (std::size_t i = 1; i < positions.size(); ++i) {
            // Positions must strictly increase, so an unchanged percentage is not reported twice.
            EXPECT_GT(positions[i], positions[i - 1]);
            largestStep = std::max(largestStep, positions[i] - positions[i - 1]);
        }
        EXPECT_LE(largestStep, 15);

        for (const int stopAt : {5, 60}) {
            SCOPED_TRACE(stopAt);
            // The token is declared before the scope that points to it and so outlives it. Both
            // are made anew for each stop position, since a request left over from the first run
            // would end the second at once.
            TStopToken token;
            const TStopScope scope(&token);
            int last = -1;
            EXPECT_EQ(ErrorMessageOf([&] {
                          CodeTemperaturesOf(InputOf(flow), [&](int position) {
                              last = position;
                              // Positions may advance by up to 15, so the exact value 5 or 60 may
                              // not occur. The first report at or past it makes the request.
                              if (position >= stopAt)
                                  token.RequestStop();
                          });
                      }),
                      msg::kSweepCancelled);
            EXPECT_GE(last, stopAt);
            // The run must end early: a last position of 100 would mean that it had finished
            // despite the request.
            EXPECT_LT(last, 100);
        }
    }
}

TEST(ChooseStepForTargetError, Failures) {
    const TIndependentNtc ntc(8);
    // The failure names the best step of the whole ladder, not the finest.
    long double best = std::numeric_limits<long double>::infinity();
    long double bestStep = 0;
    for (const long double step : kStepLadder) {
        const long double error = IndependentMaxError(ntc, ntc.TrueCodes(-40, 125), step);
        // On equal errors the earlier, larger step is kept, and the message is expected to name
        // that one.
        if (error < best) {
            best = error;
            bestStep = step;
        }
    }
    // The test needs a case where the finest step is not the best one. Otherwise a message that
    // simply named 0.01 would pass too.
    ASSERT_LT(best, IndependentMaxError(ntc, ntc.TrueCodes(-40, 125), 0.01L));
    TQuenloxFlow flow(QUENLOX_TEMPLATE_DIR);
    RunCase(flow, {8, false, "-40", "125", "5"});
    const TAccuracyInput input = InputOf(flow);
    const std::string message = ErrorMessageOf([&] { ChooseStepForTargetError(input, 0.1L); });
    const std::string prefix =
        "No step from 10 to 0.01 reaches the target error of 0.1: the best is ";
    // Asserted because the number is read from just after this prefix. The parse stops at the
    // comma that follows it.
    ASSERT_EQ(message.substr(0, prefix.size()), prefix);
    EXPECT_NEAR(std::stold(message.substr(prefix.size())), best, 1e-7);
    EXPECT_TRUE(message.ends_with(", with the step " + FormatGeneral(bestStep) +
                                  "; a breakpoint table (--shape breakpoints) places its entries "
                                  "for the error"))
        << message;
    EXPECT_EQ(ErrorMessageOf([&] { ChooseStepForTargetError(input, 0); }),
              "The target error must be a positive number of degrees, not 0");
    EXPECT_EQ(ErrorMessageOf([&] { ChooseStepForTargetError(input, -0.5L); }),
              "The target error must be a positive number of degrees, not -0.5");

    RunCase(flow, {10, false, "-40", "125", "5", "NADC = 1000 - (Tk - 40) * (Tk - 40) / 10\n"});
    EXPECT_EQ(ErrorMessageOf([&] { ChooseStepForTargetError(InputOf(flow), 1); }),
              "The formula's code is not monotonic over the sweep range (it turns near 40), so "
              "a temperature cannot be found for each code");
    // A constant code offers no single temperature either. It counts as turning at the very start
    // of the sweep, -40.
    RunCase(flow, {10, false, "-40", "125", "5", "NADC = 0.5\n"});
    EXPECT_EQ(ErrorMessageOf([&] { ChooseStepForTargetError(InputOf(flow), 1); }),
              "The formula's code is not monotonic over the sweep range (it turns near -40), so "
              "a temperature cannot be found for each code");
}

}  // namespace
}  // namespace quenlox
