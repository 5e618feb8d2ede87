/*
 * Cuts single topics out of an HTML help file and shows them in a separate viewer or as a What's
 * This popup. The F1 shortcut and the application-wide event filter both find a context number
 * with HelpContextOf and end in ShowPopup, which takes the topic from the cached file text.
 * ShowTopic uses that cache only to check that the topic exists, then lets the viewer load the
 * file itself. SetHelpFile drops the cache, so the next lookup reads the new file.
 */
#include "HelpSystem.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QHelpEvent>
#include <QKeySequence>
#include <QShortcut>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>
#include <QWhatsThis>

#include "ActionList.h"
#include "AppException.h"
#include "UiServices.h"
#include "UiTexts.h"

namespace quenlox::app {

QString HelpTopicHtml(const QString& helpFileText, int context) {
    // The closing quote is part of the search text, so context 18 does not match the anchor of
    // topic 185.
    const QString anchor = QStringLiteral("<a name=\"%1\">").arg(context);
    const qsizetype at = helpFileText.indexOf(anchor);
    if (at < 0)
        return {};
    // The topic runs from the nearest opening before the anchor to the first closing div after it,
    // so a div nested behind the anchor would end it early.
    const qsizetype begin = helpFileText.lastIndexOf(QStringLiteral("<div class=\"topic\">"), at);
    const qsizetype end = helpFileText.indexOf(QStringLiteral("</div>"), at);
    if (begin < 0 || end < 0)
        return {};
    return helpFileText.mid(begin, end + 6 - begin);
}

int HelpContextOf(const QWidget* widget) {
    for (; widget != nullptr; widget = widget->parentWidget()) {
        // An unset property converts to 0, which passes the search on to the parent.
        const int context = widget->property(kHelpContextProperty).toInt();
        if (context > 0)
            return context;
    }
    return 0;
}

QString DefaultHelpFilePath() {
    const QFileInfo program(QCoreApplication::applicationFilePath());
    return program.absolutePath() + u'/' + program.completeBaseName() +
           QString::fromUtf8(txt::kHelpFileSuffix);
}

THelpSystem::THelpSystem(TUiServices& ui, QWidget* window)
    : QObject(window), FUi(ui), FWindow(window), FHelpFile(DefaultHelpFilePath()) {
    auto* contextHelp = new QShortcut(QKeySequence(Qt::Key_F1), window);
    connect(contextHelp, &QShortcut::activated, this,
            [this] { ShowContextPopup(QApplication::focusWidget()); });
    auto* whatsThis = new QShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F1), window);
    connect(whatsThis, &QShortcut::activated, this, [] { QWhatsThis::enterWhatsThisMode(); });
    qApp->installEventFilter(this);
}

void THelpSystem::SetHelpFile(const QString& path) {
    FHelpFile = path;
    FCachedText.clear();
}

QString THelpSystem::HelpText() {
    // Empty text counts as not read yet, so a file that could not be opened is tried again on the
    // next call.
    if (FCachedText.isEmpty()) {
        QFile file(FHelpFile);
        if (file.open(QIODevice::ReadOnly))
            FCachedText = QString::fromUtf8(file.readAll());
    }
    return FCachedText;
}

void THelpSystem::ShowTopic(int context) {
    const QString title = QString::fromUtf8(kApplicationTitle);
    if (!QFileInfo::exists(FHelpFile)) {
        FUi.ShowError(FWindow, title, QString::fromUtf8(txt::kHelpFileMissing).arg(FHelpFile));
        return;
    }
    if (HelpTopicHtml(HelpText(), context).isEmpty()) {
        FUi.ShowError(FWindow, title, QString::fromUtf8(txt::kHelpTopicMissing).arg(context));
        return;
    }
    if (FViewer == nullptr) {
        FViewer = new QTextBrowser(FWindow);
        FViewer->setObjectName(QStringLiteral("HelpViewer"));
        FViewer->setWindowFlag(Qt::Window);
        FViewer->setWindowTitle(QString::fromUtf8(txt::kHelpViewerCaption));
        FViewer->setOpenExternalLinks(false);
        FViewer->resize(620, 520);
    }
    QUrl topic = QUrl::fromLocalFile(QFileInfo(FHelpFile).absoluteFilePath());
    topic.setFragment(QString::number(context));
    // The fragment, such as 185, scrolls to the anchor of that name. The type is given outright,
    // so the viewer need not detect it.
    FViewer->setSource(topic, QTextDocument::HtmlResource);
    FViewer->show();
    FViewer->raise();
}

void THelpSystem::ShowContextPopup(QWidget* widget) {
    // isAncestorOf is false for the window itself and for widgets in other windows, so F1 does
    // nothing there.
    if (widget == nullptr || !FWindow->isAncestorOf(widget))
        return;
    const int context = HelpContextOf(widget);
    if (context > 0)
        ShowPopup(context, widget, widget->mapToGlobal(QPoint(0, 0)));
}

void THelpSystem::ShowPopup(int context, QWidget* widget, const QPoint& globalPosition) {
    const QString topic = HelpTopicHtml(HelpText(), context);
    if (topic.isEmpty())
        return;
    FLastPopupContext = context;
    QWhatsThis::showText(globalPosition, topic, widget);
    KeepPopupInsideWindow();
}

void THelpSystem::KeepPopupInsideWindow() {
    // Qt keeps the popup on the screen only; near the window's right or bottom edge it
    // would run past the window.
    const QRect bounds = FWindow->frameGeometry();
    for (QWidget* popup : QApplication::topLevelWidgets()) {
        // The popup's class is private to Qt, so it can only be recognised by its name.
        if (!popup->isVisible() || !popup->inherits("QWhatsThat"))
            continue;
        QRect place = popup->geometry();
        // Left and top are corrected last, so they win when the popup is larger than the window:
        // with bounds 100 to 899, a popup 1000 wide ends up starting at 100.
        if (place.right() > bounds.right())
            place.moveRight(bounds.right());
        if (place.bottom() > bounds.bottom())
            place.moveBottom(bounds.bottom());
        if (place.left() < bounds.left())
            place.moveLeft(bounds.left());
        if (place.top() < bounds.top())
            place.moveTop(bounds.top());
        popup->move(place.topLeft());
    }
}

bool THelpSystem::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type != QEvent::WhatsThis && type != QEvent::QueryWhatsThis)
        return QObject::eventFilter(watched, event);
    auto* widget = qobject_cast<QWidget*>(watched);
    if (widget == nullptr || !(widget == FWindow || FWindow->isAncestorOf(widget)))
        return false;
    const int context = HelpContextOf(widget);
    if (context == 0)
        return false;
    // QueryWhatsThis only asks whether help exists; accepting it answers yes, without a popup.
    if (type == QEvent::WhatsThis)
        ShowPopup(context, widget, static_cast<QHelpEvent*>(event)->globalPos());
    event->accept();
    return true;
}

}  // namespace quenlox::app
