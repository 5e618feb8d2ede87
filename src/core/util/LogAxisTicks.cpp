#include "util/LogAxisTicks.h"

#include <cmath>

namespace quenlox {

std::vector<double> LogAxisTicks(double low, double high) {
    std::vector<double> ticks;
    if (!(low > 0) || !(high >= low) || !std::isfinite(high))
        return ticks;
    // A relative slack keeps a bound that is itself a tick (1e3 from a rounded range).
    const double slack = 1e-9;
    for (int exponent = static_cast<int>(std::floor(std::log10(low)));; ++exponent) {
        const double decade = std::pow(10.0, exponent);
        if (decade > high * (1 + slack))
            break;
        for (const double mantissa : {1.0, 2.0, 5.0}) {
            const double tick = mantissa * decade;
            if (tick >= low * (1 - slack) && tick <= high * (1 + slack))
                ticks.push_back(tick);
        }
    }
    if (ticks.size() < 2)
        ticks = low == high ? std::vector<double>{low} : std::vector<double>{low, high};
    return ticks;
}

}  // namespace quenlox
