#pragma once
// The characteristic page without its widgets: the forms of the characteristic (analytical
// coefficients, a measured table, the beta form, three points, the platinum RTD, the silicon
// PTC, the manufacturer's R-T table), the coefficient grid and the measured-data grid as cell
// texts, their reading into the configuration and the measured-data table, the measured-data
// file, the checks of the page's Next button and what the resistance chart must show.
//
// The beta, three-point, RTD and KTY forms type their inputs into the coefficient grid (R0,
// T0, B; T1, R1 .. T3, R3; R0, A, B, C; R25, A, B, t_ref), the table and R-T table forms
// their pairs into the data grid. Every form but the analytical one ends as a characteristic
// of the configuration's own (SetCharacteristic), the table form's as its fit: every later
// step is unchanged. Each form keeps its own inputs while another one is chosen, and a switch
// of form changes nothing of the formula page's settings.
//
// The page does not own the configuration, the measured data or the thermistor; it holds
// both grids, the flag that data was entered (FDataChanged) and the chart's content
// (TCharacteristicPageState). The GUI shows the grids and the chart and calls the methods
// for what the user did; every method raises quenlox::Error with the system's message on
// failure.

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "io/StringGrid.h"
#include "model/Configuration.h"
#include "model/FitReport.h"
#include "model/MeasuredDataFile.h"
#include "model/SensorCharacteristic.h"
#include "model/TableData.h"
#include "model/Thermistor.h"
#include "project/Project.h"

namespace quenlox {

/// What the GUI switches after a change of the representation form.
struct TPageControls {
    TRepresentationForm Form = TRepresentationForm::rfAnalytical;
    bool CSVActionsEnabled = false;
    bool DataGridEnabled = false;
    bool ThermistorTypeEnabled = true;
    /// The selectors and unit labels show these (the analytical form resets them).
    TTemperatureUnitsEnum InputTemperatureUnits = TTemperatureUnitsEnum::mCelsius;
    TThermistorType ThermistorType = TThermistorType::ttNTC;
};

/// One chart point: temperature in InputTemperatureUnits, resistance in the chart's unit
/// (ohms, or kilo-ohms when KiloOhms is set).
struct TChartPoint {
    double Temperature = 0;
    double Resistance = 0;
};

/// The content of the resistance chart.
struct TResistanceChart {
    /// False while the chart is emptied (after a failed or before any drawing).
    bool Drawn = false;
    /// Series 1, the sampled curve.
    std::vector<TChartPoint> Curve;
    /// Series 2, the measured pairs (table form only).
    std::vector<TChartPoint> Measured;
    bool KiloOhms = false;
    /// "Resistance, kΩ" or "Resistance, Ω".
    std::string YAxisTitle;
    /// The item the thermistor type selector shows after the drawing.
    TThermistorType ThermistorType = TThermistorType::ttNTC;
};

/// The summary of a fit report as the page shows it: the rms and the largest residual with
/// two significant digits, the measured temperature where it lies in the shortest general
/// form, all in the input units with the locale's decimal separator.
struct TFitReportTexts {
    std::string Rms;
    std::string MaxAbsResidual;
    std::string MaxAbsResidualTemperature;
};

/// Which chart range edits (and their labels) are shown in red.
struct TChartRangeCheck {
    bool MinOutOfRange = false;
    bool MaxOutOfRange = false;
};

/// The texts a successful load puts into the chart range edits: the lowest and the
/// highest measured temperature, in the shortest general form.
struct TChartRangeTexts {
    std::string MinText;
    std::string MaxText;
};

/// The inputs of a form while another one is chosen.
struct TKeptFormInputs {
    TStringGrid CoefficientsGrid;
    TStringGrid DataGrid;
    std::string DataFile;
    bool DataFromFile = false;
    /// The analytical form's type.
    TThermistorType ThermistorType = TThermistorType::ttNTC;
};

/// The data grid of a form as it was before a Clear or a load replaced it, for Undo.
struct TDataGridUndo {
    TRepresentationForm Form = TRepresentationForm::rfTable;
    TStringGrid DataGrid;
    std::string DataFile;
    bool DataFromFile = false;
};

/// The inputs last read into a characteristic of its own, and that characteristic: read
/// again unchanged, they give the same one, so that whoever compares it sees no change.
struct TReadCharacteristic {
    TRepresentationForm Form = TRepresentationForm::rfAnalytical;
    TTemperatureUnitsEnum Units = TTemperatureUnitsEnum::mCelsius;
    std::vector<std::string> Cells;
    bool FileLines = false;
    std::shared_ptr<const TCharacteristic> Characteristic;
};

/// What the page holds besides the objects it works on: the grids, the form, the flags, the
/// data file, the chart and the fit report. Assigning it gives a page another's content.
struct TCharacteristicPageState {
    /// The locale's decimal separator, used for every number read or shown.
    char DecimalSeparator = '.';
    /// 2 columns: titles "Name", "Value"; then the coefficients A, B, C (analytical, table and
    /// R-T table form) or the inputs of the form (InputNames).
    TStringGrid CoefficientsGrid;
    /// 2 columns × 10 rows at start: row 0 the titles, then temperature / resistance texts.
    TStringGrid DataGrid;

