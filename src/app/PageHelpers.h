#pragma once
// Small pieces the formula and generate-code pages share: text conversion at the core's
// boundary, hints and help contexts on widgets, and the file dialog request.

#include <QFile>
#include <QString>
#include <QWidget>
#include <string>

#include "ActionList.h"
#include "UiServices.h"

namespace quenlox::app {

/// Core texts are 8-bit: each byte is one character.
inline QString FromCoreText(const std::string& text) {
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}
inline std::string ToCoreText(const QString& text) {
    return text.toLatin1().toStdString();
}
/// File names as the file system spells them.
inline std::string ToCorePath(const QString& path) {
    return QFile::encodeName(path).toStdString();
}
inline QString FromCorePath(const std::string& path) {
    return QFile::decodeName(QByteArray::fromStdString(path));
}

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
