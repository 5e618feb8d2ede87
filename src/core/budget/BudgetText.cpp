#include "budget/BudgetText.h"

#include <cmath>
#include <optional>

namespace quenlox {

namespace {

void Cell(std::string& line, double value) {
    line += ',';
    if (!std::isnan(value))
        line += ReportNumber(value);
}

}  // namespace

std::string ErrorBudgetLines(const TErrorBudget& budget) {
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
    columns.AppendCells = [&budget](std::string& line, std::size_t row) {
        if (row >= budget.Temperatures.size()) {
            line.append(budget.Sources.size() + 4, ',');
            return;
        }
        Cell(line, budget.Worst[row]);
        Cell(line, budget.Rss[row]);
        for (const std::vector<double>& errors : budget.Errors) Cell(line, errors[row]);
        Cell(line, budget.Quantisation[row]);
        Cell(line, budget.Lookup[row]);
    };
    return columns;
}

}  // namespace quenlox
