/*
 * Turns a grid into comma-separated text, title row first, and saves it through the atomic file
 * writer; a failed save raises an Error.
 */
#include <string>

#include "io/Csv.h"
#include "io/TextFile.h"
#include "util/Error.h"
#include "util/Messages.h"

namespace quenlox {

namespace {

std::string CsvField(const std::string& cell) {
    if (cell.empty())
        return "\"\"";
    std::string field;
    field.reserve(cell.size() + 2);
    bool quote = false;
    for (char c : cell) {
        // An inner quote is doubled and forces outer quotes: a"b becomes "a""b".
        if (c == '"') {
            field += '"';
            quote = true;
        }
        if (c == ',')
            quote = true;
        field += c;
    }
    return quote ? '"' + field + '"' : field;
}

}  // namespace

std::string WriteCsvText(const TStringGrid& grid) {
    std::string text;
    for (int row = 0; row < grid.RowCount(); ++row) {
        // A row holding fewer cells than ColumnCount() reads empty past its end, so every line
        // gets the same number of fields.
        for (int column = 0; column < grid.ColumnCount(); ++column) {
            if (column > 0)
                text += ',';
            text += CsvField(grid.Cell(column, row));
        }
        text += "\r\n";
    }
    return text;
}

void SaveCsvFile(const TStringGrid& grid, const std::string& path) {
    if (TryWriteFileAtomic(path, WriteCsvText(grid)))
        throw Error(std::string(msg::kGridCannotCreateFile) + path);
}

}  // namespace quenlox
