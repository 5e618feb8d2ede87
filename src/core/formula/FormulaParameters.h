#pragma once
// Formula parameters: named values a formula declares in the comment lines at its top,
//
//   ' param R_PULLUP = 4.7K ohm "Pull-up resistor from the ADC input to the reference"
//
// one per line: the word `param` (any case), a name, "=", the value, the unit as one word
// ("-" for none) and a description in double quotes. The unit chooses the value's number
// entry (util/NumberEntry.h): ohm (ohms, Ω) a resistance ("4K7", "4.7K"), V a voltage
// ("3V3", "50m"), A a current ("2A5", "50u"), any other unit a plain number with the
// multipliers K and M; "." or "," as decimal point. After the description a declaration
// may give the part's usual tolerance, `tolerance 1%` (or a value in the unit), which an
// error budget counts. The top of a formula is its
// leading run of blank and comment lines (' or REM). A parameter is a host variable of
// the formula: it reads it and never assigns it. Its value is the declared one unless a
// setting (the parameter table, --param, the project file) gives another.

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "script/Names.h"
#include "util/Error.h"
#include "util/NumberEntry.h"

namespace quenlox {

/// Where a formula's text stands in a file (a preset file, or the string of a project
/// file): its first character at Line, Column. Errors in the formula then name their
/// place in that file.
struct TFormulaOrigin {
    std::string File;  ///< empty: the text was typed, no file holds it
    int Line = 1;
    int Column = 1;
    bool operator==(const TFormulaOrigin&) const = default;
};

/// The message of an error at a place of the formula ("<message> at <line>:<column>"),
/// as "FILE:LINE:COLUMN: <message>" with the place in the origin's file; the message as
/// it is for an origin without a file or an error without a place.
std::string PlacedMessage(const Error& error, const TFormulaOrigin& origin);

/// Raises `error` again with PlacedMessage and its position in the formula.
[[noreturn]] void RaiseAtOrigin(const Error& error, const TFormulaOrigin& origin);

struct TFormulaParameter {
    std::string Name;         ///< as declared
    long double Value = 0;    ///< the declared value, multipliers applied
    std::string ValueText;    ///< the value as written ("4.7K")
    std::string Unit;         ///< "ohm", "V", ...; empty for "-"
    std::string Description;  ///< without its quotes
    int Line = 0;             ///< 1-based line of the declaration
    int Column = 0;           ///< 1-based column of its name
    /// The usual tolerance declared after the description ("1%"); empty for none.
    std::string Tolerance;
    bool operator==(const TFormulaParameter&) const = default;
};

using TFormulaParameters = std::vector<TFormulaParameter>;

/// A value given to a parameter in place of its declared one.
struct TParameterSetting {
    std::string Name;  ///< any case
    std::string Text;  ///< as given, "." as decimal point
    /// Text read in the number entry of the parameter's unit (ResolveParameterSettings).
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

/// The number entry of a parameter's values: ohm, ohms and Ω (any case) a resistance, V a
/// voltage, A a current, any other unit a plain number.
TQuantity ParameterQuantity(std::string_view unit);

/// The value `text` gives the parameter `name` of `unit`, "." or "," (or the locale's
/// `decimalSeparator`) as decimal point. Raises the number entry's message, and
/// "NAME = TEXT is not a finite value" for a number beyond the range of a double.
long double ParameterValueOf(std::string_view name, std::string_view unit, std::string_view text,
                             char decimalSeparator = '.');

/// The setting `NAME=VALUE` of the command line, its Value not yet read (the unit of the
/// parameter decides how: ResolveParameterSettings). Raises "'%s' is not NAME=VALUE".
TParameterSetting ParseParameterAssignment(std::string_view text);

/// The index of the declared parameter named `name` (any case), or -1.
int FindParameter(const TFormulaParameters& parameters, std::string_view name);

/// The declared parameters by name, any case: a lookup costs the same for a few
/// parameters as for many.
class TParameterIndex {
  public:
    explicit TParameterIndex(const TFormulaParameters& parameters);
    /// The first declaration of `name`, or -1.
    int Find(std::string_view name) const;
    /// Adds a declaration; the first of a name stays the one found.
    void Add(const std::string& name, int index);

  private:
    std::unordered_map<std::string, int, script::TNameHash, script::TNameEqual> FIndex;
};

/// The Value of `setting` read from its Text in the number entry of the parameter it
/// names (`index` is of `parameters`). Raises "Unknown parameter '%s': the formula
/// declares %s" (the declared names, or "no parameters"), or the value's message.
void ResolveParameterSetting(const TFormulaParameters& parameters, const TParameterIndex& index,
                             TParameterSetting& setting);

/// Reads the Value of every setting from its Text, in the number entry of the parameter it
/// names, in order. Raises "Unknown parameter '%s': the formula declares %s" (the declared
/// names, or "no parameters") for a setting no declaration names, or the value's message.
void ResolveParameterSettings(const TFormulaParameters& parameters, TParameterSettings& settings);

/// The value of each declared parameter, in order: the last setting that names it, else
/// its declared value. Settings naming no parameter are passed over.
std::vector<long double> ParameterValues(const TFormulaParameters& parameters,
                                         const TParameterSettings& settings);

}  // namespace quenlox
