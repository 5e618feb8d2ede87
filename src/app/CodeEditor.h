#pragma once
// A plain-text code editor: fixed-pitch font, tab width 4, no word wrap, an optional
// line-number gutter and an optional right-margin line. The formula editor and the four
// read-only generated-code editors are built on it.

#include <QPlainTextEdit>
#include <functional>
#include <string>

#include "codegen/GeneratedText.h"

namespace quenlox::app {

class TRuleHighlighter;

struct TCodeEditorOptions {
    bool lineNumbers = false;
    int rightMarginColumn = 0;  ///< 0: no margin line
};

class TCodeEditor : public QPlainTextEdit {
    Q_OBJECT
  public:
    TCodeEditor(TCodeEditorOptions options, QWidget* parent);

    /// The editor's lines; an empty editor has none.
    QStringList Lines() const;
    /// Replaces the text with `lines`, one block each.
    void SetLines(const QStringList& lines);
    /// Replaces the text; with a highlighter that colours when shown (SetColouringWhenShown)
    /// only the lines that come on screen are coloured, as they come. A long text for an
    /// editor that is not shown (a tab in the background) is set when the editor is
    /// shown; until then the editor keeps its previous text.
    void ShowText(const QString& text);
    /// The same for the text `make` makes, of about `length` characters: a long one for an
    /// editor that is not shown is made when the editor is shown.
    void ShowText(qsizetype length, std::function<QString()> make);
    /// `highlighter` (of this editor's document) colours the lines ShowText sets as they are
    /// painted. Null: everything is coloured at once.
    void SetColouringWhenShown(TRuleHighlighter* highlighter) { FHighlighter = highlighter; }

    int GutterWidth() const;
    /// Paints the line numbers of the visible blocks into the gutter.
    void PaintGutter(QPaintEvent* event);

  protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

  private:
    void UpdateGutterWidth();
    void ColourVisibleBlocks();
    void SetTextNow(const QString& text);
    void UpdateGutter(const QRect& rect, int dy);

    TCodeEditorOptions FOptions;
    QWidget* FGutter = nullptr;
    TRuleHighlighter* FHighlighter = nullptr;
    /// Makes the text to set when the editor is shown; empty when none waits.
    std::function<QString()> FPendingText;
};

enum class TGeneratedLanguage { C, Assembler };
/// The read-only editor of one generated text: C or assembler colouring, no gutter; Tab
/// moves the focus on.
TCodeEditor* NewGeneratedCodeEditor(TGeneratedLanguage language, QWidget* parent);
/// The text as the editor shows it: the UTF-8 bytes decoded, CR LF and lone CR and LF
/// become line breaks, the line end after the last line adds no empty line. Made in one
/// pass over the bytes (a generated text's table block written straight into it).
QString GeneratedTextForEditor(const std::string& fileBytes);
QString GeneratedTextForEditor(const quenlox::TGeneratedText& text);

}  // namespace quenlox::app
