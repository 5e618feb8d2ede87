#pragma once
// Every message text the user can see from the core, byte for byte, in one place.
// Texts with printf-style fields are filled by the Format* helpers below them.

#include <initializer_list>
#include <string>
#include <string_view>

namespace quenlox::msg {

// Run-time faults.
inline constexpr std::string_view kRangeCheckError = "Range check error";
inline constexpr std::string_view kInvalidFloatingPointOperation = "Invalid floating point operation";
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
inline constexpr std::string_view kEnterExperimentalData = "Please enter experimental data to table";
inline constexpr std::string_view kIncorrectCellFormat = "Incorrect value at [%d, %d] cell";
inline constexpr std::string_view kIncorrectCoefficientFormat = "Incorrect value at %s coefficient";

// Number entry.
inline constexpr std::string_view kNotValidFloatFormat = "'%s' is not a valid floating point value";
inline constexpr std::string_view kKAndMSuffixes = "K and M suffixes simultaneous using are not enabled";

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

// Filled messages.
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
