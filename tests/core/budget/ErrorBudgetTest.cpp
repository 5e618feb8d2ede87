/*
 * Checks ComputeErrorBudget against figures worked out apart from it: an independent model of the
 * same circuit, or a formula written in the test. Most tests take a TBetaCase, turn it and a list
 * of sources into an input with BetaBudgetInput, and hand the budget to ExpectAgrees with the same
 * case and sources, so both sides must describe one grid and one source order. Other tests read
 * the budget's fields row by row, where a row index means the same temperature in the budget and
 * in the model. The last tests cover refused formulas and CheckMaxBudget, which takes a finished
 * budget.
 */
#include "budget/ErrorBudget.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "BudgetTestSupport.h"
#include "ErrorMessage.h"
#include "accuracy/ShapeChoice.h"
#include "accuracy/ShapeLookup.h"
#include "model/CallendarVanDusen.h"
#include "util/RealFormat.h"

namespace quenlox {
namespace {

using namespace quenlox::testing;

TEST(ErrorBudget, EachSourceAloneAgreesWithTheClosedForm) {
    const TBetaCase c;
    for (const TSourceCase& source : SourceCases()) {
        SCOPED_TRACE(source.Name);
        const TErrorBudget budget = ComputeErrorBudget(BetaBudgetInput(c, {source.Source}));
        ExpectAgrees(budget, c, {source});
    }
}

TEST(ErrorBudget, AllSourcesTogetherAgreeOnEveryGrid) {
    const std::vector<TSourceCase> cases = SourceCases();
    std::vector<TSourceCase> together;
    for (const TSourceCase& source : cases)
        if (std::string(source.Name) != "absolute param_R_PULLUP")
            together.push_back(source);
    std::vector<TBudgetSource> sources;
    for (const TSourceCase& source : together) sources.push_back(source.Source);
    TBetaCase coarse;
    coarse.Step = 5;
    TBetaCase fine;
    fine.Bits = 12;
    fine.Step = 0.25L;
    // The sweep runs from TMin towards TMax, so a negative step needs TMin to be the warmer end:
    // 165 degrees at -2.5 make 66 steps.
    TBetaCase descending;
    descending.TMin = 125;
    descending.TMax = -40;
    descending.Step = -2.5L;
    for (const TBetaCase& c : {TBetaCase{}, coarse, fine, descending}) {
        SCOPED_TRACE("step " + std::to_string(static_cast<double>(c.Step)));
        ExpectAgrees(ComputeErrorBudget(BetaBudgetInput(c, sources)), c, together);
    }
}

TEST(ErrorBudget, FahrenheitRowsGiveErrorsInFahrenheitDegrees) {
    TBetaCase c;
    c.Fahrenheit = true;
    // The limits are in Fahrenheit here: -40 F is -40 C and 257 F is (257 - 32) * 5 / 9 = 125 C,
    // covered in 99 steps of 3 F.
    c.TMin = -40;
    c.TMax = 257;
    c.Step = 3;
    const std::vector<TSourceCase> cases = SourceCases();
    // The picks go by position, so reordering SourceCases changes which sources this test covers.
    const std::vector<TSourceCase> chosen = {cases[0], cases[4], cases[7]};
    std::vector<TBudgetSource> sources;
    for (const TSourceCase& source : chosen) sources.push_back(source.Source);
    ExpectAgrees(ComputeErrorBudget(BetaBudgetInput(c, sources)), c, chosen);
}

TEST(ErrorBudget, RowsWhoseCodeNoTemperatureGivesAreOutOfRange) {
    // A gain of +2 % lifts the cold rows' codes past the full scale, which no temperature
    // gives: those rows have no reading and stay out of every maximum.
    const TBetaCase c;
    const TIndependentBeta model(c);
    const TErrorBudget budget = ComputeErrorBudget(
        BetaBudgetInput(c, {Source(TBudgetSourceKind::bsGain, "gain", 0.02L, true)}));
    int beyond = 0;
    long double largest = 0;
    for (int i = 0; i < model.Rows(); ++i) {
        const long double code = model.NominalCode(model.Row(i));
        // The relative gain of 0.02 is tried both ways, and the upward side decides here: a code
        // above about 98.04 % of full scale passes it once multiplied by 1.02. Such a row gets NaN
        // although its downward side could still be read.
        if (code * 1.02L >= model.FullScale()) {
            ++beyond;
            EXPECT_TRUE(std::isnan(budget.Errors[0][i])) << "row " << i;
            EXPECT_TRUE(std::isnan(budget.Worst[i])) << "row " << i;
            continue;
        }
        // Both ends of the tolerance are read back as temperatures and the one with the larger
        // error stands for the row.
        const long double e = Larger(ReadBack(model, model.Row(i), code * 1.02L, code * 0.98L));
        EXPECT_NEAR(budget.Errors[0][i], e, kAgreement) << "row " << i;
        largest = std::max(largest, std::fabs(e));
    }
    // Without at least one row beyond full scale the NaN checks above would never run and the test
    // would prove nothing.
    ASSERT_GT(beyond, 0);
    EXPECT_EQ(budget.OutOfRangeRows, beyond);
    ASSERT_TRUE(budget.SourceMaxima[0]);
    EXPECT_NEAR(*budget.SourceMaxima[0], largest, kAgreement);
    // Codes fall as the temperature rises, so the unreadable rows are the first ones and the row
    // at index beyond is the coldest that can hold the worst case.
    EXPECT_GE(budget.WorstCaseAt, model.Row(beyond));
}

}  // namespace
}  // namespace quenlox

