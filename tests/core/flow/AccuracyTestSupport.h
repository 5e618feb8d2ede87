#pragma once
// Shared by the accuracy tests: a flow swept for one case, and an independent model of
// the 10 kOhm NTC behind the start formula (its own Steinhart-Hart solve, its own
// inversion and its own float interpolation), against which the report is checked.

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "FlowSteps.h"
#include "accuracy/AccuracyReport.h"
#include "flow/Flow.h"

namespace quenlox::testing {

inline constexpr const char* kNtcA = "1.009249522e-3";
inline constexpr const char* kNtcB = "2.378405444e-4";
inline constexpr const char* kNtcC = "2.019202697e-7";
inline constexpr const char* kStartFormula = "R1 = 5000\nK = Rt/(Rt + R1)\nNADC = NADCMax * K\n";

/// The sweep of one case, set as the wizard's page 2 sets it.
struct TSweepCase {
    int Bits = 10;
    bool Signed = false;
    const char* TMin = "-40";
    const char* TMax = "125";
    const char* Step = "1";
    const char* Formula = kStartFormula;
};

/// Runs the case through the flow (range check, sweep, the four texts) on the NTC.
inline void RunCase(TQuenloxFlow& flow, const TSweepCase& c) {
    EnterCoefficients(flow, kNtcA, kNtcB, kNtcC);
    EnterFormulaPage(flow);
    flow.SetAdc(c.Bits, c.Signed);
    TypeSweep(flow, c.TMin, c.TMax, c.Step);
    flow.SetFormulaText(c.Formula);
    PressNext(flow);
}

inline TAccuracyInput InputOf(const TQuenloxFlow& flow) {
    return AccuracyInputOf(flow.Thermistor(), flow.FormulaLines(), flow.ParameterSettings());
}

/// The NTC behind the start formula, computed without the system's code.
class TIndependentNtc {
  public:
    explicit TIndependentNtc(int bits) : FNadcMax(std::ldexp(1.0L, bits) - 1) {}

    /// Steinhart-Hart solved for ln R by Cardano's formula, in extended precision.
    static long double Resistance(long double celsius) {
        const long double a = 1.009249522e-3L, b = 2.378405444e-4L, c = 2.019202697e-7L;
        const long double x = (a - 1 / (celsius + 273.15L)) / c;
        const long double y = std::sqrt(std::pow(b / (3 * c), 3) + x * x / 4);
        return std::exp(std::cbrt(y - x / 2) - std::cbrt(y + x / 2));
    }
    long double Code(long double t) const {
        const long double r = Resistance(t);
        return FNadcMax * r / (r + 5000);
    }
    /// Where the (falling) code equals `code` within [low, high].
    long double TrueTemperature(long double code, long double low, long double high) const {
        for (long double middle = (low + high) / 2; middle > low && middle < high;
             middle = (low + high) / 2)
            (Code(middle) > code ? low : high) = middle;
        return (low + high) / 2;
    }
    /// Integer codes whose true temperature lies in [low, high], with it.
    std::vector<std::pair<long, long double>> TrueCodes(long double low, long double high) const {
        std::vector<std::pair<long, long double>> codes;
        for (long code = std::lround(std::ceil(Code(high))); code <= std::floor(Code(low)); ++code)
            codes.push_back({code, TrueTemperature(code, low, high)});
        return codes;
    }
    /// The table the sweep stores: codes rounded to nearest, ties to even.
    std::vector<long> Table(long double min, long double step, int rows) const {
        std::vector<long> codes;
        for (int i = 0; i < rows; ++i) codes.push_back(std::lrint(Code(min + step * i)));
        return codes;
    }
    long double DegreesPerCount(long double t) const {
        const long double h = 1e-5L;
        return 2 * h / std::fabs(Code(t + h) - Code(t - h));
    }

  private:
    long double FNadcMax;
};

/// Linear interpolation in a non-increasing table, in float as the generated C computes
/// it: the last entry not below the code, then its neighbour.
inline float FloatLookup(const std::vector<long>& table, float min, float step, long code) {
    const auto at = [&](std::size_t i) { return min + static_cast<float>(i) * step; };
    if (code >= table.front())
        return at(0);
    if (code <= table.back())
        return at(table.size() - 1);
    std::size_t i = 0;
    while (table[i + 1] >= code) ++i;
    const float scaled = step * static_cast<float>(code - table[i]);
    return at(i) + scaled / static_cast<float>(table[i + 1] - table[i]);
}

/// The same in hundredths with rounding to nearest (halves away from zero).
inline long CentiLookup(const std::vector<long>& table, long min, long step, long code) {
    if (code >= table.front())
        return min;
    if (code <= table.back())
        return min + static_cast<long>(table.size() - 1) * step;
    std::size_t i = 0;
    while (table[i + 1] >= code) ++i;
    const long double fraction = static_cast<long double>(step) * (code - table[i]) /
                                 static_cast<long double>(table[i + 1] - table[i]);
    return min + static_cast<long>(i) * step + std::lround(fraction);
}

}  // namespace quenlox::testing
