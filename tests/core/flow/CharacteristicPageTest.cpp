/*
 * Drives the thermistor characteristic page as its user would: it fills grid cells, picks a form,
 * loads files and asks for a reading or a chart, then checks what came of it. Page, configuration,
 * measured table and thermistor are shared by reference within a fixture, so a value typed into a
 * grid is followed into the stored coefficients and on to the computed resistances. Cells are set
 * first, then the matching edited call is made, and only then does a reading or a drawing turn
 * them into a curve. Refusals are checked by their message, the position they name and the state
 * they leave behind.
 */
#include "flow/CharacteristicPage.h"

#include <gtest/gtest.h>

#include "ErrorMessage.h"

#include <cmath>
#include <filesystem>
#include <functional>
#include <string>

#include "flow/CharacteristicInput.h"
#include "flow/SelectorItems.h"
#include "io/Csv.h"
#include "util/Error.h"
#include "util/Messages.h"
#include "util/NumberEntry.h"
#include "util/RealFormat.h"

namespace quenlox {
namespace {

using quenlox::testing::ErrorMessageOf;

// Row 0 is included, so the title of the column comes first in the result.
std::vector<std::string> ColumnOf(const TStringGrid& grid, int column) {
    std::vector<std::string> cells;
    for (int row = 0; row < grid.RowCount(); ++row) cells.push_back(grid.Cell(column, row));
    return cells;
}

std::string DataFile(const char* name) {
    return std::string(QUENLOX_TEST_DATA_DIR) + "/" + name;
}

// Wires the page to objects that the tests can also inspect directly. Members are constructed in
// the order they are declared, so the configuration and the table must stay above the thermistor,
// and the page, which takes all three, must stay last.
class CharacteristicPage : public ::testing::Test {
  protected:
    TThermistorConfiguration configuration;
    // The 100 is no upper limit on the rows: a later test reads 150 into this same table.
    TTableData measured{100};
    TThermistor thermistor{configuration, {}, measured};
    TCharacteristicPage page{configuration, measured, thermistor};

    // Row 0 holds the titles and column 0 the names, so A, B and C go into rows 1 to 3 of column
    // 1. The cells are written straight into the grid, which is why the page is told of the edit
    // afterwards.
    void EnterCoefficients(const char* a, const char* b, const char* c) {
        page.CoefficientsGrid.SetCell(1, 1, a);
        page.CoefficientsGrid.SetCell(1, 2, b);
        page.CoefficientsGrid.SetCell(1, 3, c);
        page.CoefficientsEdited();
    }
    // Replaces the whole table with temperature and resistance pairs. The row count is set to the
    // pairs plus the title row, so four pairs make five rows and a shorter table keeps no rows of
    // a longer one before it.
    void EnterRows(const std::vector<std::pair<std::string, std::string>>& rows) {
        page.DataGrid.SetRowCount(static_cast<int>(rows.size()) + 1);
        for (std::size_t i = 0; i < rows.size(); ++i) {
            page.DataGrid.SetCell(0, static_cast<int>(i) + 1, rows[i].first);
            page.DataGrid.SetCell(1, static_cast<int>(i) + 1, rows[i].second);
        }
        // Has to come after the last cell is written: this call also drops the report of an
        // earlier fit, which would otherwise describe rows that are gone.
        page.DataEdited();
    }
};

// Pins the state before any input. The zero coefficients make a reading throw, while a drawing in
// the same state returns a chart with Drawn false and throws nothing.
TEST_F(CharacteristicPage, StartsInTheAnalyticalFormWithZeroCoefficients) {
    EXPECT_EQ(page.CoefficientsGrid.Row(0), (std::vector<std::string>{"Name", "Value"}));
    EXPECT_EQ(page.CoefficientsGrid.Row(2), (std::vector<std::string>{"B", "  0"}));
    EXPECT_EQ(page.DataGrid.RowCount(), 10);
    EXPECT_EQ(page.DataGrid.Row(0), (std::vector<std::string>{"Temp, C", "Resistance, Ohm"}));
    EXPECT_FALSE(page.Controls().CSVActionsEnabled);
    EXPECT_FALSE(page.Controls().DataGridEnabled);
    EXPECT_TRUE(page.Controls().ThermistorTypeEnabled);
    EXPECT_FALSE(page.DataChanged());
    EXPECT_EQ(ErrorMessageOf([&] { page.ReadCharacteristic(); }), msg::kEnterNonZeroCoefficients);
    EXPECT_FALSE(page.DrawChart("-40", "80").Drawn);  // nothing entered yet
}

// The cell keeps the text and the configuration keeps the number, and the two are checked apart.
// The decimal comma in 1,5e-7 is read as a point but not rewritten in the cell.
TEST_F(CharacteristicPage, CoefficientCellsKeepTheTypedTextOrNameTheBadCoefficient) {
    EnterCoefficients("1e-3", "2e-4", "1,5e-7");
    page.ReadCharacteristic();
    EXPECT_EQ(page.CoefficientsGrid.Cell(1, 3), "1,5e-7");
    // The comparison is exact, so the stored coefficient has to be the very double that the
    // literal gives; a value off by one last digit would fail.
    EXPECT_EQ(configuration.CoefficientValue(2), static_cast<double>(1.5e-7));

    // Every typed digit counts, beyond the 15 a shortest-form rewrite would keep.
    EnterCoefficients("1.12914812345678912e-3", "2.34125e-4", "8.76741e-8");
    page.ReadCharacteristic();
    EXPECT_EQ(configuration.CoefficientValue(0), static_cast<double>(1.12914812345678912e-3));

    EnterCoefficients("1e-3", "abc", "1e-7");
    try {
        // Reads the grid alone, without the check for zero coefficients that a full reading adds.
        // The try block is used instead of ErrorMessageOf because the position of the error is
        // needed as well as its text.
        page.ReadCoefficientsGrid();
        ADD_FAILURE() << "no error";
    } catch (const Error& error) {
        // Both sides are C strings, so EXPECT_STREQ is needed to compare their text; EXPECT_EQ
        // would compare the pointers.
        EXPECT_STREQ(error.what(), "Incorrect value at B coefficient");
        EXPECT_EQ(error.Position().Line, 2);  // the cell: row of B, value column
        EXPECT_EQ(error.Position().Column, 2);
    }
    EXPECT_EQ(page.CoefficientsGrid.Cell(1, 2), "abc");
    // Rows are read from the top and stored one at a time. A already holds the new 1e-3 when the B
    // cell throws, while C still holds the value of the reading before.
    EXPECT_EQ(configuration.CoefficientValue(0), static_cast<double>(1e-3));
    EXPECT_EQ(configuration.CoefficientValue(2),
              static_cast<double>(8.76741e-8));  // row 3 not reached
}

// C may be zero, since A + B ln R alone still describes a curve. A zero A or a zero B is refused
// with the same message, whatever the other two are.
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
        // Both arms are turned into std::string so that the conditional has a single type and the
        // texts are compared by content.
        EXPECT_EQ(ErrorMessageOf([&] { page.ReadCharacteristic(); }),
                  c.accepted ? std::string(quenlox::testing::kNoError)
                             : std::string(msg::kEnterNonZeroCoefficients))
            << c.a << " " << c.b << " " << c.c;
    }
}

