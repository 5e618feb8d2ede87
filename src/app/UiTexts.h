#pragma once
// Every text the main window, the wizard and the characteristic page show, in one place.
// The actions' captions and hints live with the action list (ActionList.cpp).

namespace quenlox::app::txt {

// Window and wizard.
inline constexpr const char* kMainWindowCaption = "Temperature sensor lookup table generation tool";
inline constexpr const char* kBackButton = "< &Back";
inline constexpr const char* kNextButton = "&Next >";
inline constexpr const char* kExitButton = "Exit";
inline constexpr const char* kHelpButton = "&Help";
inline constexpr const char* kExitConfirmCaption = "Confirm";
inline constexpr const char* kExitConfirmText = "Are you shure want to exit from application now?";
inline constexpr const char* kPage1Title = "Select Presentation form";
inline constexpr const char* kPage2Title = "Formula parameters";
inline constexpr const char* kPage3Title = "Generate code";

// Help.
inline constexpr const char* kHelpFileSuffix = ".hlp";
inline constexpr const char* kHelpViewerCaption =
    "Temperature sensor lookup generation tool - Help";
inline constexpr const char* kHelpFileMissing = "The help file %1 cannot be found.";
inline constexpr const char* kHelpTopicMissing = "There is no help topic %1 in the help file.";

// Characteristic page: selectors.
inline constexpr const char* kFunctionFormCaption = "Function representation:";
inline constexpr const char* kFunctionFormItems[] = {"Analytical", "Table"};
inline constexpr const char* kFunctionFormHint = "Function representation radio button.";
inline constexpr const char* kThermistorTypeCaption = "Thermistor type:";
inline constexpr const char* kThermistorTypeItems[] = {"NTC ", "PTC"};
inline constexpr const char* kThermistorTypeHint = "Thermistor type radio button.";
inline constexpr const char* kTemperatureUnitsCaption = "Temperature units";
inline constexpr const char* kTemperatureUnitsItems[] = {"Celsius", "Fahrengeit"};
inline constexpr const char* kTemperatureUnitsHint =
    "Temperature units of input data and X axis of chart.";

// Characteristic page: equation and coefficients.
inline constexpr const char* kFormulaGroupCaption = "Approximation formula:";
inline constexpr const char* kEquationHint = " Steinhart-Hart equation";
inline constexpr const char* kEquationHtml =
    "<span style='font-size:11pt'><sup>1</sup>&frasl;<sub>T</sub> = A + B&middot;ln(R) + "
    "C&middot;ln<sup>3</sup>(R)</span>";
inline constexpr const char* kCoefficientsGroupCaption = "Coefficients";
inline constexpr const char* kCoefficientsGridHint = "Steinhart-Hart coefficients";
inline constexpr const char* kCoefficientNameHint = "Steinhart-Hart coefficient name";
inline constexpr const char* kCoefficientValueHint = "Steinhart-Hart coefficient value";

// Characteristic page: data grid and its toolbar.
inline constexpr const char* kDataGridHint =
    "Resistance vs. Temperature characteristics Grid. To insert new row press \"Ins\" key, to "
    "remove row pres \"Del\" key";
inline constexpr const char* kTemperatureCellHint = "Temperature";
inline constexpr const char* kClearGridItem = "&Clear";
inline constexpr const char* kLoadCSVItem = "&Load CSV";
inline constexpr const char* kSaveAsCSVItem = "&Save";
inline constexpr const char* kSortCSVItem = "S&ort data in table";
inline constexpr const char* kCsvFilter = "Comma separated values files (*.csv);;All files (*)";
inline constexpr const char* kCsvProposedName = "thermistor";
inline constexpr const char* kCsvSuffix = "csv";
inline constexpr const char* kLoadCsvCaption = "Load CSV";
inline constexpr const char* kSaveCsvCaption = "Save grid data to CSV file";
inline constexpr const char* kUntitledCsv = "Untitled.csv";

// Characteristic page: resistance chart.
inline constexpr const char* kResistanceChartTitle = "Resistance vs. Temperature";
inline constexpr const char* kResistanceChartHint =
    "Thermistor resistance versus temperature graph.";
inline constexpr const char* kTemperatureAxisTitle = "Temperature, ";
inline constexpr const char* kResistanceAxisOhm = "Resistance, Ohm";
inline constexpr const char* kChartTempMinLabel = "Min temp, ";
inline constexpr const char* kChartTempMaxLabel = "Max temp, ";
inline constexpr const char* kChartTempMinText = "-40,0";
inline constexpr const char* kChartTempMaxText = "80,0";
inline constexpr const char* kChartTempMinHint =
    "Denoted minimal temperature range in which we approximate curve.";
inline constexpr const char* kChartTempMaxHint =
    "Denoted maximum temperature range in which we approximate curve.";
inline constexpr const char* kCopyToClipBoardItem = "Copy to ClipBoard";
inline constexpr const char* kCelsiusLetter = "C";
inline constexpr const char* kFahrenheitLetter = "F";

}  // namespace quenlox::app::txt
