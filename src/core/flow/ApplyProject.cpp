// A project's inputs applied: a new state built from them on a fresh flow, then taken whole.

#include <string>
#include <utility>

#include "accuracy/AccuracyReport.h"
#include "flow/CharacteristicInput.h"
#include "flow/Flow.h"
#include "io/Presets.h"
#include "model/MeasuredDataFile.h"
#include "util/Error.h"
#include "util/Messages.h"
#include "util/NumberEntry.h"
#include "util/StopToken.h"

namespace quenlox {

// Everything that may refuse the project runs on the local flow `built`. This flow's state,
// results and characteristic are replaced only after BuildState returns, so an exception from it
// leaves them as they were, although messages and option callbacks may have gone out by then.
void TQuenloxFlow::ApplyProject(const TProject& project, const TApplyOptions& options) {
    TQuenloxFlow built(FTemplateFolder, FDecimalSeparator);
    if (FMessageHandler)
        built.SetMessageHandler(FMessageHandler);
    built.SetTemplateWarningHandler(FTemplateWarningHandler);
    built.BuildState(project, options);
    // The objects stay; their content is the built flow's.
    FState = std::move(built.FState);
    // The cast limits the assignment to the TThermistorResults base; whatever FThermistor declares
    // itself stays in place.
    static_cast<TThermistorResults&>(FThermistor) = std::move(built.FThermistor);
    Characteristic.TakeContentOf(std::move(built.Characteristic));
    // The evaluator is not moved with the rest. It is refilled from the state taken above, so
    // these calls must come after the move of FState; only the origin still comes from `built`.
    FEvaluator.SetFormulaLines(FState.Inputs.Formula.Lines);
    FEvaluator.SetFormulaOrigin(built.FEvaluator.FormulaOrigin());
    SendParameterSettings();
}

// Each stage reads what the one before it left: the characteristic, then settings and formula, the
// range check, the step, the sweep and the code. With options.Through at asCharacteristic it
// returns before any sweep or formula setting is read, so bad ones raise nothing here.
void TQuenloxFlow::BuildState(const TProject& project, const TApplyOptions& options) {
    FState.Inputs = project;
    FState.BaseFileNameChosen = true;
    BuildCharacteristic(project.Characteristic);
    if (options.Through == TApplyStage::asCharacteristic)
        return;
    RunStep(msg::kStepFormulaRead, [&] {
        // The tolerances are resolved against the formula's parameters and the characteristic, so
        // CheckTolerances has to follow BuildSettings.
        BuildSettings(project);
        CheckTolerances();
    });
    RunStep(msg::kStepRangeCheck, [&] { CheckRange(); });
    if (options.RangeChecked)
        options.RangeChecked(FState.RangeLabels);
    // One target error has two uses: for a uniform table it chooses the temperature step before
    // the sweep, for any other shape it goes into the sweep and chooses the table's size.
    const bool uniform = project.Code.Shape == TTableShape::tsUniform;
    if (project.Sweep.MaxError && uniform) {
        const long double step = RunStep(msg::kStepStepChoice, [&] {
            return ChooseStepForTargetError(
                       AccuracyInputOf(FThermistor, FormulaLines(), ParameterSettings()),
                       project.Sweep.MaxError->Value)
                .Step;
        });
        // Replaces the step BuildSettings read from the inputs, and must do so before the sweep
        // below.
        Configuration.TemperatureSteps = step;
        FState.StepOfMaxError = step;
        if (options.StepChosen)
            options.StepChosen(step);
    }
    std::optional<long double> sizeTarget;
    if (project.Sweep.MaxError && !uniform)
        sizeTarget = project.Sweep.MaxError->Value;
    // Shape() and ShapeSize() are read only after SweepAndChoose has run, and are recorded only
    // when a target error asked for a size.
    const auto sweep = [&] {
        SweepAndChoose(options.Progress, options.ResultsView, sizeTarget);
        if (!sizeTarget)
            return;
        FState.SizeOfMaxError = {Shape(), ShapeSize()};
        if (options.SizeChosen)
            options.SizeChosen(Shape(), ShapeSize());
    };
    if (options.Through == TApplyStage::asSweep) {
        RunStep(msg::kStepSweep, sweep);
    } else {
        // The sweep and the generation share one step here, so a failure in either falls under
        // code generation rather than under the sweep.
        RunStep(msg::kStepCodeGeneration, [&] {
            sweep();
            GenerateAfterSweep();
        });
    }
}

// Leaves the configuration with a characteristic or with coefficients and type, whichever the form
// gives. The input units are set first, because the loading and the fit below work on this same
// configuration.
void TQuenloxFlow::BuildCharacteristic(const TCharacteristicInput& characteristic) {
    const char separator = FDecimalSeparator;
    Configuration.InputTemperatureUnits = characteristic.Units;
    TStringGrid dataRows;
    switch (characteristic.Form) {
        case TRepresentationForm::rfTable:
            if (!characteristic.DataFile.empty()) {
                dataRows = RunStep(msg::kStepDataRead, [&] {
                    return LoadMeasuredDataFile(characteristic.DataFile, Configuration,
                                                FState.MeasuredData, separator);
                });
            } else {
                StorePairs(characteristic.Data, FState.MeasuredData);
                // Catches an empty list with its own message; one or two pairs get past this and
                // are refused by FitMeasuredData.
                if (FState.MeasuredData.Count == 0)
                    throw Error(std::string(msg::kEnterExperimentalData));
                dataRows =
                    DataGridOf(characteristic.Data, Characteristic.DataGrid.RowCount(), separator);
            }
            RunStep(msg::kStepFit, [&] { FitMeasuredData(FThermistor); });
            break;
        case TRepresentationForm::rfRtTable:
            dataRows = BuildRtTable(characteristic);
            break;
        case TRepresentationForm::rfBeta:
        case TRepresentationForm::rfPoints:
        case TRepresentationForm::rfRtd:
        case TRepresentationForm::rfKty:
            Configuration.SetCharacteristic(InputFormCharacteristic(
                characteristic.Form, InputTexts(characteristic), characteristic.Units, separator));
            break;
        case TRepresentationForm::rfAnalytical:
            // An unreadable text raises from inside StoreCoefficients; a false result means the
            // texts were numbers but A or B is zero.
            if (!StoreCoefficients(
                    Configuration,
                    {characteristic.Coefficients[0].Text, characteristic.Coefficients[1].Text,
                     characteristic.Coefficients[2].Text},
                    separator))
                throw Error(std::string(msg::kEnterNonZeroCoefficients));
            Configuration.ThermistorType = characteristic.Type;
            break;
    }
    // Reached by every form that was not refused. For forms without data pairs dataRows is still
    // the empty grid.
    Characteristic.ShowApplied(characteristic, std::move(dataRows));
}

// In both branches the R-T table is built before MeasuredData is filled, so pairs the table
// refuses are never stored as measured data. The returned grid is what the characteristic page
// will show.
TStringGrid TQuenloxFlow::BuildRtTable(const TCharacteristicInput& characteristic) {
    const TTemperatureUnitsEnum units = characteristic.Units;
    if (characteristic.DataFile.empty()) {
        Configuration.SetCharacteristic(RtTableOf(characteristic.Data, units));
        StorePairs(characteristic.Data, FState.MeasuredData);
        return DataGridOf(characteristic.Data, Characteristic.DataGrid.RowCount(),
                          FDecimalSeparator);
    }
    // The grid keeps the file's order, so that its rows name the file's lines.
    TStringGrid grid = LoadMeasuredDataCsvFile(characteristic.DataFile, FDecimalSeparator);
    // The cells are checked while the file name is at hand, before ReadGridPairs turns them into
    // numbers.
    CheckDataFileCells(grid, characteristic.DataFile, FDecimalSeparator);
    const std::vector<TGridPair> pairs = ReadGridPairs(grid, FDecimalSeparator);
    Configuration.SetCharacteristic(RtTableOf(pairs, units, characteristic.DataFile));
    StoreGridPairs(pairs, FState.MeasuredData);
    return grid;
}

void TQuenloxFlow::BuildSettings(const TProject& project) {
    const auto number = [this](const TProjectNumber& n) {
        return StrToFloatAnySep(n.Text, FDecimalSeparator);
    };
    Configuration.ResultTemperatureUnits = project.ResultUnits();
    Configuration.PartNumber = project.Code.PartNumber;
    FState.SweepRangeChosen = true;
    Configuration.TempratureMin = number(project.Sweep.Min);
    Configuration.TempratureMax = number(project.Sweep.Max);
    Configuration.TemperatureSteps = number(project.Sweep.Step);
    // A step the inputs do not choose (a target error chooses it; a breakpoint or indexed
    // table has none: its sweep gives the range) goes from the first temperature towards
    // the last.
    const bool stepChosen = project.Sweep.MaxError || project.Code.Shape != TTableShape::tsUniform;
    // The step is negated when its sign disagrees with the direction of the range. From 100 to 0
    // with step 5, the first comparison is true and the second false, so the step becomes -5; from
    // 0 to 100 with step -5 it becomes 5. A uniform table without a target error keeps the step as
    // typed.
    if (stepChosen && (Configuration.TempratureMax < Configuration.TempratureMin) !=
                          (Configuration.TemperatureSteps < 0))
        Configuration.TemperatureSteps = -Configuration.TemperatureSteps;
    SetAdc(project.Adc.Bits, project.Adc.Signed);
    BuildFormula(project.Formula);
    Configuration.Identifier = project.Code.Identifier;
}

// The formula comes from a preset file or from the given lines. Its parameters are set last in
// both cases, because they are resolved against the parameters of the formula just loaded.
void TQuenloxFlow::BuildFormula(const TFormulaInput& formula) {
    if (!formula.File.empty()) {
        LoadPreset(formula.File);
    } else {
        StartFormula(formula.Lines, formula.Origin);
        // The preset's name is kept together with the lines it came with, and only after
        // StartFormula has taken those lines.
        if (!formula.Preset.empty()) {
            FState.Inputs.Formula.Preset = formula.Preset;
            FState.PresetLines = formula.Lines;
        }
    }
    FState.Inputs.Formula.Parameters = formula.Parameters;
    ResolveParameterSettings(FormulaParameters(), FState.Inputs.Formula.Parameters);
    SendParameterSettings();
}

}  // namespace quenlox
