#pragma once
// Help from the help file beside the program: an HTML file with one topic per help
// context number, each topic a <div class="topic"> holding an anchor <a name="N">.
// The Help button opens a page's topic in a help viewer window; F1 on a control, and
// What's This (Shift+F1 or the title bar's help button) on a control, show the topic of
// the nearest control up the parent chain that carries a help context, as a popup.

#include <QObject>
#include <QPoint>
#include <QString>

class QTextBrowser;
class QWidget;

namespace quenlox::app {

class TUiServices;

/// The HTML of topic `context` in the help file's text; empty when there is none.
QString HelpTopicHtml(const QString& helpFileText, int context);
/// The help context of `widget` or of its nearest ancestor that has one; 0 for none.
int HelpContextOf(const QWidget* widget);
/// The help file beside the program: its own path with the extension ".hlp".
QString DefaultHelpFilePath();

class THelpSystem : public QObject {
    Q_OBJECT
  public:
    /// Context help covers `window` and its children; `window` also parents the viewer.
    THelpSystem(TUiServices& ui, QWidget* window);

    void SetHelpFile(const QString& path);
    /// Opens the viewer at topic `context`; a missing file or topic is reported in a box.
    void ShowTopic(int context);
    /// Shows the topic of `widget` (or its nearest ancestor with a context) as a popup at
    /// the widget's top-left corner; nothing when no context is found.
    void ShowContextPopup(QWidget* widget);

    /// The viewer window, once ShowTopic has opened it.
    QTextBrowser* Viewer() const { return FViewer; }
    /// The context of the last popup shown (0 before any).
    int LastPopupContext() const { return FLastPopupContext; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    /// The help file's text; empty when it cannot be read.
    QString HelpText();
    void ShowPopup(int context, QWidget* widget, const QPoint& globalPosition);
    void KeepPopupInsideWindow();

    TUiServices& FUi;
    QWidget* FWindow;
    QString FHelpFile;
    QString FCachedText;
    QTextBrowser* FViewer = nullptr;
    int FLastPopupContext = 0;
};

}  // namespace quenlox::app
