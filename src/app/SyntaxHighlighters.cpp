/*
 * Turns lists of regular expressions into text colours for three source editors, one text block at
 * a time. Qt enters through highlightBlock, which either colours a block in full and marks it with
 * user data or, while deferring, clears the mark and lets the styler record a state alone.
 * ColourBlock later sends an unmarked block back along the same path, so deferring has to be off
 * by then. Each constructor fills FRules once, and each Colour runs those rules before it sets
 * FComment's format over a comment.
 */
#include "SyntaxHighlighters.h"

#include <QColor>
#include <QFont>
#include <QStringList>
#include <QTextBlock>
#include <QTextBlockUserData>

#include "CoreText.h"
#include "formula/FormulaEvaluator.h"

namespace quenlox::app {

namespace {

// Block states of the C-family styler.
constexpr int kOutsideComment = 0;
// Qt reports a previous state of -1 for the first block of a document. That differs from this
// value, so the first line counts as outside a comment.
constexpr int kInsideComment = 1;

QTextCharFormat Format(const QColor& colour, bool bold = false, bool italic = false) {
    QTextCharFormat format;
    format.setForeground(colour);
    // Without bold the weight stays unset, and the editor's own font weight shows through.
    if (bold)
        format.setFontWeight(QFont::Bold);
    format.setFontItalic(italic);
    return format;
}

QRegularExpression WordList(const QStringList& words, bool caseInsensitive) {
    // The group puts both word boundaries around the whole alternation: "if" and "int" give
    // \b(?:if|int)\b, which leaves "integer" alone. The words go in unescaped, so they must hold
    // no characters special to a regular expression.
    const QString pattern = QStringLiteral("\\b(?:%1)\\b").arg(words.join(u'|'));
    return QRegularExpression(pattern, caseInsensitive ? QRegularExpression::CaseInsensitiveOption
                                                       : QRegularExpression::NoPatternOption);
}

/// The words of a list of the core's, as Qt strings.
QStringList Words(const std::vector<std::string>& words) {
    QStringList list;
    for (const std::string& word : words) list.append(FromCoreText(word));
    return list;
}

QStringList FunctionNames() {
    QStringList names;
    for (const TFormulaFunction& function : FormulaWords().Functions)
        names.append(FromCoreText(function.Name));
    return names;
}

// The order is free: at "double" the alternative "do" fails on WordList's closing word boundary,
// and the engine goes on to "double".
const QStringList kCKeywords = {
    QStringLiteral("auto"),     QStringLiteral("break"),    QStringLiteral("case"),
    QStringLiteral("char"),     QStringLiteral("const"),    QStringLiteral("continue"),
    QStringLiteral("default"),  QStringLiteral("do"),       QStringLiteral("double"),
    QStringLiteral("else"),     QStringLiteral("enum"),     QStringLiteral("extern"),
    QStringLiteral("float"),    QStringLiteral("for"),      QStringLiteral("goto"),
    QStringLiteral("if"),       QStringLiteral("int"),      QStringLiteral("long"),
    QStringLiteral("register"), QStringLiteral("return"),   QStringLiteral("short"),
    QStringLiteral("signed"),   QStringLiteral("sizeof"),   QStringLiteral("static"),
    QStringLiteral("struct"),   QStringLiteral("switch"),   QStringLiteral("typedef"),
    QStringLiteral("union"),    QStringLiteral("unsigned"), QStringLiteral("void"),
    QStringLiteral("volatile"), QStringLiteral("while")};

/// The mark of a block that has its colours.
class TColoured : public QTextBlockUserData {};

}  // namespace

// Qt goes on to the next block when the state left here differs from the block's former one. A
// change that opens a comment therefore travels down the text by itself.
void TRuleHighlighter::highlightBlock(const QString& text) {
    if (FDeferring) {
        // A block coloured before would otherwise keep its mark, and ColourBlock would pass it
        // over although its colours are gone.
        setCurrentBlockUserData(nullptr);
        StateOnly(text);
        return;
    }
    Colour(text);
    // The document owns the mark and deletes it with the block; a block coloured again keeps the
    // one it has.
    if (currentBlockUserData() == nullptr)
        setCurrentBlockUserData(new TColoured);
}

bool TRuleHighlighter::IsColoured(const QTextBlock& block) {
    // Any user data counts as the mark, so data of another kind attached to a block would make it
    // look coloured.
    return block.userData() != nullptr;
}

void TRuleHighlighter::ColourBlock(const QTextBlock& block) {
    if (block.isValid() && !IsColoured(block))
        rehighlightBlock(block);
}

void TRuleHighlighter::ApplyRules(const QString& text) {
    for (const TRule& rule : FRules) {
        // setFormat replaces a format and does not merge it. In BASIC the 5 of "gain 5" first
        // turns fuchsia, then takes the blue of the string rule.
        for (auto match = rule.pattern.globalMatch(text); match.hasNext();) {
            const auto found = match.next();
            setFormat(static_cast<int>(found.capturedStart()),
                      static_cast<int>(found.capturedLength()), rule.format);
        }
    }
}

TBasicHighlighter::TBasicHighlighter(QTextDocument* document) : TRuleHighlighter(document) {
    // The order of the rules is their precedence. A name found in two of the core's lists takes
    // the later format, and strings come last so that words and numbers between quotes turn blue.
    const TFormulaWords& words = FormulaWords();
    FRules.append({WordList(Words(words.Keywords), true), Format(QColor(0, 0, 128), true)});
    FRules.append({WordList(FunctionNames(), true), Format(QColor(0, 128, 128))});
    FRules.append({WordList(Words(words.Variables), true), Format(QColor(128, 0, 0), true)});
    // The hexadecimal form is tried first; the decimal one would take only the "0" of 0x1F.
    FRules.append({QRegularExpression(
                       QStringLiteral("\\b(?:0x[0-9A-Fa-f]+|\\d+(?:\\.\\d*)?(?:[eE][-+]?\\d+)?)")),
                   Format(QColor(255, 0, 255))});
    // The closing quote is optional, so a string still being typed is blue to the end of the line,
    // in step with inString in Colour.
    FRules.append({QRegularExpression(QStringLiteral("\"[^\"]*\"?")), Format(QColor(0, 0, 255))});
    FComment = Format(QColor(0, 128, 0), false, true);
    FCommentStart = QRegularExpression(QStringLiteral("'|\\bREM\\b"),
                                       QRegularExpression::CaseInsensitiveOption);
}

void TBasicHighlighter::Colour(const QString& text) {
    ApplyRules(text);
    // A comment mark inside a string does not start a comment.
    bool inString = false;
    // In A = "it's" ' note the quote at 4 sets inString, which hides the apostrophe at 7. The
    // quote at 9 clears it, and the apostrophe at 11 starts a comment over the last 6 of 17
    // characters.
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) == u'"')
            inString = !inString;
        if (inString)
            continue;
        // Anchoring tests position i alone, while \b still sees the character before it: the REM
        // that ends THEOREM starts no comment.
        const auto match = FCommentStart.match(text, i, QRegularExpression::NormalMatch,
                                               QRegularExpression::AnchorAtOffsetMatchOption);
        if (match.hasMatch()) {
            setFormat(static_cast<int>(i), static_cast<int>(text.size() - i), FComment);
            return;
        }
    }
}

