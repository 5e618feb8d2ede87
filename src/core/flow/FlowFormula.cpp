// The flow's formula beyond its text: the circuit preset it came from, whether it changed,
// and the values of its parameters.

#include <utility>

#include "flow/Flow.h"
#include "script/Names.h"
#include "util/NumberEntry.h"

namespace quenlox {

// Clears what belonged to the previous formula: file, preset and parameter settings. The baseline
// is read back from the evaluator because `lines` has already been moved from.
void TQuenloxFlow::StartFormula(std::vector<std::string> lines) {
    FEvaluator.SetFormulaLines(std::move(lines));
    FFormulaBaseline = FEvaluator.FormulaLines();
    FFormulaFile.clear();
    FFormulaPreset.clear();
    FFormulaPresetLines.clear();
    FParameterSettings.clear();
    SendParameterSettings();
}

// StartFormula empties the preset name and lines, so both are stored after it; stored earlier,
// they would be lost.
void TQuenloxFlow::PickCircuitPreset(const TCircuitPreset& preset) {
    StartFormula(preset.Lines);
    FFormulaPreset = preset.Name;
    FFormulaPresetLines = preset.Lines;
}

// The stored name is hidden, not cleared, when the lines differ, so typing the preset's exact text
// again brings it back.
std::string TQuenloxFlow::FormulaPreset() const {
    if (FFormulaPreset.empty() || FEvaluator.FormulaLines() != FFormulaPresetLines)
        return {};
    return FFormulaPreset;
}

bool TQuenloxFlow::FormulaModified() const {
    return FEvaluator.FormulaLines() != FFormulaBaseline;
}

TFormulaParameters TQuenloxFlow::FormulaParameters() const {
    return ParseFormulaParameters(FEvaluator.FormulaLines());
}

void TQuenloxFlow::SetParameterValue(const std::string& name, const std::string& text) {
    TParameterSetting setting{name, NormalizeDecimalSeparator(text, '.'),
                              ParameterValueOf(text, FDecimalSeparator)};
    bool replaced = false;
    // A name already set is overwritten in place and keeps its position; a new one goes to the
    // end.
    for (TParameterSetting& earlier : FParameterSettings)
        if (script::SameName(earlier.Name, name)) {
            earlier = setting;
            replaced = true;
        }
    if (!replaced)
        FParameterSettings.push_back(std::move(setting));
    // The evaluator has its own list, so it is sent again after the change.
    SendParameterSettings();
}

void TQuenloxFlow::SendParameterSettings() {
    FEvaluator.SetParameterSettings(FParameterSettings);
}

}  // namespace quenlox
