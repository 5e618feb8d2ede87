#pragma once
// Small pieces the pages share: hints and help contexts on widgets, the file dialog
// request, and the texts of the core (CoreText.h).

#include <QString>
#include <QWidget>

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

inline TFileDialogRequest FileRequest(const char* caption, const char* filter,
                                      const char* proposedName, const QString& initialFolder,
                                      const char* suffix) {
    return {QString::fromUtf8(caption), QString::fromUtf8(filter), QString::fromUtf8(proposedName),
            initialFolder, QString::fromUtf8(suffix)};
}

}  // namespace quenlox::app
