/*
 * Checks the two ways of obtaining Steinhart-Hart coefficients: from a resistance with a B value,
 * and from three points. The coefficients are not judged alone but put into a thermistor, whose
 * resistance must return the values they were derived from. Temperatures may be given in Celsius
 * or Fahrenheit, while the thermistor is asked in Celsius. Input that describes no thermistor must
 * be refused with a message naming the offending numbers.
 */
#include "model/Characteristic.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "ErrorMessage.h"
#include "model/Thermistor.h"

namespace quenlox {
namespace {

using quenlox::testing::ErrorMessageOf;
using Units = TTemperatureUnitsEnum;

/// The resistance of the analytical form with these coefficients.
double ResistanceOf(const TSteinhartHartCoefficients& c, double t) {
    // A, B and C go into the slots 0, 1 and 2. Using the real evaluation instead of repeating the
    // formula here also proves that its order of coefficients agrees with the functions under
    // test.
    TThermistorConfiguration configuration;
    configuration.SetCoefficientValue(0, c.A);
    configuration.SetCoefficientValue(1, c.B);
    configuration.SetCoefficientValue(2, c.C);
    configuration.ThermistorType = c.Type;
    TTableData measured(100);
    TThermistor thermistor(configuration, {}, measured);
    return thermistor.ResistanceAt(t);
}

// T0 is in the case's own units, but t0 and t2 are always in Celsius. A is 1/T0 - ln(R0)/B with T0
// in kelvin: 1/298.15 - 9.21034/3977 gives about 0.001038.
struct BetaCase {
    const char* part;
    long double R0, T0, B;
    Units units;
    double t0, t2;      // °C: the two temperatures B is given between
    long double A, R2;  // computed in 30-digit arithmetic
};

// R25 and B25/85 (Vishay NTCLE100E3103) or B25/50 (Murata NCP18XH103F03RB) from datasheets.
TEST(BetaCoefficients, DatasheetBValuesAreExactAtBothTemperatures) {
    const BetaCase cases[] = {
        {"B25/85", 10000, 25, 3977, Units::mCelsius, 25, 85, 0.00103811490790753955590118899853L,
         1070.30927203267063220244841028L},
        {"B25/50", 10000, 25, 3380, Units::mCelsius, 25, 50, 0.000629063661906511373628642299251L,
         4160.13887692010208685213647525L},
        {"T0 in Fahrenheit", 10000, 77, 3977, Units::mFahrenheit, 25, 85,
         0.00103811490790753955590118899853L, 1070.30927203267063220244841028L},
    };
    for (const auto& c : cases) {
        const TSteinhartHartCoefficients k = BetaCoefficients(c.R0, c.T0, c.B, c.units);
        // The doubles next to 1 are more than 1e-17 away, so the ratio must round to exactly 1.
        EXPECT_NEAR(static_cast<double>(k.A / c.A), 1, 1e-17) << c.part;
        // The beta form is the Steinhart-Hart equation 1/T = A + B ln R + C (ln R)^3 with C = 0,
        // where the coefficient B is the reciprocal of the B value.
        EXPECT_EQ(k.B, 1 / c.B) << c.part;
        EXPECT_EQ(k.C, 0) << c.part;
        EXPECT_EQ(k.Type, TThermistorType::ttNTC) << c.part;
        EXPECT_NEAR(ResistanceOf(k, c.t0) / static_cast<double>(c.R0), 1, 1e-13) << c.part;
        EXPECT_NEAR(ResistanceOf(k, c.t2) / static_cast<double>(c.R2), 1, 1e-13) << c.part;
    }
}

TEST(BetaCoefficients, Refusals) {
    // Zero, negative values and absolute zero itself are refused, not just what lies beyond them.
    // NAN needs a check of its own, because each ordered comparison with it is false.
    const struct {
        long double R0, T0, B;
        std::string message;
    } cases[] = {
        {0, 25, 3950, "The beta form needs a resistance R0 above 0 ohms, not 0"},
        {-10000, 25, 3950, "The beta form needs a resistance R0 above 0 ohms, not -10000"},
        {10000, 25, 0,
         "The beta form needs a B value above 0 K, not 0 (a PTC is given by coefficients or "
         "points)"},
        {10000, 25, -3950,
         "The beta form needs a B value above 0 K, not -3950 (a PTC is given by coefficients or "
         "points)"},
        {10000, -273.15L, 3950,
         "The temperature -273.15 C is at or below absolute zero (-273.15 C): a thermistor has "
         "no resistance there"},
        {NAN, 25, 3950, "'NAN' is not a valid floating point value"},
        {10000, INFINITY, 3950, "'INF' is not a valid floating point value"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ErrorMessageOf([&] { BetaCoefficients(c.R0, c.T0, c.B, Units::mCelsius); }),
                  c.message);
}

// The points are in the case's units and may come in any order; the type is the expected result
// and not an input.
struct PointsCase {
    const char* name;
    std::array<TCharacteristicPoint, 3> points;
    Units units;
    TThermistorType type;
};

TEST(ThreePointCoefficients, TheCurveGoesThroughThePoints) {
    // The type follows from the direction of the resistance: falling with temperature gives an
    // NTC, rising as from 850 to 1200 ohms a PTC. The Fahrenheit points 32, 77 and 122 are 0, 25
    // and 50 C, the same as in the first case.
    const PointsCase cases[] = {
        // Vishay NTCLE100E3103 at 0, 25 and 50 °C, given out of order.
        {"datasheet NTC",
         {{{25, 10000}, {0, 32554}, {50, 3605}}},
         Units::mCelsius,
         TThermistorType::ttNTC},
        {"wide NTC",
         {{{-40, 332094}, {25, 10000}, {100, 680.6L}}},
         Units::mCelsius,
         TThermistorType::ttNTC},
        {"Fahrenheit",
         {{{32, 32554}, {77, 10000}, {122, 3605}}},
         Units::mFahrenheit,
         TThermistorType::ttNTC},
        {"PTC", {{{0, 850}, {50, 1000}, {100, 1200}}}, Units::mCelsius, TThermistorType::ttPTC},
    };
    for (const auto& c : cases) {
        const TSteinhartHartCoefficients k = ThreePointCoefficients(c.points, c.units);
        EXPECT_EQ(k.Type, c.type) << c.name;
        for (const auto& point : c.points) {
            const long double t = c.units == Units::mFahrenheit
                                      ? FahrenheitToCelsius(point.Temperature)
                                      : point.Temperature;
            // The ratio makes the tolerance relative, so 332094 ohms and 680.6 ohms are held to
            // the same precision.
            EXPECT_NEAR(ResistanceOf(k, static_cast<double>(t)) / point.Resistance, 1, 1e-12)
                << c.name << " at " << static_cast<double>(point.Temperature);
        }
    }
}

TEST(ThreePointCoefficients, Refusals) {
    // Passing through three points is not enough. The resistances 32554, 3700 and 3605 do fall,
    // but so unevenly that the curve turns back between them, which is refused separately.
    // Direction is judged after sorting by temperature, as the reordered 0, 25 and 50 C in the
    // message show, whereas "Point 2" counts from 1 in the order given. Equal resistances are
    // reported as such even when they are not neighbours, as with 3605 at 0 and 50 C.
    const struct {
        std::array<TCharacteristicPoint, 3> points;
        std::string message;
    } cases[] = {
        {{{{25, 10000}, {25, 9000}, {50, 3605}}},
         "Two of the three points have the same temperature 25 C: the temperatures must differ"},
        {{{{0, 10000}, {25, 10000}, {50, 3605}}},
         "Two of the three points have the same resistance 10000 ohms: the resistances must "
         "differ"},
        {{{{0, 3605}, {25, 32554}, {50, 3605}}},
         "Two of the three points have the same resistance 3605 ohms: the resistances must "
         "differ"},
        {{{{0, 32554}, {50, 3605}, {25, 1000}}},
         "The resistances of the three points neither fall nor rise throughout: 32554, 1000 and "
         "3605 ohms at 0 C, 25 C and 50 C"},
        {{{{0, 32554}, {25, 3700}, {50, 3605}}},
         "The Steinhart-Hart curve through the three points turns back between 0 C and 50 C: "
         "its resistance does not fall throughout, so the points do not describe a thermistor "
         "there"},
        {{{{0, 850}, {50, 1190}, {100, 1200}}},
         "The Steinhart-Hart curve through the three points turns back between 0 C and 100 C: "
         "its resistance does not rise throughout, so the points do not describe a thermistor "
         "there"},
        {{{{0, 32554}, {25, 0}, {50, 3605}}}, "Point 2 needs a resistance above 0 ohms, not 0"},
        {{{{0, 32554}, {25, -1}, {50, 3605}}}, "Point 2 needs a resistance above 0 ohms, not -1"},
        {{{{-300, 32554}, {25, 10000}, {50, 3605}}},
         "The temperature -300 C is at or below absolute zero (-273.15 C): a thermistor has no "
         "resistance there"},
        {{{{0, NAN}, {25, 10000}, {50, 3605}}}, "'NAN' is not a valid floating point value"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ErrorMessageOf([&] { ThreePointCoefficients(c.points, Units::mCelsius); }),
                  c.message);
}

}  // namespace
}  // namespace quenlox
