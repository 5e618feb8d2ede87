/*
 * Checks how a table of temperatures and codes, an element type and a unit become grid cells,
 * chart values and CSV text. Cells are addressed by column and row with the titles in row 0, while
 * chart values and table rows count from 0 without titles. The streamed CSV must match the one
 * built from the grid byte for byte, and the grid's display cells may show more decimals than the
 * file.
 */
#include "codegen/Results.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "io/Csv.h"
#include "util/Error.h"

namespace quenlox {
namespace {

TTableData Rows(std::initializer_list<std::pair<double, double>> rows) {
    TTableData table(0);
    for (const auto& [t, v] : rows) table.Add(t, v);
    return table;
}

TEST(ResultsView, WorkedExampleFile) {
    const TResultsView view(Rows({{-20, 254}, {-5, 239}, {80, 12}}), TCType::ctByte,
                            TTemperatureUnitsEnum::mCelsius);
    // The first title is quoted because it contains a comma; numbers are padded on the left to six
    // characters.
    EXPECT_EQ(WriteResultsCsvText(view),
              "\"Temp, C\",NADC Code\r\n"
              "-20.00,   254\r\n"
              " -5.00,   239\r\n"
              " 80.00,    12\r\n");
}

TEST(ResultsView, CellsTitlesAndChart) {
    const TResultsView view(Rows({{5, 200}, {-100, 0}}), TCType::ctChar,
                            TTemperatureUnitsEnum::mFahrenheit);
    EXPECT_EQ(view.Cell(0, 0), "Temp, F");
    EXPECT_EQ(view.Cell(1, 0), "NADC Code");
    EXPECT_EQ(view.Cell(0, 1), "  5.00");
    // As a signed byte, 200 reads as 200 - 256 = -56.
    EXPECT_EQ(view.Cell(1, 1), "   -56");
    EXPECT_EQ(view.Cell(0, 2), "-100.00");
    EXPECT_EQ(view.ChartValue(0), -56);
    EXPECT_EQ(ResultsChartXTitle(view.Units()), "Temperature, \u00B0F");
    EXPECT_EQ(view.Cell(0, 3), "");
}

/// The streamed file is the grid's file, whatever the pieces: many rows over several
/// pieces, temperatures with awkward halves and magnitudes, codes of every width.
TEST(ResultsView, StreamedFileIsTheGridsFile) {
    TTableData table(0);
    // The codes reach 2^39 in magnitude, past 32 bits, so both ways of writing must reduce them to
    // the type alike.
    for (int i = 0; i < 20000; ++i)
        table.Add(-50 + 0.005 * i, std::ldexp(1.0, i % 40) * (i % 3 == 0 ? -1 : 1) + 0.5);
    // Adds exact ties at two decimals (0.125), negative values that round to zero, and a number
    // far wider than the column.
    for (double t : {0.125, -0.125, 2.675, 1e20, -1e-9, -0.0, 123456.785}) table.Add(t, 1.5);
    for (TCType type : {TCType::ctChar, TCType::ctWord, TCType::ctDword}) {
        const TResultsView view(table, type, TTemperatureUnitsEnum::mFahrenheit);
        std::vector<std::string> pieces;
        // Copies each piece, since a string_view does not own its characters.
        WriteResultsCsv(view, [&pieces](std::string_view piece) { pieces.emplace_back(piece); });
        std::string joined;
        for (const std::string& piece : pieces) joined += piece;
        // With fewer pieces the joins between them would hardly be tested.
        EXPECT_GT(pieces.size(), 2u);
        EXPECT_EQ(joined, WriteCsvText(view.Grid())) << static_cast<int>(type);
        EXPECT_EQ(WriteResultsCsvText(view), joined);
    }
}

TEST(ResultsView, StreamedFileRefusesACodeThatDoesNotRoundBeforeWritingAnything) {
    const TResultsView view(Rows({{1, 2}, {3, std::nan("")}}), TCType::ctWord,
                            TTemperatureUnitsEnum::mCelsius);
    std::string written;
    EXPECT_THROW(WriteResultsCsv(view, [&written](std::string_view piece) { written += piece; }),
                 Error);
    // The bad code is in the second row, yet not even the titles are out: codes are checked before
    // the first piece.
    EXPECT_EQ(written, "");
}

TEST(ResultsView, EmptyTableHasOnlyTitles) {
    const TResultsView view(TTableData(0), TCType::ctByte, TTemperatureUnitsEnum::mCelsius);
    EXPECT_EQ(view.RowCount(), 0);
    EXPECT_EQ(WriteResultsCsvText(view), "\"Temp, C\",NADC Code\r\n");
}

TEST(ResultsView, GridShowsTheDecimalsTheSweepNeedsTheFileKeepsTwo) {
    struct TCase {
        double first;
        double step;
        int decimals;
        const char* secondCell;
    } cases[] = {
        {-20, 5, 2, "-15.00"},  {-50, 0.001, 3, "-49.999"},     {-50, 0.125, 3, "-49.875"},
        {0.05, 1, 2, "  1.05"}, {-20.0625, 0.5, 4, "-19.5625"}, {0, 1.0 / 3, 9, "0.333333333"},
    };
    // The start counts as well as the step: -20.0625 needs four decimals though 0.5 needs one. A
    // step of 1/3 has no finite decimal form and gets nine.
    for (const TCase& c : cases) {
        TTableData table(0);
        // Multiplying in long double, rather than adding the step repeatedly, keeps rounding
        // errors from piling up over the rows.
        for (int i = 0; i < 1000; ++i)
            table.Add(static_cast<double>(c.first + static_cast<long double>(i) * c.step), 1);
        const TResultsView view(table, TCType::ctByte, TTemperatureUnitsEnum::mCelsius);
        EXPECT_EQ(view.TemperatureDecimals(), c.decimals) << c.step;
        EXPECT_EQ(view.DisplayCell(0, 2), c.secondCell) << c.step;
        // Grid row 2 is table row 1, because the titles take row 0.
        EXPECT_EQ(view.Cell(0, 2), ResultsTemperatureText(table.GetTemperature(1))) << c.step;
        EXPECT_EQ(view.DisplayCell(1, 2), view.Cell(1, 2));
    }
}

}  // namespace
}  // namespace quenlox