  protected:
    TRepresentationForm FForm = TRepresentationForm::rfAnalytical;
    bool FDataChanged = false;
    /// The inputs of a form other than the analytical and the table form were read into the
    /// configuration since their last change.
    bool FResultRead = false;
    std::string FDataFile;
    /// The data grid holds the data file as it was loaded: row r is the file's line r + 1.
    bool FDataFromFile = false;
    std::array<std::optional<TKeptFormInputs>, kRepresentationFormCount> FKept;
    std::optional<TReadCharacteristic> FRead;
    TPageControls FControls;
    TResistanceChart FChart;
    TChartRangeCheck FChartRange;
    std::optional<TFitReport> FFitReport;
    /// The data grid row each point of FFitReport was read from.
    std::vector<int> FFitReportRows;
    /// The data grids a Clear or a load replaced, the latest last.
    std::vector<TDataGridUndo> FDataUndo;
};

class TCharacteristicPage : public TCharacteristicPageState {
  public:
    /// The page starts as the program does: in the analytical form, the coefficients 0.
    TCharacteristicPage(TThermistorConfiguration& configuration, TTableData& measuredData,
                        TThermistor& thermistor);

    bool DataChanged() const { return FDataChanged; }
    /// The measured-data file last loaded into the data grid; empty after a change of
    /// form or a Clear.
    const std::string& DataFileName() const { return FDataFile; }
    /// Takes the content of `other` (not the objects it works on).
    void TakeContentOf(TCharacteristicPage&& other) {
        TCharacteristicPageState::operator=(std::move(other));
    }
    /// Shows applied inputs as entered data: the form, its inputs in the coefficient grid
    /// (the fitted coefficients in the table form, with the fit report of the measured
    /// data), `dataRows` in the data grid (table and R-T table form; the other forms empty
    /// it), the selectors as the configuration holds them. The inputs were read into the
    /// objects the page works on already; the chart stays empty until it is drawn.
    void ShowApplied(const TCharacteristicInput& characteristic, TStringGrid dataRows);
    const TPageControls& Controls() const { return FControls; }
    TRepresentationForm Form() const { return FForm; }
    /// The coefficients A, B, C the beta or three-point inputs gave at their last reading,
    /// in the shortest general form; nothing in the other forms, before a reading and once
    /// an input or the units change.
    std::optional<std::array<std::string, 3>> ResultingCoefficients() const;
    /// The Description() of the characteristic the inputs of a form beyond the analytical
    /// and the table form gave at their last reading; nothing before it and once an input
    /// or the units change.
    std::optional<std::string> ReadDescription() const;
    const TResistanceChart& Chart() const { return FChart; }
    const TChartRangeCheck& ChartRange() const { return FChartRange; }
    /// The report of the last fit of the table form made by drawing the chart (model
    /// temperature and residual per measured pair, rms, largest residual); nothing before
    /// the first fit, after a failed drawing, and once the data or their units change
    /// (an edit, a load, clearing the grid, a switch of the form or of the units).
    const std::optional<TFitReport>& FitReport() const { return FFitReport; }
    /// The residual of the report's point read from data grid row `row`, with two
    /// significant digits; empty without a report, for the title row and for rows that
    /// were not read (an empty cell, or a row added since).
    std::string ResidualCell(int row) const;
    /// The summary of FitReport(); nothing without a report.
    std::optional<TFitReportTexts> FitReportSummary() const;

