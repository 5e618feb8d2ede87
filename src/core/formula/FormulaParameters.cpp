/*
 * Finds the parameter declarations among a formula's lines and works out the value each parameter
 * has once settings are applied. ReadDeclarations picks out the declaration lines and hands each
 * to a TDeclarationReader, which throws a TDeclarationProblem at the first thing it cannot accept;
 * TryParseFormulaParameters returns that problem and ParseFormulaParameters turns it into an
 * Error. Declared values and settings both go through ParameterValueOf, so the parameter's unit
 * governs how either is read. A setting's text has to be resolved against the declarations before
 * ParameterValues is called, because that function looks only at the resolved number.
 */
#include "formula/FormulaParameters.h"

#include <string>
#include <unordered_map>

#include "script/Names.h"
#include "util/Error.h"
#include "util/Messages.h"
#include "util/NumberEntry.h"

namespace quenlox {

namespace {

constexpr std::string_view kKeyword = "param";
constexpr std::string_view kToleranceKeyword = "tolerance";

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

// The underscore counts as a letter, so a name may begin with one; a digit may only follow.
bool IsLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}

bool IsNameCharacter(char c) {
    return IsLetter(c) || (c >= '0' && c <= '9');
}

/// Reads one declaration line left to right; every failure names the column it is at.
class TDeclarationReader {
  public:
    // `at` is a 0-based offset into `line`, at most its length. The reader keeps a view of the
    // line, so the string behind it must outlive the reader.
    TDeclarationReader(std::string_view line, int lineNumber, std::size_t at)
        : FLine(line), FLineNumber(lineNumber), FAt(at) {}

    /// declaration -> "'" "param" NAME "=" VALUE UNIT '"' DESCRIPTION '"'
    /// (the reader starts behind "param").
    TFormulaParameter Read() {
        TFormulaParameter parameter;
        parameter.Line = FLineNumber;
        SkipBlanks();
        // Taken after the blanks and before the name is read, so it points at the name's first
        // character; ReadDeclarations uses it again to place a duplicate name.
        parameter.Column = static_cast<int>(FAt) + 1;
        parameter.Name = ReadName();
        SkipBlanks();
        if (!Take('='))
            Fail(msg::kParamExpectedEquals);
        SkipBlanks();
        const std::size_t valueStart = FAt;
        // The value ends at the next blank, so it must be a single word: in `4.7 K ohm` the value
        // is "4.7", the unit "K", and `ohm` then fails as a missing description.
        parameter.ValueText = ReadWord();
        if (parameter.ValueText.empty())
            Fail(msg::kParamExpectedValue);
        SkipBlanks();
        const std::size_t unitStart = FAt;
        parameter.Unit = ReadWord();
        // A word that opens with a double quote is the description, which means the unit was left
        // out. ReadWord has already moved past it, hence the saved start for the column.
        if (parameter.Unit.empty() || parameter.Unit.front() == '"')
            FailAt(unitStart, msg::kParamExpectedUnit);
        if (parameter.Unit == "-")
            parameter.Unit.clear();
        // The value can be read only now, since the unit written after it selects the number
        // entry. An Error from there carries no place in this line, so it is raised again as a
        // problem at the value's first character.
        try {
            parameter.Value = ParameterValueOf(parameter.Name, parameter.Unit, parameter.ValueText);
        } catch (const Error& error) {
            FailAt(valueStart, error.message());
        }
        SkipBlanks();
        parameter.Description = ReadDescription();
        SkipBlanks();
        // Only a tolerance may follow the description, so ReadTolerance judges whatever text is
        // left.
        if (FAt < FLine.size())
            parameter.Tolerance = ReadTolerance(parameter);
        return parameter;
    }

    // Public so that ReadDeclarations can report its own problems the same way. The type thrown is
    // not an Error, so handlers for Error let it pass up to TryParseFormulaParameters.
    [[noreturn]] void FailAt(std::size_t at, std::string_view message) const {
        throw TDeclarationProblem{std::string(message), {FLineNumber, static_cast<int>(at) + 1}};
    }

  private:
    [[noreturn]] void Fail(std::string_view message) const { FailAt(FAt, message); }

