#include "budget/ErrorBudget.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "BudgetTestSupport.h"
#include "ErrorMessage.h"
#include "model/CallendarVanDusen.h"
#include "util/RealFormat.h"

namespace quenlox {
namespace {

using namespace quenlox::testing;

/// Agreement asked of the budget with the independent computation, in degrees.
constexpr long double kAgreement = 1e-7L;

/// e_s(T) of the independent model: the limit with the larger magnitude.
using TIndependentLimits =
    std::function<std::pair<long double, long double>(const TIndependentBeta&, long double t)>;

struct TSourceCase {
    const char* Name;
    TBudgetSource Source;
    TIndependentLimits Limits;
};

long double Larger(std::pair<long double, long double> limits) {
    return std::fabs(limits.first) >= std::fabs(limits.second) ? limits.first : limits.second;
}

/// The read-back errors of two codes at t.
std::pair<long double, long double> ReadBack(const TIndependentBeta& model, long double t,
                                             long double plus, long double minus) {
    return {model.TrueTemperature(plus) - t, model.TrueTemperature(minus) - t};
}

std::vector<TSourceCase> SourceCases() {
    const long double p = 0.01L;
    return {
        {"r0", Source(TBudgetSourceKind::bsR0, "r0", p, true),
         [p](const TIndependentBeta& m, long double t) {
             const long double R = m.Resistance(m.Celsius(t));
             return ReadBack(m, t, m.Code(R * (1 + p), 4700), m.Code(R * (1 - p), 4700));
         }},
        {"b", Source(TBudgetSourceKind::bsB, "b", p, true),
         [p](const TIndependentBeta& m, long double t) {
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
             const long double rise = m.SelfHeating(t, 1.5L, 3.3L);
             return std::make_pair(rise, rise);
         }},
    };
}

void ExpectAgrees(const TErrorBudget& budget, const TBetaCase& c,
                  const std::vector<TSourceCase>& cases) {
    const TIndependentBeta model(c);
    const std::vector<long> table = model.Table();
    ASSERT_EQ(budget.Temperatures.size(), static_cast<std::size_t>(model.Rows()));
    ASSERT_EQ(budget.Sources.size(), cases.size());
    std::vector<long double> maxima(cases.size(), 0);
    long double worstCase = -1, worstAt = 0, rssMax = -1, rssAt = 0, qMax = 0, lookupMax = 0;
    for (int i = 0; i < model.Rows(); ++i) {
        const long double t = model.Row(i);
        SCOPED_TRACE("row " + std::to_string(i));
        long double sum = 0, squares = 0;
        for (std::size_t s = 0; s < cases.size(); ++s) {
            const long double e = Larger(cases[s].Limits(model, t));
            EXPECT_NEAR(budget.Errors[s][i], e, kAgreement) << cases[s].Name;
            maxima[s] = std::max(maxima[s], std::fabs(e));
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
    EXPECT_EQ(budget.OutOfRangeRows, 0);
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
    c.TMin = -40;
    c.TMax = 257;
    c.Step = 3;
    const std::vector<TSourceCase> cases = SourceCases();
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
        if (code * 1.02L >= model.FullScale()) {
            ++beyond;
            EXPECT_TRUE(std::isnan(budget.Errors[0][i])) << "row " << i;
            EXPECT_TRUE(std::isnan(budget.Worst[i])) << "row " << i;
            continue;
        }
        const long double e = Larger(ReadBack(model, model.Row(i), code * 1.02L, code * 0.98L));
        EXPECT_NEAR(budget.Errors[0][i], e, kAgreement) << "row " << i;
        largest = std::max(largest, std::fabs(e));
    }
    ASSERT_GT(beyond, 0);
    EXPECT_EQ(budget.OutOfRangeRows, beyond);
    ASSERT_TRUE(budget.SourceMaxima[0]);
    EXPECT_NEAR(*budget.SourceMaxima[0], largest, kAgreement);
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
        input.Rows = {-100, 50, 9};
        TBudgetSource source = Source(TBudgetSourceKind::bsClass, "class", 1);
        source.Class = TRtdClass::rcA;
        input.Sources = {source};
        input.Lookup = [](std::int32_t) { return 0.0f; };
        const TErrorBudget budget = ComputeErrorBudget(input);
        for (int i = 0; i < 9; ++i) {
            const long double t = -100 + 50 * i;
            const long double celsius = fahrenheit ? (t - 32) * 5 / 9 : t;
            EXPECT_NEAR(budget.Errors[0][i],
                        (0.15L + 0.002L * std::fabs(celsius)) * (fahrenheit ? 1.8L : 1), 1e-15)
                << t;
        }
    }
}

TEST(ErrorBudget, RefusesWhatItCannotRead) {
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
    const std::string message =
        ErrorMessageOf([&] { CheckMaxBudget(budget, std::nextafter(worst, 0.0L)); });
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
