#pragma once
// The script's values: null (no value yet), number (long double), string, boolean, and
// the arrays DIM creates. Strings and arrays are shared between copies; strings are
// immutable, and an array is never copied out of its variable (a bare array name is an
// error), so sharing never shows.

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace quenlox::script {

enum class TValueKind : std::uint8_t { vkNull, vkNumber, vkString, vkBoolean, vkArray };

struct TArray;

class TValue {
  public:
    TValue() = default;
    static TValue Number(long double value) { return TValue(TValueKind::vkNumber, value); }
    static TValue Boolean(bool value) { return TValue(TValueKind::vkBoolean, value ? 1 : 0); }
    static TValue String(std::string text);
    static TValue Array(std::shared_ptr<TArray> array);

    /// Makes this a number (or null) in place, without building a temporary.
    void SetNumber(long double value) {
        if (FObject)
            FObject.reset();
        FKind = TValueKind::vkNumber;
        FNumber = value;
    }
    void SetNull() {
        if (FObject)
            FObject.reset();
        FKind = TValueKind::vkNull;
    }
    /// Copies `other` in place; numbers skip the shared part.
    void Assign(const TValue& other) {
        if (!other.FObject) {
            if (FObject)
                FObject.reset();
            FKind = other.FKind;
            // A byte copy: moving a long double through the FPU costs more.
            std::memcpy(&FNumber, &other.FNumber, sizeof FNumber);
        } else {
            *this = other;
        }
    }

    TValueKind Kind() const { return FKind; }
    bool IsNull() const { return FKind == TValueKind::vkNull; }
    bool IsNumber() const { return FKind == TValueKind::vkNumber; }
    bool IsString() const { return FKind == TValueKind::vkString; }
    bool IsBoolean() const { return FKind == TValueKind::vkBoolean; }
    bool IsArray() const { return FKind == TValueKind::vkArray; }

    /// The number of a number value (0 for others).
    long double AsNumber() const { return FNumber; }
    bool AsBoolean() const { return FNumber != 0; }
    /// The text of a string value; empty for others.
    const std::string& AsString() const;
    /// The array of an array value; null for others.
    TArray* AsArray() const;

  private:
    TValue(TValueKind kind, long double number) : FKind(kind), FNumber(number) {}

    TValueKind FKind = TValueKind::vkNull;
    long double FNumber = 0;
    std::shared_ptr<void> FObject;
};

/// Elements of an array in row-major order; Bounds[i] is the highest index of dimension i
/// (indices run from 0).
struct TArray {
    std::vector<std::int64_t> Bounds;
    std::vector<TValue> Items;
};

/// Text of a value as `&`, ShowMessage and FloatToStr show it: numbers in general format
/// with 15 significant digits and ".", booleans "True"/"False", null empty.
std::string ValueToText(const TValue& value);

}  // namespace quenlox::script
