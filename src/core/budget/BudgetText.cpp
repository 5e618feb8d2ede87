#include "budget/BudgetText.h"

#include <cmath>
#include <optional>

#include "util/RealFormat.h"

namespace quenlox {

namespace {

std::string G17(long double value) {
    return FormatSignificant(value, 17);
}

std::string G17OrNone(const std::optional<long double>& value) {
    return value ? G17(*value) : std::string("none");
}

void Line(std::string& text, const std::string& name, const std::string& value) {
    text += name;
    text += ": ";
    text += value;
    text += '\n';
}

void Cell(std::string& line, double value) {
    line += ',';
    if (!std::isnan(value))
        line += G17(value);
}

}  // namespace

std::string ErrorBudgetLines(const TErrorBudget& budget) {
    const bool inRange = budget.WorstCase.has_value();
    std::string text;
    Line(text, "budget_worst_case", G17OrNone(budget.WorstCase));
    Line(text, "budget_worst_case_at", inRange ? G17(budget.WorstCaseAt) : "none");
    Line(text, "budget_rss", G17OrNone(budget.RssMax));
    Line(text, "budget_rss_at", inRange ? G17(budget.RssAt) : "none");
    Line(text, "budget_out_of_range_rows", std::to_string(budget.OutOfRangeRows));
    for (std::size_t s = 0; s < budget.Sources.size(); ++s)
        Line(text, "budget_" + budget.Sources[s], G17OrNone(budget.SourceMaxima[s]));
    Line(text, "budget_quantisation", G17OrNone(budget.QuantisationMax));
    Line(text, "budget_lookup", G17OrNone(budget.LookupMax));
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
