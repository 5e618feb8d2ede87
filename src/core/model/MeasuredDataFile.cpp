#include "model/MeasuredDataFile.h"

#include "io/CsvMeasuredData.h"
#include "io/GridSort.h"
#include "util/Error.h"
#include "util/Messages.h"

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
    measured.Clear();
    StoreGridPairs(ReadGridPairs(dataGrid, decimalSeparator), measured);
    return measured.Count > 0;
}

TStringGrid LoadMeasuredDataFile(const std::string& path, TThermistorConfiguration& configuration,
                                 TTableData& measured, char decimalSeparator) {
    TStringGrid grid = LoadMeasuredDataCsvFile(path, decimalSeparator);
    ReadMeasuredDataGrid(grid, measured, decimalSeparator);
    if (measured.Count < 3)
        throw Error(std::string(msg::kNotEnoughData));
    configuration.SetRepresentationForm(TRepresentationForm::rfTable);
    return grid;
}

}  // namespace quenlox
