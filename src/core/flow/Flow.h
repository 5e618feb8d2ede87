#pragma once
// The wizard's pipeline without a window. One TQuenloxFlow owns everything the three
// pages work on and runs their steps; the GUI forwards its events to the methods named
// after them and shows what they return. The domain face, ApplyProject and
// CurrentProject, takes and gives every input at once as a TProject (the command line
// and project files use it). Every method raises quenlox::Error with the system's
// message on failure; what a page handler changed before the failure stays changed (as
// the pages behave), while ApplyProject changes nothing unless it succeeds.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "codegen/RangeCheck.h"
#include "codegen/Results.h"
#include "codegen/SaveGenerated.h"
#include "codegen/TableFormat.h"
#include "flow/CharacteristicPage.h"
#include "formula/FormulaEvaluator.h"
#include "formula/FormulaParameters.h"
#include "model/Configuration.h"
#include "model/TableData.h"
#include "model/Thermistor.h"
#include "presets/CircuitPresets.h"
#include "project/Project.h"

namespace quenlox {

/// What the formula page's controls show after the page is entered.
struct TParametersPageView {
    int ResultTemperatureUnitsIndex = 0;  ///< ComboBoxResultTemperatureUnits
    int ADCResolutionIndex = 0;           ///< ComboBoxADCResolution (bits - 6)
    int ADCTypeIndex = 0;                 ///< ComboBoxADCType (0 unsigned, 1 signed)
    /// EditTempMin, EditTempMax, EditTempStep: general real text, locale separator.
    std::string TempMinText;
    std::string TempMaxText;
    std::string TempStepText;
    std::string ADCMinText;  ///< lblADCMin
    std::string ADCMaxText;  ///< lblADCMax
};

/// What the generate-code page's boxes show after the page is entered.
struct TGeneratePageView {
    std::string BaseFileName;  ///< FilenameEditResultFileName
    std::string PartNumber;    ///< EditPartNum
    std::string Identifier;    ///< LabeledEditIdentName
};

/// The outcome of Save on the generate-code page.
struct TSaveResult {
    std::string Message;        ///< the confirmation box's text
    std::string WorkingFolder;  ///< the folder of the base name, to remember
};

/// How far ApplyProject runs the pipeline.
enum class TApplyStage : std::uint8_t {
    asCharacteristic,  ///< page 1 only: the characteristic read, checked and fitted
    asSweep,           ///< and page 2: the range check and the sweep
    asCode,            ///< and the four generated texts for the project's base name
};

struct TApplyOptions {
    TApplyStage Through = TApplyStage::asCode;
    /// The sweep's progress, 0..100.
    TProgressCallback Progress;
    /// Runs after the range check, before the sweep, with its labels (the command line
    /// prints the saturation warning there).
    std::function<void(const TRangeLabels&)> RangeChecked;
    /// Runs after a project's Sweep.MaxError chose the step, with that step.
    std::function<void(long double)> StepChosen;
};

class TQuenloxFlow {
  public:
    /// Configuration defaults, the start formula, the characteristic page in the
    /// analytical form, templates looked up in `templateFolder` ("" = current folder).
    explicit TQuenloxFlow(std::string templateFolder = {}, char decimalSeparator = '.');
    TQuenloxFlow(const TQuenloxFlow&) = delete;
    TQuenloxFlow& operator=(const TQuenloxFlow&) = delete;

    // Owned objects, in the order of construction. They are changed, never replaced.
    TThermistorConfiguration Configuration;

  private:
    TTableData FMeasuredData{100};
    TFormulaEvaluator FEvaluator;
    TThermistor FThermistor;  ///< CodeFunction = FEvaluator

  public:
    /// Page 1's core, which the window's first page shows.
    TCharacteristicPage Characteristic;

