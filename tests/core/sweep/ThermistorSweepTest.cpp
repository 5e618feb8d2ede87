/*
 * Drives BuildCodeTable over small temperature ranges and checks the rows, clamped codes, progress
 * reports and errors that come out. The fixture puts its own CodeFunction into the thermistor,
 * which records each temperature it is asked for and returns the result of a replaceable function.
 * A test sets that function first and then calls Sweep, which writes the range into the shared
 * configuration and builds the table. The recorded temperatures and progress values pile up over
 * several sweeps within one test.
 */
#include <gtest/gtest.h>

#include <functional>
#include <tuple>
#include <vector>

#include "model/Configuration.h"
#include "model/TableData.h"
#include "model/Thermistor.h"
#include "util/Error.h"

namespace quenlox {
namespace {

/// A thermistor whose code is a function of the Celsius temperature alone, so that the
/// rows show exactly what the sweep did with the codes.
class SweepFixture : public ::testing::Test {
  protected:
    // The lambda looks up code at each call, so a test can replace it after construction. Sweep
    // changes configuration after thermistor was built from it, so the tests rely on thermistor
    // reading this same object.
    SweepFixture() : thermistor(configuration, {}, measured) {
        configuration.SetCoefficientValue(0, 1.009249522e-3L);
        configuration.SetCoefficientValue(1, 2.378405444e-4L);
        configuration.SetCoefficientValue(2, 2.019202697e-7L);
        thermistor.CodeFunction = [this](long double, long double tk) {
            calls.push_back(tk);
            return code(tk);
        };
    }
    // Neither calls nor progress is cleared here; a test that sweeps twice must clear them or look
    // only at the end.
    void Sweep(long double min, long double max, long double step) {
        configuration.TempratureMin = min;
        configuration.TempratureMax = max;
        configuration.TemperatureSteps = step;
        thermistor.BuildCodeTable([this](int p) { progress.push_back(p); });
    }

