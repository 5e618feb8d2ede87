// libFuzzer target: the measured-data path. The first byte picks the decimal separator
// and the temperature units; the rest is a measured-data file's text. It is read into the
// data grid as a load reads it, written and read back, converted into the measured pairs,
// fitted and sampled into the resistance curve with its fit report. Any outcome but a
// quenlox::Error or success (a crash, a sanitizer report, a hang, runaway memory, a grid
// that does not survive its own file, a successful fit with a curve or a report that is
// not finite) is a fault.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "flow/CharacteristicPage.h"
#include "io/Csv.h"
#include "io/CsvMeasuredData.h"
#include "model/FitReport.h"
#include "util/Error.h"

namespace {

using namespace quenlox;

/// The written file must read back into the same grid whenever its first two lines still
/// detect the comma (cells with other separator candidates can outnumber it).
void CheckRoundTrip(const TStringGrid& grid) {
    if (grid.ColumnCount() < 2)
        return;
    const std::string text = WriteCsvText(grid);
    const auto first = text.find('\n');
    const auto second = text.find('\n', first + 1);
    const std::string_view view(text);
    const std::string_view line1 = view.substr(0, first);
    const std::string_view line2 = first == std::string::npos
                                       ? std::string_view{}
                                       : view.substr(first + 1, second - first - 1);
    if (DetectCsvSeparator(line1, line2) != ',')
        return;
    if (!(ReadCsvText(text, 2) == grid))
        __builtin_trap();
}

void CheckDrawing(const TCharacteristicPage& page, const TTableData& measured) {
    const TResistanceChart& chart = page.Chart();
    for (const TChartPoint& point : chart.Curve)
        if (!std::isfinite(point.Resistance) || !(point.Resistance > 0))
            __builtin_trap();
    if (!page.FitReport() ||
        page.FitReport()->Points.size() != static_cast<std::size_t>(measured.Count))
        __builtin_trap();
    for (const TFitReportPoint& point : page.FitReport()->Points)
        if (!std::isfinite(point.Residual))
            __builtin_trap();
    if (!std::isfinite(page.FitReport()->Rms))
        __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1)
        return 0;
    const char separator = (data[0] & 1) ? ',' : '.';
    const bool fahrenheit = (data[0] & 2) != 0;
    const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);

    TThermistorConfiguration configuration;
    TTableData measured(100);
    TThermistor thermistor(configuration, {}, measured);
    TCharacteristicPage page(configuration, measured, thermistor);
    page.DecimalSeparator = separator;
    page.SelectTableForm();
    page.SetInputUnits(fahrenheit ? TTemperatureUnitsEnum::mFahrenheit
                                  : TTemperatureUnitsEnum::mCelsius);

    page.DataGrid = ReadMeasuredDataCsvText(text, separator);
    if (page.DataGrid.RowCount() < 1)
        page.DataGrid.SetRowCount(1);
    page.UpdateDataGridHeaders();
    CheckRoundTrip(page.DataGrid);
    try {
        if (!page.ReadMeasuredData())
            return 0;
        page.DataEdited();
        page.DrawResistanceChart(measured.MinTemperature, measured.MaxTemperature);
    } catch (const Error&) {
        return 0;
    }
    CheckDrawing(page, measured);
    return 0;
}
