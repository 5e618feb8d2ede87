#pragma once
// What the flow holds: the inputs in the shape of a project and what the pipeline made of
// them. ApplyProject builds a new state from a project and takes it whole; the flow's
// other methods change it in place.

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "codegen/OutputNames.h"
#include "codegen/RangeCheck.h"
#include "codegen/Results.h"
#include "codegen/SaveGenerated.h"
#include "codegen/TableShape.h"
#include "model/Configuration.h"
#include "model/TableData.h"
#include "project/Project.h"

namespace quenlox {

/// A breakpoint or indexed table chosen for a sweep, with its float lookup's largest error
/// over every code in the sweep range.
struct TShapedResult {
    TShapedTable Table;
    long double MaxError = 0;
};

struct TFlowState {
    /// The project the flow applied last (the program's defaults at start). What the
    /// configuration cannot hold is kept current here: the formula's lines, its file, its
    /// circuit preset and the parameter values, the base name of the outputs and the
    /// template folder. The numbers and the characteristic's inputs give CurrentProject
    /// their texts while the values in effect are still theirs.
    TProject Inputs;
    /// The inputs in effect as the model reads them: the characteristic's coefficients,
    /// type and units, the ADC, the sweep, identifier and part number, and the element type
    /// the range check chose.
    TThermistorConfiguration Configuration;
    /// The measured pairs of the table form as last read.
    TTableData MeasuredData{100};

    /// The formula's lines as last started, emptied, loaded, saved, picked or applied.
    std::vector<std::string> FormulaBaseline;
    /// The lines of Inputs.Formula.Preset when it was picked or applied.
    std::vector<std::string> PresetLines;
    /// The step that Inputs.Sweep.MaxError chose when the project was applied.
    std::optional<long double> StepOfMaxError;
    /// The shape and the entries or index shift that Inputs.Sweep.MaxError chose for a
    /// breakpoint or indexed table when the project was applied.
    std::optional<std::pair<TTableShape, int>> SizeOfMaxError;

    /// The base name last proposed on the generate-code page, and whether the base name
    /// is the user's own (or the applied project's), so that no proposal replaces it.
    std::string ProposedBaseFileName{kDefaultBaseFileName};
    bool BaseFileNameChosen = false;
    /// The sweep range was typed on the formula page or applied from a project, so that
    /// loading measured data no longer moves it to the data's range.
    bool SweepRangeChosen = false;

    /// The results: the range check's labels, the four generated texts (file bytes, CR LF
    /// lines; empty before the first run) and the results grid and chart of the last
    /// completed sweep.
    TRangeLabels RangeLabels;
    TGeneratedTexts Texts;
    TResultsView Results;
    /// The table of the shape in effect when it is not uniform, chosen after the last sweep;
    /// none for a uniform table.
    std::optional<TShapedResult> Shaped;
};

}  // namespace quenlox
