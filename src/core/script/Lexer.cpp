#include "script/Lexer.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cstdint>
#include <limits>

#include "script/Names.h"
#include "util/Messages.h"

namespace quenlox::script {
namespace {

// Names are ASCII whatever the process locale: the C library's classification would
// accept accented letters under some single-byte locales and not under others.
enum : std::uint8_t { kDigitClass = 1, kNameStartClass = 2, kBlankClass = 4 };

/// The classes of each byte, so that the scanner tests a character with one load.
constexpr std::array<std::uint8_t, 256> kCharacterClasses = [] {
    std::array<std::uint8_t, 256> classes{};
    for (int c = '0'; c <= '9'; ++c) classes[static_cast<std::size_t>(c)] = kDigitClass;
    for (int c = 'A'; c <= 'Z'; ++c) {
        classes[static_cast<std::size_t>(c)] = kNameStartClass;
        classes[static_cast<std::size_t>(c - 'A' + 'a')] = kNameStartClass;
    }
    classes['_'] = kNameStartClass;
    for (char c : {' ', '\t', '\r', '\n', '\0'}) classes[static_cast<std::size_t>(c)] = kBlankClass;
    return classes;
}();

std::uint8_t CharacterClass(char c) {
    return kCharacterClasses[static_cast<unsigned char>(c)];
}
bool IsDigit(char c) {
    return CharacterClass(c) == kDigitClass;
}
bool IsNamePart(char c) {
    return (CharacterClass(c) & (kNameStartClass | kDigitClass)) != 0;
}

/// The keywords by their name keys, taken from kTokenTable: a table of kKeywordSlots
/// entries, each keyword in the slot its key multiplied by Multiplier picks, none shared.
struct TKeywordTable {
    static constexpr std::size_t kKeywordSlots = 256;
    std::uint32_t Multiplier = 0;
    std::array<TTokenKind, kKeywordSlots> Kinds{};  ///< tkName: no keyword
    std::array<std::uint32_t, kKeywordSlots> Keys{};

    constexpr std::size_t SlotOf(std::uint32_t key) const {
        return static_cast<std::size_t>((key * Multiplier) >> 24);
    }
};

constexpr TKeywordTable kKeywords = [] {
    // The first odd multiplier that gives every keyword a slot of its own.
    for (std::uint32_t multiplier = 0x9E3779B1u;; multiplier += 2) {
        TKeywordTable table;
        table.Multiplier = multiplier;
        table.Kinds.fill(TTokenKind::tkName);
        bool apart = true;
        for (const TTokenInfo& info : kTokenTable) {
            if (info.Class != TTokenClass::tcKeyword)
                continue;
            const std::uint32_t key = TNameTable::KeyOf(info.Spelling);
            const std::size_t slot = table.SlotOf(key);
            if (table.Kinds[slot] != TTokenKind::tkName) {
                apart = false;
                break;
            }
            table.Kinds[slot] = info.Kind;
            table.Keys[slot] = key;
        }
        if (apart)
            return table;
    }
}();

/// The kind of the keyword spelled by `text` (whose key is `key`) in any case; tkName for
/// any other name.
TTokenKind KeywordKind(std::string_view text, std::uint32_t key) {
    const std::size_t slot = kKeywords.SlotOf(key);
    const TTokenKind kind = kKeywords.Kinds[slot];
    if (kind != TTokenKind::tkName && kKeywords.Keys[slot] == key &&
        SameName(TokenKindName(kind), text))
        return kind;
    return TTokenKind::tkName;
}

/// The operators of each first character, taken from kTokenTable, longer spellings first.
struct TCharacterOperators {
    std::array<TTokenKind, 4> Kinds{};
    std::size_t Count = 0;
};

constexpr std::array<TCharacterOperators, 128> kOperatorsByCharacter = [] {
    std::array<TCharacterOperators, 128> characters{};
    for (std::size_t length : {2u, 1u}) {
        for (const TTokenInfo& info : kTokenTable) {
            if (info.Class != TTokenClass::tcOperator || info.Spelling.size() != length)
                continue;
            TCharacterOperators& c = characters[static_cast<unsigned char>(info.Spelling[0])];
            c.Kinds[c.Count++] = info.Kind;
        }
    }
    return characters;
}();

/// Scans lines into the leading items of a token vector, which it keeps larger than
/// that, so that a token is written in place. Its state never leaves its inlined member
/// functions (errors are raised by static ones), so that it stays in registers: a count in
/// memory would be reloaded after every write of a token.
class TLineScanner {
  public:
    explicit TLineScanner(std::vector<TToken>& tokens)
        : FTokens(tokens), FItems(tokens.data()), FRoom(tokens.size()) {}

    /// The tokens so far.
    std::size_t Count() const { return FCount; }

