/*
 * Supplies both sides of a comparison for one TBetaCase. BetaBudgetInput sweeps the case through
 * the system and packs the chain, rows, sources and lookup that a budget is computed from.
 * ExpectAgrees takes the finished budget and recomputes its rows and maxima with TIndependentBeta
 * and the closed-form limits of SourceCases. The same case, and the same sources in the same
 * order, have to go into both sides, because the errors are matched by index.
 */
#pragma once
// Shared by the budget tests: a beta thermistor on a pull-up divider swept as the flow
// sweeps it, and an independent model of the same chain in closed form (the divider's and
// the beta curve's own inverses, extended precision), against which the budget is checked:
// each source with its read-back errors in closed form.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "budget/ErrorBudget.h"
#include "codegen/RangeCheck.h"
#include "formula/FormulaEvaluator.h"
#include "model/SteinhartHartCharacteristic.h"
#include "model/TableData.h"
#include "model/Thermistor.h"

namespace quenlox::testing {

/// The pull-up divider of the shipped presets, with the power in the thermistor.
inline const std::vector<std::string> kPullUpLines = {
    "' param R_PULLUP = 4.7K ohm \"Pull-up resistor\"",
    "' param V_REF = 3.3 V \"ADC reference voltage\"",
    "FS = NADCMax + 1",
    "Nadc = FS * Rt / (Rt + R_PULLUP)",
    "I = V_REF / (Rt + R_PULLUP)",
    "Pth = I * I * Rt",
};

// R0 is the resistance at T0, which is in °C whatever the units. TMin, TMax and Step are in the
// result units, so with Fahrenheit set the default range means -40 to 125 °F.
struct TBetaCase {
    long double R0 = 10000;
    long double T0 = 25;
    long double B = 3435;
    long double Pullup = 4700;
    int Bits = 10;
    long double TMin = -40;
    long double TMax = 125;
    long double Step = 1;
    bool Fahrenheit = false;
};

/// The chain of a case swept through the system's thermistor, as the flow sweeps it.
inline TAccuracyInput SweptBetaChain(const TBetaCase& c) {
    TThermistorConfiguration configuration;
    configuration.SetCharacteristic(
        BetaCharacteristic(c.R0, c.T0, c.B, TTemperatureUnitsEnum::mCelsius));
    // The resolution is set as a count above 6 bits, so 10 bits are passed as 4.
    configuration.SetADCResolution(static_cast<std::uint8_t>(c.Bits - 6));
    configuration.ResultTemperatureUnits =
        c.Fahrenheit ? TTemperatureUnitsEnum::mFahrenheit : TTemperatureUnitsEnum::mCelsius;
    configuration.TempratureMin = c.TMin;
    configuration.TempratureMax = c.TMax;
    configuration.TemperatureSteps = c.Step;
    // Replaces the 4.7K that kPullUpLines declares, so that the swept divider has the pull-up of
    // the case.
    const TParameterSettings settings = {
        {"R_PULLUP", std::to_string(static_cast<double>(c.Pullup)), c.Pullup}};
    TTableData measured(1);
    TFormulaEvaluator evaluator(configuration);
    evaluator.SetFormulaLines(kPullUpLines);
    evaluator.SetParameterSettings(settings);
    TThermistor thermistor(configuration, evaluator.AsCodeFunction(), measured);
    thermistor.BuildCodeTable();
    // Works on the result table, so it has to come after BuildCodeTable, and before the table is
    // taken over into the accuracy input.
    MendElementType(thermistor.ResultTable, configuration);
    return AccuracyInputOf(thermistor, kPullUpLines, settings);
}

inline TBudgetInput BetaBudgetInput(const TBetaCase& c, std::vector<TBudgetSource> sources,
                                    long double referenceCelsius = 25) {
    TBudgetInput input;
    // The chain has to be filled first: the rows are derived from its configuration and number of
    // codes, and the lookup from the chain as a whole.
    input.Chain = SweptBetaChain(c);
    input.Rows =
        SweepRowsOf(input.Chain.Configuration, static_cast<int>(input.Chain.TableCodes->size()));
    input.ReferenceCelsius = referenceCelsius;
    input.Sources = std::move(sources);
    input.Lookup = UniformTableLookup(input.Chain);
    return input;
}

/// The same chain without the system's code.
class TIndependentBeta {
  public:
    // The full scale is 2^Bits, 1024 for 10 bits, the same as FS = NADCMax + 1 in the formula.
    explicit TIndependentBeta(const TBetaCase& c)
        : FCase(c), FFullScale(std::ldexp(1.0L, c.Bits)) {}

