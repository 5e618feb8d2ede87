// The run stamp of the flow's generated texts.

#include "codegen/RunStamp.h"
#include "flow/Flow.h"

namespace quenlox {

namespace {

// The kind and the count precede the entries, so 2500 stored as hundredths does not stamp like
// 2500 degrees, and the end of the list is fixed.
void AddTemperatures(TRunStamp& stamp, const TStoredTemperatures& temperatures) {
    stamp.AddInteger(temperatures.Centi ? 1 : 0)
        .AddInteger(static_cast<std::int64_t>(temperatures.Size()));
    for (std::size_t i = 0; i < temperatures.Size(); ++i)
        if (temperatures.Centi)
            stamp.AddInteger(temperatures.Hundredths[i]);
        else
            stamp.AddNumber(temperatures.Degrees[i]);
}

/// The shape and every entry of a breakpoint or indexed table.
void AddShapedTable(TRunStamp& stamp, const TShapedTable& table) {
    stamp.Add("shape").Add(ShapeName(table.Shape));
    if (table.Shape == TTableShape::tsBreakpoints) {
        // The count marks where the codes end and the temperatures begin.
        stamp.AddInteger(static_cast<std::int64_t>(table.Breakpoints.Codes.size()));
        for (const std::int32_t code : table.Breakpoints.Codes) stamp.AddInteger(code);
        AddTemperatures(stamp, table.Breakpoints.Temperatures);
    } else {
        // An indexed table has no list of codes; its first code and shift take their place.
        stamp.AddInteger(table.Indexed.FirstCode).AddInteger(table.Indexed.Shift);
        AddTemperatures(stamp, table.Indexed.Temperatures);
    }
}

}  // namespace

// Collects what the generated texts depend on, each group under a name or a count so that
// neighbouring groups cannot run together. An input that comes to affect the texts has to be added
// here, or different runs would share a stamp. Changing the order changes every stamp.
std::string TQuenloxFlow::RunStamp() const {
    TRunStamp stamp;
    stamp.Add("Quenlox").Add(QUENLOX_VERSION);
    AddTemplates(stamp, TemplateFolder(), TemplateSet());
    const TCodeInput& code = FState.Inputs.Code;
    // -1 records that no line ends were chosen.
    stamp.Add("code")
        .AddInteger(static_cast<int>(code.Asm))
        .AddInteger(code.LineEnds ? static_cast<int>(*code.LineEnds) : -1)
        .AddInteger(static_cast<int>(code.Outputs));
    AddConfiguration(stamp, Configuration);
    stamp.Add("measured data");
    AddTable(stamp, FState.MeasuredData);
    stamp.Add("formula").AddInteger(static_cast<std::int64_t>(FEvaluator.FormulaLines().size()));
    for (const std::string& line : FEvaluator.FormulaLines()) stamp.Add(line);
    stamp.Add("parameters").AddInteger(static_cast<std::int64_t>(ParameterSettings().size()));
    // Text and value are both stamped, so rewriting a number in another form changes the stamp.
    for (const TParameterSetting& setting : ParameterSettings())
        stamp.Add(setting.Name).Add(setting.Text).AddNumber(setting.Value);
    stamp.Add("table");
    AddTable(stamp, FThermistor.ResultTable);
    // A uniform table's stamp is the one it had before tables had shapes.
    if (FState.Shaped)
        AddShapedTable(stamp, FState.Shaped->Table);
    return stamp.Text();
}

}  // namespace quenlox