namespace quenlox {
namespace {

using namespace quenlox::testing;

TEST(ErrorBudget, RtdClassIsItsToleranceAtEachRow) {
    // A Pt100 on a current source: class A is ±(0.15 + 0.002|t|) K, in the result units.
    for (const bool fahrenheit : {false, true}) {
        TAccuracyInput chain;
        chain.Configuration.SetCharacteristic(std::make_shared<TCallendarVanDusen>(100));
        chain.Configuration.SetADCResolution(6);
        chain.Configuration.ResultTemperatureUnits =
            fahrenheit ? TTemperatureUnitsEnum::mFahrenheit : TTemperatureUnitsEnum::mCelsius;
        chain.FormulaLines = {"Nadc = Rt * 2"};
        TBudgetInput input;
        input.Chain = chain;
        // Start, step and count: nine rows at -100, -50 and so on up to 300, in the result units.
        input.Rows = {-100, 50, 9};
        TBudgetSource source = Source(TBudgetSourceKind::bsClass, "class", 1);
        source.Class = TRtdClass::rcA;
        input.Sources = {source};
        input.Lookup = [](std::int32_t) { return 0.0f; };
        const TErrorBudget budget = ComputeErrorBudget(input);
        for (int i = 0; i < 9; ++i) {
            const long double t = -100 + 50 * i;
            // The class formula takes Celsius, but the error is a difference, so it converts back
            // by 1.8 without the offset of 32. At 50 F, t is 10 C, the tolerance is 0.15 + 0.02 =
            // 0.17 K and the row must hold 0.306 F.
            const long double celsius = fahrenheit ? (t - 32) * 5 / 9 : t;
            EXPECT_NEAR(budget.Errors[0][i],
                        (0.15L + 0.002L * std::fabs(celsius)) * (fahrenheit ? 1.8L : 1), 1e-15)
                << t;
        }
    }
}

TEST(ErrorBudget, ABreakpointTableIsReadOnRowsOneDegreeApart) {
    // The lookup is the breakpoint table's own; the rows step by a degree.
    const TBetaCase c;
    const TIndependentBeta model(c);
    TCodeTemperatures truth;
    // The code falls with temperature, so 125 gives the lowest code and -40 the highest. Rounding
    // up here and down in the loop keeps only whole codes inside that range.
    truth.FirstCode = static_cast<std::int32_t>(std::ceil(model.NominalCode(125)));
    for (std::int32_t k = truth.FirstCode; k <= std::floor(model.NominalCode(-40)); ++k)
        truth.Temperatures.push_back(model.TrueTemperature(k));
    const TBreakpointTable table = ChooseBreakpoints(truth, 16).Table;
    TBudgetInput input = BetaBudgetInput(c, {Source(TBudgetSourceKind::bsOffset, "offset", 1)});
    // The end of 125.5 is not reached by a whole degree, so the rows stop at 125, which makes 166
    // of them.
    input.Rows = DegreeRowsOf(-40, 125.5L);
    input.Lookup = BreakpointTableLookup(table);
    const TErrorBudget budget = ComputeErrorBudget(input);
    ASSERT_EQ(budget.Temperatures.size(), 166u);
    const TBreakpointLookup lookup(table);
    for (int i = 0; i < 166; ++i) {
        const long double t = -40 + i;
        ASSERT_EQ(budget.Temperatures[static_cast<std::size_t>(i)], t);
        long double largest = 0;
        // A row answers for the codes between its two neighbours, and the warmer neighbour gives
        // the lower code. The row at -39 covers the codes from -38 to -40; the first and last rows
        // have one neighbour and use their own code on the other side.
        const long first = std::lrint(model.NominalCode(i < 165 ? t + 1 : t));
        const long last = std::lrint(model.NominalCode(i > 0 ? t - 1 : t));
        for (long k = first; k <= last; ++k)
            largest = std::max(largest, std::fabs(lookup.Temperature(static_cast<std::int32_t>(k)) -
                                                  model.TrueTemperature(k)));
        EXPECT_NEAR(budget.Lookup[static_cast<std::size_t>(i)], largest, kAgreement) << t;
    }
    // A start above the end makes the step -1: 10, 9 and 8 are the rows, since 7 would pass 7.5.
    EXPECT_EQ(DegreeRowsOf(10, 7.5L).Count, 3);
    EXPECT_EQ(DegreeRowsOf(10, 7.5L).Step, -1);
}

TEST(ErrorBudget, RefusesWhatItCannotRead) {
    // The squared formula has its minimum at Rt = 10000, so 9000 and 11000 both give code 1 and no
    // single temperature belongs to it. In the runaway case heating lowers Rt, which raises 1E9 /
    // Rt and heats it further.
    struct {
        const char* name;
        std::vector<std::string> lines;
        TBudgetSource source;
        const char* message;
    } const cases[] = {
        {"a code that turns",
         {"Nadc = (Rt - 10000) * (Rt - 10000) / 1E6"},
         Source(TBudgetSourceKind::bsOffset, "offset", 1),
         "The formula's code is not monotonic over the sweep range (it turns near 25), so a "
         "temperature cannot be found for each code"},
        {"self-heating without Pth",
         {"Nadc = Rt / 100"},
         Source(TBudgetSourceKind::bsSelfHeating, "self_heating", 2),
         "The tolerance dissipation needs a formula that assigns Pth, the power in watts the "
         "circuit puts into the thermistor at Rt"},
        {"a power that runs away",
         {"Nadc = Rt / 100", "Pth = 1E9 / Rt"},
         Source(TBudgetSourceKind::bsSelfHeating, "self_heating", 0.001L),
         "The self-heating does not settle at -40 C: the thermistor's power rises faster than "
         "the dissipation constant carries it away"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TBudgetInput input = BetaBudgetInput(TBetaCase{}, {c.source});
        input.Chain.FormulaLines = c.lines;
        // The replacement formulas name no parameters, so the settings of the base case are
        // dropped with its formula.
        input.Chain.ParameterSettings.clear();
        EXPECT_EQ(ErrorMessageOf([&] { ComputeErrorBudget(input); }), c.message);
    }
}

TEST(ErrorBudget, TheLimitFailsExactlyWhenTheWorstCaseExceedsIt) {
    const TErrorBudget budget = ComputeErrorBudget(
        BetaBudgetInput(TBetaCase{}, {Source(TBudgetSourceKind::bsR0, "r0", 0.01L, true),
                                      Source(TBudgetSourceKind::bsOffset, "offset", 2)}));
    ASSERT_TRUE(budget.WorstCase);
    const long double worst = *budget.WorstCase;
    EXPECT_EQ(ErrorMessageOf([&] { CheckMaxBudget(budget, worst); }), kNoError);
    // The comparison is strict: a limit equal to the worst case passes, and the next representable
    // value below it already fails.
    const std::string message =
        ErrorMessageOf([&] { CheckMaxBudget(budget, std::nextafter(worst, 0.0L)); });
    // Searching with rfind from position 0 tests for a prefix. The prefix ends before the limit's
    // own digits, which lie next to those of the worst case.
    EXPECT_EQ(
        message.rfind("The error budget is exceeded: the worst case is " + FormatGeneral(worst) +
                          " at " + FormatGeneral(budget.WorstCaseAt) + ", above the limit of ",
                      0),
        0u)
        << message;
    EXPECT_NE(message.find("the largest source there is offset ("), std::string::npos) << message;
    EXPECT_EQ(ErrorMessageOf([&] { CheckMaxBudget(budget, 0); }),
              "The budget limit must be a positive number of degrees, not 0");
}

}  // namespace
}  // namespace quenlox
