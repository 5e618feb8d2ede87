/*
 * Pins the state a thermistor configuration has when it is built and what its setters may change
 * afterwards. Each test makes its own local configuration, moves fields away from their defaults
 * through setters or direct assignment, and reads them back, so no state passes between tests.
 */
#include "model/Configuration.h"

#include <gtest/gtest.h>

#include "util/Error.h"

namespace quenlox {
namespace {

TEST(ThermistorConfiguration, StartsWithItsDefaults) {
    TThermistorConfiguration configuration;
    EXPECT_EQ(configuration.CoefficientCount(), 3);
    EXPECT_EQ(configuration.GetCoefficient(1).Name, "B");
    EXPECT_EQ(configuration.GetCoefficient(1).Value, 0);
    EXPECT_EQ(configuration.TempratureMin, -20);
    EXPECT_EQ(configuration.TempratureMax, 80);
    EXPECT_EQ(configuration.TemperatureSteps, 5);
    // ADCResolution is not the width itself: the stored value 2 goes with 8 from ADCBits(), and
    // the two checks hold that pairing together.
    EXPECT_EQ(configuration.ADCResolution, 2);
    EXPECT_EQ(configuration.ADCBits(), 8);
    EXPECT_EQ(configuration.ADCType, 0);
    EXPECT_EQ(configuration.ElementType, TCType::ctByte);
    EXPECT_EQ(configuration.InputTemperatureUnits, TTemperatureUnitsEnum::mCelsius);
    EXPECT_EQ(configuration.ResultTemperatureUnits, TTemperatureUnitsEnum::mCelsius);
    EXPECT_EQ(configuration.ThermistorType, TThermistorType::ttNTC);
    EXPECT_EQ(configuration.RepresentationForm(), TRepresentationForm::rfAnalytical);
    EXPECT_EQ(configuration.Identifier, "ResistanceLookupTable");
    EXPECT_EQ(configuration.PartNumber, "PART-NUMBER");
}

TEST(ThermistorConfiguration, SetDefaultsKeepsTheRepresentationForm) {
    TThermistorConfiguration configuration;
    configuration.SetRepresentationForm(TRepresentationForm::rfTable);
    configuration.InputTemperatureUnits = TTemperatureUnitsEnum::mFahrenheit;
    configuration.ResultTemperatureUnits = TTemperatureUnitsEnum::mFahrenheit;
    // The values become 0.001, 0.002 and 0.003, all nonzero, so a reset that skipped one
    // coefficient would show in the last loop.
    for (int i = 0; i < 3; ++i) configuration.SetCoefficientValue(i, 1e-3L * (i + 1));
    configuration.SetDefaults();
    EXPECT_EQ(configuration.RepresentationForm(), TRepresentationForm::rfTable);
    EXPECT_EQ(configuration.InputTemperatureUnits, TTemperatureUnitsEnum::mCelsius);
    EXPECT_EQ(configuration.ResultTemperatureUnits, TTemperatureUnitsEnum::mCelsius);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(configuration.GetCoefficient(i).Value, 0);
}

TEST(ThermistorConfiguration, RejectsAnUnknownRepresentationForm) {
    TThermistorConfiguration configuration;
    configuration.SetRepresentationForm(TRepresentationForm::rfTable);
    try {
        configuration.SetRepresentationForm(std::uint8_t{2});
        // Without this line a setter that silently ignored the 2 would pass, since the last check
        // sees just an unchanged form.
        FAIL() << "no error";
    } catch (const Error& error) {
        EXPECT_STREQ(error.what(), "You selected not existent representation form");
    }
    // rfTable is not the default, so this catches a reset to the default as well as a stored 2.
    EXPECT_EQ(configuration.RepresentationForm(), TRepresentationForm::rfTable);
}

TEST(ThermistorConfiguration, SetCoefficientValueChangesOnlyThatValue) {
    TThermistorConfiguration configuration;
    configuration.SetCoefficientValue(2, 1e-7L);
    EXPECT_EQ(configuration.GetCoefficient(2).Name, "C");
    // Exact equality with the same long double literal: where long double is wider than double, a
    // detour through double would fail here.
    EXPECT_EQ(configuration.GetCoefficient(2).Value, 1e-7L);
    EXPECT_EQ(configuration.GetCoefficient(0).Value, 0);
    EXPECT_EQ(configuration.GetCoefficient(1).Value, 0);
}

}  // namespace
}  // namespace quenlox