    void Scan(std::string_view text, int lineNumber) {
        FLine = text;
        FLineNumber = lineNumber;
        FPos = 0;
        // Blanks and names, the most of a formula, are scanned here with the position in
        // a local; the rarer tokens through FPos.
        const char* const line = FLine.data();
        const std::size_t size = FLine.size();
        std::size_t pos = 0;
        while (pos < size) {
            const char c = line[pos];
            const std::uint8_t characterClass = CharacterClass(c);
            if (characterClass == kBlankClass) {
                ++pos;
                continue;
            }
            if (characterClass == kNameStartClass) {
                const std::size_t start = pos;
                std::uint32_t key = 0;
                do {
                    key = TNameTable::NextKey(key, line[pos++]);
                } while (pos < size && IsNamePart(line[pos]));
                const TTokenKind kind = KeywordKind({line + start, pos - start}, key);
                if (kind == TTokenKind::tkRem)
                    break;
                Push(kind, start, pos - start).NameKey = kind == TTokenKind::tkName ? key : 0;
                continue;
            }
            if (c == '\'')
                break;
            FPos = pos;
            if (characterClass == kDigitClass ||
                (c == '.' && pos + 1 < size && IsDigit(line[pos + 1])))
                ScanNumber();
            else if (c == '"')
                ScanString();
            else
                ScanOperator();
            pos = FPos;
        }
        Push(TTokenKind::tkNewline, size, 0);
    }

  private:
    /// A token of the line, `start` + `length` within it.
    [[gnu::always_inline]] TToken& Push(TTokenKind kind, std::size_t start, std::size_t length) {
        if (FCount == FRoom) [[unlikely]] {
            FItems = Grow(FTokens);
            FRoom = FTokens.size();
        }
        // Field by field: NumberValue, a long double, is written for numbers only.
        TToken& token = FItems[FCount++];
        token.Kind = kind;
        token.Line = FLineNumber;
        token.Column = static_cast<int>(start) + 1;
        token.NameKey = 0;
        token.Text = std::string_view(FLine.data() + start, length);
        return token;
    }

    /// Out of line, so that the common push stays small enough to inline.
    [[gnu::noinline]] static TToken* Grow(std::vector<TToken>& tokens) {
        tokens.resize(2 * tokens.size() + 16);
        return tokens.data();
    }

    [[noreturn]] void Fail(std::string message, std::size_t at) const {
        Raise(std::move(message), FLineNumber, at);
    }
    [[noreturn, gnu::noinline]] static void Raise(std::string message, int line, std::size_t at) {
        throw TCompileFailure{std::move(message), line, static_cast<int>(at) + 1};
    }

    void ScanNumber() {
        const std::size_t start = FPos;
        if (FLine[FPos] == '0' && FPos + 1 < FLine.size() &&
            (FLine[FPos + 1] == 'x' || FLine[FPos + 1] == 'X')) {
            ScanHexNumber(start);
            return;
        }
        while (FPos < FLine.size() && IsDigit(FLine[FPos])) ++FPos;
        if (FPos < FLine.size() && FLine[FPos] == '.') {
            ++FPos;
            while (FPos < FLine.size() && IsDigit(FLine[FPos])) ++FPos;
        }
        if (FPos < FLine.size() && (FLine[FPos] == 'e' || FLine[FPos] == 'E')) {
            std::size_t exponent = FPos + 1;
            if (exponent < FLine.size() && (FLine[exponent] == '+' || FLine[exponent] == '-'))
                ++exponent;
            if (exponent >= FLine.size() || !IsDigit(FLine[exponent]))
                Fail(msg::FillFields(msg::kScriptInvalidNumberFormat,
                                     {FLine.substr(start, exponent - start)}),
                     start);
            FPos = exponent;
            while (FPos < FLine.size() && IsDigit(FLine[FPos])) ++FPos;
        }
        if (FPos < FLine.size() && IsNamePart(FLine[FPos]))
            RejectNumber(start);
        const std::string_view text = FLine.substr(start, FPos - start);
        long double value = 0;
        if (!ReadWholeNumber(text, value)) {
            const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
            if (result.ec != std::errc() || result.ptr != text.data() + text.size())
                RejectNumber(start);
        }
        Push(TTokenKind::tkNumber, start, text.size()).NumberValue = value;
    }

    /// A whole number short enough to be exact as long double; reading it directly spares
    /// the general conversion.
    static bool ReadWholeNumber(std::string_view text, long double& value) {
        constexpr std::size_t kExactDigits =
            std::numeric_limits<long double>::digits >= 64 ? 19 : 15;
        if (text.size() > kExactDigits)
            return false;
        std::uint64_t whole = 0;
        for (char c : text) {
            if (!IsDigit(c))
                return false;
            whole = whole * 10 + static_cast<std::uint64_t>(c - '0');
        }
        value = static_cast<long double>(whole);
        return true;
    }

