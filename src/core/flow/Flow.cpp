/*
 * Builds the flow's parts around one shared state and guards its input files against being
 * overwritten. The constructor hands FState's configuration and measured data to the evaluator,
 * thermistor and page. InputFiles gathers its list anew on each call, and both target checks start
 * from it.
 */
#include "flow/Flow.h"

#include <string>
#include <utility>

#include "codegen/OutputNames.h"
#include "codegen/Templates.h"
#include "io/TextFile.h"

namespace quenlox {

// Members initialise in the order the class declares them, so FState must stay declared before the
// parts built on it, and FEvaluator before FThermistor.
TQuenloxFlow::TQuenloxFlow(std::string templateFolder, char decimalSeparator)
    : Configuration(FState.Configuration),
      FEvaluator(FState.Configuration),
      FThermistor(FState.Configuration, FEvaluator.AsCodeFunction(), FState.MeasuredData),
      Characteristic(FState.Configuration, FState.MeasuredData, FThermistor),
      FTemplateFolder(std::move(templateFolder)),
      FDecimalSeparator(decimalSeparator) {
    Characteristic.DecimalSeparator = decimalSeparator;
    StartFormula(kStartFormulaLines);
    ShowADCCodeRange(Configuration, FState.RangeLabels);
}

void TQuenloxFlow::SetMessageHandler(std::function<void(const std::string&)> handler) {
    FMessageHandler = std::move(handler);
    FEvaluator.SetMessageHandler(FMessageHandler);
}

void TQuenloxFlow::SetDecimalSeparator(char separator) {
    FDecimalSeparator = separator;
    // The page keeps its own separator, so both must change together.
    Characteristic.DecimalSeparator = separator;
}

std::vector<std::string> TQuenloxFlow::InputFiles() const {
    std::vector<std::string> files = TemplatePaths(TemplateFolder(), TemplateSet());
    for (const std::string* file :
         {&Characteristic.DataFileName(), &FState.Inputs.Formula.File, &FProjectFile})
        if (!file->empty())
            files.push_back(*file);
    return files;
}

void TQuenloxFlow::CheckIsNotInput(const std::string& path) const {
    CheckOutputIsNotInput(path, InputFiles());
}

void TQuenloxFlow::CheckProjectFileTarget(const std::string& path) const {
    CheckRegularTarget(path);
    std::vector<std::string> inputs = InputFiles();
    // Only this local list loses the project file; CheckIsNotInput still refuses it.
    std::erase(inputs, FProjectFile);
    CheckOutputIsNotInput(path, inputs);
    CheckResultsFileIsNotOutput(path, BaseFileName(), kProjectFileRole);
}

}  // namespace quenlox