TEST_F(CharacteristicPage, AnalyticalChartShowsTheCurveInKiloOhms) {
    EnterCoefficients("1.129148e-3", "2.34125e-4", "8.76741e-8");
    const TResistanceChart& chart = page.DrawChart("-40", "80");
    ASSERT_TRUE(chart.Drawn);
    EXPECT_EQ(chart.Curve.size(), 256u);
    EXPECT_TRUE(chart.Measured.empty());
    EXPECT_TRUE(chart.KiloOhms);
    EXPECT_EQ(chart.YAxisTitle, "Resistance, k\u03A9");
    // The first curve point lies at the lower end of the requested range. ResistanceAt answers in
    // ohms and the chart is in kilo-ohms, hence the division by 1000.
    EXPECT_NEAR(chart.Curve[0].Resistance, thermistor.ResistanceAt(-40) / 1000, 1e-9);
    EXPECT_EQ(page.CoefficientsGrid.Cell(1, 1), "1.129148e-3");  // as typed
}

// Covers what counts as a data row, how cells are normalised and sorted, and how a bad cell is
// named.
TEST_F(CharacteristicPage, TableFormReadsCellsAndReportsTheBadOne) {
    page.SelectTableForm();
    EXPECT_TRUE(page.Controls().CSVActionsEnabled);
    EXPECT_FALSE(page.Controls().ThermistorTypeEnabled);
    EXPECT_EQ(page.CoefficientsGrid.Cell(1, 1), "");
    EXPECT_EQ(ErrorMessageOf([&] { page.ReadCharacteristic(); }), msg::kEnterExperimentalData);

    // Only the rows of 50 and 25 have both cells filled, so two points are read, too few for a
    // fit. They stay in the measured table although the reading is refused, sorted by temperature
    // with 25 first.
    EnterRows({{"50", "3605"}, {"", "1"}, {"  25,0 ", "2.2K"}, {"0", ""}});
    EXPECT_EQ(ErrorMessageOf([&] { page.ReadCharacteristic(); }), msg::kNotEnoughData);
    ASSERT_EQ(measured.Count, 2);
    EXPECT_EQ(measured.GetTemperature(0), 25);
    EXPECT_EQ(measured.GetValue(0), 2200);
    EXPECT_EQ(page.DataGrid.Cell(0, 2), "  25.0 ");  // sorted after "0", normalised, written back
    EXPECT_EQ(ErrorMessageOf([&] { page.DrawChart("0", "50"); }), msg::kNotEnoughData);

    EnterRows({{"30e", "1K"}, {"(5)", "2K"}});  // lenient: text after the number ignored
    page.ReadMeasuredData();
    // Parentheses mark a negative number: (5) is read as -5 and therefore sorts before 30.
    EXPECT_EQ(measured.GetTemperature(0), -5);
    EXPECT_EQ(measured.GetTemperature(1), 30);
    // Reading the data draws nothing, and the drawing attempted above was refused, so there is
    // still no chart.
    EXPECT_FALSE(page.Chart().Drawn);

    // Row and column as the user counts them, and the cell as the error's position.
    struct TCase {
        // Rows and columns count from 1 and leave the title row out: the resistance cell of the
        // second pair is row 2, column 2, although its grid column index is 1.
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
            // One side is a std::string here, so EXPECT_EQ compares the text and not the pointers.
            EXPECT_EQ(error.what(), c.message);
            EXPECT_EQ(error.Position().Line, c.row) << c.message;
            EXPECT_EQ(error.Position().Column, c.column) << c.message;
        }
    }
}

