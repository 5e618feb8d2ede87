// The run stamp of the flow's generated texts.

#include "codegen/RunStamp.h"
#include "flow/Flow.h"

namespace quenlox {

std::string TQuenloxFlow::RunStamp() const {
    TRunStamp stamp;
    stamp.Add("Quenlox").Add(QUENLOX_VERSION);
    AddTemplates(stamp, TemplateFolder(), TemplateSet());
    const TCodeInput& code = FState.Inputs.Code;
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
    for (const TParameterSetting& setting : ParameterSettings())
        stamp.Add(setting.Name).Add(setting.Text).AddNumber(setting.Value);
    stamp.Add("table");
    AddTable(stamp, FThermistor.ResultTable);
    return stamp.Text();
}

}  // namespace quenlox
