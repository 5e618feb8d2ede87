/*
 * Checks the way from a temperature to a resistance and on to a code. The cubic solver supplies
 * candidate roots, the thermistor type or the two-term guide curve picks one, and a callback turns
 * the resistance into a code. The fixture's thermistor works on a configuration and a table that
 * the tests change after construction, so the settings must be in place before the call under
 * test. Later tests put another characteristic in place of the coefficients' curve and check its
 * limits and what ends its use.
 */
#include "model/Thermistor.h"

#include <gtest/gtest.h>

#include "ErrorMessage.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "model/CallendarVanDusen.h"
#include "model/RtTable.h"
#include "util/Error.h"

namespace quenlox {
namespace {

using quenlox::testing::ErrorMessageOf;

// A common 10 kΩ NTC: about 10 kΩ at 25 °C.
constexpr long double kA = 1.009249522e-03L;
constexpr long double kB = 2.378405444e-04L;
constexpr long double kC = 2.019202697e-07L;

// The thermistor is declared last because it is built from the members above it, and its callback
// writes to `calls` through the captured fixture.
class ThermistorTest : public ::testing::Test {
  protected:
    void SetCoefficients(long double a, long double b, long double c) {
        configuration.SetCoefficientValue(0, a);
        configuration.SetCoefficientValue(1, b);
        configuration.SetCoefficientValue(2, c);
    }

