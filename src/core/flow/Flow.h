#pragma once
// The wizard's pipeline without a window. One TQuenloxFlow holds one state (FlowState.h):
// the inputs in the shape of a project and what the pipeline made of them. A front end
// changes the inputs through methods named for what they change, runs the steps (read the
// characteristic, draw the curve, check the range, sweep, generate, save) and shows what
// they return. ApplyProject and CurrentProject take and give every input at once as a
// TProject (the command line and project files use them).
//
// Where the code lives: Flow.cpp (construction, files, separators), ApplyProject.cpp and
// CurrentProject.cpp (the project in and out), Sweep.cpp (the formula page's settings, the
// range check and the sweep), FlowFormula.cpp (the formula and its parameters),
// GeneratedCode.cpp (the code settings, the four texts and the saves), CharacteristicPage
// and CharacteristicInput (the characteristic).
//
// Every method raises quenlox::Error with the system's message on failure; what a step
// changed before the failure stays changed (as the pages behave), while ApplyProject
// changes nothing unless it succeeds.

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "accuracy/AccuracyReport.h"
#include "budget/BudgetSources.h"
#include "budget/ErrorBudget.h"
#include "codegen/RangeCheck.h"
#include "codegen/Results.h"
#include "codegen/SaveGenerated.h"
#include "codegen/TableFormat.h"
#include "codegen/Templates.h"
#include "flow/CharacteristicInput.h"
#include "flow/CharacteristicPage.h"
#include "flow/FlowState.h"
#include "formula/FormulaEvaluator.h"
#include "formula/FormulaParameters.h"
#include "model/Configuration.h"
#include "model/TableData.h"
#include "model/Thermistor.h"
#include "presets/CircuitPresets.h"
#include "project/Project.h"

namespace quenlox {

/// What the formula page's controls show of the sweep settings.
struct TSweepView {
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

/// The outcome of saving the generated code.
struct TSaveResult {
    std::string Message;        ///< the confirmation box's text
    std::string WorkingFolder;  ///< the folder of the base name, to remember
};

/// How far ApplyProject runs the pipeline.
enum class TApplyStage : std::uint8_t {
    asCharacteristic,  ///< the characteristic read, checked and fitted
    asSweep,           ///< and the range check and the sweep
    asCode,            ///< and the four generated texts for the project's base name
};

struct TApplyOptions {
    TApplyStage Through = TApplyStage::asCode;
    /// The sweep's progress, 0..100.
    TProgressCallback Progress;
    /// Runs after the range check, before the sweep, with its labels (the command line
    /// prints the saturation warning there).
    std::function<void(const TRangeLabels&)> RangeChecked;
    /// Whether the sweep's results view (Results()) is made: a run that shows no results
    /// grid and saves no results table leaves it empty, and the memory it takes free.
    bool ResultsView = true;
    /// Runs after a project's Sweep.MaxError chose the step, with that step.
    std::function<void(long double)> StepChosen;
    /// Runs after a project's Sweep.MaxError chose the size of a breakpoint or indexed
    /// table, with its shape and the entries or the index shift.
    std::function<void(TTableShape, int)> SizeChosen;
};

/// The share of the progress of a breakpoint or indexed table's run that its sweep takes.
inline constexpr double kShapedSweepShare = 0.1;

class TQuenloxFlow {
  public:
    /// Configuration defaults, the start formula, the characteristic page in the
    /// analytical form, templates looked up in `templateFolder` ("" = current folder).
    explicit TQuenloxFlow(std::string templateFolder = {}, char decimalSeparator = '.');
    TQuenloxFlow(const TQuenloxFlow&) = delete;
    TQuenloxFlow& operator=(const TQuenloxFlow&) = delete;

  private:
    TFlowState FState;

  public:
    /// The state's configuration; changed, never replaced.
    TThermistorConfiguration& Configuration;

  private:
    TFormulaEvaluator FEvaluator;
    TThermistor FThermistor;  ///< CodeFunction = FEvaluator

  public:
    /// The characteristic, which the window's first page shows and edits.
    TCharacteristicPage Characteristic;

