// Program entry of the Quenlox window.

#include <QApplication>

#include "AppException.h"
#include "MainForm.h"
#include "UiServices.h"

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    QApplication::setApplicationName(QString::fromUtf8(quenlox::app::kApplicationTitle));
    quenlox::app::TQtUiServices ui;
    quenlox::app::TfrmMain window(ui);
    window.CentreOnScreen();
    window.show();
    return QApplication::exec();
}
