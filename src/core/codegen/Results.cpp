#include "codegen/Results.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "codegen/TableFormat.h"
#include "io/Csv.h"
#include "util/RealFormat.h"

namespace quenlox {

std::string_view ResultsTemperatureTitle(TTemperatureUnitsEnum units) {
    return units == TTemperatureUnitsEnum::mFahrenheit ? "Temp, F" : "Temp, C";
}

std::string_view ResultsChartXTitle(TTemperatureUnitsEnum units) {
    return units == TTemperatureUnitsEnum::mFahrenheit ? "Temperature, F" : "Temperature, C";
}

std::string ResultsTemperatureText(double temperature) {
    return FormatFixed(temperature, 6, 2, '.');
}

namespace {

constexpr int kFewestDecimals = 2;
constexpr int kMostDecimals = 9;

bool ShowsExactly(double temperature, int decimals) {
    const double scaled = temperature * std::pow(10.0, decimals);
    // The sweep's own rounding is far below a millionth of the last shown digit.
    return std::fabs(scaled - std::nearbyint(scaled)) <= 1e-9 * std::max(1.0, std::fabs(scaled));
}

}  // namespace

int TemperatureDecimalsNeeded(const std::vector<double>& temperatures) {
    int decimals = kFewestDecimals;
    for (const double t : temperatures) {
        if (!std::isfinite(t))
            continue;
        while (decimals < kMostDecimals && !ShowsExactly(t, decimals)) ++decimals;
        if (decimals == kMostDecimals)
            break;
    }
    return decimals;
}

TResultsView::TResultsView(const TTableData& table, TCType elementType, TTemperatureUnitsEnum units)
    : FElementType(elementType), FUnits(units) {
    const auto n = static_cast<std::size_t>(table.Count);
    FTemperatures.reserve(n);
    FCodes.reserve(n);
    for (int i = 0; i < table.Count; ++i) {
        FTemperatures.push_back(table.GetTemperature(i));
        FCodes.push_back(table.GetValue(i));
    }
    FTemperatureDecimals = TemperatureDecimalsNeeded(FTemperatures);
}

std::string TResultsView::DisplayCell(int column, int row) const {
    if (column != 0 || row < 1 || row > RowCount())
        return Cell(column, row);
    return FormatFixed(FTemperatures[static_cast<std::size_t>(row - 1)], 6, FTemperatureDecimals,
                       '.');
}

std::string TResultsView::Cell(int column, int row) const {
    if (row == 0) {
        if (column == 0)
            return std::string(ResultsTemperatureTitle(FUnits));
        if (column == 1)
            return std::string(kResultsCodeTitle);
        return {};
    }
    if (row < 0 || row > RowCount())
        return {};
    const auto i = static_cast<std::size_t>(row - 1);
    if (column == 0)
        return ResultsTemperatureText(FTemperatures[i]);
    if (column == 1)
        return FormatTableValue(FElementType, FCodes[i]);
    return {};
}

double TResultsView::ChartValue(int i) const {
    return static_cast<double>(
        ReducedTableValue(FElementType, FCodes[static_cast<std::size_t>(i)]));
}

TStringGrid TResultsView::Grid() const {
    TStringGrid grid(RowCount() + 1, 2);
    for (int row = 0; row <= RowCount(); ++row) {
        grid.SetCell(0, row, Cell(0, row));
        grid.SetCell(1, row, Cell(1, row));
    }
    return grid;
}

std::string WriteResultsCsvText(const TResultsView& view) {
    return WriteCsvText(view.Grid());
}

void SaveResultsCsvFile(const TResultsView& view, const std::string& path) {
    SaveCsvFile(view.Grid(), path);
}

}  // namespace quenlox