    void ScanHexNumber(std::size_t start) {
        FPos += 2;
        const std::size_t digits = FPos;
        while (FPos < FLine.size() && std::isxdigit(static_cast<unsigned char>(FLine[FPos])))
            ++FPos;
        if (FPos == digits || FPos - digits > 16 ||
            (FPos < FLine.size() && IsNamePart(FLine[FPos])))
            RejectNumber(start);
        std::uint64_t value = 0;
        std::from_chars(FLine.data() + digits, FLine.data() + FPos, value, 16);
        Push(TTokenKind::tkNumber, start, FPos - start).NumberValue =
            static_cast<long double>(value);
    }

    [[noreturn]] void RejectNumber(std::size_t start) {
        while (FPos < FLine.size() && IsNamePart(FLine[FPos])) ++FPos;
        Fail(msg::FillFields(msg::kScriptInvalidNumberFormat, {FLine.substr(start, FPos - start)}),
             start);
    }

    void ScanString() {
        const std::size_t start = FPos++;
        for (;;) {
            if (FPos >= FLine.size())
                Fail(std::string(msg::kScriptUnterminatedString), start);
            if (FLine[FPos++] != '"')
                continue;
            if (FPos < FLine.size() && FLine[FPos] == '"') {
                ++FPos;
                continue;
            }
            break;
        }
        Push(TTokenKind::tkString, start, FPos - start);
    }

    void ScanOperator() {
        const std::size_t start = FPos;
        const auto c = static_cast<unsigned char>(FLine[start]);
        if (c < kOperatorsByCharacter.size()) {
            const TCharacterOperators& candidates = kOperatorsByCharacter[c];
            for (std::size_t i = 0; i < candidates.Count; ++i) {
                const std::string_view spelling = TokenKindName(candidates.Kinds[i]);
                // The first character matches already.
                if (spelling.size() == 1 ||
                    (start + 1 < FLine.size() && FLine[start + 1] == spelling[1])) {
                    FPos += spelling.size();
                    Push(candidates.Kinds[i], start, spelling.size());
                    return;
                }
            }
        }
        Fail(msg::FillFields(msg::kScriptUnexpectedCharacterFormat,
                             {PrintableText(FLine.substr(start, 1))}),
             start);
    }

    std::vector<TToken>& FTokens;
    TToken* FItems;
    std::size_t FRoom;
    std::size_t FCount = 0;
    std::string_view FLine;
    int FLineNumber = 0;
    std::size_t FPos = 0;
};

}  // namespace

std::size_t Tokenize(const std::vector<std::string>& lines, std::vector<TToken>& tokens) {
    // Every token but the line ends takes at least one character: no growth while scanning
    // a short text; a long one grows as it needs.
    constexpr std::size_t kReservedTokens = 4096;
    std::size_t bound = 1;
    for (const std::string& line : lines) bound += line.size() + 1;
    if (tokens.size() < std::min(bound, kReservedTokens))
        tokens.resize(std::min(bound, kReservedTokens));
    TLineScanner scanner(tokens);
    int lineNumber = 0;
    for (const std::string& line : lines) scanner.Scan(line, ++lineNumber);
    const std::size_t count = scanner.Count();
    if (tokens.size() == count)
        tokens.emplace_back();
    TToken& eof = tokens[count];
    eof.Kind = TTokenKind::tkEof;
    eof.Line = lineNumber + 1;
    eof.Column = 1;
    eof.NameKey = 0;
    eof.Text = {};
    return count + 1;
}

std::vector<std::string_view> KeywordSpellings() {
    std::vector<std::string_view> keywords;
    for (const TTokenInfo& info : kTokenTable)
        if (info.Class == TTokenClass::tcKeyword)
            keywords.push_back(info.Spelling);
    return keywords;
}

std::string StringLiteralValue(const TToken& token) {
    const std::string_view quoted = token.Text.substr(1, token.Text.size() - 2);
    std::string value;
    value.reserve(quoted.size());
    for (std::size_t i = 0; i < quoted.size(); ++i) {
        value += quoted[i];
        if (quoted[i] == '"')
            ++i;  // the second quote of a doubled one
    }
    return value;
}

std::string TokenDescription(const TToken& token) {
    if (token.Kind == TTokenKind::tkEof || token.Kind == TTokenKind::tkNewline)
        return std::string(TokenKindName(token.Kind));
    return PrintableText(token.Text);
}

std::string FoundDescription(const TToken& token) {
    if (token.Kind == TTokenKind::tkEof || token.Kind == TTokenKind::tkNewline)
        return std::string(TokenKindName(token.Kind));
    constexpr std::size_t kShownLength = 32;
    if (token.Text.size() <= kShownLength)
        return "'" + PrintableText(token.Text) + "'";
    return "'" + PrintableText(token.Text.substr(0, kShownLength)) + "...'";
}

std::string PrintableText(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string printable;
    printable.reserve(text.size());
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte < 0x7F) {
            printable += c;
            continue;
        }
        printable += "\\x";
        printable += kHex[byte >> 4];
        printable += kHex[byte & 0xF];
    }
    return printable;
}

}  // namespace quenlox::script
