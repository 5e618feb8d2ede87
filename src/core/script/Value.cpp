/*
 * Creates and reads the values that live behind the shared pointer, and turns values into text.
 * Strings and arrays share one untyped pointer, so the kind must be checked before each cast.
 */
#include "script/Value.h"

#include "util/RealFormat.h"

namespace quenlox::script {

TValue TValue::String(std::string text) {
    // The shared pointer remembers how to destroy a std::string even after its type is erased to
    // void.
    TValue value(TValueKind::vkString, 0);
    value.FObject = std::make_shared<std::string>(std::move(text));
    return value;
}

TValue TValue::Array(std::shared_ptr<TArray> array) {
    TValue value(TValueKind::vkArray, 0);
    value.FObject = std::move(array);
    return value;
}

const std::string& TValue::AsString() const {
    // Static, because callers receive a reference that must outlive this call.
    static const std::string empty;
    if (FKind != TValueKind::vkString)
        return empty;
    return *static_cast<const std::string*>(FObject.get());
}

TArray* TValue::AsArray() const {
    if (FKind != TValueKind::vkArray)
        return nullptr;
    return static_cast<TArray*>(FObject.get());
}

std::string ValueToText(const TValue& value) {
    switch (value.Kind()) {
        case TValueKind::vkNumber:
            return FormatGeneral(value.AsNumber(), '.');
        case TValueKind::vkString:
            return value.AsString();
        case TValueKind::vkBoolean:
            return value.AsBoolean() ? "True" : "False";
        case TValueKind::vkNull:
        // Arrays give empty text, just as null does.
        case TValueKind::vkArray:
            break;
    }
    return {};
}

}  // namespace quenlox::script
