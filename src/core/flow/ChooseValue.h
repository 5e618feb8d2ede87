#pragma once
// The choice of a part value from a standard series: each value of the series within a
// decade of the parameter's value is tried in the whole pipeline, and the one whose table
// reads best wins.

#include "budget/StandardValues.h"
#include "project/Project.h"

namespace quenlox {

/// The value of `choice.Series` from a tenth to ten times the value `project` gives the
/// parameter `choice.Name` (declared by its formula; "param_" before it may be written) that
/// gives the smallest budget_worst_case, a value with fewer rows out of range first (with no
/// tolerance asked, the smallest largest degrees per count), the lower value on a tie. Each
/// value is applied with the project's other inputs through the sweep; a value whose run
/// fails is passed over. Raises "Unknown parameter '%s': ...", "%s = %s has no standard value
/// near it: ..." for a value not above 0, and "No value of %s from %s within a decade of %s
/// gives a table: %s" (with the last failure) when every value fails.
long double ChooseStandardValue(const TProject& project, const TValueChoice& choice);

/// `project` with the parameter `name` (as ChooseStandardValue takes it) at `value`.
TProject WithParameterValue(TProject project, const std::string& name, long double value);

}  // namespace quenlox
