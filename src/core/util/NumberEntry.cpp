#include "util/NumberEntry.h"

#include <charconv>
#include <string>
#include <system_error>

#include "util/Error.h"
#include "util/Messages.h"

namespace quenlox {

namespace {

bool IsBlank(char c) {
    return c == ' ';
}
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}
char Upper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

/// Exponents are kept within this bound, far beyond the range of any double, so that
/// adding a multiplier's power of ten never overflows.
constexpr long long kExponentBound = 1'000'000'000;

/// A decimal number taken apart: the value is 0.Digits... shifted so that the first
/// IntegerDigits digits stand before the point, times ten to the Exponent.
struct TDecimal {
    bool Negative = false;
    std::string Digits;
    std::size_t IntegerDigits = 0;
    long long Exponent = 0;
    bool HasPoint = false;
    bool HasExponent = false;
};

void AddExponent(TDecimal& number, long long shift) {
    number.Exponent += shift;
    if (number.Exponent > kExponentBound)
        number.Exponent = kExponentBound;
    if (number.Exponent < -kExponentBound)
        number.Exponent = -kExponentBound;
}

std::size_t SkipBlanks(std::string_view text, std::size_t pos) {
    while (pos < text.size() && IsBlank(text[pos])) ++pos;
    return pos;
}

std::size_t ReadDigits(std::string_view text, std::size_t pos, std::string& digits) {
    while (pos < text.size() && IsDigit(text[pos])) digits += text[pos++];
    return pos;
}

/// An exponent "e" / "E", an optional sign and digits at text[pos..]; an "e" without
/// digits is not part of the number. Returns the position behind it.
std::size_t ReadExponent(std::string_view text, std::size_t pos, TDecimal& number) {
    if (pos >= text.size() || Upper(text[pos]) != 'E')
        return pos;
    std::size_t p = pos + 1;
    bool negative = false;
    if (p < text.size() && (text[p] == '+' || text[p] == '-'))
        negative = text[p++] == '-';
    const std::size_t first = p;
    long long exponent = 0;
    for (; p < text.size() && IsDigit(text[p]); ++p)
        if (exponent < kExponentBound)
            exponent = exponent * 10 + (text[p] - '0');
    if (p == first)
        return pos;
    number.HasExponent = true;
    AddExponent(number, negative ? -exponent : exponent);
    return p;
}

/// Digits with at most one separator and an optional exponent at text[pos..] (the sign is
/// read before). False when there is neither a digit nor the separator; `pos` then stays.
bool ScanNumber(std::string_view text, std::size_t& pos, char separator, TDecimal& number) {
    std::size_t p = ReadDigits(text, pos, number.Digits);
    number.IntegerDigits = number.Digits.size();
    if (p < text.size() && text[p] == separator) {
        number.HasPoint = true;
        p = ReadDigits(text, p + 1, number.Digits);
    }
    if (number.Digits.empty() && !number.HasPoint)
        return false;
    pos = ReadExponent(text, p, number);
    return true;
}

std::size_t ReadSign(std::string_view text, std::size_t pos, TDecimal& number) {
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-'))
        number.Negative = text[pos++] == '-';
    return pos;
}

/// The double nearest to the number, widened, or the fault of one beyond the double range.
TNumberReading ValueOf(const TDecimal& number) {
    const std::size_t first = number.Digits.find_first_not_of('0');
    if (first == std::string::npos)
        return {number.Negative ? -0.0L : 0.0L, TNumberFault::nfNone};
    std::string text = number.Negative ? "-" : "";
    text.append(number.Digits, 0, number.IntegerDigits);
    if (number.IntegerDigits == 0)
        text += '0';
    if (number.IntegerDigits < number.Digits.size()) {
        text += '.';
        text.append(number.Digits, number.IntegerDigits);
    }
    text += 'e';
    text += std::to_string(number.Exponent);
    double value = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    if (result.ec != std::errc::result_out_of_range)
        return {value, TNumberFault::nfNone};
    // Out of range either way: beyond the largest double, or below the smallest, which is
    // read as 0 as the nearest double.
    const long long magnitude = static_cast<long long>(number.IntegerDigits) -
                                static_cast<long long>(first) + number.Exponent;
    if (magnitude > 0)
        return {0, TNumberFault::nfNotFinite};
    return {number.Negative ? -0.0L : 0.0L, TNumberFault::nfNone};
}

/// A letter a quantity knows: a multiplier (a power of ten) or the unit's own letter.
struct TLetter {
    std::string_view Text;
    int Shift;
    bool IsUnit;  ///< V or A: the unit itself, so no unit may follow it
};

// Longer spellings first: "µ" is two bytes in UTF-8 and one in Latin-1.
constexpr TLetter kNumberLetters[] = {
    {"K", 3, false}, {"k", 3, false}, {"M", 6, false}, {"m", 6, false}};
constexpr TLetter kResistanceLetters[] = {{"R", 0, false}, {"r", 0, false}, {"K", 3, false},
                                          {"k", 3, false}, {"M", 6, false}, {"m", 6, false}};
constexpr TLetter kVoltageLetters[] = {
    {"V", 0, true},          {"v", 0, true},          {"m", -3, false},    {"u", -6, false},
    {"\xC2\xB5", -6, false}, {"\xCE\xBC", -6, false}, {"\xB5", -6, false}, {"n", -9, false}};
constexpr TLetter kCurrentLetters[] = {
    {"A", 0, true},          {"a", 0, true},          {"m", -3, false},    {"u", -6, false},
    {"\xC2\xB5", -6, false}, {"\xCE\xBC", -6, false}, {"\xB5", -6, false}, {"n", -9, false}};

/// Units that may follow the number; matched without regard to ASCII case.
constexpr std::string_view kResistanceUnits[] = {"ohms", "ohm", "\xCE\xA9", "\xE2\x84\xA6"};
constexpr std::string_view kVoltageUnits[] = {"V"};
constexpr std::string_view kCurrentUnits[] = {"A"};

struct TQuantityForm {
    const TLetter* Letters;
    std::size_t LetterCount;
    const std::string_view* Units;
    std::size_t UnitCount;
};

template <std::size_t L, std::size_t U>
constexpr TQuantityForm FormOf(const TLetter (&letters)[L], const std::string_view (&units)[U]) {
    return {letters, L, units, U};
}

TQuantityForm FormOf(TQuantity quantity) {
    switch (quantity) {
        case TQuantity::qResistance:
            return FormOf(kResistanceLetters, kResistanceUnits);
        case TQuantity::qVoltage:
            return FormOf(kVoltageLetters, kVoltageUnits);
        case TQuantity::qCurrent:
            return FormOf(kCurrentLetters, kCurrentUnits);
        case TQuantity::qNumber:
            break;
    }
    return {kNumberLetters, std::size(kNumberLetters), nullptr, 0};
}

const TLetter* MatchLetter(std::string_view text, std::size_t pos, const TQuantityForm& form) {
    for (std::size_t i = 0; i < form.LetterCount; ++i)
        if (text.substr(pos).starts_with(form.Letters[i].Text))
            return &form.Letters[i];
    return nullptr;
}

bool StartsWithFolded(std::string_view text, std::string_view word) {
    if (text.size() < word.size())
        return false;
    for (std::size_t i = 0; i < word.size(); ++i)
        if (Upper(text[i]) != Upper(word[i]))
            return false;
    return true;
}

/// The length of a unit of the form at text[pos..], or 0.
std::size_t UnitLength(std::string_view text, std::size_t pos, const TQuantityForm& form) {
    for (std::size_t i = 0; i < form.UnitCount; ++i)
        if (StartsWithFolded(text.substr(pos), form.Units[i]))
            return form.Units[i].size();
    return 0;
}

/// "nan", "inf" or "infinity" in any case, signed or not, between blanks: a text that
/// names a value no finite double holds, refused as one beyond the range is.
bool NamesNonFinite(std::string_view text) {
    std::size_t pos = SkipBlanks(text, 0);
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-'))
        ++pos;
    std::size_t end = text.size();
    while (end > pos && IsBlank(text[end - 1])) --end;
    const std::string_view word = text.substr(pos, end - pos);
    for (const std::string_view name : {"nan", "inf", "infinity"})
        if (word.size() == name.size() && StartsWithFolded(word, name))
            return true;
    return false;
}

/// number [blanks] [letter] [blanks] [unit] [blanks], or the code form digits letter
/// digits (4K7, R47) in place of the number and its letter.
TNumberReading ReadForm(std::string_view text, const TQuantityForm& form, char separator) {
    if (NamesNonFinite(text))
        return {0, TNumberFault::nfNotFinite};
    std::size_t pos = SkipBlanks(text, 0);
    TDecimal number;
    pos = ReadSign(text, pos, number);
    const TLetter* letter = nullptr;
    const bool scanned = ScanNumber(text, pos, separator, number);
    if (!number.HasPoint && !number.HasExponent) {
        // The code form: the letter stands for the decimal point.
        const TLetter* inside = MatchLetter(text, pos, form);
        const std::size_t after = inside ? pos + inside->Text.size() : pos;
        if (inside && after < text.size() && IsDigit(text[after])) {
            letter = inside;
            pos = ReadDigits(text, after, number.Digits);
        }
    }
    if (!scanned && letter == nullptr)
        return {0, TNumberFault::nfMalformed};
    if (letter == nullptr) {
        pos = SkipBlanks(text, pos);
        letter = MatchLetter(text, pos, form);
        if (letter)
            pos += letter->Text.size();
    }
    pos = SkipBlanks(text, pos);
    if (letter == nullptr || !letter->IsUnit)
        pos = SkipBlanks(text, pos + UnitLength(text, pos, form));
    if (pos != text.size())
        return {0, TNumberFault::nfMalformed};
    if (letter)
        AddExponent(number, letter->Shift);
    return ValueOf(number);
}

/// A resistance that names both K and M as multipliers: each right behind a digit or a
/// decimal point (2k2M, 1M5K), which no unit is.
bool HasKAndM(std::string_view text) {
    bool k = false;
    bool m = false;
    for (std::size_t i = 1; i < text.size(); ++i) {
        const char before = text[i - 1];
        if (!IsDigit(before) && before != '.' && before != ',')
            continue;
        k = k || Upper(text[i]) == 'K';
        m = m || Upper(text[i]) == 'M';
    }
    return k && m;
}

[[noreturn]] void Raise(const TNumberReading& reading, std::string_view text, TQuantity quantity) {
    throw Error(NumberFaultMessage(reading.Fault, text, quantity));
}

}  // namespace

