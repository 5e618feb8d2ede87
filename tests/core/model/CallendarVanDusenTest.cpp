/*
 * Checks the platinum resistance model in both directions: resistance from temperature against
 * table values, and temperature from resistance by round trip and by the residual of an
 * independently written equation. The remaining tests cover behaviour outside -200 to 850 °C, the
 * description texts, and the inputs refused at construction or on a call. Refusals are compared by
 * their full message, so a change of wording in the model shows up here.
 */
#include "model/CallendarVanDusen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <utility>

#include "ErrorMessage.h"
#include "util/Messages.h"

namespace quenlox {
namespace {

using quenlox::testing::ErrorMessageOf;

/// R / R0 of Callendar–Van Dusen in extended precision, the C term below 0 °C only.
long double ReferenceRatio(long double t, const TCallendarVanDusenCoefficients& c) {
    // The term is C(t - 100)t³, which vanishes at 0 °C, so the two branches join without a step.
    const long double below = t < 0 ? c.C * (t - 100) * t * t * t : 0;
    return 1 + c.A * t + c.B * t * t + below;
}

TEST(CallendarVanDusen, ResistancesOfTheStandardTableAndOfGivenCoefficients) {
    // Leaving out C shows at -100 °C: 100(1 - 0.39083 - 0.005775) = 60.3395 ohms, against 60.2558
    // in the table, where the C term takes off about 0.084.
    const TCallendarVanDusenCoefficients noC{3.9083e-3L, -5.775e-7L, 0};
    const struct {
        long double R0;
        TCallendarVanDusenCoefficients coefficients;
        // Tolerances follow the four decimals of the table, ten times wider for R0 = 1000. At 0 °C
        // the result must be exactly R0, and 60.3395 is the exact value of the quadratic, hence
        // its 1e-11.
        double t, R, tolerance;
    } cases[] = {
        // IEC 60751's table for a Pt100.
        {100, kIec60751Coefficients, -200, 18.5201, 1e-4},
        {100, kIec60751Coefficients, -100, 60.2558, 1e-4},
        {100, kIec60751Coefficients, 0, 100, 0},
        {100, kIec60751Coefficients, 100, 138.5055, 1e-4},
        {100, kIec60751Coefficients, 850, 390.4811, 1e-4},
        {1000, kIec60751Coefficients, -100, 602.558, 1e-3},
        {1000, kIec60751Coefficients, 850, 3904.811, 1e-3},
        // Given coefficients are used; without C the value below 0 °C is the quadratic's.
        {100, noC, -100, 60.3395, 1e-11},
        {100, noC, 100, 138.5055, 1e-4},
    };
    for (const auto& c : cases) {
        const TCallendarVanDusen rtd(c.R0, c.coefficients);
        EXPECT_NEAR(rtd.ResistanceAt(c.t), c.R, c.tolerance) << c.R0 << " ohms at " << c.t;
    }
}

TEST(CallendarVanDusen, InverseRoundTripsAndSolvesTheQuarticBelowZero) {
    const TCallendarVanDusenCoefficients custom{3.9e-3L, -6e-7L, -5e-12L};
    for (const auto& [R0, coefficients] :
         {std::pair{100.0L, kIec60751Coefficients}, std::pair{1000.0L, kIec60751Coefficients},
          std::pair{100.0L, custom}}) {
        const TCallendarVanDusen rtd(R0, coefficients);
        double worstRoundTrip = 0;
        long double worstResidual = 0;
        // Steps of 0.37 from -200 pass from -0.2 to 0.17 and so miss 0 °C, where the equation
        // changes form; that point gets its own exact check after the loop.
        for (double t = -200; t <= 850; t += 0.37) {
            const double R = rtd.ResistanceAt(t);
            const double back = rtd.TemperatureAt(R);
            worstRoundTrip = std::max(worstRoundTrip, std::fabs(back - t));
            // How far the returned temperature is from the exact root for this R, in kelvin:
            // the equation's residual over its slope.
            const long double h = 1e-3L;
            // A central difference gives the slope, so the reference needs no derivative formula
            // of its own that could share a mistake with the model.
            const long double slope =
                (ReferenceRatio(back + h, coefficients) - ReferenceRatio(back - h, coefficients)) /
                (2 * h);
            // The residual uses the rounded R that was handed to the inverse, so it measures the
            // solver alone. The round trip also includes the rounding of R, and its bound is
            // looser.
            const long double residual = ReferenceRatio(back, coefficients) - R / R0;
            worstResidual = std::max(worstResidual, std::fabs(residual / slope));
        }
        EXPECT_LE(worstRoundTrip, 1e-9) << R0;
        EXPECT_LE(worstResidual, 1e-12L) << R0;
        EXPECT_EQ(rtd.TemperatureAt(static_cast<double>(R0)), 0) << R0;
    }
}

TEST(CallendarVanDusen, RangeKindAndExtrapolation) {
    const TCallendarVanDusen pt100(100);
    ASSERT_TRUE(pt100.ValidRange());
    EXPECT_EQ(*pt100.ValidRange(), (TTemperatureRange{-200, 850}));
    // The valid range is information rather than a barrier: values outside it are still computed,
    // in both directions, as the checks at 900 and -210 °C show.
    EXPECT_FALSE(pt100.RefusesBeyondRange());
    EXPECT_EQ(pt100.Kind(), TThermistorType::ttPTC);
    EXPECT_EQ(pt100.FormulaCoefficients(), (std::array<long double, 3>{0, 0, 0}));
    // Beyond the range the equation goes on.
    EXPECT_GT(pt100.ResistanceAt(900), pt100.ResistanceAt(850));
    EXPECT_LT(pt100.ResistanceAt(-210), pt100.ResistanceAt(-200));
    EXPECT_NEAR(pt100.TemperatureAt(pt100.ResistanceAt(900)), 900, 1e-9);
    EXPECT_NEAR(pt100.TemperatureAt(pt100.ResistanceAt(-210)), -210, 1e-9);
}

TEST(CallendarVanDusen, Descriptions) {
    const struct {
        // The short "Pt100" form appears for R0 of 100 and 1000 with the standard coefficients. An
        // R0 of 100.5 is spelled out, and other coefficients are listed in full even when only C
        // differs.
        long double R0;
        TCallendarVanDusenCoefficients coefficients;
        const char* text;
    } cases[] = {
        {100, kIec60751Coefficients, "Pt100, IEC 60751"},
        {1000, kIec60751Coefficients, "Pt1000, IEC 60751"},
        {100.5L, kIec60751Coefficients, "Platinum RTD R0 = 100.5 ohms, IEC 60751"},
        {100,
         {3.9083e-3L, -5.775e-7L, 0},
         "Platinum RTD R0 = 100 ohms, Callendar-Van Dusen A = 0.0039083, B = -5.775E-7, C = 0"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TCallendarVanDusen(c.R0, c.coefficients).Description(), c.text);
}

TEST(CallendarVanDusen, Refusals) {
    const std::string notRising =
        " do not give a resistance that stays above 0 ohms and rises throughout -200 to 850 C";
    const struct {
        long double R0;
        // With B = -5E-6 the slope A + 2Bt reaches zero at 390.83 °C, inside the range. With C =
        // -5E-10 and the usual B, the ratio at -200 °C is 1 - 0.78166 - 0.0231 - 1.2, below zero.
        // With B = 5E-5 the slope is about 0.0059 at -200 and 0.0039 at 0, but -0.0026 at -100 °C,
        // so checking the ends alone would accept it.
        TCallendarVanDusenCoefficients coefficients;
        std::string message;
    } cases[] = {
        {0, {}, "The platinum RTD needs a resistance R0 above 0 ohms, not 0"},
        {-100, {}, "The platinum RTD needs a resistance R0 above 0 ohms, not -100"},
        {NAN, {}, "'NAN' is not a valid floating point value"},
        {100, {3.9083e-3L, INFINITY, 0}, "'INF' is not a valid floating point value"},
        {100,
         {-3.9083e-3L, -5.775e-7L, 0},
         "The Callendar-Van Dusen coefficients A = -0.0039083, B = -5.775E-7, C = 0" + notRising},
        // Turns back below 850 °C.
        {100,
         {3.9083e-3L, -5e-6L, 0},
         "The Callendar-Van Dusen coefficients A = 0.0039083, B = -5E-6, C = 0" + notRising},
        // Falls to 0 ohms above -200 °C.
        {100,
         {3.9083e-3L, -5.775e-7L, -5e-10L},
         "The Callendar-Van Dusen coefficients A = 0.0039083, B = -5.775E-7, C = -5E-10" +
             notRising},
        // Turns back between -200 and 0 °C, rising at both ends: only the slope's minimum
        // inside shows it.
        {100,
         {3.9083e-3L, 5e-5L, -5e-10L},
         "The Callendar-Van Dusen coefficients A = 0.0039083, B = 5E-5, C = -5E-10" + notRising},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ErrorMessageOf([&] { TCallendarVanDusen(c.R0, c.coefficients); }), c.message)
            << c.message;

    const TCallendarVanDusen pt100(100);
    // 1e4 is positive and finite but out of reach: the quadratic above 0 °C peaks near 3384 °C at
    // about 761 ohms for R0 = 100, so no root exists.
    for (const double R : {0.0, -5.0, double(NAN), double(INFINITY), 1e4})
        EXPECT_EQ(ErrorMessageOf([&] { pt100.TemperatureAt(R); }),
                  "No temperature of the characteristic gives a resistance of " + msg::RealText(R) +
                      " ohms")
            << R;
    // Absolute zero itself is refused, not just temperatures below it, even though the model
    // extrapolates below -200 °C.
    EXPECT_EQ(ErrorMessageOf([&] { pt100.ResistanceAt(-273.15); }),
              "The temperature -273.15 C is at or below absolute zero (-273.15 C): a thermistor "
              "has no resistance there");
}

}  // namespace
}  // namespace quenlox
