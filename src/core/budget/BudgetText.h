#pragma once
// The error budget as text: the `name: value` lines quenlox-cli report appends and the
// columns its --csv table gains. Numbers are "%.17g" whatever the locale; temperatures and
// errors are in the result units.

#include <string>

#include "accuracy/AccuracyReportText.h"
#include "budget/ErrorBudget.h"

namespace quenlox {

/// One "name: value\n" line each: budget_worst_case, budget_worst_case_at, budget_rss,
/// budget_rss_at (the four "none" when no row is in range), budget_out_of_range_rows, then
/// budget_<source> for each source in order, budget_quantisation and budget_lookup ("none"
/// without a row in range).
std::string ErrorBudgetLines(const TErrorBudget& budget);

/// The per-row columns in the same order: budget_worst_case, budget_rss, budget_<source>
/// (signed), budget_quantisation, budget_lookup; a cell without a reading is empty. Each row of
/// the table gets the budget at its own temperature: the budget's row there, else (an entry
/// of a breakpoint or indexed table, between the budget's rows) the budget's CellsAt.
TExtraRowColumns ErrorBudgetColumns(const TErrorBudget& budget);

}  // namespace quenlox
