/*
 * Adds completion, parameter hints and an error mark to the code editor, with the formula
 * library's word lists as their source. Keys come in through keyPressEvent, which handles focus
 * moves first, then an open completion list, then Ctrl+Space, and hands the rest to the base
 * editor. The completer's prefix links opening the list to inserting a word: it is set from the
 * text before the caret and later tells how many characters to replace.
 */
#include "ScriptAdvMemo.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QKeyEvent>
#include <QScrollBar>
#include <QStringListModel>
#include <QTextBlock>
#include <QToolTip>

#include "CoreText.h"
#include "SyntaxHighlighters.h"
#include "formula/FormulaEvaluator.h"

namespace quenlox::app {

namespace {

constexpr int kRightMarginColumn = 80;
const QColor kErrorLineColour(255, 210, 210);

/// The library's functions, the variables a formula is given and the keywords, in the
/// order of a case-insensitive sort.
QStringList CompletionWords() {
    const TFormulaWords& core = FormulaWords();
    QStringList words;
    for (const TFormulaFunction& function : core.Functions)
        words.append(FromCoreText(function.Name));
    for (const std::string& variable : core.Variables) words.append(FromCoreText(variable));
    for (const std::string& keyword : core.Keywords) words.append(FromCoreText(keyword));
    // The completer is told that its model is sorted without regard to case and searches it on
    // that basis, so this order must match setModelSorting in the constructor.
    words.sort(Qt::CaseInsensitive);
    return words;
}

}  // namespace

TScriptAdvMemo::TScriptAdvMemo(QWidget* parent)
    : TCodeEditor(TCodeEditorOptions{true, kRightMarginColumn}, parent) {
    new TBasicHighlighter(document());
    FCompleter = new QCompleter(new QStringListModel(CompletionWords(), this), this);
    FCompleter->setWidget(this);
    FCompleter->setCompletionMode(QCompleter::PopupCompletion);
    FCompleter->setCaseSensitivity(Qt::CaseInsensitive);
    FCompleter->setModelSorting(QCompleter::CaseInsensitivelySortedModel);
    connect(FCompleter, qOverload<const QString&>(&QCompleter::activated), this,
            &TScriptAdvMemo::InsertCompletion);
    // An edit can move or cure the line at fault, so the mark goes with the first change of the
    // text.
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        if (!extraSelections().isEmpty())
            setExtraSelections({});
    });
}

void TScriptAdvMemo::MarkErrorLine(int line) {
    const QTextBlock block = document()->findBlockByNumber(line - 1);
    if (!block.isValid())
        return;
    QTextEdit::ExtraSelection mark;
    mark.format.setBackground(kErrorLineColour);
    mark.format.setProperty(QTextFormat::FullWidthSelection, true);
    // The cursor follows its block, and MarkedErrorLine reads the line number back from it.
    mark.cursor = QTextCursor(block);
    setExtraSelections({mark});
}

int TScriptAdvMemo::MarkedErrorLine() const {
    const QList<QTextEdit::ExtraSelection> marks = extraSelections();
    return marks.isEmpty() ? 0 : marks.first().cursor.blockNumber() + 1;
}

QString TScriptAdvMemo::ParameterHint(const QString& routine) {
    for (const TFormulaFunction& function : FormulaWords().Functions)
        if (FromCoreText(function.Name).compare(routine, Qt::CaseInsensitive) == 0)
            return FromCoreText(function.Hint);
    return {};
}

// Walks back from the caret over letters, digits and underscores. With "2*ab_1" and the caret at
// the end it stops behind the "*" and gives "ab_1"; directly behind a bracket or a space it gives
// an empty string.
QString TScriptAdvMemo::WordBeforeCaret() const {
    QTextCursor cursor = textCursor();
    const QString line = cursor.block().text().left(cursor.positionInBlock());
    qsizetype start = line.size();
    while (start > 0 && (line.at(start - 1).isLetterOrNumber() || line.at(start - 1) == u'_'))
        --start;
    return line.mid(start);
}

void TScriptAdvMemo::ShowCompletion() {
    // The prefix comes first, as the popup's width below is measured on the list it has filtered.
    // An empty prefix offers the whole list.
    FCompleter->setCompletionPrefix(WordBeforeCaret());
    // The caret's rectangle is in viewport coordinates; the list is placed in the editor's.
    QRect rect = cursorRect().translated(viewport()->pos());
    rect.setWidth(FCompleter->popup()->sizeHintForColumn(0) +
                  FCompleter->popup()->verticalScrollBar()->sizeHint().width());
    FCompleter->complete(rect);
    FCompleter->popup()->setCurrentIndex(FCompleter->completionModel()->index(0, 0));
}

// Selects the prefix to the left of the caret and overwrites it, so the word takes the spelling of
// the list whatever case was typed.
void TScriptAdvMemo::InsertCompletion(const QString& word) {
    QTextCursor cursor = textCursor();
    cursor.movePosition(QTextCursor::Left, QTextCursor::KeepAnchor,
                        static_cast<int>(FCompleter->completionPrefix().size()));
    cursor.insertText(word);
    setTextCursor(cursor);
}

void TScriptAdvMemo::ShowParameterHint(const QString& routine) {
    const QString hint = ParameterHint(routine);
    if (hint.isEmpty())
        return;
    QToolTip::showText(viewport()->mapToGlobal(cursorRect().bottomLeft()), hint, this);
}

void TScriptAdvMemo::keyPressEvent(QKeyEvent* event) {
    // Tab indents the formula; Ctrl+Tab (Ctrl+Shift+Tab) moves the focus on (back), so the
    // editor never traps the keyboard.
    const bool tab = event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab;
    if (tab && (event->modifiers() & Qt::ControlModifier)) {
        // Shift+Tab usually arrives as Key_Backtab, but may also come as Key_Tab with the Shift
        // modifier; both mean back.
        const bool back =
            event->key() == Qt::Key_Backtab || (event->modifiers() & Qt::ShiftModifier);
        QWidget::focusNextPrevChild(!back);  // the editor refuses while Tab indents
        return;
    }
    if (FCompleter->popup()->isVisible()) {
        switch (event->key()) {
            case Qt::Key_Enter:
            case Qt::Key_Return:
            case Qt::Key_Escape:
            case Qt::Key_Tab:
                event->ignore();  // the popup takes them
                return;
            default:
                break;
        }
    }
    if (event->key() == Qt::Key_Space && (event->modifiers() & Qt::ControlModifier)) {
        ShowCompletion();
        return;
    }
    // The word must be read before the base class inserts the "(": afterwards the caret stands
    // behind the bracket and the word before it is empty.
    const QString routine = WordBeforeCaret();
    TCodeEditor::keyPressEvent(event);
    if (event->text() == QStringLiteral("("))
        ShowParameterHint(routine);
}

}  // namespace quenlox::app
