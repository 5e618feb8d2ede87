/*
 * Checks a silicon PTC whose resistance is R25 · (1 + A·x + B·x²), where x is the distance from
 * the reference temperature in kelvin. The formula is worked out again here and compared over -55
 * to 150 °C, and the inverse is checked by going from temperature to resistance and back. Further
 * tests cover a reference given in Fahrenheit, extrapolation past the range, and the messages for
 * parameters or resistances that are refused.
 */
#include "model/SiliconPtc.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "ErrorMessage.h"
#include "util/Messages.h"

namespace quenlox {
namespace {

using quenlox::testing::ErrorMessageOf;
using Units = TTemperatureUnitsEnum;

/// KTY81-210: 2000 ohms at 25 °C.
constexpr long double kR25 = 2000, kA = 7.874e-3L, kB = 1.874e-5L;

TEST(SiliconPtc, ResistanceIsTheQuadraticAboutTheReference) {
    const struct {
        long double tRef;
        Units units;
        double referenceCelsius;
    } cases[] = {
        {25, Units::mCelsius, 25},
        {20, Units::mCelsius, 20},
        {77, Units::mFahrenheit, 25},  // t_ref in the input units
    };
    for (const auto& c : cases) {
        const TSiliconPtc kty(kR25, kA, kB, c.tRef, c.units);
        // At the reference x is 0 and both terms vanish, which leaves R25 itself; hence the exact
        // comparison.
        EXPECT_EQ(kty.ResistanceAt(c.referenceCelsius), 2000) << c.tRef;
        for (double t = -55; t <= 150; t += 0.5) {
            const long double x = t - static_cast<long double>(c.referenceCelsius);
            const long double expected = kR25 * (1 + kA * x + kB * x * x);
            EXPECT_NEAR(kty.ResistanceAt(t) / expected, 1, 1e-12) << c.tRef << " at " << t;
        }
    }
    // The datasheet's values for the KTY81-210 at 0 and 100 °C.
    const TSiliconPtc kty81(kR25, kA, kB);
    // Worked through at 0 °C: x = -25 gives 1 - 0.19685 + 0.01171 = 0.81486, times 2000 is 1629.7
    // ohms.
    EXPECT_NEAR(kty81.ResistanceAt(0), 1630, 1);
    EXPECT_NEAR(kty81.ResistanceAt(100), 3392, 1);
}

TEST(SiliconPtc, InverseRoundTrips) {
    const struct {
        long double A, tRef;
    } cases[] = {
        {kA, 25},
        {kA, 100},
        // A < 0: t_ref lies left of the quadratic's lowest point, the range right of it.
        {-1e-3L, -100},
    };
    // The quadratic has two solutions for a resistance, and the inverse must take the one right of
    // the lowest point at x = -A / (2B). For A = -1e-3 that point is about 26.7 K above the
    // reference, near -73 °C and still below the range.
    for (const auto& c : cases) {
        const TSiliconPtc kty(kR25, c.A, kB, c.tRef);
        double worst = 0;
        for (double t = -55; t <= 150; t += 0.13)
            worst = std::max(worst, std::fabs(kty.TemperatureAt(kty.ResistanceAt(t)) - t));
        EXPECT_LE(worst, 1e-9) << c.tRef;
    }
    // R25 has to lead back to exactly the reference temperature, with no rounding left over from
    // the root.
    EXPECT_EQ(TSiliconPtc(kR25, kA, kB, 100).TemperatureAt(2000), 100);
}

TEST(SiliconPtc, RangeKindAndDescription) {
    const TSiliconPtc kty(kR25, kA, kB, 77, Units::mFahrenheit);
    ASSERT_TRUE(kty.ValidRange());
    EXPECT_EQ(*kty.ValidRange(), (TTemperatureRange{-55, 150}));
    // The range is a statement of validity and not a limit: 170 °C still converts in both
    // directions, unlike in an R-T table, which refuses queries past its ends.
    EXPECT_FALSE(kty.RefusesBeyondRange());
    EXPECT_EQ(kty.Kind(), TThermistorType::ttPTC);
    EXPECT_EQ(kty.Description(),
              "Silicon PTC R25 = 2000 ohms, A = 0.007874, B = 1.874E-5, t_ref = 77 F");
    // Extrapolated beyond the range.
    EXPECT_NEAR(kty.TemperatureAt(kty.ResistanceAt(170)), 170, 1e-9);
}

TEST(SiliconPtc, Refusals) {
    const std::string notRising =
        " do not give a resistance that stays above 0 ohms and rises throughout -55 to 150 C";
    // The last three cases each break the rising curve differently. With -A it still falls at 150
    // °C; with B = -5e-5 it peaks at x = 78.7, near 104 °C; with A = 0.02 and B = 0 it reaches 0
    // ohms at x = -50, which is -25 °C.
    const struct {
        long double R25, A, B, tRef;
        std::string message;
    } cases[] = {
        {0, kA, kB, 25, "The silicon PTC needs a resistance R25 above 0 ohms, not 0"},
        {-2000, kA, kB, 25, "The silicon PTC needs a resistance R25 above 0 ohms, not -2000"},
        {kR25, NAN, kB, 25, "'NAN' is not a valid floating point value"},
        {kR25, kA, kB, -INFINITY, "'-INF' is not a valid floating point value"},
        {kR25, kA, kB, -300,
         "The temperature -300 C is at or below absolute zero (-273.15 C): a thermistor has no "
         "resistance there"},
        {kR25, -kA, kB, 25,
         "The silicon PTC coefficients A = -0.007874, B = 1.874E-5 with t_ref 25 C" + notRising},
        // Turns back below 150 °C.
        {kR25, kA, -5e-5L, 25,
         "The silicon PTC coefficients A = 0.007874, B = -5E-5 with t_ref 25 C" + notRising},
        // Falls to 0 ohms above -55 °C.
        {kR25, 0.02L, 0, 25,
         "The silicon PTC coefficients A = 0.02, B = 0 with t_ref 25 C" + notRising},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ErrorMessageOf([&] { TSiliconPtc(c.R25, c.A, c.B, c.tRef); }), c.message)
            << c.message;

    // The lowest point of this curve is about 346 ohms near -185 °C, so the equation has no real
    // root for 100 ohms.
    const TSiliconPtc kty(kR25, kA, kB);
    // 100 ohms lies below the quadratic's lowest point.
    for (const double R : {0.0, -1.0, double(NAN), 100.0})
        EXPECT_EQ(ErrorMessageOf([&] { kty.TemperatureAt(R); }),
                  "No temperature of the characteristic gives a resistance of " + msg::RealText(R) +
                      " ohms")
            << R;
}

}  // namespace
}  // namespace quenlox