    long double FullScale() const { return FFullScale; }
    static long double Kelvin(long double celsius) { return celsius + 273.15L; }
    long double Celsius(long double t) const { return FCase.Fahrenheit ? (t - 32) * 5 / 9 : t; }
    /// Result-unit degrees per kelvin.
    long double Scale() const { return FCase.Fahrenheit ? 1.8L : 1; }
    long double InUnits(long double celsius) const {
        return FCase.Fahrenheit ? celsius * 9 / 5 + 32 : celsius;
    }

    // The beta equation, in kelvin. At T0 the exponent is 0 and the result is R0; above T0 it is
    // negative, so the resistance falls as the temperature rises.
    long double Resistance(long double celsius) const {
        return FCase.R0 * std::exp(FCase.B * (1 / Kelvin(celsius) - 1 / Kelvin(FCase.T0)));
    }
    /// The temperature (°C) of a resistance on the beta curve.
    long double CelsiusOfResistance(long double R) const {
        // Solves the beta equation for 1/T and inverts it; R = R0 makes the logarithm 0 and gives
        // T0 back. R has to be positive.
        return 1 / (1 / Kelvin(FCase.T0) + std::log(R / FCase.R0) / FCase.B) - 273.15L;
    }
    // The code is left unrounded, so that the effect of a source is kept apart from quantisation.
    // A resistance equal to the pull-up gives half the full scale, 512 at 10 bits.
    long double Code(long double R, long double pullup) const {
        return FFullScale * R / (R + pullup);
    }
    long double NominalCode(long double t) const {
        return Code(Resistance(Celsius(t)), FCase.Pullup);
    }
    /// Tnom(c) in the result units; NaN beyond the codes the divider reaches.
    long double TrueTemperature(long double code) const {
        // At code 0 the resistance would be 0 and its logarithm infinite, and at full scale the
        // division below would be by 0. The negated test also turns away a NaN code.
        if (!(code > 0 && code < FFullScale))
            return NAN;
        // Inverts the divider: R = Pullup * c / (FS - c), so code 512 of 1024 gives 4700 back.
        return InUnits(CelsiusOfResistance(FCase.Pullup * code / (FFullScale - code)));
    }
    /// 1/2 |dT/dc| at the nominal code of t.
    long double Quantisation(long double t) const {
        const long double celsius = Celsius(t);
        const long double R = Resistance(celsius);
        const long double c = Code(R, FCase.Pullup);
        const long double kelvin = Kelvin(celsius);
        // The chain rule, dT/dc = dT/dR * dR/dc, with dT/dR from the beta equation, where T is in
        // kelvin. For the default case at 25 °C this is about -0.00259 K per ohm times 44.9 ohm
        // per code, so half a code is worth about 0.058 °C.
        const long double dTdR = -kelvin * kelvin / (FCase.B * R);
        const long double dRdc = FCase.Pullup * FFullScale / ((FFullScale - c) * (FFullScale - c));
        return std::fabs(dTdR * dRdc) * Scale() / 2;
    }
    /// The table's codes, rounded to nearest (ties to even).
    std::vector<long> Table() const {
        std::vector<long> codes;
        for (int i = 0; i < Rows(); ++i) codes.push_back(std::lrint(NominalCode(Row(i))));
        return codes;
    }
    int Rows() const {
        // Rounds up, so a step that does not divide the range adds a row beyond TMax: -40 to 125
        // by 2 gives 83 + 1 = 84 rows, the last at 126.
        return static_cast<int>(std::ceil((FCase.TMax - FCase.TMin) / FCase.Step)) + 1;
    }
    long double Row(int i) const { return FCase.TMin + FCase.Step * i; }
    /// The generated C's float interpolation over the table: the last entry at or before
    /// the code in the table's direction, then its neighbour.
    float Lookup(const std::vector<long>& table, long code) const {
        // Float is used on purpose here, since the rounding of the generated C is part of the
        // lookup error; in long double that part would be missing.
        const float min = static_cast<float>(FCase.TMin);
        const float step = static_cast<float>(FCase.Step);
        const auto at = [&](std::size_t i) { return min + static_cast<float>(i) * step; };
        // With a pull-up the codes fall as the temperature rises, so "before" has to follow the
        // table's direction.
        const bool rising = table.back() >= table.front();
        const auto before = [&](long entry) { return rising ? entry <= code : entry >= code; };
        // A code outside the table takes the temperature of the nearer end. A code equal to the
        // first entry gives row 0 even if later rows share that code.
        if (!before(table.front()) || table.front() == code)
            return at(0);
        if (before(table.back()))
            return at(table.size() - 1);
        // The loop ends inside the table, because the last entry is known not to be before the
        // code. It also passes over equal entries, so the two neighbours differ and the division
        // below is not by 0.
        std::size_t i = 0;
        while (before(table[i + 1])) ++i;
        // In a falling table both differences are negative and the signs cancel: code 697 between
        // 700 and 690 gives -3 / -10, three tenths of a step.
        const float scaled = step * static_cast<float>(code - table[i]);
        return at(i) + scaled / static_cast<float>(table[i + 1] - table[i]);
    }
    /// L(T) of row i.
    long double LookupError(const std::vector<long>& table, int i) const {
        const int n = Rows();
        // The error of a row is searched over the codes from the previous row to the next one; the
        // first and last rows use their own code on the side where there is no neighbour.
        long first = std::lrint(NominalCode(Row(i > 0 ? i - 1 : i)));
        long last = std::lrint(NominalCode(Row(i + 1 < n ? i + 1 : i)));
        if (first > last)
            std::swap(first, last);
        // Keeps to codes the ADC can give, 0 to 1023 at 10 bits.
        first = std::max(first, 0L);
        last = std::min(last, static_cast<long>(FFullScale) - 1);
        long double largest = 0;
        // At code 0 the true temperature is NaN. std::max keeps its first argument when the
        // comparison with NaN is false, so that code leaves the maximum as it was; swapping the
        // arguments would let the NaN through.
        for (long k = first; k <= last; ++k)
            largest = std::max(largest, std::fabs(Lookup(table, k) - TrueTemperature(k)));
        return largest;
    }
    /// ΔT of the thermistor at t (result units) for `dissipation` mW/K, in the result units.
    long double SelfHeating(long double t, long double dissipation, long double vref) const {
        const long double celsius = Celsius(t);
        long double rise = 0;
        // Finds the rise at which the power in the thermistor sustains itself, by repeated
        // substitution, since the resistance depends on the rise in turn. The factor 1000 turns W
        // into mW. With the default case at 25 °C, 3.3 V and 1.5 mW/K, the first pass gives 0.504
        // mW / 1.5 = 0.336 K. The loop stops once a pass changes the rise by less than 1e-15, or
        // after 1000 passes.
        for (int i = 0; i < 1000; ++i) {
            const long double R = Resistance(celsius + rise);
            const long double current = vref / (R + FCase.Pullup);
            const long double next = 1000 * current * current * R / dissipation;
            if (std::fabs(next - rise) < 1e-15L)
                break;
            rise = next;
        }
        // The iteration runs in kelvin. A difference takes just the factor 1.8 for Fahrenheit,
        // without the offset of 32.
        return rise * Scale();
    }

