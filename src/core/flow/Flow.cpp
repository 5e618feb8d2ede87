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

TQuenloxFlow::TQuenloxFlow(std::string templateFolder, char decimalSeparator)
    : Evaluator(Configuration),
      Thermistor(Configuration, Evaluator.AsCodeFunction(), MeasuredData),
      Characteristic(Configuration, MeasuredData, Thermistor),
      FTemplateFolder(std::move(templateFolder)),
      FDecimalSeparator(decimalSeparator) {
    Thermistor.CodeBatchFunction = Evaluator.AsCodeBatchFunction();
    Characteristic.DecimalSeparator = decimalSeparator;
    Evaluator.SetFormulaLines(kStartFormulaLines);
    ShowADCCodeRange(Configuration, FRangeLabels);
}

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
    LoadMeasuredDataFile(path, Configuration, MeasuredData, FDecimalSeparator);
    if (!Thermistor.FitCoefficients())
        throw Error(std::string(msg::kParametersBadCalculated));
}

TParametersPageView TQuenloxFlow::WizardEnterParametersPagePage(
    const std::string& partNumberBoxText) {
    Configuration.ResultTemperatureUnits = Configuration.InputTemperatureUnits;
    Configuration.PartNumber = partNumberBoxText;
    ShowADCCodeRange(Configuration, FRangeLabels);
    TParametersPageView view;
    view.ResultTemperatureUnitsIndex = static_cast<int>(Configuration.ResultTemperatureUnits);
    view.ADCResolutionIndex = Configuration.ADCResolution;
    view.ADCTypeIndex = Configuration.ADCType;
    view.TempMinText = FormatGeneral(Configuration.TempratureMin, FDecimalSeparator);
    view.TempMaxText = FormatGeneral(Configuration.TempratureMax, FDecimalSeparator);
    view.TempStepText = FormatGeneral(Configuration.TemperatureSteps, FDecimalSeparator);
    view.ADCMinText = FRangeLabels.ADCMinText;
    view.ADCMaxText = FRangeLabels.ADCMaxText;
    return view;
}

const TRangeLabels& TQuenloxFlow::ComboBoxADCSettingsChange(int resolutionIndex, int typeIndex) {
    Configuration.SetADCResolution(static_cast<std::uint8_t>(resolutionIndex));
    Configuration.ADCType = static_cast<std::uint8_t>(typeIndex);
    ShowADCCodeRange(Configuration, FRangeLabels);
    return CheckRangeExecute();
}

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
    quenlox::CheckRangeExecute(Thermistor, FRangeLabels);
    return FRangeLabels;
}

std::string TQuenloxFlow::CheckSyntaxExecute() {
    const TTableData& table = Thermistor.ResultTable;
    if (table.Count > 0)
        Evaluator.EvaluateFormula(table.GetValue(0), table.GetTemperature(0));
    else
        Evaluator.EvaluateFormula(kSampleResistance, kSampleTemperature);
    return std::string(msg::kFormulaSyntaxCorrect);
}

void TQuenloxFlow::NewPreset() {
    Evaluator.SetFormulaLines({});
}

void TQuenloxFlow::LoadPreset(const std::string& path) {
    Evaluator.SetFormulaLines(LoadPresetFile(path));
}

void TQuenloxFlow::SaveAsPreset(const std::string& path) const {
    SavePresetFile(path, Evaluator.FormulaLines());
}

void TQuenloxFlow::RunSweep(const TProgressCallback& progress) {
    Thermistor.BuildCodeTable(progress);
    MendElementType(Thermistor.ResultTable, Configuration);
    FResults = TResultsView(Thermistor.ResultTable, Configuration.ElementType,
                            Configuration.ResultTemperatureUnits);
}

void TQuenloxFlow::RunCodeTableGeneration(const TProgressCallback& progress) {
    RunSweep(progress);
    TTableTexts tableTexts(Thermistor.ResultTable, Configuration.ElementType);
    GenerateCSource(tableTexts);
    GenerateCHeader(tableTexts);
    GenerateAsmSource(tableTexts);
    GenerateAsmInclude();
}

void TQuenloxFlow::WizardEnterParametersPageNextButtonClick(const TProgressCallback& progress) {
    CheckRangeExecute();
    RunCodeTableGeneration(progress);
}

TGeneratePageView TQuenloxFlow::WizardGenerateCodePagePage(const std::string& workingPath) {
    return {workingPath + std::string(kProposedBaseName), Configuration.PartNumber,
            Configuration.Identifier};
}

void TQuenloxFlow::LabeledEditIdentNameChange(const std::string& text) {
    Configuration.Identifier = text;
    TTableTexts tableTexts(Thermistor.ResultTable, Configuration.ElementType);
    GenerateCHeader(tableTexts);
    GenerateAsmSource(tableTexts);
    GenerateAsmInclude();
    GenerateCSource(tableTexts);
}

void TQuenloxFlow::EditPartNumChange(const std::string& text) {
    Configuration.PartNumber = text;
    TTableTexts tableTexts(Thermistor.ResultTable, Configuration.ElementType);
    GenerateCHeader(tableTexts);
    GenerateAsmSource(tableTexts);
    GenerateAsmInclude();
    GenerateCSource(tableTexts);
}

void TQuenloxFlow::FilenameEditResultFileNameChange(const std::string& text) {
    FBaseFileName = text;
    GenerateCSource();
}

TSaveResult TQuenloxFlow::SaveAllGeneratedCodeExecute(
    const std::function<void(const std::string&)>& rememberFolder) {
    CheckIdentifier(Configuration.Identifier);
    CheckBaseFileName(FBaseFileName);
    TSaveResult result;
    result.WorkingFolder = FolderOf(FBaseFileName);
    if (rememberFolder)
        rememberFolder(result.WorkingFolder);
    result.Message = SaveAllGeneratedCode(FBaseFileName, FTexts);
    return result;
}

void TQuenloxFlow::GenerateCHeader() {
    TTableTexts tableTexts(Thermistor.ResultTable, Configuration.ElementType);
    GenerateCHeader(tableTexts);
}

void TQuenloxFlow::GenerateCSource() {
    TTableTexts tableTexts(Thermistor.ResultTable, Configuration.ElementType);
    GenerateCSource(tableTexts);
}

void TQuenloxFlow::GenerateAsmSource() {
    TTableTexts tableTexts(Thermistor.ResultTable, Configuration.ElementType);
    GenerateAsmSource(tableTexts);
}

void TQuenloxFlow::GenerateCHeader(TTableTexts& tableTexts) {
    FTexts.CHeader = quenlox::GenerateCHeader(FTemplateFolder, Configuration,
                                              Thermistor.ResultTable, tableTexts);
}

void TQuenloxFlow::GenerateCSource(TTableTexts& tableTexts) {
    FTexts.CSource = quenlox::GenerateCSource(FTemplateFolder, Configuration,
                                              Thermistor.ResultTable, FBaseFileName, tableTexts);
}

void TQuenloxFlow::GenerateAsmSource(TTableTexts& tableTexts) {
    FTexts.AsmSource = quenlox::GenerateAsmSource(FTemplateFolder, Configuration,
                                                  Thermistor.ResultTable, tableTexts);
}

void TQuenloxFlow::GenerateAsmInclude() {
    FTexts.AsmInclude =
        quenlox::GenerateAsmInclude(FTemplateFolder, Configuration, Thermistor.ResultTable);
}

void TQuenloxFlow::SaveResGrid(const std::string& path) const {
    SaveResultsCsvFile(FResults, path);
}

}  // namespace quenlox
