#pragma once
// The one text boundary between the widgets and the core. The core's texts are bytes in
// UTF-8: every text a widget gives the core or shows from it goes through FromCoreText and
// ToCoreText. File names are the file system's bytes and go through FromCorePath and
// ToCorePath (QFile::decodeName and encodeName).

#include <QByteArray>
#include <QFile>
#include <QString>
#include <string>
#include <string_view>

namespace quenlox::app {

/// A core text shown in a widget; bytes that are no UTF-8 show as U+FFFD.
inline QString FromCoreText(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}
/// A widget's text for the core, in UTF-8.
inline std::string ToCoreText(const QString& text) {
    return text.toUtf8().toStdString();
}
/// A file name as the file system spells it.
inline std::string ToCorePath(const QString& path) {
    return QFile::encodeName(path).toStdString();
}
inline QString FromCorePath(const std::string& path) {
    return QFile::decodeName(QByteArray::fromStdString(path));
}

}  // namespace quenlox::app
