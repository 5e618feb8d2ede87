#include "flow/CharacteristicPage.h"

#include <cmath>
#include <exception>

#include "io/Csv.h"
#include "io/CsvMeasuredData.h"
#include "io/GridSort.h"
#include "util/Error.h"
#include "util/Messages.h"
#include "util/NumberEntry.h"
#include "util/RealFormat.h"
#include "util/Rounding.h"

namespace quenlox {

namespace {

constexpr int kGridColumns = 2;
constexpr int kDataGridRowsAtStart = 10;
constexpr double kKiloOhmThreshold = 1000;
constexpr long double kKelvinOffset = 273.15L;
constexpr long double kRangeRatio = 1.1L;

[[noreturn]] void Raise(std::string_view message) {
    throw Error(std::string(message));
}

std::string CoefficientCellText(long double value, char decimalSeparator) {
    return FormatGeneralWidth(value, 3, 6, decimalSeparator);
}

int ReadableRowCount(const TStringGrid& grid) {
    int count = 0;
    for (int row = 1; row < grid.RowCount(); ++row)
        if (!grid.Cell(0, row).empty() && !grid.Cell(1, row).empty())
            ++count;
    return count;
}

/// The cell normalised and written back.
const std::string& NormalizeCell(TStringGrid& grid, int column, int row, char decimalSeparator) {
    grid.SetCell(column, row, NormalizeDecimalSeparator(grid.Cell(column, row), decimalSeparator));
    return grid.Cell(column, row);
}

long double ReadCell(TStringGrid& grid, int column, int row, char decimalSeparator) {
    const std::string& text = NormalizeCell(grid, column, row, decimalSeparator);
    try {
        return column == 0 ? StrToFloatLenient(text, decimalSeparator)
                           : StrToResistance(text, decimalSeparator);
    } catch (const Error&) {
        // The position names the cell as the user counts: data row, column from 1.
        throw Error(msg::FormatIncorrectCell(column, row), TTextPosition{row, column + 1});
    }
}

long double ToKelvin(long double t, bool fahrenheit) {
    return (fahrenheit ? FahrenheitToCelsius(t) : t) + kKelvinOffset;
}

/// Out of range when either ratio reaches 1.1 in magnitude or cannot be formed.
bool RatioOutOfRange(long double p, long double q) {
    const long double forward = p / q;
    const long double backward = q / p;
    if (!std::isfinite(forward) || !std::isfinite(backward))
        return true;
    return std::fabs(forward) >= kRangeRatio || std::fabs(backward) >= kRangeRatio;
}

}  // namespace

bool ReadMeasuredDataGrid(TStringGrid& dataGrid, TTableData& measured, char decimalSeparator) {
    SortGridByTemperature(dataGrid, decimalSeparator);
    measured.Clear();
    const int readable = ReadableRowCount(dataGrid);
    if (!measured.Growable() && readable > measured.Capacity())
        measured.SetCapacity(readable);
    for (int row = 1; row < dataGrid.RowCount(); ++row) {
        if (dataGrid.Cell(0, row).empty() || dataGrid.Cell(1, row).empty())
            continue;
        const long double t = ReadCell(dataGrid, 0, row, decimalSeparator);
        const long double R = ReadCell(dataGrid, 1, row, decimalSeparator);
        measured.Add(static_cast<double>(t), static_cast<double>(R));
    }
    return measured.Count > 0;
}

void LoadMeasuredDataFile(const std::string& path, TThermistorConfiguration& configuration,
                          TTableData& measured, char decimalSeparator) {
    TStringGrid grid = LoadMeasuredDataCsvFile(path, decimalSeparator);
    ReadMeasuredDataGrid(grid, measured, decimalSeparator);
    if (measured.Count < 3)
        Raise(msg::kNotEnoughData);
    configuration.SetRepresentationForm(TRepresentationForm::rfTable);
}

TCharacteristicPage::TCharacteristicPage(TThermistorConfiguration& configuration,
                                         TTableData& measuredData, TThermistor& thermistor)
    : CoefficientsGrid(configuration.CoefficientCount() + 1, kGridColumns),
      DataGrid(kDataGridRowsAtStart, kGridColumns),
      FConfiguration(configuration),
      FMeasuredData(measuredData),
      FThermistor(thermistor) {
    ClearResistanceChart();
    SelectAnalyticalForm();
}

const TPageControls& TCharacteristicPage::RadioGroupFunctionFormClick(int index) {
    return index == 0 ? SelectAnalyticalForm() : SelectTableForm();
}

void TCharacteristicPage::CopyStateFrom(const TCharacteristicPage& other) {
    DecimalSeparator = other.DecimalSeparator;
    CoefficientsGrid = other.CoefficientsGrid;
    DataGrid = other.DataGrid;
    FDataChanged = other.FDataChanged;
    FDataFile = other.FDataFile;
    FControls = other.FControls;
    FChart = other.FChart;
    FChartRange = other.FChartRange;
}

const TPageControls& TCharacteristicPage::SelectAnalyticalForm() {
    FConfiguration.SetRepresentationForm(TRepresentationForm::rfAnalytical);
    FFitReport.reset();
    FDataFile.clear();
    DataGrid.ClearCells();
    UpdateDataGridHeaders();
    FControls.DataGridEnabled = false;
    FControls.CSVActionsEnabled = false;
    SetupCoefficientsGrid();
    FConfiguration.SetDefaults();
    ShowCoefficients();
    // The defaults may change the input units: the titles follow them.
    UpdateDataGridHeaders();
    FControls.ThermistorTypeEnabled = true;
    SyncControls();
    return FControls;
}

const TPageControls& TCharacteristicPage::SelectTableForm() {
    FConfiguration.SetRepresentationForm(TRepresentationForm::rfTable);
    FDataFile.clear();
    FControls.CSVActionsEnabled = true;
    FFitReport.reset();
    DataGrid.ClearCells();
    FControls.DataGridEnabled = true;
    SetupCoefficientsGrid();
    UpdateDataGridHeaders();
    FControls.ThermistorTypeEnabled = false;
    SyncControls();
    return FControls;
}

void TCharacteristicPage::SyncControls() {
    FControls.InputTemperatureUnits = FConfiguration.InputTemperatureUnits;
    FControls.ThermistorType = FConfiguration.ThermistorType;
}

bool TCharacteristicPage::IsTableForm() const {
    return FConfiguration.RepresentationForm() == TRepresentationForm::rfTable;
}

void TCharacteristicPage::SetupCoefficientsGrid() {
    CoefficientsGrid.ClearCells();
    CoefficientsGrid.Resize(FConfiguration.CoefficientCount() + 1, kGridColumns);
    CoefficientsGrid.SetCell(0, 0, std::string(msg::kCoefficientNameTitle));
    CoefficientsGrid.SetCell(1, 0, std::string(msg::kCoefficientValueTitle));
    for (int i = 0; i < FConfiguration.CoefficientCount(); ++i)
        CoefficientsGrid.SetCell(0, i + 1, FConfiguration.GetCoefficient(i).Name);
}

void TCharacteristicPage::ShowCoefficients() {
    for (int i = 0; i < FConfiguration.CoefficientCount(); ++i)
        CoefficientsGrid.SetCell(
            1, i + 1, CoefficientCellText(FConfiguration.CoefficientValue(i), DecimalSeparator));
}

bool TCharacteristicPage::ReadCoefficientsGrid() {
    for (int row = 1; row <= FConfiguration.CoefficientCount(); ++row) {
        // The cell keeps what the user typed; the value is read from it at full precision.
        try {
            FConfiguration.SetCoefficientValue(
                row - 1, StrToFloatAnySep(CoefficientsGrid.Cell(1, row), DecimalSeparator));
        } catch (const Error&) {
            throw Error(msg::FormatIncorrectCoefficient(CoefficientsGrid.Cell(0, row)),
                        TTextPosition{row, 2});
        }
    }
    // C = 0 is the two-term (beta) curve; without A or B there is no curve.
    return FConfiguration.CoefficientValue(0) != 0 && FConfiguration.CoefficientValue(1) != 0;
}

void TCharacteristicPage::UpdateDataGridHeaders() {
    const bool fahrenheit =
        FConfiguration.InputTemperatureUnits == TTemperatureUnitsEnum::mFahrenheit;
    DataGrid.SetCell(0, 0,
                     std::string(fahrenheit ? msg::kTempFahrenheitTitle : msg::kTempCelsiusTitle));
    DataGrid.SetCell(1, 0, std::string(msg::kResistanceTitle));
}

void TCharacteristicPage::SortCSV() {
    SortGridByTemperature(DataGrid, DecimalSeparator);
}

void TCharacteristicPage::ClearGrid() {
    FFitReport.reset();
    FDataFile.clear();
    DataGrid.ClearCells();
    UpdateDataGridHeaders();
}

bool TCharacteristicPage::ReadMeasuredData() {
    return ReadMeasuredDataGrid(DataGrid, FMeasuredData, DecimalSeparator);
}

std::optional<TChartRangeTexts> TCharacteristicPage::LoadCSV(
    const std::string& path, const std::function<void()>& fileRead) {
    TStringGrid loaded = LoadMeasuredDataCsvFile(path, DecimalSeparator);
    FFitReport.reset();
    if (loaded.RowCount() < 1)
        loaded.SetRowCount(1);  // the title row stays
    DataGrid = std::move(loaded);
    FDataFile = path;
    if (fileRead)
        fileRead();
    UpdateDataGridHeaders();
    if (!ReadMeasuredData())
        return std::nullopt;
    FDataChanged = true;
    return TChartRangeTexts{FormatGeneral(FMeasuredData.MinTemperature, DecimalSeparator),
                            FormatGeneral(FMeasuredData.MaxTemperature, DecimalSeparator)};
}

void TCharacteristicPage::SaveAsCSV(const std::string& path) const {
    SaveCsvFile(DataGrid, path);
}

void TCharacteristicPage::NextPressed() {
    if (!IsTableForm()) {
        if (!ReadCoefficientsGrid())
            Raise(msg::kEnterNonZeroCoefficients);
        return;
    }
    SortCSV();
    if (!ReadMeasuredData())
        Raise(msg::kEnterExperimentalData);
    // The later pages use the coefficients of the data as it stands now, never those of
    // an earlier fit or of the analytical form.
    if (FMeasuredData.Count < 3)
        Raise(msg::kNotEnoughData);
    if (!FThermistor.FitCoefficients())
        Raise(msg::kParametersBadCalculated);
    FThermistor.DetectThermistorType();
    ShowCoefficients();
    SyncControls();
}

const TResistanceChart& TCharacteristicPage::DrawResistanceChart(long double TMin,
                                                                 long double TMax) {
    if (!FDataChanged)
        return FChart;
    ClearResistanceChart();
    if (IsTableForm()) {
        if (!ReadMeasuredData() || FMeasuredData.Count < 3)
            Raise(msg::kNotEnoughData);
        CheckChartRange(TMin, TMax);
    } else if (!ReadCoefficientsGrid()) {
        Raise(msg::kEnterNonZeroCoefficients);
    }
    FThermistor.BuildResistanceCurve(TMin, TMax);
    if (IsTableForm())
        FFitReport = ComputeFitReport(FMeasuredData, FThermistor.FittedCoefficients,
                                      FConfiguration.InputTemperatureUnits);
    FillChart();
    // The analytical form's cells keep the user's text; the table form shows the fit.
    if (IsTableForm())
        ShowCoefficients();
    FChart.ThermistorType = FConfiguration.ThermistorType;
    SyncControls();
    FChart.Drawn = true;
    return FChart;
}

void TCharacteristicPage::ClearResistanceChart() {
    FChart = TResistanceChart{};
    FFitReport.reset();
    FChart.YAxisTitle = std::string(msg::kResistanceTitle);
    FChart.ThermistorType = FConfiguration.ThermistorType;
}

void TCharacteristicPage::FillChart() {
    const TTableData& curve = FThermistor.ResultTable;
    FChart.KiloOhms = curve.MaxValue > kKiloOhmThreshold ||
                      (IsTableForm() && FMeasuredData.MaxValue > kKiloOhmThreshold);
    const double unit = FChart.KiloOhms ? 1000.0 : 1.0;
    if (IsTableForm())
        for (int i = 0; i < FMeasuredData.Count; ++i)
            FChart.Measured.push_back(
                {FMeasuredData.GetTemperature(i), FMeasuredData.GetValue(i) / unit});
    for (int i = 0; i < curve.Count; ++i)
        FChart.Curve.push_back({curve.GetTemperature(i), curve.GetValue(i) / unit});
    FChart.YAxisTitle =
        std::string(FChart.KiloOhms ? msg::kResistanceKOhmTitle : msg::kResistanceTitle);
}

const TChartRangeCheck& TCharacteristicPage::CheckChartRange(const std::string& minText,
                                                             const std::string& maxText) {
    if (FMeasuredData.Count == 0)
        return FChartRange;
    const long double chartMin = StrToFloatAnySep(minText, DecimalSeparator);
    const long double chartMax = StrToFloatAnySep(maxText, DecimalSeparator);
    return CheckChartRange(chartMin, chartMax);
}

const TChartRangeCheck& TCharacteristicPage::CheckChartRange(long double chartMin,
                                                             long double chartMax) {
    if (FMeasuredData.Count == 0)
        return FChartRange;
    const bool fahrenheit =
        FConfiguration.InputTemperatureUnits == TTemperatureUnitsEnum::mFahrenheit;
    const long double low = ToKelvin(FMeasuredData.MinTemperature, fahrenheit);
    const long double high = ToKelvin(FMeasuredData.MaxTemperature, fahrenheit);
    FChartRange.MinOutOfRange = RatioOutOfRange(low, ToKelvin(chartMin, fahrenheit));
    FChartRange.MaxOutOfRange = RatioOutOfRange(ToKelvin(chartMax, fahrenheit), high);
    return FChartRange;
}

const TResistanceChart& TCharacteristicPage::RefreshChart(const std::string& minText,
                                                          const std::string& maxText) {
    const long double TMin = StrToFloatAnySep(minText, DecimalSeparator);
    const long double TMax = StrToFloatAnySep(maxText, DecimalSeparator);
    DrawResistanceChart(TMin, TMax);
    FChart.ThermistorType = FConfiguration.ThermistorType;
    return FChart;
}

bool TCharacteristicPage::ChartTempChange(const std::string& minText, const std::string& maxText) {
    try {
        FConfiguration.TempratureMin = StrToFloatAnySep(minText, DecimalSeparator);
        FConfiguration.TempratureMax = StrToFloatAnySep(maxText, DecimalSeparator);
        if (!FDataChanged)
            return false;
        DrawResistanceChart(FConfiguration.TempratureMin, FConfiguration.TempratureMax);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

void TCharacteristicPage::ThermistorTypeRadioClick(int index) {
    FConfiguration.ThermistorType = index != 0 ? TThermistorType::ttPTC : TThermistorType::ttNTC;
    SyncControls();
}

void TCharacteristicPage::RadioGroupTemperatureUnitsClick(int index) {
    FConfiguration.InputTemperatureUnits =
        index == 1 ? TTemperatureUnitsEnum::mFahrenheit : TTemperatureUnitsEnum::mCelsius;
    FFitReport.reset();
    UpdateDataGridHeaders();
    SyncControls();
}

}  // namespace quenlox
