/*
 * Reorders the data rows of a grid by temperature. It builds one key per row, sorts the keys and
 * only then moves the rows. Rows move whole, so the cells of a row stay together however many it
 * holds.
 */
#include "io/GridSort.h"

#include <algorithm>
#include <vector>

#include "util/Error.h"
#include "util/NumberEntry.h"

namespace quenlox {

namespace {

struct TSortKey {
    bool empty;
    long double value;
    int row;
};

long double TemperatureValue(const std::string& cell, char decimalSeparator) {
    try {
        return StrToFloatLenient(NormalizeDecimalSeparator(cell, decimalSeparator),
                                 decimalSeparator);
    } catch (const Error&) {
        return 0;  // the conversion of the grid reports the cell; sorting never fails
    }
}

}  // namespace

void SortGridByTemperature(TStringGrid& grid, char decimalSeparator) {
    std::vector<TSortKey> keys;
    for (int row = 1; row < grid.RowCount(); ++row) {
        const std::string& cell = grid.Cell(0, row);
        keys.push_back(
            {cell.empty(), cell.empty() ? 0 : TemperatureValue(cell, decimalSeparator), row});
    }
    // Filled cells come before empty ones, and two empty ones compare equal: "20", "", "5" becomes
    // "5", "20", "".
    std::stable_sort(keys.begin(), keys.end(), [](const TSortKey& l, const TSortKey& r) {
        if (l.empty != r.empty)
            return r.empty;
        return !l.empty && l.value < r.value;
    });
    std::vector<std::vector<std::string>> rows;
    rows.reserve(keys.size());
    // All rows are moved out before any is put back, since a target row may still be the source
    // for a later key.
    for (const auto& key : keys) rows.push_back(std::move(grid.Row(key.row)));
    for (std::size_t i = 0; i < rows.size(); ++i)
        grid.Row(static_cast<int>(i) + 1) = std::move(rows[i]);
}

}  // namespace quenlox