    // Every input at once (ApplyProject.cpp, CurrentProject.cpp).
    /// Builds a new state from the project's inputs, in the wizard's order and with its
    /// messages: the characteristic (the coefficients, the beta or three-point inputs, or
    /// the measured data with its fit), the sweep settings, the ADC, the formula, the
    /// identifier and part number, the range check, the sweep, the four texts for the
    /// base name Code.Out; options.Through stops earlier. Only when every step succeeded
    /// does the flow take the new state, all at once; on an error nothing of the flow has
    /// changed. Formula messages are shown as they occur. A formula File is read anew;
    /// Code.Templates, when given, replaces the template folder for this project.
    /// Sweep.MaxError, when set, chooses the step after the range check
    /// (ChooseStepForTargetError). Raises the characteristic's messages, the step
    /// choice's, and "'adc.bits' must be between 6 and 16".
    void ApplyProject(const TProject& project, const TApplyOptions& options = {});
    /// The inputs as the flow holds them now, the characteristic as the page's grids hold
    /// it. Numbers keep the texts of the last applied project while their values are
    /// unchanged. A data or formula file is named only while its content is still what
    /// the flow holds, otherwise the pairs or the lines are given. Raises the grids' cell
    /// messages when a cell does not convert.
    TProject CurrentProject() const;
    /// Takes the inputs in effect as the ones last opened or saved (at start: the
    /// defaults), against which InputsModified compares.
    void MarkInputsSaved();
    /// Whether the inputs differ from those of the last MarkInputsSaved: CurrentProject
    /// compared, a base name that was only proposed left aside. A grid cell that does not
    /// convert is a change.
    bool InputsModified() const;

    /// Formula messages (ShowMessage) go to `handler`.
    void SetMessageHandler(std::function<void(const std::string&)> handler);
    /// Each unknown placeholder of a template read by a generation goes to `handler` as
    /// its message (codegen/Templates.h); the handler may raise to stop the generation.
    /// Without one they pass unnoticed.
    void SetTemplateWarningHandler(std::function<void(const std::string&)> handler) {
        FTemplateWarningHandler = std::move(handler);
    }
    /// The measured pairs as last read.
    const TTableData& MeasuredData() const { return FState.MeasuredData; }
    /// The thermistor's results: the fitted coefficients, the code or resistance table.
    const TThermistor& Thermistor() const { return FThermistor; }
    /// The last sweep's table, or the resistance curve when that ran last.
    const TTableData& ResultTable() const { return FThermistor.ResultTable; }
    /// Resistance in ohms at t °C for the characteristic in effect (see
    /// TThermistor::ResistanceAt).
    double ResistanceAt(double celsius) { return FThermistor.ResistanceAt(celsius); }
    /// Resistance in ohms at t in the characteristic's input units; beyond an R-T table it is
    /// refused naming the table's limit in those units (TThermistor::ResistanceAtInput).
    double ResistanceAtInputTemperature(long double t) { return FThermistor.ResistanceAtInput(t); }
    /// The short description of the characteristic in effect (TCharacteristic::Description:
    /// its form and values), for reports, project files and generated headers.
    std::string CharacteristicDescription() {
        return FThermistor.PrepareCharacteristic()->Description();
    }

    /// The locale's decimal separator for numbers typed or shown (not generated code).
    char DecimalSeparator() const { return FDecimalSeparator; }
    void SetDecimalSeparator(char separator);
    /// The template folder in effect: the project's, or the one the flow was made with.
    const std::string& TemplateFolder() const {
        return FState.Inputs.Code.Templates.empty() ? FTemplateFolder
                                                    : FState.Inputs.Code.Templates;
    }
    /// The files the inputs in effect come from: the four templates, the measured-data
    /// file, the formula file and the project file, when there are such. A save never
    /// writes over one.
    std::vector<std::string> InputFiles() const;
    /// The project file the inputs were opened from or last saved to; empty for none.
    void SetProjectFile(std::string path) { FProjectFile = std::move(path); }
    /// Raises before a project is saved at `path` when it is not a regular file, would
    /// replace an input other than the project file itself, or one of the files a save
    /// of the base name writes.
    void CheckProjectFileTarget(const std::string& path) const;
    /// Raises "Writing "%s" would replace the input file "%s" ..." when `path` is one of
    /// InputFiles().
    void CheckIsNotInput(const std::string& path) const;
    /// The template folder when no project names one.
    void SetTemplateFolder(std::string folder) { FTemplateFolder = std::move(folder); }

