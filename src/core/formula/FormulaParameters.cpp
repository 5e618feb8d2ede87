/*
 * Finds the parameter declarations in a formula's comment lines, reads them into records and works
 * out which value each one takes. ReadDeclarations walks the lines once, lets DeclarationBody pick
 * out the candidates and hands each to a TDeclarationReader, which moves one cursor forward
 * through the line. A fault found there travels as a thrown TDeclarationProblem up to
 * TryParseFormulaParameters, which returns it; ParseFormulaParameters turns the returned problem
 * into an Error with the place added to its text. Names are compared through FindParameter, so the
 * duplicate check, the settings check and the value lookup agree on what counts as the same name.
 */
#include "formula/FormulaParameters.h"

#include "script/Names.h"
#include "util/Error.h"
#include "util/Messages.h"
#include "util/NumberEntry.h"

namespace quenlox {

namespace {

constexpr std::string_view kKeyword = "param";

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

bool IsLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}

bool IsNameCharacter(char c) {
    return IsLetter(c) || (c >= '0' && c <= '9');
}

/// Reads one declaration line left to right; every failure names the column it is at.
class TDeclarationReader {
  public:
    // `at` is the 0-based index DeclarationBody returned. For `' param R = 4.7K ohm "x"` that is
    // 7, the blank behind the keyword.
    TDeclarationReader(std::string_view line, int lineNumber, std::size_t at)
        : FLine(line), FLineNumber(lineNumber), FAt(at) {}

    /// declaration -> "'" "param" NAME "=" VALUE UNIT '"' DESCRIPTION '"'
    /// (the reader starts behind "param").
    TFormulaParameter Read() {
        TFormulaParameter parameter;
        parameter.Line = FLineNumber;
        SkipBlanks();
        // Taken before ReadName moves the cursor, because the duplicate check later reports this
        // column. In the example above the name starts at index 8, so Column is 9.
        parameter.Column = static_cast<int>(FAt) + 1;
        parameter.Name = ReadName();
        SkipBlanks();
        if (!Take('='))
            Fail(msg::kParamExpectedEquals);
        SkipBlanks();
        // Kept because the cursor stands behind the word by the time its conversion can fail,
        // while the message should point at its first character.
        const std::size_t valueStart = FAt;
        parameter.ValueText = ReadWord();
        if (parameter.ValueText.empty())
            Fail(msg::kParamExpectedValue);
        // The conversion reports a bad number as an Error, which knows no line. It is rethrown as
        // a TDeclarationProblem, the one type TryParseFormulaParameters catches; an Error left
        // alone would pass through it.
        try {
            parameter.Value = ParameterValueOf(parameter.ValueText);
        } catch (const Error& error) {
            FailAt(valueStart, error.message());
        }
        SkipBlanks();
        const std::size_t unitStart = FAt;
        parameter.Unit = ReadWord();
        // A word starting with a quote is the description, which means the unit was left out.
        // Without this test the first word of the description would be stored as the unit.
        if (parameter.Unit.empty() || parameter.Unit.front() == '"')
            FailAt(unitStart, msg::kParamExpectedUnit);
        if (parameter.Unit == "-")
            parameter.Unit.clear();
        SkipBlanks();
        parameter.Description = ReadDescription();
        SkipBlanks();
        if (FAt < FLine.size())
            Fail(msg::kParamTextAfterDescription);
        return parameter;
    }

    [[noreturn]] void FailAt(std::size_t at, std::string_view message) const {
        // Positions are 0-based inside the reader and 1-based in a problem, and this is where the
        // two meet.
        throw TDeclarationProblem{std::string(message), {FLineNumber, static_cast<int>(at) + 1}};
    }

  private:
    [[noreturn]] void Fail(std::string_view message) const { FailAt(FAt, message); }