std::string NormalizeDecimalSeparator(std::string_view text, char decimalSeparator) {
    std::string result(text);
    const char foreign = decimalSeparator == '.' ? ',' : '.';
    // With "." as separator "1,5" becomes "1.5", but "1,234.5" becomes "1.234.5", which the strict
    // conversion then rejects.
    if (auto at = result.find(foreign); at != std::string::npos)
        result[at] = decimalSeparator;
    return result;
}

TNumberReading ReadFloatStrict(std::string_view text, char decimalSeparator) {
    if (NamesNonFinite(text))
        return {0, TNumberFault::nfNotFinite};
    TDecimal number;
    std::size_t pos = ReadSign(text, SkipBlanks(text, 0), number);
    if (!ScanNumber(text, pos, decimalSeparator, number) || SkipBlanks(text, pos) != text.size())
        return {0, TNumberFault::nfMalformed};
    return ValueOf(number);
}

TNumberReading ReadQuantity(std::string_view text, TQuantity quantity, char decimalSeparator) {
    const std::string normal = NormalizeDecimalSeparator(text, decimalSeparator);
    TNumberReading reading = ReadForm(normal, FormOf(quantity), decimalSeparator);
    const bool kiloAndMega = quantity == TQuantity::qNumber || quantity == TQuantity::qResistance;
    if (reading.Fault == TNumberFault::nfMalformed && kiloAndMega && HasKAndM(normal))
        reading.Fault = TNumberFault::nfKAndM;
    return reading;
}