    void SkipBlanks() {
        while (FAt < FLine.size() && IsBlank(FLine[FAt])) ++FAt;
    }
    // FAt moves only on a match, so after a refusal Fail names the column of the character that
    // did not fit.
    bool Take(char c) {
        if (FAt < FLine.size() && FLine[FAt] == c) {
            ++FAt;
            return true;
        }
        return false;
    }
    std::string ReadName() {
        if (FAt >= FLine.size() || !IsLetter(FLine[FAt]))
            Fail(msg::kParamExpectedName);
        const std::size_t start = FAt;
        while (FAt < FLine.size() && IsNameCharacter(FLine[FAt])) ++FAt;
        return std::string(FLine.substr(start, FAt - start));
    }
    // Reads up to the next blank. After SkipBlanks the result is empty only at the end of the
    // line, which is how callers detect a missing part.
    std::string ReadWord() {
        const std::size_t start = FAt;
        while (FAt < FLine.size() && !IsBlank(FLine[FAt])) ++FAt;
        return std::string(FLine.substr(start, FAt - start));
    }
    /// tolerance -> "tolerance" (any case) VALUE, where VALUE is P% or a value in the
    /// parameter's unit, not below 0.
    std::string ReadTolerance(const TFormulaParameter& parameter) {
        const std::size_t keywordStart = FAt;
        if (!script::SameName(ReadWord(), kToleranceKeyword))
            FailAt(keywordStart, msg::kParamTextAfterDescription);
        SkipBlanks();
        const std::size_t start = FAt;
        std::string tolerance = ReadWord();
        if (tolerance.empty())
            Fail(msg::kParamExpectedTolerance);
        if (!IsTolerance(parameter, tolerance))
            FailAt(start, msg::FillFields(msg::kParamToleranceFormat, {tolerance, parameter.Name}));
        SkipBlanks();
        if (FAt < FLine.size())
            Fail(msg::kParamTextAfterTolerance);
        return tolerance;
    }
    static bool IsTolerance(const TFormulaParameter& parameter, std::string_view text) {
        try {
            // `text` must not be empty, which ReadTolerance checks first. "1%" is read as the
            // plain number 1, while a text without the sign is read in the parameter's own unit.
            const long double value = text.back() == '%'
                                          ? StrToFloatAnySep(text.substr(0, text.size() - 1), '.')
                                          : ParameterValueOf(parameter.Name, parameter.Unit, text);
            // Subtracting an infinity from itself gives NaN, which is not equal to 0, so the
            // second test turns away infinities; NaN already fails the first.
            return value >= 0 && value - value == 0;
        } catch (const Error&) {
            return false;
        }
    }
    std::string ReadDescription() {
        if (!Take('"'))
            Fail(msg::kParamExpectedDescription);
        const std::size_t start = FAt;
        const std::size_t close = FLine.find('"', start);
        // The next double quote ends the description, as there is no escape for one inside it.
        // `start - 1` is the opening quote that Take has just consumed.
        if (close == std::string_view::npos)
            FailAt(start - 1, msg::kParamUnclosedDescription);
        FAt = close + 1;
        return std::string(FLine.substr(start, close - start));
    }

