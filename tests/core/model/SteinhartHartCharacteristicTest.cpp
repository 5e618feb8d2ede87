/*
 * Checks the characteristic built on 1/T = A + B·ln R + C·(ln R)³ in its four forms: given
 * coefficients, beta, three points and fit. Finding the resistance at a temperature needs the
 * equation solved, so those results are compared exactly with a resistance solver set up from the
 * same inputs. Finding the temperature at a resistance is a direct evaluation and is tested by
 * round trips. The last test covers what sets the forms apart: their valid range and their
 * description.
 */
#include "model/SteinhartHartCharacteristic.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <string>

#include "ErrorMessage.h"
#include "util/Messages.h"

namespace quenlox {
namespace {

using quenlox::testing::ErrorMessageOf;
using Units = TTemperatureUnitsEnum;

TEST(SteinhartHartCharacteristic, ResistancesAreTheSolversBitForBit) {
    const struct {
        long double A, B, C;
        TThermistorType type;
        // The guide is part of the solver's input, so it has to reach the solver through the
        // fitted form as well. The last two cases differ in nothing else.
        std::optional<TTwoTermGuide> guide;
    } cases[] = {
        {1.009249522e-3L, 2.378405444e-4L, 2.019202697e-7L, TThermistorType::ttNTC, {}},
        {1.009249522e-3L, 2.378405444e-4L, 0, TThermistorType::ttNTC, {}},
        // B and C of opposite signs: the general solve, which the type and the guide steer.
        {2.5e-3L, -3e-5L, 1e-7L, TThermistorType::ttPTC, {}},
        {2.5e-3L, -3e-5L, 1e-7L, TThermistorType::ttPTC, TTwoTermGuide{2.5e-3, -3e-5}},
    };
    for (const auto& c : cases) {
        const TResistanceSolver solver(c.A, c.B, c.C, c.type, c.guide);
        const auto characteristic =
            c.guide ? FittedCharacteristic(c.A, c.B, c.C, c.type, *c.guide, std::nullopt, 3)
                    : CoefficientCharacteristic(c.A, c.B, c.C, c.type);
        // 64 temperatures from -40 to 155.3 °C. R and expected are left uninitialised, which is
        // why the loop below reads them only up to the count that was returned.
        std::array<double, 64> t, R, expected;
        for (std::size_t i = 0; i < t.size(); ++i) t[i] = -40 + 3.1 * static_cast<double>(i);
        // The batch call returns how many leading entries the test may rely on. The characteristic
        // must report the same count as the solver, even if that is fewer than 64.
        const std::size_t fast = characteristic->ResistancesAt(t.data(), R.data(), t.size());
        EXPECT_EQ(fast, solver.ResistancesAt(t.data(), expected.data(), t.size()));
        for (std::size_t i = 0; i < t.size(); ++i) {
            // The single-value call is compared for all 64 temperatures, so entries outside the
            // batch are covered too. Equality is exact: a different order of operations or a lost
            // guide could show in the last bit.
            EXPECT_EQ(characteristic->ResistanceAt(t[i]), solver.ResistanceAt(t[i])) << t[i];
            if (i < fast) {
                EXPECT_EQ(R[i], expected[i]) << t[i];
            }
        }
        EXPECT_EQ(characteristic->FormulaCoefficients(),
                  (std::array<long double, 3>{c.A, c.B, c.C}));
        EXPECT_EQ(characteristic->Kind(), c.type);
    }
}

TEST(SteinhartHartCharacteristic, TemperatureIsTheExplicitInverse) {
    const auto ntc = CoefficientCharacteristic(1.009249522e-3L, 2.378405444e-4L, 2.019202697e-7L,
                                               TThermistorType::ttNTC);
    double worst = 0;
    // Reaches well past the usual working range, up to 300 °C, since given coefficients carry no
    // valid range.
    for (double t = -55; t <= 300; t += 0.29)
        worst = std::max(worst, std::fabs(ntc->TemperatureAt(ntc->ResistanceAt(t)) - t));
    EXPECT_LE(worst, 1e-9);
    // R0 at T0, T0 given in Fahrenheit.
    EXPECT_NEAR(BetaCharacteristic(10000, 77, 3950, Units::mFahrenheit)->TemperatureAt(10000), 25,
                1e-12);

    // 1e-30 is positive and finite and still has no temperature: its logarithm is about -69.1, the
    // sum A + B·L + C·L³ comes to about -0.082, and that would be a negative absolute temperature.
    for (const double R : {0.0, -1.0, double(NAN), double(INFINITY), 1e-30})
        EXPECT_EQ(ErrorMessageOf([&] { ntc->TemperatureAt(R); }),
                  "No temperature of the characteristic gives a resistance of " + msg::RealText(R) +
                      " ohms")
            << R;
}

TEST(SteinhartHartCharacteristic, RangesAndDescriptionsOfTheForms) {
    // The temperatures are 0, 25 and 50 °C. The outer two become the valid range in Celsius, while
    // the description repeats the Fahrenheit values as given.
    const std::array<TCharacteristicPoint, 3> points = {{{32, 32554}, {77, 10000}, {122, 3605}}};
    const struct {
        const char* name;
        std::shared_ptr<const TSteinhartHartCharacteristic> characteristic;
        // Empty for coefficients and beta, which say nothing about where they hold. Three points
        // span their own range, and a fit carries the range it was handed.
        std::optional<TTemperatureRange> range;
        std::string description;
    } cases[] = {
        {"coefficients",
         CoefficientCharacteristic(1.009249522e-3L, 2.378405444e-4L, 2.019202697e-7L,
                                   TThermistorType::ttNTC),
         std::nullopt,
         "NTC, Steinhart-Hart A = 0.001009249522, B = 0.0002378405444, C = 2.019202697E-7"},
        {"beta", BetaCharacteristic(10000, 25, 3950, Units::mCelsius), std::nullopt,
         "NTC, beta R0 = 10000 ohms at 25 C, B = 3950 K"},
        {"three points in Fahrenheit", ThreePointCharacteristic(points, Units::mFahrenheit),
         TTemperatureRange{0, 50},
         "NTC, Steinhart-Hart through 32554 ohms at 32 F, 10000 ohms at 77 F and 3605 ohms at "
         "122 F"},
        {"fit",
         FittedCharacteristic(1e-3L, 2.4e-4L, 2e-7L, TThermistorType::ttNTC, {1e-3, 2.4e-4},
                              TTemperatureRange{-40, 100}, 29),
         TTemperatureRange{-40, 100}, "NTC, Steinhart-Hart fitted to 29 measured pairs"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.characteristic->ValidRange(), c.range) << c.name;
        // Also holds for the forms with a range: it informs the caller but does not stop a query
        // outside it.
        EXPECT_FALSE(c.characteristic->RefusesBeyondRange()) << c.name;
        EXPECT_EQ(c.characteristic->Description(), c.description) << c.name;
    }
    // The forms keep their own refusals.
    EXPECT_EQ(ErrorMessageOf([] { BetaCharacteristic(0, 25, 3950, Units::mCelsius); }),
              "The beta form needs a resistance R0 above 0 ohms, not 0");
}

}  // namespace
}  // namespace quenlox