std::string NumberFaultMessage(TNumberFault fault, std::string_view text, TQuantity quantity) {
    switch (fault) {
        case TNumberFault::nfNotFinite:
            return msg::FormatNotFiniteValue(text);
        case TNumberFault::nfKAndM:
            return std::string(msg::kKAndMSuffixes);
        case TNumberFault::nfNone:
        case TNumberFault::nfMalformed:
            break;
    }
    switch (quantity) {
        case TQuantity::qResistance:
            return msg::FillFields(msg::kNotAResistanceFormat, {text});
        case TQuantity::qVoltage:
            return msg::FillFields(msg::kNotAVoltageFormat, {text});
        case TQuantity::qCurrent:
            return msg::FillFields(msg::kNotACurrentFormat, {text});
        case TQuantity::qNumber:
            break;
    }
    return msg::FormatNotValidFloat(text);
}

long double StrToFloatStrict(std::string_view text, char decimalSeparator) {
    const TNumberReading reading = ReadFloatStrict(text, decimalSeparator);
    if (!reading.Ok())
        Raise(reading, text, TQuantity::qNumber);
    return reading.Value;
}

long double StrToFloatAnySep(std::string_view text, char decimalSeparator) {
    return StrToFloatStrict(NormalizeDecimalSeparator(text, decimalSeparator), decimalSeparator);
}

long double StrToQuantity(std::string_view text, TQuantity quantity, char decimalSeparator) {
    const TNumberReading reading = ReadQuantity(text, quantity, decimalSeparator);
    if (!reading.Ok())
        Raise(reading, NormalizeDecimalSeparator(text, decimalSeparator), quantity);
    return reading.Value;
}

long double StrToResistance(std::string_view text, char decimalSeparator) {
    return StrToQuantity(text, TQuantity::qResistance, decimalSeparator);
}

long double StrToFloatLenient(std::string_view text, char decimalSeparator) {
    const char thousands = decimalSeparator == ',' ? '.' : ',';
    std::string kept;
    bool negative = false;
    for (char c : text) {
        if (c == '(')
            negative = true;
        if (c == thousands || c == ' ')
            continue;
        kept += c;
    }
    // Skip everything before the first digit or separator; a sign right before it counts.
    std::size_t start = 0;
    while (start < kept.size() && !IsDigit(kept[start]) && kept[start] != decimalSeparator) ++start;
    if (start == kept.size())
        return 0;
    if (start > 0 && kept[start - 1] == '-')
        negative = !negative;
    std::size_t pos = start;
    TDecimal number;
    if (!ScanNumber(kept, pos, decimalSeparator, number))
        return 0;
    // A second separator right after the number makes it malformed (1.2.3).
    if (pos < kept.size() && kept[pos] == decimalSeparator && pos + 1 < kept.size() &&
        IsDigit(kept[pos + 1]))
        Raise({0, TNumberFault::nfMalformed}, text, TQuantity::qNumber);
    number.Negative = negative;
    const TNumberReading reading = ValueOf(number);
    if (!reading.Ok())
        Raise(reading, text, TQuantity::qNumber);
    return reading.Value;
}

}  // namespace quenlox
