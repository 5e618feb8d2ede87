#pragma once
// Small pieces the pages share: hints and help contexts on widgets, the file dialog
// request, and the texts of the core (CoreText.h).

#include <QSplitter>
#include <QString>
#include <QWidget>
#include <initializer_list>
#include <utility>

#include "ActionList.h"
#include "CoreText.h"
#include "UiServices.h"

namespace quenlox::app {

/// Object name, hint (tool tip; empty: none) and help context (0: none) of a control.
inline void Describe(QWidget* widget, const char* objectName, const char* hint, int helpContext) {
    if (objectName != nullptr)
        widget->setObjectName(QString::fromUtf8(objectName));
    if (hint != nullptr)
        widget->setToolTip(QString::fromUtf8(hint));
    if (helpContext != 0)
        widget->setProperty(kHelpContextProperty, helpContext);
}

/// A splitter whose panes, in order, take the extra room by their stretch factors and
/// cannot be collapsed.
inline QSplitter* NewSplitter(Qt::Orientation orientation, QWidget* parent, const char* objectName,
                              std::initializer_list<std::pair<QWidget*, int>> panes) {
    auto* splitter = new QSplitter(orientation, parent);
    splitter->setObjectName(QString::fromUtf8(objectName));
    splitter->setChildrenCollapsible(false);
    int index = 0;
    for (const auto& [pane, stretch] : panes) {
        splitter->addWidget(pane);
        splitter->setStretchFactor(index++, stretch);
    }
    return splitter;
}

inline TFileDialogRequest FileRequest(const char* caption, const char* filter,
                                      const char* proposedName, const QString& initialFolder,
                                      const char* suffix) {
    return {QString::fromUtf8(caption), QString::fromUtf8(filter), QString::fromUtf8(proposedName),
            initialFolder, QString::fromUtf8(suffix)};
}

}  // namespace quenlox::app