    // The domain face.
    /// Runs, on a fresh state, what the wizard's pages run for these inputs, in their
    /// order and with their messages: page 1 (form, units, type, the coefficients or the
    /// measured data with its fit), page 2 (entry, sweep range, result units, ADC,
    /// formula, identifier, the range check, the sweep), page 3 (part number, identifier,
    /// base name: the four texts); options.Through stops earlier. Only when every step
    /// succeeded does the flow take the new state, all at once; on an error nothing of
    /// the flow has changed. Formula messages are shown as they occur. A formula File is
    /// read anew; the base name is Code.Out; Code.Templates, when given, replaces the
    /// template folder for this project. Sweep.MaxError, when set, chooses the step after
    /// the range check (ChooseStepForTargetError). Raises the pages' messages, the step
    /// choice's, and "'adc.bits' must be between 6 and 16".
    void ApplyProject(const TProject& project, const TApplyOptions& options = {});
    /// The inputs as the pages hold them now. Numbers keep the texts of the last applied
    /// project while their values are unchanged. A data or formula file is named only
    /// while its content is still what the page holds, otherwise the pairs or the lines
    /// are given. Raises the grids' cell messages when a cell does not convert.
    TProject CurrentProject() const;

    /// Formula messages (ShowMessage) go to `handler`.
    void SetMessageHandler(std::function<void(const std::string&)> handler);
    /// The measured pairs as page 1 last read them.
    const TTableData& MeasuredData() const { return FMeasuredData; }
    /// The thermistor's results: the fitted coefficients, the code or resistance table.
    const TThermistor& Thermistor() const { return FThermistor; }
    /// The last sweep's table, or the resistance curve when that ran last.
    const TTableData& ResultTable() const { return FThermistor.ResultTable; }
    /// Resistance in ohms at t °C for the characteristic in effect (see
    /// TThermistor::ResistanceAt).
    double ResistanceAt(double celsius) { return FThermistor.ResistanceAt(celsius); }

    /// The locale's decimal separator for numbers typed or shown (not generated code).
    char DecimalSeparator() const { return FDecimalSeparator; }
    void SetDecimalSeparator(char separator);
    /// The template folder in effect: the project's, or the one the flow was made with.
    const std::string& TemplateFolder() const {
        return FProjectTemplateFolder.empty() ? FTemplateFolder : FProjectTemplateFolder;
    }
    /// The files the inputs in effect come from: the four templates, the measured-data
    /// file and the formula file, when there are such. A save never writes over one.
    std::vector<std::string> InputFiles() const;
    /// Raises "Writing "%s" would replace the input file "%s" ..." when `path` is one of
    /// InputFiles().
    void CheckIsNotInput(const std::string& path) const;
    /// The template folder when no project names one.
    void SetTemplateFolder(std::string folder) { FTemplateFolder = std::move(folder); }

    // Characteristic (page 1), for the command line; the GUI uses Characteristic.
    /// The analytical form with the three coefficient texts, checked as page 1's Next
    /// checks them. Raises the grid's and the page's messages.
    void SetCoefficientTexts(const std::string& a, const std::string& b, const std::string& c);
    /// The table form from a measured-data file, fitted. Raises the load's and the fit's
    /// messages.
    void LoadMeasuredCharacteristic(const std::string& path);

    // Formula page (page 2).
    /// Page entry: result units := input units (unless the applied project chose them and
    /// the input units are still the project's), PartNumber := `partNumberBoxText` (the
    /// generate page's part-number box, "PART-NUM" at start), then what the controls show.
    /// The GUI writes the texts into the sweep edits, whose change handlers then run.
    TParametersPageView WizardEnterParametersPagePage(const std::string& partNumberBoxText);
    /// ADC selectors: stores both indexes, then runs the range check (may raise).
    const TRangeLabels& ComboBoxADCSettingsChange(int resolutionIndex, int typeIndex);
    /// Sweep edits: the text (either decimal point) into TempratureMin / TempratureMax /
    /// TemperatureSteps. Raises "'%s' is not a valid floating point value"; the value
    /// then stays.
    void EditTempResChange(std::string_view text);
    void EditTempMaxChange(std::string_view text);
    void EditTempStepChange(std::string_view text);
    /// 0 Celsius, 1 Fahrenheit; any other index raises "Unknown error".
    void ComboBoxResultTemperatureUnitsChange(int index);
    /// The range check; the labels are also kept in RangeLabels(), which is valid after a
    /// failure too (see CheckRangeExecute in codegen/RangeCheck.h).
    const TRangeLabels& CheckRangeExecute();
    const TRangeLabels& RangeLabels() const { return FRangeLabels; }
    /// Runs the formula once: with the first row of ResultTable (value as Rt, temperature
    /// as Tk) when it has rows, else with Rt = 10000 ohms and Tk = 25 °C. Returns
    /// "Formula syntax is correct"; raises the formula's error.
    std::string CheckSyntaxExecute();

