#pragma once
// Every message text the user can see from the core, byte for byte, in one place.
// Texts with printf-style fields are filled by the Format* helpers below them.

#include <initializer_list>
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
inline constexpr std::string_view kResistanceIndexTooBig = "Resistance Index to big ";
inline constexpr std::string_view kCannotFindRoots = "Cannot find roots for the curve";

// Fitting.
inline constexpr std::string_view kPause1 = "pause 1 in routine MRQMIN";
inline constexpr std::string_view kPause2 = "pause 2 in routine MRQMIN";
inline constexpr std::string_view kCannotSolveLinear = "cannot solve linear equestion set";
inline constexpr std::string_view kNotConvergence = "Not convergence into LM method";
inline constexpr std::string_view kBadFlagPattern =
    "The fitted parameters must be the leading ones: every flag of parameters 1..mfit must be set";
inline constexpr std::string_view kParametersBadCalculated = "The parameters were bad calculated!";
inline constexpr std::string_view kNotEnoughData =
    "Not enough data to approximate Steinhart-Hart coefficients.";

// Characteristic page.
inline constexpr std::string_view kEnterNonZeroCoefficients =
    "Please enter all non-zero Steinhart-Hart coefficients.";
inline constexpr std::string_view kEnterExperimentalData =
    "Please enter experimental data to table";
inline constexpr std::string_view kIncorrectCellFormat = "Incorrect value at [%d, %d] cell";
inline constexpr std::string_view kIncorrectCoefficientFormat = "Incorrect value at %s coefficient";

// Number entry.
inline constexpr std::string_view kNotValidFloatFormat = "'%s' is not a valid floating point value";
inline constexpr std::string_view kKAndMSuffixes =
    "K and M suffixes simultaneous using are not enabled";

// Formula and range check.
inline constexpr std::string_view kCantCalculateFormula =
    "Can't calculate formula, please check it correctness";
inline constexpr std::string_view kFormulaSyntaxCorrect = "Formula syntax is correct";
inline constexpr std::string_view kCannotRepresentRange = "We can not represent all values range.";
inline constexpr std::string_view kRangeWarning =
    "Warning! Possible lost of accuracy. Possible ADC saturation. Check your formula.";
/// What the warning label shows when no warning is due: 27 blanks.
inline constexpr std::string_view kNoRangeWarning = "                           ";

// Files.
inline constexpr std::string_view kCannotOpenFileFormat = "Cannot open file \"%s\". %s";
inline constexpr std::string_view kCannotCreateFileFormat = "Cannot create file \"%s\". %s";
inline constexpr std::string_view kGridCannotOpenFile = "Cannot open file ";
inline constexpr std::string_view kGridCannotCreateFile = "Cannot Create file ";
inline constexpr std::string_view kBadInputFile = "Bad input file format or filesystem error";
inline constexpr std::string_view kFilesSavedFormat =
    "Files: \n %s ,\n %s\n %s\n %s\n saved sucsesfully.";

// Characteristic page texts: grid titles and the chart's resistance axis.
inline constexpr std::string_view kCoefficientNameTitle = "Name";
inline constexpr std::string_view kCoefficientValueTitle = "Value";
inline constexpr std::string_view kTempCelsiusTitle = "Temp, C";
inline constexpr std::string_view kTempFahrenheitTitle = "Temp, F";
inline constexpr std::string_view kResistanceTitle = "Resistance, Ohm";
inline constexpr std::string_view kResistanceKOhmTitle = "Resistance, kOhm";

// Script engine: compile errors (shown with " at line:column") and run-time errors.
inline constexpr std::string_view kScriptExpectedFoundFormat = "Expected %s but found %s";
inline constexpr std::string_view kScriptExpectedToCloseFormat =
    "Expected %s (to close %s at line %d) but found %s";
