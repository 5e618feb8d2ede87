/*
 * Runs the steps of a three-page wizard that turns a thermistor characteristic and a formula into
 * a lookup table and four generated source texts. The handlers write user input into the shared
 * Configuration; a sweep then fills the thermistor's ResultTable through the formula evaluator,
 * and the results view and the generated texts are built from that table. The texts stay in memory
 * until a save, which first checks the names and the input files. A sweep must come before
 * generation, because the generators read whatever table the last run left.
 */
#include "flow/Flow.h"

#include <string>
#include <utility>

#include "codegen/OutputNames.h"
#include "codegen/Templates.h"
#include "io/Presets.h"
#include "io/TextFile.h"
#include "util/Error.h"
#include "util/Messages.h"
#include "util/NumberEntry.h"
#include "util/RealFormat.h"

namespace quenlox {

namespace {

constexpr std::string_view kProposedBaseName = "ADCLookUpTable";
/// Check Syntax before any sweep runs the formula on a typical thermistor at room
/// temperature.
constexpr long double kSampleResistance = 10000;
constexpr long double kSampleTemperature = 25;

}  // namespace

// Members are built in the order the header declares them, whatever the order of this list.
// FThermistor takes the evaluator's code function and Characteristic takes FThermistor, so those
// declarations must keep their order.
TQuenloxFlow::TQuenloxFlow(std::string templateFolder, char decimalSeparator)
    : FEvaluator(Configuration),
      FThermistor(Configuration, FEvaluator.AsCodeFunction(), FMeasuredData),
      Characteristic(Configuration, FMeasuredData, FThermistor),
      FTemplateFolder(std::move(templateFolder)),
      FDecimalSeparator(decimalSeparator) {
    FThermistor.CodeBatchFunction = FEvaluator.AsCodeBatchFunction();
    Characteristic.DecimalSeparator = decimalSeparator;
    StartFormula(kStartFormulaLines);
    ShowADCCodeRange(Configuration, FRangeLabels);
}

// Page 1 keeps its own copy of the separator. Changing only one of the two would make the pages
// read the same typed number differently.
void TQuenloxFlow::SetDecimalSeparator(char separator) {
    FDecimalSeparator = separator;
    Characteristic.DecimalSeparator = separator;
}

void TQuenloxFlow::SetCoefficientTexts(const std::string& a, const std::string& b,
                                       const std::string& c) {
    Characteristic.RadioGroupFunctionFormClick(0);
    Characteristic.CoefficientsGrid.SetCell(1, 1, a);
    Characteristic.CoefficientsGrid.SetCell(1, 2, b);
    Characteristic.CoefficientsGrid.SetCell(1, 3, c);
    Characteristic.CoefficientsGridEditChange();
    Characteristic.NextPressed();
}

void TQuenloxFlow::LoadMeasuredCharacteristic(const std::string& path) {
    LoadMeasuredDataFile(path, Configuration, FMeasuredData, FDecimalSeparator);
    // The pairs are loaded before the fit is tried, so a failed fit does not bring the earlier
    // pairs back.
    if (!FThermistor.FitCoefficients())
        throw Error(std::string(msg::kParametersBadCalculated));
}

TParametersPageView TQuenloxFlow::WizardEnterParametersPagePage(
    const std::string& partNumberBoxText) {
    // Example: a project with Celsius input that chose Fahrenheit results keeps Fahrenheit on
    // every entry. Without such a project the results go back to Celsius, even if the user had
    // picked Fahrenheit on an earlier visit.
    const bool projectChoseResultUnits =
        FAppliedProject && FAppliedProject->Sweep.Units &&
        FAppliedProject->Characteristic.Units == Configuration.InputTemperatureUnits;
    if (!projectChoseResultUnits)
        Configuration.ResultTemperatureUnits = Configuration.InputTemperatureUnits;
    Configuration.PartNumber = partNumberBoxText;
    ShowADCCodeRange(Configuration, FRangeLabels);
    TParametersPageView view;
    // The enum's value serves as the list index, so it must agree with the 0 and 1 that
    // ComboBoxResultTemperatureUnitsChange turns back into units.
    view.ResultTemperatureUnitsIndex = static_cast<int>(Configuration.ResultTemperatureUnits);
    // The configuration holds the resolution as an index, not as bits: a 10-bit converter is
    // stored as 10 - 6 = 4.
    view.ADCResolutionIndex = Configuration.ADCResolution;
    view.ADCTypeIndex = Configuration.ADCType;
    view.TempMinText = FormatGeneral(Configuration.TempratureMin, FDecimalSeparator);
    view.TempMaxText = FormatGeneral(Configuration.TempratureMax, FDecimalSeparator);
    view.TempStepText = FormatGeneral(Configuration.TemperatureSteps, FDecimalSeparator);
    view.ADCMinText = FRangeLabels.ADCMinText;
    view.ADCMaxText = FRangeLabels.ADCMaxText;
    return view;
}

// Both settings are stored and the labels refreshed before the check, so a check that raises still
// leaves the new converter in effect.
const TRangeLabels& TQuenloxFlow::ComboBoxADCSettingsChange(int resolutionIndex, int typeIndex) {
    Configuration.SetADCResolution(static_cast<std::uint8_t>(resolutionIndex));
    Configuration.ADCType = static_cast<std::uint8_t>(typeIndex);
    ShowADCCodeRange(Configuration, FRangeLabels);
    return CheckRangeExecute();
}

// Sets the lower sweep limit. It is not compared with the upper one here, so the limits may be out
// of order while the user is still typing.
void TQuenloxFlow::EditTempResChange(std::string_view text) {
    Configuration.TempratureMin = StrToFloatAnySep(text, FDecimalSeparator);
}

void TQuenloxFlow::EditTempMaxChange(std::string_view text) {
    Configuration.TempratureMax = StrToFloatAnySep(text, FDecimalSeparator);
}

void TQuenloxFlow::EditTempStepChange(std::string_view text) {
    Configuration.TemperatureSteps = StrToFloatAnySep(text, FDecimalSeparator);
}

void TQuenloxFlow::ComboBoxResultTemperatureUnitsChange(int index) {
    if (index == 0)
        Configuration.ResultTemperatureUnits = TTemperatureUnitsEnum::mCelsius;
    else if (index == 1)
        Configuration.ResultTemperatureUnits = TTemperatureUnitsEnum::mFahrenheit;
    else
        throw Error(std::string(msg::kUnknownError));
}

const TRangeLabels& TQuenloxFlow::CheckRangeExecute() {
    FEvaluator.ResetMessageBudget();
    // The namespace must be spelled out: inside the class the plain name finds the member without
    // parameters, which hides the free function.
    quenlox::CheckRangeExecute(FThermistor, FRangeLabels);
    return FRangeLabels;
}

// The computed value is dropped. A formula error leaves as an exception, so reaching the return is
// itself the proof of success.
std::string TQuenloxFlow::CheckSyntaxExecute() {
    FEvaluator.ResetMessageBudget();
    const TTableData& table = FThermistor.ResultTable;
    if (table.Count > 0)
        FEvaluator.EvaluateFormula(table.GetValue(0), table.GetTemperature(0));
    else
        FEvaluator.EvaluateFormula(kSampleResistance, kSampleTemperature);
    return std::string(msg::kFormulaSyntaxCorrect);
}

void TQuenloxFlow::NewPreset() {
    StartFormula({});
}

void TQuenloxFlow::LoadPreset(const std::string& path) {
    // The file is read before StartFormula runs, so an unreadable file leaves the old formula
    // alone. The path is stored afterwards because starting a formula forgets its file.
    StartFormula(LoadPresetFile(path));
    FFormulaFile = path;
}

void TQuenloxFlow::SaveAsPreset(const std::string& path) {
    SavePresetFile(path, FEvaluator.FormulaLines());
    // The baseline moves only after the write succeeded; after a failed save the formula still
    // counts as modified.
    FFormulaBaseline = FEvaluator.FormulaLines();
}

void TQuenloxFlow::RunSweep(const TProgressCallback& progress) {
    FEvaluator.ResetMessageBudget();
    // A full copy is kept because the sweep works directly on ResultTable. Any exception, a cancel
    // from the progress callback included, puts the copy back and travels on to the caller.
    TTableData previous = FThermistor.ResultTable;
    try {
        FThermistor.BuildCodeTable(progress);
        MendElementType(FThermistor.ResultTable, Configuration);
    } catch (...) {
        FThermistor.ResultTable = std::move(previous);
        throw;
    }
    // Built last, outside the try, so the view changes only once the table and its element type
    // are settled.
    FResults = TResultsView(FThermistor.ResultTable, Configuration.ElementType,
                            Configuration.ResultTemperatureUnits);
}

void TQuenloxFlow::RunCodeTableGeneration(const TProgressCallback& progress) {
    RunSweep(progress);
    // Made after the sweep, since it needs the new table and element type, and shared by three
    // generators. If the C header's template is missing, the C source is already new while the
    // other three texts are still the old ones.
    TTableTexts tableTexts(FThermistor.ResultTable, Configuration.ElementType);
    GenerateCSource(tableTexts);
    GenerateCHeader(tableTexts);
    GenerateAsmSource(tableTexts);
    GenerateAsmInclude();
}

void TQuenloxFlow::WizardEnterParametersPageNextButtonClick(const TProgressCallback& progress) {
    CheckRangeExecute();
    RunCodeTableGeneration(progress);
}

// With workingPath "out/" the proposal is "out/ADCLookUpTable". FBaseFileName itself changes only
// when the box's handler passes that text to SetTypedBaseFileName, which recognises the proposal
// and does not count it as chosen.
TGeneratePageView TQuenloxFlow::WizardGenerateCodePagePage(const std::string& workingPath) {
    const bool keep = FBaseFileNameChosen || FAppliedProject.has_value();
    if (!keep)
        FProposedBaseFileName = workingPath + std::string(kProposedBaseName);
    return {keep ? FBaseFileName : FProposedBaseFileName, Configuration.PartNumber,
            Configuration.Identifier};
}

// The sweep is not repeated, because only the texts depend on the identifier. It is stored first
// and so stays even when a template cannot be read.
void TQuenloxFlow::LabeledEditIdentNameChange(const std::string& text) {
    Configuration.Identifier = text;
    TTableTexts tableTexts(FThermistor.ResultTable, Configuration.ElementType);
    GenerateCHeader(tableTexts);
    GenerateAsmSource(tableTexts);
    GenerateAsmInclude();
    GenerateCSource(tableTexts);
}

void TQuenloxFlow::EditPartNumChange(const std::string& text) {
    Configuration.PartNumber = text;
    TTableTexts tableTexts(FThermistor.ResultTable, Configuration.ElementType);
    GenerateCHeader(tableTexts);
    GenerateAsmSource(tableTexts);
    GenerateAsmInclude();
    GenerateCSource(tableTexts);
}

void TQuenloxFlow::FilenameEditResultFileNameChange(const std::string& text) {
    SetTypedBaseFileName(text);
    // The C source is the only text generated from the base name, so the other three remain valid.
    GenerateCSource();
}

// The flag is only ever set here: typing a name of one's own and then the proposal again still
// counts as a choice.
void TQuenloxFlow::SetTypedBaseFileName(const std::string& text) {
    FBaseFileName = text;
    if (text != FProposedBaseFileName)
        FBaseFileNameChosen = true;
}

TSaveResult TQuenloxFlow::SaveAllGeneratedCodeExecute(
    const std::function<void(const std::string&)>& rememberFolder) {
    CheckIdentifier(Configuration.Identifier);
    CheckBaseFileName(FBaseFileName);
    const std::vector<std::string> inputs = InputFiles();
    // All output names are checked before the first write, so a clash on the last file cannot
    // leave the earlier ones already overwritten.
    for (const std::string& file : SavedFileNames(FBaseFileName))
        CheckOutputIsNotInput(file, inputs);
    TSaveResult result;
    result.WorkingFolder = FolderOf(FBaseFileName);
    if (rememberFolder)
        rememberFolder(result.WorkingFolder);
    result.Message = SaveAllGeneratedCode(FBaseFileName, FTexts);
    return result;
}

void TQuenloxFlow::GenerateCHeader() {
    TTableTexts tableTexts(FThermistor.ResultTable, Configuration.ElementType);
    GenerateCHeader(tableTexts);
}

// For a single output this overload builds its own table text; batches call the private overload
// to share one.
void TQuenloxFlow::GenerateCSource() {
    TTableTexts tableTexts(FThermistor.ResultTable, Configuration.ElementType);
    GenerateCSource(tableTexts);
}

void TQuenloxFlow::GenerateAsmSource() {
    TTableTexts tableTexts(FThermistor.ResultTable, Configuration.ElementType);
    GenerateAsmSource(tableTexts);
}

void TQuenloxFlow::GenerateCHeader(TTableTexts& tableTexts) {
    // The assignment happens only after the generator returns, so one that throws leaves the
    // previous text in place.
    FTexts.CHeader = quenlox::GenerateCHeader(TemplateFolder(), Configuration,
                                              FThermistor.ResultTable, tableTexts);
}

void TQuenloxFlow::GenerateCSource(TTableTexts& tableTexts) {
    FTexts.CSource = quenlox::GenerateCSource(TemplateFolder(), Configuration,
                                              FThermistor.ResultTable, FBaseFileName, tableTexts);
}

void TQuenloxFlow::GenerateAsmSource(TTableTexts& tableTexts) {
    FTexts.AsmSource = quenlox::GenerateAsmSource(TemplateFolder(), Configuration,
                                                  FThermistor.ResultTable, tableTexts);
}

void TQuenloxFlow::GenerateAsmInclude() {
    FTexts.AsmInclude =
        quenlox::GenerateAsmInclude(TemplateFolder(), Configuration, FThermistor.ResultTable);
}

void TQuenloxFlow::SaveResGrid(const std::string& path) const {
    CheckIsNotInput(path);
    // Writes the view of the last completed sweep, not ResultTable, which may hold a resistance
    // curve by now.
    SaveResultsCsvFile(FResults, path);
}

std::vector<std::string> TQuenloxFlow::InputFiles() const {
    std::vector<std::string> files = TemplatePaths(TemplateFolder());
    // An empty name means the data or formula came from no file, so there is nothing to protect.
    for (const std::string* file : {&Characteristic.DataFileName(), &FFormulaFile})
        if (!file->empty())
            files.push_back(*file);
    return files;
}

void TQuenloxFlow::CheckIsNotInput(const std::string& path) const {
    CheckOutputIsNotInput(path, InputFiles());
}

}  // namespace quenlox
