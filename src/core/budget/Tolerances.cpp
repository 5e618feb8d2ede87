/*
 * Reads tolerance settings, which are pairs of a name and a text, into amounts. A name is first
 * resolved to a reserved kind or to a formula parameter, and that kind decides how the text is
 * read: as a percentage, a plain number, a sensor class or a temperature. Parameters take a path
 * of their own, because their text may carry the parameter's unit. SetTolerance keeps one setting
 * per source, and CheckToleranceSettings runs the same readers only for the errors they raise.
 */
#include "budget/Tolerances.h"

#include <array>
#include <cmath>
#include <optional>
#include <utility>

#include "script/Names.h"
#include "util/Error.h"
#include "util/Messages.h"
#include "util/NumberEntry.h"

namespace quenlox {

namespace {

struct TReservedName {
    std::string_view Name;
    TToleranceKind Kind;
};

// Read in both directions: from name to kind in ReadToleranceName, and from kind to spelling in
// ReservedSpelling. A parameter has no entry, so its kind must be handled before a spelling is
// looked up.
constexpr std::array<TReservedName, 8> kReservedNames = {{
    {"r0", TToleranceKind::tkR0},
    {"b", TToleranceKind::tkB},
    {"t0", TToleranceKind::tkReference},
    {"class", TToleranceKind::tkClass},
    {"offset", TToleranceKind::tkOffset},
    {"gain", TToleranceKind::tkGain},
    {"inl", TToleranceKind::tkInl},
    {"dissipation", TToleranceKind::tkDissipation},
}};

// Lets a formula parameter be named even when it shares a reserved name: "b" is the reserved
// source, "param_b" the parameter b.
constexpr std::string_view kParameterPrefix = "param_";

// One line of tolerance against temperature; RtdClassTolerance evaluates it.
struct TClassTolerance {
    std::string_view Name;
    TRtdClass Class;
    long double Constant;  ///< K
    long double Slope;     ///< K per K of |t|
};

constexpr std::array<TClassTolerance, 4> kClasses = {{
    {"AA", TRtdClass::rcAA, 0.1L, 0.0017L},
    {"A", TRtdClass::rcA, 0.15L, 0.002L},
    {"B", TRtdClass::rcB, 0.3L, 0.005L},
    {"C", TRtdClass::rcC, 0.6L, 0.01L},
}};

// Strips spaces and tabs only. The result is a view into the caller's text and must not outlive
// it.
std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

// The name must be longer than the prefix, so a bare "param_" is kept whole rather than becoming
// an empty parameter name.
bool StartsWithPrefix(std::string_view name) {
    return name.size() > kParameterPrefix.size() &&
           script::SameName(name.substr(0, kParameterPrefix.size()), kParameterPrefix);
}

std::string_view ReservedSpelling(TToleranceKind kind) {
    for (const TReservedName& reserved : kReservedNames)
        if (reserved.Kind == kind)
            return reserved.Name;
    return {};
}

/// The number of `text`, or nothing when it is none.
std::optional<long double> NumberOf(std::string_view text) {
    // Only Error means "not a number"; other exceptions pass through.
    try {
        return StrToFloatAnySep(text, '.');
    } catch (const Error&) {
        return std::nullopt;
    }
}

/// P of "P%" as a fraction; nothing when the text is no percentage.
std::optional<long double> PercentageOf(std::string_view text) {
    // Blanks before the sign are accepted, so "5 %" gives 0.05. Sign and finiteness are left to
    // Checked.
    text = Trimmed(text);
    if (text.empty() || text.back() != '%')
        return std::nullopt;
    const auto number = NumberOf(Trimmed(text.substr(0, text.size() - 1)));
    if (!number)
        return std::nullopt;
    return *number / 100;
}

/// Refuses a value below 0 or one that is not finite (with `notFinite`), naming the setting.
long double Checked(long double value, std::string_view key, std::string_view text,
                    const std::string& notFinite) {
    // Must come before the sign test: NaN < 0 is false, so NaN would otherwise pass as a valid
    // amount. Zero is accepted.
    if (!std::isfinite(value))
        throw Error(notFinite);
    if (value < 0)
        throw Error(msg::FillFields(msg::kToleranceNegativeFormat, {key, Trimmed(text)}));
    return value;
}

/// P% as a fraction; a bare 0 too, which removes the source.
TToleranceValue Percentage(std::string_view key, std::string_view text) {
    // Tested first because a bare number is otherwise refused: "0" passes, "5%" becomes 0.05 and
    // relative, and "5" raises the percent message.
    if (const auto number = NumberOf(text); number && *number == 0)
        return {};
    const std::string refused = msg::FillFields(msg::kTolerancePercentFormat, {key, text});
    const auto fraction = PercentageOf(text);
    if (!fraction)
        throw Error(refused);
    TToleranceValue value;
    value.Amount = Checked(*fraction, key, text, refused);
    value.Relative = true;
    return value;
}

/// A number of LSB or of mW/K; `refused` names what is wrong with the text.
TToleranceValue PlainNumber(std::string_view key, std::string_view text,
                            const std::string& refused) {
    // The same message serves text that is no number and a number that is not finite; a negative
    // one gets the message of Checked.
    const auto number = NumberOf(text);
    if (!number)
        throw Error(refused);
    TToleranceValue value;
    value.Amount = Checked(*number, key, text, refused);
    return value;
}

TToleranceValue ClassOf(std::string_view text) {
    const std::string_view given = Trimmed(text);
    TToleranceValue value;
    if (const auto number = NumberOf(given); number && *number == 0)
        return value;
    for (const TClassTolerance& c : kClasses)
        if (script::SameName(given, c.Name)) {
            value.Class = c.Class;
            // Not the tolerance itself, which depends on the temperature and comes from
            // RtdClassTolerance.
            value.Amount = 1;
            return value;
        }
    throw Error(msg::FillFields(msg::kToleranceClassFormat, {text}));
}

/// Any number for t0 (it is never removed): Amount is the temperature.
TToleranceValue ReferenceOf(std::string_view text) {
    const auto number = NumberOf(text);
    // No sign test here, unlike the other readers, since a temperature may well be below 0.
    if (!number || !std::isfinite(*number))
        throw Error(msg::FillFields(msg::kToleranceReferenceFormat, {text}));
    TToleranceValue value;
    value.Amount = *number;
    return value;
}

std::string DeclaredNames(const TFormulaParameters& parameters) {
    if (parameters.empty())
        return std::string(msg::kParamNoneDeclared);
    std::string names;
    for (const TFormulaParameter& parameter : parameters)
        names += (names.empty() ? "" : ", ") + parameter.Name;
    return names;
}

}  // namespace

TToleranceName ReadToleranceName(std::string_view name) {
    name = Trimmed(name);
    // Reserved names win over parameters. Any other name is taken as a parameter without checking
    // that it is declared; CheckToleranceSettings does that.
    for (const TReservedName& reserved : kReservedNames)
        if (script::SameName(name, reserved.Name))
            return {reserved.Kind, {}};
    if (StartsWithPrefix(name))
        name.remove_prefix(kParameterPrefix.size());
    return {TToleranceKind::tkParameter, std::string(name)};
}

long double RtdClassTolerance(TRtdClass rtdClass, long double celsius) {
    for (const TClassTolerance& c : kClasses)
        if (c.Class == rtdClass)
            return c.Constant + c.Slope * std::fabs(celsius);
    return 0;
}

// For reserved names only. A parameter must go to ToleranceOfParameter, which knows its unit, and
// ends in the assertion here.
TToleranceValue ReadToleranceValue(const TToleranceName& name, std::string_view text) {
    const std::string key = ToleranceKey(name);
    switch (name.Kind) {
        case TToleranceKind::tkR0:
        case TToleranceKind::tkB:
        case TToleranceKind::tkGain:
            return Percentage(key, text);
        case TToleranceKind::tkReference:
            return ReferenceOf(text);
        case TToleranceKind::tkClass:
            return ClassOf(text);
        case TToleranceKind::tkOffset:
        case TToleranceKind::tkInl:
            return PlainNumber(key, text,
                               msg::FillFields(msg::kToleranceCountsFormat, {key, text}));
        case TToleranceKind::tkDissipation:
            return PlainNumber(key, text,
                               msg::FillFields(msg::kToleranceDissipationFormat, {text}));
        case TToleranceKind::tkParameter:
            break;
    }
    QUENLOX_ASSERT(false, "a parameter's tolerance is read in its unit");
    return {};
}

TToleranceValue ToleranceOfParameter(const TFormulaParameter& parameter, std::string_view name,
                                     std::string_view text) {
    // `key` carries the declared spelling and `name` the one the setting used; messages draw on
    // one or the other.
    const std::string key = std::string(kParameterPrefix) + parameter.Name;
    // Percentages are recognised before the unit is considered, so "5%" is relative to the
    // parameter while other text is an amount in its unit.
    if (PercentageOf(text))
        return Percentage(key, text);
    const std::string_view unit =
        parameter.Unit.empty() ? std::string_view("-") : std::string_view(parameter.Unit);
    long double amount;
    try {
        amount = ParameterValueOf(parameter.Name, parameter.Unit, Trimmed(text));
    } catch (const Error&) {
        // Replaces the parameter reader's own error with one that speaks of the tolerance and
        // shows the unit expected.
        throw Error(msg::FillFields(msg::kToleranceParameterFormat, {name, unit, text}));
    }
    TToleranceValue value;
    value.Amount = Checked(amount, key, text,
                           msg::FillFields(msg::kToleranceParameterFormat, {name, unit, text}));
    return value;
}

// Gives one spelling per source: the table's for reserved kinds, and the declared one behind the
// prefix for parameters. A parameter that is not in the list keeps the spelling it came with.
std::string ToleranceKey(const TToleranceName& name, const TFormulaParameters& parameters) {
    if (name.Kind != TToleranceKind::tkParameter)
        return std::string(ReservedSpelling(name.Kind));
    const int index = FindParameter(parameters, name.Parameter);
    return std::string(kParameterPrefix) +
           (index >= 0 ? parameters[static_cast<std::size_t>(index)].Name : name.Parameter);
}

// Compares what the names resolve to, so "x" and "param_x" are the same source, while "b" and
// "param_b" are not.
bool SameTolerance(std::string_view a, std::string_view b) {
    const TToleranceName x = ReadToleranceName(a);
    const TToleranceName y = ReadToleranceName(b);
    return x.Kind == y.Kind && script::SameName(x.Parameter, y.Parameter);
}

void SetTolerance(TToleranceSettings& settings, TToleranceSetting setting) {
    for (TToleranceSetting& earlier : settings)
        if (SameTolerance(earlier.Name, setting.Name)) {
            // Overwrites in place, so the later setting wins but keeps the earlier one's position.
            // The return has to follow at once, as `setting` has been moved from.
            earlier = std::move(setting);
            return;
        }
    settings.push_back(std::move(setting));
}

TToleranceSetting ParseToleranceAssignment(std::string_view text) {
    // The first equals sign separates, and any later one stays in the value. "r0 = 1%" gives "r0"
    // and "1%"; a side that is blank after trimming is refused.
    const std::size_t equals = text.find('=');
    if (equals == std::string_view::npos || Trimmed(text.substr(0, equals)).empty() ||
        Trimmed(text.substr(equals + 1)).empty())
        throw Error(msg::FillFields(msg::kParamNotAssignmentFormat, {text}));
    return {std::string(Trimmed(text.substr(0, equals))),
            std::string(Trimmed(text.substr(equals + 1)))};
}

void CheckToleranceSettings(const TToleranceSettings& settings,
                            const TFormulaParameters& parameters) {
    // Goes in list order and stops at the first setting that raises.
    for (const TToleranceSetting& setting : settings) {
        const TToleranceName name = ReadToleranceName(setting.Name);
        if (name.Kind != TToleranceKind::tkParameter) {
            // The value is dropped, as only the error matters here.
            ReadToleranceValue(name, setting.Text);
            continue;
        }
        const int index = FindParameter(parameters, name.Parameter);
        // Only here is a misspelt reserved name caught: it resolved to a parameter, and the
        // message lists the ones declared.
        if (index < 0)
            throw Error(msg::FillFields(msg::kToleranceUnknownFormat,
                                        {setting.Name, DeclaredNames(parameters)}));
        ToleranceOfParameter(parameters[static_cast<std::size_t>(index)], setting.Name,
                             setting.Text);
    }
}

}  // namespace quenlox
