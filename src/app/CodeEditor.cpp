/*
 * A plain-text editor with an optional line-number gutter and margin line, built to put off the
 * cost of long texts. ShowText keeps a long text for a hidden editor as a function, which
 * showEvent calls later. SetTextNow puts a text in while the highlighter defers its work, and each
 * paint then colours just the blocks in view. EditorTextOf prepares generated bytes for such an
 * editor: UTF-8 decoded, with every line end as a line feed.
 */
#include "CodeEditor.h"

#include <QFontDatabase>
#include <QPainter>
#include <QStringDecoder>
#include <QTextBlock>
#include <cstring>
#include <utility>

#include "CoreText.h"
#include "SyntaxHighlighters.h"

namespace quenlox::app {

namespace {

constexpr int kTabWidthInSpaces = 4;
constexpr int kGutterPadding = 6;
/// Setting a text this long costs tens of milliseconds: a hidden editor waits to be shown.
constexpr qsizetype kLongTextCharacters = 64 * 1024;

// Only a surface beside the viewport: the editor does the painting, because the block geometry it
// needs is protected in QPlainTextEdit.
class TGutter : public QWidget {
  public:
    explicit TGutter(TCodeEditor* editor) : QWidget(editor), FEditor(editor) {}
    QSize sizeHint() const override { return {FEditor->GutterWidth(), 0}; }

  protected:
    void paintEvent(QPaintEvent* event) override { FEditor->PaintGutter(event); }

