// What the generated files say they were made from, and the options of a generation.

#include <string>
#include <vector>

#include "codegen/OutputNames.h"
#include "codegen/RunStamp.h"
#include "flow/Flow.h"
#include "io/TextFile.h"
#include "model/SensorCharacteristic.h"
#include "script/Names.h"
#include "util/Messages.h"

namespace quenlox {

namespace {

// Every line, the last included, gets its own line end, so the split into lines counts in the
// hash: "ab", "c" gives "ab\nc\n", while "a", "bc" gives "a\nbc\n".
std::string JoinedLines(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text.append(line).append("\n");
    return text;
}

/// A file by its name alone, so that the same inputs in another folder give the same text.
std::string CommentFileName(const std::string& path, std::string_view field) {
    std::string name = FileNameOf(path);
    CheckCommentText(field, name);
    return name;
}

// Hashes the bytes of the doubles themselves, temperature before value, with no rounding to text.
// A change in the last bit or in the order of the pairs gives another hash, and the bytes also
// depend on how the machine stores a double. An empty table hashes an empty string.
std::string TableHash(const TTableData& table) {
    std::string bytes;
    for (int i = 0; i < table.Count; ++i) {
        const double pair[] = {table.GetTemperature(i), table.GetValue(i)};
        bytes.append(reinterpret_cast<const char*>(pair), sizeof pair);
    }
    return ContentHash(bytes);
}

/// Whether the table was chosen for the shape and size in effect: a new number of entries
/// or index shift keeps the earlier table (a choice that fails leaves it) but generates none.
bool ChosenFor(const TShapedTable& table, TTableShape shape, int size) {
    if (table.Shape != shape)
        return false;
    // What size means depends on the shape: the number of codes for breakpoints, the index shift
    // otherwise. A table of 16 codes doesn't match a size of 32.
    if (shape == TTableShape::tsBreakpoints)
        return table.Breakpoints.Codes.size() == static_cast<std::size_t>(size);
    return table.Indexed.Shift == size;
}

std::string_view UnitsName(TTemperatureUnitsEnum units) {
    return units == TTemperatureUnitsEnum::mFahrenheit ? "Fahrenheit" : "Celsius";
}

}  // namespace

// Builds the lines in a fixed order: characteristic, fit, data, formula, parameters, converter,
// range, shape and version. Some appear only when they apply. It describes the table held in the
// state, so that table must be settled before the call.
std::vector<std::string> TQuenloxFlow::MadeFrom() {
    using msg::FillFields;
    using msg::RealText;
    std::vector<std::string> lines;
    lines.push_back(FillFields(msg::kMadeFromCharacteristicFormat,
                               {FThermistor.PrepareCharacteristic()->Description()}));
    const TRepresentationForm form = Characteristic.Form();
    const bool fitted = form == TRepresentationForm::rfTable;
    if (fitted) {
        // Indices 1 to 3 are read without a check, so a fitted form needs at least four
        // coefficients here.
        const std::vector<double>& coefficients = FThermistor.FittedCoefficients;
        lines.push_back(FillFields(
            msg::kMadeFromFittedFormat,
            {RealText(coefficients[1]), RealText(coefficients[2]), RealText(coefficients[3])}));
    }
    const std::string& dataFile = Characteristic.DataFileName();
    const bool readsData =
        form == TRepresentationForm::rfTable || form == TRepresentationForm::rfRtTable;
    // The pairs the table was made from; the data file names them while it still holds
    // them.
    const TTableData& pairs = FState.MeasuredData;
    // The file is named only if it still holds the pairs in use. Otherwise their count is given,
    // and in both cases the hash is that of the pairs in memory, not of the file.
    if (readsData && !dataFile.empty() &&
        FDataFileCheck.Holds(dataFile, TablePairs(pairs), FDecimalSeparator))
        lines.push_back(
            FillFields(msg::kMadeFromDataFileFormat,
                       {CommentFileName(dataFile, msg::kDataFileNameField), TableHash(pairs)}));
    else if (readsData)
        lines.push_back(FillFields(msg::kMadeFromDataPairsFormat,
                                   {std::to_string(pairs.Count), TableHash(pairs)}));

    // One hash of the current lines serves all three cases below. A formula file comes first and
    // stays named after edits, where the hash shows the difference. A preset's name is dropped as
    // soon as the lines differ, and the formula is then described by its line count.
    const std::string formulaHash = ContentHash(JoinedLines(FormulaLines()));
    const TFormulaInput& formula = FState.Inputs.Formula;
    if (!formula.File.empty())
        lines.push_back(
            FillFields(msg::kMadeFromFormulaFileFormat,
                       {CommentFileName(formula.File, msg::kFormulaFileNameField), formulaHash}));
    else if (const std::string preset = FormulaPreset(); !preset.empty())
        lines.push_back(FillFields(msg::kMadeFromPresetFormat, {preset, formulaHash}));
    else
        lines.push_back(FillFields(msg::kMadeFromTypedFormulaFormat,
                                   {std::to_string(FormulaLines().size()), formulaHash}));

    std::string parameters;
    // Follows the order of declaration and starts from the declared text, which a setting of the
    // same name overrides. With R1 declared as 10 and R2 as 20, setting R2 to 30 gives "R1 = 10,
    // R2 = 30". Settings for names the formula doesn't declare are left out.
    for (const TFormulaParameter& parameter : FormulaParameters()) {
        std::string value = parameter.ValueText;
        for (const TParameterSetting& setting : ParameterSettings())
            if (script::SameName(setting.Name, parameter.Name))
                value = setting.Text;
        if (!parameters.empty())
            parameters += ", ";
        parameters += parameter.Name + " = " + value;
    }
    if (!parameters.empty())
        lines.push_back(FillFields(msg::kMadeFromParametersFormat, {parameters}));

    lines.push_back(
        FillFields(msg::kMadeFromAdcFormat, {std::to_string(Configuration.ADCBits()),
                                             Configuration.ADCSigned() ? "signed" : "unsigned"}));
    // The entries of a breakpoint or indexed table are chosen over the range: no step made
    // them.
    if (FState.Shaped)
        lines.push_back(FillFields(
            msg::kMadeFromRangeFormat,
            {RealText(Configuration.TempratureMin), RealText(Configuration.TempratureMax),
             UnitsName(Configuration.ResultTemperatureUnits)}));
    else
        lines.push_back(FillFields(
            msg::kMadeFromSweepFormat,
            {RealText(Configuration.TempratureMin), RealText(Configuration.TempratureMax),
             RealText(Configuration.TemperatureSteps),
             UnitsName(Configuration.ResultTemperatureUnits)}));
    lines.push_back(ShapeLine());
    lines.push_back(FillFields(msg::kMadeFromVersionFormat, {QUENLOX_VERSION}));
    return lines;
}

// Describes the table that was actually chosen, not the shape now selected, and calls it uniform
// when there is none.
std::string TQuenloxFlow::ShapeLine() const {
    if (!FState.Shaped)
        return msg::FillFields(msg::kMadeFromShapeFormat, {ShapeName(TTableShape::tsUniform)});
    const TShapedTable& table = FState.Shaped->Table;
    if (table.Shape == TTableShape::tsBreakpoints)
        return msg::FillFields(msg::kMadeFromBreakpointsFormat,
                               {std::to_string(table.Breakpoints.Codes.size())});
    return msg::FillFields(
        msg::kMadeFromIndexedFormat,
        {std::to_string(table.Indexed.Shift), std::to_string(table.Indexed.Temperatures.Size())});
}

// Settles the table first, since the options point to it and MadeFrom describes it. Swapping these
// steps could leave the generated files describing an earlier table.
TGenerationOptions TQuenloxFlow::GenerationOptions() {
    // Choosing is skipped when the held table already fits: an indexed table with shift 4 is
    // reused while the size stays 4, and chosen again when it becomes 5.
    if (Shape() != TTableShape::tsUniform &&
        (!FState.Shaped || !ChosenFor(FState.Shaped->Table, Shape(), ShapeSize())))
        ChooseTableShape();
    TGenerationOptions options;
    options.Templates = TemplateSet();
    // The options only borrow the table from the state, so they must not be used after it is
    // replaced or cleared.
    if (FState.Shaped)
        options.Shaped = &FState.Shaped->Table;
    options.LineEnds = FState.Inputs.Code.LineEnds;
    options.MadeFrom = MadeFrom();
    options.TemplateWarning = FTemplateWarningHandler;
    return options;
}

}  // namespace quenlox
