/*
 * Rates each standard value of a formula parameter by running it through a flow of its own and
 * keeps the best one. ChooseStandardValue resolves the name and the present value, then for each
 * candidate has WithParameterValue make a changed copy of the project and ScoreOf turn its sweep
 * into a TScore. The trials share no state, so a failed one leaves nothing behind for the next.
 */
#include "flow/ChooseValue.h"

#include <cmath>
#include <limits>
#include <utility>

#include "flow/Flow.h"
#include "formula/FormulaParameters.h"
#include "script/Names.h"
#include "util/Error.h"
#include "util/Messages.h"
#include "util/RealFormat.h"
#include "util/StopToken.h"

namespace quenlox {

namespace {

constexpr std::string_view kParameterPrefix = "param_";

/// The declared parameter `name` names ("param_" before it allowed); raises the unknown
/// parameter's message.
const TFormulaParameter& NamedParameter(const TFormulaParameters& parameters,
                                        std::string_view name) {
    int index = FindParameter(parameters, name);
    // The full name is tried first, so a parameter itself declared with the prefix wins; the size
    // test keeps a bare "param_" from becoming an empty name.
    if (index < 0 && name.size() > kParameterPrefix.size() &&
        script::SameName(name.substr(0, kParameterPrefix.size()), kParameterPrefix))
        index = FindParameter(parameters, name.substr(kParameterPrefix.size()));
    if (index < 0) {
        TParameterSettings unknown = {{std::string(name), "0", 0}};
        ResolveParameterSettings(parameters, unknown);
    }
    // The result refers into `parameters`, so the caller must keep that list alive while using it.
    return parameters[static_cast<std::size_t>(index)];
}

/// How well a candidate's table reads: rows out of range first, then the figure; smaller
/// is better.
struct TScore {
    int OutOfRange = 0;
    long double Figure = std::numeric_limits<long double>::infinity();
    // Fewer rows out of range beat any figure: 0 rows with 0.9 goes before 1 row with 0.2. A
    // figure left at infinity loses to a finite one with equal rows.
    bool operator<(const TScore& other) const {
        return OutOfRange != other.OutOfRange ? OutOfRange < other.OutOfRange
                                              : Figure < other.Figure;
    }
};

TScore ScoreOf(const TProject& candidate) {
    TQuenloxFlow flow;
    TApplyOptions options;
    options.Through = TApplyStage::asSweep;
    flow.ApplyProject(candidate, options);
    const TErrorBudget budget = flow.ComputeBudget();
    TScore score;
    if (candidate.Tolerance.Asked()) {
        score.OutOfRange = budget.OutOfRangeRows;
        if (budget.WorstCase)
            score.Figure = *budget.WorstCase;
    } else if (budget.QuantisationMax) {
        score.Figure = 2 * *budget.QuantisationMax;
    }
    return score;
}

}  // namespace

TProject WithParameterValue(TProject project, const std::string& name, long double value) {
    const TFormulaParameters parameters = ParseFormulaParameters(project.Formula.Lines);
    const TFormulaParameter& parameter = NamedParameter(parameters, name);
    TParameterSettings& settings = project.Formula.Parameters;
    // The old setting goes first, whatever case its name was written in, so the parameter ends up
    // with exactly one.
    std::erase_if(settings, [&](const TParameterSetting& setting) {
        return script::SameName(setting.Name, parameter.Name);
    });
    settings.push_back({parameter.Name, FormatSignificant(value, 17), value});
    return project;
}

long double ChooseStandardValue(const TProject& project, const TValueChoice& choice) {
    const TFormulaParameters parameters = ParseFormulaParameters(project.Formula.Lines);
    const TFormulaParameter& parameter = NamedParameter(parameters, choice.Name);
    const long double value =
        ParameterValues(parameters, project.Formula.Parameters)[static_cast<std::size_t>(
            FindParameter(parameters, parameter.Name))];
    // Written as a negation so that NaN, which fails every comparison, is refused too.
    if (!(value > 0) || !std::isfinite(value))
        throw Error(
            msg::FillFields(msg::kChooseNotPositiveFormat, {choice.Name, FormatGeneral(value)}));
    std::optional<std::pair<TScore, long double>> best;
    std::string failure;
    for (const long double candidate : StandardValuesAround(choice.Series, value)) {
        TScore score;
        try {
            score = ScoreOf(WithParameterValue(project, parameter.Name, candidate));
        } catch (const Error& error) {
            // A stop request or the time limit ends the choice; any other failure passes the
            // value over.
            CheckStop();
            failure = error.message();
            continue;
        }
        // The strict comparison keeps the earlier candidate when scores are equal.
        if (!best || score < best->first)
            best = std::make_pair(score, candidate);
    }
    // Nothing was scored, so `failure` holds the last candidate's message, or is empty if there
    // were no candidates.
    if (!best)
        throw Error(msg::FillFields(
            msg::kChooseNoValueFormat,
            {choice.Name, StandardSeriesName(choice.Series), FormatGeneral(value), failure}));
    return best->second;
}

}  // namespace quenlox
