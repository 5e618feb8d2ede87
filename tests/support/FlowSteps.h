#pragma once
// The wizard's steps as a user takes them, on a flow without a window: the characteristic
// entered on page 1, the formula page's settings typed, Next on page 2.

#include <string>
#include <vector>

#include "flow/Flow.h"
#include "util/NumberEntry.h"

namespace quenlox::testing {

/// The analytical form with three coefficient texts, read as page 1's Next reads them.
inline void EnterCoefficients(TQuenloxFlow& flow, const std::string& a, const std::string& b,
                              const std::string& c) {
    TCharacteristicPage& page = flow.Characteristic;
    page.SelectAnalyticalForm();
    page.CoefficientsGrid.SetCell(1, 1, a);
    page.CoefficientsGrid.SetCell(1, 2, b);
    page.CoefficientsGrid.SetCell(1, 3, c);
    page.CoefficientsEdited();
    page.ReadCharacteristic();
}

/// The table form with a measured-data file, loaded and fitted as page 1's Next fits it.
inline void EnterMeasuredData(TQuenloxFlow& flow, const std::string& path) {
    TCharacteristicPage& page = flow.Characteristic;
    page.SelectTableForm();
    page.LoadDataFile(path);
    page.ReadCharacteristic();
}

/// A form typed into the coefficient grid (beta, three points, RTD, KTY): its inputs' texts
/// in the grid's order, read as page 1's Next reads them.
inline void EnterInputs(TQuenloxFlow& flow, TRepresentationForm form,
                        const std::vector<std::string>& texts) {
    TCharacteristicPage& page = flow.Characteristic;
    page.SelectForm(form);
    for (std::size_t i = 0; i < texts.size(); ++i)
        page.CoefficientsGrid.SetCell(1, static_cast<int>(i) + 1, texts[i]);
    page.CoefficientsEdited();
    page.ReadCharacteristic();
}

/// The R-T table form with a table file, loaded and read as page 1 reads it.
inline void EnterRtTable(TQuenloxFlow& flow, const std::string& path) {
    TCharacteristicPage& page = flow.Characteristic;
    page.SelectForm(TRepresentationForm::rfRtTable);
    page.LoadDataFile(path);
    page.ReadCharacteristic();
}

/// The formula page entered, the generate page's part-number box holding `partNumber`.
inline void EnterFormulaPage(TQuenloxFlow& flow, const std::string& partNumber = "PART-NUM") {
    flow.FollowInputUnits();
    flow.SetPartNumber(partNumber);
}

/// The sweep edits' texts (either decimal point).
inline void TypeSweep(TQuenloxFlow& flow, const std::string& min, const std::string& max,
                      const std::string& step) {
    flow.SetSweepMin(StrToFloatAnySep(min, flow.DecimalSeparator()));
    flow.SetSweepMax(StrToFloatAnySep(max, flow.DecimalSeparator()));
    flow.SetSweepStep(StrToFloatAnySep(step, flow.DecimalSeparator()));
}

/// Next on the formula page: the range check, then the sweep and the four texts.
inline void PressNext(TQuenloxFlow& flow, const TProgressCallback& progress = {}) {
    flow.CheckRange();
    flow.RunCodeTableGeneration(progress);
}

}  // namespace quenlox::testing
