/*
 * Implements the built-in routines that scripts call, and the name lookup that finds them. A
 * constant table pairs a name and arity with a function of one shared signature; an index built
 * once over that table answers case-insensitive lookups with pointers into it. Routines read their
 * arguments through small converters that throw on a wrong type, and computed numbers mostly leave
 * through a check for finite results. They index the argument array without testing the count, so
 * the caller must have enforced the table's arity first. Message output is the one routine with
 * lasting state, a byte budget held by the host's output object.
 */
#include "script/Library.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <chrono>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <numbers>
#include <unordered_map>

#include "script/Limits.h"
#include "script/Names.h"
#include "util/Error.h"
#include "util/Messages.h"
#include "util/NumberEntry.h"
#include "util/RealFormat.h"
#include "util/Rounding.h"

namespace quenlox::script {
namespace {

[[noreturn]] void Fail(std::string_view message) {
    throw Error(std::string(message));
}

// The strict way to read a number: a value of another type is an error here, never converted.
long double NumberArg(const TValue& value) {
    if (!value.IsNumber())
        Fail(msg::kScriptTypeMismatch);
    return value.AsNumber();
}

/// A number result; NaN and infinities raise the floating-point error they stand for.
TValue NumberResult(long double value) {
    CheckFinite(value);
    return TValue::Number(value);
}

// Numbers.

TValue Round(const TValue* a, int, TCallContext&) {
    return NumberResult(std::nearbyint(NumberArg(a[0])));
}
TValue Trunc(const TValue* a, int, TCallContext&) {
    return NumberResult(std::trunc(NumberArg(a[0])));
}
// The sign of X is kept, because trunc goes toward zero: -2.75 gives -2.75 - (-2) = -0.75.
TValue Frac(const TValue* a, int, TCallContext&) {
    const long double x = NumberArg(a[0]);
    return NumberResult(x - std::trunc(x));
}
TValue Sqrt(const TValue* a, int, TCallContext&) {
    const long double x = NumberArg(a[0]);
    // A NaN passes this test, since comparisons with it are false, and is caught by NumberResult
    // instead.
    if (x < 0)
        Fail(msg::kInvalidFloatingPointOperation);
    return NumberResult(std::sqrt(x));
}
TValue Abs(const TValue* a, int, TCallContext&) {
    return NumberResult(std::fabs(NumberArg(a[0])));
}
TValue Sin(const TValue* a, int, TCallContext&) {
    return NumberResult(std::sin(NumberArg(a[0])));
}
TValue Cos(const TValue* a, int, TCallContext&) {
    return NumberResult(std::cos(NumberArg(a[0])));
}
TValue Tan(const TValue* a, int, TCallContext&) {
    return NumberResult(std::tan(NumberArg(a[0])));
}
TValue ArcTan(const TValue* a, int, TCallContext&) {
    return NumberResult(std::atan(NumberArg(a[0])));
}
// A large X overflows to infinity, which NumberResult turns into an error; a very negative one
// simply approaches 0.
TValue Exp(const TValue* a, int, TCallContext&) {
    return NumberResult(std::exp(NumberArg(a[0])));
}
TValue Ln(const TValue* a, int, TCallContext&) {
    const long double x = NumberArg(a[0]);
    // Zero is refused along with negatives, so Ln(0) reports an invalid operation rather than
    // whatever CheckFinite raises for the -infinity of std::log.
    if (x <= 0)
        Fail(msg::kInvalidFloatingPointOperation);
    return NumberResult(std::log(x));
}
TValue Pi(const TValue*, int, TCallContext&) {
    return TValue::Number(std::numbers::pi_v<long double>);
}

// Text.

std::string TextArg(const TValue& value) {
    return ValueToText(value);
}

// Lets routines that need a whole number accept a fractional one, by rounding it after the type
// check.
std::int64_t IntegerArg(const TValue& value) {
    return RoundToInt64(NumberArg(value));
}

// Counts bytes, not characters: a letter that takes two bytes in UTF-8 adds 2. Copy and Pos use
// the same unit, so their results can be combined.
TValue Length(const TValue* a, int, TCallContext&) {
    return TValue::Number(static_cast<long double>(TextArg(a[0]).size()));
}

TValue Copy(const TValue* a, int, TCallContext&) {
    const std::string text = TextArg(a[0]);
    std::int64_t index = IntegerArg(a[1]);
    const std::int64_t count = IntegerArg(a[2]);
    // A start before the text moves to the first byte without shortening the count: Copy("hello",
    // -2, 3) gives "hel".
    if (index < 1)
        index = 1;
    const auto size = static_cast<std::int64_t>(text.size());
    // This also covers empty text, where index 1 already exceeds size 0, and it guarantees that
    // the substr below starts inside the text.
    if (index > size || count <= 0)
        return TValue::String("");
    // The rest of the text is computed from size, not as index + count, which could overflow for a
    // huge count. For "hello", index 4 and count 10 this is min(10, 5 - 4 + 1) = 2, giving "lo".
    const std::int64_t length = std::min(count, size - index + 1);
    return TValue::String(
        text.substr(static_cast<std::size_t>(index - 1), static_cast<std::size_t>(length)));
}

// The zero-based offset from find becomes one-based: "lo" in "hello" is found at 3 and returns 4.
// An empty substring needs its own test, because find would match it at offset 0 and the result
// would be 1.
TValue Pos(const TValue* a, int, TCallContext&) {
    const std::string sub = TextArg(a[0]);
    const std::size_t at = TextArg(a[1]).find(sub);
    return TValue::Number(
        sub.empty() || at == std::string::npos ? 0 : static_cast<long double>(at + 1));
}

// Only the ASCII letters change, whatever the locale; other bytes, including those of multi-byte
// characters, pass through untouched.
TValue UpperCase(const TValue* a, int, TCallContext&) {
    std::string text = TextArg(a[0]);
    for (char& c : text)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return TValue::String(std::move(text));
}

TValue LowerCase(const TValue* a, int, TCallContext&) {
    std::string text = TextArg(a[0]);
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return TValue::String(std::move(text));
}

// Strips every byte up to and including the space, so tabs, line ends and other control characters
// go too. The unsigned casts keep bytes above 127 from comparing as negative where char is signed.
// In all-blank text first reaches last, and the result is empty.
TValue Trim(const TValue* a, int, TCallContext&) {
    const std::string text = TextArg(a[0]);
    std::size_t first = 0;
    std::size_t last = text.size();
    while (first < last && static_cast<unsigned char>(text[first]) <= ' ') ++first;
    while (last > first && static_cast<unsigned char>(text[last - 1]) <= ' ') --last;
    return TValue::String(text.substr(first, last - first));
}

TValue IntToStr(const TValue* a, int, TCallContext&) {
    return TValue::String(std::to_string(IntegerArg(a[0])));
}

// The fixed "." matches the one StrToFloat passes, so the text form of a number does not depend on
// the locale.
TValue FloatToStr(const TValue* a, int, TCallContext&) {
    return TValue::String(FormatGeneral(NumberArg(a[0]), '.'));
}

TValue StrToFloat(const TValue* a, int, TCallContext&) {
    return NumberResult(StrToFloatStrict(TextArg(a[0]), '.'));
}

// Accepts an optional sign, an optional 0x or 0X prefix and then digits up to the very end of the
// text; blanks are not skipped. The magnitude is parsed unsigned and the sign applied last, so
// "-0x10" gives -16.
TValue StrToInt(const TValue* a, int, TCallContext&) {
    const std::string text = TextArg(a[0]);
    std::size_t pos = 0;
    const bool negative = pos < text.size() && text[pos] == '-';
    if (pos < text.size() && (text[pos] == '-' || text[pos] == '+'))
        ++pos;
    int base = 10;
    // pos is at most text.size() here, which compare requires; a larger one would make it throw
    // std::out_of_range. from_chars does not understand the prefix itself, so it is stepped over.
    if (text.compare(pos, 2, "0x") == 0 || text.compare(pos, 2, "0X") == 0) {
        base = 16;
        pos += 2;
    }
    std::uint64_t value = 0;
    const char* first = text.data() + pos;
    const char* last = text.data() + text.size();
    const auto result = std::from_chars(first, last, value, base);
    // The negative range reaches one further than the positive: -9223372036854775808 is accepted,
    // while 9223372036854775808 is not.
    const std::uint64_t limit = negative ? (1ull << 63) : (1ull << 63) - 1;
    // Rejects, in turn, a text without digits such as "-" or "0x", a failed or overflowing parse,
    // trailing characters as in "12a", and a magnitude outside the signed 64-bit range. A second
    // sign, as in "--5", fails in from_chars because the target is unsigned.
    if (first == last || result.ec != std::errc() || result.ptr != last || value > limit)
        throw Error(msg::FillFields(msg::kScriptNotValidIntegerFormat, {text}));
    return TValue::Number(negative ? -static_cast<long double>(value)
                                   : static_cast<long double>(value));
}

/// snprintf of one conversion into a string of the size it needs; false when snprintf
/// reports a failure or the field would exceed the longest string.
template <typename T>
bool PrintField(const std::string& conversionSpec, T value, std::string& field) {
    char small[256];
    const int written = std::snprintf(small, sizeof small, conversionSpec.c_str(), value);
    if (written < 0 || static_cast<std::size_t>(written) > kMaxStringLength)
        return false;
    const auto length = static_cast<std::size_t>(written);
    // snprintf reports the length without the terminating null, so 255 characters still fit in the
    // buffer and 256 take the second pass.
    if (length < sizeof small) {
        field.assign(small, length);
        return true;
    }
    // One extra byte makes room for the terminator that snprintf writes; the second resize removes
    // it again.
    field.resize(length + 1);
    std::snprintf(field.data(), field.size(), conversionSpec.c_str(), value);
    field.resize(length);
    return true;
}

/// One printf field of Format with its argument; the decimal point is always ".".
std::string FormatField(const std::string& format, std::string conversionSpec, char conversion,
                        const TValue& value) {
    std::string field;
    bool printed = false;
    const std::string bad = msg::FillFields(msg::kScriptBadFormatFormat, {format});
    switch (conversion) {
        case 'd':
        case 'x':
        case 'X':
            // Tested before IntegerArg so that a wrong type reports the bad format rather than the
            // general type mismatch.
            if (!value.IsNumber())
                throw Error(bad);
            // The length modifier must match the long long passed below; likewise the L added for
            // the floating-point conversions matches long double.
            conversionSpec += conversion == 'd' ? "lld" : (conversion == 'x' ? "llx" : "llX");
            printed = PrintField(conversionSpec, static_cast<long long>(IntegerArg(value)), field);
            break;
        case 'f':
        case 'e':
        case 'E':
        case 'g':
        case 'G':
            if (!value.IsNumber())
                throw Error(bad);
            conversionSpec += 'L';
            conversionSpec += conversion;
            printed = PrintField(conversionSpec, value.AsNumber(), field);
            break;
        default: {
            conversionSpec += 's';
            const std::string text = ValueToText(value);
            printed = PrintField(conversionSpec, text.c_str(), field);
        }
    }
    if (!printed)
        throw Error(bad);
    // printf writes the process locale's decimal point; scripts always see ".".
    const char point = *std::localeconv()->decimal_point;
    // Text fields are left out because a comma in them belongs to the script's own string. With a
    // locale that uses a comma, "3,14" from %f becomes "3.14".
    if (point != '.' && conversion != 's')
        for (char& c : field)
            if (c == point)
                c = '.';
    return field;
}

// Copies literal text and rebuilds each field's specification piece by piece from a fixed set of
// characters, so only vetted conversions reach snprintf. For "%5.2f" and 3.14159 it collects
// "%5.2", FormatField completes that to "%5.2Lf", and " 3.14" is appended. Arguments beyond the
// last field are ignored.
TValue Format(const TValue* a, int count, TCallContext&) {
    const std::string format = TextArg(a[0]);
    const std::string bad = msg::FillFields(msg::kScriptBadFormatFormat, {format});
    std::string out;
    int next = 1;
    for (std::size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%') {
            out += format[i];
            continue;
        }
        // Moves onto the character after the percent sign. If the format ends here, the loops
        // below do nothing and the check after them throws.
        if (++i < format.size() && format[i] == '%') {
            out += '%';
            continue;
        }
        std::string conversionSpec = "%";
        while (i < format.size() &&
               std::string_view("-+ 0#").find(format[i]) != std::string_view::npos)
            conversionSpec += format[i++];
        for (int digits = 0;
             i < format.size() && std::isdigit(static_cast<unsigned char>(format[i])); ++digits) {
            // Width and precision are each held to three digits, so 999 is the largest and one
            // field cannot request an enormous padding.
            if (digits == 3)
                throw Error(bad);
            conversionSpec += format[i++];
        }
        if (i < format.size() && format[i] == '.') {
            conversionSpec += format[i++];
            for (int digits = 0;
                 i < format.size() && std::isdigit(static_cast<unsigned char>(format[i]));
                 ++digits) {
                if (digits == 3)
                    throw Error(bad);
                conversionSpec += format[i++];
            }
        }
        // A "*" width is rejected here as well, since it is not a listed conversion; printf would
        // otherwise read an argument that is never passed. The test on next keeps a[next] inside
        // the array when there are more fields than values.
        if (i >= format.size() ||
            std::string_view("dxXfeEgGs").find(format[i]) == std::string_view::npos ||
            next >= count)
            throw Error(bad);
        out += FormatField(format, conversionSpec, format[i], a[next++]);
        // Tested after each field, so a format with many wide fields stops growing early.
        if (out.size() > kMaxStringLength)
            Fail(msg::kScriptStringTooLong);
    }
    return TValue::String(std::move(out));
}

// Dates: days since 1899-12-30, the time of day as the fraction.

long double LocalNow() {
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    std::tm local{};
#ifdef _WIN32
    // The Windows function takes its arguments in the opposite order to the POSIX one.
    localtime_s(&local, &seconds);
#else
    localtime_r(&seconds, &local);
#endif
    // tm counts years from 1900 and months from 0, hence the two offsets.
    const std::chrono::year_month_day day{
        std::chrono::year{local.tm_year + 1900},
        std::chrono::month{static_cast<unsigned>(local.tm_mon + 1)},
        std::chrono::day{static_cast<unsigned>(local.tm_mday)}};
    const std::chrono::sys_days epoch{std::chrono::year{1899} / 12 / 30};
    const long double days = (std::chrono::sys_days{day} - epoch).count();
    const long double secondOfDay = local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec;
    return days + secondOfDay / 86400;
}

TValue Now(const TValue*, int, TCallContext&) {
    return TValue::Number(LocalNow());
}
TValue Date(const TValue*, int, TCallContext&) {
    return TValue::Number(std::floor(LocalNow()));
}
TValue Time(const TValue*, int, TCallContext&) {
    // One reading serves both terms; two separate ones could straddle midnight and leave the range
    // from 0 to below 1.
    const long double now = LocalNow();
    return TValue::Number(now - std::floor(now));
}

// The host.

TValue ShowMessage(const TValue* a, int, TCallContext& context) {
    // Without an output object the call does nothing, and the argument is not even converted to
    // text.
    if (context.Messages != nullptr)
        context.Messages->Show(TextArg(a[0]));
    return TValue();
}

// The size must match the number of entries: a larger one compiles but leaves blank entries with a
// null Routine. The array has static storage, so the pointers and the span handed out stay valid
// throughout the program. Int shares the routine of Trunc.
constexpr std::array<TLibraryFunction, 32> kFunctions = {{
    {"Round", 1, 1, Round, "Round(number X)"},
    {"Trunc", 1, 1, Trunc, "Trunc(number X)"},
    {"Int", 1, 1, Trunc, "Int(number X)"},
    {"Frac", 1, 1, Frac, "Frac(number X)"},
    {"Sqrt", 1, 1, Sqrt, "Sqrt(number X)"},
    {"Abs", 1, 1, Abs, "Abs(number X)"},
    {"Sin", 1, 1, Sin, "Sin(number X)"},
    {"Cos", 1, 1, Cos, "Cos(number X)"},
    {"Tan", 1, 1, Tan, "Tan(number X)"},
    {"ArcTan", 1, 1, ArcTan, "ArcTan(number X)"},
    {"Exp", 1, 1, Exp, "Exp(number X)"},
    {"Ln", 1, 1, Ln, "Ln(number X)"},
    {"Pi", 0, 0, Pi, "Pi()"},
    {"Length", 1, 1, Length, "Length(string S)"},
    {"Copy", 3, 3, Copy, "Copy(string S; number Index; number Count)"},
    {"Pos", 2, 2, Pos, "Pos(string Substr; string S)"},
    {"UpperCase", 1, 1, UpperCase, "UpperCase(string S)"},
    {"LowerCase", 1, 1, LowerCase, "LowerCase(string S)"},
    {"Trim", 1, 1, Trim, "Trim(string S)"},
    {"IntToStr", 1, 1, IntToStr, "IntToStr(number Value)"},
    {"FloatToStr", 1, 1, FloatToStr, "FloatToStr(number Value)"},
    {"StrToFloat", 1, 1, StrToFloat, "StrToFloat(string S)"},
    {"StrToInt", 1, 1, StrToInt, "StrToInt(string S)"},
    {"Format", 1, -1, Format, "Format(string Format; Values...)"},
    {"Now", 0, 0, Now, "Now()"},
    {"Date", 0, 0, Date, "Date()"},
    {"Time", 0, 0, Time, "Time()"},
    {"ShowMessage", 1, 1, ShowMessage, "ShowMessage(string Msg)"},
    {"Sqr", 1, 1,
     [](const TValue* a, int, TCallContext&) {
         const long double x = NumberArg(a[0]);
         return NumberResult(x * x);
     },
     "Sqr(number X)"},
    {"Power", 2, 2,
     [](const TValue* a, int, TCallContext&) {
         // There is no domain test up front: a negative base with a fractional exponent yields
         // NaN, and zero to a negative power yields infinity, both caught by NumberResult.
         return NumberResult(std::pow(NumberArg(a[0]), NumberArg(a[1])));
     },
     "Power(number Base; number Exponent)"},
    {"Log10", 1, 1,
     [](const TValue* a, int, TCallContext&) {
         const long double x = NumberArg(a[0]);
         if (x <= 0)
             Fail(msg::kInvalidFloatingPointOperation);
         return NumberResult(std::log10(x));
     },
     "Log10(number X)"},
    {"ArcTan2", 2, 2,
     [](const TValue* a, int, TCallContext&) {
         // Y comes first, as in std::atan2, and the signs of both arguments select the quadrant:
         // (1, -1) gives three quarters of pi, where ArcTan(1 / -1) would give minus one quarter.
         return NumberResult(std::atan2(NumberArg(a[0]), NumberArg(a[1])));
     },
     "ArcTan2(number Y; number X)"},
}};

class TGlobalLibrary final : public TScriptLibrary {
  public:
    TGlobalLibrary() {
        // emplace keeps the first entry for a key, so a later name differing only in case would be
        // unreachable through Find. The keys are views of the table's string literals and need no
        // copy.
        for (const TLibraryFunction& function : kFunctions)
            FIndex.emplace(function.Name, &function);
    }
    const TLibraryFunction* Find(std::string_view name) const override {
        const auto it = FIndex.find(name);
        return it == FIndex.end() ? nullptr : it->second;
    }

