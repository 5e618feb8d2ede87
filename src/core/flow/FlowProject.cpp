// The flow's domain face: every input at once, in and out, as a TProject.

#include <algorithm>
#include <cmath>
#include <utility>

#include "accuracy/AccuracyReport.h"
#include "flow/Flow.h"
#include "io/Csv.h"
#include "io/Presets.h"
#include "util/Error.h"
#include "util/Messages.h"
#include "util/NumberEntry.h"

namespace quenlox {

namespace {

// One column for the temperature and one for the resistance, the layout ApplyTableData also writes
// into the data grid.
constexpr int kDataGridColumns = 2;

using TPairs = std::vector<std::pair<double, double>>;

// The index goes to the units' click and change handlers, which take a selector item and not the
// enum value.
int ItemIndex(TTemperatureUnitsEnum units) {
    return units == TTemperatureUnitsEnum::mFahrenheit ? 1 : 0;
}

/// The pairs of a data grid as page 1 reads them (sorted, blank rows skipped).
TPairs GridPairs(TStringGrid grid, char decimalSeparator) {
    TTableData table(0);
    ReadMeasuredDataGrid(grid, table, decimalSeparator);
    TPairs pairs;
    for (int i = 0; i < table.Count; ++i)
        pairs.emplace_back(table.GetTemperature(i), table.GetValue(i));
    return pairs;
}

/// The pairs of a measured-data file; nothing when it cannot be read.
std::optional<TPairs> FilePairs(const std::string& path, char decimalSeparator) {
    // The file goes through the same GridPairs as the page's grid, so the two results can be
    // compared pair by pair. Exceptions other than Error pass through to the caller.
    try {
        return GridPairs(LoadCsvFile(path, kDataGridColumns), decimalSeparator);
    } catch (const Error&) {
        return std::nullopt;
    }
}

/// `now` takes the texts of `applied` where its value is still the one the apply left.
void KeepTexts(TProjectNumber& now, const TProjectNumber& state, const TProjectNumber& applied) {
    // The value is compared with the one read back right after the apply, not with the one in the
    // project, because reading back may not return exactly the number that was written. If the
    // project said "10K" and both read-backs give 10000, the "10K" returns; after an edit to 12000
    // the new number stays.
    if (now.Value == state.Value)
        now = applied;
}

// Names the project field and both inclusive limits in the message.
void RaiseBitsOutOfRange() {
    throw Error(
        msg::FillFields(msg::kProjectOutOfRangeFormat,
                        {"adc.bits", std::to_string(kMinAdcBits), std::to_string(kMaxAdcBits)}));
}

}  // namespace

void TQuenloxFlow::SetMessageHandler(std::function<void(const std::string&)> handler) {
    FMessageHandler = std::move(handler);
    // The evaluator gets the stored member because the parameter has been moved from. The flow
    // keeps its own copy so that ApplyProject can pass the handler on to the flow it builds.
    FEvaluator.SetMessageHandler(FMessageHandler);
}

// Runs the whole project in a separate flow and takes over its state only once RunProject has
// returned. An Error thrown on the way therefore leaves this flow's inputs and results as they
// were.
void TQuenloxFlow::ApplyProject(const TProject& project, const TApplyOptions& options) {
    TQuenloxFlow next(FTemplateFolder, FDecimalSeparator);
    if (FMessageHandler)
        next.SetMessageHandler(FMessageHandler);
    next.RunProject(project, options);
    TakeStateOf(next);
    FAppliedProject = project;
    // CurrentProject reads both members, so the order matters. The applied project must already be
    // the new one for its choice of units to count, and the old state must be gone, or the
    // snapshot would be matched against the values of the previous apply.
    FAppliedState.reset();
    try {
        FAppliedState = CurrentProject();
    } catch (const Error&) {
        // The pages hold only what the apply just read; without a state the texts are
        // simply not kept.
    }
}

// Replays the project through the page handlers in page order: characteristic, sweep, ADC,
// formula, range check, then the sweep or the code. Through decides after which stage it returns.
void TQuenloxFlow::RunProject(const TProject& project, const TApplyOptions& options) {
    FProjectTemplateFolder = project.Code.Templates;
    ApplyCharacteristic(project.Characteristic);
    if (options.Through == TApplyStage::asCharacteristic)
        return;
    WizardEnterParametersPagePage(project.Code.PartNumber);
    EditTempResChange(project.Sweep.Min.Text);
    EditTempMaxChange(project.Sweep.Max.Text);
    EditTempStepChange(project.Sweep.Step.Text);
    // Without units in the project, the result units stay as the earlier steps left them.
    if (project.Sweep.Units)
        ComboBoxResultTemperatureUnitsChange(ItemIndex(*project.Sweep.Units));
    // Tested before the bits are turned into a resolution index, so the configuration receives
    // only counts from kMinAdcBits to kMaxAdcBits.
    if (project.Adc.Bits < kMinAdcBits || project.Adc.Bits > kMaxAdcBits)
        RaiseBitsOutOfRange();
    Configuration.SetADCResolution(AdcResolutionIndex(project.Adc.Bits));
    Configuration.ADCType = project.Adc.Signed ? 1 : 0;
    ApplyFormula(project.Formula);
    Configuration.Identifier = project.Code.Identifier;
    // The range depends on the characteristic, sweep ends, ADC and formula, so the check has to
    // follow all of them.
    CheckRangeExecute();
    if (options.RangeChecked)
        options.RangeChecked(FRangeLabels);
    if (project.Sweep.MaxError) {
        // A target error overrides the step set above. The choice needs the applied formula and
        // its parameter values, so it cannot move ahead of ApplyFormula.
        Configuration.TemperatureSteps =
            ChooseStepForTargetError(
                AccuracyInputOf(FThermistor, FormulaLines(), FParameterSettings),
                project.Sweep.MaxError->Value)
                .Step;
        if (options.StepChosen)
            options.StepChosen(Configuration.TemperatureSteps);
    }
    // Stops after the results table: the base name is not set and no code is generated.
    if (options.Through == TApplyStage::asSweep) {
        RunSweep(options.Progress);
        return;
    }
    FBaseFileName = project.Code.Out;
    RunCodeTableGeneration(options.Progress);
}

// A formula file takes precedence, and inline lines and a preset name are used only without one.
// The parameters come last because they are checked against the declarations of the formula just
// started.
void TQuenloxFlow::ApplyFormula(const TFormulaInput& formula) {
    if (!formula.File.empty()) {
        LoadPreset(formula.File);
    } else {
        StartFormula(formula.Lines);
        if (!formula.Preset.empty()) {
            // The lines are stored with the preset's name as a record of what the formula was when
            // the preset was applied.
            FFormulaPreset = formula.Preset;
            FFormulaPresetLines = formula.Lines;
        }
    }
    // The check precedes the assignment, so settings it rejects with an Error are neither stored
    // nor sent.
    CheckParameterSettings(FormulaParameters(), formula.Parameters);
    FParameterSettings = formula.Parameters;
    SendParameterSettings();
}

// Beta and three-point inputs go through ApplyInputForm and measured data through ApplyTableData,
// which fits the coefficients. What remains is the analytical form, whose coefficients are entered
// directly.
void TQuenloxFlow::ApplyCharacteristic(const TCharacteristicInput& characteristic) {
    if (characteristic.Form == TCharacteristicForm::cfBeta ||
        characteristic.Form == TCharacteristicForm::cfPoints) {
        ApplyInputForm(characteristic);
        return;
    }
    if (characteristic.Form == TCharacteristicForm::cfTable) {
        Characteristic.RadioGroupFunctionFormClick(1);
        Characteristic.RadioGroupTemperatureUnitsClick(ItemIndex(characteristic.Units));
        ApplyTableData(characteristic);
        return;
    }
    Characteristic.RadioGroupFunctionFormClick(0);
    // Column 0 holds the row's label and row 0 is not an input row, so coefficient 0 goes to
    // column 1 of row 1. ReadCharacteristicInto relies on the same layout.
    for (std::size_t i = 0; i < characteristic.Coefficients.size(); ++i)
        Characteristic.CoefficientsGrid.SetCell(1, static_cast<int>(i) + 1,
                                                characteristic.Coefficients[i].Text);
    // The cells are all filled before the edit handler and Next run, so the page reads one
    // complete set and not a mix of old and new coefficients.
    Characteristic.CoefficientsGridEditChange();
    Characteristic.NextPressed();
    Characteristic.ThermistorTypeRadioClick(characteristic.Type == TThermistorType::ttPTC ? 1 : 0);
    Characteristic.RadioGroupTemperatureUnitsClick(ItemIndex(characteristic.Units));
}

void TQuenloxFlow::ApplyInputForm(const TCharacteristicInput& characteristic) {
    // The temperatures are read in the units: those come first.
    Characteristic.RadioGroupTemperatureUnitsClick(ItemIndex(characteristic.Units));
    // The cells are listed in row order from row 1: R0, T0, B for beta, and temperature then
    // resistance for each point. The second point thus fills rows 3 and 4, where ReadInputFormInto
    // looks for it.
    std::vector<std::string> cells;
    if (characteristic.Form == TCharacteristicForm::cfBeta) {
        Characteristic.SelectInputForm(TFunctionForm::ffBeta);
        cells = {characteristic.Beta.R0.Text, characteristic.Beta.T0.Text,
                 characteristic.Beta.B.Text};
    } else {
        Characteristic.SelectInputForm(TFunctionForm::ffPoints);
        for (const TMeasuredPoint& point : characteristic.Points) {
            cells.push_back(point.Temperature.Text);
            cells.push_back(point.Resistance.Text);
        }
    }
    for (std::size_t i = 0; i < cells.size(); ++i)
        Characteristic.CoefficientsGrid.SetCell(1, static_cast<int>(i) + 1, cells[i]);
    Characteristic.CoefficientsGridEditChange();
    Characteristic.NextPressed();
}

// Loads the pairs from a file or from the project itself, then fits the coefficients to them. It
// throws on fewer than three pairs or a failed fit, so the coefficients are shown only after a
// successful one.
void TQuenloxFlow::ApplyTableData(const TCharacteristicInput& characteristic) {
    if (!characteristic.DataFile.empty()) {
        Characteristic.LoadCSV(characteristic.DataFile);
        if (FMeasuredData.Count < 3)
            throw Error(std::string(msg::kNotEnoughData));
    } else {
        TStringGrid& grid = Characteristic.DataGrid;
        // The grid only grows. The extra row is row 0, which holds no data: 20 pairs need 21 rows.
        grid.SetRowCount(
            std::max(grid.RowCount(), static_cast<int>(characteristic.Data.size()) + 1));
        for (std::size_t i = 0; i < characteristic.Data.size(); ++i) {
            const int row = static_cast<int>(i) + 1;
            grid.SetCell(0, row, characteristic.Data[i].Temperature.Text);
            grid.SetCell(1, row, characteristic.Data[i].Resistance.Text);
        }
        Characteristic.DataGridEditChange();
    }
    Characteristic.NextPressed();
    // For inline data this is the first count check, made once Next has been pressed. For a file
    // it repeats the one above.
    if (FMeasuredData.Count < 3)
        throw Error(std::string(msg::kNotEnoughData));
    if (!FThermistor.FitCoefficients())
        throw Error(std::string(msg::kParametersBadCalculated));
    Characteristic.ShowCoefficients();
}

// Takes the result of a finished run. Many members are moved, so the other flow must not be used
// afterwards. The template folder, decimal separator and message handler are left out because
// ApplyProject built the other flow with this one's. A new member that a run changes has to be
// added here, or ApplyProject loses it.
void TQuenloxFlow::TakeStateOf(TQuenloxFlow& other) {
    Configuration = other.Configuration;
    FMeasuredData = other.FMeasuredData;
    FEvaluator.SetFormulaLines(other.FEvaluator.FormulaLines());
    FFormulaPreset = std::move(other.FFormulaPreset);
    FFormulaPresetLines = std::move(other.FFormulaPresetLines);
    FFormulaBaseline = std::move(other.FFormulaBaseline);
    FParameterSettings = std::move(other.FParameterSettings);
    // The evaluator stays this flow's own and was given only the lines, so the settings are sent
    // again, after they have been taken over.
    SendParameterSettings();
    FThermistor.FittedCoefficients = std::move(other.FThermistor.FittedCoefficients);
    FThermistor.TwoTermCoefficients = std::move(other.FThermistor.TwoTermCoefficients);
    FThermistor.CodeMin = other.FThermistor.CodeMin;
    FThermistor.CodeMax = other.FThermistor.CodeMax;
    FThermistor.ResultTable = std::move(other.FThermistor.ResultTable);
    Characteristic.CopyStateFrom(other.Characteristic);
    FProjectTemplateFolder = std::move(other.FProjectTemplateFolder);
    FFormulaFile = std::move(other.FFormulaFile);
    FBaseFileName = std::move(other.FBaseFileName);
    FRangeLabels = std::move(other.FRangeLabels);
    FTexts = std::move(other.FTexts);
    FResults = std::move(other.FResults);
}

// Builds a project from the values in effect, then puts back the texts of the last applied project
// where its values still hold. Throws an Error when a coefficient or input cell does not hold a
// number.
TProject TQuenloxFlow::CurrentProject() const {
    TProject project;
    ReadCharacteristicInto(project.Characteristic);
    ReadFormulaInto(project.Formula);
    project.Adc.Bits = Configuration.ADCBits();
    project.Adc.Signed = Configuration.ADCSigned();
    project.Sweep.Min = TProjectNumber::Of(Configuration.TempratureMin);
    project.Sweep.Max = TProjectNumber::Of(Configuration.TempratureMax);
    project.Sweep.Step = TProjectNumber::Of(Configuration.TemperatureSteps);
    const bool unitsChosen = FAppliedProject && FAppliedProject->Sweep.Units;
    // Units that merely follow the input units are left out unless the applied project stated
    // them. Celsius in and Fahrenheit out is written; Celsius for both is not.
    if (unitsChosen || Configuration.ResultTemperatureUnits != Configuration.InputTemperatureUnits)
        project.Sweep.Units = Configuration.ResultTemperatureUnits;
    project.Code.Identifier = Configuration.Identifier;
    project.Code.PartNumber = Configuration.PartNumber;
    project.Code.Out = FBaseFileName;
    project.Code.Templates = FProjectTemplateFolder;

    // The applied project supplies the texts and the state the values to compare with. If the
    // snapshot failed, the numbers keep their plain form.
    if (FAppliedProject && FAppliedState) {
        const TProject& applied = *FAppliedProject;
        const TProject& state = *FAppliedState;
        for (std::size_t i = 0; i < project.Characteristic.Coefficients.size(); ++i)
            KeepTexts(project.Characteristic.Coefficients[i], state.Characteristic.Coefficients[i],
                      applied.Characteristic.Coefficients[i]);
        std::vector<TMeasuredPoint>& data = project.Characteristic.Data;
        // Pairs are matched by position, so one added or removed row means that no text is kept
        // for the table.
        if (data.size() == state.Characteristic.Data.size() &&
            data.size() == applied.Characteristic.Data.size())
            for (std::size_t i = 0; i < data.size(); ++i) {
                KeepTexts(data[i].Temperature, state.Characteristic.Data[i].Temperature,
                          applied.Characteristic.Data[i].Temperature);
                KeepTexts(data[i].Resistance, state.Characteristic.Data[i].Resistance,
                          applied.Characteristic.Data[i].Resistance);
            }
        KeepTexts(project.Sweep.Min, state.Sweep.Min, applied.Sweep.Min);
        KeepTexts(project.Sweep.Max, state.Sweep.Max, applied.Sweep.Max);
        // The step a target error chose is still that target's while it is unchanged.
        if (project.Sweep.Step.Value == state.Sweep.Step.Value)
            project.Sweep.MaxError = applied.Sweep.MaxError;
        // This comes after the target error's comparison because it can change the step's value.
        // If a project gives step 1 and its target chose 2, an unchanged 2 reads back as step 1
        // with the target, which chooses again on the next apply.
        KeepTexts(project.Sweep.Step, state.Sweep.Step, applied.Sweep.Step);
    }
    return project;
}

void TQuenloxFlow::ReadCharacteristicInto(TCharacteristicInput& characteristic) const {
    characteristic.Units = Configuration.InputTemperatureUnits;
    const TFunctionForm form = Characteristic.Form();
    if (form == TFunctionForm::ffBeta || form == TFunctionForm::ffPoints) {
        ReadInputFormInto(characteristic);
        return;
    }
    if (Configuration.RepresentationForm() == TRepresentationForm::rfTable) {
        characteristic.Form = TCharacteristicForm::cfTable;
        const TPairs pairs = GridPairs(Characteristic.DataGrid, FDecimalSeparator);
        const std::string& file = Characteristic.DataFileName();
        // The file is named only while it still yields exactly the grid's pairs; otherwise they
        // are written inline. An unreadable file gives nullopt, which equals no list, not even an
        // empty one.
        if (!file.empty() && FilePairs(file, FDecimalSeparator) == pairs) {
            characteristic.DataFile = file;
            return;
        }
        for (const auto& [temperature, resistance] : pairs)
            characteristic.Data.push_back(
                {TProjectNumber::Of(temperature), TProjectNumber::Of(resistance)});
        return;
    }
    characteristic.Form = TCharacteristicForm::cfAnalytical;
    characteristic.Type = Configuration.ThermistorType;
    const TStringGrid& grid = Characteristic.CoefficientsGrid;
    for (std::size_t i = 0; i < characteristic.Coefficients.size(); ++i) {
        const int row = static_cast<int>(i) + 1;
        try {
            characteristic.Coefficients[i] =
                TProjectNumber::Parse(NormalizeDecimalSeparator(grid.Cell(1, row), '.'));
        } catch (const Error&) {
            // Replaces the parser's error with one that carries the row's label from column 0.
            throw Error(msg::FormatIncorrectCoefficient(grid.Cell(0, row)));
        }
    }
}

void TQuenloxFlow::ReadInputFormInto(TCharacteristicInput& characteristic) const {
    const TStringGrid& grid = Characteristic.CoefficientsGrid;
    // Resistances keep their value in ohms (a "10K" is written 10000), temperatures and B
    // their text.
    const auto cell = [&](int row, bool resistance) {
        const std::string text = NormalizeDecimalSeparator(grid.Cell(1, row), '.');
        TProjectNumber number =
            resistance ? TProjectNumber::FromResistanceText(text) : TProjectNumber::FromText(text);
        // Both readers report unusable text as NaN. Testing for it before Parse lets the message
        // name the row.
        if (std::isnan(number.Value))
            throw Error(msg::FormatIncorrectInput(grid.Cell(0, row)));
        if (!resistance)
            number = TProjectNumber::Parse(number.Text);
        return number;
    };
    if (Characteristic.Form() == TFunctionForm::ffBeta) {
        characteristic.Form = TCharacteristicForm::cfBeta;
        characteristic.Beta = {cell(1, true), cell(2, false), cell(3, false)};
        return;
    }
    characteristic.Form = TCharacteristicForm::cfPoints;
    // Point i occupies rows 2i+1 and 2i+2: rows 1 and 2 for the first, 5 and 6 for the last.
    for (int i = 0; i < 3; ++i)
        characteristic.Points[static_cast<std::size_t>(i)] = {cell(2 * i + 1, false),
                                                              cell(2 * i + 2, true)};
}

// The lines are filled in even when a file is named. The file is named only while its content
// equals them, since ApplyFormula would load it in preference to the lines.
void TQuenloxFlow::ReadFormulaInto(TFormulaInput& formula) const {
    formula.Lines = FEvaluator.FormulaLines();
    ReadParametersInto(formula);
    formula.Preset = FormulaPreset();
    if (FFormulaFile.empty())
        return;
    try {
        if (LoadPresetFile(FFormulaFile) == formula.Lines)
            formula.File = FFormulaFile;
    } catch (const Error&) {
        // An unreadable file no longer holds the formula: the lines go inline.
    }
}

void TQuenloxFlow::ReadParametersInto(TFormulaInput& formula) const {
    TFormulaParameters declared;
    try {
        declared = FormulaParameters();
    } catch (const Error&) {
        // A formula whose declarations do not parse has no parameters to give values to.
        return;
    }
    // Settings whose name the current formula does not declare are left out, so the project gives
    // no value to a parameter its formula lacks.
    for (const TParameterSetting& setting : FParameterSettings)
        if (FindParameter(declared, setting.Name) >= 0)
            formula.Parameters.push_back(setting);
}

}  // namespace quenlox