    // Formula text and presets.
    const std::vector<std::string>& FormulaLines() const { return FEvaluator.FormulaLines(); }
    void SetFormulaLines(std::vector<std::string> lines) {
        FEvaluator.SetFormulaLines(std::move(lines));
    }
    void SetFormulaText(std::string_view text) { FEvaluator.SetFormulaText(text); }
    /// Empties the formula (and forgets its file).
    void NewPreset();
    /// Replaces the formula with the file's lines and remembers the file; raises "Cannot
    /// open file "%s". %s" (the formula stays).
    void LoadPreset(const std::string& path);
    /// Raises "Cannot create file "%s". %s".
    void SaveAsPreset(const std::string& path);

    // Circuit presets and formula parameters.
    /// Replaces the formula with the preset's lines and forgets the formula file and every
    /// parameter value set before.
    void PickCircuitPreset(const TCircuitPreset& preset);
    /// The circuit preset the formula is, while its lines are still the preset's; else
    /// empty.
    std::string FormulaPreset() const;
    /// True when the formula's lines differ from those it had when it was last started,
    /// emptied, loaded, saved, picked or applied from a project.
    bool FormulaModified() const;
    /// The parameters the formula declares. Raises the declaration's error.
    TFormulaParameters FormulaParameters() const;
    /// The values set for parameters, in place of the declared ones (any case, once per
    /// name). A setting stays while the text changes and counts whenever a parameter of
    /// its name is declared; loading, emptying or picking a formula forgets them all.
    const TParameterSettings& ParameterSettings() const { return FParameterSettings; }
    /// The parameter table's edit: `text` in the number entry of resistances (either
    /// decimal point, K and M). Raises "'%s' is not a valid floating point value" or the
    /// multipliers' message; the value then stays.
    void SetParameterValue(const std::string& name, const std::string& text);

    // Sweep and generation.
    /// The sweep (progress 0..100 after every row), the element-type check of the table,
    /// the results view. On a failure (a row's error, a cancel, the time limit) the
    /// thermistor's ResultTable and the results view stay as they were before.
    void RunSweep(const TProgressCallback& progress = {});
    /// RunSweep, then GenerateCSource, GenerateCHeader, GenerateAsmSource and
    /// GenerateAsmInclude. A missing template raises "Cannot open file "%s". %s": that
    /// output keeps its previous text and the later ones are not generated.
    void RunCodeTableGeneration(const TProgressCallback& progress = {});
    /// Page 2's Next: CheckRangeExecute, then RunCodeTableGeneration. On an error the
    /// wizard stays on page 2.
    void WizardEnterParametersPageNextButtonClick(const TProgressCallback& progress = {});

    // Generate-code page (page 3).
    /// Page entry: proposes workingPath + "ADCLookUpTable" (workingPath ends with a path
    /// delimiter or is empty) until a base name of the user's own was set or a project was
    /// applied; that one is kept for the session. Regenerates nothing itself: the GUI writes
    /// the texts into the boxes and the boxes' change handlers below run for the ones that
    /// changed.
    TGeneratePageView WizardGenerateCodePagePage(const std::string& workingPath);
    /// Identifier := text; regenerates C header, asm source, asm include, C source.
    void LabeledEditIdentNameChange(const std::string& text);
    /// PartNumber := text; regenerates C header, asm source, asm include, C source.
    void EditPartNumChange(const std::string& text);
    /// Base name := text; regenerates the C source only. A text other than the last
    /// proposal is the user's own choice.
    void FilenameEditResultFileNameChange(const std::string& text);
    /// The base name as the user types it, without regenerating (the window regenerates
    /// the C source after typing pauses); a text other than the last proposal is the
    /// user's own choice.
    void SetTypedBaseFileName(const std::string& text);
    /// Sets the base name without regenerating (for the command line); it counts as
    /// chosen.
    void SetBaseFileName(std::string name) {
        FBaseFileName = std::move(name);
        FBaseFileNameChosen = true;
    }
    const std::string& BaseFileName() const { return FBaseFileName; }
    /// Writes BASE.c, .h, .asm, .inc. First refuses an identifier that is not a C
    /// identifier and a base name the generated #include cannot name (codegen/
    /// OutputNames.h); nothing is then written or remembered. `rememberFolder` (may be
    /// empty) receives the folder of the base name before anything is written, so it is
    /// stored also when a write fails with "Cannot create file "%s". %s".
    TSaveResult SaveAllGeneratedCodeExecute(
        const std::function<void(const std::string&)>& rememberFolder = {});

