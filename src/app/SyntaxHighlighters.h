#pragma once
// Syntax colouring of the editors: the BASIC styler of the formula editor and the
// C-family styler of the four generated-code editors.

#include <QList>
#include <QRegularExpression>
#include <QSyntaxHighlighter>
#include <QTextCharFormat>

class QTextDocument;

namespace quenlox::app {

/// A highlighter that colours every match of its rules, in the order added; later rules
/// win where matches overlap.
class TRuleHighlighter : public QSyntaxHighlighter {
  public:
    using QSyntaxHighlighter::QSyntaxHighlighter;

  protected:
    struct TRule {
        QRegularExpression pattern;
        QTextCharFormat format;
    };
    void ApplyRules(const QString& text);

    QList<TRule> FRules;
    QTextCharFormat FComment;
};

/// Keywords bold navy, numbers fuchsia, strings blue, comments (' and REM) italic green,
/// the formula's reserved variables bold maroon. Case-insensitive like the language.
class TBasicHighlighter : public TRuleHighlighter {
    Q_OBJECT
  public:
    explicit TBasicHighlighter(QTextDocument* document);

  protected:
    void highlightBlock(const QString& text) override;

  private:
    QRegularExpression FCommentStart;
};

/// "//" and "/* */" comments italic navy, numbers bold fuchsia, keywords and braces bold,
/// strings and preprocessor lines in colours of their own.
class TCFamilyHighlighter : public TRuleHighlighter {
    Q_OBJECT
  public:
    explicit TCFamilyHighlighter(QTextDocument* document);

  protected:
    void highlightBlock(const QString& text) override;

  private:
    void HighlightBlockComments(const QString& text);
};

/// Assembler: ";" comments to the end of the line (nothing inside is coloured), directives
/// (DB, DW, EQU, PUBLIC, ORG, ...) bold, labels ("name:") maroon, numbers (decimal, 0x..,
/// $.., ..h) fuchsia, strings blue.
class TAssemblerHighlighter : public TRuleHighlighter {
    Q_OBJECT
  public:
    explicit TAssemblerHighlighter(QTextDocument* document);

  protected:
    void highlightBlock(const QString& text) override;
};

}  // namespace quenlox::app
