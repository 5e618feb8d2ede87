#include "util/LogAxisTicks.h"

#include <gtest/gtest.h>

namespace quenlox {
namespace {

TEST(LogAxisTicks, EachDecadeWithItsTwoAndFive) {
    struct TCase {
        double low;
        double high;
        std::vector<double> ticks;
    } cases[] = {
        {1, 100, {1, 2, 5, 10, 20, 50, 100}},
        {0.3, 2, {0.5, 1, 2}},
        {0.3, 4, {0.5, 1, 2}},
        {150, 180, {150, 180}},  // no 1, 2 or 5 inside: the ends
        {0.9, 1.5, {0.9, 1.5}},  // one inside is not enough to read from
        {31, 31, {31}},
        {1e3 * (1 + 1e-12), 1e4, {1e3, 2e3, 5e3, 1e4}},  // a rounded bound keeps its tick
        {0, 10, {}},
        {10, 1, {}},
    };
    for (const TCase& c : cases) {
        const std::vector<double> ticks = LogAxisTicks(c.low, c.high);
        ASSERT_EQ(ticks.size(), c.ticks.size()) << c.low << ".." << c.high;
        for (std::size_t i = 0; i < ticks.size(); ++i)
            EXPECT_DOUBLE_EQ(ticks[i], c.ticks[i]) << c.low << ".." << c.high;
    }
}

}  // namespace
}  // namespace quenlox