  private:
    TCodeEditor* FEditor;
};

}  // namespace

TCodeEditor::TCodeEditor(TCodeEditorOptions options, QWidget* parent)
    : QPlainTextEdit(parent), FOptions(options) {
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setStyleHint(QFont::TypeWriter);
    setFont(font);
    // Measured after setFont, since the width of a space depends on the font.
    setTabStopDistance(kTabWidthInSpaces * fontMetrics().horizontalAdvance(u' '));
    setLineWrapMode(QPlainTextEdit::NoWrap);
    setWordWrapMode(QTextOption::NoWrap);
    if (FOptions.lineNumbers) {
        FGutter = new TGutter(this);
        connect(this, &QPlainTextEdit::blockCountChanged, this, &TCodeEditor::UpdateGutterWidth);
        connect(this, &QPlainTextEdit::updateRequest, this, &TCodeEditor::UpdateGutter);
        UpdateGutterWidth();
    }
}

QStringList TCodeEditor::Lines() const {
    const QString text = toPlainText();
    // Splitting an empty text would give one empty line; here it gives no lines. A list of one
    // empty string passed to SetLines therefore comes back empty.
    if (text.isEmpty())
        return {};
    return text.split(u'\n');
}

void TCodeEditor::SetLines(const QStringList& lines) {
    setPlainText(lines.join(u'\n'));
}

int TCodeEditor::GutterWidth() const {
    if (FGutter == nullptr)
        return 0;
    const int digits = static_cast<int>(QString::number(qMax(1, blockCount())).size());
    return 2 * kGutterPadding + fontMetrics().horizontalAdvance(u'9') * qMax(2, digits);
}

void TCodeEditor::UpdateGutterWidth() {
    setViewportMargins(GutterWidth(), 0, 0, 0);
}

void TCodeEditor::UpdateGutter(const QRect& rect, int dy) {
    if (dy != 0)
        FGutter->scroll(0, dy);
    else
        FGutter->update(0, rect.y(), FGutter->width(), rect.height());
    // A request for the whole viewport can follow a change of font, which changes the width of the
    // digits.
    if (rect.contains(viewport()->rect()))
        UpdateGutterWidth();
}

void TCodeEditor::resizeEvent(QResizeEvent* event) {
    QPlainTextEdit::resizeEvent(event);
    if (FGutter == nullptr)
        return;
    const QRect area = contentsRect();
    // The gutter lies in the strip that setViewportMargins keeps free to the left of the text, so
    // both must use GutterWidth.
    FGutter->setGeometry(QRect(area.left(), area.top(), GutterWidth(), area.height()));
}

void TCodeEditor::PaintGutter(QPaintEvent* event) {
    QPainter painter(FGutter);
    painter.fillRect(event->rect(), palette().color(QPalette::Window));
    painter.setPen(palette().color(QPalette::PlaceholderText));
    QTextBlock block = firstVisibleBlock();
    int top = qRound(blockBoundingGeometry(block).translated(contentOffset()).top());
    // Walks down from the first visible block and stops below the area to repaint; blocks above
    // that area only add their height to `top`.
    while (block.isValid() && top <= event->rect().bottom()) {
        const int height = qRound(blockBoundingRect(block).height());
        if (block.isVisible() && top + height >= event->rect().top())
            painter.drawText(0, top, FGutter->width() - kGutterPadding, fontMetrics().height(),
                             Qt::AlignRight, QString::number(block.blockNumber() + 1));
        block = block.next();
        top += height;
    }
}

void TCodeEditor::ShowText(const QString& text) {
    // The text is captured by value, as the function may run long after the caller's string is
    // gone.
    ShowText(text.size(), [text] { return text; });
}

void TCodeEditor::ShowText(qsizetype length, std::function<QString()> make) {
    if (!isVisible() && length > kLongTextCharacters) {
        // Until the editor is shown it still holds its former text, and whatever `make` refers to
        // must stay alive. A second long text simply replaces the one waiting.
        FPendingText = std::move(make);
        return;
    }
    // Drops an older text still waiting, which would otherwise overwrite this one at the next
    // show.
    FPendingText = nullptr;
    SetTextNow(make());
}

void TCodeEditor::SetTextNow(const QString& text) {
    if (FHighlighter == nullptr) {
        setPlainText(text);
        return;
    }
    // The whole text goes in without being coloured; the paint requested afterwards colours what
    // is in view.
    FHighlighter->SetDeferring(true);
    setPlainText(text);
    FHighlighter->SetDeferring(false);
    viewport()->update();
}

void TCodeEditor::showEvent(QShowEvent* event) {
    // The function is taken out before it is called, so showing the editor again does not set the
    // text a second time.
    if (FPendingText)
        SetTextNow(std::exchange(FPendingText, nullptr)());
    QPlainTextEdit::showEvent(event);
}

void TCodeEditor::ColourVisibleBlocks() {
    if (FHighlighter == nullptr)
        return;
    const qreal bottom = viewport()->height();
    QTextBlock block = firstVisibleBlock();
    qreal top = blockBoundingGeometry(block).translated(contentOffset()).top();
    // The work depends on the height of the viewport, not on the length of the text.
    while (block.isValid() && top <= bottom) {
        FHighlighter->ColourBlock(block);
        top += blockBoundingRect(block).height();
        block = block.next();
    }
}

void TCodeEditor::paintEvent(QPaintEvent* event) {
    // Colouring changes the lines' formats, which asks for one more paint with them.
    ColourVisibleBlocks();
    QPlainTextEdit::paintEvent(event);
    if (FOptions.rightMarginColumn <= 0)
        return;
    QPainter painter(viewport());
    painter.setPen(QColor(192, 192, 192));
    // The content offset turns negative as the text scrolls sideways, so the line moves with its
    // column. Unscrolled, with a document margin of 4 and spaces of 7 pixels, column 80 is at 4 +
    // 560 = 564.
    const int x = qRound(contentOffset().x() + document()->documentMargin() +
                         FOptions.rightMarginColumn * fontMetrics().horizontalAdvance(u' '));
    painter.drawLine(x, 0, x, viewport()->height());
}

TCodeEditor* NewGeneratedCodeEditor(TGeneratedLanguage language, QWidget* parent) {
    auto* editor = new TCodeEditor(TCodeEditorOptions{}, parent);
    editor->setReadOnly(true);
    editor->setUndoRedoEnabled(false);
    editor->setTabChangesFocus(true);
    if (language == TGeneratedLanguage::Assembler)
        editor->SetColouringWhenShown(new TAssemblerHighlighter(editor->document()));
    else
        editor->SetColouringWhenShown(new TCFamilyHighlighter(editor->document()));
    return editor;
}

namespace {

/// The editor's text of bytes given in pieces by `write`, at most `bytes` of them: UTF-8
/// decoded straight into the text, runs between carriage returns at a time.
QString EditorTextOf(std::size_t bytes, const std::function<void(const TTextSink&)>& write) {
    // One UTF-16 unit per byte is always enough: sequences of one to three bytes give one unit,
    // those of four give two. `write` must not deliver more than `bytes`, as nothing below checks
    // the room left.
    QString text(static_cast<qsizetype>(bytes), Qt::Uninitialized);
    QChar* out = text.data();
    // As QString::fromUtf8 decodes the whole: a byte-order mark is dropped at the start of
    // the text only, and a run ends no sequence (it ends before a CR).
    QStringDecoder first(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QStringDecoder later(QStringDecoder::Utf8,
                         QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    bool atStart = true;
    // A CR at the end of a piece: an LF may follow at the start of the next.
    bool carriageReturn = false;
    write([&](std::string_view piece) {
        std::size_t at = 0;
        // The pieces "a\r" and "\nb" give "a\nb": the line feed for the CR is written now, and the
        // LF that belongs to it is skipped.
        if (carriageReturn) {
            *out++ = u'\n';
            carriageReturn = false;
            if (!piece.empty() && piece.front() == '\n')
                at = 1;
        }
        while (at < piece.size()) {
            const auto* found =
                static_cast<const char*>(std::memchr(piece.data() + at, '\r', piece.size() - at));
            const std::size_t end =
                found == nullptr ? piece.size() : static_cast<std::size_t>(found - piece.data());
            const QByteArrayView run(piece.data() + at, static_cast<qsizetype>(end - at));
            if (!run.isEmpty()) {
                // The decoders keep no state between runs, so a piece must not end inside a UTF-8
                // sequence.
                out = (atStart ? first : later).appendToBuffer(out, run);
                atStart = false;
            }
            if (found == nullptr)
                break;
            if (end + 1 == piece.size()) {
                carriageReturn = true;
                break;
            }
            *out++ = u'\n';
            // In "a\r\nb\rc" the first CR is followed by LF and both are skipped, the second is
            // skipped alone, giving "a\nb\nc". Reading one byte ahead is within the piece, as a CR
            // at its end was handled above.
            at = end + (piece[end + 1] == '\n' ? 2 : 1);
        }
    });
    if (carriageReturn)
        *out++ = u'\n';
    text.truncate(out - text.constData());
    // The editor would show a final line feed as an empty last line. Just one is removed: "a\n\n"
    // keeps "a\n".
    if (text.endsWith(u'\n'))
        text.chop(1);
    return text;
}

}  // namespace

QString GeneratedTextForEditor(const std::string& fileBytes) {
    return EditorTextOf(fileBytes.size(), [&fileBytes](const TTextSink& sink) { sink(fileBytes); });
}

QString GeneratedTextForEditor(const quenlox::TGeneratedText& text) {
    // The text comes piece by piece, without first being joined into one string of bytes.
    return EditorTextOf(text.size(), [&text](const TTextSink& sink) { text.Write(sink); });
}

}  // namespace quenlox::app
