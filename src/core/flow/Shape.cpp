// The table's shape: its inputs and the choice of a breakpoint or indexed table after the
// sweep.

#include <algorithm>
#include <charconv>
#include <chrono>
#include <string>
#include <string_view>
#include <utility>

#include "accuracy/AccuracyReport.h"
#include "accuracy/ProgressSpan.h"
#include "accuracy/ShapeChoice.h"
#include "flow/Flow.h"
#include "util/AdcRange.h"
#include "util/Error.h"
#include "util/Messages.h"
#include "util/StopToken.h"

namespace quenlox {

namespace {

/// The callback reporting 0..100 as `part`'s fraction.
TProgressCallback ProgressOf(const TProgressSpan& part) {
    return [part](int position) { part.Report(position / 100.0); };
}

/// Seconds per code that choosing a table takes, about, on the machines it is built for:
/// breakpoints search their placement, knots only fit their values; a target tries
/// several sizes.
double ChoiceSecondsPerCode(TTableShape shape, bool target) {
    if (shape == TTableShape::tsBreakpoints)
        return target ? 4e-6 : 2e-6;
    return target ? 1e-6 : 0.4e-6;
}

/// The progress of a choice: the true temperatures of the codes, then the choice from them.
/// The true temperatures take as long as the formula makes them, the choice as long as the
/// codes do, whatever the formula: the share of the true temperatures is settled from the
/// time their first percent took and the choice's estimate.
class TChoiceProgress {
  public:
    TChoiceProgress(const TProgressCallback& progress, double choiceSeconds)
        : FSpan(progress),
          FChoiceSeconds(choiceSeconds),
          FStart(std::chrono::steady_clock::now()) {}

    TProgressCallback Truth() {
        return [this](int position) {
            if (position == 0)
                return FSpan.Report(0);
            if (FTruthShare < 0)
                FTruthShare = ShareAfter(position / 100.0);
            FSpan.Part(0, FTruthShare).Report(position / 100.0);
        };
    }
    TProgressCallback Choice() {
        if (FTruthShare < 0)
            FTruthShare = ShareAfter(1);
        return ProgressOf(FSpan.Part(FTruthShare, 1));
    }

  private:
    double ShareAfter(double done) const {
        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - FStart;
        const double truthSeconds = elapsed.count() / done;
        return std::clamp(truthSeconds / (truthSeconds + FChoiceSeconds), kMinShare, kMaxShare);
    }

    static constexpr double kMinShare = 0.05;
    static constexpr double kMaxShare = 0.95;
    TProgressSpan FSpan;
    double FChoiceSeconds;
    std::chrono::steady_clock::time_point FStart;
    double FTruthShare = -1;
};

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
    const TADCCodeRange codes = ADCCodeRange(Configuration.ADCSigned(), Configuration.ADCBits());
    TChoiceProgress parts(progress, ChoiceSecondsPerCode(shape, target.has_value()) *
                                        static_cast<double>(codes.NADCMax - codes.NADCMin + 1));
    const TCodeTemperatures truth = CodeTemperaturesOf(
        AccuracyInputOf(FThermistor, FormulaLines(), ParameterSettings()), parts.Truth());
    const TProgressCallback choice = parts.Choice();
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
        if (resultsView)
            RunSweep(progress);
        else
            SweepTable(progress);
        FState.Shaped.reset();
        return;
    }
    // The sweep of a shaped table gives only its range: the choice is the long part. A
    // choice that fails leaves the earlier sweep in effect, as a sweep that fails does.
    const TProgressSpan span(progress);
    const TCType elementType = Configuration.ElementType;
    TTableData earlier = SweepTable(ProgressOf(span.Part(0, kShapedSweepShare)));
    try {
        ChooseTableShape(ProgressOf(span.Part(kShapedSweepShare, 1)), target);
    } catch (...) {
        FThermistor.ResultTable = std::move(earlier);
        Configuration.ElementType = elementType;
        throw;
    }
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

void TQuenloxFlow::SetShapeSizeText(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r\n\f\v");
    text = first == std::string_view::npos
               ? std::string_view()
               : text.substr(first, text.find_last_not_of(" \t\r\n\f\v") - first + 1);
    const bool breakpoints = Shape() == TTableShape::tsBreakpoints;
    std::string_view digits = text;
    if (digits.size() > 1 && digits.front() == '+' && digits[1] != '-')
        digits.remove_prefix(1);
    int size = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), size);
    if (digits.empty() || error != std::errc() || end != digits.data() + digits.size())
        throw Error(breakpoints
                        ? msg::FormatEntriesOutOfRange(std::to_string(kMinBreakpointEntries),
                                                       std::to_string(kMaxBreakpointEntries), text)
                        : msg::FormatIndexShiftOutOfRange(std::to_string(kMaxIndexShift), text));
    // A size shown as it stands is not stored anew: a project without one keeps none.
    if (size == ShapeSize())
        return;
    if (breakpoints)
        SetEntries(size);
    else
        SetIndexShift(size);
}

}  // namespace quenlox
