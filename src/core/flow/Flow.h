#pragma once
// The wizard's pipeline without a window. One TQuenloxFlow owns everything the three
// pages work on and runs their steps; the GUI forwards its events to the methods named
// after them and shows what they return, the command line calls them in the wizard's
// order. Every method raises quenlox::Error with the system's message on failure; what
// was changed before the failure stays changed (as the pages behave).

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "codegen/RangeCheck.h"
#include "codegen/Results.h"
#include "codegen/SaveGenerated.h"
#include "codegen/TableFormat.h"
#include "flow/CharacteristicPage.h"
#include "formula/FormulaEvaluator.h"
#include "model/Configuration.h"
#include "model/TableData.h"
#include "model/Thermistor.h"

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

class TQuenloxFlow {
  public:
    /// Configuration defaults, the start formula, the characteristic page in the
    /// analytical form, templates looked up in `templateFolder` ("" = current folder).
    explicit TQuenloxFlow(std::string templateFolder = {}, char decimalSeparator = '.');
    TQuenloxFlow(const TQuenloxFlow&) = delete;
    TQuenloxFlow& operator=(const TQuenloxFlow&) = delete;

    // Owned objects, in the order of construction. They are changed, never replaced.
    TThermistorConfiguration Configuration;
    TTableData MeasuredData{100};
    TFormulaEvaluator Evaluator;
    TThermistor Thermistor;  ///< CodeFunction = Evaluator
    TCharacteristicPage Characteristic;

    /// The locale's decimal separator for numbers typed or shown (not generated code).
    char DecimalSeparator() const { return FDecimalSeparator; }
    void SetDecimalSeparator(char separator);
    const std::string& TemplateFolder() const { return FTemplateFolder; }
    void SetTemplateFolder(std::string folder) { FTemplateFolder = std::move(folder); }

    // Characteristic (page 1), for the command line; the GUI uses Characteristic.
    /// The analytical form with the three coefficient texts, checked as page 1's Next
    /// checks them. Raises the grid's and the page's messages.
    void SetCoefficientTexts(const std::string& a, const std::string& b, const std::string& c);
    /// The table form from a measured-data file, fitted. Raises the load's and the fit's
    /// messages.
    void LoadMeasuredCharacteristic(const std::string& path);

    // Formula page (page 2).
    /// Page entry: result units := input units, PartNumber := `partNumberBoxText` (the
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
    const std::vector<std::string>& FormulaLines() const { return Evaluator.FormulaLines(); }
    void SetFormulaLines(std::vector<std::string> lines) {
        Evaluator.SetFormulaLines(std::move(lines));
    }
    void SetFormulaText(std::string_view text) { Evaluator.SetFormulaText(text); }
    /// Empties the formula.
    void NewPreset();
    /// Replaces the formula with the file's lines; raises "Cannot open file "%s". %s"
    /// (the formula stays).
    void LoadPreset(const std::string& path);
    /// Raises "Cannot create file "%s". %s".
    void SaveAsPreset(const std::string& path) const;

    // Sweep and generation.
    /// The sweep (progress 0..100 after every row), the element-type check of the table,
    /// the results view. A failing row keeps the rows before it; the view is then not
    /// refreshed.
    void RunSweep(const TProgressCallback& progress = {});
    /// RunSweep, then GenerateCSource, GenerateCHeader, GenerateAsmSource and
    /// GenerateAsmInclude. A missing template raises "Cannot open file "%s". %s": that
    /// output keeps its previous text and the later ones are not generated.
    void RunCodeTableGeneration(const TProgressCallback& progress = {});
    /// Page 2's Next: CheckRangeExecute, then RunCodeTableGeneration. On an error the
    /// wizard stays on page 2.
    void WizardEnterParametersPageNextButtonClick(const TProgressCallback& progress = {});

    // Generate-code page (page 3).
    /// Page entry: base name := workingPath + "ADCLookUpTable" (workingPath ends with a
    /// path delimiter or is empty). Regenerates nothing itself: the GUI writes the texts
    /// into the boxes and the boxes' change handlers below run for the ones that changed.
    TGeneratePageView WizardGenerateCodePagePage(const std::string& workingPath);
    /// Identifier := text; regenerates C header, asm source, asm include, C source.
    void LabeledEditIdentNameChange(const std::string& text);
    /// PartNumber := text; regenerates C header, asm source, asm include, C source.
    void EditPartNumChange(const std::string& text);
    /// Base name := text; regenerates the C source only.
    void FilenameEditResultFileNameChange(const std::string& text);
    /// Sets the base name without regenerating (for the command line).
    void SetBaseFileName(std::string name) { FBaseFileName = std::move(name); }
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

    std::string FTemplateFolder;
    char FDecimalSeparator;
    std::string FBaseFileName = "ADCLookUpTable";
    TRangeLabels FRangeLabels;
    TGeneratedTexts FTexts;
    TResultsView FResults;
};

}  // namespace quenlox
