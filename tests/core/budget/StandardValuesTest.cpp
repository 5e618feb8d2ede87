/*
 * Checks the E-series tables and the two helpers built on them, one listing the standard values
 * around a given value and one parsing a NAME=SERIES choice. Mantissas are three-digit integers
 * from 100 to below 1000, and the list scales them by powers of ten to reach one decade below and
 * one above the value.
 */
#include "budget/StandardValues.h"

#include <gtest/gtest.h>

#include "ErrorMessage.h"

namespace quenlox {
namespace {

using namespace quenlox::testing;

TEST(StandardValues, SeriesHoldTheTabulatedValues) {
    const std::vector<int> e96 = {
        100, 102, 105, 107, 110, 113, 115, 118, 121, 124, 127, 130, 133, 137, 140, 143,
        147, 150, 154, 158, 162, 165, 169, 174, 178, 182, 187, 191, 196, 200, 205, 210,
        215, 221, 226, 232, 237, 243, 249, 255, 261, 267, 274, 280, 287, 294, 301, 309,
        316, 324, 332, 340, 348, 357, 365, 374, 383, 392, 402, 412, 422, 432, 442, 453,
        464, 475, 487, 499, 511, 523, 536, 549, 562, 576, 590, 604, 619, 634, 649, 665,
        681, 698, 715, 732, 750, 768, 787, 806, 825, 845, 866, 887, 909, 931, 953, 976};
    EXPECT_EQ(StandardMantissas(TStandardSeries::ssE96), e96);
    EXPECT_EQ(StandardMantissas(TStandardSeries::ssE12),
              (std::vector<int>{100, 120, 150, 180, 220, 270, 330, 390, 470, 560, 680, 820}));
    // The series follows a table and not only the rounding rule: 100 * 10^(185/192) rounds to 919,
    // while the entry at 185 is 920.
    const std::vector<int> e192 = StandardMantissas(TStandardSeries::ssE192);
    ASSERT_EQ(e192.size(), 192u);
    EXPECT_EQ(e192[184], 909);
    EXPECT_EQ(e192[185], 920);
    EXPECT_EQ(e192[191], 988);
    const std::vector<int> e48 = StandardMantissas(TStandardSeries::ssE48);
    // E48 is every second value of E96, for example 105 at index 1 and at index 2.
    for (std::size_t i = 0; i < e48.size(); ++i) EXPECT_EQ(e48[i], e96[2 * i]);
}

TEST(StandardValues, ValuesLieWithinADecadeEitherSide) {
    const std::vector<long double> values = StandardValuesAround(TStandardSeries::ssE12, 4700);
    // Both ends count when they are standard values: 470 to 47000 spans two decades of 12, plus
    // one. For 0.5 the bounds 0.05 and 5 are not in E24, so the list starts at 0.051 and ends at
    // 4.7.
    ASSERT_EQ(values.size(), 25u);
    EXPECT_EQ(values.front(), 470);
    EXPECT_EQ(values[1], 560);
    EXPECT_EQ(values.back(), 47000);
    const std::vector<long double> small = StandardValuesAround(TStandardSeries::ssE24, 0.5L);
    EXPECT_NEAR(small.front(), 0.051L, 1e-18);
    EXPECT_NEAR(small.back(), 4.7L, 1e-17);
    EXPECT_EQ(StandardValuesAround(TStandardSeries::ssE96, 10000).size(), 193u);
}

TEST(StandardValues, ChoiceNamesAParameterAndASeries) {
    EXPECT_EQ(ParseValueChoice("R_PULLUP=e96"), (TValueChoice{"R_PULLUP", TStandardSeries::ssE96}));
    // These lack a series, name an unknown one, lack a parameter name, or carry a trailing
    // character.
    for (const char* text : {"R_PULLUP", "R_PULLUP=E6", "=E12", "R_PULLUP=E96x"})
        EXPECT_EQ(ErrorMessageOf([&] { ParseValueChoice(text); }),
                  "'" + std::string(text) +
                      "' is not NAME=E12, NAME=E24, NAME=E48, NAME=E96 or NAME=E192");
}

}  // namespace
}  // namespace quenlox
