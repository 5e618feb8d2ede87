/*
 * Exercises the choice of an element type for generated table codes, first from the two ends of a
 * temperature sweep and then from a finished table. The fixture replaces the thermistor's formula
 * with a lambda set by each test, so CheckRangeExecute sees exactly the codes the test wants and
 * writes its results to the labels and to the shared configuration. The MendElementType tests need
 * no thermistor: they pass a table and a preset type and look at whether the type stays, changes
 * or an Error is raised.
 */
#include "codegen/RangeCheck.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "util/Error.h"

namespace quenlox {
namespace {

/// Codes by Celsius temperature; the range check evaluates at the two sweep limits.
class RangeFixture : public ::testing::Test {
  protected:
    RangeFixture() : thermistor(configuration, {}, measured) {
        configuration.SetCoefficientValue(0, 1.009249522e-3L);
        configuration.SetCoefficientValue(1, 2.378405444e-4L);
        configuration.SetCoefficientValue(2, 2.019202697e-7L);
        // Looks up code on each call, so a test can swap the formula between two checks. A test
        // must set it first, because calling an empty std::function throws.
        thermistor.CodeFunction = [this](long double, long double tk) { return code(tk); };
    }
    TThermistorConfiguration configuration;
    TTableData measured{100};
    TThermistor thermistor;
    std::function<long double(long double)> code;
    TRangeLabels labels;
};

TEST_F(RangeFixture, InsideTheRangeNoWarning) {
    code = [](long double tk) { return 200 - tk; };  // 220 at -20, 120 at 80
    CheckRangeExecute(thermistor, labels);
    EXPECT_EQ(labels.NadcMinText, "Nadc Min = 120");
    EXPECT_EQ(labels.NadcMaxText, "Nadc Max = 220");
    EXPECT_EQ(labels.ADCMinText, "NADCMin: 0");
    EXPECT_EQ(labels.ADCMaxText, "NADCMax: 255");
    EXPECT_FALSE(labels.NadcMinRed || labels.NadcMaxRed || labels.WarningRed);
    EXPECT_EQ(labels.WarningText, std::string(27, ' '));
    // 220 is above a signed byte's 127 but within 0..255.
    EXPECT_EQ(configuration.ElementType, TCType::ctByte);
}

TEST_F(RangeFixture, OutsideTheRangeWarnsAndRoundsToEven) {
    code = [](long double tk) { return tk < 0 ? -0.5L : 256.5L; };
    CheckRangeExecute(thermistor, labels);
    // The red mark goes by the unrounded code: -0.5 is below 0 although its label rounds to 0.
    EXPECT_TRUE(labels.NadcMinRed);
    EXPECT_TRUE(labels.NadcMaxRed);
    EXPECT_EQ(labels.WarningText,
              "Warning! Possible loss of accuracy. Possible ADC saturation. Check your formula.");
    EXPECT_EQ(labels.NadcMinText, "Nadc Min = 0");
    EXPECT_EQ(labels.NadcMaxText, "Nadc Max = 256");
    EXPECT_EQ(configuration.ElementType, TCType::ctInt);
}

TEST_F(RangeFixture, UnrepresentableRangeKeepsTypeButShowsLabels) {
    // -1 rules out unsigned types and 3e9 exceeds the signed 32-bit maximum of 2147483647.
    code = [](long double tk) { return tk < 0 ? -1.0L : 3e9L; };
    configuration.ElementType = TCType::ctWord;
    try {
        CheckRangeExecute(thermistor, labels);
        FAIL();
    } catch (const Error& e) {
        EXPECT_EQ(e.message(), "We can not represent all values range.");
    }
    // The labels are filled before the error is raised, so the user still sees the offending
    // range.
    EXPECT_EQ(labels.NadcMaxText, "Nadc Max = 3000000000");
    EXPECT_EQ(configuration.ElementType, TCType::ctWord);
}

TEST_F(RangeFixture, FormulaErrorLeavesLabelsAndType) {
    // Gives 80 at -20 and 180 at 80, a range that selects ctByte.
    code = [](long double tk) { return 100 + tk; };
    CheckRangeExecute(thermistor, labels);
    const TRangeLabels before = labels;
    code = [](long double) -> long double { throw Error("boom"); };
    EXPECT_THROW(CheckRangeExecute(thermistor, labels), Error);
    // Unlike an unrepresentable range, a failing formula stops the check before this label is
    // rewritten.
    EXPECT_EQ(labels.NadcMinText, before.NadcMinText);
    EXPECT_EQ(configuration.ElementType, TCType::ctByte);
}

TEST(MendElementType, PeakInTheMiddleWidensTheType) {
    TThermistorConfiguration configuration;
    TTableData table(0);
    const double codes[] = {10, 500, 1000, 500, 10};
    for (int i = 0; i < 5; ++i) table.Add(i, codes[i]);
    configuration.ElementType = TCType::ctChar;  // chosen from the ends 10..10
    MendElementType(table, configuration);
    EXPECT_EQ(configuration.ElementType, TCType::ctInt);
}

TEST(MendElementType, FittingTableKeepsTheChoice) {
    TThermistorConfiguration configuration;
    TTableData table(0);
    // Codes 1 to 5 would fit ctChar as well, but a type that holds every row is not chosen anew.
    for (int i = 0; i < 5; ++i) table.Add(i, 1 + i);
    configuration.ElementType = TCType::ctByte;
    MendElementType(table, configuration);
    EXPECT_EQ(configuration.ElementType, TCType::ctByte);
}

TEST(MendElementType, RoundedExtremesDecideAndUnroundableCodesRaiseWhereReached) {
    const double nan = std::nan("");
    struct Case {
        std::vector<double> codes;
        TCType expected;  // BYTE kept, or the type chosen from the extremes
        bool raises;
    };
    // Half-way codes round to even before the fit is judged: -0.5 becomes 0 and stays in BYTE,
    // while -0.6 becomes -1 and needs a signed type.
    const Case cases[] = {
        {{3, 254.5, 7}, TCType::ctByte, false},  // 254.5 rounds to 254
        {{3, 255.5, 7}, TCType::ctInt, false},   // 255.5 rounds to 256
        {{-0.5, 100, 255.4}, TCType::ctByte, false}, {{-0.6, 100}, TCType::ctChar, false},
        {{1, 2, nan, 300}, TCType::ctByte, true},   // every row before the NaN fits
        {{1, 300, nan, 2}, TCType::ctInt, false},   // the NaN comes after a row that does not
        {{1, 300, 1e19, 2}, TCType::ctByte, true},  // beyond 64 bits: no type holds it
    };
    for (const Case& c : cases) {
        TThermistorConfiguration configuration;
        TTableData table(0);
        for (std::size_t i = 0; i < c.codes.size(); ++i)
            table.Add(static_cast<double>(i), c.codes[i]);
        configuration.ElementType = TCType::ctByte;
        // A raising case ends here, so its expected type is not compared.
        if (c.raises) {
            EXPECT_THROW(MendElementType(table, configuration), Error) << c.codes[1];
            continue;
        }
        MendElementType(table, configuration);
        EXPECT_EQ(configuration.ElementType, c.expected) << c.codes[1];
    }
}

}  // namespace
}  // namespace quenlox