TEST_F(CharacteristicPage, TableNextFitsTheDataAsItStandsNow) {
    page.SelectTableForm();
    EnterRows({{"0", "32554"}, {"25", "10000"}, {"50", "3605"}, {"100", "677.3"}});
    page.ReadCharacteristic();
    // Kept to show later that a second reading really fitted again; an unchanged A would mean that
    // the old fit was reused.
    const long double fittedA = configuration.CoefficientValue(0);
    EXPECT_NE(fittedA, 0);
    EXPECT_EQ(configuration.ThermistorType, TThermistorType::ttNTC);
    EXPECT_FALSE(page.CoefficientsGrid.Cell(1, 1).empty());  // the fit is shown

    // Rows edited without a chart drawing: Next fits them, not the earlier data.
    EnterRows({{"0", "65108"}, {"25", "20000"}, {"50", "7210"}, {"100", "1354.6"}});
    // Each resistance was doubled, for example 3605 to 7210, so ln R grows by ln 2 at the same
    // temperatures and the coefficients have to change.
    page.ReadCharacteristic();
    EXPECT_NE(configuration.CoefficientValue(0), fittedA);
    // Four points against three coefficients give a fit that need not pass through any of them, so
    // 20000 is only expected to within 20 ohms, or 0.1%.
    EXPECT_NEAR(static_cast<double>(thermistor.ResistanceAt(25)), 20000, 20);

    // Too few rows now: Next refuses instead of keeping the earlier fit.
    EnterRows({{"0", "65108"}, {"25", "20000"}});
    EXPECT_EQ(ErrorMessageOf([&] { page.ReadCharacteristic(); }), msg::kNotEnoughData);
}

// Builds 150 rows from known coefficients, then expects the fit to find those coefficients again.
TEST_F(CharacteristicPage, MoreThanAHundredRowsAreReadAndFitted) {
    page.SelectTableForm();
    std::vector<std::pair<std::string, std::string>> rows;
    configuration.SetCoefficientValue(0, 1.129148e-3L);
    configuration.SetCoefficientValue(1, 2.34125e-4L);
    configuration.SetCoefficientValue(2, 8.76741e-8L);
    // The thermistor reads the shared configuration, so this switch lets ResistanceAt work from
    // the three coefficients just set. The table form has to be restored before the rows are
    // entered, or the configuration would no longer match the form the page shows.
    configuration.SetRepresentationForm(TRepresentationForm::rfAnalytical);
    // One row per degree, from -40 to 109. The texts are rounded by std::to_string, so the fitted
    // B is compared with a tolerance and not exactly.
    for (int i = 0; i < 150; ++i)
        rows.push_back({std::to_string(i - 40), std::to_string(thermistor.ResistanceAt(i - 40))});
    configuration.SetRepresentationForm(TRepresentationForm::rfTable);
    EnterRows(rows);
    const TResistanceChart& chart = page.DrawChart("-40", "110");
    ASSERT_TRUE(chart.Drawn);
    EXPECT_EQ(chart.Measured.size(), 150u);
    EXPECT_NEAR(static_cast<double>(configuration.CoefficientValue(1)), 2.34125e-4, 1e-9);
    EXPECT_EQ(chart.ThermistorType, TThermistorType::ttNTC);
}

TEST_F(CharacteristicPage, MeasuredPointsFollowTheCurveIntoKiloOhms) {
    page.SelectTableForm();
    // Up to 900 ohms measured; the curve passes 1000 ohms in the chart range.
    EnterRows({{"90", "900"}, {"100", "677.3"}, {"110", "510"}, {"120", "389"}});
    const TResistanceChart& chart = page.DrawChart("80", "120");
    ASSERT_TRUE(chart.Drawn);
    EXPECT_TRUE(chart.KiloOhms);
    // The first measured point, 900 ohms at 90 C, is divided by 1000 like the curve. Points and
    // curve share one axis, so the curve's need for kilo-ohms decides for both.
    EXPECT_EQ(chart.Measured.front().Resistance, 0.9);
    EXPECT_EQ(chart.YAxisTitle, "Resistance, k\u03A9");
}

// The data span 0 to 100 C, or 273.15 to 373.15 K. Going down to -20 is 20 K beyond the data,
// about 7% of 273.15, and passes; -40 is about 15% and is flagged. At the top, 150 is 50 K beyond,
// about 13% of 373.15, and is flagged.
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
                 {"-273.15", "100", true, false},
                 // Inside the data the curve is no extrapolation, however narrow the range.
                 {"60", "20", false, false}};
    for (const auto& c : cases) {
        // Needs only the measured rows read above; no fit or chart is involved. Each end is judged
        // by itself, so the last case passes even with its minimum above its maximum.
        const TChartRangeCheck& check = page.CheckChartRange(c.min, c.max);
        EXPECT_EQ(check.MinOutOfRange, c.minOut) << c.min;
        EXPECT_EQ(check.MaxOutOfRange, c.maxOut) << c.max;
    }
}

// Here an unreadable number or too few rows gives false, where a direct call of DrawChart throws.
TEST_F(CharacteristicPage, ChartRangeChangeIsSilentAndZoomsTheChartOnly) {
    page.SelectTableForm();
    EnterRows({{"0", "32554"}, {"50", "3605"}});
    EXPECT_FALSE(page.SetChartRange("-10", "-"));
    EXPECT_FALSE(page.SetChartRange("0", "50"));  // too few points, swallowed
    EnterRows({{"0", "32554"}, {"50", "3605"}, {"100", "677.3"}});
    EXPECT_TRUE(page.SetChartRange("10", "60"));
    EXPECT_EQ(page.Chart().Curve.front().Temperature, 10);
    // The test sets neither of these limits: -20 and 80 are what the configuration held from the
    // start, and a zoom to 10 to 60 must not reach them.
    EXPECT_EQ(configuration.TempratureMin, -20);
    EXPECT_EQ(configuration.TempratureMax, 80);
}