    std::string_view FLine;
    int FLineNumber;
    std::size_t FAt;
};

std::size_t FirstNonBlank(std::string_view line) {
    std::size_t at = 0;
    while (at < line.size() && IsBlank(line[at])) ++at;
    return at;
}

bool IsRemark(std::string_view line, std::size_t at) {
    constexpr std::string_view kRem = "REM";
    if (line.size() - at < kRem.size() || !script::SameName(line.substr(at, kRem.size()), kRem))
        return false;
    // REM must stand alone or be followed by a blank, so `REMARK = 1` is not a comment.
    return line.size() - at == kRem.size() || IsBlank(line[at + kRem.size()]);
}

/// The column (0-based) just behind "' param" when the line is a declaration, else npos.
std::size_t DeclarationBody(std::string_view line) {
    std::size_t at = FirstNonBlank(line);
    if (at >= line.size() || line[at] != '\'')
        return std::string_view::npos;
    ++at;
    while (at < line.size() && IsBlank(line[at])) ++at;
    if (line.size() - at < kKeyword.size() ||
        !script::SameName(line.substr(at, kKeyword.size()), kKeyword))
        return std::string_view::npos;
    at += kKeyword.size();
    // The keyword must be a whole word: `' parameters` stays an ordinary comment. A bare `' param`
    // does count as a declaration, and Read then reports the missing name.
    if (at < line.size() && !IsBlank(line[at]))
        return std::string_view::npos;
    return at;
}

/// A blank line or a comment: the top of a formula is made of them.
bool BelongsToTop(std::string_view line) {
    const std::size_t at = FirstNonBlank(line);
    // The length test comes first because the other two need a character at `at`.
    return at == line.size() || line[at] == '\'' || IsRemark(line, at);
}

std::string DeclaredNames(const TFormulaParameters& parameters) {
    if (parameters.empty())
        return std::string(msg::kParamNoneDeclared);
    std::string names;
    for (std::size_t i = 0; i < parameters.size(); ++i) {
        if (i > 0)
            names += ", ";
        names += parameters[i].Name;
    }
    return names;
}

// Appends to `parameters`, which must start empty so that the positions kept in `index` match it.
// Declarations accepted before a problem stay in the list.
void ReadDeclarations(const std::vector<std::string>& lines, TFormulaParameters& parameters) {
    TParameterIndex index({});
    bool atTop = true;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string_view line = lines[i];
        const int lineNumber = static_cast<int>(i) + 1;
        // Once a line of another kind is met this stays false. Later lines are still searched, so
        // a declaration further down is reported instead of being passed over as a comment.
        atTop = atTop && BelongsToTop(line);
        const std::size_t body = DeclarationBody(line);
        if (body == std::string_view::npos)
            continue;
        TDeclarationReader reader(line, lineNumber, body);
        if (!atTop)
            reader.FailAt(FirstNonBlank(line), msg::kParamBelowTop);
        TFormulaParameter parameter = reader.Read();
        const int earlier = index.Find(parameter.Name);
        if (earlier >= 0)
            reader.FailAt(
                static_cast<std::size_t>(parameter.Column - 1),
                msg::FillFields(msg::kParamDeclaredTwiceFormat,
                                {parameter.Name, std::to_string(parameters[earlier].Line)}));
        // Must come before the push_back: the current size is the position the parameter is about
        // to take, and its name is still there to copy before the move.
        index.Add(parameter.Name, static_cast<int>(parameters.size()));
        parameters.push_back(std::move(parameter));
    }
}

}  // namespace

TFormulaParameters ParseFormulaParameters(const std::vector<std::string>& lines) {
    TFormulaParameters parameters;
    if (const auto problem = TryParseFormulaParameters(lines, parameters)) {
        const TTextPosition& at = problem->Position;
        throw Error(
            problem->Message + " at " + std::to_string(at.Line) + ":" + std::to_string(at.Column),
            at);
    }
    return parameters;
}

std::optional<TDeclarationProblem> TryParseFormulaParameters(const std::vector<std::string>& lines,
                                                             TFormulaParameters& parameters) {
    parameters.clear();
    try {
        ReadDeclarations(lines, parameters);
    } catch (const TDeclarationProblem& problem) {
        return problem;
    }
    return std::nullopt;
}

std::string PlacedMessage(const Error& error, const TFormulaOrigin& origin) {
    const TTextPosition at = error.Position();
    std::string message = error.message();
    if (origin.File.empty() || !at.Known())
        return message;
    const std::string suffix = " at " + std::to_string(at.Line) + ":" + std::to_string(at.Column);
    // The message may already end with its place in the formula, as those from
    // ParseFormulaParameters do; that is cut off so the result names one place only.
    if (message.ends_with(suffix))
        message.erase(message.size() - suffix.size());
    const int column = at.Line == 1 ? origin.Column + at.Column - 1 : at.Column;
    return msg::FormatProjectPlace(origin.File, origin.Line + at.Line - 1, column, message);
}

void RaiseAtOrigin(const Error& error, const TFormulaOrigin& origin) {
    throw Error(PlacedMessage(error, origin), error.Position());
}

TQuantity ParameterQuantity(std::string_view unit) {
    constexpr std::string_view kOhms[] = {"ohm", "ohms", "\xCE\xA9", "\xE2\x84\xA6"};
    for (std::string_view ohm : kOhms)
        if (script::SameName(unit, ohm))
            return TQuantity::qResistance;
    if (script::SameName(unit, "V"))
        return TQuantity::qVoltage;
    if (script::SameName(unit, "A"))
        return TQuantity::qCurrent;
    // The unit is compared as a whole word, so a prefixed one such as "kohm" ends here and its
    // values are read as plain numbers.
    return TQuantity::qNumber;
}