    // Sweep settings, range check and sweep (Sweep.cpp).
    /// The result units become the input units, unless the applied project chose them and
    /// the input units are still the project's (the formula page does this whenever it is
    /// shown).
    void FollowInputUnits();
    /// TempratureMin, TempratureMax, TemperatureSteps, in the result units.
    void SetSweepMin(long double value) { Configuration.TempratureMin = value; }
    void SetSweepMax(long double value) { Configuration.TempratureMax = value; }
    void SetSweepStep(long double value) { Configuration.TemperatureSteps = value; }
    /// The user typed the sweep's minimum or maximum: loaded measured data keep it.
    void MarkSweepRangeTyped() { FState.SweepRangeChosen = true; }
    /// After measured data were loaded: the sweep takes their range, lowest to highest
    /// temperature, while its range was neither typed nor applied from a project.
    void SweepOverMeasuredRange();
    void SetResultUnits(TTemperatureUnitsEnum units) {
        Configuration.ResultTemperatureUnits = units;
    }
    /// The formula page's choice of the result units: the sweep's range is converted into
    /// them (t x 9/5 + 32, or back) and its step too (x 9/5, or back, with no offset), so
    /// the table covers the same temperatures.
    void SwitchResultUnits(TTemperatureUnitsEnum units);
    /// An ADC of `bits` bits, signed or not. Raises "'adc.bits' must be between 6 and 16"
    /// (nothing changes).
    void SetAdc(int bits, bool isSigned);
    /// The sweep settings and the ADC range as the formula page shows them.
    TSweepView SweepView() const;
    /// The range check; the labels are also kept in RangeLabels(), which is valid after a
    /// failure too (see CheckRangeExecute in codegen/RangeCheck.h).
    const TRangeLabels& CheckRange();
    const TRangeLabels& RangeLabels() const { return FState.RangeLabels; }
    /// The range check, then the formula at every row of the sweep (progress 0..100),
    /// raising the first row's error as the sweep would; the results of the last sweep
    /// stay as they were.
    void CheckRangeOverSweep(const TProgressCallback& progress = {});
    /// The second half of CheckRangeOverSweep: the formula at every row of the sweep.
    void RunFormulaOverSweep(const TProgressCallback& progress = {});
    /// Runs the formula once: with the first row of ResultTable (value as Rt, temperature
    /// as Tk) when it has rows, else with Rt = 10000 ohms and Tk = 25 °C. Returns
    /// "Formula syntax is correct"; raises the formula's error.
    std::string CheckSyntax();
    /// The sweep (progress 0..100 after every row), the element-type check of the table,
    /// the results view. On a failure (a row's error, a cancel, the time limit) the
    /// thermistor's ResultTable and the results view stay as they were before.
    void RunSweep(const TProgressCallback& progress = {});
    /// RunSweep (for a breakpoint or indexed shape, the sweep and ChooseTableShape, the
    /// sweep taking kShapedSweepShare of the progress), then GenerateCSource,
    /// GenerateCHeader, GenerateAsmSource and GenerateAsmInclude. When the sweep or the
    /// choice fails (a cancel included), the table, the results, the shaped table, its size
    /// and the texts stay those of the run before. A missing template raises
    /// "Cannot open file "%s". %s": that output keeps its previous text and the later ones
    /// are not generated.
    void RunCodeTableGeneration(const TProgressCallback& progress = {});
    /// RunCodeTableGeneration in two halves, for a caller that reads the results view while
    /// the texts are made on another thread: the sweep with its results view and, for a
    /// breakpoint or indexed shape, ChooseTableShape; then the four generators, which read
    /// the table, the shaped table and the inputs and write only the texts. A sweep or a
    /// choice that fails changes nothing, as in RunCodeTableGeneration.
    void RunSweepAndChoose(const TProgressCallback& progress = {});
    void GenerateAfterSweep();