    void SkipBlanks() {
        while (FAt < FLine.size() && IsBlank(FLine[FAt])) ++FAt;
    }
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
    // Ends only at a blank or the end of the line, so value, unit and description need blanks
    // between them: `4.7Kohm` is read as one value word.
    std::string ReadWord() {
        const std::size_t start = FAt;
        while (FAt < FLine.size() && !IsBlank(FLine[FAt])) ++FAt;
        return std::string(FLine.substr(start, FAt - start));
    }
    std::string ReadDescription() {
        if (!Take('"'))
            Fail(msg::kParamExpectedDescription);
        const std::size_t start = FAt;
        const std::size_t close = FLine.find('"', start);
        // Take has already stepped over the opening quote, so start - 1 is that quote and cannot
        // fall below 0.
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
    // The length is tested first so that substr yields three whole characters. What follows must
    // be a blank or the line's end: `REM x` is a remark, `REMX = 1` is not.
    if (line.size() - at < kRem.size() || !script::SameName(line.substr(at, kRem.size()), kRem))
        return false;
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
    // The keyword must stand as a whole word, so a remark such as `' parameters of the divider`
    // stays an ordinary comment. A bare `' param` does count and then fails in the reader for want
    // of a name.
    if (at < line.size() && !IsBlank(line[at]))
        return std::string_view::npos;
    return at;
}

/// A blank line or a comment: the top of a formula is made of them.
bool BelongsToTop(std::string_view line) {
    // The index equals the line's size for an empty or all-blank line, and testing that first
    // keeps line[at] within bounds.
    const std::size_t at = FirstNonBlank(line);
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

void ReadDeclarations(const std::vector<std::string>& lines, TFormulaParameters& parameters) {
    bool atTop = true;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string_view line = lines[i];
        const int lineNumber = static_cast<int>(i) + 1;
        // Once one line of code has been seen this stays false, so comments further down cannot
        // reopen the top.
        atTop = atTop && BelongsToTop(line);
        const std::size_t body = DeclarationBody(line);
        if (body == std::string_view::npos)
            continue;
        TDeclarationReader reader(line, lineNumber, body);
        if (!atTop)
            reader.FailAt(FirstNonBlank(line), msg::kParamBelowTop);
        TFormulaParameter parameter = reader.Read();
        const int earlier = FindParameter(parameters, parameter.Name);
        if (earlier >= 0)
            reader.FailAt(
                static_cast<std::size_t>(parameter.Column - 1),
                msg::FillFields(msg::kParamDeclaredTwiceFormat,
                                {parameter.Name, std::to_string(parameters[earlier].Line)}));
        // Appended only after every check has passed, so when a later line fails the list holds
        // just the complete declarations before it.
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
    // Drops whatever the caller's list held; old entries would otherwise be reported as
    // duplicates.
    parameters.clear();
    try {
        ReadDeclarations(lines, parameters);
    } catch (const TDeclarationProblem& problem) {
        return problem;
    }
    return std::nullopt;
}

long double ParameterValueOf(std::string_view text, char decimalSeparator) {
    return StrToResistance(text, decimalSeparator);
}

TParameterSetting ParseParameterAssignment(std::string_view text) {
    const std::size_t equals = text.find('=');
    // Both sides must be non-empty: `=5` and `R=` are refused here. The split is at the first
    // equals sign, so `R=1=2` gives the name `R` and the text `1=2`, which is left to the value
    // conversion.
    if (equals == std::string_view::npos || equals == 0 || equals + 1 == text.size())
        throw Error(msg::FillFields(msg::kParamNotAssignmentFormat, {text}));
    TParameterSetting setting;
    setting.Name = std::string(text.substr(0, equals));
    setting.Text = std::string(text.substr(equals + 1));
    setting.Value = ParameterValueOf(setting.Text);
    return setting;
}

int FindParameter(const TFormulaParameters& parameters, std::string_view name) {
    for (std::size_t i = 0; i < parameters.size(); ++i)
        if (script::SameName(parameters[i].Name, name))
            return static_cast<int>(i);
    return -1;
}

void CheckParameterSettings(const TFormulaParameters& parameters,
                            const TParameterSettings& settings) {
    for (const TParameterSetting& setting : settings)
        if (FindParameter(parameters, setting.Name) < 0)
            throw Error(msg::FillFields(msg::kParamUnknownFormat,
                                        {setting.Name, DeclaredNames(parameters)}));
}

std::vector<long double> ParameterValues(const TFormulaParameters& parameters,
                                         const TParameterSettings& settings) {
    std::vector<long double> values;
    values.reserve(parameters.size());
    // Declared values go in first, so that result i belongs to parameter i. Settings then
    // overwrite them in list order: with R declared as 10, the settings R=20 and R=30 leave 30.
    for (const TFormulaParameter& parameter : parameters) values.push_back(parameter.Value);
    for (const TParameterSetting& setting : settings) {
        const int index = FindParameter(parameters, setting.Name);
        if (index >= 0)
            values[static_cast<std::size_t>(index)] = setting.Value;
    }
    return values;
}

}  // namespace quenlox