long double ParameterValueOf(std::string_view name, std::string_view unit, std::string_view text,
                             char decimalSeparator) {
    const TQuantity quantity = ParameterQuantity(unit);
    const TNumberReading reading = ReadQuantity(text, quantity, decimalSeparator);
    // Handled ahead of the other faults because its message names the parameter along with the
    // text.
    if (reading.Fault == TNumberFault::nfNotFinite)
        throw Error(msg::FillFields(msg::kNotFiniteValueFormat,
                                    {std::string(name) + " = " + std::string(text)}));
    if (!reading.Ok())
        throw Error(NumberFaultMessage(
            reading.Fault, NormalizeDecimalSeparator(text, decimalSeparator), quantity));
    return reading.Value;
}

TParameterSetting ParseParameterAssignment(std::string_view text) {
    const std::size_t equals = text.find('=');
    // The first "=" splits the text, so `A=B=C` gives the name "A" and the text "B=C". An empty
    // name or an empty value is refused, and blanks are kept as they stand.
    if (equals == std::string_view::npos || equals == 0 || equals + 1 == text.size())
        throw Error(msg::FillFields(msg::kParamNotAssignmentFormat, {text}));
    TParameterSetting setting;
    setting.Name = std::string(text.substr(0, equals));
    setting.Text = std::string(text.substr(equals + 1));
    return setting;
}

int FindParameter(const TFormulaParameters& parameters, std::string_view name) {
    for (std::size_t i = 0; i < parameters.size(); ++i)
        if (script::SameName(parameters[i].Name, name))
            return static_cast<int>(i);
    return -1;
}

TParameterIndex::TParameterIndex(const TFormulaParameters& parameters) {
    FIndex.reserve(parameters.size());
    // emplace leaves an existing entry alone, so the first of several equal names wins, as in
    // FindParameter's front-to-back search.
    for (std::size_t i = 0; i < parameters.size(); ++i)
        FIndex.emplace(parameters[i].Name, static_cast<int>(i));
}

int TParameterIndex::Find(std::string_view name) const {
    const auto found = FIndex.find(std::string(name));
    return found == FIndex.end() ? -1 : found->second;
}

void TParameterIndex::Add(const std::string& name, int index) {
    FIndex.emplace(name, index);
}

void ResolveParameterSetting(const TFormulaParameters& parameters, const TParameterIndex& index,
                             TParameterSetting& setting) {
    // `index` must have been built from this same list, because the position found is used to
    // subscript `parameters` directly.
    const int found = index.Find(setting.Name);
    if (found < 0)
        throw Error(
            msg::FillFields(msg::kParamUnknownFormat, {setting.Name, DeclaredNames(parameters)}));
    const TFormulaParameter& parameter = parameters[static_cast<std::size_t>(found)];
    setting.Value = ParameterValueOf(parameter.Name, parameter.Unit, setting.Text);
}

void ResolveParameterSettings(const TFormulaParameters& parameters, TParameterSettings& settings) {
    const TParameterIndex index(parameters);
    // Stops at the first setting that fails; those before it already hold their new Value and
    // those after it are untouched.
    for (TParameterSetting& setting : settings) ResolveParameterSetting(parameters, index, setting);
}

std::vector<long double> ParameterValues(const TFormulaParameters& parameters,
                                         const TParameterSettings& settings) {
    std::vector<long double> values;
    values.reserve(parameters.size());
    for (const TFormulaParameter& parameter : parameters) values.push_back(parameter.Value);
    if (settings.empty())
        return values;
    const TParameterIndex index(parameters);
    // Later settings overwrite earlier ones. With a parameter declared as 4700 and settings
    // resolved to 1000 and then 2000, the result is 2000. An unresolved setting would contribute
    // its initial 0.
    for (const TParameterSetting& setting : settings) {
        const int found = index.Find(setting.Name);
        if (found >= 0)
            values[static_cast<std::size_t>(found)] = setting.Value;
    }
    return values;
}

}  // namespace quenlox
