/*
 * Checks how typed text becomes a number, from strict to tolerant reading. The strict reader first
 * turns a foreign decimal separator into the expected one, then accepts the whole text or throws
 * an error that quotes it. The quantity reader adds multiplier letters, letters in place of the
 * decimal point and units, with rules that depend on the quantity asked for. The lenient reader
 * skips stray characters and reads a text without digits as zero. Results are compared exactly, so
 * an error in the last bit fails a test.
 */
#include "util/NumberEntry.h"

#include <gtest/gtest.h>

#include "ErrorMessage.h"

#include <string>

#include "util/Error.h"

namespace quenlox {
namespace {

using quenlox::testing::ErrorMessageOf;

// Only the first separator is changed; a second one stays in the text, and that is what makes
// "1,5,0" fail as a number later. A text that already uses the wanted separator comes back
// unchanged.
TEST(NormalizeDecimalSeparator, ReplacesOnlyTheFirstForeignSeparator) {
    EXPECT_EQ(NormalizeDecimalSeparator("-12,5", '.'), "-12.5");
    EXPECT_EQ(NormalizeDecimalSeparator("1,5,0", '.'), "1.5,0");
    EXPECT_EQ(NormalizeDecimalSeparator("3.25", ','), "3,25");
    EXPECT_EQ(NormalizeDecimalSeparator("3,25", ','), "3,25");
}

/// The value is the double nearest to the text.
struct FloatCase {
    const char* text;
    char separator;
    double value;
};

// Spaces around the number are ignored. A lone point reads as 0 although it has no digit, unlike
// the lone minus sign refused below.
TEST(StrToFloatAnySep, AcceptsEitherPointAndTheStandardForms) {
    const FloatCase cases[] = {
        {"-12,5", '.', -12.5},   {"3.25", ',', 3.25}, {"1e3", '.', 1000}, {"  7  ", '.', 7},
        {"+2.5E-2", '.', 0.025}, {".", '.', 0},       {",5", ',', 0.5},   {"5.", '.', 5},
        {"-40,0", ',', -40},     {"80,0", '.', 80},
    };
    for (const auto& test : cases)
        EXPECT_EQ(StrToFloatAnySep(test.text, test.separator), test.value) << test.text;
}

// The message quotes the text after the separator was changed, so "1,5,0" appears as '1.5,0'. Only
// outer spaces are forgiven: a space between digits or a leading tab is refused.
TEST(StrToFloatAnySep, RejectsWithTheNormalisedText) {
    const std::pair<const char*, const char*> cases[] = {
        {"1,5,0", "'1.5,0' is not a valid floating point value"},
        {"", "'' is not a valid floating point value"},
        {"-", "'-' is not a valid floating point value"},
        {"1 000", "'1 000' is not a valid floating point value"},
        {"\t1", "'\t1' is not a valid floating point value"},
        {"abc", "'abc' is not a valid floating point value"},
        {"1e", "'1e' is not a valid floating point value"},
        {"--1", "'--1' is not a valid floating point value"},
    };
    for (const auto& [text, message] : cases) {
        // A lambda cannot portably capture a structured binding before C++20, so the text is
        // copied to a plain variable first.
        const char* input = text;
        EXPECT_EQ(ErrorMessageOf([input] { StrToFloatAnySep(input, '.'); }), message) << text;
    }
}

TEST(StrToFloatAnySep, ReadsTheNearestDoubleAndRefusesWhatNoDoubleHolds) {
    // 0.1 as a double, not as the nearer 80-bit value.
    EXPECT_EQ(StrToFloatAnySep("0.1", '.'), static_cast<long double>(0.1));
    // A value too small for a double becomes 0 without an error, while the smallest subnormal on
    // the next line must survive. Overflow, in contrast, is refused.
    EXPECT_EQ(StrToFloatAnySep("1e-400", '.'), 0);
    EXPECT_EQ(StrToFloatAnySep("4.9e-324", '.'), static_cast<long double>(4.9e-324));
    EXPECT_EQ(StrToFloatAnySep("1.7976931348623157e308", '.'),
              static_cast<long double>(1.7976931348623157e308));
    // 1.7976931348623159e308 lies just far enough above the largest double to round to infinity.
    // The words for infinity and not-a-number are recognised in either case and get the same
    // message, which quotes the text with its outer spaces.
    for (const char* text : {"1e999", "-1e400", "1.7976931348623159e308", "0.0001e99999999999",
                             "nan", " -INF ", "+Infinity"})
        EXPECT_EQ(ErrorMessageOf([text] { StrToFloatAnySep(text, '.'); }),
                  "'" + std::string(text) + "' is not a finite value")
            << text;
}

struct QuantityCase {
    const char* text;
    TQuantity quantity;
    long double value;
};

// The quantity decides what a letter means: "1m" is 1000000 as a resistance, where case does not
// matter, but the m in "4m7" is a thousandth as a voltage, giving 0.0047. A letter between digits
// acts as both point and multiplier, so "4K7" is 4.7 * 1000 = 4700, and R and V there stand for
// the point alone.
TEST(StrToQuantity, EveryFormEngineersWrite) {
    constexpr auto R = TQuantity::qResistance;
    constexpr auto V = TQuantity::qVoltage;
    constexpr auto A = TQuantity::qCurrent;
    constexpr auto N = TQuantity::qNumber;
    // One literal below is split before its A because a hex escape takes in every hex digit that
    // follows, and A would become part of it.
    const QuantityCase cases[] = {
        // Multipliers after the number, either case, a space before them or not.
        {"10k", R, 10000},
        {"1.5M", R, 1500000},
        {"2,2K", R, 2200},
        {"2.2 K", R, 2200},
        {"330", R, 330},
        {"1m", R, 1000000},
        {"1e3K", R, 1000000},
        {"47R", R, 47},
        // The code of IEC 60062: the letter stands for the decimal point.
        {"4K7", R, 4700},
        {"2M2", R, 2200000},
        {"1K5", R, 1500},
        {"0K47", R, 470},
        {"4R7", R, 4.7},
        {"R47", R, 0.47},
        {"10k5", R, 10500},
        {"-4K7", R, -4700},
        // An optional unit.
        {"4K7 ohm", R, 4700},
        {"10kOhms", R, 10000},
        {"100 OHM", R, 100},
        {"4.7k\xCE\xA9", R, 4700},
        {"4R7 \xE2\x84\xA6", R, 4.7},
        {"22 ohms", R, 22},
        // Voltages and currents.
        {"3V3", V, 3.3},
        {"3.3", V, 3.3},
        {"3.3V", V, 3.3},
        {"2.5 v", V, 2.5},
        {"50u", V, 50e-6},
        {"4m7", V, 4.7e-3},
        {"3.3 mV", V, 3.3e-3},
        {"100n", V, 100e-9},
        {"2A5", A, 2.5},
        {"50uA", A, 50e-6},
        {"50\xC2\xB5", A, 50e-6},
        {"50\xB5"
         "A",
         A, 50e-6},
        // Plain numbers keep K and M.
        {"1.2", N, 1.2},
        {"2K", N, 2000},
        {"1K5", N, 1500},
    };
    // The result must be the double nearest to the scaled value, so multiplying an already rounded
    // 4.7 by a rounded 0.001 is not sure to pass.
    for (const auto& test : cases)
        EXPECT_EQ(StrToQuantity(test.text, test.quantity, '.'),
                  static_cast<long double>(static_cast<double>(test.value)))
            << test.text;
    // The separator argument does not limit the input: a comma is read where a point is expected,
    // and the other way round.
    EXPECT_EQ(StrToResistance("4,7K", '.'), 4700);
    EXPECT_EQ(StrToResistance("4.7K", ','), 4700);
}

// A multiplier may follow a space only when it ends the number, so "2.2 K" above is read but "10
// k5" is not. A letter used as the point excludes a second point, as in "4.7K7". Values that are
// not finite are reported as such before the form is judged, so "1e999K" does not get the
// resistance hint, while "nano" is not mistaken for a not-a-number word.
TEST(StrToQuantity, RefusesAnythingElseNamingTheText) {
    const std::string resistance =
        " is not a resistance: use a number with K or M (4.7K), or the 4K7 form";
    const std::string voltage =
        " is not a voltage: use a number with m, u or n (4.7m), or the 3V3 form";
    // The zero in each case only fills the value field, since no result is compared here.
    const std::pair<QuantityCase, std::string> cases[] = {
        {{"4.7KK", TQuantity::qResistance, 0}, "'4.7KK'" + resistance},
        {{"4.7K7", TQuantity::qResistance, 0}, "'4.7K7'" + resistance},
        {{"10 k5", TQuantity::qResistance, 0}, "'10 k5'" + resistance},
        {{"K", TQuantity::qResistance, 0}, "'K'" + resistance},
        {{"", TQuantity::qResistance, 0}, "''" + resistance},
        {{"4K7 ohmm", TQuantity::qResistance, 0}, "'4K7 ohmm'" + resistance},
        {{"4,7 x", TQuantity::qResistance, 0}, "'4.7 x'" + resistance},
        {{"2k2M", TQuantity::qResistance, 0},
         "K and M suffixes simultaneous using are not enabled"},
        {{"1e999K", TQuantity::qResistance, 0}, "'1e999K' is not a finite value"},
        {{"NaN", TQuantity::qResistance, 0}, "'NaN' is not a finite value"},
        {{"-inf", TQuantity::qVoltage, 0}, "'-inf' is not a finite value"},
        {{"nano", TQuantity::qNumber, 0}, "'nano' is not a valid floating point value"},
        {{"3V3V", TQuantity::qVoltage, 0}, "'3V3V'" + voltage},
        {{"1K", TQuantity::qVoltage, 0}, "'1K'" + voltage},
        {{"3.3M", TQuantity::qVoltage, 0}, "'3.3M'" + voltage},
        {{"2A5A", TQuantity::qCurrent, 0},
         "'2A5A' is not a current: use a number with m, u or n (50u), or the 2A5 form"},
        {{"1.2x", TQuantity::qNumber, 0}, "'1.2x' is not a valid floating point value"},
    };
    for (const auto& [test, message] : cases) {
        const QuantityCase c = test;
        EXPECT_EQ(ErrorMessageOf([c] { StrToQuantity(c.text, c.quantity, '.'); }), message)
            << c.text;
    }
}

// Characters that cannot belong to the number are dropped: "T=25C" gives 25, and with a point as
// separator the comma in "1,000.5" vanishes. Parentheses make the number negative, as in
// accounting, so "(5)" is -5.
TEST(StrToFloatLenient, IgnoresWhatTheGridTolerates) {
    const FloatCase cases[] = {
        {"  25 ", '.', 25}, {"1,000.5", '.', 1000.5}, {"(5)", '.', -5},
        {"", '.', 0},       {"   ", '.', 0},          {"-", '.', 0},
        {"T=25C", '.', 25}, {"-40", '.', -40},        {"25,5", ',', 25.5},
    };
    for (const auto& test : cases)
        EXPECT_EQ(StrToFloatLenient(test.text, test.separator), test.value)
            << "'" << test.text << "'";
    // Tolerance ends at a second decimal separator. Just the presence of an error is checked, not
    // its wording.
    EXPECT_NE(ErrorMessageOf([] { StrToFloatLenient("1.2.3", '.'); }), testing::kNoError);
}

}  // namespace
}  // namespace quenlox
