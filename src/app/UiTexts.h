#pragma once
// Every text the window shows, page by page, in one place. The actions' captions and hints
// live with the action list (ActionList.cpp); the system's messages come from the core.

namespace quenlox::app::txt {

// Window and wizard.
inline constexpr const char* kBackButton = "< &Back";
// The "&" is not shown but makes the next letter the access key, here Alt+N. Two controls on one
// page with the same letter make the shortcut ambiguous, so check the page's other captions before
// moving it.
inline constexpr const char* kNextButton = "&Next >";
inline constexpr const char* kExitButton = "E&xit";
inline constexpr const char* kHelpButton = "&Help";
inline constexpr const char* kConfirmCaption = "Confirm";
// Phrased so that Yes gives the changes up; a new wording must keep that sense of the answers.
inline constexpr const char* kNewFormulaConfirmText =
    "The formula has changes that are not saved. Discard them?";
inline constexpr const char* kPage1Title = "Select Presentation form";
inline constexpr const char* kPage2Title = "Formula parameters";
inline constexpr const char* kPage3Title = "Generate code";

// The program's own options, answered without a window.
inline constexpr const char* kVersionText = "quenlox " QUENLOX_VERSION "\n";
// The compiler joins neighbouring literals without adding anything, so each line needs its own \n,
// and the option column is lined up with spaces by hand.
inline constexpr const char* kUsageText =
    "Usage: quenlox [PROJECT.quenlox]\n"
    "The Quenlox wizard: thermistor ADC lookup tables as C and assembler source.\n"
    "  PROJECT.quenlox  a project file to open at start\n"
    "  --help           print this text and exit\n"
    "  --version        print the version and exit\n"
    "The command line without a window is quenlox-cli.\n";

// Help.
inline constexpr const char* kHelpFileSuffix = ".hlp";
inline constexpr const char* kHelpViewerCaption =
    "Temperature sensor lookup table generation tool - Help";
// %1 has to be replaced, for instance with QString::arg, before the text is shown; otherwise the
// marker itself appears.
inline constexpr const char* kHelpFileMissing = "The help file %1 cannot be found.";
inline constexpr const char* kHelpTopicMissing = "There is no help topic %1 in the help file.";

// Characteristic page: selectors.
inline constexpr const char* kFunctionFormCaption = "Function representation:";
// Seven items told apart by position alone: rewording one is harmless, but moving one changes what
// a selected index means. Their access keys Y, B, R, I, D, K and T differ from one another.
inline constexpr const char* kFunctionFormItems[] = {
    "Anal&ytical",   "Ta&ble",        "Beta (&R0, T0, B)", "Three po&ints",
    "Platinum RT&D", "&KTY (Si PTC)", "R-&T table"};
inline constexpr const char* kFunctionFormHint = "Function representation radio button.";
inline constexpr const char* kThermistorTypeCaption = "Thermistor type:";
inline constexpr const char* kThermistorTypeItems[] = {"NT&C ", "&PTC"};
inline constexpr const char* kThermistorTypeHint = "Thermistor type radio button.";
inline constexpr const char* kTemperatureUnitsCaption = "Temperature units";
// Celsius is item 0 and Fahrenheit item 1, the same order as in kUnitsItems on the formula page.
inline constexpr const char* kTemperatureUnitsItems[] = {"Celsi&us", "Fahr&enheit"};
inline constexpr const char* kTemperatureUnitsHint =
    "Temperature units of input data and X axis of chart.";

// Characteristic page: equation and coefficients.
inline constexpr const char* kFormulaGroupCaption = "Approximation formula:";
inline constexpr const char* kEquationHint = " Steinhart-Hart equation";
// Rich text, in which "&" begins an HTML entity and not an access key: &frasl; is the fraction
// stroke and &middot; the product sign. T in this equation is the absolute temperature in kelvin.
inline constexpr const char* kEquationHtml =
    "<span style='font-size:11pt'><sup>1</sup>&frasl;<sub>T</sub> = A + B&middot;ln(R) + "
    "C&middot;ln<sup>3</sup>(R)</span>";
inline constexpr const char* kCoefficientsGroupCaption = "Coefficients";
inline constexpr const char* kCoefficientsGridHint = "Steinhart-Hart coefficients";
inline constexpr const char* kCoefficientNameHint = "Steinhart-Hart coefficient name";
inline constexpr const char* kCoefficientValueHint = "Steinhart-Hart coefficient value";
inline constexpr const char* kBetaNameHint =
    "R0: resistance at T0; T0: its temperature; B: the datasheet B value";
// With the multiplier, 10K is read as 10000 ohms. T0 follows the page's temperature units while B
// stays in kelvin, so the two are not in the same unit.
inline constexpr const char* kBetaValueHint =
    "R0 in ohms (K and M multipliers allowed, e.g. 10K), T0 in the temperature units, B in "
    "kelvin";
inline constexpr const char* kPointsNameHint =
    "Three points of the characteristic: T1, R1 .. T3, R3";
inline constexpr const char* kPointsValueHint =
    "Temperatures in the temperature units, resistances in ohms (K and M multipliers allowed)";
inline constexpr const char* kRtdNameHint =
    "R0: resistance at 0 C; A, B, C: the Callendar-Van Dusen coefficients (those of IEC 60751 "
    "unless changed)";
// The units make each term of the equation a pure number: A goes with t, B with the square of t,
// and C with a product of fourth degree.
inline constexpr const char* kRtdValueHint =
    "R0 in ohms (K multiplier allowed, e.g. 1K for a Pt1000); A in 1/K, B in 1/K^2, C in 1/K^4";
// R25 is the resistance at t_ref, whatever temperature that is: with t = t_ref both terms of the
// equation vanish and R = R25 remains.
inline constexpr const char* kKtyNameHint =
    "R25: resistance at t_ref; A, B: the datasheet's coefficients; t_ref: their reference "
    "temperature";
inline constexpr const char* kKtyValueHint =
    "R25 in ohms (K multiplier allowed), A in 1/K, B in 1/K^2, t_ref in the temperature units";
inline constexpr const char* kResultingCoefficientsCaption = "Resulting coefficients";
inline constexpr const char* kSensorCharacteristicCaption = "Characteristic";
// At t = 0 every term but the 1 vanishes, so R = R0. From 0 degrees up the equation is a plain
// quadratic, because the C term is left out there.
inline constexpr const char* kRtdEquationHtml =
    "The platinum RTD of IEC 60751 (Callendar-Van Dusen):<br><span style='font-size:10pt'>R = "
    "R0&middot;(1 + A&middot;t + B&middot;t<sup>2</sup><br>&nbsp;&nbsp;&nbsp;&nbsp;+ "
    "C&middot;(t &minus; 100)&middot;t<sup>3</sup>)</span><br>the C term below 0 &deg;C only, t "
    "in &deg;C.";
// Unlike the platinum equation, this one takes t in the units of the page. Only the difference t -
// t_ref enters it, so both must be in the same unit.
inline constexpr const char* kKtyEquationHtml =
    "The silicon PTC (KTY):<br><span style='font-size:10pt'>R = R25&middot;(1 + A&middot;(t "
    "&minus; t<sub>ref</sub>)<br>&nbsp;&nbsp;&nbsp;&nbsp;+ B&middot;(t &minus; "
    "t<sub>ref</sub>)<sup>2</sup>)</span><br>t and t<sub>ref</sub> in the temperature units.";
/// %1 and %2 the ends of the valid range in degrees Celsius.
inline constexpr const char* kSensorRangeLine =
    "Valid from %1 to %2 \u00B0C, extrapolated beyond. The formula sees A = B = C = 0.";
// Names two buttons by their captions; if kNextButton or kRefreshChartButton is renamed, this text
// and kResultingCoefficientsPending have to follow.
inline constexpr const char* kSensorPending =
    "The characteristic follows from these inputs at Next or Refresh Chart.";
// Plotted this way the beta form is a straight line, since 1/T grows with ln(R) at the constant
// rate 1/B; a cubic between neighbouring points then has little bending to do.
inline constexpr const char* kRtTableEquationHtml =
    "The R-T table as given: a monotone cubic of ln(R) against 1/T through every point, no "
    "fit, nothing beyond its first and last temperature. The formula sees A = B = C = 0.";
inline constexpr const char* kDescriptionHint = "What the characteristic was read as";
// Sorting the beta form by ln(R) gives the coefficients A = 1/T0 - ln(R0)/B and, for the second
// one, 1/B. R0 = 10000, T0 = 298.15 K and a datasheet B of 3950 give about 0.0010223 and
// 0.0002532. The B of the datasheet and the B of the Steinhart-Hart equation are thus reciprocals
// of each other.
inline constexpr const char* kBetaEquationHtml =
    "The beta form<br><span style='font-size:11pt'><sup>1</sup>&frasl;<sub>T</sub> = "
    "<sup>1</sup>&frasl;<sub>T0</sub> + <sup>1</sup>&frasl;<sub>B</sub>&middot;ln(<sup>R</sup>"
    "&frasl;<sub>R0</sub>)</span><br>is the Steinhart-Hart equation with C = 0:";
// 1/T is linear in A, B and C, so three points with different resistances give three equations for
// the three unknowns and the curve passes through each of them.
inline constexpr const char* kPointsEquationHtml =
    "The Steinhart-Hart curve through the three points:";
/// The coefficients the beta or three-point inputs give: %1 the name, %2 the value.
inline constexpr const char* kResultingCoefficientLine = "%1 = %2";
inline constexpr const char* kResultingCoefficientsPending =
    "A, B, C follow from these inputs at Next or Refresh Chart.";
inline constexpr const char* kResultingCoefficientsHint =
    "The Steinhart-Hart coefficients the inputs give (read-only): the later pages use these";

// Characteristic page: data grid and its toolbar.
inline constexpr const char* kDataGridHint =
    "Resistance vs. Temperature characteristics Grid. To insert new row press \"Ins\" key, to "
    "remove row pres \"Del\" key";
inline constexpr const char* kTemperatureCellHint = "Temperature";
inline constexpr const char* kResidualColumnTitle = "Residual";
// The order of the difference sets the sign: a curve that gives 25.3 where 25.0 was measured has a
// residual of +0.3.
inline constexpr const char* kResidualCellHint =
    "The fitted curve's temperature at this resistance minus the measured temperature, in the "
    "temperature units (after the last fit; not saved with the data)";
/// %1 rms, %2 the unit (UnitsSymbol), %3 the largest residual, %4 the measured
/// temperature where it lies.
inline constexpr const char* kFitReportLine = "rms %1 %2, max %3 %2 at %4 %2";
// Residuals of 0.3 and -0.4 have a root mean square of sqrt((0.09 + 0.16) / 2), about 0.35. It
// cannot exceed the size of the largest residual, and a large gap between the two points to a
// single stray row.
inline constexpr const char* kFitReportHint =
    "How far the fitted curve lies from the measured data: root mean square and largest "
    "residual, model minus measured";

// Access keys unique on the page beside the button bar's and the selectors'.
inline constexpr const char* kClearGridItem = "C&lear";
inline constexpr const char* kLoadCSVItem = "Load CS&V";
inline constexpr const char* kSaveAsCSVItem = "&Save";
// Takes the O because the S belongs to the save item above.
inline constexpr const char* kSortCSVItem = "S&ort data in table";
// Qt's filter syntax: a name with its patterns in parentheses, and ";;" between filters. The name
// may be reworded, but the parentheses and the separator are read by the dialog.
inline constexpr const char* kCsvFilter = "Comma separated values files (*.csv);;All files (*)";
inline constexpr const char* kCsvProposedName = "thermistor";
// Given without the dot, which QFileDialog adds itself when RunFileDialog sets it as the default
// suffix: the proposed "thermistor" is saved as "thermistor.csv".
inline constexpr const char* kCsvSuffix = "csv";
inline constexpr const char* kLoadCsvCaption = "Load CSV";
inline constexpr const char* kSaveCsvCaption = "Save grid data to CSV file";

// Characteristic page: resistance chart.
inline constexpr const char* kResistanceChartTitle = "Resistance vs. Temperature";
inline constexpr const char* kResistanceChartHint =
    "Thermistor resistance versus temperature graph.";
// Ends in a comma and a blank to leave room for a unit after it; trimming the text would run the
// two together. The resistance title carries its unit already.
inline constexpr const char* kTemperatureAxisTitle = "Temperature, ";
// The omega takes two bytes in UTF-8, so the text has to pass through a UTF-8 conversion; read as
// Latin-1 it would show two wrong characters.
inline constexpr const char* kResistanceAxisOhm = "Resistance, \u03A9";
inline constexpr const char* kResidualAxisTitle = "Residual, ";
inline constexpr const char* kChartTempMinLabel = "&Min temp, ";
inline constexpr const char* kChartTempMaxLabel = "M&ax temp, ";
inline constexpr const char* kRefreshChartButton = "Re&fresh Chart";
/// The chart's default range; "." stands for the locale's decimal separator.
inline constexpr const char* kChartTempMinText = "-40.0";
// With the minimum of -40.0 the chart covers 120 degrees at first.
inline constexpr const char* kChartTempMaxText = "80.0";
inline constexpr const char* kChartTempMinHint =
    "Denoted minimal temperature range in which we approximate curve.";
inline constexpr const char* kChartTempMaxHint =
    "Denoted maximum temperature range in which we approximate curve.";
inline constexpr const char* kCopyToClipBoardItem = "Copy to ClipBoard";

// Formula page, generate-code page, progress window and results view.
// Formula page: ADC settings.
inline constexpr const char* kAdcGroupCaption = "ADC settings:";
inline constexpr const char* kAdcGroupHint = "ADC miscellaneous settings.";
inline constexpr const char* kResolutionLabel = "&Resolution:";
/// An item of the resolution list, one for every width the core offers: "6 bit" .. "16 bit".
inline constexpr const char* kResolutionItemFormat = "%1 bit";
// Counts from 0, so the third resolution is the one preselected. If the list of widths changes,
// the same index lands on another width.
inline constexpr int kResolutionDefaultIndex = 2;
inline constexpr const char* kResolutionHint = "ADC Resolution.";
inline constexpr const char* kAdcTypeLabel = "T&ype:";
// The type shifts the range and not the number of codes: 10 bits give 0 to 1023 unsigned and -512
// to 511 signed in two's complement.
inline constexpr const char* kAdcTypeItems[] = {"unsigned", "signed"};
inline constexpr const char* kAdcTypeHint = "ADC type";

// Formula page: temperature properties.
inline constexpr const char* kTemperatureGroupCaption = "Temperature properties:";
inline constexpr const char* kTemperatureGroupHint = "Temperature range settings.";
inline constexpr const char* kTempMinLabel = "&Minimum:";
inline constexpr const char* kTempMaxLabel = "M&aximum:";
inline constexpr const char* kTempStepLabel = "&Step:";
// Written with a comma, unlike the chart's defaults, but the same range. From -40 to 80 in steps
// of 5 there are 120 / 5 + 1 = 25 temperatures, both ends included.
inline constexpr const char* kTempMinText = "-40,0";
inline constexpr const char* kTempMaxText = "80,0";
inline constexpr const char* kTempStepText = "5,00";
inline constexpr const char* kTempMinHint =
    "Determine minimum temperature for which we must calculate ADC codes.";
inline constexpr const char* kTempMaxHint =
    "Determine maximum temperature for which we must calculate ADC codes.";
inline constexpr const char* kTempStepHint =
    "Determine temperature step with which we must calculate ADC codes.";
/// The table's shape beside the step; the step field then takes the shape's size.
inline constexpr const char* kShapeLabel = "Sha&pe:";
// Keep this in step with the button list in TTargetErrorBox::ShowShape, which has step, entries
// and shift in the same order and picks by the shape's value.
inline constexpr const char* kShapeItems[] = {"Uniform", "Breakpoints", "Indexed"};
inline constexpr const char* kShapeHint =
    "Shape of the table: one code per temperature step (Uniform), pairs of code and "
    "temperature chosen for the error (Breakpoints), or one temperature every 2^shift codes "
    "(Indexed).";
// Shares the access key S with "Step" and "Index shift": the three captions take turns at one
// field, so the same key reaches it for every shape.
inline constexpr const char* kEntriesLabel = "Entrie&s:";
// Two pairs are the fewest that bound an interval. The limits are spelled out in the text, so a
// change to the accepted range has to be made here as well.
inline constexpr const char* kEntriesHint =
    "Number of (code, temperature) pairs of the breakpoint table, 2 to 65535.";
inline constexpr const char* kIndexShiftLabel = "Index &shift:";
// Shift 0 keeps a temperature for every code. Shift 4 keeps one every 16 codes, which divides the
// 1024 codes of a 10 bit converter into 64 intervals; each further step halves the table and
// doubles the gap to be bridged.
inline constexpr const char* kIndexShiftHint =
    "The indexed table holds one temperature every 2^shift ADC codes; shift 0 to 8.";
inline constexpr const char* kUnitsLabel = "&Units:";
inline constexpr const char* kUnitsItems[] = {"Celsius", "Fahrenheit"};
inline constexpr const char* kUnitsHint = "Result temperature units.";

// Formula page: output values range.
inline constexpr const char* kOutputRangeGroupCaption = "Output values range:";
inline constexpr const char* kOutputRangeGroupHint = "Show output values range.";
inline constexpr const char* kNadcMinText = "Nadc Min:";
inline constexpr const char* kNadcMaxText = "Nadc Max:";
inline constexpr const char* kNadcMinHint = "Denote minimal ADC code value calculated by formula. ";
inline constexpr const char* kNadcMaxHint = "Denote maximal ADC code value calculated by formula.";
inline constexpr const char* kCheckRangeButton = "Chec&k Range";
inline constexpr const char* kCheckRangeButtonHint = "Output values range.";

// Formula page: reserved formula variables.
inline constexpr const char* kReservedGroupCaption = "Reserved formula variables:";
inline constexpr const char* kReservedGroupHint = "Reserved system variables.";
inline constexpr const char* kADCMinText = "NADCMin:";
inline constexpr const char* kADCMaxText = "NADCMax:";
inline constexpr const char* kADCMinHint = "NADCMin - Minimum code that can represent the ADC.";
inline constexpr const char* kADCMaxHint = "NADCMax - Maximum code that can represent the ADC.";
// Plain pointers and an int keep this a literal type, which lets the array below be constexpr; a
// QString member would rule that out.
struct TFixedLabel {
    const char* text;
    const char* hint;  ///< nullptr: none
    int helpContext;
};
// The last two entries are one phrase split over two labels, so they have to stay neighbours and
// in this order. The second has no hint, and code that reads the array must expect the null
// pointer.
inline constexpr TFixedLabel kReservedLabels[] = {
    {"Rt - thermistor value",
     "Rt - resistance calculated by approximation of Steinhart-Hart equation for given "
     "temperature.",
     126},
    {"Nadc - target ADC code", "NADC - system variable in which we return result.", 127},
    {"Tk - current temperature, \u00B0C",
     "Tk - current temperature in \u00B0C, whatever the units of the pages.", 128},
    {"A,B,C - Steinhart-Hart  ", "A,B,C - Steinhart-Hart  coefficients.", 107},
    {"coefficients", nullptr, 108},
};

// Formula page: toolbar and editor.
// "&N" belongs to Next and "&S" to Step on this page.
inline constexpr const char* kNewPresetItem = "Ne&w Formula with defaults";
inline constexpr const char* kLoadPresetItem = "&Load Formula";
inline constexpr const char* kSaveAsPresetItem = "Sa&ve";
inline constexpr const char* kCheckSyntaxItem = "&Check Syntax";
inline constexpr const char* kFormulaEditorHint = "Formula window";
// The pattern and kPresetSuffix belong together: if only one changed, files saved under the
// default suffix would be missing from the filtered list.
inline constexpr const char* kPresetFilter = "Formula files (*.f);;All files (*)";
inline constexpr const char* kPresetProposedName = "formula";
inline constexpr const char* kPresetSuffix = "f";
inline constexpr const char* kLoadPresetCaption = "Load formula";
inline constexpr const char* kSaveAsPresetCaption = "Save formula";
// Formula page: circuit presets and the formula's parameters.
inline constexpr const char* kCircuitLabel = "C&ircuit:";
// Picking a circuit overwrites the formula, which is why there is a question for unsaved changes
// next to it.
inline constexpr const char* kCircuitHint =
    "Circuit presets: pick the circuit in front of your ADC to replace the formula with it";
inline constexpr const char* kCircuitOwnFormulaItem = "(own formula)";
/// %1 is the circuit's description.
inline constexpr const char* kCircuitReplaceText =
    "The formula has changes that are not saved. Replace it with the circuit \"%1\"?";
inline constexpr const char* kParameterTableHint =
    "Parameters the formula declares: type a value to use in place of the declared one";
// Four titles in column order; the code that fills the table has to use the same order and number
// of columns.
inline constexpr const char* kParameterTableTitles[] = {"Name", "Value", "Unit", "Description"};

/// The part-number box's text before the generate-code page was ever shown.
inline constexpr const char* kPartNumBoxText = "PART-NUM";

// The messages a formula showed during one command (ShowMessage), in one list.
inline constexpr const char* kFormulaMessagesIntro = "The formula showed %1 messages:";

// Progress window.
inline constexpr const char* kProgressText = "Calculating values please wait...";
inline constexpr const char* kProgressCancelButton = "Cancel";

// Generate-code page: settings.
inline constexpr const char* kSettingsGroupCaption = "Code generation settings:";
inline constexpr const char* kSettingsGroupHint =
    "Miscellaneous options related to code generation process.";
inline constexpr const char* kIdentNameLabel = "&Identifier name:";
inline constexpr const char* kIdentNameHint = "Identifier name.";
inline constexpr const char* kPartNumLabel = "&Part number:";
inline constexpr const char* kPartNumHint = "Device part mumber.";
inline constexpr const char* kAsmDialectLabel = "Asse&mbler:";
inline constexpr const char* kAsmDialectHint =
    "The assembler the .asm and .inc files are written for";
inline constexpr const char* kAsmDialectItems[] = {"Intel / IAR (DB, DW)",
                                                   "GNU assembler (.byte, .2byte)"};
inline constexpr const char* kLineEndsLabel = "&Line ends:";
inline constexpr const char* kLineEndsHint = "The line ends of the generated files";
// LF ends a line with one byte, CR LF with two; the first item leaves the choice to the templates.
inline constexpr const char* kLineEndsItems[] = {"As the templates", "LF", "CR LF"};
inline constexpr const char* kBaseNameGroupCaption = "Base file &name and path:";
inline constexpr const char* kBrowseButton = "Bro&wse...";
inline constexpr const char* kSaveAllButton = "&Save";
inline constexpr const char* kBaseFileNameHint =
    "Select base path and filename there result files are stored";
inline constexpr const char* kBrowseHint =
    "Select the directory and base filename there result files to be stored";
inline constexpr const char* kBrowseCaption = "Select base file name";
// No file type is filtered, because what is chosen is a base name for several result files and not
// one file of a set kind.
inline constexpr const char* kBaseNameFilter = "All files (*)";
inline constexpr const char* kTabsHint = "Assembler file";

// Generate-code page: tabs.
inline constexpr const char* kResultsTab = "&Table presentation and chart";
// The captions of the page's six tabs, the accuracy tab included, use T, D, F, E, C and A, which
// differ from one another.
inline constexpr const char* kCHeaderTab = "C Hea&der file";
inline constexpr const char* kCSourceTab = "C &file";
inline constexpr const char* kAsmSourceTab = "Assembler fil&e";
inline constexpr const char* kAsmIncludeTab = "Assembler in&clude file";
inline constexpr const char* kCHeaderHint = "C Header file";
inline constexpr const char* kCSourceHint = "C file";
inline constexpr const char* kAsmIncludeHint = "Assembler include file";

// Results grid and chart.
inline constexpr const char* kResultsGridHint = "Table of Temperature / ADC code characterisitc.";
inline constexpr const char* kSaveResGridItem = "Sa&ve";
inline constexpr const char* kResultsCsvFilter =
    "Comma separated values files (*.csv);;All files (*)";
inline constexpr const char* kResultsCsvProposedName = "thermistor";
inline constexpr const char* kResultsCsvSuffix = "csv";
inline constexpr const char* kSaveResGridCaption = "Save Result Grid to CSV file";
inline constexpr const char* kResultChartTitle = "NADC Code vs. Temperature";
inline constexpr const char* kResultChartHint = "NADC code versus Temperature";
inline constexpr const char* kResultChartYTitle = "NADC Code";

// Generate-code page: accuracy tab. %1.. are filled by QString::arg.
inline constexpr const char* kAccuracyTab = "&Accuracy";
inline constexpr const char* kAccuracyTabHint =
    "How far the temperature the generated lookup returns lies from the true one.";
inline constexpr const char* kAccuracyComputing = "computing\u2026";
inline constexpr const char* kAccuracyUnitsC = "\u00B0C";
inline constexpr const char* kAccuracyUnitsF = "\u00B0F";
// %2 appears twice, and arg replaces both places with the unit: 0.12 and 25 in Celsius read
// "Largest error: 0.12 °C at 25 °C".
inline constexpr const char* kAccuracyMaxErrorLine = "Largest error: %1 %2 at %3 %2";
inline constexpr const char* kAccuracyRmsLine = "RMS error: %1 %2 over %3 ADC codes, %4 rows";
inline constexpr const char* kAccuracyCentiLine = "Integer lookup: largest error %1 %2";
// Degrees per count is the reciprocal of counts per degree: where the code moves by 4 for one
// degree, a count is worth 0.25 degrees. The coarsest place is therefore where the curve is
// flattest.
inline constexpr const char* kAccuracyResolutionLine = "Coarsest resolution: %1 %2 per count";
inline constexpr const char* kAccuracyNoCodesLine = "%1 rows";
/// %1 the rows whose stored code is that of the row before.
inline constexpr const char* kAccuracyRepeatedCodesLine =
    "Repeated codes: %1 rows store the code of the row before (the lookup takes the first)";
/// %1 the shape's name, %2 the bytes of the table's arrays.
inline constexpr const char* kAccuracyShapeLine = "Shape: %1, table of %2 bytes";
inline constexpr const char* kAccuracyClampedWarning =
    "%1 rows clamped to the ADC range (NADCMin..NADCMax): %2";
// Strictly monotonic means that the codes rise at every row or fall at every row. Both 510, 512,
// 512 and 510, 512, 511 break this, and a code can then belong to more than one temperature.
inline constexpr const char* kAccuracyNonMonotonicWarning =
    "The stored codes are not strictly monotonic at %1 rows, where the lookup returns wrong "
    "temperatures: %2";
// Markers are filled by number and not by place, so the unit can be %3 although it comes second:
// 5, 10 and the Celsius unit give "reaches 5 °C below and 10 °C above".
inline constexpr const char* kAccuracyExtrapolatedWarning =
    "The table reaches %1 %3 below and %2 %3 above the measured data (extrapolated).";
inline constexpr const char* kAccuracyFailed = "No accuracy report: %1";
inline constexpr const char* kAccuracyChartTitle = "Lookup error vs. Temperature";
// Half a count is the rounding error of an ideal converter. Where a count is worth 0.25 degrees
// the band reaches 0.125 to either side, and an error inside it cannot be told from rounding.
inline constexpr const char* kAccuracyChartHint =
    "Error of the lookup's temperature (blue) and the band of half an ADC count (grey)";
// The unit goes into a marker here, whereas kTemperatureAxisTitle has none.
inline constexpr const char* kAccuracyChartYTitle = "Error, %1";
inline constexpr const char* kAccuracyErrorSeriesName = "Lookup error";
inline constexpr const char* kAccuracyBandSeriesName = "\u00B1\u00BD count";

// Generate-code page: the error budget on the accuracy tab. %1.. are filled by QString::arg.
inline constexpr const char* kAccuracyLookupView = "Lookup erro&r";
inline constexpr const char* kAccuracyBudgetView = "Error bud&get";
// The unit depends on the source, so a bare number means different things from row to row: 1 for
// r0 is one percent, which puts a 10K part between 9900 and 10100 ohms, while 1 for offset is one
// ADC count.
inline constexpr const char* kBudgetToleranceHint =
    "Tolerances of the parts: r0, b and gain in %, offset and inl in LSB, class AA, A, B or C, "
    "dissipation in mW/K, t0 in the input units, a formula parameter in % or in its unit; 0 or "
    "an empty cell removes one. A parameter's declared tolerance counts once any is given.";
// Three titles in column order, to be matched by the code that fills the cells.
inline constexpr const char* kBudgetToleranceTitles[] = {"Source", "Tolerance", "Declared"};
inline constexpr const char* kBudgetLimitLabel = "B&udget limit:";
inline constexpr const char* kBudgetLimitHint =
    "Largest worst-case error allowed, in the result units (optional): the command line fails "
    "a build above it.";
inline constexpr const char* kBudgetNotAsked =
    "Give a tolerance to see what a reading through real parts is worth.";
inline constexpr const char* kBudgetComputing = "computing\u2026";
inline constexpr const char* kBudgetWorstLine = "Worst case: %1 %2 at %3 %2";
// RSS is the root of the sum of squares. Two sources of 0.3 and 0.4 degrees add up to 0.7 in the
// worst case but give sqrt(0.09 + 0.16) = 0.5 here, so this figure is at most the worst case. The
// two have temperatures of their own, as their peaks need not fall on the same row.
inline constexpr const char* kBudgetRssLine = "RSS: %1 %2 at %3 %2";
inline constexpr const char* kBudgetOutOfRangeLine = "%1 rows without a reading for every source";
inline constexpr const char* kBudgetSourceLine = "%1: %2 %3";
inline constexpr const char* kBudgetNoReading = "No row has a reading for every source.";
inline constexpr const char* kBudgetFailed = "No error budget: %1";
inline constexpr const char* kBudgetBandsTitle = "Error budget vs. Temperature";
// Names the series by colour, as kAccuracyChartHint does; the words have to follow if the chart's
// colours change.
inline constexpr const char* kBudgetBandsHint =
    "The reading's worst-case error (red) and its RSS (blue), either side of the true "
    "temperature";
inline constexpr const char* kBudgetWorstSeriesName = "Worst case";
inline constexpr const char* kBudgetRssSeriesName = "RSS";
inline constexpr const char* kBudgetShareTitle = "Share of each source";
// Stacking works because the parts add up: shares of 0.3 and 0.4 reach a height of 0.7, the worst
// case at that temperature.
inline constexpr const char* kBudgetShareHint =
    "Each source's part of the worst case, stacked, against temperature";
inline constexpr const char* kBudgetChartYTitle = "Error, %1";

// Formula page: a standard value for a parameter.
inline constexpr const char* kChooseValueSeriesHint =
    "The standard series the value is chosen from";
inline constexpr const char* kChooseValueButton = "Choose valu&e";
inline constexpr const char* kChooseValueButtonHint =
    "Use the value of the series within a decade of the selected parameter's that gives the "
    "smallest worst-case error (with no tolerance, the finest resolution).";
inline constexpr const char* kChosenValueText = "%1 = %2 %3 (%4)";

// Formula page: step from a target error.
inline constexpr const char* kTargetErrorLabel = "&Target error:";
inline constexpr const char* kTargetErrorHint =
    "Largest error of the lookup's temperature you accept, in the result units (optional).";
// The three captions TTargetErrorBox::ShowShape puts on its one button share the access key O, so
// the key stays the same when the shape changes.
inline constexpr const char* kChooseStepButton = "Ch&oose step";
// A larger step means a smaller table: over -40 to 80 a step of 5 needs 25 rows, a step of 10 only
// 13.
inline constexpr const char* kChooseStepButtonHint =
    "Choose the largest step whose table keeps the lookup within the target error.";
// TTargetErrorBox::ChooseStep fills in the step, the error cut by ErrorText and the unit in a
// single arg call, so the markers may change places in the sentence.
inline constexpr const char* kChosenStepText = "Step %1: largest error %2 %3";
inline constexpr const char* kChooseEntriesButton = "Ch&oose entries";
// Fewest entries and largest shift follow the same aim as the largest step: the smallest table
// that still meets the target.
inline constexpr const char* kChooseEntriesButtonHint =
    "Choose the fewest breakpoints that keep the lookup within the target error.";
// The size must keep the lowest marker number, here and in kChosenShiftText: ChooseSize fills it
// with an arg call of its own, which takes the lowest marker left.
inline constexpr const char* kChosenEntriesText = "%1 entries: largest error %2 %3";
inline constexpr const char* kChooseShiftButton = "Ch&oose shift";
inline constexpr const char* kChooseShiftButtonHint =
    "Choose the largest index shift that keeps the lookup within the target error.";
inline constexpr const char* kChosenShiftText = "Index shift %1: largest error %2 %3";

// Project files: the Project button in the wizard's button bar and its menu.
inline constexpr const char* kProjectButton = "Pro&ject";
inline constexpr const char* kProjectButtonHint =
    "Open or save every input of the three pages as a project file.";
// The contexts 220 to 223 are distinct: one for the button and one each for opening, saving and
// saving under a new name.
inline constexpr int kProjectButtonHelpContext = 220;
// The menu's items use O, S, A and R. These keys count only while the menu is open, so they may
// repeat letters of the page. The three dots follow the convention for commands that ask for
// something before they act.
inline constexpr const char* kOpenProjectItem = "&Open project...";
inline constexpr const char* kOpenProjectHint = "Open a project file: replaces every input.";
inline constexpr int kOpenProjectHelpContext = 221;
inline constexpr const char* kSaveProjectItem = "&Save project";
inline constexpr const char* kSaveProjectHint = "Save every input to the project file.";
inline constexpr int kSaveProjectHelpContext = 222;
inline constexpr const char* kSaveProjectAsItem = "Save project &as...";
inline constexpr const char* kSaveProjectAsHint = "Save every input to a new project file.";
inline constexpr int kSaveProjectAsHelpContext = 223;
inline constexpr const char* kRecentProjectsItem = "&Recent projects";
inline constexpr const char* kOpenProjectCaption = "Open project";
inline constexpr const char* kSaveProjectAsCaption = "Save project as";
inline constexpr const char* kProjectFilter = "Quenlox projects (*.quenlox);;All files (*)";
inline constexpr const char* kProjectProposedName = "thermistor";
// The same suffix is written out in kProjectFilter and kUsageText, so all three have to change
// together. With the proposed name it gives "thermistor.quenlox".
inline constexpr const char* kProjectSuffix = "quenlox";
inline constexpr const char* kUnsavedChangesCaption = "Unsaved changes";
// One of four texts for two questions: whether the inputs belong to a named project, and whether
// the user is leaving or opening another. Each asks about saving, to fit the Save, Discard and
// Cancel buttons of AskUnsavedChanges.
inline constexpr const char* kUnsavedChangesText =
    "The project %1 has unsaved changes. Save them before leaving?";
inline constexpr const char* kUnsavedChangesOpenText =
    "The project %1 has unsaved changes. Save them before opening another project?";
// Has no marker, because inputs outside a project have no name to show; calling arg on it would
// only draw a warning from Qt.
inline constexpr const char* kUnsavedInputsText =
    "The inputs have changes that are not saved in a project. Save them as a project before "
    "leaving?";
inline constexpr const char* kUnsavedInputsOpenText =
    "The inputs have changes that are not saved in a project. Save them as a project before "
    "opening another?";

}  // namespace quenlox::app::txt
