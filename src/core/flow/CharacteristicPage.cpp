#include "flow/CharacteristicPage.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include "io/Csv.h"
#include "io/CsvMeasuredData.h"
#include "io/GridSort.h"
#include "model/Characteristic.h"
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

/// A residual or an rms: two significant digits are all a reader compares.
std::string ResidualText(double value, char decimalSeparator) {
    return FormatGeneralWidth(value, 0, 2, decimalSeparator);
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
    switch (index) {
        case static_cast<int>(TFunctionForm::ffAnalytical):
            return SelectAnalyticalForm();
        case static_cast<int>(TFunctionForm::ffBeta):
            return SelectInputForm(TFunctionForm::ffBeta);
        case static_cast<int>(TFunctionForm::ffPoints):
            return SelectInputForm(TFunctionForm::ffPoints);
        default:
            return SelectTableForm();
    }
}

void TCharacteristicPage::CopyStateFrom(const TCharacteristicPage& other) {
    DecimalSeparator = other.DecimalSeparator;
    FForm = other.FForm;
    FResultRead = other.FResultRead;
    CoefficientsGrid = other.CoefficientsGrid;
    DataGrid = other.DataGrid;
    FDataChanged = other.FDataChanged;
    FDataFile = other.FDataFile;
    FControls = other.FControls;
    FChart = other.FChart;
    FChartRange = other.FChartRange;
    FFitReport = other.FFitReport;
    FFitReportRows = other.FFitReportRows;
}

void TCharacteristicPage::EnterCoefficientForm(TFunctionForm form) {
    FForm = form;
    FResultRead = false;
    FConfiguration.SetRepresentationForm(TRepresentationForm::rfAnalytical);
    ClearFitReport();
    FDataFile.clear();
    DataGrid.ClearCells();
    UpdateDataGridHeaders();
    FControls.DataGridEnabled = false;
    FControls.CSVActionsEnabled = false;
}

const TPageControls& TCharacteristicPage::SelectAnalyticalForm() {
    EnterCoefficientForm(TFunctionForm::ffAnalytical);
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
    FForm = TFunctionForm::ffTable;
    FResultRead = false;
    FConfiguration.SetRepresentationForm(TRepresentationForm::rfTable);
    FDataFile.clear();
    FControls.CSVActionsEnabled = true;
    ClearFitReport();
    DataGrid.ClearCells();
    FControls.DataGridEnabled = true;
    SetupCoefficientsGrid();
    UpdateDataGridHeaders();
    FControls.ThermistorTypeEnabled = false;
    SyncControls();
    return FControls;
}

const TPageControls& TCharacteristicPage::SelectInputForm(TFunctionForm form) {
    EnterCoefficientForm(form == TFunctionForm::ffBeta ? form : TFunctionForm::ffPoints);
    for (int i = 0; i < FConfiguration.CoefficientCount(); ++i)
        FConfiguration.SetCoefficientValue(i, 0);
    SetupCoefficientsGrid();
    if (FForm == TFunctionForm::ffBeta)
        CoefficientsGrid.SetCell(1, 2, kDefaultBetaT0);
    FControls.ThermistorTypeEnabled = false;
    SyncControls();
    return FControls;
}

void TCharacteristicPage::SyncControls() {
    FControls.Form = FForm;
    FControls.InputTemperatureUnits = FConfiguration.InputTemperatureUnits;
    FControls.ThermistorType = FConfiguration.ThermistorType;
}

bool TCharacteristicPage::IsTableForm() const {
    return FConfiguration.RepresentationForm() == TRepresentationForm::rfTable;
}

bool TCharacteristicPage::IsInputForm() const {
    return FForm == TFunctionForm::ffBeta || FForm == TFunctionForm::ffPoints;
}

std::optional<std::array<std::string, 3>> TCharacteristicPage::ResultingCoefficients() const {
    if (!IsInputForm() || !FResultRead)
        return std::nullopt;
    std::array<std::string, 3> texts;
    for (int i = 0; i < 3; ++i)
        texts[i] = FormatGeneral(FConfiguration.CoefficientValue(i), DecimalSeparator);
    return texts;
}

void TCharacteristicPage::SetupCoefficientsGrid() {
    std::vector<std::string> names;
    if (FForm == TFunctionForm::ffBeta)
        names.assign(std::begin(kBetaInputNames), std::end(kBetaInputNames));
    else if (FForm == TFunctionForm::ffPoints)
        names.assign(std::begin(kPointsInputNames), std::end(kPointsInputNames));
    else
        for (int i = 0; i < FConfiguration.CoefficientCount(); ++i)
            names.push_back(FConfiguration.CoefficientName(i));
    CoefficientsGrid.ClearCells();
    CoefficientsGrid.Resize(static_cast<int>(names.size()) + 1, kGridColumns);
    CoefficientsGrid.SetCell(0, 0, std::string(msg::kCoefficientNameTitle));
    CoefficientsGrid.SetCell(1, 0, std::string(msg::kCoefficientValueTitle));
    for (std::size_t i = 0; i < names.size(); ++i)
        CoefficientsGrid.SetCell(0, static_cast<int>(i) + 1, names[i]);
}

