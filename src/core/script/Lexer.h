#pragma once
// Splits the script's lines into tokens. Keywords and names are case-insensitive:
// a keyword token carries its kind, a name keeps its spelling. Comments ("'" or REM
// to the end of the line) produce no token; every line ends with a tkNewline token and
// the text with one tkEof.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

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

struct TToken {
    TTokenKind Kind = TTokenKind::tkEof;
    int Line = 1;    ///< 1-based
    int Column = 1;  ///< 1-based
    /// The token's text in the source; a string literal's with its quotes, see
    /// StringLiteralValue.
    std::string_view Text;
    long double NumberValue = 0;
};

/// Thrown by the lexer and the parser; the engine turns it into its error message and
/// "line:column" position. Never leaves the engine.
struct TCompileFailure {
    std::string Message;
    int Line;
    int Column;
};

/// Tokens of the lines; the views in the tokens point into `lines`, which must outlive
/// them. Raises TCompileFailure for a character no token starts with, an unterminated
/// string or a malformed number.
std::vector<TToken> Tokenize(const std::vector<std::string>& lines);

/// The text a tkString token stands for: without its quotes, "" undoubled.
std::string StringLiteralValue(const TToken& token);

/// How a token kind is named in messages: "THEN", "end of line", ")".
std::string_view TokenKindName(TTokenKind kind);
/// How a token is named in messages: its text, or the kind's name.
std::string TokenDescription(const TToken& token);

}  // namespace quenlox::script