    TThermistorConfiguration configuration;
    TTableData measured{100};
    std::vector<std::pair<long double, long double>> calls;
    TThermistor thermistor{configuration,
                           [this](long double Rt, long double Tk) {
                               // Recording the arguments lets a test see how often the formula ran
                               // and with what. The second one arrives in Celsius, and the result
                               // is a hundredth of the resistance, so expected codes are easy to
                               // derive.
                               calls.emplace_back(Rt, Tk);
                               return Rt / 100;
                           },
                           measured};
};

TEST_F(ThermistorTest, ConstructorPreparesOneBasedVectors) {
    // Four elements hold three coefficients at indices 1 to 3, the numbering the fitter uses.
    EXPECT_EQ(thermistor.FittedCoefficients.size(), 4u);
    EXPECT_EQ(thermistor.TwoTermCoefficients.size(), 4u);
    EXPECT_TRUE(thermistor.ResultTable.Growable());
}

// a, b and c belong to y³ + ay² + by + c. The result tells how to read the slots: 3 means three
// real roots, 2 a single root, then the double one, then 0. The order of the slots matters,
// because the choice of a root goes by slot.
struct CubicCase {
    const char* name;
    double a, b, c;
    int result;
    double roots[3];  // expected slots, in order
};

TEST(SolveCubic, BranchesAndResults) {
    const CubicCase cases[] = {
        // (y-1)(y-2)(y-3): three real roots by the arccos branch.
        {"three real roots", -6, 11, -6, 3, {1, 3, 2}},
        // (y-1)²(y+2): H² equals Q³ exactly and takes the Cardano branch.
        {"double root on the boundary", 0, -3, 2, 2, {-2, 1, 0}},
        // y³ = 0: H = 0 gives U = 0, V = 0.
        {"all zero", 0, 0, 0, 2, {0, 0, 0}},
    };
    for (const auto& test : cases) {
        double roots[3];
        EXPECT_EQ(TThermistor::SolveCubic(roots, test.a, test.b, test.c), test.result) << test.name;
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(roots[i], test.roots[i], 1e-12) << test.name << " slot " << i;
    }
}

TEST(SolveCubic, OneRealRootAndTheConjugatePair) {
    double roots[3];
    // y³ + y + 1: one real root near -0.6823, the pair 0.3412 ± 1.1615i.
    EXPECT_EQ(TThermistor::SolveCubic(roots, 0, 1, 1), 1);
    // With a result of 1, just slot 0 is a root. Slots 1 and 2 hold the real and the imaginary
    // part of the pair, so a caller must look at the result before using them as roots.
    EXPECT_NEAR(roots[0], -0.6823278038280193, 1e-12);
    EXPECT_NEAR(roots[1], 0.3411639019140096, 1e-12);
    EXPECT_NEAR(roots[2], 1.1615413999972519, 1e-12);
}

TEST_F(ThermistorTest, ResistanceSatisfiesTheSteinhartHartEquation) {
    SetCoefficients(kA, kB, kC);
    for (double t : {-40.0, -20.0, 0.0, 25.0, 80.0, 150.0}) {
        const double R = thermistor.ResistanceAt(t);
        const long double l = std::log(static_cast<long double>(R));
        // Puts the computed resistance back into the equation instead of comparing it with stored
        // values, so the check holds at any temperature. The tolerance is relative to the absolute
        // temperature, about 3e-7 K at 25 °C.
        const long double inverseT = kA + kB * l + kC * l * l * l;
        EXPECT_NEAR(1 / inverseT, t + 273.15, 1e-9 * (t + 273.15)) << t;
    }
    EXPECT_NEAR(thermistor.ResistanceAt(25), 10000, 200) << "a 10 kOhm part";
}

// y³ - 3y + q = 0 with C = 1, B = -3 and A - 1/T = q: three roots -√3, √3, 0 (slots 0, 1, 2)
// at q = 0. As temperature rises q grows, so ±√3 fall and 0 rises.
class ThreeRootsTest : public ThermistorTest {
  protected:
    // 300 K in Celsius. With A = 1/300 the term A - 1/T vanishes here, which gives q = 0 and the
    // three roots named above.
    static constexpr double kT = 300 - 273.15;
    void SetUp() override { SetCoefficients(1.0L / 300.0L, -3, 1); }
};

TEST_F(ThreeRootsTest, AnalyticalNtcTakesTheLargerOfTheFirstTwoCandidates) {
    // Both -√3 and √3 fall as the temperature rises, so both fit an NTC. The larger gives R =
    // exp(1.732), about 5.65 ohm.
    EXPECT_NEAR(thermistor.ResistanceAt(kT), std::exp(std::sqrt(3.0)), 1e-9);
}

TEST_F(ThreeRootsTest, AnalyticalPtcTakesItsOnlyCandidate) {
    configuration.ThermistorType = TThermistorType::ttPTC;
    // Of the three roots just the 0 in slot 2 rises with temperature, and exp(0) is 1 ohm.
    EXPECT_NEAR(thermistor.ResistanceAt(kT), 1.0, 1e-9);
}

TEST_F(ThreeRootsTest, TableFormFollowsTheGuideCurve) {
    configuration.SetRepresentationForm(TRepresentationForm::rfTable);
    // Guide ln R = (1/T - a1) / a2 = -1.7, nearest to -√3; a2 > 0 makes it NTC.
    thermistor.TwoTermCoefficients[1] = 1.0 / (kT + 273.15) + 1.7;
    // The analytical rule for an NTC would take +√3. Expecting exp(-√3), about 0.177, shows that
    // in the table form the guide picks the root instead.
    thermistor.TwoTermCoefficients[2] = 1;
    configuration.ThermistorType = TThermistorType::ttPTC;
    EXPECT_NEAR(thermistor.ResistanceAt(kT), std::exp(-std::sqrt(3.0)), 1e-9);
    EXPECT_EQ(configuration.ThermistorType, TThermistorType::ttNTC) << "the fit decides the type";
}

TEST_F(ThermistorTest, NoRootMovingTheRightWayFails) {
    // Just below q = 2 the second solve has a single root: only slot 0 counts, and it falls.
    SetCoefficients(1.0L / 300.0L + (2 - 1e-7L), -3, 1);
    // A PTC needs a root that rises with temperature, and there is none here. The same
    // coefficients work for an NTC below, since the root in slot 0 falls.
    configuration.ThermistorType = TThermistorType::ttPTC;
    EXPECT_EQ(ErrorMessageOf([&] { thermistor.ResistanceAt(300 - 273.15); }),
              "Cannot find roots for the curve");
    configuration.ThermistorType = TThermistorType::ttNTC;
    EXPECT_NO_THROW(thermistor.ResistanceAt(300 - 273.15));
}

TEST_F(ThermistorTest, FloatingPointFaultsAreRaised) {
    // With B and C both 0 the equation no longer contains ln R, so there is nothing to solve for.
    // The cubic and the two-term form must both raise an error and not return an infinite value.
    SetCoefficients(kA, 0, 0);
    EXPECT_EQ(ErrorMessageOf([&] { thermistor.ResistanceAt(25); }),
              "Floating point division by zero");
    EXPECT_EQ(ErrorMessageOf([&] { thermistor.TwoTermResistanceAt(25); }),
              "Floating point division by zero");
    // Good coefficients are restored first, so that the temperature alone causes the next error.
    SetCoefficients(kA, kB, kC);
    EXPECT_EQ(ErrorMessageOf([&] { thermistor.ResistanceAt(-273.15); }),
              "The temperature -273.15 C is at or below absolute zero (-273.15 C): a thermistor "
              "has no resistance there");
    // A tiny negative C makes p overflow.
    SetCoefficients(kA, kB, -1e-320L);
    // B / C is about -2.4e316 here, beyond the largest double of about 1.8e308.
    EXPECT_EQ(ErrorMessageOf([&] { thermistor.ResistanceAt(25); }), "Floating point overflow");
}

TEST_F(ThermistorTest, DetectThermistorTypeInTheTableForm) {
    configuration.SetRepresentationForm(TRepresentationForm::rfTable);
    thermistor.TwoTermCoefficients[2] = -1e-4;
    EXPECT_EQ(thermistor.DetectThermistorType(), TThermistorType::ttPTC);
    EXPECT_EQ(configuration.ThermistorType, TThermistorType::ttPTC);
    thermistor.TwoTermCoefficients[2] = 0;
    EXPECT_EQ(thermistor.DetectThermistorType(), TThermistorType::ttPTC) << "only B > 0 is NTC";
    // In the analytical form the type is the user's setting. The two-term B is still 0, which
    // would mean PTC in the table form, yet the configured NTC must stand.
    configuration.SetRepresentationForm(TRepresentationForm::rfAnalytical);
    configuration.ThermistorType = TThermistorType::ttNTC;
    EXPECT_EQ(thermistor.DetectThermistorType(), TThermistorType::ttNTC);
}

TEST_F(ThermistorTest, CodeAtConvertsFahrenheitBeforeTheCallback) {
    SetCoefficients(kA, kB, kC);
    configuration.ResultTemperatureUnits = TTemperatureUnitsEnum::mFahrenheit;
    const long double code = thermistor.CodeAt(212);
    // Stops the test if the callback did not run, because the lines below read calls[0].
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_NEAR(calls[0].second, 100, 1e-15);
    EXPECT_EQ(calls[0].first, thermistor.ResistanceAt(100));
    EXPECT_EQ(code, calls[0].first / 100);
}

TEST_F(ThermistorTest, ComputeCodeRangeOrdersTheTwoEnds) {
    SetCoefficients(kA, kB, kC);
    thermistor.ComputeCodeRange();  // the code falls with temperature for an NTC
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].second, -20);
    EXPECT_EQ(calls[1].second, 80);
    // For an NTC the resistance, and with it the code, is larger at the cold end. The minimum
    // therefore comes from the second call, at 80 °C, and the maximum from the first, at -20 °C.
    EXPECT_EQ(thermistor.CodeMin, calls[1].first / 100);
    EXPECT_EQ(thermistor.CodeMax, calls[0].first / 100);
}

