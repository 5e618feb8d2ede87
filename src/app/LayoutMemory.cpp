/*
 * Writes and reads the window's geometry and the state of its named splitters in the program's
 * settings. Both directions build a splitter's key with the same helper, so a stored state finds
 * its splitter again by object name.
 */
#include "LayoutMemory.h"

#include <QSettings>
#include <QSplitter>
#include <QWidget>

#include "WorkingPath.h"

namespace quenlox::app {

namespace {

constexpr const char* kGeometryKey = "Window/Geometry";
constexpr const char* kSplitterKeyPrefix = "Window/Splitters/";

QString SplitterKey(const QSplitter* splitter) {
    return QString::fromUtf8(kSplitterKeyPrefix) + splitter->objectName();
}

}  // namespace

bool RestoreLayout(QWidget* window) {
    const QSettings settings = ProgramSettings();
    const QByteArray geometry = settings.value(QString::fromUtf8(kGeometryKey)).toByteArray();
    // The result speaks of the geometry alone. Splitters are restored either way, and one with no
    // stored state keeps its position, because restoreState rejects an empty array.
    const bool restored = !geometry.isEmpty() && window->restoreGeometry(geometry);
    for (QSplitter* splitter : window->findChildren<QSplitter*>())
        if (!splitter->objectName().isEmpty())
            splitter->restoreState(settings.value(SplitterKey(splitter)).toByteArray());
    return restored;
}

void SaveLayout(const QWidget* window) {
    QSettings settings = ProgramSettings();
    settings.setValue(QString::fromUtf8(kGeometryKey), window->saveGeometry());
    for (const QSplitter* splitter : window->findChildren<QSplitter*>())
        if (!splitter->objectName().isEmpty())
            settings.setValue(SplitterKey(splitter), splitter->saveState());
}

}  // namespace quenlox::app