    // The table's shape (Shape.cpp).
    /// The shape of the table (code.shape); a table of another shape is dropped. The caller
    /// chooses the table anew (ChooseTableShape or RunCodeTableGeneration; a generation of a
    /// breakpoint or indexed shape without its table chooses it first) and regenerates.
    void SetShape(TTableShape shape);
    TTableShape Shape() const { return FState.Inputs.Code.Shape; }
    /// The entries of a breakpoint table (code.entries). Raises "The number of entries must
    /// be between 2 and 65535, not %s"; nothing then changes.
    void SetEntries(int entries);
    int Entries() const { return FState.Inputs.Code.EntriesOrDefault(); }
    /// The index shift of an indexed table (code.index_shift). Raises "The index shift must
    /// be between 0 and 8, not %s"; nothing then changes.
    void SetIndexShift(int shift);
    int IndexShift() const { return FState.Inputs.Code.IndexShiftOrDefault(); }
    /// Entries() for breakpoints, IndexShift() for indexed (and entries for uniform).
    int ShapeSize() const;
    /// The entries (breakpoints) or the index shift (indexed) as the user typed them: a text
    /// that is no whole number raises the range's message naming it, as SetEntries and
    /// SetIndexShift raise theirs; the size shown as it stands is not stored anew.
    void SetShapeSizeText(std::string_view text);
    /// The table of the shape in effect for the last sweep's configuration, over every code
    /// whose true temperature lies in the sweep range (progress 0..100 through the codes'
    /// true temperatures, then the choice, their shares by the time the first percent of the
    /// true temperatures took; each report is a point where a stop request ends it):
    /// Entries() breakpoints or the knots of
    /// IndexShift(); with `target` (degrees of the result units) the fewest breakpoints or
    /// the largest shift whose float lookup keeps within it, which then become Entries() or
    /// IndexShift(). The table is kept as ShapedTable() and shown by Results() (its pairs or
    /// knots); for a uniform shape there is none and nothing else changes. Returns
    /// ShapedTable()'s table. On a failure the previous table stays. Raises the choice's
    /// messages (accuracy/ShapeChoice.h) and those of CodeTemperaturesOf.
    const TShapedResult* ChooseTableShape(const TProgressCallback& progress = {},
                                          std::optional<long double> target = {});
    /// The breakpoint or indexed table of the last ChooseTableShape, with its largest error;
    /// none for a uniform shape.
    const std::optional<TShapedResult>& ShapedTable() const { return FState.Shaped; }
    /// The accuracy report of the table in effect as a job on copies of what it needs, which
    /// may run on any thread while the flow goes on: ComputeAccuracyReport of the last
    /// sweep, or ComputeShapedAccuracyReport of ShapedTable().
    std::function<TAccuracyReport()> AccuracyReportJob() const;

    // Formula text, presets and parameters (FlowFormula.cpp).
    const std::vector<std::string>& FormulaLines() const { return FEvaluator.FormulaLines(); }
    void SetFormulaLines(std::vector<std::string> lines);
    /// The editor's whole text; lines split at CR LF, lone CR or LF.
    void SetFormulaText(std::string_view text);
    /// "New formula with defaults": the start formula in place of the formula (whose file
    /// is forgotten).
    void NewPreset();
    /// Replaces the formula with the file's lines and remembers the file; raises "Cannot
    /// open file "%s". %s" (the formula stays).
    void LoadPreset(const std::string& path);
    /// Raises "Cannot create file "%s". %s".
    void SaveAsPreset(const std::string& path);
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
    const TParameterSettings& ParameterSettings() const { return FState.Inputs.Formula.Parameters; }
    /// The parameter table's edit: `text` in the number entry of resistances (either
    /// decimal point, K and M). Raises "'%s' is not a valid floating point value" or the
    /// multipliers' message; the value then stays.
    void SetParameterValue(const std::string& name, const std::string& text);