TEST_F(CharacteristicPage, LoadsADatasheetTableAndSavesItBack) {
    page.SelectTableForm();
    const auto range = page.LoadDataFile(DataFile("ncp15wf104f03rc.csv"));
    // An ASSERT, because the range is dereferenced from here on and an empty optional must end the
    // test.
    ASSERT_TRUE(range.has_value());
    EXPECT_EQ(range->MinText, "-40");
    EXPECT_EQ(range->MaxText, "125");
    EXPECT_TRUE(page.DataChanged());
    EXPECT_EQ(measured.Count, 34);
    EXPECT_EQ(measured.GetValue(0), 4397119);

    const TResistanceChart& chart = page.DrawChart(range->MinText, range->MaxText);
    ASSERT_TRUE(chart.Drawn);
    EXPECT_EQ(chart.Measured.size(), 34u);
    // The chart was drawn over exactly the span the file reported, so neither end can lie outside
    // the data.
    EXPECT_FALSE(page.ChartRange().MinOutOfRange);

    const std::string path = ::testing::TempDir() + "/quenlox_page_save.csv";
    page.SaveDataFile(path);
    // Compares whole grids, so the title row and the place of each cell must survive the round
    // trip, not just the numbers.
    EXPECT_EQ(LoadCsvFile(path, 2), page.DataGrid);
    std::filesystem::remove(path);
}

TEST_F(CharacteristicPage, LoadFailuresNameTheFileOrTheCell) {
    page.SelectTableForm();
    const std::string missing = DataFile("no_such_table.csv");
    EXPECT_EQ(ErrorMessageOf([&] { page.LoadDataFile(missing); }),
              "Cannot open file " + missing + ". No such file or directory");
    // A file that cannot be opened leaves the grid as it was, with its 10 starting rows.
    EXPECT_EQ(page.DataGrid.RowCount(), 10);

    const std::string bad = ::testing::TempDir() + "/quenlox_page_bad.csv";
    // Three rows by two columns. Row 0 is left blank in the place of the titles, and the
    // resistance in row 2 carries both a K and an M suffix.
    TStringGrid grid(3, 2);
    grid.SetCell(0, 1, "25");
    grid.SetCell(1, 1, "10K");
    grid.SetCell(0, 2, "30");
    grid.SetCell(1, 2, "2k2M");
    SaveCsvFile(grid, bad);
    EXPECT_EQ(ErrorMessageOf([&] { page.LoadDataFile(bad); }),
              bad + ":3: K and M suffixes simultaneous using are not enabled");
    // Unlike a file that cannot be opened, one with a bad cell does reach the grid, where the
    // faulty text can be seen. It does not count as changed data.
    EXPECT_EQ(page.DataGrid.Cell(1, 2), "2k2M");
    EXPECT_FALSE(page.DataChanged());
    std::filesystem::remove(bad);
}

// The unit named in the title is applied once, on loading. The grid is then titled in ohms and
// holds ohms, so saving and loading again must not scale the values a second time.
TEST_F(CharacteristicPage, ResistancesInTheTitlesUnitLoadAsOhmsAndSaveAsOhms) {
    page.SelectTableForm();
    ASSERT_TRUE(page.LoadDataFile(DataFile("ncp18xh103f03rb_kohm.csv")).has_value());
    EXPECT_EQ(page.DataGrid.Cell(1, 0), "Resistance, Ohm");
    EXPECT_EQ(page.DataGrid.Cell(1, 1), "195652");
    EXPECT_EQ(measured.GetValue(0), 195652);
    const std::string path = ::testing::TempDir() + "/quenlox_page_ohms.csv";
    page.SaveDataFile(path);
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
    ASSERT_TRUE(page.LoadDataFile(path).has_value());
    // The bare 1.5 takes its unit from the title and becomes 1500000. The cell 1M has a suffix of
    // its own, so the title's unit is not applied on top: it keeps its text and is read as
    // 1000000.
    EXPECT_EQ(page.DataGrid.Cell(1, 1), "1500000");
    EXPECT_EQ(page.DataGrid.Cell(1, 2), "1M");
    EXPECT_EQ(measured.GetValue(0), 1500000);
    EXPECT_EQ(measured.GetValue(1), 1000000);
    std::filesystem::remove(path);
}