inline constexpr std::string_view kScriptUnexpectedFormat = "Unexpected %s";
inline constexpr std::string_view kScriptUnexpectedCharacterFormat = "Unexpected character '%s'";
inline constexpr std::string_view kScriptUnterminatedString = "Unterminated string";
inline constexpr std::string_view kScriptInvalidNumberFormat = "Invalid number %s";
inline constexpr std::string_view kScriptNextMismatchFormat = "NEXT %s does not match FOR %s";
inline constexpr std::string_view kScriptOutsideFormat = "%s outside %s";
inline constexpr std::string_view kScriptDuplicateFormat = "Duplicate declaration of %s";
inline constexpr std::string_view kScriptUnknownTypeFormat = "Unknown type %s";
inline constexpr std::string_view kScriptUnknownSyntaxTypeFormat = "Unknown syntax type %s";
inline constexpr std::string_view kScriptTooDeep = "Statements or expressions nested too deeply";
inline constexpr std::string_view kScriptTooLong = "Script text too long";
inline constexpr std::string_view kScriptTooManyArguments = "Too many arguments";
inline constexpr std::string_view kScriptDivisionByZero = "Division by zero";
inline constexpr std::string_view kScriptUnknownFunctionFormat = "Unknown function %s";
inline constexpr std::string_view kScriptUnknownIdentifierFormat = "Unknown identifier %s";
inline constexpr std::string_view kScriptNoValueFormat = "Variable %s has no value";
inline constexpr std::string_view kScriptNoResultFormat = "Function %s returned no value";
inline constexpr std::string_view kScriptSubHasNoValueFormat = "SUB %s has no value";
inline constexpr std::string_view kScriptCannotAssignFormat = "Cannot assign to %s";
inline constexpr std::string_view kScriptArgumentCountFormat = "Wrong number of arguments for %s";
inline constexpr std::string_view kScriptTypeMismatch = "Type mismatch";
inline constexpr std::string_view kScriptNotArrayFormat = "%s is not an array";
inline constexpr std::string_view kScriptArrayNeedsIndexFormat = "Array %s needs an index";
inline constexpr std::string_view kScriptIndexOutOfRangeFormat = "Index out of range for %s";
inline constexpr std::string_view kScriptArraySize = "Invalid array size";
inline constexpr std::string_view kScriptZeroStep = "FOR step is zero";
inline constexpr std::string_view kScriptStringTooLong = "String too long";
inline constexpr std::string_view kScriptStepLimit =
    "The script ran too long (endless loop?) and was stopped";
inline constexpr std::string_view kScriptCallDepth =
    "Routines called too deeply (endless recursion?)";
inline constexpr std::string_view kScriptNotValidIntegerFormat =
    "'%s' is not a valid integer value";
inline constexpr std::string_view kScriptNotCompiled = "The script is not compiled";
inline constexpr std::string_view kScriptTooMuchMemory =
    "The script uses too much memory for strings and arrays";
inline constexpr std::string_view kScriptMessagesDropped =
    "Further ShowMessage output was dropped (more than 1 MB)";
inline constexpr std::string_view kScriptBadFormatFormat =
    "Format '%s' invalid or incompatible with argument";

// Stopping a long job.
inline constexpr std::string_view kSweepCancelled = "The sweep was cancelled";
inline constexpr std::string_view kTimeLimitExceededFormat =
    "The sweep took longer than its time limit of %s s and was stopped";

// Filled messages.
std::string FormatTimeLimitExceeded(double seconds);
std::string FormatNotValidFloat(std::string_view text);
std::string FormatIncorrectCell(int column, int row);
std::string FormatIncorrectCoefficient(std::string_view name);
std::string FormatCannotOpenFile(std::string_view path, std::string_view reason);
std::string FormatCannotCreateFile(std::string_view path, std::string_view reason);
std::string FormatFilesSaved(std::string_view asmFile, std::string_view incFile,
                             std::string_view hFile, std::string_view cFile);

/// Replaces the printf-style fields of a message text in order: each "%s" or "%d" by
/// the next argument. Other characters are copied unchanged.
std::string FillFields(std::string_view format, std::initializer_list<std::string_view> values);

}  // namespace quenlox::msg