    /// The four generated texts as file bytes (CR LF lines); empty before the first run.
    const TGeneratedTexts& GeneratedTexts() const { return FTexts; }
    const std::string& CHeaderText() const { return FTexts.CHeader; }
    const std::string& CSourceText() const { return FTexts.CSource; }
    const std::string& AsmSourceText() const { return FTexts.AsmSource; }
    const std::string& AsmIncludeText() const { return FTexts.AsmInclude; }
    void GenerateCHeader();
    void GenerateCSource();
    void GenerateAsmSource();
    void GenerateAsmInclude();

    // Results (first tab of page 3).
    /// The results grid and chart of the last completed sweep; O(1) per cell.
    const TResultsView& Results() const { return FResults; }
    /// Writes the results file; raises "Cannot Create file " + path.
    void SaveResGrid(const std::string& path) const;

  private:
    /// The generators of one batch, sharing the table's text.
    void GenerateCHeader(TTableTexts& tableTexts);
    void GenerateCSource(TTableTexts& tableTexts);
    void GenerateAsmSource(TTableTexts& tableTexts);

    void RunProject(const TProject& project, const TApplyOptions& options);
    void ApplyCharacteristic(const TCharacteristicInput& characteristic);
    void ApplyTableData(const TCharacteristicInput& characteristic);
    /// The beta or three-point form: the inputs typed into the coefficient grid and read.
    void ApplyInputForm(const TCharacteristicInput& characteristic);
    void TakeStateOf(TQuenloxFlow& other);
    void ReadCharacteristicInto(TCharacteristicInput& characteristic) const;
    void ReadInputFormInto(TCharacteristicInput& characteristic) const;
    void ReadFormulaInto(TFormulaInput& formula) const;
    void ReadParametersInto(TFormulaInput& formula) const;
    /// The project's formula: its file read anew, or its lines; then its parameter values,
    /// which must name declared parameters.
    void ApplyFormula(const TFormulaInput& formula);
    /// A new formula from elsewhere: no preset, no file, no parameter values, unmodified.
    void StartFormula(std::vector<std::string> lines);
    void SendParameterSettings();

    std::function<void(const std::string&)> FMessageHandler;
    std::string FTemplateFolder;
    std::string FProjectTemplateFolder;
    /// The formula file the formula lines came from; empty when typed.
    std::string FFormulaFile;
    /// The circuit preset last picked or applied, and its lines.
    std::string FFormulaPreset;
    std::vector<std::string> FFormulaPresetLines;
    /// The lines as last started, emptied, loaded, saved, picked or applied.
    std::vector<std::string> FFormulaBaseline;
    TParameterSettings FParameterSettings;
    /// The last project applied, for its number texts and its choices.
    std::optional<TProject> FAppliedProject;
    /// Its inputs as CurrentProject read them right after the apply.
    std::optional<TProject> FAppliedState;
    char FDecimalSeparator;
    std::string FBaseFileName = "ADCLookUpTable";
    std::string FProposedBaseFileName = "ADCLookUpTable";
    bool FBaseFileNameChosen = false;
    TRangeLabels FRangeLabels;
    TGeneratedTexts FTexts;
    TResultsView FResults;
};

}  // namespace quenlox
