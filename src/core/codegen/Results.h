#pragma once
// The results grid and the results file: temperature and code of every row of the code
// table, as the grid shows them and the comma-separated file stores them.

#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "codegen/TableShape.h"
#include "io/StringGrid.h"
#include "io/TextFile.h"
#include "model/Configuration.h"
#include "model/TableData.h"

namespace quenlox {

inline constexpr std::string_view kResultsCodeTitle = "NADC Code";

/// "Temp, C" or "Temp, F": the title of the grid's temperature column.
std::string_view ResultsTemperatureTitle(TTemperatureUnitsEnum units);
/// "Temperature, C" or "Temperature, F": the chart's X axis title.
/// "Temp, °C" or "Temp, °F": that title as the window shows it.
std::string_view ResultsShownTemperatureTitle(TTemperatureUnitsEnum units);
/// "Temperature, °C" or "Temperature, °F": the results chart's X axis.
std::string_view ResultsChartXTitle(TTemperatureUnitsEnum units);
/// A temperature as the results file stores it: "%6.2f" with "." whatever the locale.
std::string ResultsTemperatureText(double temperature);
/// The decimals that show every temperature of a sweep as it was swept (a step of 0.001
/// needs 3): at least 2, at most 9, which is as far as a double's digits carry.
int TemperatureDecimalsNeeded(const std::vector<double>& temperatures);

/// A copy of the code table as the results view shows it, taken after a sweep so that a
/// later resistance curve in the thermistor's ResultTable does not change it. Cells are
/// made on demand, so a view of 100 001 rows costs two arrays of doubles.
class TResultsView {
  public:
    TResultsView() = default;
    TResultsView(const TTableData& table, TCType elementType, TTemperatureUnitsEnum units);
    /// The entries of a breakpoint table (its pairs) or an indexed one (each knot's code and
    /// temperature), in rising code, temperatures as stored.
    TResultsView(const TShapedTable& table, TCType elementType, TTemperatureUnitsEnum units);

    /// Data rows; the grid has RowCount() + 1 rows with the title row.
    int RowCount() const { return static_cast<int>(FTemperatures.size()); }
    /// Grid cell (column 0 or 1, row 0 = titles, row i + 1 = data row i); empty outside.
    /// A code whose rounding fails raises "Invalid floating point operation".
    std::string Cell(int column, int row) const;
    /// Data row i: the temperature in the result units, and the code as printed.
    double Temperature(int i) const { return FTemperatures[static_cast<std::size_t>(i)]; }
    double ChartValue(int i) const;
    /// Every data row's temperature, and its ChartValue.
    std::span<const double> Temperatures() const { return FTemperatures; }
    std::vector<double> ChartValues() const;
    /// Data row i's code as the table holds it, before rounding.
    double Code(int i) const { return FCodes[static_cast<std::size_t>(i)]; }
    TTemperatureUnitsEnum Units() const { return FUnits; }
    TCType ElementType() const { return FElementType; }

    /// The cell as the results grid on screen shows it: temperatures with the decimals
    /// the sweep needs (TemperatureDecimals()), everything else as Cell().
    std::string DisplayCell(int column, int row) const;
    int TemperatureDecimals() const { return FTemperatureDecimals; }

    /// The whole grid, titles first, as the results file stores it.
    TStringGrid Grid() const;

  private:
    std::vector<double> FTemperatures;
    std::vector<double> FCodes;
    int FTemperatureDecimals = 2;
    TCType FElementType = TCType::ctByte;
    TTemperatureUnitsEnum FUnits = TTemperatureUnitsEnum::mCelsius;
};

/// The results file text: one CR LF line per grid row, the first title quoted.
std::string WriteResultsCsvText(const TResultsView& view);
/// The same bytes given to `sink` row by row, a few tens of kilobytes at a time, so that
/// no text of the whole table is built. Every code is checked first: a code whose
/// rounding fails raises "Invalid floating point operation" before anything is given.
void WriteResultsCsv(const TResultsView& view, const TTextSink& sink);
/// Writes the results file atomically, or straight into a pipe or character device (a
/// reader of a FIFO, a terminal); raises "Cannot write "%s": it is not a regular file" for
/// a folder, socket or block device, and "Cannot Create file " + path on failure.
void SaveResultsCsvFile(const TResultsView& view, const std::string& path);

}  // namespace quenlox
