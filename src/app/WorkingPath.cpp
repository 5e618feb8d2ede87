/*
 * Keeps one folder string in the user's QSettings. Each read or write opens its own settings
 * object, so the store is the only shared state.
 */
#include "WorkingPath.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

namespace quenlox::app {

namespace {

constexpr const char* kOrganisation = "Vantrel";
constexpr const char* kApplication = "Quenlox";
constexpr const char* kWorkingPathValue = "WorkingPath";

}  // namespace

QSettings ProgramSettings() {
    // QSettings cannot be copied, so the unnamed object is built directly in the caller.
    return QSettings(QString::fromUtf8(kOrganisation), QString::fromUtf8(kApplication));
}

QString FirstWorkingPath(const QString& programFolder, const QString& homeFolder) {
    // An installed program's folder (/usr/bin) is nobody's to write in.
    if (QFileInfo(programFolder).isWritable() || homeFolder.isEmpty())
        return programFolder;
    return homeFolder.endsWith(u'/') ? homeFolder : homeFolder + u'/';
}

QString LoadWorkingPath(const QString& programFolder) {
    QString folder = WorkingPath();
    if (folder.isEmpty())
        folder = FirstWorkingPath(programFolder, QDir::homePath());
    // Stores a first-run choice too, so later WorkingPath() calls find it.
    SetWorkingPath(folder);
    return folder;
}

QString WorkingPath() {
    // A value that is not text (hand-edited settings) reads as empty.
    const QVariant value = ProgramSettings().value(QString::fromUtf8(kWorkingPathValue));
    return value.canConvert<QString>() ? value.toString() : QString();
}

void SetWorkingPath(const QString& folder) {
    QSettings store = ProgramSettings();
    store.setValue(QString::fromUtf8(kWorkingPathValue), folder);
    store.sync();
}

QString FolderOf(const QString& filePath) {
    const QString path = QDir::fromNativeSeparators(filePath);
    const qsizetype slash = path.lastIndexOf(u'/');
    // Keeps the slash: "/data/a.csv" has its last one at 5, and left(6) gives "/data/".
    return slash < 0 ? QString() : path.left(slash + 1);
}

void SetWorkingPathFromFile(const QString& filePath) {
    // A bare file name stores an empty folder, which makes the next LoadWorkingPath() choose a
    // first-run folder again.
    SetWorkingPath(FolderOf(filePath));
}

}  // namespace quenlox::app