    // The error budget (Budget.cpp).
    /// The tolerances and the budget limit in effect.
    const TToleranceInput& Tolerances() const { return FState.Inputs.Tolerance; }
    /// The tolerance `text` for the source `name` (replacing the one for the same source), or,
    /// with an empty text, none for it. Raises the setting's message against the formula and
    /// the characteristic in effect (ResolveBudgetSources); the tolerances then stay.
    void SetTolerance(const std::string& name, const std::string& text);
    /// The budget limit, in the result units; nothing for none. Raises "The budget limit
    /// must be a positive number of degrees, not %s" (the limit then stays).
    void SetMaxBudget(std::optional<long double> limit);
    /// True when the inputs ask for an error budget (Tolerances().Asked()).
    bool BudgetAsked() const { return FState.Inputs.Tolerance.Asked(); }
    /// The sources of the tolerances in effect, those the formula's parameters declare
    /// among them. Raises ResolveBudgetSources' messages.
    TBudgetSources BudgetSources() const;
    /// The budget's input for the last sweep's table, with its lookup.
    TBudgetInput BudgetInput() const;
    /// ComputeErrorBudget(BudgetInput()).
    TErrorBudget ComputeBudget() const { return ComputeErrorBudget(BudgetInput()); }
    /// Raises CheckMaxBudget's messages when a limit is set and `budget` exceeds it.
    void CheckBudgetLimit(const TErrorBudget& budget) const;

    // Code settings, the generated texts and the saves (GeneratedCode.cpp).
    /// The identifier and part number of the generated code; the texts that use them are
    /// regenerated by the caller (GenerateAll or the single generators).
    void SetIdentifier(std::string identifier) { Configuration.Identifier = std::move(identifier); }
    void SetPartNumber(std::string partNumber) { Configuration.PartNumber = std::move(partNumber); }
    /// The base name the generate-code page shows: workingFolder + kDefaultBaseFileName
    /// (workingFolder ends with a path delimiter or is empty) until a base name of the
    /// user's own was set or a project was applied; that one is kept for the session.
    const std::string& ProposeBaseFileName(const std::string& workingFolder);
    /// The base name as the user gives it; a text other than the last proposal is the
    /// user's own choice. The C source, which names the header, is regenerated by the
    /// caller.
    void SetBaseFileName(std::string name);
    const std::string& BaseFileName() const { return FState.Inputs.Code.Out; }
    /// The assembler dialect and the line ends of the generated files (code.asm,
    /// code.line_ends; unset = each template's own); the caller regenerates.
    void SetAsmDialect(TAsmDialect dialect) { FState.Inputs.Code.Asm = dialect; }
    TAsmDialect AsmDialect() const { return FState.Inputs.Code.Asm; }
    void SetLineEnds(std::optional<TLineEnd> lineEnds) { FState.Inputs.Code.LineEnds = lineEnds; }
    std::optional<TLineEnd> LineEnds() const { return FState.Inputs.Code.LineEnds; }
    /// The templates the generation reads (those of the shape in effect) and the outputs it
    /// makes.
    TTemplateSet TemplateSet() const {
        return {FState.Inputs.Code.Asm, FState.Inputs.Code.Outputs, FState.Inputs.Code.Shape};
    }
    /// The lines of %MADE_FROM%: the characteristic's form and values (with the fitted
    /// coefficients and the data file's name and content hash, or the pairs' hash, in the
    /// table form), the formula (its file's name, its preset or its typed lines, and a hash
    /// of its text), the parameter values, the ADC, the sweep, the shape and the version.
    /// Names carry no folder, so the same inputs give the same lines anywhere. Raises
    /// "The name of the data file contains a control character ..." for a name that
    /// cannot stand in a comment.
    std::vector<std::string> MadeFrom();
    /// Writes BASE.c, .h, .asm, .inc as one unit (codegen/SaveGenerated.h). First refuses
    /// an identifier that is not a C identifier, a part number that cannot stand in a
    /// comment, a base name that cannot name the files, and outputs that are not regular
    /// files or would replace an input (codegen/OutputNames.h); nothing is then written or
    /// remembered. `rememberFolder` (may be
    /// empty) receives the folder of the base name before anything is written, so it is
    /// stored also when a write fails with "Cannot create file "%s". %s".
    TSaveResult SaveGeneratedCode(
        const std::function<void(const std::string&)>& rememberFolder = {});

