#pragma once
// Splits the script's lines into tokens. Keywords and names are case-insensitive:
// a keyword token carries its kind, a name keeps its spelling. Comments ("'" or REM
// to the end of the line) produce no token; every line ends with a tkNewline token and
// the text with one tkEof.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "script/Ast.h"

namespace quenlox::script {

enum class TTokenKind : std::uint8_t {
    tkEof,
    tkNewline,
    tkNumber,
    tkString,
    tkName,
    // Operators and punctuation.
    tkPlus,
    tkMinus,
    tkStar,
    tkSlash,
    tkBackslash,
    tkAmpersand,
    tkEqual,
    tkNotEqual,
    tkLess,
    tkGreater,
    tkLessEqual,
    tkGreaterEqual,
    tkLeftParen,
    tkRightParen,
    tkComma,
    tkColon,
    tkPlusAssign,
    tkMinusAssign,
    tkStarAssign,
    tkSlashAssign,
    // Keywords.
    tkAnd,
    tkAs,
    tkBreak,
    tkByVal,
    tkCase,
    tkContinue,
    tkDim,
    tkDo,
    tkElse,
    tkElseIf,
    tkEnd,
    tkExit,
    tkFalse,
    tkFor,
    tkFunction,
    tkIf,
    tkIs,
    tkLoop,
    tkMod,
    tkNext,
    tkNot,
    tkOr,
    tkRem,  ///< starts a comment; never a token
    tkReturn,
    tkSelect,
    tkStep,
    tkSub,
    tkThen,
    tkTo,
    tkTrue,
    tkUntil,
    tkWend,
    tkWhile,
    tkXor,
};

inline constexpr std::size_t kTokenKindCount = static_cast<std::size_t>(TTokenKind::tkXor) + 1;

enum class TTokenClass : std::uint8_t {
    tcOther,     ///< Spelling is how messages name the kind
    tcOperator,  ///< Spelling is the characters
    tcKeyword,   ///< Spelling is the word in upper case; any case matches
};

/// Binary operator levels, lowest first; 0 for tokens that are no binary operator.
inline constexpr int kComparisonLevel = 1;
inline constexpr int kAdditiveLevel = 2;
inline constexpr int kMultiplicativeLevel = 3;

struct TTokenInfo {
    TTokenKind Kind;
    TTokenClass Class;
    std::string_view Spelling;
    TOperator Binary = TOperator::opNone;  ///< the operator as a binary one
    int Level = 0;
};

/// Every token kind, indexed by kind: the lexer's keywords and operators, the parser's
/// binary operators and TokenKindName all come from here.
///
/// A new operator of numbers takes its kind and its row here (spelling, TOperator, level),
/// its TOperator and arithmetic in the tree (Ast.h: TOperator, IsArithmeticOperator;
/// Arithmetic.h: Raw and Arithmetic), and its line in the step program's list of
/// operators (QUENLOX_STEP_OPERATORS in RegisterProgram.cpp). Without that line the
/// builder refuses a formula that uses it (rrExpression), which then runs on the tree.
inline constexpr std::array<TTokenInfo, kTokenKindCount> kTokenTable = [] {
    using K = TTokenKind;
    using C = TTokenClass;
    using O = TOperator;
    constexpr C kOp = C::tcOperator;
    constexpr C kWord = C::tcKeyword;
    return std::array<TTokenInfo, kTokenKindCount>{{
        {K::tkEof, C::tcOther, "end of text"},
        {K::tkNewline, C::tcOther, "end of line"},
        {K::tkNumber, C::tcOther, "number"},
        {K::tkString, C::tcOther, "string"},
        {K::tkName, C::tcOther, "name"},
        {K::tkPlus, kOp, "+", O::opAdd, kAdditiveLevel},
        {K::tkMinus, kOp, "-", O::opSubtract, kAdditiveLevel},
        {K::tkStar, kOp, "*", O::opMultiply, kMultiplicativeLevel},
        {K::tkSlash, kOp, "/", O::opDivide, kMultiplicativeLevel},
        {K::tkBackslash, kOp, "\\", O::opIntDivide, kMultiplicativeLevel},
        {K::tkAmpersand, kOp, "&", O::opConcat, kAdditiveLevel},
        {K::tkEqual, kOp, "=", O::opEqual, kComparisonLevel},
        {K::tkNotEqual, kOp, "<>", O::opNotEqual, kComparisonLevel},
        {K::tkLess, kOp, "<", O::opLess, kComparisonLevel},
        {K::tkGreater, kOp, ">", O::opGreater, kComparisonLevel},
        {K::tkLessEqual, kOp, "<=", O::opLessEqual, kComparisonLevel},
        {K::tkGreaterEqual, kOp, ">=", O::opGreaterEqual, kComparisonLevel},
        {K::tkLeftParen, kOp, "("},
        {K::tkRightParen, kOp, ")"},
        {K::tkComma, kOp, ","},
        {K::tkColon, kOp, ":"},
        {K::tkPlusAssign, kOp, "+="},
        {K::tkMinusAssign, kOp, "-="},
        {K::tkStarAssign, kOp, "*="},
        {K::tkSlashAssign, kOp, "/="},
        {K::tkAnd, kWord, "AND", O::opAnd, kMultiplicativeLevel},
        {K::tkAs, kWord, "AS"},
        {K::tkBreak, kWord, "BREAK"},
        {K::tkByVal, kWord, "BYVAL"},
        {K::tkCase, kWord, "CASE"},
        {K::tkContinue, kWord, "CONTINUE"},
        {K::tkDim, kWord, "DIM"},
        {K::tkDo, kWord, "DO"},
        {K::tkElse, kWord, "ELSE"},
        {K::tkElseIf, kWord, "ELSEIF"},
        {K::tkEnd, kWord, "END"},
        {K::tkExit, kWord, "EXIT"},
        {K::tkFalse, kWord, "FALSE"},
        {K::tkFor, kWord, "FOR"},
        {K::tkFunction, kWord, "FUNCTION"},
        {K::tkIf, kWord, "IF"},
        {K::tkIs, kWord, "IS"},
        {K::tkLoop, kWord, "LOOP"},
        {K::tkMod, kWord, "MOD", O::opMod, kMultiplicativeLevel},
        {K::tkNext, kWord, "NEXT"},
        {K::tkNot, kWord, "NOT"},
        {K::tkOr, kWord, "OR", O::opOr, kAdditiveLevel},
        {K::tkRem, kWord, "REM"},
        {K::tkReturn, kWord, "RETURN"},
        {K::tkSelect, kWord, "SELECT"},
        {K::tkStep, kWord, "STEP"},
        {K::tkSub, kWord, "SUB"},
        {K::tkThen, kWord, "THEN"},
        {K::tkTo, kWord, "TO"},
        {K::tkTrue, kWord, "TRUE"},
        {K::tkUntil, kWord, "UNTIL"},
        {K::tkWend, kWord, "WEND"},
        {K::tkWhile, kWord, "WHILE"},
        {K::tkXor, kWord, "XOR", O::opXor, kAdditiveLevel},
    }};
}();

static_assert(
    [] {
        for (std::size_t i = 0; i < kTokenKindCount; ++i)
            if (static_cast<std::size_t>(kTokenTable[i].Kind) != i)
                return false;
        return true;
    }(),
    "kTokenTable lists the kinds in their order");

inline constexpr const TTokenInfo& TokenInfo(TTokenKind kind) {
    return kTokenTable[static_cast<std::size_t>(kind)];
}

struct TToken {
    TTokenKind Kind = TTokenKind::tkEof;
    int Line = 1;    ///< 1-based
    int Column = 1;  ///< 1-based
    /// TNameTable::KeyOf(Text) for a name; 0 for other tokens.
    std::uint32_t NameKey = 0;
    /// The token's text in the source; a string literal's with its quotes, see
    /// StringLiteralValue.
    std::string_view Text;
    /// The value of a number; unspecified for other tokens.
    long double NumberValue = 0;
};

/// Thrown by the lexer and the parser; the engine turns it into its error message and
/// "line:column" position. Never leaves the engine.
struct TCompileFailure {
    std::string Message;
    int Line;
    int Column;
};

/// Tokens of the lines into the leading items of `tokens`, whose memory is reused: returns
/// how many there are, raising tokens.size() to at least that; the items after them are
/// leftovers. The views in the tokens point into `lines`, which must outlive them. Raises
/// TCompileFailure for a character no token starts with, an unterminated string or a
/// malformed number.
std::size_t Tokenize(const std::vector<std::string>& lines, std::vector<TToken>& tokens);

/// The text a tkString token stands for: without its quotes, "" undoubled.
std::string StringLiteralValue(const TToken& token);

/// The keywords in upper case, in the token table's order.
std::vector<std::string_view> KeywordSpellings();

/// How a token kind is named in messages: "THEN", "end of line", ")".
inline constexpr std::string_view TokenKindName(TTokenKind kind) {
    return TokenInfo(kind).Spelling;
}
/// How a token is named in messages: its text, or the kind's name.
std::string TokenDescription(const TToken& token);
/// How a parse error names the token it found: 'x' (its text in quotes, long texts cut
/// short), or "end of line" / "end of text".
std::string FoundDescription(const TToken& token);
/// `text` with every byte outside printable ASCII written as \xHH, for messages.
std::string PrintableText(std::string_view text);

}  // namespace quenlox::script