void TCharacteristicPage::ShowCoefficients() {
    if (IsInputForm())
        return;
    for (int i = 0; i < FConfiguration.CoefficientCount(); ++i)
        CoefficientsGrid.SetCell(
            1, i + 1, CoefficientCellText(FConfiguration.CoefficientValue(i), DecimalSeparator));
}

long double TCharacteristicPage::ReadInput(int row, bool resistance) const {
    const std::string& text = CoefficientsGrid.Cell(1, row);
    try {
        return resistance ? StrToResistance(text, DecimalSeparator)
                          : StrToFloatAnySep(text, DecimalSeparator);
    } catch (const Error&) {
        throw Error(msg::FormatIncorrectInput(CoefficientsGrid.Cell(0, row)),
                    TTextPosition{row, 2});
    }
}

void TCharacteristicPage::ReadInputForm() {
    const TTemperatureUnitsEnum units = FConfiguration.InputTemperatureUnits;
    TSteinhartHartCoefficients result;
    if (FForm == TFunctionForm::ffBeta) {
        const long double R0 = ReadInput(1, true);
        const long double T0 = ReadInput(2, false);
        const long double B = ReadInput(3, false);
        result = BetaCoefficients(R0, T0, B, units);
    } else {
        std::array<TCharacteristicPoint, 3> points;
        for (int i = 0; i < 3; ++i) {
            points[i].Temperature = ReadInput(2 * i + 1, false);
            points[i].Resistance = ReadInput(2 * i + 2, true);
        }
        result = ThreePointCoefficients(points, units);
    }
    FConfiguration.SetCoefficientValue(0, result.A);
    FConfiguration.SetCoefficientValue(1, result.B);
    FConfiguration.SetCoefficientValue(2, result.C);
    FConfiguration.ThermistorType = result.Type;
    FResultRead = true;
}

bool TCharacteristicPage::ReadCoefficientsGrid() {
    if (IsInputForm()) {
        FResultRead = false;
        ReadInputForm();
        return true;
    }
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
    ClearFitReport();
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
    ClearFitReport();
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
    return RangeTextsOf(FMeasuredData);
}

std::optional<TChartRangeTexts> TCharacteristicPage::MeasuredRangeTexts() const {
    if (!IsTableForm() || FMeasuredData.Count < 1)
        return std::nullopt;
    return RangeTextsOf(FMeasuredData);
}

TChartRangeTexts TCharacteristicPage::RangeTextsOf(const TTableData& data) const {
    return TChartRangeTexts{FormatGeneral(data.MinTemperature, DecimalSeparator),
                            FormatGeneral(data.MaxTemperature, DecimalSeparator)};
}

void TCharacteristicPage::SaveAsCSV(const std::string& path) const {
    SaveCsvFile(DataGrid, path);
}

void TCharacteristicPage::NextPressed() {
    if (!IsTableForm()) {
        if (!ReadCoefficientsGrid())
            Raise(msg::kEnterNonZeroCoefficients);
        SyncControls();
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
    UpdateFitReport();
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
        UpdateFitReport();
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
    ClearFitReport();
    FChart.YAxisTitle = std::string(msg::kResistanceTitle);
    FChart.ThermistorType = FConfiguration.ThermistorType;
}

void TCharacteristicPage::UpdateFitReport() {
    FFitReport = ComputeFitReport(FMeasuredData, FThermistor.FittedCoefficients,
                                  FConfiguration.InputTemperatureUnits);
    // The grid was sorted and read just now: its readable rows are the points, in order.
    FFitReportRows.clear();
    for (int row = 1; row < DataGrid.RowCount(); ++row)
        if (!DataGrid.Cell(0, row).empty() && !DataGrid.Cell(1, row).empty())
            FFitReportRows.push_back(row);
    if (FFitReportRows.size() != FFitReport->Points.size())
        FFitReportRows.clear();
}

void TCharacteristicPage::ClearFitReport() {
    FFitReport.reset();
    FFitReportRows.clear();
}

std::string TCharacteristicPage::ResidualCell(int row) const {
    const auto found = std::find(FFitReportRows.begin(), FFitReportRows.end(), row);
    if (!FFitReport || found == FFitReportRows.end())
        return {};
    const auto point = static_cast<std::size_t>(found - FFitReportRows.begin());
    return ResidualText(FFitReport->Points[point].Residual, DecimalSeparator);
}

std::optional<TFitReportTexts> TCharacteristicPage::FitReportSummary() const {
    if (!FFitReport)
        return std::nullopt;
    return TFitReportTexts{ResidualText(FFitReport->Rms, DecimalSeparator),
                           ResidualText(FFitReport->MaxAbsResidual, DecimalSeparator),
                           FormatGeneral(FFitReport->MaxAbsResidualTemperature, DecimalSeparator)};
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
    ClearFitReport();
    FResultRead = false;  // the inputs' temperatures are read in the new units
    UpdateDataGridHeaders();
    SyncControls();
}

}  // namespace quenlox
