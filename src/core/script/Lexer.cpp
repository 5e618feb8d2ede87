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

struct TKeyword {
    std::string_view Name;  // upper case
    TTokenKind Kind;
};

// Sorted by name for the binary search.
constexpr std::array<TKeyword, 34> kKeywords = {{
    {"AND", TTokenKind::tkAnd},
    {"AS", TTokenKind::tkAs},
    {"BREAK", TTokenKind::tkBreak},
    {"BYVAL", TTokenKind::tkByVal},
    {"CASE", TTokenKind::tkCase},
    {"CONTINUE", TTokenKind::tkContinue},
    {"DIM", TTokenKind::tkDim},
    {"DO", TTokenKind::tkDo},
    {"ELSE", TTokenKind::tkElse},
    {"ELSEIF", TTokenKind::tkElseIf},
    {"END", TTokenKind::tkEnd},
    {"EXIT", TTokenKind::tkExit},
    {"FALSE", TTokenKind::tkFalse},
    {"FOR", TTokenKind::tkFor},
    {"FUNCTION", TTokenKind::tkFunction},
    {"IF", TTokenKind::tkIf},
    {"IS", TTokenKind::tkIs},
    {"LOOP", TTokenKind::tkLoop},
    {"MOD", TTokenKind::tkMod},
    {"NEXT", TTokenKind::tkNext},
    {"NOT", TTokenKind::tkNot},
    {"OR", TTokenKind::tkOr},
    {"REM", TTokenKind::tkEof},  // handled by the lexer as a comment
    {"RETURN", TTokenKind::tkReturn},
    {"SELECT", TTokenKind::tkSelect},
    {"STEP", TTokenKind::tkStep},
    {"SUB", TTokenKind::tkSub},
    {"THEN", TTokenKind::tkThen},
    {"TO", TTokenKind::tkTo},
    {"TRUE", TTokenKind::tkTrue},
    {"UNTIL", TTokenKind::tkUntil},
    {"WEND", TTokenKind::tkWend},
    {"WHILE", TTokenKind::tkWhile},
    {"XOR", TTokenKind::tkXor},
}};

// Names are ASCII whatever the process locale: the C library's classification would
// accept accented letters under some single-byte locales and not under others.
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}
bool IsNameStart(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}
bool IsNamePart(char c) {
    return IsNameStart(c) || IsDigit(c);
}

/// Where the keywords of each initial letter start and end in kKeywords.
struct TLetterRange {
    std::uint8_t Begin = 0;
    std::uint8_t End = 0;
};

constexpr std::array<TLetterRange, 26> MakeLetterRanges() {
    std::array<TLetterRange, 26> ranges{};
    for (std::size_t i = 0; i < kKeywords.size(); ++i) {
        TLetterRange& range = ranges[static_cast<std::size_t>(kKeywords[i].Name[0] - 'A')];
        if (range.Begin == range.End)
            range.Begin = static_cast<std::uint8_t>(i);
        range.End = static_cast<std::uint8_t>(i + 1);
    }
    return ranges;
}

constexpr std::array<TLetterRange, 26> kKeywordsByLetter = MakeLetterRanges();

/// The keyword spelled by `text` in any case, or nullptr.
const TKeyword* FindKeyword(std::string_view text) {
    const char first = FoldName(text[0]);
    if (first < 'A' || first > 'Z')
        return nullptr;
    const TLetterRange range = kKeywordsByLetter[static_cast<std::size_t>(first - 'A')];
    for (std::size_t i = range.Begin; i < range.End; ++i)
        if (SameName(kKeywords[i].Name, text))
            return &kKeywords[i];
    return nullptr;
}

/// REM starts a comment; its table entry carries no token kind.
bool IsRem(const TKeyword& keyword) {
    return keyword.Kind == TTokenKind::tkEof;
}

class TLineScanner {
  public:
    TLineScanner(std::string_view line, int lineNumber, std::vector<TToken>& out)
        : FLine(line), FLineNumber(lineNumber), FOut(out) {}

