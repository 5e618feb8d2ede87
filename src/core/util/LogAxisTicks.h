#pragma once
// The labels of a logarithmic chart axis: each decade's 1, 2 and 5, so that a range of a
// decade or two still carries enough labels to read values from.

#include <vector>

namespace quenlox {

/// The values 1, 2 and 5 times a power of ten from `low` to `high` inclusive, ascending;
/// when fewer than two of them lie in a narrow range, `low` and `high` themselves, so the
/// axis always carries labels. Empty unless 0 < low <= high and both are finite.
std::vector<double> LogAxisTicks(double low, double high);

}  // namespace quenlox
