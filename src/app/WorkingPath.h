#pragma once
// The remembered working folder: the folder of the last file the user chose in any file
// dialog, kept between runs in QSettings (organisation "Vantrel", application "Quenlox",
// value "WorkingPath"). It is the initial folder of every file dialog and the folder of
// the proposed base name of the generated files.

#include <QSettings>
#include <QString>

namespace quenlox::app {

/// The program's settings of the current user, where the working folder and the recently
/// used projects are kept.
QSettings ProgramSettings();

/// The working folder of a first run: `programFolder` when the user may write there (a
/// build or an unpacked copy), otherwise `homeFolder` (an installed program).
QString FirstWorkingPath(const QString& programFolder, const QString& homeFolder);
/// Run once at start: the stored folder, or FirstWorkingPath(programFolder, home) when the
/// stored one is empty or missing; the result is stored back and returned.
QString LoadWorkingPath(const QString& programFolder);
/// The folder remembered now (ends with "/" or is empty).
QString WorkingPath();
/// Remembers `folder` unchanged; nobody checks that it exists.
void SetWorkingPath(const QString& folder);
/// The folder part of a chosen file, up to and including the last "/" ("" when none).
QString FolderOf(const QString& filePath);
/// Remembers the folder of a file the user has just chosen and confirmed.
void SetWorkingPathFromFile(const QString& filePath);

}  // namespace quenlox::app