    /// The generated texts as file bytes (the line ends of their templates, or the ones
    /// set); empty before the first run, the assembler ones empty for a C-only project.
    const TGeneratedTexts& GeneratedTexts() const { return FState.Texts; }
    const std::string& CHeaderText() const { return FState.Texts.CHeader.Bytes(); }
    const std::string& CSourceText() const { return FState.Texts.CSource.Bytes(); }
    const std::string& AsmSourceText() const { return FState.Texts.AsmSource.Bytes(); }
    const std::string& AsmIncludeText() const { return FState.Texts.AsmInclude.Bytes(); }
    /// The run stamp of the texts generated now (codegen/RunStamp.h): the Quenlox version,
    /// the four templates' bytes, the configuration, the measured data, the formula, the
    /// parameter values and the table; not the base name, which only the C source's
    /// #include line shows, so a new base name regenerates that text alone.
    std::string RunStamp() const;
    /// The texts anew from the table in effect: C header, assembler source, assembler
    /// include, C source, in this order (a missing template stops there); the assembler
    /// texts are emptied when only the C pair is made.
    void GenerateAll();
    void GenerateCHeader();
    void GenerateCSource();
    void GenerateAsmSource();
    void GenerateAsmInclude();

    /// The results grid and chart of the last completed sweep; O(1) per cell.
    const TResultsView& Results() const { return FState.Results; }
    /// Writes the results file; raises "Cannot Create file " + path.
    void SaveResultsTable(const std::string& path) const;

  private:
    /// What every generator of a batch takes beyond the table (MadeFrom included).
    TGenerationOptions GenerationOptions();
    /// The shape's line of MadeFrom.
    std::string ShapeLine() const;
    /// The configuration as the generated texts state it: a uniform table's maximum is the
    /// temperature of its last entry, TEMP_MIN + (SIZE - 1) * TEMP_STEP.
    TThermistorConfiguration GeneratedConfiguration() const;
    bool MakesAssembler() const { return FState.Inputs.Code.Outputs == TOutputSelection::osAll; }
    /// RunSweep without the results view; returns the table it replaced.
    TTableData SweepTable(const TProgressCallback& progress);
    /// The sweep (with its results view when `resultsView`), then, for a breakpoint or
    /// indexed shape, ChooseTableShape with `target`. All or nothing: on any failure of
    /// either, ResultTable, the element type, the results view, ShapedTable() and the entries
    /// or index shift stay as they were.
    void SweepAndChoose(const TProgressCallback& progress, bool resultsView,
                        std::optional<long double> target = {});
    /// The generators of one batch, sharing the table's text, the run stamp and the options.
    void GenerateCHeader(TTableTexts& tableTexts, std::string_view runStamp,
                         const TGenerationOptions& options);
    void GenerateCSource(TTableTexts& tableTexts, std::string_view runStamp,
                         const TGenerationOptions& options);
    void GenerateAsmSource(TTableTexts& tableTexts, std::string_view runStamp,
                           const TGenerationOptions& options);
    void GenerateAsmInclude(std::string_view runStamp, const TGenerationOptions& options);
    /// One batch of the four texts, made in `order` (a missing template stops there). The
    /// options come first: a breakpoint or indexed table without its table chooses it
    /// there, and the stamp holds it.
    void GenerateBatch(std::span<const TGeneratedOutput, 4> order);

    /// The state for `project`, built on this fresh flow (ApplyProject.cpp).
    void BuildState(const TProject& project, const TApplyOptions& options);
    void BuildCharacteristic(const TCharacteristicInput& characteristic);
    /// The R-T table of a project, from its file or its pairs; returns the data grid's rows.
    TStringGrid BuildRtTable(const TCharacteristicInput& characteristic);
    /// The sweep settings, the ADC, the formula, identifier and part number.
    void BuildSettings(const TProject& project);
    /// The project's formula: its file read anew, or its lines; then its parameter values,
    /// which must name declared parameters.
    void BuildFormula(const TFormulaInput& formula);

    /// Raises the messages of the tolerances in effect and of the budget limit.
    void CheckTolerances() const;

    /// New lines from elsewhere: no preset, no file, no parameter values, unmodified;
    /// `origin` is where they stand in a file, when they were read from one.
    void StartFormula(std::vector<std::string> lines, TFormulaOrigin origin = {});
    void SendParameterSettings();

    std::function<void(const std::string&)> FMessageHandler;
    std::function<void(const std::string&)> FTemplateWarningHandler;
    std::optional<TProject> FSavedInputs;
    std::string FTemplateFolder;
    std::string FProjectFile;
    char FDecimalSeparator;
    /// Whether the data file still holds the data form's pairs, for the project and the
    /// generated code's comment.
    TDataFileCheck FDataFileCheck;
};

}  // namespace quenlox