TEST_F(CharacteristicPage, FitReportFollowsEveryFitAndClearsWhenTheDataChange) {
    page.SelectTableForm();
    const auto range = page.LoadDataFile(DataFile("ntcle100e3103.csv"));
    ASSERT_TRUE(range.has_value());
    // Loading only reads the rows; the report appears with the first fit, which the drawing below
    // makes.
    EXPECT_FALSE(page.FitReport().has_value());
    const auto draw = [&] { page.DrawChart(range->MinText, range->MaxText); };

    draw();
    ASSERT_TRUE(page.FitReport().has_value());
    EXPECT_EQ(page.FitReport()->Points.size(), 29u);
    EXPECT_EQ(page.FitReport()->Points.front().Temperature, -40);
    EXPECT_EQ(page.FitReport()->Points.back().Temperature, 100);
    EXPECT_LT(page.FitReport()->Rms, 0.05);

    // The ways in which the data behind a report can change. Each of them has to drop it, even
    // loading the same file again, because the report describes a fit that has not been made for
    // the new state.
    const std::function<void()> changes[] = {
        [&] { page.DataEdited(); },
        [&] { page.SetInputUnits(TTemperatureUnitsEnum::mFahrenheit); },
        [&] { page.ClearData(); },
        [&] { page.LoadDataFile(DataFile("ntcle100e3103.csv")); },
        [&] {
            page.SelectAnalyticalForm();
            page.SelectTableForm();  // the rows come back, not their fit
        },
    };
    for (const auto& change : changes) {
        // The change before may have emptied the grid or left the units in Fahrenheit, so each
        // round restores both and draws again. The report must exist before the change, or its
        // absence afterwards would prove nothing.
        page.LoadDataFile(DataFile("ntcle100e3103.csv"));
        page.SetInputUnits(TTemperatureUnitsEnum::mCelsius);
        draw();
        ASSERT_TRUE(page.FitReport().has_value());
        change();
        EXPECT_FALSE(page.FitReport().has_value());
    }

    // Two rows are too few for a fit, and a drawing that is refused must not leave a report
    // either.
    EnterRows({{"25", "10K"}, {"50", "3K6"}});
    EXPECT_NE(ErrorMessageOf(draw), testing::kNoError);
    EXPECT_FALSE(page.FitReport().has_value());
}

TEST_F(CharacteristicPage, ResidualCellsSitBesideTheRowsTheirPointsWereReadFrom) {
    page.SelectTableForm();
    page.DecimalSeparator = ',';
    // Unsorted, with a row that is not read and a blank row between the data.
    EnterRows({{"50", "3K6"},
               {"30", ""},
               {"0", "32K6"},
               {"", ""},
               {"-20", "97K"},
               {"25", "10K"},
               {"80", "1K25"}});
    page.ReadCharacteristic();  // Next fits too, and reports
    ASSERT_TRUE(page.FitReport().has_value());
    ASSERT_EQ(page.FitReport()->Points.size(), 5u);

    // The order after sorting by temperature. The row of 30 keeps its place although it has no
    // resistance, and the blank row moves to the end. Rows and points therefore count differently:
    // 50 stands in row 5 but is the fourth point.
    const std::vector<std::string> temperatures{"-20", "0", "25", "30", "50", "80", ""};
    long double worst = 0, sumOfSquares = 0;
    std::string worstAt;
    for (int row = 1; row <= 7; ++row) {
        SCOPED_TRACE(row);
        // An ASSERT, because the residuals below are matched to rows and mean nothing if the order
        // differs.
        ASSERT_EQ(page.DataGrid.Cell(0, row), temperatures[row - 1]);
        if (page.DataGrid.Cell(1, row).empty()) {
            EXPECT_EQ(page.ResidualCell(row), "");
            continue;
        }
        // The model's temperature at the row's own resistance, from the coefficients.
        const long double lnR = std::log(StrToResistance(page.DataGrid.Cell(1, row), ','));
        // The residual is the temperature the curve gives for the row's resistance minus the
        // temperature in the row, so it is positive where the curve reads too warm. The comma is
        // passed because the cells are read with the page's separator.
        const long double residual =
            1 / (configuration.CoefficientValue(0) + configuration.CoefficientValue(1) * lnR +
                 configuration.CoefficientValue(2) * lnR * lnR * lnR) -
            273.15L - std::stold(page.DataGrid.Cell(0, row));
        EXPECT_EQ(page.ResidualCell(row), FormatGeneralWidth(residual, 0, 2, ','));
        sumOfSquares += residual * residual;
        // The strict comparison keeps the first of two equally large residuals.
        if (std::fabs(residual) > worst) {
            worst = std::fabs(residual);
            worstAt = page.DataGrid.Cell(0, row);
        }
    }
    // The title row and a row past the end give an empty text and no error.
    EXPECT_EQ(page.ResidualCell(0), "");
    EXPECT_EQ(page.ResidualCell(8), "");
    const auto summary = page.FitReportSummary();
    ASSERT_TRUE(summary.has_value());
    // The mean is taken over the 5 points that were read, not over the 7 rows and not reduced by
    // the three fitted coefficients.
    EXPECT_EQ(summary->Rms, FormatGeneralWidth(std::sqrt(sumOfSquares / 5), 0, 2, ','));
    EXPECT_EQ(summary->MaxAbsResidual, FormatGeneralWidth(worst, 0, 2, ','));
    EXPECT_EQ(summary->MaxAbsResidualTemperature, worstAt);
    // Makes sure that a separator is really present: without a fraction in the text, a wrong
    // separator would go unnoticed.
    EXPECT_NE(summary->Rms.find(','), std::string::npos);

    page.DataEdited();  // a row inserted or deleted, a cell typed
    EXPECT_EQ(page.ResidualCell(1), "");
    EXPECT_FALSE(page.FitReportSummary().has_value());
}

