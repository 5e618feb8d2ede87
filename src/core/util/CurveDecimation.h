#pragma once
// Thinning a curve of far more points than a chart has pixel columns, for drawing only:
// the line drawn through the kept points covers the same pixels as the line through all.

#include <cstddef>
#include <span>
#include <vector>

namespace quenlox {

/// The indexes, ascending, of the points of the curve (x[i], y[i]) to draw on `columns`
/// pixel columns. The x range is cut into `columns` equal slices; of each run of
/// consecutive points within one slice the first, the lowest, the highest and the last
/// are kept (the usual sweep, monotonic in x, keeps at most four per slice). Every index
/// when the curve has at most 4 × `columns` points, when an x is not finite or all are
/// equal, or when `columns` < 1. `x` and `y` have the same length.
std::vector<std::size_t> PointsToDraw(std::span<const double> x, std::span<const double> y,
                                      int columns);

}  // namespace quenlox
