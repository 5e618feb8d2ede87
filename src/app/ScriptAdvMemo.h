#pragma once
// The formula editor: a code editor with line numbers, BASIC colouring, undo, a right
// margin and a completion list (Ctrl+Space) of the library's functions, the formula's
// variables and the keywords; typing "(" after a function shows its parameter hint.

#include "CodeEditor.h"

class QCompleter;

namespace quenlox::app {

class TScriptAdvMemo : public TCodeEditor {
    Q_OBJECT
  public:
    explicit TScriptAdvMemo(QWidget* parent);

    QCompleter* Completer() const { return FCompleter; }
    /// The parameter hint of a library function ("" for other words).
    static QString ParameterHint(const QString& routine);
    /// Opens the completion list for the word before the caret.
    void ShowCompletion();
    /// Marks the line (from 1) an error names, until the text changes.
    void MarkErrorLine(int line);
    /// The line the error mark is on (from 1); 0 without a mark.
    int MarkedErrorLine() const;

  protected:
    void keyPressEvent(QKeyEvent* event) override;

  private:
    QString WordBeforeCaret() const;
    void InsertCompletion(const QString& word);
    void ShowParameterHint(const QString& routine);

    QCompleter* FCompleter = nullptr;
};

}  // namespace quenlox::app
