// The generated code: its base name, the four texts from the templates and the saves.

#include <string>
#include <utility>

#include "codegen/OutputNames.h"
#include "codegen/Templates.h"
#include "flow/Flow.h"
#include "io/TextFile.h"
#include "util/RealFormat.h"

namespace quenlox {

// A name the user chose is returned unchanged. Otherwise the proposal is recorded, so that
// SetBaseFileName can recognise it. The folder is joined without a separator and must bring its
// own. The reference points into the flow's state and changes with it.
const std::string& TQuenloxFlow::ProposeBaseFileName(const std::string& workingFolder) {
    if (FState.BaseFileNameChosen)
        return FState.Inputs.Code.Out;
    FState.ProposedBaseFileName = workingFolder + std::string(kDefaultBaseFileName);
    return FState.ProposedBaseFileName;
}

void TQuenloxFlow::SetBaseFileName(std::string name) {
    // Accepting the proposal as it stands does not count as a choice, so later proposals may still
    // follow the working folder. The comparison has to come before the move.
    if (name != FState.ProposedBaseFileName)
        FState.BaseFileNameChosen = true;
    FState.Inputs.Code.Out = std::move(name);
}

// Saves the texts as last generated, without generating them again. The checks come first, so an
// Error from one of them leaves the folder unremembered and the files unwritten.
TSaveResult TQuenloxFlow::SaveGeneratedCode(
    const std::function<void(const std::string&)>& rememberFolder) {
    const std::string& baseFileName = FState.Inputs.Code.Out;
    CheckIdentifier(Configuration.Identifier);
    CheckPartNumber(Configuration.PartNumber);
    CheckBaseFileName(baseFileName);
    // Compares the files about to be written with the flow's input files, so that a save does not
    // overwrite its own inputs.
    CheckWrittenFiles(SavedFiles(baseFileName), InputFiles());
    TSaveResult result;
    result.WorkingFolder = FolderOf(baseFileName);
    // The folder is passed on before the save, so it is remembered even if writing fails.
    if (rememberFolder)
        rememberFolder(result.WorkingFolder);
    result.Message = SaveAllGeneratedCode(baseFileName, FState.Texts, {}, TemplateSet().Outputs);
    return result;
}

// Works on a copy, so the maximum the user entered stays in Configuration. A shaped table or an
// empty result keeps it in the copy too, since there is no last uniform row to compute from.
TThermistorConfiguration TQuenloxFlow::GeneratedConfiguration() const {
    TThermistorConfiguration generated = Configuration;
    const int rows = FThermistor.ResultTable.Count;
    if (FState.Shaped || rows < 1)
        return generated;
    // A step that does not divide the range ends the table beyond its maximum (-40 to 125
    // by 2 ends at 126): the texts state where the last entry lies. A step that divides it
    // keeps the maximum as given, digit for digit.
    const long double last =
        Configuration.TempratureMin + Configuration.TemperatureSteps * (rows - 1);
    // The formatted texts are compared, so a rounding remainder too small to print does not
    // replace the maximum. From -40 by 2, 84 rows end at -40 + 2 * 83 = 126 and replace 125; by 1,
    // 166 rows end at 125 and change nothing.
    if (FormatGeneral(last) != FormatGeneral(Configuration.TempratureMax))
        generated.TempratureMax = last;
    return generated;
}

void TQuenloxFlow::GenerateAll() {
    constexpr TGeneratedOutput kOrder[] = {
        TGeneratedOutput::goCHeader, TGeneratedOutput::goAsmSource, TGeneratedOutput::goAsmInclude,
        TGeneratedOutput::goCSource};
    GenerateBatch(kOrder);
}

// The table texts, options and stamp are made once and shared, so the four outputs of a batch
// carry the same stamp. The span's fixed size requires four entries but does not stop one from
// being listed twice.
void TQuenloxFlow::GenerateBatch(std::span<const TGeneratedOutput, 4> order) {
    TTableTexts tableTexts(FThermistor.ResultTable, Configuration.ElementType);
    const TGenerationOptions options = GenerationOptions();
    const std::string stamp = RunStamp();
    for (const TGeneratedOutput output : order) {
        switch (output) {
            case TGeneratedOutput::goCHeader:
                GenerateCHeader(tableTexts, stamp, options);
                break;
            case TGeneratedOutput::goCSource:
                GenerateCSource(tableTexts, stamp, options);
                break;
            case TGeneratedOutput::goAsmSource:
                GenerateAsmSource(tableTexts, stamp, options);
                break;
            case TGeneratedOutput::goAsmInclude:
                GenerateAsmInclude(stamp, options);
                break;
        }
    }
}

// Regenerates this one text from the current state, with its own table texts and a fresh stamp.
// The overloads without arguments below work the same way.
void TQuenloxFlow::GenerateCHeader() {
    TTableTexts tableTexts(FThermistor.ResultTable, Configuration.ElementType);
    const TGenerationOptions options = GenerationOptions();
    GenerateCHeader(tableTexts, RunStamp(), options);
}

void TQuenloxFlow::GenerateCSource() {
    TTableTexts tableTexts(FThermistor.ResultTable, Configuration.ElementType);
    const TGenerationOptions options = GenerationOptions();
    GenerateCSource(tableTexts, RunStamp(), options);
}

void TQuenloxFlow::GenerateAsmSource() {
    TTableTexts tableTexts(FThermistor.ResultTable, Configuration.ElementType);
    const TGenerationOptions options = GenerationOptions();
    GenerateAsmSource(tableTexts, RunStamp(), options);
}

void TQuenloxFlow::GenerateAsmInclude() {
    const TGenerationOptions options = GenerationOptions();
    GenerateAsmInclude(RunStamp(), options);
}

void TQuenloxFlow::GenerateCHeader(TTableTexts& tableTexts, std::string_view runStamp,
                                   const TGenerationOptions& options) {
    // The qualifier is needed because the member functions of the same name hide the free one.
    FState.Texts.CHeader =
        quenlox::GenerateCHeader(TemplateFolder(), GeneratedConfiguration(),
                                 FThermistor.ResultTable, tableTexts, runStamp, options);
}

void TQuenloxFlow::GenerateCSource(TTableTexts& tableTexts, std::string_view runStamp,
                                   const TGenerationOptions& options) {
    // The C source also takes the base name, so Out has to be set before this runs.
    FState.Texts.CSource = quenlox::GenerateCSource(TemplateFolder(), GeneratedConfiguration(),
                                                    FThermistor.ResultTable, FState.Inputs.Code.Out,
                                                    tableTexts, runStamp, options);
}

void TQuenloxFlow::GenerateAsmSource(TTableTexts& tableTexts, std::string_view runStamp,
                                     const TGenerationOptions& options) {
    // The text is emptied and not just skipped, so assembler code from an earlier run does not
    // remain beside the new C code.
    if (!MakesAssembler()) {
        FState.Texts.AsmSource = {};
        return;
    }
    FState.Texts.AsmSource =
        quenlox::GenerateAsmSource(TemplateFolder(), GeneratedConfiguration(),
                                   FThermistor.ResultTable, tableTexts, runStamp, options);
}

void TQuenloxFlow::GenerateAsmInclude(std::string_view runStamp,
                                      const TGenerationOptions& options) {
    if (!MakesAssembler()) {
        FState.Texts.AsmInclude = {};
        return;
    }
    FState.Texts.AsmInclude = quenlox::GenerateAsmInclude(
        TemplateFolder(), GeneratedConfiguration(), FThermistor.ResultTable, runStamp, options);
}

void TQuenloxFlow::SaveResultsTable(const std::string& path) const {
    // Checked before writing, so that the results do not replace a file the flow reads from.
    CheckIsNotInput(path);
    SaveResultsCsvFile(FState.Results, path);
}

}  // namespace quenlox
