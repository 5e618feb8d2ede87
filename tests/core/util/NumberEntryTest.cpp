/*
 * Pins how typed text becomes a number, from the strict reading of one entry to the forgiving
 * reading of a grid cell. Tables pair a text and the wanted decimal separator with the exact
 * value, and failures are compared through the message that ErrorMessageOf catches. The strict and
 * lenient parsers meet some of the same texts, such as "" and "-", and must treat them
 * differently.
 */
#include "util/NumberEntry.h"

#include <gtest/gtest.h>

#include "ErrorMessage.h"

#include <string>

#include "util/Error.h"

namespace quenlox {
namespace {

using quenlox::testing::ErrorMessageOf;

// A second separator stays as typed: "1,5,0" becomes "1.5,0", which the strict parser below then
// refuses.
TEST(NormalizeDecimalSeparator, ReplacesOnlyTheFirstForeignSeparator) {
    EXPECT_EQ(NormalizeDecimalSeparator("-12,5", '.'), "-12.5");
    EXPECT_EQ(NormalizeDecimalSeparator("1,5,0", '.'), "1.5,0");
    EXPECT_EQ(NormalizeDecimalSeparator("3.25", ','), "3,25");
    EXPECT_EQ(NormalizeDecimalSeparator("3,25", ','), "3,25");
}

// The value is long double because the tests compare exactly; 0.025 written as a double would
// already differ where long double is wider.
struct FloatCase {
    const char* text;
    char separator;
    long double value;
};

TEST(StrToFloatAnySep, AcceptsEitherPointAndTheStandardForms) {
    const FloatCase cases[] = {
        {"-12,5", '.', -12.5L},   {"3.25", ',', 3.25L}, {"1e3", '.', 1000}, {"  7  ", '.', 7},
        {"+2.5E-2", '.', 0.025L}, {".", '.', 0},        {",5", ',', 0.5L},  {"5.", '.', 5},
        {"-40,0", ',', -40},      {"80,0", '.', 80},
    };
    for (const auto& test : cases)
        EXPECT_EQ(StrToFloatAnySep(test.text, test.separator), test.value) << test.text;
}

// The message quotes the text after the separator was replaced, so "1,5,0" is reported as '1.5,0'.
// A leading tab is an error although leading spaces are not.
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
        // Lambdas cannot capture a structured binding before C++20, hence the plain copy.
        const char* input = text;
        EXPECT_EQ(ErrorMessageOf([input] { StrToFloatAnySep(input, '.'); }), message) << text;
    }
}

// Digits after the multiplier do not count: "4K7" gives 4000, not 4700.
TEST(StrToResistance, MultipliersAndTheirErrors) {
    const FloatCase values[] = {
        {"10k", '.', 10000}, {"1.5M", '.', 1500000}, {"4K7", '.', 4000}, {"10k5", '.', 10000},
        {"2,2K", '.', 2200}, {"2.2 K", ',', 2200},   {"330", '.', 330},
    };
    for (const auto& test : values)
        EXPECT_EQ(StrToResistance(test.text, test.separator), test.value) << test.text;
    EXPECT_EQ(ErrorMessageOf([] { StrToResistance("2k2M", '.'); }),
              "K and M suffixes simultaneous using are not enabled");
    // Taking the suffix off leaves nothing, so the error quotes an empty text.
    EXPECT_EQ(ErrorMessageOf([] { StrToResistance("K", '.'); }),
              "'' is not a valid floating point value");
}

// With '.' as separator a comma is skipped as grouping, parentheses negate, letters drop out, and
// a blank or lone minus counts as 0.
TEST(StrToFloatLenient, IgnoresWhatTheGridTolerates) {
    const FloatCase cases[] = {
        {"  25 ", '.', 25}, {"1,000.5", '.', 1000.5L}, {"(5)", '.', -5},
        {"", '.', 0},       {"   ", '.', 0},           {"-", '.', 0},
        {"T=25C", '.', 25}, {"-40", '.', -40},         {"25,5", ',', 25.5L},
    };
    for (const auto& test : cases)
        EXPECT_EQ(StrToFloatLenient(test.text, test.separator), test.value)
            << "'" << test.text << "'";
    EXPECT_NE(ErrorMessageOf([] { StrToFloatLenient("1.2.3", '.'); }), testing::kNoError);
}

}  // namespace
}  // namespace quenlox