TEST_F(CharacteristicPage, UnitsRetitleTheGridAndStayAcrossFormSwitches) {
    page.SelectTableForm();
    EnterRows({{"25", "10K"}});
    page.SetInputUnits(TTemperatureUnitsEnum::mFahrenheit);
    EXPECT_EQ(page.DataGrid.Cell(0, 0), "Temp, F");
    // A change of units gives the typed number a new meaning but does not convert it: 25 stays 25
    // and is now in Fahrenheit.
    EXPECT_EQ(page.DataGrid.Cell(0, 1), "25");

    const TPageControls& controls = page.SelectAnalyticalForm();
    EXPECT_EQ(controls.InputTemperatureUnits, TTemperatureUnitsEnum::mFahrenheit);
    EXPECT_EQ(page.DataGrid.Cell(0, 0), "Temp, F");
    EXPECT_EQ(page.DataGrid.Cell(0, 1), "");
    page.SelectTableForm();
    EXPECT_EQ(page.DataGrid.Cell(0, 1), "25");
}

// Every form keeps what was typed into it while the others are used, and no switch touches
// the units or the formula page's settings.
TEST_F(CharacteristicPage, EveryFormKeepsItsInputsAcrossSwitches) {
    struct FormInputs {
        TRepresentationForm form;
        std::vector<std::string> cells;  // the coefficient grid's values, or the data rows
    };
    // The data rows are already in ascending order and use no decimal comma. Sorting and
    // normalising therefore leave them as they are, and the cells can be compared with the typed
    // texts.
    const FormInputs forms[] = {
        {TRepresentationForm::rfAnalytical, {"1.1e-3", "2.4e-4", "8e-8"}},
        {TRepresentationForm::rfTable, {"0", "32K", "25", "10K", "50", "3K6"}},
        {TRepresentationForm::rfBeta, {"10K", "30", "3435"}},
        {TRepresentationForm::rfPoints, {"0", "32554", "25", "10000", "50", "3605"}},
        {TRepresentationForm::rfRtd, {"1K", "3.9e-3", "-5.8e-7", "-4.2e-12"}},
        {TRepresentationForm::rfKty, {"2000", "7.874e-3", "1.874e-5", "20"}},
        {TRepresentationForm::rfRtTable, {"-40", "332094", "25", "10000", "100", "678"}},
    };
    // The three-point form holds pairs too, but its values go one below the other into the
    // coefficients grid, so it is not a data form here.
    const auto data = [](const FormInputs& f) { return IsDataForm(f.form); };
    // Reads back the visible inputs in the order they were typed. For a data form the index is
    // split into column and row: index 3 is column 1, row 2, the resistance of the second pair.
    const auto shown = [&](const FormInputs& f) {
        std::vector<std::string> cells;
        if (data(f))
            for (std::size_t i = 0; i < f.cells.size(); ++i)
                cells.push_back(
                    page.DataGrid.Cell(static_cast<int>(i % 2), static_cast<int>(i / 2) + 1));
        else
            for (std::size_t i = 0; i < f.cells.size(); ++i)
                cells.push_back(page.CoefficientsGrid.Cell(1, static_cast<int>(i) + 1));
        return cells;
    };
    page.SetInputUnits(TTemperatureUnitsEnum::mFahrenheit);
    configuration.TempratureMin = -55;
    configuration.TempratureMax = 150;
    configuration.TemperatureSteps = 2.5;
    configuration.SetADCResolution(6);
    // A copy, not a reference, so later changes to the live configuration show up as differences
    // from it.
    const TThermistorConfiguration pageTwo = configuration;

    for (const FormInputs& f : forms) {
        page.SelectForm(f.form);
        EXPECT_EQ(page.Form(), f.form);
        EXPECT_EQ(page.Controls().DataGridEnabled, data(f));
        if (data(f)) {
            std::vector<std::pair<std::string, std::string>> rows;
            for (std::size_t i = 0; i + 1 < f.cells.size(); i += 2)
                rows.emplace_back(f.cells[i], f.cells[i + 1]);
            EnterRows(rows);
        } else {
            EXPECT_EQ(page.DataGrid.Cell(0, 1), "") << static_cast<int>(f.form);
            for (std::size_t i = 0; i < f.cells.size(); ++i)
                page.CoefficientsGrid.SetCell(1, static_cast<int>(i) + 1, f.cells[i]);
            page.CoefficientsEdited();
        }
        // The analytical form is the one where the type can be chosen. The falling tables read
        // later set NTC, so finding PTC again on return shows that the choice is kept with the
        // form.
        if (f.form == TRepresentationForm::rfAnalytical)
            page.SetThermistorType(TThermistorType::ttPTC);
    }
    // By the second round each form has been read once, so this round also shows that a fit or a
    // conversion writes nothing into the inputs kept for another form.
    for (int round = 0; round < 2; ++round)
        for (const FormInputs& f : forms) {
            SCOPED_TRACE(static_cast<int>(f.form));
            page.SelectForm(f.form);
            EXPECT_EQ(shown(f), f.cells);
            EXPECT_EQ(page.Controls().ThermistorTypeEnabled,
                      f.form == TRepresentationForm::rfAnalytical);
            if (f.form == TRepresentationForm::rfAnalytical) {
                EXPECT_EQ(configuration.ThermistorType, TThermistorType::ttPTC);
            }
            EXPECT_EQ(configuration.InputTemperatureUnits, TTemperatureUnitsEnum::mFahrenheit);
            EXPECT_EQ(configuration.TempratureMin, pageTwo.TempratureMin);
            EXPECT_EQ(configuration.TempratureMax, pageTwo.TempratureMax);
            EXPECT_EQ(configuration.TemperatureSteps, pageTwo.TemperatureSteps);
            EXPECT_EQ(configuration.ADCResolution, pageTwo.ADCResolution);
            // What is kept is read as typed.
            page.ReadCharacteristic();
        }
}

