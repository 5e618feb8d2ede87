#pragma once
// Formula parameters: named values a formula declares in the comment lines at its top,
//
//   ' param R_PULLUP = 4.7K ohm "Pull-up resistor from the ADC input to the reference"
//
// one per line: the word `param` (any case), a name, "=", the value in the number entry
// of resistances ("." or "," as decimal point, the multipliers K and M), the unit as one
// word ("-" for none) and a description in double quotes. The top of a formula is its
// leading run of blank and comment lines (' or REM). A parameter is a host variable of
// the formula: it reads it and never assigns it. Its value is the declared one unless a
// setting (the parameter table, --param, the project file) gives another.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "util/Error.h"

namespace quenlox {

struct TFormulaParameter {
    std::string Name;         ///< as declared
    long double Value = 0;    ///< the declared value, multipliers applied
    std::string ValueText;    ///< the value as written ("4.7K")
    std::string Unit;         ///< "ohm", "V", ...; empty for "-"
    std::string Description;  ///< without its quotes
    int Line = 0;             ///< 1-based line of the declaration
    int Column = 0;           ///< 1-based column of its name
    bool operator==(const TFormulaParameter&) const = default;
};

using TFormulaParameters = std::vector<TFormulaParameter>;

/// A value given to a parameter in place of its declared one.
struct TParameterSetting {
    std::string Name;  ///< any case
    std::string Text;  ///< as given, "." as decimal point
    long double Value = 0;
    bool operator==(const TParameterSetting&) const = default;
};

using TParameterSettings = std::vector<TParameterSetting>;

/// The declarations of `lines`, in order. Raises quenlox::Error "<message> at
/// <line>:<column>" with its position for a malformed declaration, a name declared twice
/// (any case), and a declaration below the top of the formula.
TFormulaParameters ParseFormulaParameters(const std::vector<std::string>& lines);

/// What is wrong with a declaration, and where; the message names no place.
struct TDeclarationProblem {
    std::string Message;
    TTextPosition Position;
};

/// ParseFormulaParameters without raising: the declarations go into `parameters`, or the
/// first problem is returned (`parameters` then holds the declarations before it).
std::optional<TDeclarationProblem> TryParseFormulaParameters(const std::vector<std::string>& lines,
                                                             TFormulaParameters& parameters);

/// A parameter value typed by the user: "." or "," as decimal point (the locale's
/// `decimalSeparator` too), the multipliers K and M. Raises "'%s' is not a valid floating
/// point value" or the multipliers' message.
long double ParameterValueOf(std::string_view text, char decimalSeparator = '.');

/// The setting `NAME=VALUE` of the command line. Raises "'%s' is not NAME=VALUE" or the
/// value's message.
TParameterSetting ParseParameterAssignment(std::string_view text);

/// The index of the declared parameter named `name` (any case), or -1.
int FindParameter(const TFormulaParameters& parameters, std::string_view name);

/// Raises "Unknown parameter '%s': the formula declares %s" (the declared names, or "no
/// parameters") for the first setting no declaration names.
void CheckParameterSettings(const TFormulaParameters& parameters,
                            const TParameterSettings& settings);

/// The value of each declared parameter, in order: the last setting that names it, else
/// its declared value. Settings naming no parameter are passed over.
std::vector<long double> ParameterValues(const TFormulaParameters& parameters,
                                         const TParameterSettings& settings);

}  // namespace quenlox
