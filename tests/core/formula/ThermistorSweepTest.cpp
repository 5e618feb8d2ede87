/*
 * Checks how a thermistor turns a temperature range into a table of ADC codes: how many rows there
 * are, which ranges are refused, clamping, units, progress, and what remains after an error or a
 * stop. The fixture tests drive BuildCodeTable with a plain lambda as the code function, so
 * expected rows can be worked out by hand. The later tests compare two routes to the same numbers:
 * the sweep against CalcRow, the evaluator's step program against its tree, and CodesAt against
 * CodeAt. SweepOf records a whole sweep, including the rows left by a failed one, so that those
 * comparisons can be exact.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

#include "ErrorMessage.h"
#include "formula/FormulaEvaluator.h"
#include "model/CallendarVanDusen.h"
#include "model/Configuration.h"
#include "model/RtTable.h"
#include "model/SiliconPtc.h"
#include "model/TableData.h"
#include "model/Thermistor.h"
#include "util/AdcRange.h"
#include "util/Error.h"
#include "util/Messages.h"
#include "util/StopToken.h"

namespace quenlox {
namespace {

using quenlox::testing::ErrorMessageOf;

/// A thermistor whose code is a function of the Celsius temperature alone, so that the
/// rows show exactly what the sweep did with the codes.
class SweepFixture : public ::testing::Test {
  protected:
    // The thermistor gets an empty code function here and the real one in the body. The
    // configuration and the measured table are declared before it, so both are already constructed
    // when its constructor receives them.
    SweepFixture() : thermistor(configuration, {}, measured) {
        configuration.SetCoefficientValue(0, 1.009249522e-3L);
        configuration.SetCoefficientValue(1, 2.378405444e-4L);
        configuration.SetCoefficientValue(2, 2.019202697e-7L);
        // The lambda looks up code at each call, so a test can replace code after construction and
        // the next sweep uses the new one. The temperature is recorded before code runs, so a call
        // that throws is counted too.
        thermistor.CodeFunction = [this](long double, long double tk) {
            calls.push_back(tk);
            return code(tk);
        };
    }
    // Writes the range into the shared configuration and sweeps at once, which relies on the
    // thermistor reading the configuration at the time of the sweep. Units are left as they are,
    // and progress is appended, so a test that sweeps more than once clears it when it needs a
    // fresh list.
    void Sweep(long double min, long double max, long double step) {
        configuration.TempratureMin = min;
        configuration.TempratureMax = max;
        configuration.TemperatureSteps = step;
        thermistor.BuildCodeTable([this](int p) { progress.push_back(p); });
    }

    TThermistorConfiguration configuration;
    TTableData measured{100};
    TThermistor thermistor;
    // Over the usual range of -20 to 80 this gives codes from 80 to 180, which lie inside the
    // default range of 0 to 255, so clamping does not touch them.
    std::function<long double(long double)> code = [](long double tk) { return tk + 100; };
    std::vector<long double> calls;
    std::vector<int> progress;
};

// The expected counts follow ceil((max - min) / step) + 1, so the last row may lie past max. From
// -20 to 80 by 7 there are 14.29 intervals, taken as 15, which makes 16 rows ending at -20 + 15 *
// 7 = 85. From 10 to 8 by 5 the quotient is -0.4, which rounds up to 0 and leaves the single row
// at 10.
struct RowCountCase {
    long double min, max, step;
    int rows;
    double last;
};

TEST_F(SweepFixture, RowCountsAndLastTemperature) {
    const RowCountCase cases[] = {
        {-20, 80, 5, 21, 80},   {-20, 80, 7, 16, 85},          {10, 8, 5, 1, 10},
        {80, -20, -5, 21, -20}, {-50, 50, 0.001L, 100001, 50}, {0, 1, 0.1L, 11, 1},
        {-20, 80, 3, 35, 82},
    };
    for (const auto& c : cases) {
        Sweep(c.min, c.max, c.step);
        // Must be an assertion that ends the test, since the next line uses the expected count as
        // an index into the table.
        ASSERT_EQ(thermistor.ResultTable.Count, c.rows) << c.min << " " << c.max << " " << c.step;
        EXPECT_NEAR(thermistor.ResultTable.GetTemperature(c.rows - 1), c.last, 1e-9);
    }
}

struct SweepRefusalCase {
    long double min, max, step;
    TTemperatureUnitsEnum units;
    std::string message;
};

// Refused before any row: nothing computed, the table empty.
TEST_F(SweepFixture, RangesWithoutSensibleRowsAreRefused) {
    const auto C = TTemperatureUnitsEnum::mCelsius, F = TTemperatureUnitsEnum::mFahrenheit;
    const std::string noRows =
        " gives no rows: the step must go from the first temperature towards the last";
    const std::string belowZero =
        " is at or below absolute zero (-273.15 C): a thermistor has "
        "no resistance there";
    // Both ends are covered: -300 fails as the first temperature and -280 as the last, and -273.15
    // shows that absolute zero itself is refused. The count 1E330 is larger than a double can
    // hold, yet the message must still show it. In the last case the count would be an ordinary
    // 1e4000 / 1e3998 + 1 = 101, so it is the size of the temperature that has to give the
    // overflow error.
    const SweepRefusalCase cases[] = {
        {80, -20, 5, C, "The range 80 to -20 with step 5" + noRows},
        {-20, 80, -5, C, "The range -20 to 80 with step -5" + noRows},
        {1e308L, 80, 5, C, "The range 1E308 to 80 with step 5" + noRows},
        {-50, 50, 1e-7L, C,
         "The range -50 to 50 with step 1E-7 gives too many rows: 1000000001, more than the "
         "limit of 2000000"},
        {0, 1e30L, 1e-300L, C,
         "The range 0 to 1E30 with step 1E-300 gives too many rows: 1E330, more than the limit "
         "of 2000000"},
        {0, 2e6L, 1, C,
         "The range 0 to 2000000 with step 1 gives too many rows: 2000001, more than the limit "
         "of 2000000"},
        {-300, 0, 1, C, "The temperature -300 C" + belowZero},
        {0, -280, -1, C, "The temperature -280 C" + belowZero},
        {-273.15L, 0, 1, C, "The temperature -273.15 C" + belowZero},
        {-500, 0, 10, F,
         "The temperature -500 F is at or below absolute zero (-459.67 F): a thermistor has no "
         "resistance there"},
        {-1e4000L, 0, 1e3998L, C, "Floating point overflow"},
    };
    for (const auto& c : cases) {
        // A good sweep first fills the table, so the count of 0 below shows that the refusal
        // emptied it. The calls of this good sweep are then cleared, or they would hide whether
        // the refused one computed anything.
        Sweep(-20, 80, 5);
        calls.clear();
        configuration.ResultTemperatureUnits = c.units;
        EXPECT_EQ(ErrorMessageOf([&] { Sweep(c.min, c.max, c.step); }), c.message);
        EXPECT_EQ(thermistor.ResultTable.Count, 0) << c.message;
        EXPECT_TRUE(calls.empty()) << c.message;
        // The filling sweep of the next case runs before that case sets its units, so they are put
        // back here.
        configuration.ResultTemperatureUnits = C;
    }
}

TEST_F(SweepFixture, TheRowLimitStillAllowsTwoMillionRows) {
    configuration.TempratureMin = 0;
    configuration.TempratureMax = 1999999;
    configuration.TemperatureSteps = 1;
    // Asks only for the count, 1999999 / 1 + 1 = 2000000, which is exactly the limit. The sweep
    // that really runs below is half as long.
    EXPECT_EQ(thermistor.SweepRowCount(), 2000000);
    Sweep(0, 999999, 1);
    EXPECT_EQ(thermistor.ResultTable.Count, 1000000);
    EXPECT_DOUBLE_EQ(thermistor.ResultTable.GetTemperature(999999), 999999);
}

TEST_F(SweepFixture, AStopRequestEndsTheSweepKeepingTheRowsBefore) {
    TStopToken token;
    TStopScope scope(&token);
    code = [&](long double tk) {
        // The request comes while the row at 10 is being computed. That row is still finished and
        // stored, and the check before the row at 11 ends the sweep, which leaves the rows 0 to
        // 10, 11 in all.
        if (tk >= 10)
            token.RequestStop();
        return 1;
    };
    EXPECT_EQ(ErrorMessageOf([&] { Sweep(0, 100, 1); }), "The sweep was cancelled");
    EXPECT_EQ(thermistor.ResultTable.Count, 11) << "checked before every row";
}

TEST_F(SweepFixture, TheTimeLimitEndsTheSweep) {
    TStopToken token;
    token.SetTimeLimit(1e-9);
    // Gives the tiny limit time to run out before the sweep starts, so that no row at all is
    // expected.
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    TStopScope scope(&token);
    EXPECT_EQ(ErrorMessageOf([&] { Sweep(0, 100, 1); }),
              msg::FormatTimeLimitExceeded("sweep", 1e-9));
    EXPECT_EQ(thermistor.ResultTable.Count, 0);
}

TEST_F(SweepFixture, ZeroStepFailsBeforeAnyRow) {
    Sweep(-20, 80, 5);
    configuration.TemperatureSteps = 0;
    // The inner catch checks the message and throws again, so the outer macro can check the type
    // of the exception as well.
    EXPECT_THROW(
        {
            try {
                thermistor.BuildCodeTable();
            } catch (const Error& e) {
                EXPECT_EQ(e.message(), "Step must not be 0");
                throw;
            }
        },
        Error);
    EXPECT_EQ(thermistor.ResultTable.Count, 0);
    // With equal ends and a zero step the row count would be 0 / 0. The answer must be the same
    // error, not a table with one row.
    configuration.TempratureMax = configuration.TempratureMin;
    try {
        thermistor.BuildCodeTable();
        FAIL();
    } catch (const Error& e) {
        EXPECT_EQ(e.message(), "Step must not be 0");
    }
}

TEST_F(SweepFixture, CodesAreClampedStrictlyAndNotRounded) {
    const long double codes[] = {-3, 300, 255.4L, 254.6L, 0, 255};
    int i = 0;
    // Relies on code being called once for each row and in row order. The range 0 to 5 by 1 has
    // exactly the six rows that codes has entries for, and a further call would read past the
    // array.
    code = [&](long double) { return codes[i++]; };
    Sweep(0, 5, 1);  // unsigned 8-bit ADC by default
    // 255.4 is cut to 255 because it exceeds the maximum, while 254.6 stays as it is, which shows
    // that codes are not rounded to whole numbers. The limits 0 and 255 pass unchanged.
    const double expected[] = {0, 255, 255, 254.6, 0, 255};
    for (int row = 0; row < 6; ++row)
        EXPECT_DOUBLE_EQ(thermistor.ResultTable.GetValue(row), expected[row]);
}

TEST_F(SweepFixture, FahrenheitRowsAreComputedInCelsius) {
    configuration.ResultTemperatureUnits = TTemperatureUnitsEnum::mFahrenheit;
    code = [](long double) { return 1; };
    // The rows are 32, 122 and 212 F. The code function must see them as 0, 50 and 100 C, while
    // the table keeps the temperature in the configured unit, hence 122 in row 1.
    Sweep(32, 212, 90);
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_NEAR(static_cast<double>(calls[0]), 0, 1e-12);
    EXPECT_NEAR(static_cast<double>(calls[1]), 50, 1e-12);
    EXPECT_NEAR(static_cast<double>(calls[2]), 100, 1e-12);
    EXPECT_DOUBLE_EQ(thermistor.ResultTable.GetTemperature(1), 122);
}

TEST_F(SweepFixture, ProgressPositions) {
    Sweep(-20, 80, 5);
    ASSERT_EQ(progress.size(), 21u);
    // For 21 rows the position at row i is 100 - round((21 - i) * 100 / 21). Row 0 gives 0, row 1
    // gives 100 - round(95.24) = 5, and row 20 gives 100 - round(4.76) = 95, so 100 itself is not
    // reported by the rows.
    EXPECT_EQ(progress[0], 0);
    EXPECT_EQ(progress[1], 5);
    EXPECT_EQ(progress[20], 95);
    Sweep(0, 7, 1);  // n = 8: 100 - round(12.5) = 88 after the last row (ties to even)
    EXPECT_EQ(progress.back(), 88);
}

// Every position the rows reach, once and in order, for counts of rows that round in every way.
TEST_F(SweepFixture, ProgressReportsEveryPositionReached) {
    for (const int n : {1, 2, 3, 7, 8, 99, 100, 101, 199, 200, 201, 333, 1000, 4097}) {
        std::vector<int> expected;
        for (long long i = 0; i < n; ++i) {
            const int position = 100 - static_cast<int>(std::nearbyint((n - i) * 100.0 / n));
            // Neighbouring rows with the same position count once. With 200 rows, row 1 gives 199
            // * 100 / 200 = 99.5, which rounds to the even 100 and so to position 0 again; row 2
            // is the first to give 1.
            if (expected.empty() || expected.back() != position)
                expected.push_back(position);
        }
        progress.clear();
        Sweep(0, n - 1, 1);
        EXPECT_EQ(progress, expected) << n << " rows";
    }
}

TEST_F(SweepFixture, ErrorAtARowKeepsTheRowsBefore) {
    code = [](long double tk) -> long double {
        if (tk > 0)
            throw Error("Can't calculate formula, please check it correctness");
        return 10;
    };
    EXPECT_THROW(Sweep(-20, 80, 5), Error);
    // The rows at -20, -15, -10, -5 and 0 succeed; the one at 5 is the first above 0 and throws.
    EXPECT_EQ(thermistor.ResultTable.Count, 5);
}

/// Everything a sweep leaves: the rows bit for bit, the extremes, progress and the error.
struct SweepOutcome {
    std::vector<double> temperatures, codes;
    long double maxValue = 0, minTemperature = 0, maxTemperature = 0;
    std::vector<int> progress;
    std::string error;

    // The row vectors are compared as bytes, so 0 and -0 count as different. The check for empty
    // vectors keeps memcmp from getting a null pointer. The extremes are compared by value,
    // because a long double may contain padding bytes with arbitrary content.
    bool operator==(const SweepOutcome& other) const {
        const auto same = [](const std::vector<double>& a, const std::vector<double>& b) {
            return a.size() == b.size() &&
                   (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0);
        };
        return same(temperatures, other.temperatures) && same(codes, other.codes) &&
               maxValue == other.maxValue && minTemperature == other.minTemperature &&
               maxTemperature == other.maxTemperature && progress == other.progress &&
               error == other.error;
    }
};

// Runs one sweep and copies what it left. An Error becomes text and the table is read either way,
// so the rows before a failure are part of the outcome. Other exceptions pass through to the test.
SweepOutcome SweepOf(TThermistor& thermistor) {
    SweepOutcome outcome;
    try {
        thermistor.BuildCodeTable([&](int p) { outcome.progress.push_back(p); });
    } catch (const Error& error) {
        outcome.error = error.message();
    }
    const TTableData& table = thermistor.ResultTable;
    for (int i = 0; i < table.Count; ++i) {
        outcome.temperatures.push_back(table.GetTemperature(i));
        outcome.codes.push_back(table.GetValue(i));
    }
    outcome.maxValue = table.MaxValue;
    outcome.minTemperature = table.MinTemperature;
    outcome.maxTemperature = table.MaxTemperature;
    return outcome;
}

// The sweep solves the resistances of a block of rows first: row for row it must give
// what CalcRow gives (clamped to the ADC range), and fail where CalcRow fails.
TEST_F(SweepFixture, TheSweepGivesCalcRowsRowsAndItsFailure) {
    const auto failsAbove = [](long double limit) {
        return [limit](long double tk) -> long double {
            if (tk > limit)
                throw Error("Can't calculate formula, please check it correctness");
            return tk * 3 - 100;  // clamped below 0 at first
        };
    };
    // The limit 1000 lies above the whole range, so the sweep completes and its codes run from
    // -250, clamped to 0, up to 110. With the limit 20 the first failing temperature is 20.125,
    // row 561, so the 561 rows before it must remain. All of those have negative raw codes, so the
    // unlimited sweep is the one that compares codes other than 0.
    for (const long double limit : {1000.0L, 20.0L}) {
        code = failsAbove(limit);
        configuration.TempratureMin = -50;
        configuration.TempratureMax = 70;
        configuration.TemperatureSteps = 0.125L;  // 961 rows, several blocks
        const SweepOutcome swept = SweepOf(thermistor);
        EXPECT_EQ(swept.error.empty(), limit > 70);
        TThermistor rowByRow(configuration, thermistor.CodeFunction, measured);
        std::string error;
        // Calls CalcRow in row order and stops at the first message other than kNoError, as the
        // sweep must stop at its first failing row.
        for (int i = 0; i < 961 && error.empty(); ++i)
            if (const std::string message = ErrorMessageOf([&] { rowByRow.CalcRow(i); });
                message != quenlox::testing::kNoError)
                error = message;
        EXPECT_EQ(swept.error, error);
        const TTableData& rows = rowByRow.ResultTable;
        const TADCCodeRange range =
            ADCCodeRange(configuration.ADCSigned(), configuration.ADCBits());
        ASSERT_EQ(swept.codes.size(), static_cast<std::size_t>(rows.Count)) << limit;
        for (int i = 0; i < rows.Count; ++i) {
            EXPECT_EQ(swept.temperatures[static_cast<std::size_t>(i)], rows.GetTemperature(i));
            // CalcRow stores the raw code, so the clamp is applied here before comparing. The
            // values must be equal exactly, with no tolerance.
            EXPECT_EQ(swept.codes[static_cast<std::size_t>(i)],
                      std::clamp(rows.GetValue(i), static_cast<double>(range.NADCMin),
                                 static_cast<double>(range.NADCMax)))
                << i;
        }
    }
}

// One formula with the range to sweep. The flag fails says whether the sweep must end in an error;
// the CodesAt test does not use it, since there only agreement between the two routes matters.
struct EvaluatorSweepCase {
    std::vector<std::string> lines;
    long double min, max, step;
    TTemperatureUnitsEnum units;
    bool fails;
};

// GoogleTest finds this function through the namespace of the argument and uses it to describe a
// case in its output. Without it the struct would be shown as raw bytes.
void PrintTo(const EvaluatorSweepCase& c, std::ostream* os) {
    *os << c.lines[0] << " from " << static_cast<double>(c.min) << " by "
        << static_cast<double>(c.step);
}

class EvaluatorSweep : public ::testing::TestWithParam<EvaluatorSweepCase> {};

// The sweep on the formula evaluator's step program against the same sweep on the tree.
TEST_P(EvaluatorSweep, TheSweepOnTheStepProgramMatchesTheSweepOnTheTree) {
    const EvaluatorSweepCase& c = GetParam();
    TThermistorConfiguration configuration;
    configuration.SetCoefficientValue(0, 1.009249522e-3L);
    configuration.SetCoefficientValue(1, 2.378405444e-4L);
    configuration.SetCoefficientValue(2, 2.019202697e-7L);
    configuration.SetADCResolution(4);  // 10 bits
    configuration.TempratureMin = c.min;
    configuration.TempratureMax = c.max;
    configuration.TemperatureSteps = c.step;
    configuration.ResultTemperatureUnits = c.units;
    TTableData measured(100);
    TFormulaEvaluator evaluator(configuration);
    evaluator.SetFormulaLines(c.lines);
    TFormulaEvaluator treeOnly(configuration);
    script::TRunOptions options;
    // Turns the step program off for this evaluator only, so the same formula lines are run on the
    // tree and give the reference result.
    options.UseRegisterProgram = false;
    treeOnly.SetRunOptions(options);
    treeOnly.SetFormulaLines(c.lines);
    TThermistor steps(configuration, evaluator.AsCodeFunction(), measured);
    TThermistor tree(configuration, treeOnly.AsCodeFunction(), measured);

    const SweepOutcome expected = SweepOf(tree);
    // Checks the reference against the table of cases first. Otherwise two sweeps that fail in the
    // same unexpected way would still compare as equal.
    EXPECT_EQ(expected.error.empty(), !c.fails) << expected.error;
    EXPECT_TRUE(SweepOf(steps) == expected);
    // Once more with the evaluator already prepared by the sweep before.
    EXPECT_TRUE(SweepOf(steps) == expected);
}

/// The codes CodeAt gives one by one from the first temperature until one fails, and the
/// message of its error.
std::pair<std::vector<long double>, std::string> CodesOneByOne(
    TThermistor& thermistor, const std::vector<long double>& temperatures) {
    std::vector<long double> codes;
    const std::string message = ErrorMessageOf([&] {
        // A code is appended only after CodeAt has returned, so when it throws, the vector holds
        // exactly the codes of the temperatures before the failing one.
        for (const long double t : temperatures) codes.push_back(thermistor.CodeAt(t));
    });
    return {codes, message};
}

// The sweep's temperatures downwards, so that a failure comes after good ones: CodesAt
// gives what CodeAt gives one by one, bit for bit, up to the same error.
TEST_P(EvaluatorSweep, CodesAtGivesTheCodesOfCodeAt) {
    const EvaluatorSweepCase& c = GetParam();
    for (const bool ptc : {false, true}) {
        TThermistorConfiguration configuration;
        configuration.SetCoefficientValue(0, 1.009249522e-3L);
        configuration.SetCoefficientValue(1, ptc ? -2.378405444e-4L : 2.378405444e-4L);
        configuration.SetCoefficientValue(2, 2.019202697e-7L);
        configuration.ThermistorType = ptc ? TThermistorType::ttPTC : TThermistorType::ttNTC;
        configuration.SetADCResolution(4);
        configuration.ResultTemperatureUnits = c.units;
        TTableData measured(100);
        TFormulaEvaluator evaluator(configuration);
        evaluator.SetFormulaLines(c.lines);
        TThermistor single(configuration, evaluator.AsCodeFunction(), measured);
        TThermistor blocks(configuration, evaluator.AsCodeFunction(), measured);
        std::vector<long double> temperatures;
        // Repeated subtraction may drift a little for a step such as 0.1, and the last value may
        // miss min. That does no harm, since both routes get the same vector.
        for (long double t = c.max; t >= c.min; t -= c.step) temperatures.push_back(t);

        const auto [expected, error] = CodesOneByOne(single, temperatures);
        // Filled with -1 so that an entry CodesAt did not write is likely to show up in the
        // comparison.
        std::vector<long double> codes(temperatures.size(), -1);
        const std::string message = ErrorMessageOf(
            [&] { blocks.CodesAt(temperatures.data(), codes.data(), temperatures.size()); });
        EXPECT_EQ(message, error) << (ptc ? "PTC" : "NTC");
        // Drops the entries from the failing temperature on, so nothing is required of what
        // CodesAt leaves there. Without an error the size stays the same and every code is
        // compared.
        codes.resize(expected.size());
        EXPECT_EQ(codes, expected) << (ptc ? "PTC" : "NTC");
    }
}

// Each case runs through both parameterised tests. The failing rows can be worked out: Tk reaches
// 10 at row 60 / 0.125 = 480. With 5E306 the row at -14.125 gives 1.794E308, which still fits a
// double, and row 288 at -14 gives 1.8E308, which does not. From -283.15 by 0.5, absolute zero is
// row 20. The IF case changes its branch after the row at 0.
INSTANTIATE_TEST_SUITE_P(
    Sweep, EvaluatorSweep,
    ::testing::Values(
        EvaluatorSweepCase{kStartFormulaLines, -50, 50, 0.1L, TTemperatureUnitsEnum::mCelsius,
                           false},
        EvaluatorSweepCase{kStartFormulaLines, -40, 120, 0.5L, TTemperatureUnitsEnum::mFahrenheit,
                           false},
        // Codes above and below the ADC range are clamped.
        EvaluatorSweepCase{
            {"Nadc = Rt / 50 - 100"}, -50, 50, 0.25L, TTemperatureUnitsEnum::mCelsius, false},
        // Division by zero at 10 °C, in the third block of rows.
        EvaluatorSweepCase{
            {"Nadc = Rt / (Tk - 10)"}, -50, 50, 0.125L, TTemperatureUnitsEnum::mCelsius, true},
        EvaluatorSweepCase{{"k = 1 / (Tk - 10)", "Nadc = 1 / k + Rt / 100"},
                           -50,
                           50,
                           0.125L,
                           TTemperatureUnitsEnum::mCelsius,
                           true},
        // Beyond the double range from some row on.
        EvaluatorSweepCase{
            {"Nadc = (Tk + 50) * 5E306"}, -50, 50, 0.125L, TTemperatureUnitsEnum::mCelsius, true},
        // No resistance at 0 K, in the middle of the first block.
        EvaluatorSweepCase{kStartFormulaLines, -283.15L, 0, 0.5L, TTemperatureUnitsEnum::mCelsius,
                           true},
        EvaluatorSweepCase{{"IF Tk > 0 THEN", "Nadc = Rt / 10", "ELSE", "Nadc = Rt / 20", "END IF"},
                           -30,
                           30,
                           0.5L,
                           TTemperatureUnitsEnum::mCelsius,
                           false}));

// The forms other than Steinhart-Hart's give their resistance row by row; the formula sees
// A, B and C as 0.
TEST(CharacteristicSweep, EveryFormGivesTheFormulaItsResistance) {
    const std::vector<std::pair<const char*, std::shared_ptr<const TCharacteristic>>> forms = {
        {"Pt100", std::make_shared<const TCallendarVanDusen>(100)},
        {"KTY81-210", std::make_shared<const TSiliconPtc>(2000, 7.874e-3L, 1.874e-5L)},
        {"R-T table", std::make_shared<const TRtTable>(
                          std::vector<TRtTablePoint>{{-40, 332094}, {0, 32554}, {100, 677.3L}},
                          TTemperatureUnitsEnum::mCelsius)},
    };
    for (const auto& [name, characteristic] : forms) {
        TThermistorConfiguration configuration;
        // Set on purpose although these forms do not use it: if it reached the formula, the factor
        // 1E9 would add about 1009250 to each code, far above the 16-bit range, and the comparison
        // with ResistanceAt would fail.
        configuration.SetCoefficientValue(0, 1.009249522e-3L);
        configuration.SetCharacteristic(characteristic);
        configuration.SetADCResolution(10);  // 16 bits
        configuration.TempratureMin = -40;
        configuration.TempratureMax = 100;
        configuration.TemperatureSteps = 0.125L;  // 1121 rows, several blocks
        TTableData measured(100);
        TFormulaEvaluator evaluator(configuration);
        // Dividing by 10 keeps the largest resistance, 332094 at -40 C in the R-T table, at
        // 33209.4 and so inside the 16-bit range. Clamping therefore cannot hide a wrong value.
        evaluator.SetFormulaLines({"Nadc = Rt / 10 + (A + B + C) * 1E9"});
        TFormulaEvaluator treeOnly(configuration);
        script::TRunOptions options;
        options.UseRegisterProgram = false;
        treeOnly.SetRunOptions(options);
        treeOnly.SetFormulaLines({"Nadc = Rt / 10 + (A + B + C) * 1E9"});
        TThermistor steps(configuration, evaluator.AsCodeFunction(), measured);
        TThermistor tree(configuration, treeOnly.AsCodeFunction(), measured);

        const SweepOutcome expected = SweepOf(tree);
        ASSERT_EQ(expected.error, "") << name;
        ASSERT_EQ(expected.codes.size(), 1121u) << name;
        // Samples every 37th row, that is every 4.625 degrees. Multiples of 0.125 are exact in
        // binary, so the temperature read back from the table is the very one the sweep used, and
        // exact equality can be asked for.
        for (std::size_t i = 0; i < expected.codes.size(); i += 37)
            EXPECT_EQ(
                expected.codes[i],
                static_cast<double>(characteristic->ResistanceAt(expected.temperatures[i]) / 10.0L))
                << name << " at " << expected.temperatures[i];
        EXPECT_TRUE(SweepOf(steps) == expected) << name;
    }
}

TEST(CharacteristicSweep, AnRtTableRefusesASweepBeyondItsEndsBeforeAnyRow) {
    TThermistorConfiguration configuration;
    configuration.SetCharacteristic(std::make_shared<const TRtTable>(
        std::vector<TRtTablePoint>{{-40, 332094}, {0, 32554}, {25, 10000}, {100, 677.3L}},
        TTemperatureUnitsEnum::mCelsius));
    configuration.SetADCResolution(10);  // 16 bits
    TTableData measured(100);
    int calls = 0;
    TThermistor thermistor(
        configuration,
        [&](long double Rt, long double) {
            ++calls;
            return Rt / 1000;
        },
        measured);
    const std::string notExtrapolated = ": the table is used as given, not extrapolated";
    const struct {
        long double min, max, step;
        TTemperatureUnitsEnum units;
        std::string error;
    } cases[] = {
        {-40, 100, 5, TTemperatureUnitsEnum::mCelsius, ""},
        {100, -40, -5, TTemperatureUnitsEnum::mCelsius, ""},
        {-40, 212, 4, TTemperatureUnitsEnum::mFahrenheit, ""},
        {-45, 100, 5, TTemperatureUnitsEnum::mCelsius,
         "The temperature -45 C lies below the R-T table, which starts at -40 C" + notExtrapolated},
        {-40, 101, 5, TTemperatureUnitsEnum::mCelsius,
         "The temperature 105 C lies above the R-T table, which ends at 100 C" + notExtrapolated},
        {105, -40, -5, TTemperatureUnitsEnum::mCelsius,
         "The temperature 105 C lies above the R-T table, which ends at 100 C" + notExtrapolated},
        {-40, 213, 1, TTemperatureUnitsEnum::mFahrenheit,
         "The temperature 213 F lies above the R-T table, which ends at 212 F" + notExtrapolated},
    };
    for (const auto& c : cases) {
        configuration.TempratureMin = c.min;
        configuration.TempratureMax = c.max;
        configuration.TemperatureSteps = c.step;
        configuration.ResultTemperatureUnits = c.units;
        // The counter is shared by all cases through the lambda, so it starts again at 0 for each
        // one.
        calls = 0;
        EXPECT_EQ(ErrorMessageOf([&] { thermistor.BuildCodeTable(); }),
                  c.error.empty() ? quenlox::testing::kNoError : c.error)
            << static_cast<double>(c.min) << " to " << static_cast<double>(c.max);
        if (c.error.empty()) {
            // The table's own resistances at its ends.
            const double low = static_cast<double>(332094 / 1000.0L);
            const double high = static_cast<double>(677.3 / 1000.0L);
            const TTableData& table = thermistor.ResultTable;
            EXPECT_EQ(table.GetValue(0), (c.step > 0 ? low : high));
            EXPECT_EQ(table.GetValue(table.Count - 1), (c.step > 0 ? high : low));
        } else {
            EXPECT_EQ(calls, 0);
            // The accepted cases come first and fill the table of this same thermistor, so a count
            // of 0 in the first refused case shows that the refusal cleared the earlier rows.
            EXPECT_EQ(thermistor.ResultTable.Count, 0);
        }
    }
}

}  // namespace
}  // namespace quenlox
