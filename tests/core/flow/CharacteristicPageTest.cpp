#include "flow/CharacteristicPage.h"

#include <gtest/gtest.h>

#include "ErrorMessage.h"

#include <filesystem>
#include <functional>
#include <string>

#include "io/Csv.h"
#include "util/Error.h"
#include "util/Messages.h"

namespace quenlox {
namespace {

using quenlox::testing::ErrorMessageOf;

std::string DataFile(const char* name) {
    return std::string(QUENLOX_TEST_DATA_DIR) + "/" + name;
}

class CharacteristicPage : public ::testing::Test {
  protected:
    TThermistorConfiguration configuration;
    TTableData measured{100};
    TThermistor thermistor{configuration, {}, measured};
    TCharacteristicPage page{configuration, measured, thermistor};

    void EnterCoefficients(const char* a, const char* b, const char* c) {
        page.CoefficientsGrid.SetCell(1, 1, a);
        page.CoefficientsGrid.SetCell(1, 2, b);
        page.CoefficientsGrid.SetCell(1, 3, c);
        page.CoefficientsGridEditChange();
    }
    void EnterRows(const std::vector<std::pair<std::string, std::string>>& rows) {
        page.DataGrid.SetRowCount(static_cast<int>(rows.size()) + 1);
        for (std::size_t i = 0; i < rows.size(); ++i) {
            page.DataGrid.SetCell(0, static_cast<int>(i) + 1, rows[i].first);
            page.DataGrid.SetCell(1, static_cast<int>(i) + 1, rows[i].second);
        }
        page.DataGridEditChange();
    }
};

TEST_F(CharacteristicPage, StartsInTheAnalyticalFormWithZeroCoefficients) {
    EXPECT_EQ(page.CoefficientsGrid.Row(0), (std::vector<std::string>{"Name", "Value"}));
    EXPECT_EQ(page.CoefficientsGrid.Row(2), (std::vector<std::string>{"B", "  0"}));
    EXPECT_EQ(page.DataGrid.RowCount(), 10);
    EXPECT_EQ(page.DataGrid.Row(0), (std::vector<std::string>{"Temp, C", "Resistance, Ohm"}));
    EXPECT_FALSE(page.Controls().CSVActionsEnabled);
    EXPECT_FALSE(page.Controls().DataGridEnabled);
    EXPECT_TRUE(page.Controls().ThermistorTypeEnabled);
    EXPECT_FALSE(page.DataChanged());
    EXPECT_EQ(ErrorMessageOf([&] { page.NextPressed(); }), msg::kEnterNonZeroCoefficients);
    EXPECT_FALSE(page.RefreshChart("-40", "80").Drawn);  // nothing entered yet
}

TEST_F(CharacteristicPage, CoefficientCellsAreNormalisedOrResetNamingTheCoefficient) {
    EnterCoefficients("1e-3", "2e-4", "1,5e-7");
    page.NextPressed();
    EXPECT_EQ(page.CoefficientsGrid.Cell(1, 3), "1.5E-7");
    EXPECT_EQ(configuration.CoefficientValue(2), 1.5e-7L);

    EnterCoefficients("1e-3", "abc", "1e-7");
    EXPECT_EQ(ErrorMessageOf([&] { page.ReadCoefficientsGrid(); }),
              "Incorrect value at B coefficient");
    EXPECT_EQ(page.CoefficientsGrid.Cell(1, 2), "  0");
    EXPECT_EQ(configuration.CoefficientValue(0), 1e-3L);
    EXPECT_EQ(configuration.CoefficientValue(2), 1.5e-7L);  // row 3 not reached
}

TEST_F(CharacteristicPage, NextNeedsANonZeroAAndB) {
    const struct {
        const char *a, *b, *c;
        bool accepted;
    } cases[] = {
        {"1e-3", "2e-4", "1e-7", true}, {"1e-3", "2e-4", "0", true},  // the two-term curve
        {"0", "2e-4", "1e-7", false},   {"1e-3", "0", "1e-7", false}, {"0", "0", "1e-7", false},
    };
    for (const auto& c : cases) {
        EnterCoefficients(c.a, c.b, c.c);
        EXPECT_EQ(ErrorMessageOf([&] { page.NextPressed(); }),
                  c.accepted ? std::string(quenlox::testing::kNoError)
                             : std::string(msg::kEnterNonZeroCoefficients))
            << c.a << " " << c.b << " " << c.c;
    }
}

TEST_F(CharacteristicPage, AnalyticalChartShowsTheCurveInKiloOhms) {
    EnterCoefficients("1.129148e-3", "2.34125e-4", "8.76741e-8");
    const TResistanceChart& chart = page.RefreshChart("-40", "80");
    ASSERT_TRUE(chart.Drawn);
    EXPECT_EQ(chart.Curve.size(), 256u);
    EXPECT_TRUE(chart.Measured.empty());
    EXPECT_TRUE(chart.KiloOhms);
    EXPECT_EQ(chart.YAxisTitle, "Resistance, kOhm");
    EXPECT_NEAR(chart.Curve[0].Resistance, thermistor.ResistanceAt(-40) / 1000, 1e-9);
    EXPECT_EQ(page.CoefficientsGrid.Cell(1, 1), "0.00112915");
}

TEST_F(CharacteristicPage, TableFormReadsCellsAndReportsTheBadOne) {
    page.SelectTableForm();
    EXPECT_TRUE(page.Controls().CSVActionsEnabled);
    EXPECT_FALSE(page.Controls().ThermistorTypeEnabled);
    EXPECT_EQ(page.CoefficientsGrid.Cell(1, 1), "");
    EXPECT_EQ(ErrorMessageOf([&] { page.NextPressed(); }), msg::kEnterExperimentalData);

    EnterRows({{"50", "3605"}, {"", "1"}, {"  25,0 ", "2.2K"}, {"0", ""}});
    page.NextPressed();
    ASSERT_EQ(measured.Count, 2);
    EXPECT_EQ(measured.GetTemperature(0), 25);
    EXPECT_EQ(measured.GetValue(0), 2200);
    EXPECT_EQ(page.DataGrid.Cell(0, 2), "  25.0 ");  // sorted after "0", normalised, written back
    EXPECT_EQ(ErrorMessageOf([&] { page.RefreshChart("0", "50"); }), msg::kNotEnoughData);

    EnterRows({{"30e", "1K"}, {"(5)", "2K"}});  // lenient: text after the number ignored
    page.ReadMeasuredData();
    EXPECT_EQ(measured.GetTemperature(0), -5);
    EXPECT_EQ(measured.GetTemperature(1), 30);
    EXPECT_FALSE(page.Chart().Drawn);

    struct TCase {
        std::pair<std::string, std::string> row;
        std::string message;
    } cases[] = {
        {{"1.2.3", "100"}, msg::FormatIncorrectCell(0, 1)},
        {{"10", "1K5M"}, msg::FormatIncorrectCell(1, 1)},
        {{"10", "ten"}, msg::FormatIncorrectCell(1, 1)},
    };
    for (const auto& c : cases) {
        EnterRows({c.row});
        EXPECT_EQ(ErrorMessageOf([&] { page.ReadMeasuredData(); }), c.message) << c.row.first;
    }
}

TEST_F(CharacteristicPage, MoreThanAHundredRowsAreReadAndFitted) {
    page.SelectTableForm();
    std::vector<std::pair<std::string, std::string>> rows;
    configuration.SetCoefficientValue(0, 1.129148e-3L);
    configuration.SetCoefficientValue(1, 2.34125e-4L);
    configuration.SetCoefficientValue(2, 8.76741e-8L);
    configuration.SetRepresentationForm(TRepresentationForm::rfAnalytical);
    for (int i = 0; i < 150; ++i)
        rows.push_back({std::to_string(i - 40), std::to_string(thermistor.ResistanceAt(i - 40))});
    configuration.SetRepresentationForm(TRepresentationForm::rfTable);
    EnterRows(rows);
    const TResistanceChart& chart = page.RefreshChart("-40", "110");
    ASSERT_TRUE(chart.Drawn);
    EXPECT_EQ(chart.Measured.size(), 150u);
    EXPECT_NEAR(static_cast<double>(configuration.CoefficientValue(1)), 2.34125e-4, 1e-9);
    EXPECT_EQ(chart.ThermistorType, TThermistorType::ttNTC);
}

TEST_F(CharacteristicPage, MeasuredPointsFollowTheCurveIntoKiloOhms) {
    page.SelectTableForm();
    // Up to 900 ohms measured; the curve passes 1000 ohms in the chart range.
    EnterRows({{"90", "900"}, {"100", "677.3"}, {"110", "510"}, {"120", "389"}});
    const TResistanceChart& chart = page.RefreshChart("80", "120");
    ASSERT_TRUE(chart.Drawn);
    EXPECT_TRUE(chart.KiloOhms);
    EXPECT_EQ(chart.Measured.front().Resistance, 0.9);
    EXPECT_EQ(chart.YAxisTitle, "Resistance, kOhm");
}

TEST_F(CharacteristicPage, RangeCheckFlagsTenPercentInKelvin) {
    page.SelectTableForm();
    EnterRows({{"0", "32554"}, {"50", "3605"}, {"100", "677.3"}});
    page.ReadMeasuredData();
    struct TCase {
        const char* min;
        const char* max;
        bool minOut;
        bool maxOut;
    } cases[] = {{"-20", "100", false, false},
                 {"-40", "100", true, false},
                 {"0", "150", false, true},
                 {"-273.15", "100", true, false}};
    for (const auto& c : cases) {
        const TChartRangeCheck& check = page.CheckChartRange(c.min, c.max);
        EXPECT_EQ(check.MinOutOfRange, c.minOut) << c.min;
        EXPECT_EQ(check.MaxOutOfRange, c.maxOut) << c.max;
    }
}

TEST_F(CharacteristicPage, ChartRangeChangeIsSilentAndKeepsWhatWasDone) {
    page.SelectTableForm();
    EnterRows({{"0", "32554"}, {"50", "3605"}});
    EXPECT_FALSE(page.ChartTempChange("-10", "-"));
    EXPECT_EQ(configuration.TempratureMin, -10);
    EXPECT_EQ(configuration.TempratureMax, 80);
    EXPECT_FALSE(page.ChartTempChange("0", "50"));  // too few points, swallowed
    EXPECT_EQ(configuration.TempratureMax, 50);
}

TEST_F(CharacteristicPage, LoadsADatasheetTableAndSavesItBack) {
    page.SelectTableForm();
    const auto range = page.LoadCSV(DataFile("ncp15wf104f03rc.csv"));
    ASSERT_TRUE(range.has_value());
    EXPECT_EQ(range->MinText, "-40");
    EXPECT_EQ(range->MaxText, "125");
    EXPECT_TRUE(page.DataChanged());
    EXPECT_EQ(measured.Count, 34);
    EXPECT_EQ(measured.GetValue(0), 4397119);

    const TResistanceChart& chart = page.RefreshChart(range->MinText, range->MaxText);
    ASSERT_TRUE(chart.Drawn);
    EXPECT_EQ(chart.Measured.size(), 34u);
    EXPECT_FALSE(page.ChartRange().MinOutOfRange);

    const std::string path = ::testing::TempDir() + "/quenlox_page_save.csv";
    page.SaveAsCSV(path);
    EXPECT_EQ(LoadCsvFile(path, 2), page.DataGrid);
    std::filesystem::remove(path);
}

TEST_F(CharacteristicPage, LoadFailuresNameTheFileOrTheCell) {
    page.SelectTableForm();
    const std::string missing = DataFile("no_such_table.csv");
    EXPECT_EQ(ErrorMessageOf([&] { page.LoadCSV(missing); }), "Cannot open file " + missing);
    EXPECT_EQ(page.DataGrid.RowCount(), 10);

    const std::string bad = ::testing::TempDir() + "/quenlox_page_bad.csv";
    TStringGrid grid(3, 2);
    grid.SetCell(0, 1, "25");
    grid.SetCell(1, 1, "10K");
    grid.SetCell(0, 2, "30");
    grid.SetCell(1, 2, "2k2M");
    SaveCsvFile(grid, bad);
    EXPECT_EQ(ErrorMessageOf([&] { page.LoadCSV(bad); }), msg::FormatIncorrectCell(1, 2));
    EXPECT_EQ(page.DataGrid.Cell(1, 2), "2k2M");
    EXPECT_FALSE(page.DataChanged());
    std::filesystem::remove(bad);
}

TEST_F(CharacteristicPage, UnitsRetitleTheGridAndTheAnalyticalFormResetsThem) {
    page.SelectTableForm();
    EnterRows({{"25", "10K"}});
    page.RadioGroupTemperatureUnitsClick(1);
    EXPECT_EQ(page.DataGrid.Cell(0, 0), "Temp, F");
    EXPECT_EQ(page.DataGrid.Cell(0, 1), "25");
    page.ThermistorTypeRadioClick(1);
    EXPECT_EQ(configuration.ThermistorType, TThermistorType::ttPTC);

    const TPageControls& controls = page.SelectAnalyticalForm();
    EXPECT_EQ(controls.InputTemperatureUnits, TTemperatureUnitsEnum::mCelsius);
    EXPECT_EQ(controls.ThermistorType, TThermistorType::ttNTC);
    EXPECT_EQ(page.DataGrid.Cell(0, 0), "Temp, C");
    EXPECT_EQ(page.DataGrid.Cell(0, 1), "");
}

TEST(LoadMeasuredDataFile, ReadsATableIntoTheTableForm) {
    TThermistorConfiguration configuration;
    TTableData measured(100);
    LoadMeasuredDataFile(DataFile("ncp18xh103f03rb_kohm.csv"), configuration, measured, '.');
    EXPECT_EQ(configuration.RepresentationForm(), TRepresentationForm::rfTable);
    ASSERT_EQ(measured.Count, 34);
    EXPECT_EQ(measured.GetTemperature(0), -40);
    EXPECT_EQ(measured.GetValue(0), 195.652);
}

}  // namespace
}  // namespace quenlox
