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

TEST_F(CharacteristicPage, CoefficientCellsKeepTheTypedTextOrNameTheBadCoefficient) {
    EnterCoefficients("1e-3", "2e-4", "1,5e-7");
    page.NextPressed();
    EXPECT_EQ(page.CoefficientsGrid.Cell(1, 3), "1,5e-7");
    EXPECT_EQ(configuration.CoefficientValue(2), 1.5e-7L);

    // Every typed digit counts, beyond the 15 a shortest-form rewrite would keep.
    EnterCoefficients("1.12914812345678912e-3", "2.34125e-4", "8.76741e-8");
    page.NextPressed();
    EXPECT_EQ(configuration.CoefficientValue(0), 1.12914812345678912e-3L);

    EnterCoefficients("1e-3", "abc", "1e-7");
    try {
        page.ReadCoefficientsGrid();
        ADD_FAILURE() << "no error";
    } catch (const Error& error) {
        EXPECT_STREQ(error.what(), "Incorrect value at B coefficient");
        EXPECT_EQ(error.Position().Line, 2);  // the cell: row of B, value column
        EXPECT_EQ(error.Position().Column, 2);
    }
    EXPECT_EQ(page.CoefficientsGrid.Cell(1, 2), "abc");
    EXPECT_EQ(configuration.CoefficientValue(0), 1e-3L);
    EXPECT_EQ(configuration.CoefficientValue(2), 8.76741e-8L);  // row 3 not reached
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
    EXPECT_EQ(page.CoefficientsGrid.Cell(1, 1), "1.129148e-3");  // as typed
}

TEST_F(CharacteristicPage, TableFormReadsCellsAndReportsTheBadOne) {
    page.SelectTableForm();
    EXPECT_TRUE(page.Controls().CSVActionsEnabled);
    EXPECT_FALSE(page.Controls().ThermistorTypeEnabled);
    EXPECT_EQ(page.CoefficientsGrid.Cell(1, 1), "");
    EXPECT_EQ(ErrorMessageOf([&] { page.NextPressed(); }), msg::kEnterExperimentalData);

    EnterRows({{"50", "3605"}, {"", "1"}, {"  25,0 ", "2.2K"}, {"0", ""}});
    EXPECT_EQ(ErrorMessageOf([&] { page.NextPressed(); }), msg::kNotEnoughData);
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

    // Row and column as the user counts them, and the cell as the error's position.
    struct TCase {
        std::vector<std::pair<std::string, std::string>> rows;
        std::string message;
        int row;
        int column;
    } cases[] = {
        {{{"1.2.3", "100"}}, "Incorrect value at row 1, column 1", 1, 1},
        {{{"10", "1K5M"}}, "Incorrect value at row 1, column 2", 1, 2},
        {{{"5", "1K"}, {"10", "ten"}}, "Incorrect value at row 2, column 2", 2, 2},
    };
    for (const auto& c : cases) {
        EnterRows(c.rows);
        try {
            page.ReadMeasuredData();
            ADD_FAILURE() << "no error for " << c.message;
        } catch (const Error& error) {
            EXPECT_EQ(error.what(), c.message);
            EXPECT_EQ(error.Position().Line, c.row) << c.message;
            EXPECT_EQ(error.Position().Column, c.column) << c.message;
        }
    }
}

