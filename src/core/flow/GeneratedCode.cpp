// The generated code: its base name, the four texts from the templates and the saves.

#include <string>
#include <utility>

#include "codegen/OutputNames.h"
#include "codegen/Templates.h"
#include "flow/Flow.h"
#include "io/TextFile.h"

namespace quenlox {

const std::string& TQuenloxFlow::ProposeBaseFileName(const std::string& workingFolder) {
    if (FState.BaseFileNameChosen)
        return FState.Inputs.Code.Out;
    FState.ProposedBaseFileName = workingFolder + std::string(kDefaultBaseFileName);
    return FState.ProposedBaseFileName;
}

void TQuenloxFlow::SetBaseFileName(std::string name) {
    if (name != FState.ProposedBaseFileName)
        FState.BaseFileNameChosen = true;
    FState.Inputs.Code.Out = std::move(name);
}

TSaveResult TQuenloxFlow::SaveGeneratedCode(
    const std::function<void(const std::string&)>& rememberFolder) {
    const std::string& baseFileName = FState.Inputs.Code.Out;
    CheckIdentifier(Configuration.Identifier);
    CheckBaseFileName(baseFileName);
    const std::vector<std::string> inputs = InputFiles();
    for (const std::string& file : SavedFileNames(baseFileName))
        CheckOutputIsNotInput(file, inputs);
    TSaveResult result;
    result.WorkingFolder = FolderOf(baseFileName);
    if (rememberFolder)
        rememberFolder(result.WorkingFolder);
    result.Message = SaveAllGeneratedCode(baseFileName, FState.Texts);
    return result;
}

void TQuenloxFlow::GenerateAll() {
    TTableTexts tableTexts(FThermistor.ResultTable, Configuration.ElementType);
    GenerateCHeader(tableTexts);
    GenerateAsmSource(tableTexts);
    GenerateAsmInclude();
    GenerateCSource(tableTexts);
}

void TQuenloxFlow::GenerateCHeader() {
    TTableTexts tableTexts(FThermistor.ResultTable, Configuration.ElementType);
    GenerateCHeader(tableTexts);
}

void TQuenloxFlow::GenerateCSource() {
    TTableTexts tableTexts(FThermistor.ResultTable, Configuration.ElementType);
    GenerateCSource(tableTexts);
}

void TQuenloxFlow::GenerateAsmSource() {
    TTableTexts tableTexts(FThermistor.ResultTable, Configuration.ElementType);
    GenerateAsmSource(tableTexts);
}

void TQuenloxFlow::GenerateCHeader(TTableTexts& tableTexts) {
    FState.Texts.CHeader = quenlox::GenerateCHeader(TemplateFolder(), Configuration,
                                                    FThermistor.ResultTable, tableTexts);
}

void TQuenloxFlow::GenerateCSource(TTableTexts& tableTexts) {
    FState.Texts.CSource =
        quenlox::GenerateCSource(TemplateFolder(), Configuration, FThermistor.ResultTable,
                                 FState.Inputs.Code.Out, tableTexts);
}

void TQuenloxFlow::GenerateAsmSource(TTableTexts& tableTexts) {
    FState.Texts.AsmSource = quenlox::GenerateAsmSource(TemplateFolder(), Configuration,
                                                        FThermistor.ResultTable, tableTexts);
}

void TQuenloxFlow::GenerateAsmInclude() {
    FState.Texts.AsmInclude =
        quenlox::GenerateAsmInclude(TemplateFolder(), Configuration, FThermistor.ResultTable);
}

void TQuenloxFlow::SaveResultsTable(const std::string& path) const {
    CheckIsNotInput(path);
    SaveResultsCsvFile(FState.Results, path);
}

}  // namespace quenlox
