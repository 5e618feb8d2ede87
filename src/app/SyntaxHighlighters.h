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
///
/// While deferring (a large text being set), a block gets only the state the next block
/// needs and stays uncoloured; ColourBlock colours such a block when it is shown, so a
/// text of many thousand lines costs the colouring of the lines on screen only.
class TRuleHighlighter : public QSyntaxHighlighter {
  public:
    using QSyntaxHighlighter::QSyntaxHighlighter;

    void SetDeferring(bool deferring) { FDeferring = deferring; }
    /// Colours `block` if it was passed over while deferring; nothing otherwise.
    void ColourBlock(const QTextBlock& block);
    static bool IsColoured(const QTextBlock& block);

  protected:
    struct TRule {
        QRegularExpression pattern;
        QTextCharFormat format;
    };
    void highlightBlock(const QString& text) final;
    /// The colours of one block (and its state).
    virtual void Colour(const QString& text) = 0;
    /// The state of a block that is not coloured yet; none by default.
    virtual void StateOnly(const QString& text) { Q_UNUSED(text); }
    void ApplyRules(const QString& text);
    QList<TRule> FRules;
    QTextCharFormat FComment;

  private:
    bool FDeferring = false;
};

/// Keywords bold navy, library functions teal, the variables a formula is given and its
/// result bold maroon (all three lists the core's), numbers fuchsia, strings blue,
/// comments (' and REM) italic green. Case-insensitive like the language.
class TBasicHighlighter : public TRuleHighlighter {
    Q_OBJECT
  public:
    explicit TBasicHighlighter(QTextDocument* document);

  protected:
    void Colour(const QString& text) override;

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
    void Colour(const QString& text) override;

  private:
    void StateOnly(const QString& text) override;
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
    void Colour(const QString& text) override;
};

}  // namespace quenlox::app
