#pragma once
// The output-range check of the formula page and the element type of the generated table.

#include <string>

#include "model/Configuration.h"
#include "model/TableData.h"
#include "model/Thermistor.h"
#include "util/AdcRange.h"

namespace quenlox {

/// What the formula page's range labels show.
struct TRangeLabels {
    std::string ADCMinText;   ///< lblADCMin: "NADCMin: " and the value
    std::string ADCMaxText;   ///< lblADCMax: "NADCMax: " and the value
    std::string NadcMinText;  ///< LblNadcMin: "Nadc Min = " and round(CodeMin)
    std::string NadcMaxText;  ///< LblNadcMax: "Nadc Max = " and round(CodeMax)
    bool NadcMinRed = false;  ///< CodeMin < NADCMin
    bool NadcMaxRed = false;  ///< CodeMax > NADCMax
    /// The saturation warning, or 27 blanks when none is due.
    std::string WarningText = "                           ";
    bool WarningRed = false;
};

/// "NADCMin: " / "NADCMax: " texts of the ADC range of the configuration.
void ShowADCCodeRange(const TThermistorConfiguration& configuration, TRangeLabels& labels);
TADCCodeRange ConfiguredADCCodeRange(const TThermistorConfiguration& configuration);

/// The range check: the codes at both ends of the sweep (ComputeCodeRange), the labels,
/// then ElementType := ChooseElementType(CodeMin, CodeMax). An error of the formula
/// leaves `labels` and ElementType unchanged; "We can not represent all values range."
/// is raised after the labels were written, ElementType then keeps its value.
void CheckRangeExecute(TThermistor& thermistor, TRangeLabels& labels);

/// After a sweep: when a code of the table does not fit ElementType, the type is chosen
/// again from the table's smallest and largest codes. Raises "We can not represent all
/// values range." (ElementType unchanged) when no type holds them.
void MendElementType(const TTableData& table, TThermistorConfiguration& configuration);

}  // namespace quenlox
