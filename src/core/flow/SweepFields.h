#pragma once
// The formula page's sweep edits (Minimum, Maximum, Step) checked while the user types:
// a text that is not yet a number, or a step of 0, gives a message naming the field
// instead of an error box, and Next is refused while any field is invalid.

#include <cstdint>
#include <string>
#include <string_view>

#include "model/Configuration.h"

namespace quenlox {

enum class TSweepField : std::uint8_t { sfMinimum, sfMaximum, sfStep };

/// "Minimum", "Maximum" or "Step": the field's label without its colon.
std::string_view SweepFieldName(TSweepField field);

/// A sweep edit's text read as a number (either decimal point).
struct TSweepFieldValue {
    bool Valid = false;
    long double Value = 0;
    /// Empty when valid; else "<field>: <reason>", e.g. "Step: '' is not a valid floating
    /// point value" or "Step must not be 0".
    std::string Message;
};

TSweepFieldValue ReadSweepField(TSweepField field, std::string_view text, char decimalSeparator);

/// What a temperature difference (a step, an error) is multiplied by when the units switch
/// to `to` from the other: 9/5 into Fahrenheit, 5/9 into Celsius.
long double DifferenceFactorInto(TTemperatureUnitsEnum to);
/// A temperature difference typed in a field of the formula page (the target error) in the
/// units switched to, in the shortest general form; a text that is no number stays.
std::string DifferenceTextInto(TTemperatureUnitsEnum to, std::string_view text,
                               char decimalSeparator);

/// The three texts in the order Minimum, Maximum, Step; raises the first invalid field's
/// message.
void CheckSweepFields(std::string_view minText, std::string_view maxText, std::string_view stepText,
                      char decimalSeparator);

}  // namespace quenlox
