/*
 * Writes an error budget as report lines and as extra columns for the rows of a table. The columns
 * come as titles and a callback that appends the cells of one row, taken from the budget's stored
 * row at that temperature, else computed by CellsAt, else left blank. Titles and cells must keep
 * the same order and number in all three cases.
 */
#include "budget/BudgetText.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace quenlox {

namespace {

void Cell(std::string& line, double value) {
    // The comma is written even for NaN, which leaves an empty cell and keeps later columns in
    // place.
    line += ',';
    if (!std::isnan(value))
        line += ReportNumber(value);
}

/// The budget's row at `temperature`, if it has one. Its rows are evenly spaced, so the
/// nearest is found from the first two; it counts when it lies within rounding of the
/// temperature.
std::optional<std::size_t> BudgetRowAt(const TErrorBudget& budget, long double temperature) {
    const std::vector<long double>& rows = budget.Temperatures;
    if (rows.empty())
        return std::nullopt;
    std::size_t row = 0;
    if (rows.size() > 1) {
        // With rows from -40 in steps of 0.5, -38.5 gives index 3. -38.7 gives 2.6, also rounded
        // to 3, but is then refused for lying 0.2 away from that row.
        const long double index = std::nearbyint((temperature - rows[0]) / (rows[1] - rows[0]));
        // The negated comparison also turns away NaN, before the cast to an unsigned index.
        if (!(index >= 0) || index > static_cast<long double>(rows.size() - 1))
            return std::nullopt;
        row = static_cast<std::size_t>(index);
    }
    const long double near = 1e-9L * std::max(1.0L, std::fabs(temperature));
    if (!(std::fabs(rows[row] - temperature) <= near))
        return std::nullopt;
    return row;
}

}  // namespace

std::string ErrorBudgetLines(const TErrorBudget& budget) {
    // Decides for both temperatures, so the RSS one also reads none when there is no worst case.
    const bool inRange = budget.WorstCase.has_value();
    const auto at = [inRange](long double t) {
        return inRange ? ReportNumber(t) : std::string("none");
    };
    std::string text;
    AppendReportLine(text, "budget_worst_case", ReportNumber(budget.WorstCase));
    AppendReportLine(text, "budget_worst_case_at", at(budget.WorstCaseAt));
    AppendReportLine(text, "budget_rss", ReportNumber(budget.RssMax));
    AppendReportLine(text, "budget_rss_at", at(budget.RssAt));
    AppendReportLine(text, "budget_out_of_range_rows", std::to_string(budget.OutOfRangeRows));
    for (std::size_t s = 0; s < budget.Sources.size(); ++s)
        AppendReportLine(text, "budget_" + budget.Sources[s], ReportNumber(budget.SourceMaxima[s]));
    AppendReportLine(text, "budget_quantisation", ReportNumber(budget.QuantisationMax));
    AppendReportLine(text, "budget_lookup", ReportNumber(budget.LookupMax));
    return text;
}

TExtraRowColumns ErrorBudgetColumns(const TErrorBudget& budget) {
    TExtraRowColumns columns;
    columns.Titles = {"budget_worst_case", "budget_rss"};
    for (const std::string& source : budget.Sources) columns.Titles.push_back("budget_" + source);
    columns.Titles.push_back("budget_quantisation");
    columns.Titles.push_back("budget_lookup");
    // The budget is captured by reference and must outlive the returned columns.
    columns.AppendCells = [&budget](std::string& line, const TRowAccuracy& tableRow) {
        if (const std::optional<std::size_t> row = BudgetRowAt(budget, tableRow.Temperature)) {
            Cell(line, budget.Worst[*row]);
            Cell(line, budget.Rss[*row]);
            for (const std::vector<double>& errors : budget.Errors) Cell(line, errors[*row]);
            Cell(line, budget.Quantisation[*row]);
            Cell(line, budget.Lookup[*row]);
            return;
        }
        if (!budget.CellsAt) {
            // The 4 stands for worst case, RSS, quantisation and lookup: with 3 sources, 7 commas
            // make 7 empty cells.
            line.append(budget.Sources.size() + 4, ',');
            return;
        }
        const TBudgetCells cells = budget.CellsAt(tableRow.Temperature);
        Cell(line, cells.Worst);
        Cell(line, cells.Rss);
        for (const double error : cells.Errors) Cell(line, error);
        Cell(line, cells.Quantisation);
        Cell(line, cells.Lookup);
    };
    return columns;
}

}  // namespace quenlox
