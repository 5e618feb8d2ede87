// The inputs the flow holds, read back as a project.

#include <array>
#include <cmath>
#include <optional>
#include <utility>

#include "flow/CharacteristicInput.h"
#include "flow/Flow.h"
#include "io/Csv.h"
#include "io/Presets.h"
#include "model/CallendarVanDusen.h"
#include "util/Error.h"
#include "util/Messages.h"
#include "util/NumberEntry.h"

namespace quenlox {

namespace {

/// `now` takes the text of `applied` while its value is still the applied one.
void KeepText(TProjectNumber& now, const TProjectNumber& applied) {
    if (now.Value == applied.Value)
        now = applied;
}

/// The table or R-T table form's pairs as the data grid holds them; the data file while
/// it still holds them.
void ReadTableForm(const TCharacteristicPage& page, const TDataFileCheck& dataFileCheck,
                   char decimalSeparator, TCharacteristicInput& characteristic) {
    characteristic.Form = page.Form();
    characteristic.DataFile.clear();
    characteristic.Data.clear();
    const TDataPairs pairs = GridPairs(page.DataGrid, decimalSeparator);
    const std::string& file = page.DataFileName();
    if (!file.empty() && dataFileCheck.Holds(file, pairs, decimalSeparator)) {
        characteristic.DataFile = file;
        return;
    }
    for (const auto& [temperature, resistance] : pairs)
        characteristic.Data.push_back(
            {TProjectNumber::Of(temperature), TProjectNumber::Of(resistance)});
}

/// The RTD's A, B, C as given: the applied ones while their values stay, none while they
/// are the standard ones.
std::optional<std::array<TProjectNumber, 3>> RtdCoefficients(
    const std::array<TProjectNumber, 3>& read, const TRtdInput& applied) {
    const auto values = [](const std::array<TProjectNumber, 3>& numbers) {
        return TCallendarVanDusenCoefficients{numbers[0].Value, numbers[1].Value, numbers[2].Value};
    };
    const TCallendarVanDusenCoefficients standard = kIec60751Coefficients;
    const TCallendarVanDusenCoefficients given = values(read);
    if (given == (applied.Coefficients ? values(*applied.Coefficients) : standard))
        return applied.Coefficients;
    if (given == standard)
        return std::nullopt;
    return read;
}

/// The inputs of an input form as the coefficient grid holds them: resistances keep their
/// value in ohms (a "10K" is written 10000), the other inputs their text.
void ReadInputForm(const TCharacteristicPage& page, const TCharacteristicInput& applied,
                   TCharacteristicInput& characteristic) {
    const TStringGrid& grid = page.CoefficientsGrid;
    const TRepresentationForm form = page.Form();
    std::vector<TProjectNumber> numbers;
    for (std::size_t i = 0; i < InputNames(form).size(); ++i) {
        const int row = static_cast<int>(i) + 1;
        const std::string text = NormalizeDecimalSeparator(grid.Cell(1, row), '.');
        const bool resistance = IsResistanceInput(form, i);
        TProjectNumber number =
            resistance ? TProjectNumber::FromResistanceText(text) : TProjectNumber::FromText(text);
        if (std::isnan(number.Value))
            throw Error(msg::FormatIncorrectInput(grid.Cell(0, row)));
        numbers.push_back(resistance ? number : TProjectNumber::Parse(number.Text));
    }
    characteristic.Form = form;
    switch (form) {
        case TRepresentationForm::rfBeta:
            characteristic.Beta = {numbers[0], numbers[1], numbers[2]};
            break;
        case TRepresentationForm::rfRtd:
            characteristic.Rtd = {
                numbers[0], RtdCoefficients({numbers[1], numbers[2], numbers[3]}, applied.Rtd)};
            break;
        case TRepresentationForm::rfKty:
            characteristic.Kty = {numbers[0], numbers[1], numbers[2], numbers[3]};
            break;
        default:
            for (std::size_t i = 0; i < characteristic.Points.size(); ++i)
                characteristic.Points[i] = {numbers[2 * i], numbers[2 * i + 1]};
    }
}

void ReadCoefficients(const TCharacteristicPage& page, TCharacteristicInput& characteristic) {
    characteristic.Form = TRepresentationForm::rfAnalytical;
    const TStringGrid& grid = page.CoefficientsGrid;
    for (std::size_t i = 0; i < characteristic.Coefficients.size(); ++i) {
        const int row = static_cast<int>(i) + 1;
        try {
            characteristic.Coefficients[i] =
                TProjectNumber::Parse(NormalizeDecimalSeparator(grid.Cell(1, row), '.'));
        } catch (const Error&) {
            throw Error(msg::FormatIncorrectCoefficient(grid.Cell(0, row)));
        }
    }
}

void KeepDataTexts(std::vector<TMeasuredPoint>& now, const std::vector<TMeasuredPoint>& applied) {
    if (now.size() != applied.size())
        return;
    for (std::size_t i = 0; i < now.size(); ++i) {
        KeepText(now[i].Temperature, applied[i].Temperature);
        KeepText(now[i].Resistance, applied[i].Resistance);
    }
}

/// The characteristic as the page holds it: the inputs of its form read from the grids,
/// keeping the applied texts while the values are still the applied ones; the inputs of
/// the other forms as they were applied.
TCharacteristicInput ReadCharacteristic(const TCharacteristicPage& page,
                                        const TThermistorConfiguration& configuration,
                                        const TCharacteristicInput& applied,
                                        const TDataFileCheck& dataFileCheck,
                                        char decimalSeparator) {
    TCharacteristicInput characteristic = applied;
    characteristic.Units = configuration.InputTemperatureUnits;
    if (IsInputForm(page.Form())) {
        ReadInputForm(page, applied, characteristic);
    } else if (IsDataForm(page.Form())) {
        ReadTableForm(page, dataFileCheck, decimalSeparator, characteristic);
        KeepDataTexts(characteristic.Data, applied.Data);
    } else {
        characteristic.Type = configuration.ThermistorType;
        ReadCoefficients(page, characteristic);
        for (std::size_t i = 0; i < characteristic.Coefficients.size(); ++i)
            KeepText(characteristic.Coefficients[i], applied.Coefficients[i]);
    }
    return characteristic;
}

/// The shape and the size of its table. A size that the applied project's target error
/// chose gives that target while shape and size are unchanged; no other breakpoint or
/// indexed table has one, nor a uniform table that the target did not size.
void TakeShape(const TFlowState& state, TProject& project) {
    const TCodeInput& code = state.Inputs.Code;
    project.Code.Shape = code.Shape;
    if (code.Shape == TTableShape::tsUniform) {
        if (state.SizeOfMaxError)
            project.Sweep.MaxError.reset();
        return;
    }
    // The step of a breakpoint or indexed table's sweep is the project's, turned towards
    // the last temperature.
    if (std::fabs(project.Sweep.Step.Value) == std::fabs(state.Inputs.Sweep.Step.Value))
        project.Sweep.Step = state.Inputs.Sweep.Step;
    const bool breakpoints = code.Shape == TTableShape::tsBreakpoints;
    std::optional<int>& size = breakpoints ? project.Code.Entries : project.Code.IndexShift;
    size = breakpoints ? code.Entries : code.IndexShift;
    project.Sweep.MaxError.reset();
    if (state.SizeOfMaxError && size && *state.SizeOfMaxError == std::pair{code.Shape, *size}) {
        project.Sweep.MaxError = state.Inputs.Sweep.MaxError;
        size.reset();
    }
}

}  // namespace

TProject TQuenloxFlow::CurrentProject() const {
    const TProject& applied = FState.Inputs;
    TProject project;

    project.Characteristic = ReadCharacteristic(
        Characteristic, Configuration, applied.Characteristic, FDataFileCheck, FDecimalSeparator);

    TFormulaInput& formula = project.Formula;
    formula.Lines = FEvaluator.FormulaLines();
    formula.Preset = FormulaPreset();
    try {
        const TFormulaParameters declared = FormulaParameters();
        for (const TParameterSetting& setting : ParameterSettings())
            if (FindParameter(declared, setting.Name) >= 0)
                formula.Parameters.push_back(setting);
    } catch (const Error&) {
        // A formula whose declarations do not parse has no parameters to give values to.
    }
    try {
        if (!applied.Formula.File.empty() && LoadPresetFile(applied.Formula.File) == formula.Lines)
            formula.File = applied.Formula.File;
    } catch (const Error&) {
        // An unreadable file no longer holds the formula: the lines go inline.
    }

    project.Adc.Bits = Configuration.ADCBits();
    project.Adc.Signed = Configuration.ADCSigned();

    TSweepInput& sweep = project.Sweep;
    sweep.Min = TProjectNumber::Of(Configuration.TempratureMin);
    sweep.Max = TProjectNumber::Of(Configuration.TempratureMax);
    sweep.Step = TProjectNumber::Of(Configuration.TemperatureSteps);
    KeepText(sweep.Min, applied.Sweep.Min);
    KeepText(sweep.Max, applied.Sweep.Max);
    // The step a target error chose is still that target's while it is unchanged.
    if (sweep.Step.Value == FState.StepOfMaxError.value_or(applied.Sweep.Step.Value)) {
        sweep.Step = applied.Sweep.Step;
        sweep.MaxError = applied.Sweep.MaxError;
    }
    if (applied.Sweep.Units ||
        Configuration.ResultTemperatureUnits != Configuration.InputTemperatureUnits)
        sweep.Units = Configuration.ResultTemperatureUnits;

    project.Code.Identifier = Configuration.Identifier;
    project.Code.PartNumber = Configuration.PartNumber;
    project.Code.Out = FState.Inputs.Code.Out;
    project.Code.Templates = FState.Inputs.Code.Templates;
    project.Code.Asm = FState.Inputs.Code.Asm;
    project.Code.LineEnds = FState.Inputs.Code.LineEnds;
    project.Code.Outputs = FState.Inputs.Code.Outputs;
    TakeShape(FState, project);
    project.Tolerance = FState.Inputs.Tolerance;
    return project;
}

void TQuenloxFlow::MarkInputsSaved() {
    try {
        FSavedInputs = CurrentProject();
    } catch (const Error&) {
        FSavedInputs.reset();
    }
}

bool TQuenloxFlow::InputsModified() const {
    if (!FSavedInputs)
        return true;
    try {
        TProject now = CurrentProject();
        if (!FState.BaseFileNameChosen)
            now.Code.Out = FSavedInputs->Code.Out;
        return now != *FSavedInputs;
    } catch (const Error&) {
        return true;
    }
}

}  // namespace quenlox
