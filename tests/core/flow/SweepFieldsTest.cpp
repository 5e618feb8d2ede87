/*
 * Checks how the texts of a sweep's minimum, maximum and step are read. ReadSweepField takes one
 * text and hands back a validity flag, a value and a message, while CheckSweepFields takes all
 * three and raises the message as an error.
 */
#include "flow/SweepFields.h"

#include <gtest/gtest.h>

#include "ErrorMessage.h"

namespace quenlox {
namespace {

using quenlox::testing::ErrorMessageOf;

TEST(SweepFields, EachTextIsReadOrNamesItsField) {
    struct TCase {
        TSweepField field;
        const char* text;
        bool valid;
        long double value;
        const char* message;
    } cases[] = {
        {TSweepField::sfMinimum, "-20", true, -20, ""},
        {TSweepField::sfMinimum, "-", false, 0, "Minimum: '-' is not a valid floating point value"},
        {TSweepField::sfMaximum, "12,5", true, 12.5L, ""},
        {TSweepField::sfMaximum, "8x", false, 0,
         "Maximum: '8x' is not a valid floating point value"},
        {TSweepField::sfStep, "", false, 0, "Step: '' is not a valid floating point value"},
        {TSweepField::sfStep, "0", false, 0, "Step must not be 0"},
        {TSweepField::sfStep, "-0,5", true, -0.5L, ""},
        {TSweepField::sfMinimum, "0", true, 0, ""},  // only the step may not be 0
    };
    for (const TCase& c : cases) {
        // The separator passed is a point, yet "12,5" must read as 12.5 and "-0,5" as -0.5: a
        // comma is accepted as well.
        const TSweepFieldValue value = ReadSweepField(c.field, c.text, '.');
        EXPECT_EQ(value.Valid, c.valid) << c.text;
        EXPECT_EQ(value.Message, c.message) << c.text;
        if (c.valid) {
            EXPECT_EQ(value.Value, c.value) << c.text;
        }
    }
}

TEST(SweepFields, CheckRaisesTheFirstInvalidField) {
    EXPECT_EQ(ErrorMessageOf([] { CheckSweepFields("-20", "80", "5", '.'); }),
              quenlox::testing::kNoError);
    // The empty maximum and the zero step are both invalid here; the maximum's message must win
    // because it comes first.
    EXPECT_EQ(ErrorMessageOf([] { CheckSweepFields("-20", "", "0", '.'); }),
              "Maximum: '' is not a valid floating point value");
    EXPECT_EQ(ErrorMessageOf([] { CheckSweepFields("-20", "80", "0", '.'); }),
              "Step must not be 0");
}

}  // namespace
}  // namespace quenlox