    // Representation form.
    /// Chooses another form (the chosen one again changes nothing). The inputs of the form
    /// left are kept; the form chosen shows its own as it was left (the analytical form its
    /// A, B, C and its type, the table and R-T table forms their rows and data file), or, the
    /// first time, its rows with their start texts (InputNames, DefaultInputTexts) and an
    /// empty data grid. The configuration's coefficients become 0 and its characteristic of
    /// its own goes until the inputs are read; the measured data, the fit report and the
    /// chart are emptied; the units and the formula page's settings stay. The type selector
    /// is enabled in the analytical form only, the data grid and the CSV actions in the
    /// table and R-T table forms.
    const TPageControls& SelectForm(TRepresentationForm form);
    const TPageControls& SelectAnalyticalForm() {
        return SelectForm(TRepresentationForm::rfAnalytical);
    }
    const TPageControls& SelectTableForm() { return SelectForm(TRepresentationForm::rfTable); }

    // Coefficient grid.
    /// Titles "Name" and "Value" and the names of the form's rows; the value column holds
    /// the form's start texts (empty for the coefficients).
    void SetupCoefficientsGrid();
    /// The configuration's coefficients into the value column, as "%3.6g" (analytical and
    /// table form; the inputs of the other forms stay as typed).
    void ShowCoefficients();
    /// Analytical and table form: reads rows 1..3 into the configuration, the cells keeping
    /// the typed text. A cell that does not convert raises "Incorrect value at %s
    /// coefficient" with its name (the rows above are stored). Returns A != 0 and B != 0
    /// (C may be 0: the two-term curve).
    /// The input forms: reads the inputs (resistances with K/M, temperatures in the input
    /// units), raising "Incorrect value at %s" naming a bad one, and takes the characteristic
    /// they give (InputFormCharacteristic) with its coefficients and type; raises the form's
    /// refusal and then changes nothing. Returns true.
    bool ReadCoefficientsGrid();
    /// Any edit of the coefficient grid.
    void CoefficientsEdited() {
        FDataChanged = true;
        FResultRead = false;
    }

    // Data grid.
    /// Titles "Temp, C" / "Temp, F" (by InputTemperatureUnits) and "Resistance, Ohm".
    void UpdateDataGridHeaders();
    /// The data grid's title of `column` as the window shows it: "Temp, °C" or "Temp, °F",
    /// "Resistance, Ω" (the grid and its files keep "Temp, C" and "Resistance, Ohm").
    std::string ShownDataGridTitle(int column) const;
    /// Data rows ascending by temperature, empty temperatures last, equal ones in order.
    void SortData();
    /// Empties every cell (the row count stays), then writes the titles. Undo brings the
    /// cells back.
    void ClearData();
    /// Whether Undo can bring back the form's data grid as it was before its last Clear or
    /// load.
    bool CanUndoDataReplacement() const;
    /// Brings back the data grid (and its data file) of the form shown as it was before its
    /// last Clear or load, as if typed: the fit report goes, the next drawing reads it.
    /// Several steps go back one after the other. Does nothing when there is none.
    void UndoDataReplacement();
    /// Sorts, then converts the data grid into the measured data (sized to the rows read).
    /// Raises "Incorrect value at [%d, %d] cell" with column and row of a bad cell; the
    /// measured data are then empty. Returns whether at least one pair was read.
    bool ReadMeasuredData();
    /// The R-T table form: the data grid's pairs as they stand (not sorted) into the
    /// measured data and the R-T table they give into the configuration. Raises the cell
    /// message and the table's refusals, which name a point by its file line while the grid
    /// holds the data file as loaded (else by its place among the filled rows).
    void ReadRtTable();
    /// Any edit of the data grid: a cell's text, a row inserted or deleted.
    void DataEdited() {
        FDataChanged = true;
        FDataFromFile = false;
        FResultRead = false;
        ClearFitReport();
    }

    // Measured-data file.
    /// Reads the file into the data grid, writes the titles and converts it (the R-T table
    /// form reads the table, ReadRtTable; the other forms the measured data). Returns the
    /// texts for the chart range edits, or nothing when no pair was read. After this the
    /// GUI remembers the folder, puts the texts into the edits and draws the chart from
    /// the lowest to the highest temperature read. Raises "Cannot open file " + path and
    /// the reason, "Bad input file format or filesystem error" (grid unchanged), the
    /// measured data's CheckMeasuredDataFile "FILE:LINE: message" or the table's refusal
    /// (grid loaded, FDataChanged unchanged). `fileRead`, when given, runs as soon as the
    /// file is in the grid, before the conversion (the GUI remembers the folder there).
    std::optional<TChartRangeTexts> LoadDataFile(const std::string& path,
                                                 const std::function<void()>& fileRead = {});
    /// The chart range texts of the data read last (the lowest and highest temperature of
    /// the table or R-T table form), or nothing in another form or without data.
    std::optional<TChartRangeTexts> MeasuredRangeTexts() const;
    /// Writes the data grid; raises "Cannot Create file " + path.
    void SaveDataFile(const std::string& path) const;

