/*
 * Holds the core's texts as compile-time constants and declares the functions that turn them into
 * finished messages. A constant with %s or %d fields is a template: a Format function converts its
 * values to text and passes them to FillFields, which puts them in by position. The compiler does
 * not check a template against its values, so its wording, the order of its fields and the order
 * of the values must change together. Where no function here fills a template, the code that does
 * must keep to the same order. The functions return new strings and keep no state.
 */
#pragma once
// Every message text the user can see from the core, byte for byte, in one place.
// Texts with printf-style fields are filled by the Format* helpers below them.

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

namespace quenlox::msg {

// Run-time faults.
inline constexpr std::string_view kRangeCheckError = "Range check error";
inline constexpr std::string_view kInvalidFloatingPointOperation =
    "Invalid floating point operation";
inline constexpr std::string_view kFloatingPointDivisionByZero = "Floating point division by zero";
inline constexpr std::string_view kFloatingPointOverflow = "Floating point overflow";
inline constexpr std::string_view kAssertionFailure = "Assertion failure";
inline constexpr std::string_view kUnknownError = "Unknown error";

// Configuration, numeric table, model.
inline constexpr std::string_view kNotExistentRepresentationForm =
    "You selected not existent representation form";
// The blank at the end belongs to the text, so trimming it changes what an exact comparison sees.
inline constexpr std::string_view kResistanceIndexTooBig = "Resistance Index to big ";
inline constexpr std::string_view kCannotFindRoots = "Cannot find roots for the curve";
inline constexpr std::string_view kAtOrBelowAbsoluteZeroFormat =
    "The temperature %s is at or below absolute zero (%s): a thermistor has no resistance there";

// The beta and three-point forms of the characteristic.
inline constexpr std::string_view kBetaResistanceFormat =
    "The beta form needs a resistance R0 above 0 ohms, not %s";
inline constexpr std::string_view kBetaValueFormat =
    "The beta form needs a B value above 0 K, not %s (a PTC is given by coefficients or points)";
// FillFields treats %d like %s, so the point's number is passed as text. 2 and 0 give "Point 2
// needs a resistance above 0 ohms, not 0".
inline constexpr std::string_view kPointResistanceFormat =
    "Point %d needs a resistance above 0 ohms, not %s";
// The text writes no unit, so the temperature has to bring its own; the resistance in the next
// text must not, since "ohms" already follows it.
inline constexpr std::string_view kPointsSameTemperatureFormat =
    "Two of the three points have the same temperature %s: the temperatures must differ";
inline constexpr std::string_view kPointsSameResistanceFormat =
    "Two of the three points have the same resistance %s ohms: the resistances must differ";
// Six fields: first the three resistances, then the three temperatures in the same order, so the
// values are not passed pair by pair.
inline constexpr std::string_view kPointsNotMonotonicFormat =
    "The resistances of the three points neither fall nor rise throughout: %s, %s and %s ohms "
    "at %s, %s and %s";
inline constexpr std::string_view kPointsNoCurve =
    "The three points do not determine a Steinhart-Hart curve";
// The two ends of the stretch come first. The last field needs a bare verb such as "fall" or
// "rise", because it stands after "does not".
inline constexpr std::string_view kPointsTurnBackFormat =
    "The Steinhart-Hart curve through the three points turns back between %s and %s: its "
    "resistance does not %s throughout, so the points do not describe a thermistor there";

// The platinum RTD, the silicon PTC and the R-T table; every characteristic's inverse.
inline constexpr std::string_view kNoTemperatureAtResistanceFormat =
    "No temperature of the characteristic gives a resistance of %s ohms";
inline constexpr std::string_view kRtdResistanceFormat =
    "The platinum RTD needs a resistance R0 above 0 ohms, not %s";
// A, B and C fill the fields in this order. The range -200 to 850 C is fixed text, so it must be
// edited here if the range that is checked ever changes.
inline constexpr std::string_view kRtdNotRisingFormat =
    "The Callendar-Van Dusen coefficients A = %s, B = %s, C = %s do not give a resistance "
    "that stays above 0 ohms and rises throughout -200 to 850 C";
inline constexpr std::string_view kKtyResistanceFormat =
    "The silicon PTC needs a resistance R25 above 0 ohms, not %s";
// The reference temperature is the third value, after A and B, and brings its unit. As with the
// platinum text, the range is written out and does not follow the check by itself.
inline constexpr std::string_view kKtyNotRisingFormat =
    "The silicon PTC coefficients A = %s, B = %s with t_ref %s do not give a resistance that "
    "stays above 0 ohms and rises throughout -55 to 150 C";
inline constexpr std::string_view kRtTableTooFewPointsFormat =
    "An R-T table needs at least two points, not %s";
/// Followed by the point's place, or after "FILE:LINE: ".
inline constexpr std::string_view kRtTableResistanceFormat =
    "The R-T table needs resistances above 0 ohms, not %s at %s";
inline constexpr std::string_view kRtTableSameTemperatureFormat =
    "The R-T table gives the temperature %s twice (%s and %s): its temperatures must differ";
// Seven fields: the direction, then resistance, temperature and place of the earlier point, then
// the same three for the point that follows it.
inline constexpr std::string_view kRtTableNotMonotonicFormat =
    "The R-T table's resistance must %s strictly with the temperature, but %s ohms at %s "
    "(%s) is followed by %s ohms at %s (%s)";
// Bare verbs, so that they fit after "must" in the text above: "must fall strictly with the
// temperature".
inline constexpr std::string_view kRtTableFall = "fall";
inline constexpr std::string_view kRtTableRise = "rise";
// Names both directions, for a message that cannot say which of the two the table should follow.
inline constexpr std::string_view kRtTableRiseOrFall = "rise or fall";
inline constexpr std::string_view kRtTableLineFormat = "line %s";
inline constexpr std::string_view kRtTablePointFormat = "point %s";
// The temperature asked for comes first, then the table's lowest one. The next text is its
// counterpart at the upper end and takes the highest.
inline constexpr std::string_view kRtTableBelowFormat =
    "The temperature %s lies below the R-T table, which starts at %s: the table is used as "
    "given, not extrapolated";
inline constexpr std::string_view kRtTableAboveFormat =
    "The temperature %s lies above the R-T table, which ends at %s: the table is used as "
    "given, not extrapolated";
// One text serves both ends: the refused resistance comes first, then the two limits of the
// table's range.
inline constexpr std::string_view kRtTableResistanceBeyondFormat =
    "The resistance %s ohms lies beyond the R-T table's %s to %s ohms: the table is used as "
    "given, not extrapolated";

// Short descriptions of the characteristics, for reports, project files and headers.
inline constexpr std::string_view kKindNtc = "NTC";
inline constexpr std::string_view kKindPtc = "PTC";
// The first field takes the kind, such as kKindNtc, and the coefficients follow: "NTC,
// Steinhart-Hart A = ...".
inline constexpr std::string_view kDescribeCoefficientsFormat =
    "%s, Steinhart-Hart A = %s, B = %s, C = %s";
inline constexpr std::string_view kDescribeFittedFormat =
    "%s, Steinhart-Hart fitted to %s measured pairs";
// NTC is fixed here instead of being a field, which agrees with kBetaValueFormat: the beta form
// refuses a B value of 0 or below and points to other forms for a PTC.
inline constexpr std::string_view kDescribeBetaFormat = "NTC, beta R0 = %s ohms at %s, B = %s K";
// Seven fields: the kind, then three pairs of resistance and temperature. Here the values go in
// pair by pair, unlike in kPointsNotMonotonicFormat.
inline constexpr std::string_view kDescribePointsFormat =
    "%s, Steinhart-Hart through %s ohms at %s, %s ohms at %s and %s ohms at %s";
// The field follows "Pt" without a blank, so 100 gives "Pt100, IEC 60751".
inline constexpr std::string_view kDescribeNamedRtdFormat = "Pt%s, IEC 60751";
// Gives only R0, as the name of the standard stands for the coefficients; kDescribeRtdFormat
// spells out A, B and C instead.
inline constexpr std::string_view kDescribeStandardRtdFormat =
    "Platinum RTD R0 = %s ohms, IEC 60751";
inline constexpr std::string_view kDescribeRtdFormat =
    "Platinum RTD R0 = %s ohms, Callendar-Van Dusen A = %s, B = %s, C = %s";
inline constexpr std::string_view kDescribeKtyFormat =
    "Silicon PTC R25 = %s ohms, A = %s, B = %s, t_ref = %s";
inline constexpr std::string_view kDescribeRtTableFormat = "R-T table of %s points, %s to %s";

// The sweep's range and step.
inline constexpr std::string_view kSweepNoRowsFormat =
    "The range %s to %s with step %s gives no rows: the step must go from the first "
    "temperature towards the last";
/// The sweep's numbers as the user gave them, by their key or option ('sweep.step').
inline constexpr std::string_view kSweepStepZeroFormat = "'%s' must not be 0";
// The limit comes before the refused value: key or option, absolute zero, then the temperature
// given. The quotes around the key are part of the text.
inline constexpr std::string_view kSweepAtOrBelowAbsoluteZeroFormat =
    "'%s' must be above absolute zero (%s), not %s";
// Fields in order: first temperature, last temperature, step, number of rows, limit.
// FormatSweepTooManyRows fills them, the row count as a real.
inline constexpr std::string_view kSweepTooManyRowsFormat =
    "The range %s to %s with step %s gives too many rows: %s, more than the limit of %s";

// Fitting.
inline constexpr std::string_view kPause1 = "pause 1 in routine MRQMIN";
inline constexpr std::string_view kPause2 = "pause 2 in routine MRQMIN";
inline constexpr std::string_view kCannotSolveLinear = "cannot solve linear equestion set";
inline constexpr std::string_view kNotConvergence = "Not convergence into LM method";
inline constexpr std::string_view kBadFlagPattern =
    "The fitted parameters must be the leading ones: every flag of parameters 1..mfit must be set";
// The set flags must form an unbroken run from the first parameter: 1, 1, 0 meets this, while 1,
// 0, 1 leaves a gap and does not.
inline constexpr std::string_view kParametersBadCalculated =
    "The fit gives no Steinhart-Hart curve that follows the measured data: check the rows for a "
    "typing error or a resistance in the wrong unit (the resistance must fall, or rise, "
    "throughout).";
inline constexpr std::string_view kNotEnoughData =
    "At least 3 rows are needed to fit the Steinhart-Hart coefficients: type or load at least 3 "
    "measured pairs.";
// Covers data with enough rows but too few different values: rows at 25, 25 and 50 degrees satisfy
// the count in kNotEnoughData, yet hold only two temperatures.
inline constexpr std::string_view kTooFewDistinctPoints =
    "At least 3 rows with three different temperatures and three different resistances are "
    "needed to fit the Steinhart-Hart coefficients.";
// Absolute zero is written out in both units, so the measured temperature is the only field,
// whereas kAtOrBelowAbsoluteZeroFormat takes the limit as a second value.
inline constexpr std::string_view kMeasuredBelowAbsoluteZeroFormat =
    "The measured temperature %s is at or below absolute zero (-273.15 C, -459.67 F).";
// The resistance comes first, then its temperature. The bounds 1E-300 and 1E300 are fixed text and
// must be kept equal to those the check uses.
inline constexpr std::string_view kMeasuredResistanceOutOfRangeFormat =
    "The measured resistance %s at %s is outside the range the fit handles (1E-300 to 1E300 "
    "Ohm).";
// Takes the same two values in the same order as the text above, so a caller can choose between
// the two without rearranging them.
inline constexpr std::string_view kMeasuredResistanceNotPositiveFormat =
    "The measured resistance %s at %s is not above 0 Ohm.";
// Values passed through RealText stay readable here: 25 and an infinity give "The measured pair
// 25, INF is not a pair of finite numbers."
inline constexpr std::string_view kMeasuredNotFiniteFormat =
    "The measured pair %s, %s is not a pair of finite numbers.";

// Characteristic page.
inline constexpr std::string_view kEnterNonZeroCoefficients =
    "Please enter all non-zero Steinhart-Hart coefficients.";
inline constexpr std::string_view kEnterExperimentalData =
    "Please enter experimental data to table";
/// Row and column as the grid shows them to the user, both counted from 1.
inline constexpr std::string_view kIncorrectCellFormat = "Incorrect value at row %d, column %d";
// Takes the bare name, since the word "coefficient" follows it: B gives "Incorrect value at B
// coefficient".
inline constexpr std::string_view kIncorrectCoefficientFormat = "Incorrect value at %s coefficient";
/// An input of the beta or the three-point form (R0, T0, B; T1, R1, ...).
inline constexpr std::string_view kIncorrectInputFormat = "Incorrect value at %s";

// Number entry.
inline constexpr std::string_view kNotValidFloatFormat = "'%s' is not a valid floating point value";
inline constexpr std::string_view kKAndMSuffixes =
    "K and M suffixes simultaneous using are not enabled";
// Has no quotes around its field, unlike kNotValidFloatFormat, because FormatNotFiniteValue adds
// them to the value. Quotes written here as well would appear twice.
inline constexpr std::string_view kNotFiniteValueFormat = "%s is not a finite value";
// The two examples name the same value: 4.7K and 4K7 are both 4700 ohms, the letter of the second
// standing where the decimal point would be.
inline constexpr std::string_view kNotAResistanceFormat =
    "'%s' is not a resistance: use a number with K or M (4.7K), or the 4K7 form";
// 4.7m is 0.0047 volts and 3V3 is 3.3 volts. The examples tell the user what to type, so they must
// remain forms that the number entry accepts.
inline constexpr std::string_view kNotAVoltageFormat =
    "'%s' is not a voltage: use a number with m, u or n (4.7m), or the 3V3 form";
// 50u is 0.00005 amperes and 2A5 is 2.5 amperes, with the letter again in the place of the decimal
// point.
inline constexpr std::string_view kNotACurrentFormat =
    "'%s' is not a current: use a number with m, u or n (50u), or the 2A5 form";

// Keys a temperature edit refuses: why the key was not typed.
inline constexpr std::string_view kKeySecondSeparator = "The number has its decimal point already";
// ChartTempKeyPress fills in the refused character. The rest restates what NumericKeyFilter
// accepts, so a change to that filter's rules has to be made in this sentence too.
inline constexpr std::string_view kKeyRefusedFormat =
    "'%s' cannot be typed here: a temperature takes digits, one decimal point, a sign at the "
    "start or after the exponent, and an exponent such as 1e5";

// Sweep edits of the formula page: "<field>: <reason>".
inline constexpr std::string_view kSweepFieldFormat = "%s: %s";
// This and the next two are values for the first field of kSweepFieldFormat, which puts the colon
// after them.
inline constexpr std::string_view kSweepFieldMinimum = "Minimum";
inline constexpr std::string_view kSweepFieldMaximum = "Maximum";
inline constexpr std::string_view kSweepFieldStep = "Step";
// Names the field itself and is complete alone; put through kSweepFieldFormat with kSweepFieldStep
// it would read "Step: Step must not be 0".
inline constexpr std::string_view kStepMustNotBeZero = "Step must not be 0";

// Formula and range check.
inline constexpr std::string_view kCantCalculateFormula =
    "Can't calculate formula, please check it correctness";
/// A formula with no assignment to Nadc anywhere (shown with " at line:column").
inline constexpr std::string_view kNadcNeverAssigned = "NADC is never assigned";
inline constexpr std::string_view kFormulaSyntaxCorrect = "Formula syntax is correct";
/// A formula's run-time error and the row it ran for: "Division by zero at 3:7 (at 25 °C,
/// Rt = 10000)".
inline constexpr std::string_view kFormulaErrorAtRowFormat = "%s (at %s, Rt = %s)";
inline constexpr std::string_view kCannotRepresentRange = "We can not represent all values range.";
inline constexpr std::string_view kRangeWarning =
    "Warning! Possible loss of accuracy. Possible ADC saturation. Check your formula.";
/// What the warning label shows when no warning is due: 27 blanks.
inline constexpr std::string_view kNoRangeWarning = "                           ";

// Files.
inline constexpr std::string_view kCannotOpenFileFormat = "Cannot open file \"%s\". %s";
// The second field follows a full stop, so a reason must be a sentence that starts with a capital.
// It gets no full stop after it, and the reasons below bring none.
inline constexpr std::string_view kCannotCreateFileFormat = "Cannot create file \"%s\". %s";
// This and the next text have no field but end in a blank, so that a file name can be appended
// directly.
inline constexpr std::string_view kGridCannotOpenFile = "Cannot open file ";
inline constexpr std::string_view kGridCannotCreateFile = "Cannot Create file ";
// Stands alone, without file or cause; kBadInputFileFormat opens with the same words and adds the
// path and the reason.
inline constexpr std::string_view kBadInputFile = "Bad input file format or filesystem error";
/// Reasons of a refused input file, shown after "Cannot open file ...".
inline constexpr std::string_view kNotRegularFile =
    "It is not a regular file (a pipe, device or socket is not read)";
// The field takes a size with its unit, as FormatByteSize writes it, and not a bare number of
// bytes.
inline constexpr std::string_view kFileTooLargeFormat = "It is larger than the limit of %s";
/// A file to be written that is a folder, a device, a pipe or a socket.
inline constexpr std::string_view kNotRegularTargetFormat =
    "Cannot write \"%s\": it is not a regular file";
// The clause of kNotRegularTargetFormat as a sentence of its own, which lets it serve as the
// reason in a text that already names the path.
inline constexpr std::string_view kNotRegularTargetReason = "It is not a regular file";
inline constexpr std::string_view kTooManyCellsFormat =
    "It has more than %s cells, more than a grid holds";
/// A name between two "%" in a template that no output replaces: path, line, the name.
inline constexpr std::string_view kUnknownPlaceholderFormat =
    "%s:%s: %s is not a placeholder: it is copied into the generated file as it stands";
inline constexpr std::string_view kCheckUnfinishedSaveFormat =
    "A save of these files was stopped halfway and its record \"%s\" is still there: run "
    "generate without --check to finish it";
// FillFields copies the path as it is, so a line break left in the value also breaks the message
// into two lines.
inline constexpr std::string_view kDependencyLineBreakFormat =
    "The path \"%s\" holds a line break, which a dependency file cannot hold";
inline constexpr std::string_view kBadInputFileFormat =
    "Bad input file format or filesystem error: \"%s\". %s";
// The four paths stand on lines of their own, each after one blank, in the order in which
// FormatFilesSaved takes them: asmFile, incFile, hFile, cFile.
inline constexpr std::string_view kFilesSavedFormat =
    "Files:\n %s\n %s\n %s\n %s\nsaved successfully.";
// The form for a save of two files, with the same layout and the same closing line as the text
// above.
inline constexpr std::string_view kCFilesSavedFormat = "Files:\n %s\n %s\nsaved successfully.";
inline constexpr std::string_view kDataFolderNotFoundFormat =
    "The program's templates were not found: looked in \"%s\" and \"%s\"";

// Code generation.
inline constexpr std::string_view kExpandedTextTooLargeFormat =
    "Replacing %s would make a generated text larger than the limit of %s: is a placeholder "
    "repeated in the template or in the part number?";

// The unit is part of the text, so the value is a bare number: FormatSaveLockBusy passes whole
// seconds, and 10 gives "within 10 s".
inline constexpr std::string_view kSaveLockBusyFormat =
    "\"%s\" is held by another save of the same files that did not finish within %s s; "
    "nothing was written";
/// The wait for the lock ended by the run's time limit.
inline constexpr std::string_view kSaveLockBusyTimeLimitFormat =
    "\"%s\" is held by another save of the same files that did not finish within the time "
    "limit of %s s; nothing was written";

// The reason stands in brackets in the middle of the sentence. The reasons below are therefore
// clauses in lower case, unlike those that follow a full stop in kCannotOpenFileFormat.
inline constexpr std::string_view kUnusableSaveRecordFormat =
    "The record of an unfinished save \"%s\" cannot be used (%s): check the files it names, "
    "then remove it";
inline constexpr std::string_view kSaveRecordNotARecord = "it is not such a record";
inline constexpr std::string_view kSaveRecordKeptFileMissing =
    "a replaced file it kept to put back is missing";
inline constexpr std::string_view kSaveRecordForeignFiles =
    "it names files that are not of this save";

// An empty name has a text of its own, because kNotCIdentifierFormat could show only a pair of
// quotes with nothing between them.
inline constexpr std::string_view kIdentifierEmpty =
    "The identifier is empty: the generated code needs a C identifier as the table's name";
// Names three separate ways to fail: a wrong character as in my-table, a digit in front as in
// 2table, and a keyword such as int.
inline constexpr std::string_view kNotCIdentifierFormat =
    "The identifier '%s' is not a C identifier: use letters, digits and _, not a digit first, "
    "and no C keyword";
// The name is written between double quotes in the generated #include, where a double quote of its
// own would end it early.
inline constexpr std::string_view kBaseNameNotIncludableFormat =
    "The base file name \"%s\" contains a backslash, a double quote or a control character: "
    "the generated #include could not name its header";
// This and the next two texts are for a base name that leaves no file name to use: nothing at all,
// a folder, or only an extension such as ".h". They end in the same example.
inline constexpr std::string_view kBaseNameEmpty =
    "The base file name is empty: give the name of the files to write, such as ADCLookUpTable";
inline constexpr std::string_view kBaseNameIsFolderFormat =
    "The base file name \"%s\" names a folder: give the name of the files to write in it, "
    "such as ADCLookUpTable";
inline constexpr std::string_view kBaseNameOnlyExtensionFormat =
    "The base file name \"%s\" is only an extension: give the name of the files to write, "
    "such as ADCLookUpTable";
// The limit comes before the actual length. Both count bytes, not characters, so in UTF-8 a letter
// outside ASCII counts as two or more.
inline constexpr std::string_view kBaseNameTooLongFormat =
    "The base file name \"%s\" is too long: the names of its files may have at most %s bytes, "
    "not %s";
/// A text for a comment of the generated code; the field is named with the text.
inline constexpr std::string_view kUnsafeCommentTextFormat =
    "%s contains a control character, /* or */, which cannot stand in a comment of the "
    "generated code";
// These three open the value given to kUnsafeCommentTextFormat, whose next word is "contains";
// hence the capital and the article.
inline constexpr std::string_view kPartNumberField = "The part number";
inline constexpr std::string_view kDataFileNameField = "The name of the data file";
inline constexpr std::string_view kFormulaFileNameField = "The name of the formula file";

// What a table was made from, line by line in the generated files' comments.
inline constexpr std::string_view kMadeFromCharacteristicFormat = "Characteristic: %s";
// The labels are padded to the 16 characters of "Characteristic: ", so the values line up below
// each other: "Fitted:" takes nine blanks. A new or renamed label must keep that width.
inline constexpr std::string_view kMadeFromFittedFormat = "Fitted:         A = %s, B = %s, C = %s";
inline constexpr std::string_view kMadeFromDataFileFormat = "Data file:      %s, XXH3 %s";
inline constexpr std::string_view kMadeFromDataPairsFormat =
    "Data:           %s pairs in the project, XXH3 %s";
// This and the next two share one label and differ in the origin of the formula: a preset's name,
// a file's name, or the number of lines typed in. Each ends in the hash.
inline constexpr std::string_view kMadeFromPresetFormat = "Formula:        preset %s, XXH3 %s";
inline constexpr std::string_view kMadeFromFormulaFileFormat = "Formula:        %s, XXH3 %s";
inline constexpr std::string_view kMadeFromTypedFormulaFormat =
    "Formula:        %s lines typed in, XXH3 %s";
inline constexpr std::string_view kMadeFromParametersFormat = "Parameters:     %s";
inline constexpr std::string_view kMadeFromAdcFormat = "ADC:            %s bits, %s";
inline constexpr std::string_view kMadeFromSweepFormat =
    "Sweep:          %s to %s in steps of %s, %s";
// Leaves out the step, so it takes three values where kMadeFromSweepFormat takes four.
inline constexpr std::string_view kMadeFromRangeFormat = "Sweep:          %s to %s, %s";
inline constexpr std::string_view kMadeFromShapeFormat = "Shape:          %s";
inline constexpr std::string_view kMadeFromBreakpointsFormat =
    "Shape:          breakpoints, %s entries";
inline constexpr std::string_view kMadeFromIndexedFormat =
    "Shape:          indexed, index shift %s, %s knots";
inline constexpr std::string_view kMadeFromVersionFormat = "Quenlox:        %s";
/// Two files of one run that are one file: the later role and path, then the earlier.
inline constexpr std::string_view kWouldReplaceFormat =
    "The %s \"%s\" would replace the %s \"%s\": choose another name";
// The path to be written comes first, then the input it would overwrite.
inline constexpr std::string_view kOutputIsInputFormat =
    "Writing \"%s\" would replace the input file \"%s\": choose another name";

// Characteristic page texts: grid titles and the chart's resistance axis.
inline constexpr std::string_view kCoefficientNameTitle = "Name";
inline constexpr std::string_view kCoefficientValueTitle = "Value";
inline constexpr std::string_view kTempCelsiusTitle = "Temp, C";
inline constexpr std::string_view kTempFahrenheitTitle = "Temp, F";
inline constexpr std::string_view kResistanceTitle = "Resistance, Ohm";
// The title states the unit of the numbers under it, so it belongs only to values already divided
// by 1000.
inline constexpr std::string_view kResistanceKOhmTitle = "Resistance, kOhm";
// The same titles as the window shows them, with the units' symbols; files keep the ones
// above.
inline constexpr std::string_view kShownTempCelsiusTitle = "Temp, \u00B0C";
inline constexpr std::string_view kShownTempFahrenheitTitle = "Temp, \u00B0F";
inline constexpr std::string_view kShownResistanceTitle = "Resistance, \u03A9";
inline constexpr std::string_view kShownResistanceKOhmTitle = "Resistance, k\u03A9";

// Script engine: compile errors (shown with " at line:column") and run-time errors.
inline constexpr std::string_view kScriptExpectedFoundFormat = "Expected %s but found %s";
// Four fields: what was expected, what it would close, the line where that was opened, and what
// was found. The line number is passed as text, like the others.
inline constexpr std::string_view kScriptExpectedToCloseFormat =
    "Expected %s (to close %s at line %d) but found %s";
inline constexpr std::string_view kScriptUnexpectedFormat = "Unexpected %s";
// The quotes are part of this text, while kScriptUnexpectedFormat leaves its field bare and a
// value that needs quotes must bring them.
inline constexpr std::string_view kScriptUnexpectedCharacterFormat = "Unexpected character '%s'";
inline constexpr std::string_view kScriptUnterminatedString = "Unterminated string";
inline constexpr std::string_view kScriptInvalidNumberFormat = "Invalid number %s";
// The name after NEXT comes first: NEXT j within FOR i gives "NEXT j does not match FOR i".
inline constexpr std::string_view kScriptNextMismatchFormat = "NEXT %s does not match FOR %s";
inline constexpr std::string_view kScriptOutsideFormat = "%s outside %s";
inline constexpr std::string_view kScriptDuplicateFormat = "Duplicate declaration of %s";
inline constexpr std::string_view kScriptUnknownTypeFormat = "Unknown type %s";
// Concerns nesting in the script's text; kScriptCallDepth is the counterpart for calls nested
// while it runs.
inline constexpr std::string_view kScriptTooDeep = "Statements or expressions nested too deeply";
inline constexpr std::string_view kScriptTooLong = "Script text too long";
inline constexpr std::string_view kScriptTooManyArguments = "Too many arguments";
inline constexpr std::string_view kScriptDivisionByZero = "Division by zero";
inline constexpr std::string_view kScriptUnknownFunctionFormat = "Unknown function %s";
inline constexpr std::string_view kScriptUnknownIdentifierFormat = "Unknown identifier %s";
inline constexpr std::string_view kScriptNoValueFormat = "Variable %s has no value";
inline constexpr std::string_view kScriptNoResultFormat = "Function %s returned no value";
// Differs from kScriptNoResultFormat: a function may return a value but did not, whereas a SUB has
// none to give.
inline constexpr std::string_view kScriptSubHasNoValueFormat = "SUB %s has no value";
inline constexpr std::string_view kScriptCannotAssignFormat = "Cannot assign to %s";
inline constexpr std::string_view kScriptArgumentCountFormat = "Wrong number of arguments for %s";
inline constexpr std::string_view kScriptTypeMismatch = "Type mismatch";
// This and the next text are opposite mistakes: an index on something that is not an array, and an
// array named without its index.
inline constexpr std::string_view kScriptNotArrayFormat = "%s is not an array";
inline constexpr std::string_view kScriptArrayNeedsIndexFormat = "Array %s needs an index";
inline constexpr std::string_view kScriptIndexOutOfRangeFormat = "Index out of range for %s";
inline constexpr std::string_view kScriptArraySize = "Invalid array size";
inline constexpr std::string_view kScriptZeroStep = "FOR step is zero";
inline constexpr std::string_view kScriptStringTooLong = "String too long";
// The question mark is deliberate in sense: a step limit cannot tell an endless loop from one that
// is merely long.
inline constexpr std::string_view kScriptStepLimit =
    "The script ran too long (endless loop?) and was stopped";
inline constexpr std::string_view kScriptCallDepth =
    "Routines called too deeply (endless recursion?)";
inline constexpr std::string_view kScriptNotValidIntegerFormat =
    "'%s' is not a valid integer value";
inline constexpr std::string_view kScriptTooMuchMemory =
    "The script uses too much memory for strings and arrays";
// The size of 1 MB is fixed text, so it has to be changed together with the limit at which output
// is dropped.
inline constexpr std::string_view kScriptMessagesDropped =
    "Further ShowMessage output was dropped (more than 1 MB)";
// The quoted text is the script's own format and may itself hold "%s" or "%d"; FillFields does not
// look at inserted text again, so it is shown as written.
inline constexpr std::string_view kScriptBadFormatFormat =
    "Format '%s' invalid or incompatible with argument";

// The command line's last resort.
inline constexpr std::string_view kOutOfMemory =
    "Out of memory: the input needs more memory than is available";
inline constexpr std::string_view kUnexpectedErrorFormat = "Unexpected error: %s";
inline constexpr std::string_view kCannotWriteStandardOutput = "Cannot write to standard output";
/// The command line's usage error when no characteristic is given (and no project file).
inline constexpr std::string_view kCliCharacteristicRequired =
    "One of --coefficients, --beta, --points, --measured, --rtd, --cvd, --kty or --rt-table is "
    "required (or --project)";

// Stopping a long job.
inline constexpr std::string_view kSweepCancelled = "The sweep was cancelled";
// The step's name follows "The", so the names below are lower-case phrases without an article: fit
// and 5 give "The fit took longer than its time limit of 5 s and was stopped".
inline constexpr std::string_view kTimeLimitExceededFormat =
    "The %s took longer than its time limit of %s s and was stopped";
/// The steps of a job, as the time limit's message names them.
inline constexpr std::string_view kStepProjectRead = "project read";
inline constexpr std::string_view kStepDataRead = "measured-data read";
inline constexpr std::string_view kStepFit = "fit";
inline constexpr std::string_view kStepFormulaRead = "formula read";
inline constexpr std::string_view kStepRangeCheck = "range check";
// The second Step in the constant's name belongs to the phrase; the first is the prefix that these
// names of job steps share.
inline constexpr std::string_view kStepStepChoice = "step choice";
inline constexpr std::string_view kStepSweep = "sweep";
inline constexpr std::string_view kStepShapeChoice = "table choice";
inline constexpr std::string_view kStepCodeGeneration = "code generation";
inline constexpr std::string_view kStepAccuracyReport = "accuracy report";
inline constexpr std::string_view kStepErrorBudget = "error budget";
inline constexpr std::string_view kStepValueChoice = "value choice";

// The integer-only lookup of the C template, when a table cannot have it (a C comment).
inline constexpr std::string_view kCentiMinimumNotWholeFormat =
    "no integer lookup: the minimum %s is not a whole number of hundredths";
// A step of 0.25 is 25 hundredths and passes, while 0.125 is 12.5 hundredths and could not be held
// in a whole number.
inline constexpr std::string_view kCentiStepNotWholeFormat =
    "no integer lookup: the step %s is not a whole number of hundredths";
// The largest int16_t is 32767, which in hundredths is 327.67; 327.68 would need 32768 and no
// longer fits.
inline constexpr std::string_view kCentiOutOfRangeFormat =
    "no integer lookup: the table reaches %s, beyond the +/-327.67 that int16_t hundredths hold";
inline constexpr std::string_view kCentiStoredAsFloat =
    "no integer lookup: the temperatures are stored as float";

// The breakpoint and indexed tables a generation writes.
/// The shape of the templates, and what was given: kNoShapedTable or kShapedTableOfShape.
inline constexpr std::string_view kShapedTableMissingFormat =
    "The %s templates need a table of their shape to write, but the generation was given %s";
inline constexpr std::string_view kNoShapedTable = "no table";
/// The shape of the table given.
inline constexpr std::string_view kShapedTableOfShapeFormat = "a table of the shape %s";
inline constexpr std::string_view kShapedTableEmpty = "The table to write has no entries";
inline constexpr std::string_view kShapedTableMismatch =
    "The table to write has a different number of codes and temperatures";
/// The entry's index and its code, then the code before it.
inline constexpr std::string_view kShapedCodesNotRisingFormat =
    "The codes of the breakpoint table must rise strictly, but entry %s has the code %s after %s";
/// The code and the element type.
inline constexpr std::string_view kShapedCodeOutOfTypeFormat =
    "The code %s does not fit the element type %s of the table";
// The code comes first, then the number it should be a multiple of. 20 and 8 would be such a case,
// as 20 leaves a remainder of 4.
inline constexpr std::string_view kShapedFirstCodeNotMultipleFormat =
    "The first code %s of the indexed table is not a multiple of %s";
inline constexpr std::string_view kShapedTemperatureNotFinite =
    "A temperature of the table to write is not a finite number";

// Accuracy of the table and the step from a target error.
inline constexpr std::string_view kTargetErrorNotPositiveFormat =
    "The target error must be a positive number of degrees, not %s";
// The target comes first, then the smallest error found and the step that gave it. The bounds 10
// and 0.01 are fixed text and must match the steps that are tried.
inline constexpr std::string_view kTargetErrorUnreachableFormat =
    "No step from 10 to 0.01 reaches the target error of %s: the best is %s, with the step %s; "
    "a breakpoint table (--shape breakpoints) places its entries for the error";
// Where the code turns, the same code belongs to two temperatures, so looking up a temperature by
// code has no single answer. The field names the temperature near the turn.
inline constexpr std::string_view kFormulaNotMonotonicFormat =
    "The formula's code is not monotonic over the sweep range (it turns near %s), so a "
    "temperature cannot be found for each code";
// A narrow sweep can fall between two neighbouring codes: from 100.2 to 100.8 there is no whole
// code to compare.
inline constexpr std::string_view kNoCodeInSweepRange =
    "No ADC code lies within the sweep range, so the error cannot be computed";
// Breakpoint and indexed tables: their size and the choice for a target error.
inline constexpr std::string_view kEntriesOutOfRangeFormat =
    "The number of entries must be between %s and %s, not %s";
// The requested entries come first, the codes second: 64 and 40 give "A table of 64 breakpoints
// needs as many codes within the sweep range, which holds 40".
inline constexpr std::string_view kEntriesBeyondCodesFormat =
    "A table of %s breakpoints needs as many codes within the sweep range, which holds %s";
inline constexpr std::string_view kIndexShiftOutOfRangeFormat =
    "The index shift must be between 0 and %s, not %s";
// A breakpoint at each code is the densest table possible, so the error that remains comes from
// how the temperatures are stored and more entries cannot lower it.
inline constexpr std::string_view kBreakpointsTargetUnreachableFormat =
    "Even a breakpoint at each of the %s codes does not reach the target error of %s: the "
    "stored temperatures limit the error to %s";
// The counterpart for the indexed shape, with no count of codes: it takes the target and then the
// error that remains.
inline constexpr std::string_view kIndexedTargetUnreachableFormat =
    "Even the index shift 0 does not reach the target error of %s: the stored temperatures "
    "limit the error to %s";
// Project files: every message is shown after "FILE:LINE:COLUMN: ".
inline constexpr std::string_view kProjectPlaceFormat = "%s:%d:%d: %s";
/// A line of a measured-data file.
inline constexpr std::string_view kFileLineFormat = "%s:%d: %s";
/// A value of a command-line option.
inline constexpr std::string_view kOptionValueFormat = "%s: %s";
inline constexpr std::string_view kProjectUnknownKeyFormat = "unknown key '%s'";
// The second field follows "must be", so it needs a phrase with its article, such as "a number".
inline constexpr std::string_view kProjectWrongTypeFormat = "'%s' must be %s";
// Key, lower bound, upper bound. The refused value itself is not shown, unlike in
// kEntriesOutOfRangeFormat.
inline constexpr std::string_view kProjectOutOfRangeFormat = "'%s' must be between %s and %s";
// The permitted choices form a single value, so the caller joins them into one list first.
inline constexpr std::string_view kProjectNotOneOfFormat = "'%s' must be one of %s";
inline constexpr std::string_view kProjectNotFiniteFormat = "'%s' must be a finite number";
// An example is 18446744073709551616, which is 2 to the power of 64 and needs 65 bits.
inline constexpr std::string_view kProjectIntegerTooLargeFormat =
    "'%s' must be an integer of at most 64 bits";
inline constexpr std::string_view kProjectTooManyValuesFormat =
    "the file holds more than %s values, the most a project file may hold";
// The limit has no unit in the text, so the value must bring one.
inline constexpr std::string_view kProjectTextTooLongFormat = "'%s' is longer than the limit of %s";
inline constexpr std::string_view kProjectMissingFormat = "missing 'format'";
// The format found in the file comes first, then the one that can be read.
inline constexpr std::string_view kProjectUnknownFormatFormat =
    "unknown format %s: this version reads format %s";
inline constexpr std::string_view kProjectFormNeedsFormat = "the %s form needs %s";
inline constexpr std::string_view kProjectOnlyOneOfFormat = "give only one of %s";
inline constexpr std::string_view kProjectKeyNeedsShapeFormat = "'%s' is only for the %s shape";
inline constexpr std::string_view kProjectNotUtf8Format =
    "'%s' is not UTF-8 text and cannot be written to a project file";

// Formula parameters and circuit presets. Declaration errors are shown with " at line:column".
inline constexpr std::string_view kParamExpectedName = "Expected a parameter name after 'param'";
// These texts follow a declaration from left to right: name, equals sign, value, unit,
// description, tolerance. An example is param R1 = 10000 Ohm "Pull-up" tolerance 1%.
inline constexpr std::string_view kParamExpectedEquals = "Expected '=' after the parameter name";
inline constexpr std::string_view kParamExpectedValue = "Expected the parameter's value after '='";
// The unit cannot simply be left out, as the description is expected after it; a parameter without
// a unit writes a hyphen in its place.
inline constexpr std::string_view kParamExpectedUnit =
    "Expected the parameter's unit after its value (one word, or - for none)";
inline constexpr std::string_view kParamExpectedDescription =
    "Expected the parameter's description in double quotes after its unit";
inline constexpr std::string_view kParamUnclosedDescription =
    "The parameter's description has no closing double quote";
inline constexpr std::string_view kParamTextAfterDescription =
    "Unexpected text after the parameter's description";
inline constexpr std::string_view kParamExpectedTolerance =
    "Expected the parameter's usual tolerance after 'tolerance', such as 1%";
// The tolerance as written comes first, then the parameter's name. The percent sign in "1% nor" is
// followed by a blank, so FillFields copies it; printf would take it for the start of a field.
inline constexpr std::string_view kParamToleranceFormat =
    "The tolerance %s of parameter %s is neither a percentage such as 1% nor a value in its "
    "unit, 0 or more";
inline constexpr std::string_view kParamTextAfterTolerance =
    "Unexpected text after the parameter's tolerance";
inline constexpr std::string_view kParamBelowTop =
    "A parameter is declared in the comment lines at the top of the formula, before its "
    "first statement";
// Holds the line of the first declaration only; the place of the second is what the appended " at
// line:column" shows.
inline constexpr std::string_view kParamDeclaredTwiceFormat =
    "Parameter %s is declared twice (first at line %s)";
inline constexpr std::string_view kParamHostNameFormat =
    "Parameter %s has the name of a variable the formula is given or of a function";
inline constexpr std::string_view kParamAssignedFormat =
    "%s is a parameter of the formula and cannot be assigned";
// The second field takes the declared names as one list, or kParamNoneDeclared, which makes the
// sentence end in "the formula declares no parameters".
inline constexpr std::string_view kParamUnknownFormat =
    "Unknown parameter '%s': the formula declares %s";
inline constexpr std::string_view kParamNoneDeclared = "no parameters";
inline constexpr std::string_view kParamNotAssignmentFormat = "'%s' is not NAME=VALUE";
inline constexpr std::string_view kPresetUnknownFormat =
    "Unknown circuit preset '%s': the shipped presets are %s";
inline constexpr std::string_view kPresetsFolderNotFoundFormat =
    "The circuit presets were not found: looked in \"%s\" and \"%s\"";

// The error budget: tolerances, the budget limit and the choice of a standard value.
inline constexpr std::string_view kToleranceUnknownFormat =
    "Unknown tolerance '%s': the sources are r0, b, t0, class, offset, gain, inl, dissipation "
    "and the formula's parameters (%s)";
// The tolerance's name comes first, then the text refused. "%," is not a field, so the example 1%
// comes out as written.
inline constexpr std::string_view kTolerancePercentFormat =
    "The tolerance %s needs a percentage such as 1%, not '%s'";
// The unit stands in the middle: tolerance, the parameter's unit in brackets, then the refused
// text.
inline constexpr std::string_view kToleranceParameterFormat =
    "The tolerance %s needs a percentage such as 1% or a value in the parameter's unit (%s), "
    "not '%s'";
// An LSB is one step of the converter's code, so 2 stands for a reading that may be off by two
// codes.
inline constexpr std::string_view kToleranceCountsFormat =
    "The tolerance %s needs a number of LSB such as 2, not '%s'";
inline constexpr std::string_view kToleranceDissipationFormat =
    "The tolerance dissipation needs the dissipation constant in mW/K such as 1.5, not '%s'";
inline constexpr std::string_view kToleranceReferenceFormat =
    "The tolerance t0 needs a temperature in the input units such as 25, not '%s'";
inline constexpr std::string_view kToleranceClassFormat =
    "The tolerance class needs AA, A, B or C (the classes of IEC 60751), not '%s'";
inline constexpr std::string_view kToleranceNegativeFormat =
    "The tolerance %s must not be negative: %s";
inline constexpr std::string_view kToleranceBNeedsThermistor =
    "The tolerance b needs a thermistor's characteristic: a platinum RTD or a silicon PTC has "
    "no B value";
inline constexpr std::string_view kToleranceClassNeedsRtd =
    "The tolerance class needs a platinum RTD (the Callendar-Van Dusen form)";
// Pth is in watts, but the dissipation constant is in mW/K: 0.003 W is 3 mW, which at 1.5 mW/K
// warms the part by 2 K.
inline constexpr std::string_view kToleranceNeedsPth =
    "The tolerance dissipation needs a formula that assigns Pth, the power in watts the circuit "
    "puts into the thermistor at Rt";
// Heating changes the resistance and that changes the power again, so a steady temperature exists
// only while the heat carried away catches up.
inline constexpr std::string_view kSelfHeatingUnsettledFormat =
    "The self-heating does not settle at %s: the thermistor's power rises faster than the "
    "dissipation constant carries it away";
inline constexpr std::string_view kMaxBudgetNotPositiveFormat =
    "The budget limit must be a positive number of degrees, not %s";
// Five fields: the worst error, where it occurs, the limit, then the largest source at that place
// and its share in brackets.
inline constexpr std::string_view kMaxBudgetExceededFormat =
    "The error budget is exceeded: the worst case is %s at %s, above the limit of %s; the "
    "largest source there is %s (%s)";
inline constexpr std::string_view kMaxBudgetNoReading =
    "The error budget cannot be checked: no row of the range has a reading for every source";
inline constexpr std::string_view kChooseNotSeriesFormat =
    "'%s' is not NAME=E12, NAME=E24, NAME=E48, NAME=E96 or NAME=E192";
// Standard values are a series multiplied by powers of ten, which gives positive numbers only, so
// zero or a negative value has none near it.
inline constexpr std::string_view kChooseNotPositiveFormat =
    "%s = %s has no standard value near it: a value of a series is above 0";
inline constexpr std::string_view kChooseNoValueFormat =
    "No value of %s from %s within a decade of %s gives a table: %s";

// Filled messages.
/// A real as messages show it: FormatGeneral's text, "NAN", "INF" or "-INF".
std::string RealText(long double value);
/// `unit` is 'C' or 'F'; the temperature and absolute zero are given in it.
std::string FormatAtOrBelowAbsoluteZero(long double temperature, char unit);
/// `error` and the row: the temperature in `unit` ('C' or 'F', written °C or °F) and Rt
/// with six significant digits.
std::string FormatFormulaErrorAtRow(std::string_view error, long double temperature, char unit,
                                    double resistance);
// The three numbers go through RealText, so a NaN or an infinity among them is still readable in
// the message.
std::string FormatSweepNoRows(long double min, long double max, long double step);
/// `rows` may be far beyond any integer type: it is printed as a real.
std::string FormatSweepTooManyRows(long double min, long double max, long double step,
                                   long double rows, long long limit);
std::string FormatTimeLimitExceeded(std::string_view step, double seconds);
std::string FormatUnexpectedError(std::string_view what);
std::string FormatNotValidFloat(std::string_view text);
/// "'1e999' is not a finite value": the text quoted.
std::string FormatNotFiniteValue(std::string_view text);
/// `column` is the grid's column index from 0, `row` the grid row (row 0 holds the titles,
/// so it is the data row counted from 1); the message names both as the user counts.
std::string FormatIncorrectCell(int column, int row);
// Differs from FormatIncorrectInput only in the word "coefficient" after the name.
std::string FormatIncorrectCoefficient(std::string_view name);
std::string FormatIncorrectInput(std::string_view name);
std::string FormatSweepField(std::string_view field, std::string_view reason);
std::string FormatCannotOpenFile(std::string_view path, std::string_view reason);
std::string FormatCannotCreateFile(std::string_view path, std::string_view reason);
// These take temperatures as ready text, so the caller decides on the digits and the unit that
// appear.
std::string FormatCentiMinimumNotWhole(std::string_view minimum);
std::string FormatCentiStepNotWhole(std::string_view step);
std::string FormatCentiOutOfRange(std::string_view temperature);
// An empty optional means that no table was given. An empty string is not the same: it would end
// the message in "a table of the shape " with nothing after it.
std::string FormatShapedTableMissing(std::string_view shape,
                                     std::optional<std::string_view> givenShape);
// `before` is the code of the preceding entry and is printed last: 5, 300 and 310 give "entry 5
// has the code 300 after 310". Equal codes break the rule too, as the codes must rise strictly.
std::string FormatShapedCodesNotRising(std::size_t entry, std::int64_t code, std::int64_t before);
std::string FormatShapedCodeOutOfType(std::int64_t code, std::string_view type);
std::string FormatShapedFirstCodeNotMultiple(std::int64_t code, std::int64_t step);
std::string FormatTargetErrorNotPositive(std::string_view target);
std::string FormatTargetErrorUnreachable(std::string_view target, std::string_view best,
                                         std::string_view step);
std::string FormatFormulaNotMonotonic(std::string_view temperature);
// The bounds come before the refused number. All three have one type, so the compiler does not
// notice a wrong order.
std::string FormatEntriesOutOfRange(std::string_view min, std::string_view max,
                                    std::string_view entries);
std::string FormatEntriesBeyondCodes(std::string_view entries, std::string_view codes);
std::string FormatIndexShiftOutOfRange(std::string_view max, std::string_view shift);
std::string FormatBreakpointsTargetUnreachable(std::string_view codes, std::string_view target,
                                               std::string_view limit);
std::string FormatIndexedTargetUnreachable(std::string_view target, std::string_view limit);
/// "It is larger than the limit of 16 MiB (16777216 bytes)"; whole MiB are named so.
std::string FormatFileTooLarge(std::size_t limitBytes);
/// "16 MiB (16777216 bytes)", or "1000 bytes" for a size that is no whole number of MiB.
std::string FormatByteSize(std::size_t bytes);
std::string FormatTooManyCells(std::size_t limit);
std::string FormatNotCIdentifier(std::string_view identifier);
std::string FormatBaseNameNotIncludable(std::string_view baseFileName);
std::string FormatNotRegularTarget(std::string_view path);
std::string FormatCFilesSaved(std::string_view hFile, std::string_view cFile);
std::string FormatUnknownPlaceholder(std::string_view path, int line, std::string_view name);
std::string FormatUnusableSaveRecord(std::string_view record, std::string_view reason);
std::string FormatBaseNameIsFolder(std::string_view baseFileName);
std::string FormatBaseNameOnlyExtension(std::string_view baseFileName);
std::string FormatUnsafeCommentText(std::string_view fieldAndText);
std::string FormatWouldReplace(std::string_view role, std::string_view path,
                               std::string_view replacedRole, std::string_view replaced);
std::string FormatOutputIsInput(std::string_view output, std::string_view input);
// Takes whole seconds, while the time-limit form below takes a double and can therefore show a
// fraction.
std::string FormatSaveLockBusy(std::string_view lockPath, long long seconds);
std::string FormatSaveLockBusyTimeLimit(std::string_view lockPath, double seconds);
// `limitBytes` is what is allowed and `nameBytes` what the name takes; swapped, the message would
// still read well but state the opposite.
std::string FormatBaseNameTooLong(std::string_view baseFileName, std::size_t limitBytes,
                                  std::size_t nameBytes);
std::string FormatExpandedTextTooLarge(std::string_view placeholder, std::size_t limitBytes);
std::string FormatBadInputFile(std::string_view path, std::string_view reason);
std::string FormatDataFolderNotFound(std::string_view beside, std::string_view shared);
std::string FormatFilesSaved(std::string_view asmFile, std::string_view incFile,
                             std::string_view hFile, std::string_view cFile);

/// "OPTION: message": a command-line option's value refused with the value's message.
std::string FormatOptionValue(std::string_view option, std::string_view message);
/// "FILE:LINE: message": a line of a measured-data file.
std::string FormatFileLine(std::string_view file, int line, std::string_view message);
/// "FILE:LINE:COLUMN: message".
std::string FormatProjectPlace(std::string_view file, int line, int column,
                               std::string_view message);

/// Replaces the printf-style fields of a message text in order: each "%s" or "%d" by
/// the next argument. Other characters are copied unchanged.
std::string FillFields(std::string_view format, std::initializer_list<std::string_view> values);

}  // namespace quenlox::msg