// One set of inputs with its outcome. A refusal of the inputs as a whole, such as two equal
// temperatures, names no cell and has errorRow 0.
struct InputFormCase {
    const char* name;
    TRepresentationForm form;
    int units;  // item of the units selector
    std::vector<std::string> inputs;
    std::string error;  // kNoError when the inputs give a curve
    int errorRow;       // the grid row a bad cell names; 0 for none
};

class CharacteristicPageInputForms : public CharacteristicPage,
                                     public ::testing::WithParamInterface<InputFormCase> {};

// The inputs reach the beta and three-point forms as typed (K/M entry, either decimal
// point, the input units); bad cells and refusals come back with their messages.
TEST_P(CharacteristicPageInputForms, NextReadsTheInputsIntoCoefficients) {
    const InputFormCase& c = GetParam();
    page.SetInputUnits(InputUnitsOfItem(c.units));
    const TPageControls& controls = page.SelectForm(c.form);
    EXPECT_EQ(controls.Form, c.form);
    EXPECT_FALSE(controls.ThermistorTypeEnabled);
    EXPECT_FALSE(controls.DataGridEnabled);
    // One row per input plus the titles. This is checked before the cells are filled, since the
    // loop below relies on those rows being there.
    ASSERT_EQ(page.CoefficientsGrid.RowCount(), static_cast<int>(c.inputs.size()) + 1);
    for (std::size_t i = 0; i < c.inputs.size(); ++i)
        page.CoefficientsGrid.SetCell(1, static_cast<int>(i) + 1, c.inputs[i]);
    page.CoefficientsEdited();
    page.SetThermistorType(
        ThermistorTypeOfItem(c.form == TRepresentationForm::rfBeta ? 1 : 0));  // overruled

    try {
        page.ReadCharacteristic();
        EXPECT_EQ(testing::kNoError, c.error);
    } catch (const Error& error) {
        EXPECT_EQ(error.what(), c.error);
        EXPECT_EQ(error.Position().Line, c.errorRow);
        EXPECT_FALSE(page.ResultingCoefficients().has_value());
        // A refusal leaves no half-made curve: B is still 0, and the checks below, which need a
        // curve, are skipped.
        EXPECT_EQ(configuration.CoefficientValue(1), 0);  // nothing stored
        return;
    }
    for (std::size_t i = 0; i < c.inputs.size(); ++i)  // the typed texts stay
        EXPECT_EQ(page.CoefficientsGrid.Cell(1, static_cast<int>(i) + 1), c.inputs[i]);
    const auto resulting = page.ResultingCoefficients();
    ASSERT_TRUE(resulting.has_value());
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ((*resulting)[i], FormatGeneral(configuration.CoefficientValue(i), '.'));
    // The configuration ends in the analytical form because the inputs have been turned into A, B
    // and C, which the thermistor then works from.
    EXPECT_EQ(configuration.RepresentationForm(), TRepresentationForm::rfAnalytical);

    // The curve goes through the given resistances (the beta form's R0 at T0).
    const auto celsius = [&](const std::string& t) {
        const long double value = StrToFloatAnySep(t, '.');
        // Item 1 of the selector is Fahrenheit, so 77 is compared at 25 C and 212 at 100 C.
        return c.units == 1 ? FahrenheitToCelsius(value) : value;
    };
    if (c.form == TRepresentationForm::rfBeta) {
        // The beta equation is the Steinhart-Hart one without its cubic term. For 10K, 25 and
        // 3435, B is 1/3435, about 2.911e-4, and A is 1/298.15 - ln(10000)/3435, about 6.727e-4.
        EXPECT_EQ(configuration.CoefficientValue(2), 0);
        EXPECT_EQ(configuration.ThermistorType, TThermistorType::ttNTC);
        EXPECT_NEAR(thermistor.ResistanceAt(static_cast<double>(celsius(c.inputs[1]))) /
                        StrToResistance(c.inputs[0], '.'),
                    1, 1e-12);
    } else {
        // Three points determine three coefficients, so the curve must meet each point to within
        // rounding, unlike the fit of a longer table. The inputs alternate, with temperatures at
        // even indexes and resistances at odd ones.
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(thermistor.ResistanceAt(static_cast<double>(celsius(c.inputs[2 * i]))) /
                            StrToResistance(c.inputs[2 * i + 1], '.'),
                        1, 1e-12)
                << i;
        // The first and last resistances decide the type: 850 to 1200 ohms rises and gives a PTC.
        const bool rising = StrToResistance(c.inputs[5], '.') > StrToResistance(c.inputs[1], '.');
        EXPECT_EQ(configuration.ThermistorType,
                  rising ? TThermistorType::ttPTC : TThermistorType::ttNTC);
    }
    EXPECT_EQ(page.Controls().ThermistorType, configuration.ThermistorType);

    // Any edit or a change of units forgets the result until the next reading.
    page.CoefficientsEdited();
    EXPECT_FALSE(page.ResultingCoefficients().has_value());
    page.ReadCharacteristic();
    // 1 - c.units picks the other of the two items, so the units really change in either case.
    page.SetInputUnits(InputUnitsOfItem(1 - c.units));
    EXPECT_FALSE(page.ResultingCoefficients().has_value());
}

