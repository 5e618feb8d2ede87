// Program entry of the Quenlox window.

#include <QApplication>

#include "AppException.h"
#include "MainForm.h"
#include "ProjectActions.h"
#include "UiServices.h"

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    QApplication::setApplicationName(QString::fromUtf8(quenlox::app::kApplicationTitle));
    // The services are declared before the window that uses them, so they are destroyed after it.
    // Both need the QApplication above, because Qt allows no widget to be created without one.
    quenlox::app::TQtUiServices ui;
    quenlox::app::TfrmMain window(ui);
    window.CentreOnScreen();
    window.show();
    // quenlox FILE.quenlox opens the project.
    if (const QStringList arguments = QApplication::arguments(); arguments.size() > 1)
        window.ProjectActions()->OpenProject(arguments.at(1));
    return QApplication::exec();
}