TAssemblerHighlighter::TAssemblerHighlighter(QTextDocument* document) : TRuleHighlighter(document) {
    FRules.append(
        {QRegularExpression(QStringLiteral("\\b(?:DB|DW|DD|DS|EQU|ORG|PUBLIC|EXTERN|EXTRN|SECTION|"
                                           "SEGMENT|ENDS|END|CSEG|DSEG|ALIGN|INCLUDE|GLOBAL)\\b"),
                            QRegularExpression::CaseInsensitiveOption),
         Format(QColor(0, 0, 128), true)});
    // Matches at the start of the line only, indentation and colon included. Coming after the
    // directives, it turns "END:" maroon.
    FRules.append({QRegularExpression(QStringLiteral("^\\s*[A-Za-z_.$][\\w.$]*:")),
                   Format(QColor(128, 0, 0), true)});
    // A hexadecimal number with a closing h must begin with a digit, which keeps names such as
    // FACh out. The lookbehind takes a minus as a sign only after something other than a word
    // character or "$": "-5" is coloured whole in "DB -5", but only the 5 in "R1-5".
    FRules.append({QRegularExpression(QStringLiteral(
                       "(?:\\b0[xX][0-9A-Fa-f]+\\b|\\$[0-9A-Fa-f]+\\b|\\b[0-9][0-9A-Fa-f]*[hH]\\b|"
                       "(?<![\\w$])-?\\d+\\b)")),
                   Format(QColor(255, 0, 255))});
    FRules.append(
        {QRegularExpression(QStringLiteral("'[^']*'|\"[^\"]*\"")), Format(QColor(0, 0, 255))});
    FComment = Format(QColor(0, 128, 0), false, true);
}