// Each name becomes part of a test name, so it must be unique and made of letters and digits.
// Error rows follow the grid: T1, R1, T2, R2 puts a bad R2 in row 4.
INSTANTIATE_TEST_SUITE_P(
    Rows, CharacteristicPageInputForms,
    ::testing::Values(
        InputFormCase{"BetaDatasheet",
                      TRepresentationForm::rfBeta,
                      0,
                      {"10K", "25", "3435"},
                      testing::kNoError,
                      0},
        InputFormCase{"BetaDecimalCommaAndFahrenheit",
                      TRepresentationForm::rfBeta,
                      1,
                      {"4K7", "77", "3977,5"},
                      testing::kNoError,
                      0},
        InputFormCase{"BetaBadR0",
                      TRepresentationForm::rfBeta,
                      0,
                      {"10Q", "25", "3435"},
                      "Incorrect value at R0",
                      1},
        InputFormCase{"BetaEmptyB",
                      TRepresentationForm::rfBeta,
                      0,
                      {"10K", "25", ""},
                      "Incorrect value at B",
                      3},
        InputFormCase{"BetaZeroB",
                      TRepresentationForm::rfBeta,
                      0,
                      {"10K", "25", "0"},
                      "The beta form needs a B value above 0 K, not 0 (a PTC is given by "
                      "coefficients or points)",
                      0},
        InputFormCase{"PointsNtc",
                      TRepresentationForm::rfPoints,
                      0,
                      {"0", "32.554K", "25", "10K", "50", "3605"},
                      testing::kNoError,
                      0},
        InputFormCase{"PointsPtcInFahrenheit",
                      TRepresentationForm::rfPoints,
                      1,
                      {"32", "850", "122", "1000", "212", "1.2K"},
                      testing::kNoError,
                      0},
        InputFormCase{"PointsBadR2",
                      TRepresentationForm::rfPoints,
                      0,
                      {"0", "32K", "25", "1K5M", "50", "3K6"},
                      "Incorrect value at R2",
                      4},
        InputFormCase{"PointsSameTemperature",
                      TRepresentationForm::rfPoints,
                      0,
                      {"25", "10K", "25", "9K", "50", "3605"},
                      "Two of the three points have the same temperature 25 C: the "
                      "temperatures must differ",
                      0},
        InputFormCase{"PointsTurnBack",
                      TRepresentationForm::rfPoints,
                      0,
                      {"0", "32554", "25", "3700", "50", "3605"},
                      "The Steinhart-Hart curve through the three points turns back between 0 "
                      "C and 50 C: its resistance does not fall throughout, so the points do "
                      "not describe a thermistor there",
                      0}),
    [](const ::testing::TestParamInfo<InputFormCase>& info) { return info.param.name; });

// T0 starts at 25, so only R0 and B have to be typed before the beta form can draw.
TEST_F(CharacteristicPage, InputFormsSetUpTheirRowsAndDrawTheCurve) {
    page.SelectForm(TRepresentationForm::rfBeta);
    EXPECT_EQ(ColumnOf(page.CoefficientsGrid, 0),
              (std::vector<std::string>{"Name", "R0", "T0", "B"}));
    EXPECT_EQ(ColumnOf(page.CoefficientsGrid, 1),
              (std::vector<std::string>{"Value", "", "25", ""}));
    page.CoefficientsGrid.SetCell(1, 1, "10K");
    page.CoefficientsGrid.SetCell(1, 3, "3435");
    page.CoefficientsEdited();
    const TResistanceChart& chart = page.DrawChart("-40", "80");
    ASSERT_TRUE(chart.Drawn);
    EXPECT_TRUE(chart.KiloOhms);
    EXPECT_TRUE(chart.Measured.empty());
    // Guards the front and back calls below, which are undefined on an empty vector.
    ASSERT_FALSE(chart.Curve.empty());
    EXPECT_EQ(chart.Curve.front().Temperature, -40);
    EXPECT_GT(chart.Curve.front().Resistance, chart.Curve.back().Resistance);
    // Drawing derives the coefficients by itself; no separate reading was asked for.
    EXPECT_TRUE(page.ResultingCoefficients().has_value());
    EXPECT_EQ(page.CoefficientsGrid.Cell(1, 1), "10K");  // no coefficient overwrites an input

    page.SelectForm(TRepresentationForm::rfPoints);
    EXPECT_EQ(ColumnOf(page.CoefficientsGrid, 0),
              (std::vector<std::string>{"Name", "T1", "R1", "T2", "R2", "T3", "R3"}));
    // Switching to another form drops the coefficients derived from the beta inputs, so they
    // cannot pass for a result of the three points.
    EXPECT_EQ(configuration.CoefficientValue(0), 0);
    EXPECT_FALSE(page.ResultingCoefficients().has_value());
    EXPECT_EQ(page.Form(), TRepresentationForm::rfPoints);

    // Back to the coefficients: the old rows, their order and indexes.
    EXPECT_EQ(page.SelectForm(TRepresentationForm::rfAnalytical).Form,
              TRepresentationForm::rfAnalytical);
    EXPECT_EQ(ColumnOf(page.CoefficientsGrid, 0),
              (std::vector<std::string>{"Name", "A", "B", "C"}));
    EXPECT_EQ(page.SelectForm(TRepresentationForm::rfTable).Form, TRepresentationForm::rfTable);
    EXPECT_EQ(configuration.RepresentationForm(), TRepresentationForm::rfTable);
}

// Covers the free function, which loads a file without a page: it selects the table form in the
// configuration itself and applies the unit in the title just as the page does.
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
