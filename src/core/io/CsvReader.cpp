
#include <algorithm>
#include <string>
#include <vector>

#include "io/Csv.h"
#include "io/TextFile.h"
#include "util/Error.h"
#include "util/Messages.h"

namespace quenlox {

namespace {

/// Separator candidates in order of preference.
constexpr char kSeparators[] = {',', ';', '#', '\t', '|', '@', '*', '-', '+', '&'};
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

/// Takes the next line off `text` into `line`: each line is ended by LF with or without a
/// CR before it; a final line without line end counts, a line end at the very end adds no
/// line. False when no line is left.
bool NextCsvLine(std::string_view& text, std::string_view& line) {
    if (text.empty())
        return false;
    const auto end = text.find('\n');
    line = text.substr(0, end);
    if (!line.empty() && line.back() == '\r')
        line.remove_suffix(1);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    return true;
}

std::string Undoubled(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        out += text[i];
        if (text[i] == '"' && i + 1 < text.size() && text[i + 1] == '"')
            ++i;
    }
    return out;
}

/// A field that starts with a double quote at line[pos]: up to its closing quote, doubled
/// quotes undoubled; text after the closing quote up to the next separator is kept as is.
/// `pos` ends on the separator (or the line's end).
std::string QuotedField(std::string_view line, std::size_t& pos, char separator) {
    std::string value;
    std::size_t i = pos + 1;
    while (i < line.size()) {
        if (line[i] == '"') {
            if (i + 1 < line.size() && line[i + 1] == '"') {
                value += '"';
                i += 2;
                continue;
            }
            ++i;
            break;
        }
        value += line[i++];
    }
    const auto next = separator ? line.find(separator, i) : std::string_view::npos;
    value += line.substr(i, next == std::string_view::npos ? std::string_view::npos : next - i);
    pos = next;
    return value;
}

/// The last field of a line: one leading and one trailing quote removed, doubled quotes
/// undoubled.
std::string LastField(std::string_view field) {
    if (!field.empty() && field.front() == '"')
        field.remove_prefix(1);
    if (!field.empty() && field.back() == '"')
        field.remove_suffix(1);
    return Undoubled(field);
}

std::vector<std::string> SplitFields(std::string_view line, char separator) {
    std::vector<std::string> fields;
    std::size_t pos = 0;
    while (true) {
        if (pos < line.size() && line[pos] == '"') {
            fields.push_back(QuotedField(line, pos, separator));
        } else {
            const auto next = separator ? line.find(separator, pos) : std::string_view::npos;
            if (next == std::string_view::npos) {
                fields.push_back(LastField(line.substr(pos)));
                break;
            }
            fields.emplace_back(line.substr(pos, next - pos));
            pos = next;
        }
        if (pos == std::string_view::npos)
            break;
        ++pos;  // past the separator
    }
    return fields;
}

}  // namespace

char DetectCsvSeparator(std::string_view firstLine, std::string_view secondLine) {
    char balanced = 0;
    long balancedCount = 0;
    char frequent = 0;
    long frequentCount = 0;
    for (char candidate : kSeparators) {
        const long inFirst = std::count(firstLine.begin(), firstLine.end(), candidate);
        const long inSecond = std::count(secondLine.begin(), secondLine.end(), candidate);
        if (inFirst == inSecond && inFirst > balancedCount) {
            balanced = candidate;
            balancedCount = inFirst;
        }
        const long most = std::max(inFirst, inSecond);
        if (most > frequentCount) {
            frequent = candidate;
            frequentCount = most;
        }
    }
    return balanced ? balanced : frequent;
}

namespace {

/// The cells a grid of the text's lines would hold at most (each line's fields, counting
/// every separator, quoted or not, and at least the minimum width), and the lines; counted
/// without holding the lines, so that a text of too many costs nothing.
std::pair<std::size_t, std::size_t> CellAndLineCount(std::string_view text, char separator,
                                                     int minimumColumns) {
    const auto minimum = static_cast<std::size_t>(std::max(minimumColumns, 1));
    std::size_t cells = 0;
    std::size_t lines = 0;
    for (std::string_view line; NextCsvLine(text, line); ++lines) {
        const auto fields =
            separator
                ? static_cast<std::size_t>(std::count(line.begin(), line.end(), separator)) + 1
                : 1;
        cells += std::max(fields, minimum);
    }
    return {cells, lines};
}

}  // namespace

TStringGrid ReadCsvText(std::string_view text, int minimumColumns) {
    if (text.substr(0, kByteOrderMark.size()) == kByteOrderMark)
        text.remove_prefix(kByteOrderMark.size());
    std::string_view rest = text;
    std::string_view first;
    std::string_view second;
    if (NextCsvLine(rest, first))
        NextCsvLine(rest, second);
    const char separator = DetectCsvSeparator(first, second);
    const auto [cells, lines] = CellAndLineCount(text, separator, minimumColumns);
    if (cells > kMaxCsvCells)
        throw Error(msg::FormatTooManyCells(kMaxCsvCells));
    TStringGrid grid(static_cast<int>(lines), minimumColumns);
    int row = 0;
    for (std::string_view line; NextCsvLine(text, line); ++row) {
        const auto fields = SplitFields(line, separator);
        for (std::size_t column = 0; column < fields.size(); ++column)
            grid.SetCell(static_cast<int>(column), row, fields[column]);
    }
    return grid;
}

TStringGrid LoadCsvFile(const std::string& path, int minimumColumns) {
    std::string content;
    TReadFailure failure;
    if (auto reason = TryReadFile(path, content, kMaxInputFileBytes, &failure)) {
        if (failure == TReadFailure::Open || failure == TReadFailure::Refused)
            throw Error(std::string(msg::kGridCannotOpenFile) + path + ". " + *reason);
        throw Error(msg::FormatBadInputFile(path, *reason));
    }
    try {
        return ReadCsvText(content, minimumColumns);
    } catch (const Error& error) {
        throw Error(std::string(msg::kGridCannotOpenFile) + path + ". " + error.message());
    }
}

}  // namespace quenlox
