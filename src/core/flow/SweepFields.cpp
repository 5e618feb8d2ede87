/*
 * Turns the text of the sweep edits into numbers, or into messages that name the field.
 * ReadSweepField catches the parse error and hands it back as data, while CheckSweepFields calls
 * it field by field and throws the first message it meets. The conversion of a typed difference
 * uses the same factor as the numeric one, so both scale alike.
 */
#include "flow/SweepFields.h"

#include <utility>

#include "util/Error.h"
#include "util/Messages.h"
#include "util/NumberEntry.h"
#include "util/RealFormat.h"

namespace quenlox {

std::string_view SweepFieldName(TSweepField field) {
    switch (field) {
        case TSweepField::sfMinimum:
            return msg::kSweepFieldMinimum;
        case TSweepField::sfMaximum:
            return msg::kSweepFieldMaximum;
        case TSweepField::sfStep:
            break;
    }
    // The step leaves the switch by its break, so every path through the function returns a name.
    return msg::kSweepFieldStep;
}

TSweepFieldValue ReadSweepField(TSweepField field, std::string_view text, char decimalSeparator) {
    TSweepFieldValue result;
    try {
        result.Value = StrToFloatAnySep(text, decimalSeparator);
    } catch (const Error& error) {
        result.Message = msg::FormatSweepField(SweepFieldName(field), error.what());
        return result;
    }
    // The sweep divides the range by the step.
    if (field == TSweepField::sfStep && result.Value == 0) {
        // Only an exact zero is refused; a negative step still counts as valid.
        result.Message = std::string(msg::kStepMustNotBeZero);
        return result;
    }
    result.Valid = true;
    return result;
}

long double DifferenceFactorInto(TTemperatureUnitsEnum to) {
    // A difference takes the factor without the offset of 32: a step of 0.5 in Celsius becomes 0.9
    // in Fahrenheit. The value is taken to be in the other units, so call this only when the units
    // really change.
    return to == TTemperatureUnitsEnum::mFahrenheit ? 9.0L / 5.0L : 5.0L / 9.0L;
}

std::string DifferenceTextInto(TTemperatureUnitsEnum to, std::string_view text,
                               char decimalSeparator) {
    try {
        const long double value = StrToFloatAnySep(text, decimalSeparator);
        return FormatGeneral(value * DifferenceFactorInto(to), decimalSeparator);
    } catch (const Error&) {
        return std::string(text);
    }
}

void CheckSweepFields(std::string_view minText, std::string_view maxText, std::string_view stepText,
                      char decimalSeparator) {
    const std::pair<TSweepField, std::string_view> fields[] = {{TSweepField::sfMinimum, minText},
                                                               {TSweepField::sfMaximum, maxText},
                                                               {TSweepField::sfStep, stepText}};
    for (const auto& [field, text] : fields) {
        const TSweepFieldValue value = ReadSweepField(field, text, decimalSeparator);
        if (!value.Valid)
            throw Error(value.Message);
    }
}

}  // namespace quenlox
