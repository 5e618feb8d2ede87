#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "ShapeTruth.h"
#include "accuracy/KnotFit.h"

namespace quenlox {
namespace {

using namespace quenlox::testing;

TCodeTemperatures Squares(std::int32_t first, std::int32_t last) {
    TCodeTemperatures truth{first, {}};
    for (std::int32_t x = first; x <= last; ++x) truth.Temperatures.push_back(1.0L * x * x);
    return truth;
}

TEST(KnotFit, KnownMinimaxValues) {
    const struct {
        const char* name;
        TCodeTemperatures truth;
        std::vector<std::int32_t> knots;
        long double error;
        std::vector<long double> values;
    } cases[] = {
        // The chord of x^2 over 0..4 lowered by half its largest distance, 4 at x = 2.
        {"one segment", Squares(0, 4), {0, 4}, 2, {-2, 14}},
        {"segments meeting", Squares(0, 8), {0, 4, 8}, 2, {-2, 14, 62}},
        // Codes 1..7 only: the outer knots extrapolate lines that are best on 1..4 and 4..7.
        {"knots beyond the codes", Squares(1, 7), {0, 4, 8}, 1, {-5, 15, 59}},
        {"one knot", Squares(3, 3), {3}, 0, {9}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TKnotFit fit = FitKnotValues(c.truth, c.knots, TProgressSpan({}));
        EXPECT_NEAR(fit.MaxError, c.error, 1e-6L);
        ASSERT_EQ(fit.Values.size(), c.values.size());
        for (std::size_t i = 0; i < c.values.size(); ++i)
            EXPECT_NEAR(fit.Values[i], c.values[i], 1e-5L);
    }
}

/// The minimum over x of a function convex in x, by ternary search.
long double MinimumOver(long double low, long double high,
                        const std::function<long double(long double)>& f) {
    for (int i = 0; i < 200; ++i) {
        const long double a = low + (high - low) / 3;
        const long double b = high - (high - low) / 3;
        (f(a) < f(b) ? high : low) = f(a) < f(b) ? b : a;
    }
    return f((low + high) / 2);
}

TEST(KnotFit, ThreeKnotsAgreeWithNestedSearch) {
    // A stretch of the 10 kOhm NTC at 10 bits, the outer knots beyond its codes.
    const TIndependentCurve curve(1.009249522e-3L, 2.378405444e-4L, 2.019202697e-7L, 1023, 5000);
    TCodeTemperatures truth{300, {}};
    for (int code = 300; code <= 340; ++code)
        truth.Temperatures.push_back(curve.TemperatureAtCode(code));
    const std::vector<std::int32_t> knots = {296, 313, 344};
    const auto errorOver = [&](std::int32_t from, std::int32_t to, long double y0, long double y1) {
        long double largest = 0;
        for (std::int32_t code = std::max(from, truth.FirstCode);
             code <= std::min(to, truth.LastCode()); ++code)
            largest = std::max(
                largest, std::fabs(y0 + (y1 - y0) * (code - from) / (to - from) - truth.At(code)));
        return largest;
    };
    // For a middle value the outer ones are independent; each error is convex in its value.
    const auto given = [&](long double middle) {
        const long double below =
            MinimumOver(0, 200, [&](long double y) { return errorOver(296, 313, y, middle); });
        const long double above =
            MinimumOver(-100, 100, [&](long double y) { return errorOver(313, 344, middle, y); });
        return std::max(below, above);
    };
    const long double searched = MinimumOver(40, 80, given);
    const TKnotFit fit = FitKnotValues(truth, knots, TProgressSpan({}));
    EXPECT_NEAR(fit.MaxError, searched, 1e-6L * searched);
    EXPECT_NEAR(std::max(errorOver(296, 313, fit.Values[0], fit.Values[1]),
                         errorOver(313, 344, fit.Values[1], fit.Values[2])),
                fit.MaxError, 1e-12L);
}

TEST(KnotFit, StoredTemperaturesAreHundredthsOnlyWhenTheyFit) {
    for (const long double offset : {0.0L, 320.0L}) {
        SCOPED_TRACE(offset);
        TCodeTemperatures truth{0, {}};
        for (int x = 0; x <= 40; ++x) truth.Temperatures.push_back(offset + x * x / 200.0L);
        const std::vector<std::int32_t> knots = {0, 10, 20, 30, 40};
        const TKnotFit fit = FitKnotValues(truth, knots, TProgressSpan({}));
        const TStoredKnots stored = StoreKnotValues(truth, knots, {fit.Values}, TProgressSpan({}));
        EXPECT_EQ(stored.Temperatures.Centi, offset == 0);
        EXPECT_EQ(stored.Temperatures.Size(), knots.size());
        // Rounding to the stored resolution costs at most half its step.
        EXPECT_LE(stored.MaxError, fit.MaxError + (offset == 0 ? 0.005L : 1e-4L));
        EXPECT_GE(stored.MaxError, fit.MaxError - 1e-4L);
    }
}

}  // namespace
}  // namespace quenlox
