#include "util/CurveDecimation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <utility>
#include <vector>

namespace quenlox {
namespace {

struct TCurve {
    std::vector<double> x;
    std::vector<double> y;
};

/// A sweep of `count` rows from `first` in steps of `step`, a noisy falling code.
TCurve Sweep(std::size_t count, double first, double step) {
    TCurve curve;
    for (std::size_t i = 0; i < count; ++i) {
        curve.x.push_back(first + step * static_cast<double>(i));
        // 7919 leaves 2 when divided by 13, so the noise climbs 0, 74, 148 up to 444 and then
        // drops to 37, far more than the fall of 0.5 a row.
        curve.y.push_back(60000.0 - 0.5 * static_cast<double>(i) + 37.0 * ((i * 7919) % 13));
    }
    return curve;
}

/// The lowest and highest code of every slice of `columns` over the curve's x range.
std::map<long, std::pair<double, double>> SliceExtremes(const TCurve& curve,
                                                        const std::vector<std::size_t>& rows,
                                                        int columns) {
    const auto [low, high] = std::minmax_element(curve.x.begin(), curve.x.end());
    std::map<long, std::pair<double, double>> extremes;
    for (std::size_t i : rows) {
        // The highest x would land one slice too far, so it joins the last. The range comes from
        // the whole curve and not from rows, so that two selections share the same slices; it must
        // be wider than zero.
        const long slice = std::min<long>(
            columns - 1,
            static_cast<long>(std::floor((curve.x[i] - *low) * columns / (*high - *low))));
        auto [it, fresh] = extremes.try_emplace(slice, curve.y[i], curve.y[i]);
        it->second.first = std::min(it->second.first, curve.y[i]);
        it->second.second = std::max(it->second.second, curve.y[i]);
    }
    return extremes;
}

std::vector<std::size_t> All(std::size_t count) {
    std::vector<std::size_t> rows(count);
    for (std::size_t i = 0; i < count; ++i) rows[i] = i;
    return rows;
}

TEST(PointsToDraw, LongSweepsKeepEachColumnsExtremesAndBothEnds) {
    const int columns = 300;
    for (double step : {0.001, -0.001}) {
        TCurve curve = Sweep(100001, step > 0 ? -50 : 50, step);
        curve.y[54321] = 1e6;  // a spike within one column
        const std::vector<std::size_t> kept = PointsToDraw(curve.x, curve.y, columns);
        EXPECT_LE(kept.size(), 4u * columns);
        EXPECT_TRUE(std::is_sorted(kept.begin(), kept.end()));
        EXPECT_EQ(std::adjacent_find(kept.begin(), kept.end()), kept.end());
        EXPECT_EQ(kept.front(), 0u);
        EXPECT_EQ(kept.back(), 100000u);
        EXPECT_TRUE(std::binary_search(kept.begin(), kept.end(), std::size_t{54321}));
        EXPECT_EQ(SliceExtremes(curve, kept, columns),
                  SliceExtremes(curve, All(curve.x.size()), columns));
    }
}

TEST(PointsToDraw, ShortOrDegenerateCurvesKeepEveryPoint) {
    // 1200 points are just 4 * 300, the most that the long sweeps above may keep, so nothing needs
    // dropping.
    const TCurve shortCurve = Sweep(1200, 0, 1);
    EXPECT_EQ(PointsToDraw(shortCurve.x, shortCurve.y, 300), All(1200));
    TCurve flat = Sweep(5000, 0, 0);
    EXPECT_EQ(PointsToDraw(flat.x, flat.y, 300), All(5000));
    TCurve withNan = Sweep(5000, 0, 1);
    withNan.x[10] = std::nan("");
    EXPECT_EQ(PointsToDraw(withNan.x, withNan.y, 300).size(), 5000u);
    EXPECT_EQ(PointsToDraw(shortCurve.x, shortCurve.y, 0), All(1200));
    EXPECT_TRUE(PointsToDraw({}, {}, 300).empty());
}

/// A span of x too small for a finite number of columns per unit still cuts into columns.
TEST(PointsToDraw, ASubnormalSpanKeepsEachColumnsExtremes) {
    const TCurve curve = Sweep(40, 0, std::numeric_limits<double>::denorm_min());
    const std::vector<std::size_t> kept = PointsToDraw(curve.x, curve.y, 3);
    EXPECT_EQ(kept.front(), 0u);
    EXPECT_EQ(kept.back(), 39u);
    EXPECT_EQ(SliceExtremes(curve, kept, 3), SliceExtremes(curve, All(40), 3));
}

/// A curve that turns back in x keeps the extremes of each run: no column loses a code.
TEST(PointsToDraw, CurvesThatTurnBackKeepEveryRun) {
    TCurve curve = Sweep(3000, 0, 1);
    TCurve back = Sweep(3000, 2999, -1);
    curve.x.insert(curve.x.end(), back.x.begin(), back.x.end());
    curve.y.insert(curve.y.end(), back.y.begin(), back.y.end());
    const std::vector<std::size_t> kept = PointsToDraw(curve.x, curve.y, 100);
    // Two runs of at most 4 rows a column give 8. The way back starts again at 60000, so a column
    // near x = 0 holds codes about 1500 apart.
    EXPECT_LE(kept.size(), 8u * 100);
    EXPECT_EQ(SliceExtremes(curve, kept, 100), SliceExtremes(curve, All(6000), 100));
}

}  // namespace
}  // namespace quenlox