TEST_F(CharacteristicPage, TableNextFitsTheDataAsItStandsNow) {
    page.SelectTableForm();
    EnterRows({{"0", "32554"}, {"25", "10000"}, {"50", "3605"}, {"100", "677.3"}});
    page.NextPressed();
    const long double fittedA = configuration.CoefficientValue(0);
    EXPECT_NE(fittedA, 0);
    EXPECT_EQ(configuration.ThermistorType, TThermistorType::ttNTC);
    EXPECT_FALSE(page.CoefficientsGrid.Cell(1, 1).empty());  // the fit is shown

    // Rows edited without a chart drawing: Next fits them, not the earlier data.
    EnterRows({{"0", "65108"}, {"25", "20000"}, {"50", "7210"}, {"100", "1354.6"}});
    page.NextPressed();
    EXPECT_NE(configuration.CoefficientValue(0), fittedA);
    EXPECT_NEAR(static_cast<double>(thermistor.ResistanceAt(25)), 20000, 20);

    // Too few rows now: Next refuses instead of keeping the earlier fit.
    EnterRows({{"0", "65108"}, {"25", "20000"}});
    EXPECT_EQ(ErrorMessageOf([&] { page.NextPressed(); }), msg::kNotEnoughData);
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

TEST_F(CharacteristicPage, ResistancesInTheTitlesUnitLoadAsOhmsAndSaveAsOhms) {
    page.SelectTableForm();
    ASSERT_TRUE(page.LoadCSV(DataFile("ncp18xh103f03rb_kohm.csv")).has_value());
    EXPECT_EQ(page.DataGrid.Cell(1, 0), "Resistance, Ohm");
    EXPECT_EQ(page.DataGrid.Cell(1, 1), "195652");
    EXPECT_EQ(measured.GetValue(0), 195652);
    const std::string path = ::testing::TempDir() + "/quenlox_page_ohms.csv";
    page.SaveAsCSV(path);
    EXPECT_EQ(LoadCsvFile(path, 2).Cell(1, 1), "195652");

    {
        TStringGrid mega(3, 2);
        mega.SetCell(0, 0, "T");
        mega.SetCell(1, 0, "Resistance MOhm");
        mega.SetCell(0, 1, "25");
        mega.SetCell(1, 1, "1.5");
        mega.SetCell(0, 2, "30");
        mega.SetCell(1, 2, "1M");
        SaveCsvFile(mega, path);
    }
    ASSERT_TRUE(page.LoadCSV(path).has_value());
    EXPECT_EQ(page.DataGrid.Cell(1, 1), "1500000");
    EXPECT_EQ(page.DataGrid.Cell(1, 2), "1M");
    EXPECT_EQ(measured.GetValue(0), 1500000);
    EXPECT_EQ(measured.GetValue(1), 1000000);
    std::filesystem::remove(path);
}

TEST_F(CharacteristicPage, FitReportFollowsEveryFitAndClearsWhenTheDataChange) {
    page.SelectTableForm();
    const auto range = page.LoadCSV(DataFile("ntcle100e3103.csv"));
    ASSERT_TRUE(range.has_value());
    EXPECT_FALSE(page.FitReport().has_value());
    const auto draw = [&] { page.RefreshChart(range->MinText, range->MaxText); };

    draw();
    ASSERT_TRUE(page.FitReport().has_value());
    EXPECT_EQ(page.FitReport()->Points.size(), 29u);
    EXPECT_EQ(page.FitReport()->Points.front().Temperature, -40);
    EXPECT_EQ(page.FitReport()->Points.back().Temperature, 100);
    EXPECT_LT(page.FitReport()->Rms, 0.05);

    const std::function<void()> changes[] = {
        [&] { page.DataGridEditChange(); },
        [&] { page.RadioGroupTemperatureUnitsClick(1); },
        [&] { page.ClearGrid(); },
        [&] { page.LoadCSV(DataFile("ntcle100e3103.csv")); },
        [&] { page.SelectTableForm(); },
    };
    for (const auto& change : changes) {
        page.LoadCSV(DataFile("ntcle100e3103.csv"));
        page.RadioGroupTemperatureUnitsClick(0);
        draw();
        ASSERT_TRUE(page.FitReport().has_value());
        change();
        EXPECT_FALSE(page.FitReport().has_value());
    }

    EnterRows({{"25", "10K"}, {"50", "3K6"}});
    EXPECT_NE(ErrorMessageOf(draw), testing::kNoError);
    EXPECT_FALSE(page.FitReport().has_value());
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
    EXPECT_EQ(measured.GetValue(0), 195652);  // the title names kilo-ohms
}

}  // namespace
}  // namespace quenlox