    // configuration and measured must be declared before thermistor, because members are built in
    // this order and the thermistor's constructor receives both.
    TThermistorConfiguration configuration;
    TTableData measured{100};
    TThermistor thermistor;
    std::function<long double(long double)> code = [](long double tk) { return tk + 100; };
    std::vector<long double> calls;
    std::vector<int> progress;
};

struct RowCountCase {
    long double min, max, step;
    int rows;
    double last;
};

// The expected counts follow ceil((max - min) / step) + 1, so the last row may pass the maximum:
// from -20 to 80 by 7 is 14.3 steps, rounded up to 15, giving 16 rows that end at 85. From 10 to 8
// by 5 is -0.4 steps, rounded up to 0, so the starting row remains.
TEST_F(SweepFixture, RowCountsAndLastTemperature) {
    const RowCountCase cases[] = {
        {-20, 80, 5, 21, 80},   {-20, 80, 7, 16, 85},          {10, 8, 5, 1, 10},
        {80, -20, -5, 21, -20}, {-50, 50, 0.001L, 100001, 50}, {0, 1, 0.1L, 11, 1},
        {-20, 80, 3, 35, 82},
    };
    for (const auto& c : cases) {
        Sweep(c.min, c.max, c.step);
        ASSERT_EQ(thermistor.ResultTable.Count, c.rows) << c.min << " " << c.max << " " << c.step;
        EXPECT_NEAR(thermistor.ResultTable.GetTemperature(c.rows - 1), c.last, 1e-9);
    }
}

// Here the step leads away from the maximum by whole steps, which gives an empty table and no call
// of the code function, not an error.
TEST_F(SweepFixture, EmptyRangesComputeNothing) {
    for (const auto& [min, max, step] :
         {std::tuple{80.0L, -20.0L, 5.0L}, std::tuple{-20.0L, 80.0L, -5.0L}}) {
        calls.clear();
        Sweep(min, max, step);
        EXPECT_EQ(thermistor.ResultTable.Count, 0);
        EXPECT_TRUE(calls.empty());
    }
}

TEST_F(SweepFixture, ZeroStepFailsBeforeAnyRow) {
    // Fills the table first, so that the zero count after the failure proves that the old rows are
    // dropped.
    Sweep(-20, 80, 5);
    configuration.TemperatureSteps = 0;
    EXPECT_THROW(
        {
            try {
                thermistor.BuildCodeTable();
            } catch (const Error& e) {
                EXPECT_EQ(e.message(), "Floating point division by zero");
                // Rethrown so that EXPECT_THROW still sees the exception once its message has been
                // checked.
                throw;
            }
        },
        Error);
    EXPECT_EQ(thermistor.ResultTable.Count, 0);
    // With equal limits the step count becomes 0 / 0 instead of 100 / 0, which is reported with a
    // different message.
    configuration.TempratureMax = configuration.TempratureMin;
    try {
        thermistor.BuildCodeTable();
        FAIL();
    } catch (const Error& e) {
        EXPECT_EQ(e.message(), "Invalid floating point operation");
    }
}

TEST_F(SweepFixture, CodesAreClampedStrictlyAndNotRounded) {
    const long double codes[] = {-3, 300, 255.4L, 254.6L, 0, 255};
    int i = 0;
    // Each row takes the next code, so this relies on one call per row, in row order; a further
    // call would read past the array. The limits are 0 and 255: 255.4 is cut to 255, while 254.6
    // stays as it is.
    code = [&](long double) { return codes[i++]; };
    Sweep(0, 5, 1);  // unsigned 8-bit ADC by default
    const double expected[] = {0, 255, 255, 254.6, 0, 255};
    for (int row = 0; row < 6; ++row)
        EXPECT_DOUBLE_EQ(thermistor.ResultTable.GetValue(row), expected[row]);
}

// The range is given in Fahrenheit: 32, 122 and 212 reach the code function as 0, 50 and 100,
// while the table keeps the Fahrenheit figures.
TEST_F(SweepFixture, FahrenheitRowsAreComputedInCelsius) {
    configuration.ResultTemperatureUnits = TTemperatureUnitsEnum::mFahrenheit;
    code = [](long double) { return 1; };
    Sweep(32, 212, 90);
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_NEAR(static_cast<double>(calls[0]), 0, 1e-12);
    EXPECT_NEAR(static_cast<double>(calls[1]), 50, 1e-12);
    EXPECT_NEAR(static_cast<double>(calls[2]), 100, 1e-12);
    EXPECT_DOUBLE_EQ(thermistor.ResultTable.GetTemperature(1), 122);
}

// The expected values fit 100 - round(100 * (n - i) / n) for row i of n. With 21 rows the last is
// 100 - round(4.76) = 95, so the reports end short of 100.
TEST_F(SweepFixture, ProgressPositions) {
    Sweep(-20, 80, 5);
    ASSERT_EQ(progress.size(), 21u);
    EXPECT_EQ(progress[0], 0);
    EXPECT_EQ(progress[1], 5);
    EXPECT_EQ(progress[20], 95);
    Sweep(0, 7, 1);  // n = 8: 100 - round(12.5) = 88 after the last row (ties to even)
    EXPECT_EQ(progress.back(), 88);
}

// The codes for -20, -15, -10, -5 and 0 succeed and the one for 5 throws. The error passes through
// BuildCodeTable, and the five finished rows stay readable.
TEST_F(SweepFixture, ErrorAtARowKeepsTheRowsBefore) {
    code = [](long double tk) -> long double {
        if (tk > 0)
            throw Error("Can't calculate formula, please check it correctness");
        return 10;
    };
    EXPECT_THROW(Sweep(-20, 80, 5), Error);
    EXPECT_EQ(thermistor.ResultTable.Count, 5);
}

}  // namespace
}  // namespace quenlox
