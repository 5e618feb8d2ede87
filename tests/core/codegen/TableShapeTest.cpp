/*
 * Checks three things about the table shapes: the bytes a table takes, the degrees and codes read
 * back from it, and the reason given when temperatures kept as floats have no integer lookup.
 */
#include <gtest/gtest.h>

#include "codegen/TableShape.h"
#include "util/Messages.h"

namespace quenlox {
namespace {

TStoredTemperatures Stored(bool centi, std::size_t entries) {
    TStoredTemperatures stored;
    stored.Centi = centi;
    (centi ? stored.Hundredths.resize(entries) : stored.Degrees.resize(entries));
    return stored;
}

// A breakpoint entry takes its code plus a temperature of 2 bytes in hundredths or 4 as a float;
// an indexed entry takes the temperature alone, as its code follows from its place.
TEST(TableShape, TableBytesCountCodesAndTemperaturesAsStored) {
    const TBreakpointTable hundredths{std::vector<std::int32_t>(38), Stored(true, 38)};
    const TBreakpointTable floats{std::vector<std::int32_t>(38), Stored(false, 38)};
    EXPECT_EQ(TableBytes(hundredths, TCType::ctWord), 38u * (2 + 2));
    EXPECT_EQ(TableBytes(hundredths, TCType::ctByte), 38u * (1 + 2));
    EXPECT_EQ(TableBytes(floats, TCType::ctDword), 38u * (4 + 4));
    EXPECT_EQ(TableBytes(TIndexedTable{0, 4, Stored(true, 257)}), 257u * 2);
    EXPECT_EQ(TableBytes(TIndexedTable{0, 4, Stored(false, 257)}), 257u * 4);
    EXPECT_EQ(UniformTableBytes(21, TCType::ctChar), 21u);
    EXPECT_EQ(UniformTableBytes(21, TCType::ctInt), 42u);
    EXPECT_EQ(UniformTableBytes(21, TCType::ctLong), 84u);
}

TEST(TableShape, StoredHundredthsReadAsTheGeneratedFloatLookupReadsThem) {
    TStoredTemperatures stored = Stored(true, 3);
    stored.Hundredths = {-32767, 1, 2535};
    EXPECT_EQ(stored.DegreesAt(0), -327.67f);
    EXPECT_EQ(stored.DegreesAt(1), 0.01f);
    EXPECT_EQ(stored.DegreesAt(2), 25.35f);
    // Entry 2 stands two steps of 2^4 above the first code: -48 + 2 * 16 = -16.
    EXPECT_EQ((TIndexedTable{-48, 4, stored}.KnotCode(2)), -16);
}

TEST(TableShape, FloatTemperaturesSayWhyTheyHaveNoIntegerLookup) {
    struct TCase {
        std::vector<float> Degrees;
        std::string Absence;
    };
    // In the second case 500.25 is out of range first, yet the message names -600.
    const std::vector<TCase> cases = {
        {{-40, 0.5f, 125}, std::string(msg::kCentiStoredAsFloat)},
        {{-40, 500.25f, -600}, msg::FormatCentiOutOfRange("-600")},
        {{400, -40}, msg::FormatCentiOutOfRange("400")},
    };
    for (const TCase& test : cases) {
        TStoredTemperatures stored = Stored(false, 0);
        stored.Degrees = test.Degrees;
        EXPECT_EQ(FloatTemperaturesAbsence(stored), test.Absence) << test.Absence;
    }
}

}  // namespace
}  // namespace quenlox