TEST_F(ThermistorTest, ComputeCodeRangeKeepsTheOldRangeOnFailure) {
    SetCoefficients(kA, kB, kC);
    thermistor.CodeMin = 1;
    thermistor.CodeMax = 2;
    // The cold end succeeds with 5 and the hot end throws. The old range survives only if both
    // codes are computed before either limit is stored.
    thermistor.CodeFunction = [](long double, long double Tk) -> long double {
        if (Tk > 50)
            throw Error("Division by zero");
        return 5;
    };
    // The formula's error names the row it ran for.
    EXPECT_EQ(ErrorMessageOf([&] { thermistor.ComputeCodeRange(); }),
              "Division by zero (at 80 \u00B0C, Rt = 1522.64)");
    EXPECT_EQ(thermistor.CodeMin, 1);
    EXPECT_EQ(thermistor.CodeMax, 2);
}

// A characteristic of its own: it replaces the coefficients' curve until a coefficient, the
// table form or the defaults take over again.
TEST_F(ThermistorTest, TheConfigurationsOwnCharacteristicIsTheOneInEffect) {
    SetCoefficients(kA, kB, kC);
    const double ntcAt25 = thermistor.ResistanceAt(25);
    const auto pt100 = std::make_shared<const TCallendarVanDusen>(100);
    // Each entry is a separate way to end the use of the characteristic; the loop sets it up anew
    // before trying the next one.
    const std::vector<std::function<void()>> takeOver = {
        [&] { configuration.SetCoefficientValue(1, kB); },
        [&] { configuration.SetRepresentationForm(TRepresentationForm::rfTable); },
        [&] { configuration.SetDefaults(); },
    };
    for (std::size_t i = 0; i < takeOver.size(); ++i) {
        SetCoefficients(kA, kB, kC);
        // Starting from the table form and non-zero coefficients makes the checks below
        // meaningful: SetCharacteristic itself must switch to the analytical form, set the type
        // and clear the coefficients.
        configuration.SetRepresentationForm(TRepresentationForm::rfTable);
        configuration.SetCharacteristic(pt100);
        EXPECT_EQ(thermistor.PrepareCharacteristic(), pt100);
        // From the standard platinum equation: 100 * (1 + 3.9083e-3 * 100 - 5.775e-7 * 100²) =
        // 138.5055.
        EXPECT_NEAR(thermistor.ResistanceAt(100), 138.5055, 1e-4);
        EXPECT_EQ(configuration.RepresentationForm(), TRepresentationForm::rfAnalytical);
        EXPECT_EQ(configuration.ThermistorType, TThermistorType::ttPTC);
        for (int k = 0; k < 3; ++k) EXPECT_EQ(configuration.CoefficientValue(k), 0) << k;
        // A copy of the configuration (as the accuracy report makes) shares it.
        const TThermistorConfiguration copy = configuration;
        EXPECT_EQ(copy.Characteristic(), pt100);

        takeOver[i]();
        EXPECT_EQ(configuration.Characteristic(), nullptr) << i;
        EXPECT_NE(thermistor.PrepareCharacteristic(), pt100) << i;
    }
    // The loop leaves its own form, coefficients and type behind, so all three are set again. The
    // exact match with the value taken at the start then shows that nothing of the platinum curve
    // remains.
    configuration.SetRepresentationForm(TRepresentationForm::rfAnalytical);
    SetCoefficients(kA, kB, kC);
    configuration.ThermistorType = TThermistorType::ttNTC;
    EXPECT_EQ(thermistor.ResistanceAt(25), ntcAt25);
    EXPECT_EQ(thermistor.PrepareCharacteristic()->Description(),
              "NTC, Steinhart-Hart A = 0.001009249522, B = 0.0002378405444, C = 2.019202697E-7");
}

