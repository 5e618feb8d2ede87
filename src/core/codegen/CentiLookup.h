#pragma once
// The integer-only twin of the C template's lookup: the temperature in hundredths of the
// result units, from the minimum and the step in whole hundredths. Whether a table can
// have it, and the values of its placeholders.

#include <cstdint>
#include <string>

#include "model/Configuration.h"
#include "model/TableData.h"

namespace quenlox {

/// Largest magnitude of a temperature in hundredths that the twin's int16_t result holds.
inline constexpr std::int32_t kCentiLimit = 32767;

/// The twin of one table. Available when the minimum and the step, as the generated C
/// writes them (general real text), are whole hundredths and the temperatures of the
/// first and the last row lie within ±327.67; otherwise Absence says why, in a phrase
/// fit for a C comment.
struct TCentiLookup {
    bool Available = false;
    std::int32_t MinCenti = 0;
    std::int32_t StepCenti = 0;
    std::string Absence;
};

TCentiLookup CentiLookupFor(const TThermistorConfiguration& configuration, const TTableData& table);
/// The same for a table of `rowCount` rows.
TCentiLookup CentiLookupFor(const TThermistorConfiguration& configuration, int rowCount);

/// The placeholder values: %CENTI_LOOKUP% is "1", or "0" followed by a comment with the
/// reason; %TEMP_MIN_CENTI% and %TEMP_STEP_CENTI% are the integers, empty without a twin.
std::string CentiLookupSwitch(const TCentiLookup& lookup);
std::string CentiMinText(const TCentiLookup& lookup);
std::string CentiStepText(const TCentiLookup& lookup);

/// The value of a temperature as the generated C reads its general real text (rounded to
/// 15 significant digits, then to double as a C compiler converts the literal).
double GeneratedTemperatureValue(long double temperature);

}  // namespace quenlox
