// The table's shape: its inputs and the choice of a breakpoint or indexed table after the
// sweep.

#include <string>
#include <utility>

#include "accuracy/AccuracyReport.h"
#include "accuracy/ProgressSpan.h"
#include "accuracy/ShapeChoice.h"
#include "flow/Flow.h"
#include "util/Error.h"
#include "util/Messages.h"
#include "util/StopToken.h"

namespace quenlox {

namespace {

/// The callback reporting 0..100 as `part`'s fraction.
TProgressCallback ProgressOf(const TProgressSpan& part) {
    return [part](int position) { part.Report(position / 100.0); };
}

}  // namespace

void TQuenloxFlow::SetShape(TTableShape shape) {
    if (shape != FState.Inputs.Code.Shape)
        FState.Shaped.reset();
    FState.Inputs.Code.Shape = shape;
}

void TQuenloxFlow::SetEntries(int entries) {
    if (entries < kMinBreakpointEntries || entries > kMaxBreakpointEntries)
        throw Error(msg::FormatEntriesOutOfRange(std::to_string(kMinBreakpointEntries),
                                                 std::to_string(kMaxBreakpointEntries),
                                                 std::to_string(entries)));
    FState.Inputs.Code.Entries = entries;
}

void TQuenloxFlow::SetIndexShift(int shift) {
    if (shift < 0 || shift > kMaxIndexShift)
        throw Error(
            msg::FormatIndexShiftOutOfRange(std::to_string(kMaxIndexShift), std::to_string(shift)));
    FState.Inputs.Code.IndexShift = shift;
}

const TShapedResult* TQuenloxFlow::ChooseTableShape(const TProgressCallback& progress,
                                                    std::optional<long double> target) {
    const TTableShape shape = Shape();
    if (shape == TTableShape::tsUniform) {
        FState.Shaped.reset();
        return nullptr;
    }
    const TStopStep step(msg::kStepShapeChoice);
    const TProgressSpan span(progress);
    const TCodeTemperatures truth =
        CodeTemperaturesOf(AccuracyInputOf(FThermistor, FormulaLines(), ParameterSettings()));
    span.Part(0, 0.05).Report(1);
    const TProgressCallback choice = ProgressOf(span.Part(0.05, 1));
    TShapedResult result;
    result.Table.Shape = shape;
    if (shape == TTableShape::tsBreakpoints) {
        TBreakpointChoice chosen = target ? ChooseBreakpointsForError(truth, *target, choice)
                                          : ChooseBreakpoints(truth, Entries(), choice);
        if (target)
            FState.Inputs.Code.Entries = static_cast<int>(chosen.Table.Codes.size());
        result.Table.Breakpoints = std::move(chosen.Table);
        result.MaxError = chosen.MaxError;
    } else {
        TIndexedChoice chosen = target ? ChooseIndexedForError(truth, *target, choice)
                                       : ChooseIndexed(truth, IndexShift(), choice);
        if (target)
            FState.Inputs.Code.IndexShift = chosen.Table.Shift;
        result.Table.Indexed = std::move(chosen.Table);
        result.MaxError = chosen.MaxError;
    }
    FState.Shaped = std::move(result);
    FState.Results = TResultsView(FState.Shaped->Table, Configuration.ElementType,
                                  Configuration.ResultTemperatureUnits);
    return &*FState.Shaped;
}

void TQuenloxFlow::SweepAndChoose(const TProgressCallback& progress, bool resultsView,
                                  std::optional<long double> target) {
    if (Shape() == TTableShape::tsUniform) {
        FState.Shaped.reset();
        if (resultsView)
            RunSweep(progress);
        else
            SweepTable(progress);
        return;
    }
    // The sweep of a shaped table gives only its range: the choice is the long part.
    const TProgressSpan span(progress);
    SweepTable(ProgressOf(span.Part(0, kShapedSweepShare)));
    ChooseTableShape(ProgressOf(span.Part(kShapedSweepShare, 1)), target);
}

std::function<TAccuracyReport()> TQuenloxFlow::AccuracyReportJob() const {
    TAccuracyInput input = AccuracyInputOf(FThermistor, FormulaLines(), ParameterSettings());
    if (!FState.Shaped)
        return [input = std::move(input)] { return ComputeAccuracyReport(input); };
    return [input = std::move(input), table = FState.Shaped->Table] {
        return ComputeShapedAccuracyReport(input, table);
    };
}

int TQuenloxFlow::ShapeSize() const {
    return Shape() == TTableShape::tsIndexed ? IndexShift() : Entries();
}

}  // namespace quenlox