  private:
    // Hash and equality must fold case in the same way; otherwise equal names could land in
    // different buckets and be missed.
    std::unordered_map<std::string_view, const TLibraryFunction*, TNameHash, TNameEqual> FIndex;
};

}  // namespace

// With no handler set, nothing is charged to the budget. Once dropping starts it lasts until
// ResetBudget, even for a short message that would still fit.
void TMessageOutput::Show(const std::string& text) {
    if (FDropping || !FHandler)
        return;
    // An empty message costs a byte too, so the budget bounds the number of messages.
    const std::size_t cost = std::max<std::size_t>(text.size(), 1);
    // FShownBytes never exceeds the limit, so the subtraction cannot wrap. With 6 bytes left, a
    // 10-byte message is replaced by the notice, not cut.
    if (cost > kMaxMessageBytes - FShownBytes) {
        // Set before the handler runs, so a nested Show, or one after the handler throws, cannot
        // produce a second notice.
        FDropping = true;
        FHandler(std::string(msg::kScriptMessagesDropped));
        return;
    }
    FShownBytes += cost;
    FHandler(text);
}

std::span<const TLibraryFunction> GlobalLibraryFunctions() {
    return kFunctions;
}

const TScriptLibrary& GlobalLibrary() {
    // Built on the first call, with initialisation that C++ makes thread-safe, and only read
    // afterwards.
    static const TGlobalLibrary library;
    return library;
}

}  // namespace quenlox::script
