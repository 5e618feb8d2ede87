// The flow's error budget: its tolerances, their sources and the budget of the table.

#include <utility>

#include "flow/Flow.h"
#include "util/Error.h"
#include "util/Messages.h"
#include "util/RealFormat.h"

namespace quenlox {

namespace {

/// The sources of `tolerances` for the state's formula and characteristic.
TBudgetSources SourcesOf(const TToleranceSettings& tolerances, const TFlowState& state,
                         const TFormulaParameters& parameters) {
    const TCharacteristic* characteristic = state.Configuration.Characteristic().get();
    const TCharacteristicInput& input = state.Inputs.Characteristic;
    // Only the beta form states its own reference temperature. T0 is typed in the input units and
    // converted here, so 298.15 K is passed on as 25.
    std::optional<long double> betaReference;
    if (input.Form == TRepresentationForm::rfBeta)
        betaReference = CelsiusOf(input.Beta.T0.Value, input.Units);
    return ResolveBudgetSources(tolerances, parameters, SensorFamilyOf(characteristic),
                                DefaultReferenceCelsius(characteristic, betaReference),
                                state.Configuration.InputTemperatureUnits);
}

void CheckLimit(const std::optional<TProjectNumber>& limit) {
    // Written as !(Value > 0) so that NaN is refused along with zero and negative numbers;
    // infinity needs the second test. An absent limit passes.
    if (limit && (!(limit->Value > 0) || !std::isfinite(limit->Value)))
        throw Error(msg::FillFields(msg::kMaxBudgetNotPositiveFormat, {limit->Text}));
}

}  // namespace

void TQuenloxFlow::SetTolerance(const std::string& name, const std::string& text) {
    // The edit is made on a copy, and an empty text removes the setting instead of storing it.
    TToleranceSettings settings = FState.Inputs.Tolerance.Settings;
    if (text.empty())
        std::erase_if(settings, [&](const TToleranceSetting& setting) {
            return SameTolerance(setting.Name, name);
        });
    else
        quenlox::SetTolerance(settings, {name, text});
    // The result is dropped: the call is made so that settings which do not resolve raise here,
    // before the stored ones are replaced.
    SourcesOf(settings, FState, FormulaParameters());
    FState.Inputs.Tolerance.Settings = std::move(settings);
}

void TQuenloxFlow::SetMaxBudget(std::optional<long double> limit) {
    std::optional<TProjectNumber> number;
    // The limit becomes a TProjectNumber first because the refusal quotes its text. No value
    // clears the limit.
    if (limit)
        number = TProjectNumber::Of(*limit);
    CheckLimit(number);
    FState.Inputs.Tolerance.MaxBudget = number;
}

TBudgetSources TQuenloxFlow::BudgetSources() const {
    return SourcesOf(FState.Inputs.Tolerance.Settings, FState, FormulaParameters());
}

// The rows and the lookup have to describe the same table. A uniform table takes the rows of its
// own sweep; a shaped one takes rows by degree between the range's ends, and the lookup that
// matches its shape.
TBudgetInput TQuenloxFlow::BudgetInput() const {
    TBudgetSources sources = BudgetSources();
    TBudgetInput input;
    input.Chain = AccuracyInputOf(FThermistor, FormulaLines(), ParameterSettings());
    input.ReferenceCelsius = sources.ReferenceCelsius;
    input.Sources = std::move(sources.Sources);
    if (!FState.Shaped) {
        input.Rows = SweepRowsOf(Configuration, FThermistor.ResultTable.Count);
        input.Lookup = UniformTableLookup(input.Chain);
        return input;
    }
    // The sweep of a breakpoint or indexed table has no step of its own.
    input.Rows = DegreeRowsOf(Configuration.TempratureMin, Configuration.TempratureMax);
    const TShapedTable& table = FState.Shaped->Table;
    input.Lookup = table.Shape == TTableShape::tsBreakpoints
                       ? BreakpointTableLookup(table.Breakpoints)
                       : IndexedTableLookup(table.Indexed);
    return input;
}

void TQuenloxFlow::CheckBudgetLimit(const TErrorBudget& budget) const {
    if (const auto& limit = FState.Inputs.Tolerance.MaxBudget)
        CheckMaxBudget(budget, limit->Value);
}

// Covers tolerances that arrive with a whole project and so never pass through SetTolerance or
// SetMaxBudget. BudgetSources is called for its refusals only.
void TQuenloxFlow::CheckTolerances() const {
    CheckLimit(FState.Inputs.Tolerance.MaxBudget);
    BudgetSources();
}

}  // namespace quenlox