  private:
    TBetaCase FCase;
    long double FFullScale;
};

inline TBudgetSource Source(TBudgetSourceKind kind, const char* name, long double amount,
                            bool relative = false, std::size_t parameter = 0) {
    TBudgetSource source;
    source.Kind = kind;
    source.Name = name;
    source.Amount = amount;
    source.Relative = relative;
    source.Parameter = parameter;
    return source;
}

/// The sources of the independent checks, each with its limits' read-back errors in closed
/// form, and the check of a budget against them.
/// Agreement asked of the budget with the independent computation, in degrees.
inline constexpr long double kAgreement = 1e-7L;

/// e_s(T) of the independent model: the limit with the larger magnitude.
using TIndependentLimits =
    std::function<std::pair<long double, long double>(const TIndependentBeta&, long double t)>;

// Source goes into the budget and Limits computes the expected error, so both have to describe the
// same amount. Name labels failures, and tells apart the two cases whose source is param_R_PULLUP.
struct TSourceCase {
    const char* Name;
    TBudgetSource Source;
    TIndependentLimits Limits;
};

// Returns the limit with its sign, which the comparison of Errors needs; when the magnitudes are
// equal the first one is taken.
inline long double Larger(std::pair<long double, long double> limits) {
    return std::fabs(limits.first) >= std::fabs(limits.second) ? limits.first : limits.second;
}

/// The read-back errors of two codes at t.
inline std::pair<long double, long double> ReadBack(const TIndependentBeta& model, long double t,
                                                    long double plus, long double minus) {
    // The error is the temperature the nominal curve assigns to the shifted code, less the real
    // one. With r0 1% high at 25 °C the code reads as a cooler thermistor, an error of about -0.26
    // °C.
    return {model.TrueTemperature(plus) - t, model.TrueTemperature(minus) - t};
}

// The limits have 10000 ohm, 4700 ohm and 3.3 V written into them, so they hold only for cases
// that leave R0 and Pullup at their defaults. Changing an amount in a Source means changing it in
// its limits too.
inline std::vector<TSourceCase> SourceCases() {
    const long double p = 0.01L;
    return {
        {"r0", Source(TBudgetSourceKind::bsR0, "r0", p, true),
         [p](const TIndependentBeta& m, long double t) {
             const long double R = m.Resistance(m.Celsius(t));
             return ReadBack(m, t, m.Code(R * (1 + p), 4700), m.Code(R * (1 - p), 4700));
         }},
        {"b", Source(TBudgetSourceKind::bsB, "b", p, true),
         [p](const TIndependentBeta& m, long double t) {
             // B stands in the exponent, so scaling it by 1 + p raises R / R0 to that power. At T0
             // the ratio is 1, and the tolerance of B has no effect there.
             const long double ratio = m.Resistance(m.Celsius(t)) / 10000;
             return ReadBack(m, t, m.Code(10000 * std::pow(ratio, 1 + p), 4700),
                             m.Code(10000 * std::pow(ratio, 1 - p), 4700));
         }},
        {"param_R_PULLUP", Source(TBudgetSourceKind::bsParameter, "param_R_PULLUP", p, true, 0),
         [p](const TIndependentBeta& m, long double t) {
             const long double R = m.Resistance(m.Celsius(t));
             return ReadBack(m, t, m.Code(R, 4700 * (1 + p)), m.Code(R, 4700 * (1 - p)));
         }},
        {"absolute param_R_PULLUP",
         Source(TBudgetSourceKind::bsParameter, "param_R_PULLUP", 100, false, 0),
         [](const TIndependentBeta& m, long double t) {
             const long double R = m.Resistance(m.Celsius(t));
             return ReadBack(m, t, m.Code(R, 4800), m.Code(R, 4600));
         }},
        {"offset", Source(TBudgetSourceKind::bsOffset, "offset", 2),
         [](const TIndependentBeta& m, long double t) {
             const long double c = m.NominalCode(t);
             return ReadBack(m, t, c + 2, c - 2);
         }},
        {"gain", Source(TBudgetSourceKind::bsGain, "gain", 0.005L, true),
         [](const TIndependentBeta& m, long double t) {
             const long double c = m.NominalCode(t);
             return ReadBack(m, t, c * 1.005L, c * 0.995L);
         }},
        {"inl", Source(TBudgetSourceKind::bsInl, "inl", 1),
         [](const TIndependentBeta& m, long double t) {
             const long double c = m.NominalCode(t);
             return ReadBack(m, t, c + 1, c - 1);
         }},
        {"self_heating", Source(TBudgetSourceKind::bsSelfHeating, "self_heating", 1.5L),
         [](const TIndependentBeta& m, long double t) {
             // Heating goes in one direction, so both limits are the same. The rise is itself the
             // read-back error, as the thermistor really is that much warmer.
             const long double rise = m.SelfHeating(t, 1.5L, 3.3L);
             return std::make_pair(rise, rise);
         }},
    };
}

inline void ExpectAgrees(const TErrorBudget& budget, const TBetaCase& c,
                         const std::vector<TSourceCase>& cases) {
    const TIndependentBeta model(c);
    const std::vector<long> table = model.Table();
    // These sizes have to match before anything is indexed by row or source, so a mismatch ends
    // the check.
    ASSERT_EQ(budget.Temperatures.size(), static_cast<std::size_t>(model.Rows()));
    ASSERT_EQ(budget.Sources.size(), cases.size());
    std::vector<long double> maxima(cases.size(), 0);
    // Starting at -1 makes the first row count as the maximum even if its total is 0, which gives
    // the position a defined row.
    long double worstCase = -1, worstAt = 0, rssMax = -1, rssAt = 0, qMax = 0, lookupMax = 0;
    for (int i = 0; i < model.Rows(); ++i) {
        const long double t = model.Row(i);
        SCOPED_TRACE("row " + std::to_string(i));
        long double sum = 0, squares = 0;
        for (std::size_t s = 0; s < cases.size(); ++s) {
            const long double e = Larger(cases[s].Limits(model, t));
            EXPECT_NEAR(budget.Errors[s][i], e, kAgreement) << cases[s].Name;
            maxima[s] = std::max(maxima[s], std::fabs(e));
            // The worst case adds magnitudes, the RSS adds squares: errors of 0.3 and -0.4 alone
            // give 0.7 and 0.5.
            sum += std::fabs(e);
            squares += e * e;
        }
        const long double q = model.Quantisation(t);
        const long double lookup = model.LookupError(table, i);
        EXPECT_NEAR(budget.Quantisation[i], q, kAgreement);
        EXPECT_NEAR(budget.Lookup[i], lookup, kAgreement);
        const long double worst = sum + q + lookup;
        const long double rss = std::sqrt(squares + q * q + lookup * lookup);
        EXPECT_NEAR(budget.Worst[i], worst, kAgreement);
        EXPECT_NEAR(budget.Rss[i], rss, kAgreement);
        // A later row has to exceed the maximum by more than the agreement. Otherwise rounding
        // could choose between rows that are practically equal, and the position compared below
        // would jump.
        if (worst > worstCase + kAgreement) {
            worstCase = worst;
            worstAt = t;
        }
        if (rss > rssMax + kAgreement) {
            rssMax = rss;
            rssAt = t;
        }
        qMax = std::max(qMax, q);
        lookupMax = std::max(lookupMax, lookup);
    }
    // The expected errors presume limits that stay within the codes, so a case has to be chosen
    // such that no row leaves the range.
    EXPECT_EQ(budget.OutOfRangeRows, 0);
    // The maxima are optional values, so their presence is asserted before they are dereferenced.
    ASSERT_TRUE(budget.WorstCase && budget.RssMax);
    EXPECT_NEAR(*budget.WorstCase, worstCase, kAgreement);
    EXPECT_NEAR(budget.WorstCaseAt, worstAt, 1e-9);
    EXPECT_NEAR(*budget.RssMax, rssMax, kAgreement);
    EXPECT_NEAR(budget.RssAt, rssAt, 1e-9);
    EXPECT_NEAR(*budget.QuantisationMax, qMax, kAgreement);
    EXPECT_NEAR(*budget.LookupMax, lookupMax, kAgreement);
    for (std::size_t s = 0; s < cases.size(); ++s) {
        EXPECT_EQ(budget.Sources[s], cases[s].Source.Name);
        ASSERT_TRUE(budget.SourceMaxima[s]);
        EXPECT_NEAR(*budget.SourceMaxima[s], maxima[s], kAgreement) << cases[s].Name;
    }
}

}  // namespace quenlox::testing
