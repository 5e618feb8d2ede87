#pragma once
// The true temperature of a code and the lookups of breakpoint and indexed tables, computed
// without the system's code: a Steinhart-Hart curve behind a divider inverted in closed form
// in extended precision, and the generated float lookups evaluated here.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

#include "codegen/TableShape.h"

namespace quenlox::testing {

/// Code = scale · R / (R + resistor) on a Steinhart-Hart curve, inverted in closed form.
class TIndependentCurve {
  public:
    TIndependentCurve(long double a, long double b, long double c, long double scale,
                      long double resistor)
        : FA(a), FB(b), FC(c), FScale(scale), FResistor(resistor) {}

    /// A, B, C through three (°C, ohms) points by Cramer's rule.
    static std::array<long double, 3> ThreePoint(const std::array<long double, 6>& points) {
        long double m[3][3], r[3];
        for (int i = 0; i < 3; ++i) {
            const long double l = std::log(points[2 * i + 1]);
            m[i][0] = 1, m[i][1] = l, m[i][2] = l * l * l;
            r[i] = 1 / (points[2 * i] + 273.15L);
        }
        const auto det = [](const long double x[3][3]) {
            return x[0][0] * (x[1][1] * x[2][2] - x[1][2] * x[2][1]) -
                   x[0][1] * (x[1][0] * x[2][2] - x[1][2] * x[2][0]) +
                   x[0][2] * (x[1][0] * x[2][1] - x[1][1] * x[2][0]);
        };
        const long double d = det(m);
        std::array<long double, 3> solution{};
        for (int k = 0; k < 3; ++k) {
            long double mk[3][3];
            for (int i = 0; i < 3; ++i)
                for (int j = 0; j < 3; ++j) mk[i][j] = j == k ? r[i] : m[i][j];
            solution[static_cast<std::size_t>(k)] = det(mk) / d;
        }
        return solution;
    }

    long double TemperatureAtCode(long double code) const {
        const long double l = std::log(FResistor * code / (FScale - code));
        return 1 / (FA + FB * l + FC * l * l * l) - 273.15L;
    }

  private:
    long double FA, FB, FC, FScale, FResistor;
};

/// The float lookups, evaluated without the system's lookup code: the stored degrees,
/// the pair around the code found by a linear search, t0 + (t1 - t0) * offset / span.
inline float IndependentDegrees(const TStoredTemperatures& stored, std::size_t i) {
    return stored.Centi ? static_cast<float>(stored.Hundredths[i]) / 100.0f : stored.Degrees[i];
}

inline float IndependentInterpolation(float t0, float t1, long offset, long span) {
    const float scaled = (t1 - t0) * static_cast<float>(offset);
    return t0 + scaled / static_cast<float>(span);
}

inline float IndependentLookup(const TBreakpointTable& table, long code) {
    const std::vector<std::int32_t>& codes = table.Codes;
    if (code <= codes.front())
        return IndependentDegrees(table.Temperatures, 0);
    if (code >= codes.back())
        return IndependentDegrees(table.Temperatures, codes.size() - 1);
    std::size_t i = 0;
    while (codes[i + 1] <= code) ++i;
    return IndependentInterpolation(IndependentDegrees(table.Temperatures, i),
                                    IndependentDegrees(table.Temperatures, i + 1), code - codes[i],
                                    codes[i + 1] - codes[i]);
}

inline float IndependentLookup(const TIndexedTable& table, long code) {
    const long step = 1L << table.Shift;
    const std::size_t knots = table.Temperatures.Size();
    const long last = table.FirstCode + static_cast<long>(knots - 1) * step;
    if (code >= last)
        return IndependentDegrees(table.Temperatures, knots - 1);
    if (code <= table.FirstCode)
        return IndependentDegrees(table.Temperatures, 0);
    const auto i = static_cast<std::size_t>((code - table.FirstCode) / step);
    return IndependentInterpolation(IndependentDegrees(table.Temperatures, i),
                                    IndependentDegrees(table.Temperatures, i + 1),
                                    (code - table.FirstCode) % step, step);
}

/// The largest |lookup - true| over the codes from `first` to `last`.
template <typename TTable>
long double IndependentMaxError(const TTable& table, const TIndependentCurve& curve, long first,
                                long last) {
    long double largest = 0;
    for (long code = first; code <= last; ++code)
        largest =
            std::max(largest, std::fabs(static_cast<long double>(IndependentLookup(table, code)) -
                                        curve.TemperatureAtCode(code)));
    return largest;
}

}  // namespace quenlox::testing
