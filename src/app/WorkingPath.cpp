#include "WorkingPath.h"

#include <QDir>
#include <QSettings>

namespace quenlox::app {

namespace {

constexpr const char* kOrganisation = "Vantrel";
constexpr const char* kApplication = "Quenlox";
constexpr const char* kWorkingPathValue = "WorkingPath";

QSettings Store() {
    return QSettings(QString::fromUtf8(kOrganisation), QString::fromUtf8(kApplication));
}

}  // namespace

QString LoadWorkingPath(const QString& programFolder) {
    QString folder = WorkingPath();
    if (folder.isEmpty())
        folder = programFolder;
    SetWorkingPath(folder);
    return folder;
}

QString WorkingPath() {
    // A value that is not text (hand-edited settings) reads as empty.
    const QVariant value = Store().value(QString::fromUtf8(kWorkingPathValue));
    return value.canConvert<QString>() ? value.toString() : QString();
}

void SetWorkingPath(const QString& folder) {
    QSettings store = Store();
    store.setValue(QString::fromUtf8(kWorkingPathValue), folder);
    store.sync();
}

QString FolderOf(const QString& filePath) {
    const QString path = QDir::fromNativeSeparators(filePath);
    const qsizetype slash = path.lastIndexOf(u'/');
    return slash < 0 ? QString() : path.left(slash + 1);
}

void SetWorkingPathFromFile(const QString& filePath) {
    SetWorkingPath(FolderOf(filePath));
}

}  // namespace quenlox::app
