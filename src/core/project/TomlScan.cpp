/*
 * A single walker goes through the text and reports to a visitor given as a template argument: one
 * visitor counts structural characters, the other tracks the current key. Walk calls Continue with
 * the position before each item, then passes a character to Char or a whole string to String, so a
 * visitor can stop only between items. The entry points build a visitor, run the walk and then
 * read the answer from the visitor. Finding where a number starts needs no walk: it maps one
 * line's characters to byte offsets and steps backwards.
 */
#include "project/TomlScan.h"

#include <vector>

namespace quenlox {

namespace {

// The place itself counts as reached: for 3:5, both 3:5 and 4:1 are reached, 3:4 is not.
// TKeyFinder thus stops before it handles the character at the place.
bool Reached(int line, int column, TTextPosition place) {
    return line != place.Line ? line > place.Line : column >= place.Column;
}

/// Walks a TOML text byte by byte, keeping the line and the column (in characters), and
/// hands the visitor every character outside strings and comments, and every string's
/// content, until the visitor asks to stop.
template <typename TVisitor>
class TTomlWalker {
  public:
    TTomlWalker(std::string_view text, TVisitor& visitor) : FText(text), FVisitor(visitor) {}

    void Walk() {
        while (FAt < FText.size() && FVisitor.Continue({FLine, FColumn})) {
            const char c = FText[FAt];
            // The newline that ends the comment is left for the next turn, so the visitor still
            // gets it through Char; TKeyFinder needs it to end a header or a key.
            if (c == '#') {
                while (FAt < FText.size() && FText[FAt] != '\n') Step();
            } else if (c == '"' || c == '\'') {
                FVisitor.String(ReadString(c));
            } else {
                FVisitor.Char(c);
                Step();
            }
        }
    }

  private:
    void Step() {
        // UTF-8 continuation bytes (10xxxxxx) move FAt but not the column, so a two-byte character
        // counts once. Every advance must go through Step, or the position no longer matches FAt.
        const auto byte = static_cast<unsigned char>(FText[FAt++]);
        if (byte == '\n') {
            ++FLine;
            FColumn = 1;
        } else if ((byte & 0xC0) != 0x80) {
            ++FColumn;
        }
    }
    bool At(std::string_view token) const { return FText.substr(FAt).starts_with(token); }

    /// A basic or literal string, single-line or multi-line, from its opening quote;
    /// returns its content with escapes left as written.
    std::string ReadString(char quote) {
        const std::string triple(3, quote);
        const bool multiLine = At(triple);
        for (std::size_t i = 0; i < (multiLine ? 3u : 1u); ++i) Step();
        std::string content;
        while (FAt < FText.size()) {
            const char c = FText[FAt];
            if (multiLine ? At(triple) : c == quote) {
                for (std::size_t i = 0; i < (multiLine ? 3u : 1u); ++i) Step();
                // Up to two quotes beside the closing ones belong to the content.
                for (int extra = 0;
                     multiLine && extra < 2 && FAt < FText.size() && FText[FAt] == quote; ++extra)
                    Step();
                break;
            }
            // The newline is not consumed, so Walk passes it to Char and an unclosed quote affects
            // only its own line.
            if (!multiLine && c == '\n')
                break;  // unterminated: the parser reports it
            // The backslash and the character after it are taken together, so an escaped quote
            // does not close the string. Literal strings have no escapes. The size check keeps the
            // read after the step inside the text.
            if (quote == '"' && c == '\\' && FAt + 1 < FText.size()) {
                content += c;
                Step();
            }
            content += FText[FAt];
            Step();
        }
        return content;
    }

    std::string_view FText;
    TVisitor& FVisitor;
    std::size_t FAt = 0;
    int FLine = 1;
    int FColumn = 1;
};

/// Counts the characters that each stand for at most one value.
class TValueCounter {
  public:
    explicit TValueCounter(std::size_t limit) : FLimit(limit) {}
    bool Continue(TTextPosition place) {
        // Walk calls Continue right before Char, so this is the position of the character Char
        // receives.
        FPlace = place;
        return !FPassed;
    }
    void Char(char c) {
        // With a limit of 2, "a = [1, 2]" passes at the comma, the third counted character, in
        // column 7. The point of 1.5 counts too, which can only raise the total.
        if (c == '=' || c == ',' || c == '[' || c == '{' || c == '.')
            FPassed = ++FCount > FLimit;
        if (FPassed)
            FPassedAt = FPlace;
    }
    void String(const std::string&) {}
    std::optional<TTextPosition> PassedAt() const {
        return FPassed ? std::optional<TTextPosition>(FPassedAt) : std::nullopt;
    }

  private:
    std::size_t FLimit;
    std::size_t FCount = 0;
    bool FPassed = false;
    TTextPosition FPlace;
    TTextPosition FPassedAt;
};

/// Follows table headers, keys, inline tables and arrays up to a place.
class TKeyFinder {
  public:
    explicit TKeyFinder(TTextPosition place) : FPlace(place) {}
    bool Continue(TTextPosition at) const { return !Reached(at.Line, at.Column, FPlace); }

