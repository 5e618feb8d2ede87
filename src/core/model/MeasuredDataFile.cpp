/*
 * Turns the text cells of a measured-data grid into numeric temperature and resistance pairs in a
 * table. Loading a file runs in a fixed order: read the grid, check it in file order, then sort
 * and convert it, and lastly switch the configuration to the table form. The checks only read the
 * grid and throw at the first bad row, so a rejected file leaves both the table and the
 * configuration untouched.
 */
#include "model/MeasuredDataFile.h"

#include "io/CsvMeasuredData.h"
#include "io/GridSort.h"
#include "model/Thermistor.h"
#include "util/Error.h"
#include "util/Messages.h"
#include "util/NumberEntry.h"

namespace quenlox {

void StoreGridPairs(const std::vector<TGridPair>& pairs, TTableData& measured) {
    measured.Clear();
    const int count = static_cast<int>(pairs.size());
    if (!measured.Growable() && count > measured.Capacity())
        measured.SetCapacity(count);
    for (const TGridPair& pair : pairs)
        measured.Add(static_cast<double>(pair.Temperature), static_cast<double>(pair.Resistance));
}

bool ReadMeasuredDataGrid(TStringGrid& dataGrid, TTableData& measured, char decimalSeparator) {
    SortGridByTemperature(dataGrid, decimalSeparator);
    // StoreGridPairs clears again, but only once ReadGridPairs has returned; clearing here leaves
    // the table empty, not holding old pairs, if a conversion throws.
    measured.Clear();
    StoreGridPairs(ReadGridPairs(dataGrid, decimalSeparator), measured);
    return measured.Count > 0;
}

namespace {

/// Each pair of filled cells converted; `check` sees the pair. A message of either is placed
/// "PATH:LINE: ...", the error's position the grid's cell.
template <typename TCheck>
void CheckDataFile(const TStringGrid& grid, const std::string& path, char decimalSeparator,
                   const TCheck& check) {
    for (int row = 1; row < grid.RowCount(); ++row) {
        const std::string& temperature = grid.Cell(0, row);
        const std::string& resistance = grid.Cell(1, row);
        if (temperature.empty() || resistance.empty())
            continue;
        int column = 0;
        try {
            const long double t = StrToFloatLenient(
                NormalizeDecimalSeparator(temperature, decimalSeparator), decimalSeparator);
            column = 1;
            const long double R = StrToResistance(resistance, decimalSeparator);
            check(t, R);
        } catch (const Error& error) {
            throw Error(msg::FormatFileLine(path, row + 1, error.message()),
                        TTextPosition{row, column + 1});
        }
    }
}

}  // namespace

void CheckMeasuredDataFile(const TStringGrid& grid, const std::string& path, bool fahrenheit,
                           char decimalSeparator) {
    CheckDataFile(grid, path, decimalSeparator, [fahrenheit](long double t, long double R) {
        // Narrowed to double as StoreGridPairs does, so the values judged are the ones stored.
        if (auto problem =
                MeasuredPairProblem(static_cast<double>(t), static_cast<double>(R), fahrenheit))
            throw Error(*problem);
    });
}

void CheckDataFileCells(const TStringGrid& grid, const std::string& path, char decimalSeparator) {
    CheckDataFile(grid, path, decimalSeparator, [](long double, long double) {});
}

TStringGrid LoadMeasuredDataFile(const std::string& path, TThermistorConfiguration& configuration,
                                 TTableData& measured, char decimalSeparator) {
    TStringGrid grid = LoadMeasuredDataCsvFile(path, decimalSeparator);
    // Must precede the conversion, whose sort would break the match between grid rows and file
    // lines.
    CheckMeasuredDataFile(grid, path,
                          configuration.InputTemperatureUnits == TTemperatureUnitsEnum::mFahrenheit,
                          decimalSeparator);
    ReadMeasuredDataGrid(grid, measured, decimalSeparator);
    // With 2 pairs this throws after the table was already replaced, but before the configuration
    // changes.
    if (measured.Count < 3)
        throw Error(std::string(msg::kNotEnoughData));
    configuration.SetRepresentationForm(TRepresentationForm::rfTable);
    return grid;
}

}  // namespace quenlox