void TAssemblerHighlighter::Colour(const QString& text) {
    // A ";" outside a string starts the comment; the comment's own text is not coloured.
    qsizetype comment = -1;
    // Holds the quote that opened the string and is null outside one. Only the same character
    // closes it, so the apostrophe in "it's; ok" does not end the string and the ";" starts no
    // comment.
    QChar quote;
    for (qsizetype i = 0; i < text.size() && comment < 0; ++i) {
        const QChar c = text.at(i);
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == u'\'' || c == u'"') {
            quote = c;
        } else if (c == u';') {
            comment = i;
        }
    }
    // Cutting at the end keeps the positions before the comment unchanged, so matches in the
    // shortened text fit the block as they are.
    const QString code = comment < 0 ? text : text.left(comment);
    ApplyRules(code);
    if (comment >= 0)
        setFormat(static_cast<int>(comment), static_cast<int>(text.size() - comment), FComment);
}

TCFamilyHighlighter::TCFamilyHighlighter(QTextDocument* document) : TRuleHighlighter(document) {
    FRules.append({WordList(kCKeywords, false), Format(QColor(0, 0, 0), true)});
    FRules.append({QRegularExpression(QStringLiteral("[{}]")), Format(QColor(0, 0, 0), true)});
    FRules.append(
        {QRegularExpression(QStringLiteral("\\b(?:0[xX][0-9A-Fa-f]+|\\d+(?:\\.\\d*)?)[uUlL]*\\b")),
         Format(QColor(255, 0, 255), true)});
    // Colours "#" and the directive's word, with blanks allowed around the "#"; the rest of the
    // line is left to the other rules.
    FRules.append(
        {QRegularExpression(QStringLiteral("^\\s*#\\s*\\w+")), Format(QColor(0, 128, 0))});
    // A backslash is consumed together with the character after it, so the middle quote of "a\"b"
    // does not end the string.
    FRules.append({QRegularExpression(QStringLiteral("\"(?:[^\"\\\\]|\\\\.)*\"")),
                   Format(QColor(0, 0, 255))});
    FRules.append(
        {QRegularExpression(QStringLiteral("//.*$")), Format(QColor(0, 0, 128), false, true)});
    FComment = Format(QColor(0, 0, 128), false, true);
}

void TCFamilyHighlighter::Colour(const QString& text) {
    ApplyRules(text);
    HighlightBlockComments(text);
}

void TCFamilyHighlighter::StateOnly(const QString& text) {
    // The comments' colours come with their state; the rest waits.
    HighlightBlockComments(text);
}

void TCFamilyHighlighter::HighlightBlockComments(const QString& text) {
    // Set first, so that a block which was inside a comment on an earlier pass does not keep that
    // state once the comment is gone.
    setCurrentBlockState(kOutsideComment);
    bool continued = previousBlockState() == kInsideComment;
    qsizetype start = continued ? 0 : text.indexOf(QStringLiteral("/*"));
    while (start >= 0) {
        // A comment carried over from the line before may close at once; an opened one
        // needs its "*/" after the "/*".
        const qsizetype end = text.indexOf(QStringLiteral("*/"), continued ? 0 : start + 2);
        continued = false;
        if (end < 0) {
            setCurrentBlockState(kInsideComment);
            setFormat(static_cast<int>(start), static_cast<int>(text.size() - start), FComment);
            return;
        }
        setFormat(static_cast<int>(start), static_cast<int>(end + 2 - start), FComment);
        start = text.indexOf(QStringLiteral("/*"), end + 2);
    }
}

}  // namespace quenlox::app
