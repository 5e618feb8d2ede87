#include "io/CsvMeasuredData.h"

#include <gtest/gtest.h>

#include <string>

namespace quenlox {
namespace {

TEST(ReadMeasuredDataCsvText, ResistancesInTheTitlesUnitBecomeOhms) {
    const struct {
        const char* title;
        const char* cell;
        char decimalSeparator;
        const char* expected;
    } cases[] = {
        {"Resistance kOhm", "195,652", '.', "195652"},
        {"Resistance, KOhm", "10", '.', "10000"},
        {"R [kohm]", "0.5", '.', "500"},
        {"R k\xCE\xA9", "4.7", '.', "4700"},      // Greek capital omega
        {"R K\xE2\x84\xA6", "2.2", '.', "2200"},  // the ohm sign
        {"Resistance MOhm", "1,5", ',', "1500000"},
        {"R (M\xCE\xA9)", "2", '.', "2000000"},
        {"Resistance kOhm", "1.5", ',', "1500"},  // written back with the locale's comma
        {"Resistance mOhm", "150", '.', "150"},   // milli-ohms: not scaled
        {"Resistance, Ohm", "10", '.', "10"},
        {"Resistance", "10", '.', "10"},
        {"Talkohm", "10", '.', "10"},            // no unit prefix at a word start
        {"Resistance kOhm", "10K", '.', "10K"},  // its own multiplier stays
        {"Resistance kOhm", "2m", '.', "2m"},
        {"Resistance kOhm", "", '.', ""},
        {"Resistance kOhm", "n/a", '.', "n/a"},  // left for the cell check to report
    };
    for (const auto& c : cases) {
        const std::string text = std::string("T;") + c.title + "\n25;" + c.cell + "\n";
        const TStringGrid grid = ReadMeasuredDataCsvText(text, c.decimalSeparator);
        EXPECT_EQ(grid.Cell(1, 1), c.expected) << c.title << " / " << c.cell;
        EXPECT_EQ(grid.Cell(1, 0), c.title);
    }
}

}  // namespace
}  // namespace quenlox
