#pragma once
// The tolerances of an error budget as the user gives them: `NAME=VALUE` on the command
// line (--tolerance), `NAME = VALUE` in a project's [tolerance] table, a row of the
// window's tolerance table. The names
//
//   r0 = P%        the thermistor's resistance at the reference temperature t0
//   b = Q%         its B value (not for a platinum RTD or a silicon PTC)
//   t0 = T         the reference temperature, in the input units
//   class = AA|A|B|C  the IEC 60751 class of a platinum RTD
//   offset = N, inl = N   ADC errors in LSB
//   gain = P%      the ADC's gain error, about code 0
//   dissipation = D   the dissipation constant in mW/K (self-heating)
//
// always mean these sources (in any case); any formula parameter may be named param_NAME,
// and one whose name is not reserved also by its bare name: NAME = P% or an absolute
// NAME = VALUE in the parameter's unit. A value of 0 removes a source, a declared one too.

#include <string>
#include <string_view>
#include <vector>

#include "formula/FormulaParameters.h"

namespace quenlox {

struct TToleranceSetting {
    std::string Name;  ///< as given
    std::string Text;  ///< the value as given
    bool operator==(const TToleranceSetting&) const = default;
};

using TToleranceSettings = std::vector<TToleranceSetting>;

enum class TToleranceKind : std::uint8_t {
    tkR0,
    tkB,
    tkReference,  ///< t0
    tkClass,
    tkParameter,
    tkOffset,
    tkGain,
    tkInl,
    tkDissipation,
};

/// What a setting's name means: a reserved source, or the parameter Parameter (as given,
/// without "param_").
struct TToleranceName {
    TToleranceKind Kind = TToleranceKind::tkParameter;
    std::string Parameter;
};

/// The meaning of `name`; anything that is not reserved names a parameter.
TToleranceName ReadToleranceName(std::string_view name);

/// The IEC 60751 classes of a platinum RTD.
enum class TRtdClass : std::uint8_t { rcAA, rcA, rcB, rcC };

/// The tolerance of a class at t °C, in kelvin: a + b·|t|.
long double RtdClassTolerance(TRtdClass rtdClass, long double celsius);

/// A setting's value as its name reads it.
struct TToleranceValue {
    long double Amount = 0;
    /// A percentage (r0, b, gain and a relative parameter tolerance).
    bool Relative = false;
    TRtdClass Class = TRtdClass::rcA;
    /// The value removes the source (it is 0).
    bool Removes() const { return Amount == 0; }
};

/// The value of a reserved name's setting: a fraction for a percentage (0.01 for "1%"; r0, b
/// and gain take nothing else but 0), a number of LSB (offset, inl), mW/K (dissipation), a
/// temperature (t0, in Amount), a class (Amount 1, or 0 for "0"). Raises the name's message
/// for a value it does not take, a negative one or one that is not finite.
TToleranceValue ReadToleranceValue(const TToleranceName& name, std::string_view text);

/// The tolerance of `parameter` given as `text`: P% relative, else an absolute value in
/// the parameter's unit. Raises the parameter tolerance's message.
TToleranceValue ToleranceOfParameter(const TFormulaParameter& parameter, std::string_view name,
                                     std::string_view text);

/// The name a setting's source goes by in the report: "r0", "b", "t0", "class",
/// "param_NAME" (the parameter as declared when `parameters` declares it), "offset",
/// "gain", "inl", "dissipation".
std::string ToleranceKey(const TToleranceName& name, const TFormulaParameters& parameters = {});

/// True when the two names mean the same source (param_X and X for a parameter X that is
/// not reserved; any case).
bool SameTolerance(std::string_view a, std::string_view b);

/// Replaces the setting for the same source, or appends `setting`.
void SetTolerance(TToleranceSettings& settings, TToleranceSetting setting);

/// `NAME=VALUE` of the command line. Raises "'%s' is not NAME=VALUE".
TToleranceSetting ParseToleranceAssignment(std::string_view text);

/// Every setting checked against the formula's declarations: a parameter named must be
/// declared (raises "Unknown tolerance '%s': ..."), and each value must be one its name
/// takes.
void CheckToleranceSettings(const TToleranceSettings& settings,
                            const TFormulaParameters& parameters);

}  // namespace quenlox