    void Scan() {
        while (FPos < FLine.size()) {
            const char c = FLine[FPos];
            if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\0') {
                ++FPos;
            } else if (c == '\'') {
                break;
            } else if (IsNameStart(c)) {
                if (!ScanName())
                    break;
            } else if (IsDigit(c) ||
                       (c == '.' && FPos + 1 < FLine.size() && IsDigit(FLine[FPos + 1]))) {
                ScanNumber();
            } else if (c == '"') {
                ScanString();
            } else {
                ScanOperator();
            }
        }
        Push(TTokenKind::tkNewline, FLine.size(), 0);
    }

  private:
    TToken& Push(TTokenKind kind, std::size_t start, std::size_t length) {
        TToken& token = FOut.emplace_back();
        token.Kind = kind;
        token.Line = FLineNumber;
        token.Column = static_cast<int>(start) + 1;
        token.Text = FLine.substr(std::min(start, FLine.size()), length);
        return token;
    }

    [[noreturn]] void Fail(std::string message, std::size_t at) const {
        throw TCompileFailure{std::move(message), FLineNumber, static_cast<int>(at) + 1};
    }

    /// Returns false when the name is REM: the rest of the line is a comment.
    bool ScanName() {
        const std::size_t start = FPos;
        while (FPos < FLine.size() && IsNamePart(FLine[FPos])) ++FPos;
        const std::string_view text = FLine.substr(start, FPos - start);
        const TKeyword* keyword = FindKeyword(text);
        if (keyword != nullptr && IsRem(*keyword))
            return false;
        Push(keyword != nullptr ? keyword->Kind : TTokenKind::tkName, start, text.size());
        return true;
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
        const char c = FLine[FPos++];
        const char next = FPos < FLine.size() ? FLine[FPos] : '\0';
        auto two = [&](TTokenKind kind) {
            ++FPos;
            Push(kind, start, 2);
        };
        switch (c) {
            case '+':
                next == '=' ? two(TTokenKind::tkPlusAssign) : One(TTokenKind::tkPlus, start);
                return;
            case '-':
                next == '=' ? two(TTokenKind::tkMinusAssign) : One(TTokenKind::tkMinus, start);
                return;
            case '*':
                next == '=' ? two(TTokenKind::tkStarAssign) : One(TTokenKind::tkStar, start);
                return;
            case '/':
                next == '=' ? two(TTokenKind::tkSlashAssign) : One(TTokenKind::tkSlash, start);
                return;
            case '<':
                if (next == '>')
                    return two(TTokenKind::tkNotEqual);
                if (next == '=')
                    return two(TTokenKind::tkLessEqual);
                return One(TTokenKind::tkLess, start);
            case '>':
                next == '=' ? two(TTokenKind::tkGreaterEqual) : One(TTokenKind::tkGreater, start);
                return;
            case '\\':
                return One(TTokenKind::tkBackslash, start);
            case '&':
                return One(TTokenKind::tkAmpersand, start);
            case '=':
                return One(TTokenKind::tkEqual, start);
            case '(':
                return One(TTokenKind::tkLeftParen, start);
            case ')':
                return One(TTokenKind::tkRightParen, start);
            case ',':
                return One(TTokenKind::tkComma, start);
            case ':':
                return One(TTokenKind::tkColon, start);
            default:
                Fail(msg::FillFields(msg::kScriptUnexpectedCharacterFormat,
                                     {FLine.substr(start, 1)}),
                     start);
        }
    }

    void One(TTokenKind kind, std::size_t start) { Push(kind, start, 1); }

    std::string_view FLine;
    int FLineNumber;
    std::vector<TToken>& FOut;
    std::size_t FPos = 0;
};

}  // namespace

std::vector<TToken> Tokenize(const std::vector<std::string>& lines) {
    std::vector<TToken> tokens;
    tokens.reserve(lines.size() * 8 + 1);
    int lineNumber = 0;
    for (const std::string& line : lines) TLineScanner(line, ++lineNumber, tokens).Scan();
    TToken& eof = tokens.emplace_back();
    eof.Kind = TTokenKind::tkEof;
    eof.Line = lineNumber + 1;
    eof.Column = 1;
    return tokens;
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

std::string_view TokenKindName(TTokenKind kind) {
    switch (kind) {
        case TTokenKind::tkEof:
            return "end of text";
        case TTokenKind::tkNewline:
            return "end of line";
        case TTokenKind::tkNumber:
            return "number";
        case TTokenKind::tkString:
            return "string";
        case TTokenKind::tkName:
            return "name";
        case TTokenKind::tkPlus:
            return "+";
        case TTokenKind::tkMinus:
            return "-";
        case TTokenKind::tkStar:
            return "*";
        case TTokenKind::tkSlash:
            return "/";
        case TTokenKind::tkBackslash:
            return "\\";
        case TTokenKind::tkAmpersand:
            return "&";
        case TTokenKind::tkEqual:
            return "=";
        case TTokenKind::tkNotEqual:
            return "<>";
        case TTokenKind::tkLess:
            return "<";
        case TTokenKind::tkGreater:
            return ">";
        case TTokenKind::tkLessEqual:
            return "<=";
        case TTokenKind::tkGreaterEqual:
            return ">=";
        case TTokenKind::tkLeftParen:
            return "(";
        case TTokenKind::tkRightParen:
            return ")";
        case TTokenKind::tkComma:
            return ",";
        case TTokenKind::tkColon:
            return ":";
        case TTokenKind::tkPlusAssign:
            return "+=";
        case TTokenKind::tkMinusAssign:
            return "-=";
        case TTokenKind::tkStarAssign:
            return "*=";
        case TTokenKind::tkSlashAssign:
            return "/=";
        default:
            break;
    }
    for (const TKeyword& keyword : kKeywords)
        if (keyword.Kind == kind && !IsRem(keyword))
            return keyword.Name;
    return "token";
}

std::string TokenDescription(const TToken& token) {
    if (token.Kind == TTokenKind::tkEof || token.Kind == TTokenKind::tkNewline)
        return std::string(TokenKindName(token.Kind));
    return std::string(token.Text);
}

}  // namespace quenlox::script