    void Char(char c) {
        // A push_back on FFrames may invalidate this reference, so the cases that push must not
        // use it afterwards.
        TFrame& frame = FFrames.back();
        if (c == ' ' || c == '\t' || c == '\r')
            return;
        if (c == '\n') {
            FInHeader = FAfterHeader = false;
            // Only the top level starts a new key at a newline; an array that spans lines keeps
            // its frame and so its key.
            if (frame.Kind == '\0')
                frame = {'\0', {}, true};
            FKey.clear();
            return;
        }
        // This also drops the second "]" of an array-of-tables header.
        if (FAfterHeader)
            return;
        if (FInHeader) {
            if (c == ']') {
                FInHeader = false;
                FAfterHeader = true;
            } else if (c != '[') {
                FHeader += c;
            }
            return;
        }
        switch (c) {
            case '[':
                // At the top level, "[" opens a header only where a key could start; after "=" it
                // opens an array.
                if (frame.Kind == '\0' && frame.ExpectingKey && FKey.empty()) {
                    FInHeader = true;
                    FHeader.clear();
                } else {
                    FFrames.push_back({'[', {}, false});
                }
                return;
            case ']':
            case '}':
                // The top-level frame is never popped, so back() stays valid when brackets do not
                // balance.
                if (FFrames.size() > 1)
                    FFrames.pop_back();
                return;
            case '{':
                FFrames.push_back({'{', {}, true});
                FKey.clear();
                return;
            case '=':
                if (frame.ExpectingKey) {
                    frame.Key = FKey;
                    // Until the frame is reset, the characters of the value are no longer
                    // collected as a key.
                    frame.ExpectingKey = false;
                    FKey.clear();
                }
                return;
            case ',':
                // A comma in an array only separates elements, while in an inline table it drops
                // the finished key and awaits the next.
                if (frame.Kind == '{') {
                    frame = {'{', {}, true};
                    FKey.clear();
                }
                return;
            default:
                if (frame.ExpectingKey)
                    FKey += c;
        }
    }
    void String(const std::string& content) {
        if (FInHeader)
            FHeader += content;
        else if (FFrames.back().ExpectingKey)
            FKey += content;
    }

    std::string Key() const {
        // For "[a]" followed by "b = {c = [1, 2]}", a place at the 2 gives "a.b.c"; the array's
        // frame has no key and is skipped.
        std::string key = FHeader;
        for (const TFrame& frame : FFrames)
            if (!frame.Key.empty())
                key += (key.empty() ? "" : ".") + frame.Key;
        return key;
    }

  private:
    /// The top level ('\0'), an inline table ('{') or an array ('[').
    struct TFrame {
        char Kind;
        std::string Key;
        bool ExpectingKey;
    };

    TTextPosition FPlace;
    std::string FHeader;
    std::vector<TFrame> FFrames{{'\0', {}, true}};
    std::string FKey;
    bool FInHeader = false;
    bool FAfterHeader = false;
};

bool IsNumberCharacter(char c) {
    // The hex letters also cover the exponent's "e" and the "b" of 0b.
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F') || c == '_' ||
           c == '+' || c == '-' || c == '.' || c == 'x' || c == 'X' || c == 'o' || c == 'O';
}

}  // namespace

std::optional<TTextPosition> TomlValueLimitPassed(std::string_view text, std::size_t limit) {
    TValueCounter counter(limit);
    TTomlWalker<TValueCounter>(text, counter).Walk();
    return counter.PassedAt();
}

std::string TomlKeyAt(std::string_view text, TTextPosition place) {
    TKeyFinder finder(place);
    TTomlWalker<TKeyFinder>(text, finder).Walk();
    return finder.Key();
}

TTextPosition TomlNumberStart(std::string_view text, TTextPosition place) {
    // The line's start, then the byte at the place's column.
    std::size_t at = 0;
    for (int line = 1; line < place.Line && at < text.size(); ++at)
        if (text[at] == '\n')
            ++line;
    const std::size_t lineStart = at;
    std::vector<std::size_t> columns;  // byte offset of each character of the line
    for (; at < text.size() && text[at] != '\n'; ++at)
        if ((static_cast<unsigned char>(text[at]) & 0xC0) != 0x80)
            columns.push_back(at);
    // The end of the line gets an entry as well, so a place just past the last character is
    // accepted.
    columns.push_back(at);
    if (place.Column < 1 || static_cast<std::size_t>(place.Column) > columns.size())
        return place;
    std::size_t column = static_cast<std::size_t>(place.Column) - 1;
    while (column > 0 && columns[column - 1] >= lineStart &&
           IsNumberCharacter(text[columns[column - 1]]))
        --column;
    // In "bits = 12", place column 10 steps back over "2" and "1", stops at the space and gives
    // column 8.
    return {place.Line, static_cast<int>(column) + 1};
}

}  // namespace quenlox
