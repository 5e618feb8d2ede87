// The flow's formula: its lines, the file or circuit preset it came from, whether it
// changed, and the values of its parameters.

#include <utility>

#include "flow/Flow.h"
#include "io/Presets.h"
#include "script/Names.h"
#include "util/NumberEntry.h"

namespace quenlox {

// The state takes its lines from the evaluator after the call, not from the argument, which has
// been moved away by then. FormulaModified and FormulaPreset also compare the evaluator's lines,
// so both copies must come from the same place.
void TQuenloxFlow::SetFormulaLines(std::vector<std::string> lines) {
    FEvaluator.SetFormulaLines(std::move(lines));
    FState.Inputs.Formula.Lines = FEvaluator.FormulaLines();
}

void TQuenloxFlow::SetFormulaText(std::string_view text) {
    FEvaluator.SetFormulaText(text);
    FState.Inputs.Formula.Lines = FEvaluator.FormulaLines();
}

// Puts a whole new formula in place. The baseline is taken after the lines are set, so
// FormulaModified is false right afterwards. File and preset names are cleared here, so a caller
// that has one must store it after this call, as LoadPreset and PickCircuitPreset do.
void TQuenloxFlow::StartFormula(std::vector<std::string> lines, TFormulaOrigin origin) {
    SetFormulaLines(std::move(lines));
    FEvaluator.SetFormulaOrigin(std::move(origin));
    TFormulaInput& formula = FState.Inputs.Formula;
    FState.FormulaBaseline = formula.Lines;
    formula.File.clear();
    formula.Preset.clear();
    FState.PresetLines.clear();
    formula.Parameters.clear();
    SendParameterSettings();
}

void TQuenloxFlow::NewPreset() {
    StartFormula(kStartFormulaLines);
}

void TQuenloxFlow::LoadPreset(const std::string& path) {
    StartFormula(LoadPresetFile(path), {path, 1, 1});
    FState.Inputs.Formula.File = path;
}

// The baseline moves only once the file is written: if writing throws, the formula still counts as
// modified.
void TQuenloxFlow::SaveAsPreset(const std::string& path) {
    SavePresetFile(path, FEvaluator.FormulaLines());
    FState.FormulaBaseline = FEvaluator.FormulaLines();
}

void TQuenloxFlow::PickCircuitPreset(const TCircuitPreset& preset) {
    StartFormula(preset.Lines, {preset.Path, 1, 1});
    FState.Inputs.Formula.Preset = preset.Name;
    FState.PresetLines = preset.Lines;
}

// The name holds only while the lines equal those of the preset. An edit hides it without erasing
// it, so undoing the edit by hand brings it back.
std::string TQuenloxFlow::FormulaPreset() const {
    const std::string& preset = FState.Inputs.Formula.Preset;
    if (preset.empty() || FEvaluator.FormulaLines() != FState.PresetLines)
        return {};
    return preset;
}

bool TQuenloxFlow::FormulaModified() const {
    return FEvaluator.FormulaLines() != FState.FormulaBaseline;
}

TFormulaParameters TQuenloxFlow::FormulaParameters() const {
    try {
        return ParseFormulaParameters(FEvaluator.FormulaLines());
    } catch (const Error& error) {
        RaiseAtOrigin(error, FEvaluator.FormulaOrigin());
    }
}

// Parsing the declarations and converting the text both come before the settings are touched, so
// an exception from either leaves the earlier values in force.
void TQuenloxFlow::SetParameterValue(const std::string& name, const std::string& text) {
    const TFormulaParameters declared = FormulaParameters();
    const int index = FindParameter(declared, name);
    // A name the formula doesn't declare is still accepted, with an empty unit.
    const std::string unit = index >= 0 ? declared[static_cast<std::size_t>(index)].Unit : "";
    TParameterSetting setting{name, NormalizeDecimalSeparator(text, '.'),
                              ParameterValueOf(name, unit, text, FDecimalSeparator)};
    TParameterSettings& settings = FState.Inputs.Formula.Parameters;
    bool replaced = false;
    // The setting is copied here rather than moved, because the loop goes on through the rest of
    // the list. Setting the same name twice therefore replaces the value instead of adding a
    // second entry.
    for (TParameterSetting& earlier : settings)
        if (script::SameName(earlier.Name, name)) {
            earlier = setting;
            replaced = true;
        }
    if (!replaced)
        settings.push_back(std::move(setting));
    SendParameterSettings();
}

void TQuenloxFlow::SendParameterSettings() {
    FEvaluator.SetParameterSettings(FState.Inputs.Formula.Parameters);
}

}  // namespace quenlox
