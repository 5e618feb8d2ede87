/*
 * Tests how tolerance settings, given as pairs of a name and a text, become the sources of an
 * error budget. The resolving tests run ResolveBudgetSources over the parameters built by
 * Parameters() and compare the outcome as one line of text from Listing, or the whole message when
 * a setting is refused. The others cover the reference temperature and sensor family of each
 * characteristic, and the merging and parsing of settings before they are resolved.
 */
#include "budget/BudgetSources.h"

#include <gtest/gtest.h>

#include <memory>

#include "ErrorMessage.h"
#include "model/CallendarVanDusen.h"
#include "model/SiliconPtc.h"
#include "model/SteinhartHartCharacteristic.h"

namespace quenlox {
namespace {

using namespace quenlox::testing;

/// A pull-up with a declared tolerance, a gain that is a parameter, and a voltage.
TFormulaParameters Parameters() {
    // GAIN shares its name with the ADC's gain source, which lets the tests tell the two apart.
    // Only R_PULLUP declares a tolerance, and that counts without any setting. The messages
    // expected below quote these names in this order, and the unit V.
    TFormulaParameters parameters(3);
    parameters[0].Name = "R_PULLUP";
    parameters[0].Value = 4700;
    parameters[0].Unit = "ohm";
    parameters[0].Tolerance = "1%";
    parameters[1].Name = "GAIN";
    parameters[1].Value = 2;
    parameters[2].Name = "V_REF";
    parameters[2].Value = 3.3L;
    parameters[2].Unit = "V";
    return parameters;
}

// Puts the sources into one line, so that amounts and order are compared at once. A trailing r
// marks a relative amount: 1% appears as 0.010000r, an offset of 2 LSB as 2.000000.
std::string Listing(const TBudgetSources& resolved) {
    std::string text;
    for (const TBudgetSource& s : resolved.Sources) {
        text += s.Name + "=" + std::to_string(static_cast<double>(s.Amount)) +
                (s.Relative ? "r" : "") + " ";
    }
    return text + "t0=" + std::to_string(static_cast<double>(resolved.ReferenceCelsius));
}

TEST(BudgetSources, ResolvesTheGivenAndTheDeclaredInTheReportsOrder) {
    struct {
        TToleranceSettings settings;
        const char* sources;
    } const cases[] = {
        // The declared 1% counts; the order is fixed whatever the order given.
        {{{"inl", "1"}, {"offset", "2"}, {"R0", "1%"}, {"b", "0.5 %"}, {"gain", "0,5%"}},
         "r0=0.010000r b=0.005000r param_R_PULLUP=0.010000r offset=2.000000 gain=0.005000r "
         "inl=1.000000 t0=25.000000"},
        // param_GAIN is the parameter, gain the ADC's; a bare name that is not reserved is
        // the parameter too; an absolute value is in the parameter's unit.
        {{{"param_gain", "2%"}, {"gain", "1%"}, {"v_ref", "0.05"}},
         "param_R_PULLUP=0.010000r param_GAIN=0.020000r param_V_REF=0.050000 gain=0.010000r "
         "t0=25.000000"},
        // 0 removes a source, a declared one too; the last setting of a source counts.
        {{{"R_PULLUP", "0"}, {"r0", "2%"}, {"r0", "0"}, {"param_V_REF", "1%"}},
         "param_V_REF=0.010000r t0=25.000000"},
        {{{"r_pullup", "50"}, {"dissipation", "1.5"}, {"t0", "77"}},
         "param_R_PULLUP=50.000000 self_heating=1.500000 t0=25.000000"},
    };
    // The last case also shows an absolute 50 taking the place of the declared 1%, and the setting
    // dissipation listed as self_heating.
    for (const auto& c : cases) {
        // The default of 25 is in °C although the input units are Fahrenheit; the units apply to
        // the text of t0. In the last case 77 °F becomes (77 - 32) * 5 / 9 = 25 °C.
        const TBudgetSources resolved =
            ResolveBudgetSources(c.settings, Parameters(), TSensorFamily::sfThermistor, 25,
                                 TTemperatureUnitsEnum::mFahrenheit);
        EXPECT_EQ(Listing(resolved), c.sources);
    }
}

TEST(BudgetSources, RefusesWhatANameDoesNotTake) {
    // Each case holds a single setting, so no other one can cause the message. The family matters
    // for class, which a thermistor refuses, and for b, which the other two families refuse. A
    // text such as inf% is refused as well, since an amount has to be finite.
    struct {
        TToleranceSetting setting;
        TSensorFamily family;
        const char* message;
    } const cases[] = {
        {{"r0", "1"},
         TSensorFamily::sfThermistor,
         "The tolerance r0 needs a percentage such as 1%, not '1'"},
        {{"gain", "x%"},
         TSensorFamily::sfThermistor,
         "The tolerance gain needs a percentage such as 1%, not 'x%'"},
        {{"b", "-1%"}, TSensorFamily::sfThermistor, "The tolerance b must not be negative: -1%"},
        {{"offset", "2%"},
         TSensorFamily::sfThermistor,
         "The tolerance offset needs a number of LSB such as 2, not '2%'"},
        {{"dissipation", "fast"},
         TSensorFamily::sfThermistor,
         "The tolerance dissipation needs the dissipation constant in mW/K such as 1.5, not "
         "'fast'"},
        {{"t0", "warm"},
         TSensorFamily::sfThermistor,
         "The tolerance t0 needs a temperature in the input units such as 25, not 'warm'"},
        {{"class", "D"},
         TSensorFamily::sfPlatinumRtd,
         "The tolerance class needs AA, A, B or C (the classes of IEC 60751), not 'D'"},
        {{"class", "A"},
         TSensorFamily::sfThermistor,
         "The tolerance class needs a platinum RTD (the Callendar-Van Dusen form)"},
        {{"b", "1%"},
         TSensorFamily::sfPlatinumRtd,
         "The tolerance b needs a thermistor's characteristic: a platinum RTD or a silicon PTC "
         "has no B value"},
        {{"b", "1%"},
         TSensorFamily::sfSiliconPtc,
         "The tolerance b needs a thermistor's characteristic: a platinum RTD or a silicon PTC "
         "has no B value"},
        {{"R_SERIES", "1%"},
         TSensorFamily::sfThermistor,
         "Unknown tolerance 'R_SERIES': the sources are r0, b, t0, class, offset, gain, inl, "
         "dissipation and the formula's parameters (R_PULLUP, GAIN, V_REF)"},
        {{"param_V_REF", "3V3x"},
         TSensorFamily::sfThermistor,
         "The tolerance param_V_REF needs a percentage such as 1% or a value in the "
         "parameter's unit (V), not '3V3x'"},
        {{"r0", "inf%"},
         TSensorFamily::sfThermistor,
         "The tolerance r0 needs a percentage such as 1%, not 'inf%'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.setting.Name + "=" + c.setting.Text);
        // The call matters only for its exception. The message is compared whole, so a new wording
        // or other names in Parameters() have to be carried over to the cases.
        EXPECT_EQ(ErrorMessageOf([&] {
                      ResolveBudgetSources({c.setting}, Parameters(), c.family, 25,
                                           TTemperatureUnitsEnum::mCelsius);
                  }),
                  c.message);
    }
}

TEST(BudgetSources, ReferenceTemperatureFollowsTheForm) {
    // Without a characteristic the reference is 25 °C, unless a value is passed in, which then
    // replaces it.
    EXPECT_EQ(DefaultReferenceCelsius(nullptr, std::nullopt), 25);
    EXPECT_EQ(DefaultReferenceCelsius(nullptr, 30.0L), 30);
    const TCallendarVanDusen pt100(100);
    EXPECT_EQ(DefaultReferenceCelsius(&pt100, std::nullopt), 0);
    EXPECT_EQ(SensorFamilyOf(&pt100), TSensorFamily::sfPlatinumRtd);
    const TSiliconPtc kty(2000, 7.88e-3L, 1.937e-5L, 77, TTemperatureUnitsEnum::mFahrenheit);
    // 77 °F is converted to 25 °C. EXPECT_NEAR works in double, whose spacing at 25 is about
    // 3.6e-15, so a bound of 1e-15 accepts only a result that rounds to the same double.
    EXPECT_NEAR(DefaultReferenceCelsius(&kty, std::nullopt), 25, 1e-15);
    EXPECT_EQ(SensorFamilyOf(&kty), TSensorFamily::sfSiliconPtc);
    const auto beta = BetaCharacteristic(10000, 25, 3435, TTemperatureUnitsEnum::mCelsius);
    EXPECT_EQ(SensorFamilyOf(beta.get()), TSensorFamily::sfThermistor);
    // t0 given in the input units.
    const TBudgetSources resolved =
        ResolveBudgetSources({{"t0", "212"}, {"b", "1%"}}, {}, TSensorFamily::sfThermistor, 25,
                             TTemperatureUnitsEnum::mFahrenheit);
    // 212 °F is 180 * 5 / 9 = 100 °C, which replaces the 25 passed in as the default.
    EXPECT_NEAR(resolved.ReferenceCelsius, 100, 1e-15);
}

TEST(BudgetSources, SettingsOfOneSourceReplaceEachOther) {
    TToleranceSettings settings;
    // SetTolerance is given no formula parameters and goes by the names alone. param_R_PULLUP and
    // r_pullup are one source, and the later entry wins with its own spelling. GAIN is the
    // reserved name of the ADC's gain, so param_gain stays a separate entry.
    SetTolerance(settings, {"param_R_PULLUP", "1%"});
    SetTolerance(settings, {"r_pullup", "2%"});
    SetTolerance(settings, {"GAIN", "1%"});
    SetTolerance(settings, {"param_gain", "3%"});
    EXPECT_EQ(settings,
              (TToleranceSettings{{"r_pullup", "2%"}, {"GAIN", "1%"}, {"param_gain", "3%"}}));
    // Blanks around the name and the value are dropped. A text without an equals sign and one
    // without a name get the same refusal, which quotes the text.
    EXPECT_EQ(ParseToleranceAssignment(" r0 = 1% "), (TToleranceSetting{"r0", "1%"}));
    EXPECT_EQ(ErrorMessageOf([] { ParseToleranceAssignment("r0"); }), "'r0' is not NAME=VALUE");
    EXPECT_EQ(ErrorMessageOf([] { ParseToleranceAssignment("=1%"); }), "'=1%' is not NAME=VALUE");
}

}  // namespace
}  // namespace quenlox
