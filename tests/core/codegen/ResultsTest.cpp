#include "codegen/Results.h"

#include <gtest/gtest.h>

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
    EXPECT_EQ(view.Cell(1, 1), "   -56");
    EXPECT_EQ(view.Cell(0, 2), "-100.00");
    EXPECT_EQ(view.ChartValue(0), -56);
    EXPECT_EQ(ResultsChartXTitle(view.Units()), "Temperature, F");
    EXPECT_EQ(view.Cell(0, 3), "");
}

TEST(ResultsView, EmptyTableHasOnlyTitles) {
    const TResultsView view(TTableData(0), TCType::ctByte, TTemperatureUnitsEnum::mCelsius);
    EXPECT_EQ(view.RowCount(), 0);
    EXPECT_EQ(WriteResultsCsvText(view), "\"Temp, C\",NADC Code\r\n");
}

}  // namespace
}  // namespace quenlox
