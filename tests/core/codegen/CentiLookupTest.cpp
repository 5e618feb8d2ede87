/*
 * Checks when a generated C header may offer a lookup in whole hundredths of a degree. Each case
 * builds a configuration and a matching table, expands three placeholders through ExpandCHeader
 * and compares the text; a refused case yields 0 with the reason in a comment and leaves the other
 * two placeholders empty.
 */
#include "codegen/CentiLookup.h"

#include <gtest/gtest.h>

#include "codegen/Templates.h"

namespace quenlox {
namespace {

TEST(CentiLookup, WholeHundredthsWithinInt16) {
    struct Case {
        long double min;
        long double step;
        int rows;
        const char* expected;  ///< %CENTI_LOOKUP%|%TEMP_MIN_CENTI%|%TEMP_STEP_CENTI%
    };
    // The limit applies to the rows reached, not only to the minimum. From -327.67 in steps of
    // 0.01, row 65535 lands on 327.67 and fits, while one more row gives 327.68. Forty rows of 10
    // from 0 end at 390.
    const Case cases[] = {
        {-40, 1, 166, "1|-4000|100"},
        {-20, 0.1L, 1001, "1|-2000|10"},
        {2.35L, -0.05L, 10, "1|235|-5"},
        {-327.67L, 0.01L, 65535, "1|-32767|1"},
        {-20, 1.0L / 3, 301,
         "0 /* no integer lookup: the step 0.333333333333333 is not a whole number of "
         "hundredths */||"},
        {-2.555L, 1, 10,
         "0 /* no integer lookup: the minimum -2.555 is not a whole number of hundredths */||"},
        {0, 10, 40,
         "0 /* no integer lookup: the table reaches 390, beyond the +/-327.67 that int16_t "
         "hundredths hold */||"},
        {-400, 10, 2,
         "0 /* no integer lookup: the table reaches -400, beyond the +/-327.67 that int16_t "
         "hundredths hold */||"},
        {-327.67L, 0.01L, 65536,
         "0 /* no integer lookup: the table reaches 327.68, beyond the +/-327.67 that int16_t "
         "hundredths hold */||"},
    };
    for (const Case& c : cases) {
        TThermistorConfiguration configuration;
        configuration.TempratureMin = c.min;
        configuration.TemperatureSteps = c.step;
        TTableData table(0);
        for (int i = 0; i < c.rows; ++i) table.Add(static_cast<double>(c.min + c.step * i), 100);
        EXPECT_EQ(ExpandCHeader(NormalizeLines("%CENTI_LOOKUP%|%TEMP_MIN_CENTI%|%TEMP_STEP_CENTI%"),
                                configuration, table, "0000000000000000"),
                  std::string(c.expected) + "\r\n")
            << static_cast<double>(c.min) << " " << static_cast<double>(c.step);
    }
}

TEST(CentiLookup, LiteralValueIsTheGeneratedText) {
    // The value is the one read back from 15 significant digits, so a third differs from the
    // double nearest to 1/3 and the comparison must be exact.
    EXPECT_EQ(GeneratedTemperatureValue(1.0L / 3), 0.333333333333333);
    EXPECT_EQ(GeneratedTemperatureValue(-2.5L), -2.5);
    EXPECT_EQ(GeneratedTemperatureValue(1e-5L), 1e-5);
}

}  // namespace
}  // namespace quenlox