    // Page checks and chart.
    /// Reads the characteristic as the page's Next does: the coefficient grid (analytical and
    /// input forms), the data grid with its fit (table form) or the R-T table. Raises
    /// "Please enter all non-zero Steinhart-Hart coefficients." (analytical form, A or B is
    /// 0), "Please enter experimental data to table" (table form, no pair), the fit's
    /// messages, the forms' refusals or a reader's cell message. Does not draw.
    void ReadCharacteristic();
    /// Does nothing while no data was entered. Otherwise empties the chart, reads the grid
    /// of the form, fits (table form) and samples the curve from TMin towards TMax (in
    /// InputTemperatureUnits; an R-T table only within its range), and fills Chart().
    /// Raises "At least 3 rows are needed to fit the Steinhart-Hart coefficients: ..." (table
    /// form, fewer than 3 pairs), "Please enter all non-zero Steinhart-Hart coefficients."
    /// (analytical form), the forms' refusals or the fit's and the curve's messages; the
    /// chart then stays emptied. The range check of the table and R-T table forms takes TMin
    /// and TMax as the values of the range edits.
    const TResistanceChart& DrawResistanceChart(long double TMin, long double TMax);
    /// Flags a range edit whose kelvin value lies beyond the measured extremes by a factor of
    /// 1.1 or more (the minimum below the lowest, the maximum above the highest), where the
    /// curve is extrapolated; nothing is flagged without measured data. The texts raise the
    /// conversion error.
    const TChartRangeCheck& CheckChartRange(const std::string& minText, const std::string& maxText);
    const TChartRangeCheck& CheckChartRange(long double chartMin, long double chartMax);
    /// Converts both texts of the chart range (raising the conversion error before anything
    /// is drawn), then draws.
    const TResistanceChart& DrawChart(const std::string& minText, const std::string& maxText);
    /// DrawChart, any failure swallowed (the chart then stays emptied): the drawing a switch
    /// of form shows. Returns whether a drawing completed.
    bool TryDrawChart(const std::string& minText, const std::string& maxText);
    /// The chart range as typed, or a redraw after its inputs changed: the chart is drawn
    /// over the texts. The range zooms the chart only: the sweep range is not touched. Any
    /// failure is swallowed (the chart then stays emptied). Returns whether a drawing
    /// completed.
    bool SetChartRange(const std::string& minText, const std::string& maxText);

    // Selectors.
    void SetThermistorType(TThermistorType type);
    /// The data grid's titles follow, its cells are not converted. The GUI updates its
    /// unit labels.
    void SetInputUnits(TTemperatureUnitsEnum units);

  private:
    /// Keeps the data grid for Undo before it is replaced.
    void KeepDataForUndo();
    void ClearResistanceChart();
    void FillChart();
    /// The report of the fit just made, and the data grid row of each of its points.
    void UpdateFitReport();
    void ClearFitReport();
    /// The current form's inputs into FKept, and those kept for `form` (or its start) into
    /// the grids.
    void KeepInputs();
    void RestoreInputs(TRepresentationForm form);
    void SyncControls();
    bool IsTableForm() const { return FForm == TRepresentationForm::rfTable; }
    /// The characteristic of `cells` read as `read` says, reusing the last one read when the
    /// inputs are the same.
    std::shared_ptr<const TCharacteristic> Reused(
        TReadCharacteristic read,
        const std::function<std::shared_ptr<const TCharacteristic>()>& make);
    /// The table form's fit of the measured data just read: made anew unless the data and
    /// their units are those of the last fit.
    void FitData();
    /// The data grid's cells of rows 1 and on, both columns.
    std::vector<std::string> DataCells() const;
    TChartRangeTexts RangeTextsOf(const TTableData& data) const;
    /// The value column's texts, rows 1 and on.
    std::vector<std::string> InputCells() const;

    TThermistorConfiguration& FConfiguration;
    TTableData& FMeasuredData;
    TThermistor& FThermistor;
};

}  // namespace quenlox
