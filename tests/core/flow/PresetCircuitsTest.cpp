// The shipped presets against their circuits: each one's code checked against the circuit's
// equation written here on its own, and each one, with its declared values, swept over
// 0..100 C for a 10 kOhm NTC on a 12-bit ADC without leaving the ADC's range.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>

#include "flow/Flow.h"
#include "formula/FormulaEvaluator.h"
#include "presets/CircuitPresets.h"

namespace quenlox {
namespace {

// The presets are found relative to the template folder, so the two folders must stay side by
// side.
const std::string kPresets = std::string(QUENLOX_TEMPLATE_DIR) + "/../presets";

/// Parameter values by name, and Rt, for one circuit equation.
using TValues = std::map<std::string, double>;
using TEquation = std::function<double(const TValues&, double fullScale, double rt)>;

// The share of the voltage that falls across the lower resistor. With 4700 on top and 10000 below
// it is 10000 / 14700, about 0.68. Swapping the arguments gives the remaining share, which is how
// the pull-up and pull-down circuits differ.
double Divider(double top, double bottom) {
    return bottom / (top + bottom);
}

/// The circuits as a designer writes them: Vin / Vref of the ADC input, times FS.
const std::map<std::string, TEquation> kEquations = {
    {"pullup-divider",
     [](const TValues& p, double fs, double rt) { return fs * Divider(p.at("R_PULLUP"), rt); }},
    {"pulldown-divider",
     [](const TValues& p, double fs, double rt) { return fs * Divider(rt, p.at("R_PULLDOWN")); }},
    {"parallel-divider",
     [](const TValues& p, double fs, double rt) {
         // The thermistor and the parallel resistor act as one lower resistor: 10000 beside 47000
         // makes about 8246 ohms.
         const double parallel = 1 / (1 / rt + 1 / p.at("R_PARALLEL"));
         return fs * Divider(p.at("R_PULLUP"), parallel);
     }},
    {"series-divider",
     [](const TValues& p, double fs, double rt) {
         // The ADC measures across the thermistor and the series resistor together, so both belong
         // to the lower part of the divider.
         return fs * Divider(p.at("R_PULLUP"), rt + p.at("R_SERIES"));
     }},
    {"supply-divider",
     [](const TValues& p, double fs, double rt) {
         // The divider hangs on its own supply here, so the voltages do not cancel as they do in
         // the plain dividers, and the code scales with V_SUPPLY / V_REF.
         return fs * p.at("V_SUPPLY") * Divider(p.at("R_PULLUP"), rt) / p.at("V_REF");
     }},
    {"current-source", [](const TValues& p, double fs,
                          double rt) { return fs * p.at("I_SOURCE") * rt / p.at("V_REF"); }},
    {"bridge-amplifier",
     [](const TValues& p, double fs, double rt) {
         const double vref = p.at("V_REF");
         const double plus = vref * Divider(p.at("R_BRIDGE"), rt);
         const double minus = vref * Divider(p.at("R_REF_HIGH"), p.at("R_REF_LOW"));
         // When both arms divide alike the difference is zero, whatever the gain, and the code is
         // fs * V_OFFSET / V_REF. The offset is in volts and is therefore added before the
         // division by the reference.
         return fs * (p.at("V_OFFSET") + p.at("GAIN") * (plus - minus)) / vref;
     }},
    {"divider-amplifier",
     [](const TValues& p, double fs, double rt) {
         const double vdiv = p.at("V_REF") * Divider(p.at("R_PULLUP"), rt);
         return fs * (p.at("GAIN") * vdiv + p.at("V_OFFSET")) / p.at("V_REF");
     }},
};

/// The power in the thermistor, in watts, as the designer works it out from the circuit.
const std::map<std::string, std::function<double(const TValues&, double rt)>> kPowers = {
    {"pullup-divider",
     [](const TValues& p, double rt) {
         // The same current flows through both resistors, and the thermistor takes current squared
         // times its own resistance. At 5 V with 10000 ohms in both places that is 0.25 mA and
         // 0.625 mW.
         const double current = p.at("V_REF") / (rt + p.at("R_PULLUP"));
         return current * current * rt;
     }},
    {"pulldown-divider",
     [](const TValues& p, double rt) {
         // Swapping the resistors' places changes the measured voltage but not the current, so
         // this has the same form as the pull-up circuit.
         const double current = p.at("V_REF") / (rt + p.at("R_PULLDOWN"));
         return current * current * rt;
     }},
    {"parallel-divider",
     [](const TValues& p, double rt) {
         // The current splits between the two parallel resistors, so the current through the
         // pull-up is not the thermistor's. The power comes from the voltage they share instead.
         const double parallel = 1 / (1 / rt + 1 / p.at("R_PARALLEL"));
         const double volts = p.at("V_REF") * Divider(p.at("R_PULLUP"), parallel);
         return volts * volts / rt;
     }},
    {"series-divider",
     [](const TValues& p, double rt) {
         // The series resistor limits the current as well, but its own heat is not counted, so the
         // square is multiplied by rt alone.
         const double current = p.at("V_REF") / (rt + p.at("R_SERIES") + p.at("R_PULLUP"));
         return current * current * rt;
     }},
    {"supply-divider",
     [](const TValues& p, double rt) {
         // The supply drives the current here; the reference sets only the scale of the ADC and
         // has no part in the heat.
         const double current = p.at("V_SUPPLY") / (rt + p.at("R_PULLUP"));
         return current * current * rt;
     }},
    {"current-source",
     [](const TValues& p, double rt) { return p.at("I_SOURCE") * p.at("I_SOURCE") * rt; }},
    {"bridge-amplifier",
     [](const TValues& p, double rt) {
         // Only the arm that holds the thermistor matters. The reference arm, the gain and the
         // offset act on the measured signal and leave this current alone.
         const double current = p.at("V_REF") / (rt + p.at("R_BRIDGE"));
         return current * current * rt;
     }},
    {"divider-amplifier",
     [](const TValues& p, double rt) {
         const double current = p.at("V_REF") / (rt + p.at("R_PULLUP"));
         return current * current * rt;
     }},
};

// One preset at one resistance in ohms, on an ADC of the given width. An empty settings list means
// the values that the preset declares.
struct TCircuitCase {
    const char* preset;
    TParameterSettings settings;  ///< values in place of the declared ones
    int bits;
    bool isSigned;
    double rt;
};

// Pairs each value with its parameter by position, so it relies on ParameterValues keeping the
// order of the declarations. The keys are the declared names: a setting written as r_pullup still
// ends up under R_PULLUP, where the equations look it up.
TValues ValuesOf(const TCircuitPreset& preset, const TParameterSettings& settings) {
    TValues values;
    const std::vector<long double> current = ParameterValues(preset.Parameters, settings);
    for (std::size_t i = 0; i < current.size(); ++i)
        values[preset.Parameters[i].Name] = static_cast<double>(current[i]);
    return values;
}

TEST(PresetCircuits, EachPresetComputesItsCircuitsEquation) {
    const TCircuitCase cases[] = {
        {"pullup-divider", {}, 10, false, 10000},
        {"pullup-divider", {{"R_PULLUP", "4700", 4700}}, 10, false, 100000},
        {"pullup-divider", {{"r_pullup", "10K", 10000}}, 12, true, 500},
        {"pulldown-divider", {}, 12, false, 27950},
        {"pulldown-divider", {{"R_PULLDOWN", "1K", 1000}}, 8, false, 864},
        {"parallel-divider", {}, 12, false, 10000},
        {"parallel-divider", {{"R_PARALLEL", "47K", 47000}}, 16, false, 3300},
        {"series-divider", {}, 12, false, 864},
        {"series-divider", {{"R_SERIES", "0", 0}}, 12, false, 864},
        {"supply-divider", {}, 12, false, 27950},
        {"supply-divider", {{"V_SUPPLY", "5", 5}, {"V_REF", "4.096", 4.096}}, 14, false, 1000},
        {"current-source", {}, 12, false, 20000},
        {"current-source", {{"I_SOURCE", "1E-4", 1e-4}}, 12, true, 5000},
        {"bridge-amplifier", {}, 12, false, 10000},
        {"bridge-amplifier", {}, 12, false, 1500},
        {"bridge-amplifier",
         {{"GAIN", "3", 3}, {"R_REF_LOW", "4.7K", 4700}, {"V_OFFSET", "0.5", 0.5}},
         12,
         false,
         3000},
        {"divider-amplifier", {}, 12, false, 27950},
        {"divider-amplifier", {{"GAIN", "1.5", 1.5}, {"V_OFFSET", "0", 0}}, 10, false, 5000},
    };
    for (const TCircuitCase& c : cases) {
        SCOPED_TRACE(std::string(c.preset) + " at Rt " + std::to_string(c.rt));
        const TCircuitPreset preset = FindCircuitPreset(kPresets, c.preset);
        TThermistorConfiguration configuration;
        // The configuration takes the resolution as a distance from 6 bits, so 12 bits are passed
        // as 6 and 16 bits as 10.
        configuration.SetADCResolution(static_cast<std::uint8_t>(c.bits - 6));
        configuration.ADCType = c.isSigned ? 1 : 0;
        TFormulaEvaluator evaluator(configuration);
        evaluator.SetFormulaLines(preset.Lines);
        evaluator.SetParameterSettings(c.settings);
        // A signed ADC keeps half of its range for negative codes, so full scale is 2^(bits - 1):
        // 2048 at 12 signed bits against 4096 unsigned.
        const double fullScale = std::ldexp(1.0, c.isSigned ? c.bits - 1 : c.bits);
        const double expected =
            kEquations.at(c.preset)(ValuesOf(preset, c.settings), fullScale, c.rt);
        // The equations depend on the resistance alone, so the temperature of 25 passed here has
        // no bearing on the expected code.
        const double code = static_cast<double>(evaluator.EvaluateFormula(c.rt, 25));
        // The tolerance is relative and far below one code, so the formula's value must come back
        // unrounded. For 4700 ohms on top, a thermistor of 100000 and 10 bits it is 1024 * 100000
        // / 104700, about 978.03.
        EXPECT_NEAR(code, expected, 1e-9 * std::abs(expected));
    }
}

// Names a preset that has no entry in one of the maps above. Without this, the tests that look
// entries up with at() would stop on an exception that does not say which circuit lacks its
// equation. A new preset needs an entry in both maps.
TEST(PresetCircuits, EveryShippedPresetHasItsEquationHere) {
    for (const TCircuitPreset& preset : LoadCircuitPresets(kPresets)) {
        EXPECT_EQ(kEquations.count(preset.Name), 1u) << preset.Name;
        EXPECT_EQ(kPowers.count(preset.Name), 1u) << preset.Name;
    }
}

TEST(PresetCircuits, EachPresetGivesThePowerInTheThermistor) {
    for (const TCircuitPreset& preset : LoadCircuitPresets(kPresets)) {
        SCOPED_TRACE(preset.Name);
        TThermistorConfiguration configuration;
        TFormulaEvaluator evaluator(configuration);
        evaluator.SetFormulaLines(preset.Lines);
        // Makes the evaluator return Pth in place of the ADC code. The check that follows catches
        // a preset that does not assign it before any value is compared.
        evaluator.SetResultName("Pth");
        ASSERT_TRUE(evaluator.AssignsResult());
        // Low, middle and high resistance stand for a hot, a warm and a cold NTC. In the divider
        // circuits the power peaks in between, so a single point could hide a wrong formula.
        for (const double rt : {330.0, 10000.0, 250000.0}) {
            const double expected = kPowers.at(preset.Name)(ValuesOf(preset, {}), rt);
            EXPECT_NEAR(static_cast<double>(evaluator.EvaluateFormula(rt, 25)), expected,
                        1e-12 * expected)
                << rt;
        }
    }
}

// Guards the fast way of evaluating: a formula the register code could not handle would still give
// right values through the tree, and just these counters would show it.
TEST(PresetCircuits, TheStartFormulaAndEveryPresetRunAsRegisterCode) {
    std::vector<std::pair<std::string, std::vector<std::string>>> formulas = {
        {"start formula", kStartFormulaLines}};
    for (const TCircuitPreset& preset : LoadCircuitPresets(kPresets))
        formulas.emplace_back(preset.Name, preset.Lines);
    constexpr std::uint64_t kRuns = 5;
    for (const auto& [name, lines] : formulas) {
        SCOPED_TRACE(name);
        TThermistorConfiguration configuration;
        TFormulaEvaluator evaluator(configuration);
        evaluator.SetFormulaLines(lines);
        // The evaluator is reused with a new resistance each time, 1000 to 5000 ohms, so the
        // counts also show that later runs do not switch to the tree.
        for (std::uint64_t i = 0; i < kRuns; ++i)
            evaluator.EvaluateFormula(1000.0 * static_cast<double>(i + 1), 25);
        EXPECT_EQ(evaluator.RunCounts().RegisterRuns, kRuns);
        EXPECT_EQ(evaluator.RunCounts().TreeRuns, 0u);
    }
}

TEST(PresetCircuits, WithTheirDeclaredValuesNoRowOfA10kNtcIsClampedAt12Bits) {
    TProject project;
    project.Characteristic.Coefficients = {TProjectNumber::Parse("1.009249522e-3"),
                                           TProjectNumber::Parse("2.378405444e-4"),
                                           TProjectNumber::Parse("2.019202697e-7")};
    project.Adc.Bits = 12;
    project.Sweep.Min = TProjectNumber::Parse("0");
    project.Sweep.Max = TProjectNumber::Parse("100");
    project.Sweep.Step = TProjectNumber::Parse("1");
    TApplyOptions options;
    // The project is applied up to the sweep. The flow below is built without a template folder,
    // and this test needs only its table and labels.
    options.Through = TApplyStage::asSweep;
    for (const TCircuitPreset& preset : LoadCircuitPresets(kPresets)) {
        SCOPED_TRACE(preset.Name);
        project.Formula.Lines = preset.Lines;
        project.Formula.Preset = preset.Name;
        // A new flow for each preset keeps settings and results of one circuit from reaching the
        // next.
        TQuenloxFlow flow;
        ASSERT_NO_THROW(flow.ApplyProject(project, options));
        EXPECT_FALSE(flow.RangeLabels().WarningRed);
        const TTableData& table = flow.ResultTable();
        // From 0 to 100 in steps of 1, both ends included. ASSERT is used because the loop below
        // would say little about a table of another length.
        ASSERT_EQ(table.Count, 101);
        const TValues values = ValuesOf(preset, {});
        for (int row = 0; row < table.Count; ++row) {
            // The flow supplies the resistance at the row's temperature, so this test checks the
            // circuit and the range, not the thermistor's curve. The code is then computed again
            // from the equation, with 4096 as full scale for 12 bits.
            const double rt = flow.ResistanceAt(table.GetTemperature(row));
            const double code = kEquations.at(preset.Name)(values, 4096, rt);
            // A clamped row would hold 0 or 4095 in place of its code.
            EXPECT_GT(code, 0) << table.GetTemperature(row);
            EXPECT_LT(code, 4095) << table.GetTemperature(row);
            // The allowed difference is at most about 0.004 of a code, so the table must hold the
            // fraction and not a rounded code.
            EXPECT_NEAR(table.GetValue(row), code, 1e-6 * code) << table.GetTemperature(row);
        }
    }
}

// A Pt1000 on a pull-up, a Pt100 on a current source and a KTY81-210 on a pull-up: every row
// is the circuit's code at the sensor's resistance, both written out here.
TEST(PresetCircuits, SensorsBeyondSteinhartHartOnTheirCircuits) {
    // The Callendar-Van Dusen equation for platinum. The last term applies below 0 degrees only;
    // above, the curve is quadratic. For 1000 ohms at 100 degrees it gives 1000 * (1 + 0.39083 -
    // 0.005775) = 1385.055.
    const auto cvd = [](long double r0, long double t) {
        const long double below = t < 0 ? -4.183e-12L * (t - 100) * t * t * t : 0;
        return r0 * (1 + 3.9083e-3L * t - 5.775e-7L * t * t + below);
    };
    // A quadratic around 25 degrees, where it gives 2000 ohms; at 125 degrees it gives 2000 * (1 +
    // 0.7874 + 0.1874) = 3949.6. The numbers are repeated in the Kty input below and must be
    // changed in both places together.
    const auto kty = [](long double t) {
        const long double x = t - 25;
        return 2000 * (1 + 7.874e-3L * x + 1.874e-5L * x * x);
    };
    const auto P = [](const char* text) { return TProjectNumber::Parse(text); };
    // A sensor, a circuit and the range to sweep. The characteristic is what the flow computes
    // with, while the resistance function is the separate calculation it is compared with, so both
    // must describe the same sensor.
    struct TSensorCase {
        const char* name;
        TCharacteristicInput characteristic;
        const char* preset;
        TParameterSettings settings;
        int bits;
        const char* tmin;
        const char* tmax;
        std::function<long double(long double)> resistance;
    };
    TCharacteristicInput pt1000, pt100, kty81;
    pt1000.Form = pt100.Form = TRepresentationForm::rfRtd;
    // Only the resistance at 0 degrees is entered; the other platinum coefficients stay at their
    // defaults, which the comparison below checks indirectly against the ones written in cvd.
    pt1000.Rtd.R0 = P("1000");
    pt100.Rtd.R0 = P("100");
    kty81.Form = TRepresentationForm::rfKty;
    kty81.Kty = {P("2000"), P("7.874e-3"), P("1.874e-5"), P("25")};
    // The ranges are chosen to stay inside the ADC's. The Pt100 runs from about 18.5 ohms at -200
    // to 390.5 at 850 degrees; at 1 mA into 0.5 V on 12 bits that is roughly code 152 to code
    // 3199. The lambdas refer to cvd, which lives as long as the cases do.
    const TSensorCase cases[] = {
        {"Pt1000 on a 4.7 kOhm pull-up",
         pt1000,
         "pullup-divider",
         {{"R_PULLUP", "4700", 4700}},
         12,
         "-200",
         "850",
         [&](long double t) { return cvd(1000, t); }},
        {"Pt100 on 1 mA into a 0.5 V reference",
         pt100,
         "current-source",
         {{"I_SOURCE", "1E-3", 1e-3L}, {"V_REF", "0.5", 0.5L}},
         12,
         "-200",
         "850",
         [&](long double t) { return cvd(100, t); }},
        {"KTY81-210 on a 2.7 kOhm pull-up",
         kty81,
         "pullup-divider",
         {{"R_PULLUP", "2700", 2700}},
         10,
         "-55",
         "150",
         kty},
    };
    TApplyOptions options;
    options.Through = TApplyStage::asSweep;
    for (const TSensorCase& c : cases) {
        SCOPED_TRACE(c.name);
        const TCircuitPreset preset = FindCircuitPreset(kPresets, c.preset);
        TProject project;
        project.Characteristic = c.characteristic;
        project.Formula.Lines = preset.Lines;
        project.Formula.Preset = preset.Name;
        // The same settings go to the project and, further down, to ValuesOf; if one of them fell
        // back to the declared values, the codes would no longer agree.
        project.Formula.Parameters = c.settings;
        project.Adc.Bits = c.bits;
        project.Sweep.Min = P(c.tmin);
        project.Sweep.Max = P(c.tmax);
        project.Sweep.Step = P("5");
        TQuenloxFlow flow;
        ASSERT_NO_THROW(flow.ApplyProject(project, options));
        EXPECT_FALSE(flow.RangeLabels().WarningRed);
        const TTableData& table = flow.ResultTable();
        // The limits are whole numbers, so stoi reads them fully: (850 + 200) / 5 + 1 = 211 rows
        // for platinum and (150 + 55) / 5 + 1 = 42 for the KTY.
        ASSERT_EQ(table.Count, (std::stoi(c.tmax) - std::stoi(c.tmin)) / 5 + 1);
        const TValues values = ValuesOf(preset, c.settings);
        const double fullScale = std::ldexp(1.0, c.bits);
        for (int row = 0; row < table.Count; ++row) {
            const long double t = table.GetTemperature(row);
            const double code =
                kEquations.at(c.preset)(values, fullScale, static_cast<double>(c.resistance(t)));
            EXPECT_GT(code, 0) << t;
            // The highest code is one below full scale, 4095 or 1023. Staying strictly inside both
            // limits shows that the equation's value needs no clamping, so the table's value can
            // be compared with it directly.
            EXPECT_LT(code, fullScale - 1) << t;
            // This tolerance is tighter than in the NTC test above, since here a difference would
            // also reveal a deviation between the flow's sensor curve and the one written out in
            // this test.
            EXPECT_NEAR(table.GetValue(row), code, 1e-9 * code) << t;
        }
    }
}

}  // namespace
}  // namespace quenlox
