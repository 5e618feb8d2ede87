#include "CliCommands.h"

#include <charconv>
#include <filesystem>
#include <ostream>

#include "flow/Flow.h"
#include "io/DataFolder.h"
#include "io/TextFile.h"
#include "util/NumberEntry.h"
#include "util/Rounding.h"

namespace quenlox::cli {

namespace {

/// "%.17g" of a number, independent of the locale.
std::string G17(long double value) {
    char buffer[64];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 17);
    return std::string(buffer, result.ptr);
}

long double Number(const std::string& text) {
    return StrToFloatStrict(text, '.');
}

int UnitsIndex(const std::string& units) {
    return units == "f" ? 1 : 0;
}

void PrintMessagesTo(TQuenloxFlow& flow, std::ostream& err) {
    flow.Evaluator.SetMessageHandler([&err](const std::string& text) { err << text << '\n'; });
}

/// Page 1: the characteristic from the options, as the page's Next accepts it.
void ReadCharacteristic(TQuenloxFlow& flow, const TCharacteristicOptions& options) {
    if (!options.Measured.empty()) {
        flow.Characteristic.RadioGroupFunctionFormClick(1);
        flow.Characteristic.RadioGroupTemperatureUnitsClick(UnitsIndex(options.InputUnits));
        flow.LoadMeasuredCharacteristic(options.Measured);
        return;
    }
    const std::vector<std::string> c = SplitCoefficients(options.Coefficients);
    flow.SetCoefficientTexts(c.size() > 0 ? c[0] : "0", c.size() > 1 ? c[1] : "0",
                             c.size() > 2 ? c[2] : "0");
    flow.Characteristic.ThermistorTypeRadioClick(options.Type == "ptc" ? 1 : 0);
    flow.Characteristic.RadioGroupTemperatureUnitsClick(UnitsIndex(options.InputUnits));
}

void ApplyAdc(TQuenloxFlow& flow, const TAdcOptions& adc) {
    flow.Configuration.SetADCResolution(static_cast<std::uint8_t>(adc.Bits - 6));
    flow.Configuration.ADCType = adc.Signed ? 1 : 0;
}

/// Page 1 and page 2 up to the range check, which prints the saturation warning.
void PrepareSweep(TQuenloxFlow& flow, const TGenerateOptions& options, std::ostream& err) {
    PrintMessagesTo(flow, err);
    ReadCharacteristic(flow, options.Characteristic);
    flow.WizardEnterParametersPagePage(options.PartNumber);
    flow.EditTempResChange(options.Sweep.TMin);
    flow.EditTempMaxChange(options.Sweep.TMax);
    flow.EditTempStepChange(options.Sweep.Step);
    if (!options.Sweep.ResultUnits.empty())
        flow.ComboBoxResultTemperatureUnitsChange(UnitsIndex(options.Sweep.ResultUnits));
    ApplyAdc(flow, options.Adc);
    if (!options.Formula.empty())
        flow.LoadPreset(options.Formula);
    flow.Configuration.Identifier = options.Identifier;
    const TRangeLabels& labels = flow.CheckRangeExecute();
    if (labels.WarningRed)
        err << labels.WarningText << '\n';
}

}  // namespace

std::vector<std::string> SplitCoefficients(const std::string& text) {
    std::vector<std::string> fields;
    if (text.empty())
        return fields;
    std::size_t start = 0;
    for (std::size_t comma; (comma = text.find(',', start)) != std::string::npos; start = comma + 1)
        fields.push_back(text.substr(start, comma - start));
    fields.push_back(text.substr(start));
    return fields;
}

std::string ProgramFolder() {
    std::error_code error;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error)
        return {};
    return exe.parent_path().string() + "/";
}

void RunGenerate(const TGenerateOptions& options, std::ostream& out, std::ostream& err) {
    TQuenloxFlow flow(options.Templates.empty() ? FindDataFolder(ProgramFolder())
                                                : options.Templates);
    PrepareSweep(flow, options, err);
    flow.SetBaseFileName(options.Out);
    flow.RunCodeTableGeneration();
    flow.SaveAllGeneratedCodeExecute();
    for (const char* extension : {".c", ".h", ".asm", ".inc"})
        out << ChangeFileExt(options.Out, extension) << '\n';
    if (!options.Csv.empty())
        flow.SaveResGrid(options.Csv);
}

void RunTable(const TGenerateOptions& options, std::ostream& out, std::ostream& err) {
    TQuenloxFlow flow;
    PrepareSweep(flow, options, err);
    flow.RunSweep();
    if (!options.Raw) {
        out << WriteResultsCsvText(flow.Results());
        return;
    }
    const TTableData& table = flow.Thermistor.ResultTable;
    for (int i = 0; i < table.Count; ++i)
        out << G17(table.GetTemperature(i)) << ',' << G17(table.GetValue(i)) << '\n';
}

void RunResistance(const TCharacteristicOptions& options, const std::vector<std::string>& temps,
                   std::ostream& out, std::ostream& err) {
    TQuenloxFlow flow;
    PrintMessagesTo(flow, err);
    ReadCharacteristic(flow, options);
    const bool fahrenheit = options.InputUnits == "f";
    for (const std::string& text : temps) {
        const long double t = Number(text);
        const long double celsius = fahrenheit ? FahrenheitToCelsius(t) : t;
        const double ohms = flow.Thermistor.ResistanceAt(static_cast<double>(celsius));
        out << G17(t) << ',' << G17(ohms) << '\n';
    }
}

void RunFit(const TCharacteristicOptions& options, std::ostream& out, std::ostream& err) {
    TQuenloxFlow flow;
    PrintMessagesTo(flow, err);
    ReadCharacteristic(flow, options);
    for (int i = 0; i < 3; ++i) out << G17(flow.Configuration.GetCoefficient(i).Value) << '\n';
    out << G17(flow.Thermistor.TwoTermCoefficients[1]) << '\n'
        << G17(flow.Thermistor.TwoTermCoefficients[2]) << '\n';
}

void RunEval(const TEvalOptions& options, std::ostream& out, std::ostream& err) {
    TQuenloxFlow flow;
    PrintMessagesTo(flow, err);
    const std::vector<std::string> coefficients = SplitCoefficients(options.Coefficients);
    for (std::size_t i = 0; i < coefficients.size() && i < 3; ++i)
        flow.Configuration.SetCoefficientValue(static_cast<int>(i), Number(coefficients[i]));
    ApplyAdc(flow, options.Adc);
    if (!options.Formula.empty())
        flow.LoadPreset(options.Formula);
    out << G17(flow.Evaluator.EvaluateFormula(Number(options.Rt), Number(options.Tk))) << '\n';
}

}  // namespace quenlox::cli
