/*
 * Turns the texts of a coefficient grid and a data grid into a sensor characteristic stored in the
 * shared configuration, and turns that characteristic into chart content. The chosen form picks
 * the route: typed inputs or an R-T table yield a characteristic directly, while a measured table
 * is sorted, read into the measured data and fitted. A drawing repeats that reading, samples the
 * curve through the thermistor object and fills the chart last, so a failure leaves it emptied.
 * Edits and unit changes drop results derived from the old inputs, while a small cache returns the
 * same characteristic object when the inputs are read again unchanged.
 */
#include "flow/CharacteristicPage.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <iterator>

#include "flow/CharacteristicInput.h"
#include "io/Csv.h"
#include "io/CsvMeasuredData.h"
#include "io/GridSort.h"
#include "model/MeasuredDataFile.h"
#include "util/Error.h"
#include "util/Messages.h"
#include "util/NumberEntry.h"
#include "util/RealFormat.h"
#include "util/Rounding.h"

namespace quenlox {

namespace {

constexpr int kGridColumns = 2;
constexpr int kDataGridRowsAtStart = 10;
// Compared with a strict "greater than": a maximum of exactly 1000 ohms is still drawn in ohms.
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

// The offset is added after the conversion to Celsius, so 77 °F becomes 25 °C and then 298.15 K,
// the same as an input of 25 in Celsius.
long double ToKelvin(long double t, bool fahrenheit) {
    return (fahrenheit ? FahrenheitToCelsius(t) : t) + kKelvinOffset;
}

/// Whether `higher` / `lower` (kelvin) reaches 1.1: the chart's end lies 10 % or more
/// beyond the measured data, where the curve is extrapolated. A ratio that cannot be formed
/// (a temperature at or below 0 K) counts too.
bool RatioReaches(long double higher, long double lower) {
    // Written as negated comparisons so that a NaN, which compares false with everything, takes
    // this branch too.
    if (!(higher > 0) || !(lower > 0))
        return true;
    const long double ratio = higher / lower;
    // For example 298.15 K over 253.15 K gives about 1.18 and counts, while 298.15 K over 283.15 K
    // gives about 1.05 and does not. An overflowing quotient is not finite and counts as reached.
    return !std::isfinite(ratio) || ratio >= kRangeRatio;
}

}  // namespace

// The order matters: SetupCoefficientsGrid clears the value column, so ShowCoefficients has to
// follow it, and SyncControls comes last to copy the configuration's units and type into the
// controls.
TCharacteristicPage::TCharacteristicPage(TThermistorConfiguration& configuration,
                                         TTableData& measuredData, TThermistor& thermistor)
    : FConfiguration(configuration), FMeasuredData(measuredData), FThermistor(thermistor) {
    CoefficientsGrid.Resize(configuration.CoefficientCount() + 1, kGridColumns);
    DataGrid.Resize(kDataGridRowsAtStart, kGridColumns);
    ClearResistanceChart();
    SetupCoefficientsGrid();
    ShowCoefficients();
    UpdateDataGridHeaders();
    SyncControls();
}

const TPageControls& TCharacteristicPage::SelectForm(TRepresentationForm form) {
    if (form == FForm)
        return FControls;
    // Has to run before FForm changes, because the inputs are filed under the form being left.
    KeepInputs();
    FForm = form;
    FResultRead = false;
    FChartRange = {};
    ClearResistanceChart();
    FMeasuredData.Clear();
    for (int i = 0; i < FConfiguration.CoefficientCount(); ++i)
        FConfiguration.SetCoefficientValue(i, 0);
    // The configuration is told only whether the form is the table form; the beta, three-point,
    // RTD, KTY and R-T table forms are passed on as analytical. IsTableForm already answers for
    // the new form here.
    FConfiguration.SetRepresentationForm(IsTableForm() ? TRepresentationForm::rfTable
                                                       : TRepresentationForm::rfAnalytical);
    // Needs the new FForm, since SetupCoefficientsGrid takes its row names and start texts from
    // it. The data grid titles are rewritten afterwards because restoring may have blanked them,
    // or brought back titles of units chosen earlier.
    RestoreInputs(form);
    UpdateDataGridHeaders();
    FControls.CSVActionsEnabled = IsDataForm(form);
    FControls.DataGridEnabled = IsDataForm(form);
    FControls.ThermistorTypeEnabled = !TypeFollowsInputs(form);
    SyncControls();
    return FControls;
}

// Copies both grids rather than moving them, so the page stays intact until RestoreInputs replaces
// its content. An older entry for the same form is overwritten.
void TCharacteristicPage::KeepInputs() {
    FKept[static_cast<std::size_t>(FForm)] = TKeptFormInputs{
        CoefficientsGrid, DataGrid, FDataFile, FDataFromFile, FConfiguration.ThermistorType};
}

// Expects FForm to equal `form` already. The kept entry is moved out and then reset, so a form's
// inputs live either in the grids or in FKept, not in both.
void TCharacteristicPage::RestoreInputs(TRepresentationForm form) {
    std::optional<TKeptFormInputs>& kept = FKept[static_cast<std::size_t>(form)];
    FDataFile.clear();
    FDataFromFile = false;
    if (!kept) {
        SetupCoefficientsGrid();
        if (form == TRepresentationForm::rfAnalytical)
            ShowCoefficients();
        DataGrid.ClearCells();
        return;
    }
    CoefficientsGrid = std::move(kept->CoefficientsGrid);
    if (IsDataForm(form)) {
        DataGrid = std::move(kept->DataGrid);
        FDataFile = std::move(kept->DataFile);
        FDataFromFile = kept->DataFromFile;
    } else {
        DataGrid.ClearCells();
    }
    // The type is put back for the analytical form alone, where it is a choice of the user; a form
    // whose type follows its inputs gets it again when they are read.
    if (form == TRepresentationForm::rfAnalytical)
        FConfiguration.ThermistorType = kept->ThermistorType;
    if (IsTableForm())
        SetupCoefficientsGrid();  // the values follow the next fit
    kept.reset();
}

// Sets FForm directly instead of calling SelectForm, which would zero the coefficients and empty
// the measured data that the caller has already read. Inputs kept for other forms are dropped, as
// they belong to the content being replaced.
void TCharacteristicPage::ShowApplied(const TCharacteristicInput& characteristic,
                                      TStringGrid dataRows) {
    const TRepresentationForm form = characteristic.Form;
    FForm = form;
    FKept = {};
    FResultRead = form != TRepresentationForm::rfAnalytical && !IsTableForm();
    FControls.CSVActionsEnabled = IsDataForm(form);
    FControls.DataGridEnabled = IsDataForm(form);
    FControls.ThermistorTypeEnabled = !TypeFollowsInputs(form);
    ClearFitReport();
    SetupCoefficientsGrid();
    if (IsDataForm(form)) {
        FDataFile = characteristic.DataFile;
        // Rows of the table form are not treated as file lines. This also gives the cache key
        // below the same false flag that FitData uses, so an unchanged table is recognised.
        FDataFromFile = !FDataFile.empty() && !IsTableForm();
        DataGrid = std::move(dataRows);
    } else {
        FDataFile.clear();
        FDataFromFile = false;
        DataGrid.ClearCells();
        const std::vector<std::string> texts =
            IsInputForm(form) ? InputTexts(characteristic)
                              : std::vector<std::string>{characteristic.Coefficients[0].Text,
                                                         characteristic.Coefficients[1].Text,
                                                         characteristic.Coefficients[2].Text};
        // Text i goes to row i + 1, because row 0 holds the titles.
        for (std::size_t i = 0; i < texts.size(); ++i)
            CoefficientsGrid.SetCell(1, static_cast<int>(i) + 1, texts[i]);
    }
    if (IsTableForm()) {
        // The report comes from the measured data and fitted coefficients already in the shared
        // objects; no fit is run here.
        UpdateFitReport();
        ShowCoefficients();
    }
    // Read again unchanged, the inputs give the characteristic they were applied as.
    FRead.reset();
    // Seeds the cache with the applied characteristic and the cells just shown. The analytical
    // form is left out, since its coefficients are stored directly and do not pass through Reused.
    if (FResultRead || IsTableForm())
        FRead = TReadCharacteristic{form, FConfiguration.InputTemperatureUnits,
                                    IsDataForm(form) ? DataCells() : InputCells(), FDataFromFile,
                                    FConfiguration.Characteristic()};
    UpdateDataGridHeaders();
    // Without this flag DrawResistanceChart would return the existing chart without drawing the
    // applied inputs.
    FDataChanged = true;
    SyncControls();
}

void TCharacteristicPage::SyncControls() {
    FControls.Form = FForm;
    FControls.InputTemperatureUnits = FConfiguration.InputTemperatureUnits;
    FControls.ThermistorType = FConfiguration.ThermistorType;
}

// Depends on FResultRead, which edits and unit changes reset, so coefficients of outdated inputs
// are not reported while the configuration may still hold them.
std::optional<std::array<std::string, 3>> TCharacteristicPage::ResultingCoefficients() const {
    const bool steinhartHart =
        FForm == TRepresentationForm::rfBeta || FForm == TRepresentationForm::rfPoints;
    if (!steinhartHart || !FResultRead)
        return std::nullopt;
    std::array<std::string, 3> texts;
    for (int i = 0; i < 3; ++i)
        texts[i] = FormatGeneral(FConfiguration.CoefficientValue(i), DecimalSeparator);
    return texts;
}

std::optional<std::string> TCharacteristicPage::ReadDescription() const {
    if (!FResultRead || !FConfiguration.Characteristic())
        return std::nullopt;
    return FConfiguration.Characteristic()->Description();
}

// Input forms list just their own input names; the others append the configuration's coefficient
// names. The grid gets one row more than there are names, so three names give four rows.
void TCharacteristicPage::SetupCoefficientsGrid() {
    std::vector<std::string> names(InputNames(FForm).begin(), InputNames(FForm).end());
    if (!IsInputForm(FForm))
        for (int i = 0; i < FConfiguration.CoefficientCount(); ++i)
            names.push_back(FConfiguration.CoefficientName(i));
    const std::vector<std::string> texts = DefaultInputTexts(FForm);
    CoefficientsGrid.ClearCells();
    CoefficientsGrid.Resize(static_cast<int>(names.size()) + 1, kGridColumns);
    CoefficientsGrid.SetCell(0, 0, std::string(msg::kCoefficientNameTitle));
    CoefficientsGrid.SetCell(1, 0, std::string(msg::kCoefficientValueTitle));
    for (std::size_t i = 0; i < names.size(); ++i) {
        CoefficientsGrid.SetCell(0, static_cast<int>(i) + 1, names[i]);
        // There may be fewer start texts than names; the remaining value cells stay empty from the
        // clearing above.
        if (i < texts.size())
            CoefficientsGrid.SetCell(1, static_cast<int>(i) + 1, texts[i]);
    }
}

void TCharacteristicPage::ShowCoefficients() {
    if (FForm != TRepresentationForm::rfAnalytical && !IsTableForm())
        return;
    for (int i = 0; i < FConfiguration.CoefficientCount(); ++i)
        CoefficientsGrid.SetCell(
            1, i + 1, CoefficientCellText(FConfiguration.CoefficientValue(i), DecimalSeparator));
}

std::vector<std::string> TCharacteristicPage::InputCells() const {
    std::vector<std::string> texts;
    for (int row = 1; row < CoefficientsGrid.RowCount(); ++row)
        texts.push_back(CoefficientsGrid.Cell(1, row));
    return texts;
}

// Runs row by row, temperature before resistance, and includes empty cells. Adding an empty row
// therefore changes the list and makes Reused see different inputs.
std::vector<std::string> TCharacteristicPage::DataCells() const {
    std::vector<std::string> cells;
    for (int row = 1; row < DataGrid.RowCount(); ++row)
        for (int column = 0; column < kGridColumns; ++column)
            cells.push_back(DataGrid.Cell(column, row));
    return cells;
}

// Compares form, units, cells and file-line flag; the Characteristic member of `read` plays no
// part. On a match the stored pointer is returned and `make` is not called, so a comparison by
// pointer sees no change.
std::shared_ptr<const TCharacteristic> TCharacteristicPage::Reused(
    TReadCharacteristic read, const std::function<std::shared_ptr<const TCharacteristic>()>& make) {
    const bool same = FRead && FRead->Form == read.Form && FRead->Units == read.Units &&
                      FRead->Cells == read.Cells && FRead->FileLines == read.FileLines;
    if (same)
        return FRead->Characteristic;
    // Dropped before `make` runs, so that if it throws, no earlier result remains to be matched by
    // a later reading.
    FRead.reset();
    read.Characteristic = make();
    FRead = std::move(read);
    return FRead->Characteristic;
}

bool TCharacteristicPage::ReadCoefficientsGrid() {
    const std::vector<std::string> cells = InputCells();
    if (IsInputForm(FForm)) {
        // Stays false if the reading throws. The characteristic is built before SetCharacteristic
        // is entered, so a refused input leaves the configuration as it was.
        FResultRead = false;
        const TTemperatureUnitsEnum units = FConfiguration.InputTemperatureUnits;
        FConfiguration.SetCharacteristic(Reused({FForm, units, cells, false, nullptr}, [&] {
            return InputFormCharacteristic(FForm, cells, units, DecimalSeparator);
        }));
        FResultRead = true;
        return true;
    }
    // The cells keep what the user typed.
    return StoreCoefficients(FConfiguration, {cells.at(0), cells.at(1), cells.at(2)},
                             DecimalSeparator);
}

void TCharacteristicPage::UpdateDataGridHeaders() {
    const bool fahrenheit =
        FConfiguration.InputTemperatureUnits == TTemperatureUnitsEnum::mFahrenheit;
    DataGrid.SetCell(0, 0,
                     std::string(fahrenheit ? msg::kTempFahrenheitTitle : msg::kTempCelsiusTitle));
    DataGrid.SetCell(1, 0, std::string(msg::kResistanceTitle));
}

std::string TCharacteristicPage::ShownDataGridTitle(int column) const {
    if (column != 0)
        return std::string(msg::kShownResistanceTitle);
    const bool fahrenheit =
        FConfiguration.InputTemperatureUnits == TTemperatureUnitsEnum::mFahrenheit;
    return std::string(fahrenheit ? msg::kShownTempFahrenheitTitle : msg::kShownTempCelsiusTitle);
}

// Sorting can break the link between a grid row and its line in the file, so messages may no
// longer name points by file line.
void TCharacteristicPage::SortData() {
    SortGridByTemperature(DataGrid, DecimalSeparator);
    FDataFromFile = false;
}

void TCharacteristicPage::KeepDataForUndo() {
    // Enough steps for second thoughts; a grid holds at most a few MiB of cells.
    constexpr std::size_t kUndoSteps = 20;
    // The limit is shared by the forms: with 20 steps stored, a further one drops the oldest,
    // whichever form it belongs to.
    if (FDataUndo.size() >= kUndoSteps)
        FDataUndo.erase(FDataUndo.begin());
    FDataUndo.push_back({FForm, DataGrid, FDataFile, FDataFromFile});
}

bool TCharacteristicPage::CanUndoDataReplacement() const {
    for (auto it = FDataUndo.rbegin(); it != FDataUndo.rend(); ++it)
        if (it->Form == FForm)
            return true;
    return false;
}

// Searches from the newest step backwards and skips those of other forms, which stay stored for
// when their form is shown again.
void TCharacteristicPage::UndoDataReplacement() {
    for (auto it = FDataUndo.rbegin(); it != FDataUndo.rend(); ++it) {
        if (it->Form != FForm)
            continue;
        DataGrid = std::move(it->DataGrid);
        FDataFile = std::move(it->DataFile);
        // Copied out before the entry is erased, and set again after DataEdited, which clears the
        // flag as it would for typed data.
        const bool fromFile = it->DataFromFile;
        // A reverse iterator's base is one element past the one it refers to, so the next
        // iterator's base is the entry itself. Erasing invalidates `it`, which is why the loop
        // ends with a return.
        FDataUndo.erase(std::next(it).base());
        DataEdited();
        FDataFromFile = fromFile;
        UpdateDataGridHeaders();
        return;
    }
}

void TCharacteristicPage::ClearData() {
    // Has to come first, while the grid, its file name and its file flag are still there to be
    // stored.
    KeepDataForUndo();
    ClearFitReport();
    FResultRead = false;
    FDataFromFile = false;
    FDataFile.clear();
    DataGrid.ClearCells();
    UpdateDataGridHeaders();
}

bool TCharacteristicPage::ReadMeasuredData() {
    return ReadMeasuredDataGrid(DataGrid, FMeasuredData, DecimalSeparator);
}

// Callers fill the measured data first. With unchanged cells and units the fit is skipped and the
// stored characteristic is set again, which matters after a switch of form has removed it from the
// configuration.
void TCharacteristicPage::FitData() {
    FConfiguration.SetCharacteristic(
        Reused({FForm, FConfiguration.InputTemperatureUnits, DataCells(), false, nullptr}, [&] {
            FitMeasuredData(FThermistor);
            return FConfiguration.Characteristic();
        }));
}

void TCharacteristicPage::ReadRtTable() {
    FResultRead = false;
    // Emptied before anything can throw and filled again only once the table is accepted, so a bad
    // cell or a refused table leaves no measured data behind.
    FMeasuredData.Clear();
    const std::vector<TGridPair> pairs = ReadGridPairs(DataGrid, DecimalSeparator);
    const TTemperatureUnitsEnum units = FConfiguration.InputTemperatureUnits;
    const bool fileLines = FDataFromFile;
    FConfiguration.SetCharacteristic(Reused({FForm, units, DataCells(), fileLines, nullptr}, [&] {
        // The path is passed on only while the rows are still the file's lines; an empty name goes
        // along otherwise.
        return RtTableOf(pairs, units, fileLines ? FDataFile : std::string());
    }));
    StoreGridPairs(pairs, FMeasuredData);
    FResultRead = true;
}

std::optional<TChartRangeTexts> TCharacteristicPage::LoadDataFile(
    const std::string& path, const std::function<void()>& fileRead) {
    // Loaded into a local grid first: if this throws, the shown grid, its file name and the undo
    // steps are untouched.
    TStringGrid loaded = LoadMeasuredDataCsvFile(path, DecimalSeparator);
    KeepDataForUndo();
    ClearFitReport();
    if (loaded.RowCount() < 1)
        loaded.SetRowCount(1);  // the title row stays
    DataGrid = std::move(loaded);
    FDataFile = path;
    FDataFromFile = true;
    FResultRead = false;
    // Runs before the cell checks, so the caller is notified even when the content is then
    // refused.
    if (fileRead)
        fileRead();
    UpdateDataGridHeaders();
    if (FForm == TRepresentationForm::rfRtTable) {
        CheckDataFileCells(DataGrid, path, DecimalSeparator);
        ReadRtTable();
    } else {
        // Comes before ReadMeasuredData, which sorts the rows, because a message naming a file
        // line needs them in file order.
        CheckMeasuredDataFile(
            DataGrid, path,
            FConfiguration.InputTemperatureUnits == TTemperatureUnitsEnum::mFahrenheit,
            DecimalSeparator);
        if (!ReadMeasuredData())
            return std::nullopt;
    }
    FDataChanged = true;
    return RangeTextsOf(FMeasuredData);
}

std::optional<TChartRangeTexts> TCharacteristicPage::MeasuredRangeTexts() const {
    if (!IsDataForm(FForm) || FMeasuredData.Count < 1)
        return std::nullopt;
    return RangeTextsOf(FMeasuredData);
}

TChartRangeTexts TCharacteristicPage::RangeTextsOf(const TTableData& data) const {
    return TChartRangeTexts{FormatGeneral(data.MinTemperature, DecimalSeparator),
                            FormatGeneral(data.MaxTemperature, DecimalSeparator)};
}

void TCharacteristicPage::SaveDataFile(const std::string& path) const {
    SaveCsvFile(DataGrid, path);
}

// Handles three routes: the R-T table as it stands, the coefficient grid, or the measured table
// with its fit. In the last, sorting, reading, fitting and reporting build on one another and must
// keep this order.
void TCharacteristicPage::ReadCharacteristic() {
    if (FForm == TRepresentationForm::rfRtTable) {
        ReadRtTable();
        SyncControls();
        return;
    }
    if (!IsTableForm()) {
        if (!ReadCoefficientsGrid())
            Raise(msg::kEnterNonZeroCoefficients);
        SyncControls();
        return;
    }
    SortData();
    if (!ReadMeasuredData())
        Raise(msg::kEnterExperimentalData);
    // The later pages use the coefficients of the data as it stands now, never those of
    // an earlier fit or of the analytical form.
    FitData();
    UpdateFitReport();
    ShowCoefficients();
    SyncControls();
}

// Drawing does not reset FDataChanged, so once data was entered each call reads the inputs and
// draws again, even for the same range.
const TResistanceChart& TCharacteristicPage::DrawResistanceChart(long double TMin,
                                                                 long double TMax) {
    if (!FDataChanged)
        return FChart;
    // Emptied before any reading, so whichever step raises, Drawn is false and no old curve or fit
    // report remains.
    ClearResistanceChart();
    if (IsTableForm()) {
        if (!ReadMeasuredData() || FMeasuredData.Count < 3)
            Raise(msg::kNotEnoughData);
        // Placed before the fit so that the range flags are up to date even if the fit fails.
        CheckChartRange(TMin, TMax);
        FitData();
    } else if (FForm == TRepresentationForm::rfRtTable) {
        ReadRtTable();
        CheckChartRange(TMin, TMax);
    } else if (!ReadCoefficientsGrid()) {
        Raise(msg::kEnterNonZeroCoefficients);
    }
    FThermistor.BuildResistanceCurve(TMin, TMax);
    // Waits until the curve is built: if the sampling raises, no fit report is left beside an
    // empty chart.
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
    FChart.YAxisTitle = std::string(msg::kShownResistanceTitle);
    FChart.ThermistorType = FConfiguration.ThermistorType;
}

// Needs FMeasuredData and the fitted coefficients to come from the grid as it stands. With rows 1,
// 2 and 4 filled and row 3 blank, FFitReportRows becomes 1, 2, 4, matching points 0, 1 and 2.
void TCharacteristicPage::UpdateFitReport() {
    FFitReport = ComputeFitReport(FMeasuredData, FThermistor.FittedCoefficients,
                                  FConfiguration.InputTemperatureUnits);
    // The grid was sorted and read just now: its readable rows are the points, in order.
    FFitReportRows.clear();
    for (int row = 1; row < DataGrid.RowCount(); ++row)
        if (!DataGrid.Cell(0, row).empty() && !DataGrid.Cell(1, row).empty())
            FFitReportRows.push_back(row);
    // If the counts differ, rows and points cannot be paired, so the residual cells stay empty
    // while the summary remains available.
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
    // The position in FFitReportRows is the index of the point: with rows 1, 2, 4, grid row 4
    // shows the residual of Points[2].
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
    const bool measured = IsDataForm(FForm);
    // One unit serves both series, so either maximum can switch it. A curve up to 900 ohms with
    // measured data up to 1200 ohms is drawn as 0.9 and 1.2 kilo-ohms.
    FChart.KiloOhms = curve.MaxValue > kKiloOhmThreshold ||
                      (measured && FMeasuredData.MaxValue > kKiloOhmThreshold);
    const double unit = FChart.KiloOhms ? 1000.0 : 1.0;
    if (measured)
        for (int i = 0; i < FMeasuredData.Count; ++i)
            FChart.Measured.push_back(
                {FMeasuredData.GetTemperature(i), FMeasuredData.GetValue(i) / unit});
    for (int i = 0; i < curve.Count; ++i)
        FChart.Curve.push_back({curve.GetTemperature(i), curve.GetValue(i) / unit});
    FChart.YAxisTitle =
        std::string(FChart.KiloOhms ? msg::kShownResistanceKOhmTitle : msg::kShownResistanceTitle);
}

const TChartRangeCheck& TCharacteristicPage::CheckChartRange(const std::string& minText,
                                                             const std::string& maxText) {
    // Returns before the texts are converted, so an unreadable range text raises nothing while
    // there are no measured data.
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
    // The ratio is meaningful only on an absolute scale, so the extremes are converted from the
    // input units to kelvin first.
    const long double low = ToKelvin(FMeasuredData.MinTemperature, fahrenheit);
    const long double high = ToKelvin(FMeasuredData.MaxTemperature, fahrenheit);
    // Only a chart end beyond the data extrapolates: one inside them is no warning.
    FChartRange.MinOutOfRange = RatioReaches(low, ToKelvin(chartMin, fahrenheit));
    // The chart end is the numerator here and the denominator above. With data from 0 to 100 °C
    // and a chart from -30 to 110 °C, the minimum gives 273.15 / 243.15, about 1.12, and is
    // flagged; the maximum gives 383.15 / 373.15, about 1.03, and is not.
    FChartRange.MaxOutOfRange = RatioReaches(ToKelvin(chartMax, fahrenheit), high);
    return FChartRange;
}

const TResistanceChart& TCharacteristicPage::DrawChart(const std::string& minText,
                                                       const std::string& maxText) {
    const long double TMin = StrToFloatAnySep(minText, DecimalSeparator);
    const long double TMax = StrToFloatAnySep(maxText, DecimalSeparator);
    DrawResistanceChart(TMin, TMax);
    // Covers the early return of DrawResistanceChart, which leaves the chart's type untouched
    // while no data was entered.
    FChart.ThermistorType = FConfiguration.ThermistorType;
    return FChart;
}

bool TCharacteristicPage::TryDrawChart(const std::string& minText, const std::string& maxText) {
    try {
        // Can be false without an exception: while no data was entered, the chart comes back
        // undrawn.
        return DrawChart(minText, maxText).Drawn;
    } catch (const std::exception&) {
        return false;
    }
}

bool TCharacteristicPage::SetChartRange(const std::string& minText, const std::string& maxText) {
    return TryDrawChart(minText, maxText);
}

void TCharacteristicPage::SetThermistorType(TThermistorType type) {
    FConfiguration.ThermistorType = type;
    SyncControls();
}

// Typed texts are kept and take on a new meaning: a cell "25" read as 25 °C is then read as 25 °F.
// Since the units are part of the cache key, the next reading builds a new characteristic.
void TCharacteristicPage::SetInputUnits(TTemperatureUnitsEnum units) {
    FConfiguration.InputTemperatureUnits = units;
    ClearFitReport();
    FResultRead = false;  // the inputs' temperatures are read in the new units
    UpdateDataGridHeaders();
    SyncControls();
}

}  // namespace quenlox
