/*
 * Pins exact results of small helpers: integer ranges and element types, rounding, temperature
 * conversion, number formatting and key filtering. Many tests walk a table of inputs and expected
 * values with EXPECT checks, so one bad row does not hide the later ones. Error cases compare the
 * text captured by ErrorMessageOf, so rewording a message breaks them. The tests share no state
 * and can run in any order.
 */
#include <gtest/gtest.h>

#include "ErrorMessage.h"

#include <string>

#include "util/AdcRange.h"
#include "util/Error.h"
#include "util/KeyFilters.h"
#include "util/RealFormat.h"
#include "util/Rounding.h"

namespace quenlox {
namespace {

using quenlox::testing::ErrorMessageOf;

TEST(ADCCodeRange, SignedAndUnsigned) {
    const struct {
        bool isSigned;
        int bits;
        std::int32_t min, max;
    } cases[] = {{false, 8, 0, 255}, {true, 8, -128, 127},  {true, 16, -32768, 32767},
                 {false, 6, 0, 63},  {false, 16, 0, 65535}, {true, 6, -32, 31}};
    for (const auto& test : cases) {
        // Signed n bits span -2^(n-1) to 2^(n-1)-1 and unsigned bits 0 to 2^n-1, so 6 bits give
        // -32..31 or 0..63.
        const auto range = ADCCodeRange(test.isSigned, test.bits);
        EXPECT_EQ(range.NADCMin, test.min) << test.bits << test.isSigned;
        EXPECT_EQ(range.NADCMax, test.max) << test.bits << test.isSigned;
    }
}

// The narrow types refuse a range that touches their lowest value: 0..254 moves from ctByte to
// ctInt, and -128..0 from ctChar to ctInt. A minimum of 0.5 is refused by ctByte as 0 is, while
// 1.5 is accepted. ctDword differs, taking both 0 and 4294967295.
TEST(ChooseElementType, FirstAcceptingTypeWins) {
    const struct {
        long double min, max;
        TCType type;
    } cases[] = {
        {1, 126, TCType::ctChar},
        {1, 254, TCType::ctByte},
        {0, 254, TCType::ctInt},
        {-127, 126, TCType::ctChar},
        {-128, 0, TCType::ctInt},
        {1, 65534, TCType::ctWord},
        {0, 65535, TCType::ctLong},
        {0, 200, TCType::ctInt},
        {0.5L, 200, TCType::ctInt},
        {1.5L, 200, TCType::ctByte},
        {0, 3000000000.0L, TCType::ctDword},
        {0, 4294967295.0L, TCType::ctDword},
    };
    for (const auto& test : cases)
        EXPECT_EQ(ChooseElementType(test.min, test.max), test.type) << test.min << ".." << test.max;
    // A negative minimum needs a signed type, but 3000000000 is above the signed 32-bit maximum of
    // 2147483647, so no candidate holds both ends.
    EXPECT_EQ(ErrorMessageOf([] { ChooseElementType(-1, 3000000000.0L); }),
              "We can not represent all values range.");
    EXPECT_EQ(ErrorMessageOf([] { ChooseElementType(0, 4294967296.0L); }),
              "We can not represent all values range.");
}

// A tie goes to the even neighbour, so 2.5 falls to 2 while 3.5 rises to 4.
TEST(RoundToInt64, TiesToEvenAndTheSixtyFourBitLimit) {
    EXPECT_EQ(RoundToInt64(2.5L), 2);
    EXPECT_EQ(RoundToInt64(3.5L), 4);
    EXPECT_EQ(RoundToInt64(-2.5L), -2);
    EXPECT_EQ(RoundToInt64(-0.5L), 0);
    EXPECT_EQ(RoundToInt64(127.5L), 128);
    // The last value is 2^63, one above the largest signed 64-bit integer; it must fail just as
    // NaN and infinity do.
    for (long double bad : {std::numeric_limits<long double>::quiet_NaN(),
                            std::numeric_limits<long double>::infinity(), 9223372036854775808.0L})
        EXPECT_EQ(ErrorMessageOf([&] { RoundToInt64(bad); }), "Invalid floating point operation");
}

TEST(FahrenheitToCelsius, KnownPoints) {
    EXPECT_EQ(FahrenheitToCelsius(32), 0);
    // The tolerance suits extended precision. Where long double is a plain 64-bit double,
    // neighbours near 100 lie about 1.4e-14 apart, so only an exact result would pass.
    EXPECT_NEAR(FahrenheitToCelsius(212), 100, 1e-16L);
    EXPECT_NEAR(FahrenheitToCelsius(-40), -40, 1e-16L);
}

// Trailing zeros are dropped, and the size of the value picks the notation: 0.0001 and
// 123456789012345 stay plain, while 1e-5 and 1e15 take an exponent without a plus sign or padding
// zeros.
TEST(FormatGeneral, FifteenDigitsWithAPoint) {
    const struct {
        long double value;
        const char* text;
    } cases[] = {{-20, "-20"},
                 {80, "80"},
                 {5, "5"},
                 {0.5L, "0.5"},
                 {-2.25L, "-2.25"},
                 {1.0L / 3, "0.333333333333333"},
                 {0, "0"},
                 {1e-5L, "1E-5"},
                 {0.0001L, "0.0001"},
                 {1e15L, "1E15"},
                 {123456789012345.0L, "123456789012345"},
                 {-1.5e-7L, "-1.5E-7"},
                 {0.1L, "0.1"},
                 {100000, "100000"},
                 {HUGE_VALL, "INF"},
                 {-HUGE_VALL, "-INF"},
                 {std::numeric_limits<long double>::quiet_NaN(), "NAN"}};
    for (const auto& test : cases) EXPECT_EQ(FormatGeneral(test.value), test.text);
    EXPECT_EQ(FormatGeneral(-2.5L, ','), "-2,5");
}

// The width is a minimum, so 0 is padded to three characters while 0.00112924 overruns it uncut;
// six counts significant digits, not decimals. The exponent keeps the E-8 form where printf would
// write e-08.
TEST(FormatGeneralWidth, LikePrintfThreeSixG) {
    EXPECT_EQ(FormatGeneralWidth(0, 3, 6, '.'), "  0");
    EXPECT_EQ(FormatGeneralWidth(1.129241e-3L, 3, 6, '.'), "0.00112924");
    EXPECT_EQ(FormatGeneralWidth(8.775468e-8L, 3, 6, ','), "8,77547E-8");
    EXPECT_EQ(FormatGeneralWidth(1234567, 3, 6, '.'), "1.23457E6");
    EXPECT_EQ(FormatGeneralWidth(-HUGE_VALL, 5, 6, '.'), " -INF");
}

// Here the exponent does follow printf: lower case, signed and at least two digits long, as in
// e-07.
TEST(FormatSignificant, LikePrintfPointPg) {
    EXPECT_EQ(FormatSignificant(1.0L / 3, 17), "0.33333333333333333");
    EXPECT_EQ(FormatSignificant(2.019202697e-7L, 17), "2.019202697e-07");
    EXPECT_EQ(FormatSignificant(-1e300L, 17), "-1e+300");
    // Twenty-one digits are more than an 80-bit long double holds, so the final 1 is the
    // representation error of 0.1; another long double format would print other digits.
    EXPECT_EQ(FormatSignificant(0.1L, 21), "0.100000000000000000001");
    EXPECT_EQ(FormatSignificant(-20, 17), "-20");
}

TEST(FormatFixed, TwoDecimalsRightAligned) {
    EXPECT_EQ(FormatFixed(-20, 6, 2), "-20.00");
    EXPECT_EQ(FormatFixed(5, 6, 2), "  5.00");
    EXPECT_EQ(FormatFixed(80, 6, 2), " 80.00");
    // Seven characters do not fit the width of six, and the number is kept whole rather than cut.
    EXPECT_EQ(FormatFixed(-100, 6, 2), "-100.00");
    EXPECT_EQ(FormatInteger(21, 6), "    21");
    EXPECT_EQ(FormatInteger(1000000, 6), "1000000");
}

// The verdict depends on the caret as well as the text: '-' is accepted at the start or right
// after the exponent letter, but refused at index 1 of "25".
TEST(KeyFilters, TemperatureEdits) {
    struct {
        char key;
        const char* text;
        int caret;
        char separator;
        bool accept;
        char typed;
        bool beep;
    } cases[] = {
        {',', "25", 2, '.', true, '.', false},    // "," becomes the locale's separator
        {'.', "25.", 3, '.', false, '.', false},  // a second separator: no beep
        {'a', "25", 2, '.', false, 'a', true},
        {'\b', "25", 2, '.', true, '\b', false},
        {'-', "25", 1, '.', false, '-', true},
        {'-', "-25", 0, '.', true, '-', false},
        {'.', "25", 2, ',', true, ',', false},
        {'7', "", 0, '.', true, '7', false},
        // An exponent after a digit, once, with its sign right after it.
        {'e', "1", 1, '.', true, 'e', false},
        {'E', "2.5", 3, '.', true, 'E', false},
        {'e', "", 0, '.', false, 'e', true},
        {'e', "1e5", 3, '.', false, 'e', true},
        {'-', "1e", 2, '.', true, '-', false},
        {'+', "1E", 2, '.', true, '+', false},
        {'-', "1e5", 3, '.', false, '-', true},
    };
    for (const auto& test : cases) {
        const TKeyDecision decision =
            ChartTempKeyPress(test.key, test.text, test.caret, test.separator);
        EXPECT_EQ(decision.accept, test.accept) << test.key << " in " << test.text;
        EXPECT_EQ(decision.beep, test.beep) << test.key << " in " << test.text;
        // The resulting key matters only when the press is accepted, so refused rows leave it
        // unchecked.
        if (decision.accept) {
            EXPECT_EQ(decision.key, test.typed);
        }
        // A refusal carries a reason even when it is silent, as for the second separator.
        EXPECT_EQ(decision.reason.empty(), decision.accept) << test.key << " in " << test.text;
    }
}

TEST(KeyFilters, IdentifierBox) {
    EXPECT_FALSE(IsIdentifierKey('1', ""));
    EXPECT_TRUE(IsIdentifierKey('1', "a"));
    EXPECT_FALSE(IsIdentifierKey('-', "a"));
    EXPECT_TRUE(IsIdentifierKey('_', ""));
    // Eighty characters is the limit: a full box refuses another letter but still takes backspace,
    // which shortens the text, and 79 characters leave room for one more.
    const std::string full(80, 'a');
    EXPECT_FALSE(IsIdentifierKey('b', full));
    EXPECT_TRUE(IsIdentifierKey('\b', full));
    EXPECT_TRUE(IsIdentifierKey('b', std::string(79, 'a')));
}

}  // namespace
}  // namespace quenlox