TEST_F(ThermistorTest, TheFittedCurveIsValidOverTheMeasuredTemperatures) {
    configuration.InputTemperatureUnits = TTemperatureUnitsEnum::mFahrenheit;
    // The first row is written as a pair of doubles because it fixes the element type of the list;
    // the short rows after it are converted to that type.
    for (const auto& [t, R] : {std::pair{-40.0, 332094.0}, {32, 32554}, {122, 3605}, {212, 677.3}})
        measured.Add(t, R);
    configuration.SetRepresentationForm(TRepresentationForm::rfTable);
    ASSERT_TRUE(thermistor.FitCoefficients());
    const auto fitted = thermistor.PrepareCharacteristic();
    ASSERT_TRUE(fitted->ValidRange());
    // The measured range is reported in Celsius although the rows are in Fahrenheit: -40 stays
    // -40, and 212 becomes 100.
    EXPECT_EQ(*fitted->ValidRange(), (TTemperatureRange{-40, 100}));
    EXPECT_EQ(fitted->Description(), "NTC, Steinhart-Hart fitted to 4 measured pairs");
    EXPECT_EQ(fitted->FormulaCoefficients()[2], configuration.CoefficientValue(2));
    EXPECT_EQ(thermistor.PrepareCharacteristic(), fitted) << "made once";
}

/// An NTC's R-T table from 0 to 50 °C.
std::shared_ptr<const TRtTable> SmallTable() {
    return std::make_shared<const TRtTable>(
        std::vector<TRtTablePoint>{{0, 32554}, {25, 10000}, {50, 3605}},
        TTemperatureUnitsEnum::mCelsius);
}

TEST_F(ThermistorTest, CodeAtRefusesBeyondAnRtTableInTheResultUnits) {
    configuration.SetCharacteristic(SmallTable());
    EXPECT_EQ(thermistor.CodeAt(25), 100);
    configuration.ResultTemperatureUnits = TTemperatureUnitsEnum::mFahrenheit;
    // 32 F is 0 °C, the first row, so the ends of the table belong to it. Past them, the messages
    // give the limits in the result unit, 122 F for the row at 50 °C.
    EXPECT_EQ(thermistor.CodeAt(32), 32554.0L / 100);
    EXPECT_EQ(ErrorMessageOf([&] { thermistor.CodeAt(122.5); }),
              "The temperature 122.5 F lies above the R-T table, which ends at 122 F: the table is "
              "used as given, not extrapolated");
    EXPECT_EQ(ErrorMessageOf([&] { thermistor.CodeAt(31); }),
              "The temperature 31 F lies below the R-T table, which starts at 32 F: the table is "
              "used as given, not extrapolated");
    // The two calls come from the accepted temperatures, 25 °C and 32 F; a refusal must happen
    // before the callback runs.
    EXPECT_EQ(calls.size(), 2u) << "the formula never runs beyond the table";
}

TEST_F(ThermistorTest, TheCurveOfAnRtTableStaysWithinIt) {
    configuration.SetCharacteristic(SmallTable());
    // Unlike CodeAt, the curve drops samples outside the table without an error. Sample 51 at
    // -0.078125 and sample 180 at 50.3125 are left out, which leaves 179 - 52 + 1 = 128.
    thermistor.BuildResistanceCurve(-20, 80);
    ASSERT_GT(thermistor.ResultTable.Count, 0);
    // Steps of 100/256 K from -20: the samples 52 (0.3125) to 179 (49.921875).
    EXPECT_EQ(thermistor.ResultTable.MinTemperature, 0.3125);
    EXPECT_EQ(thermistor.ResultTable.MaxTemperature, 49.921875);
    EXPECT_EQ(thermistor.ResultTable.Count, 128);
}

}  // namespace
}  // namespace quenlox
