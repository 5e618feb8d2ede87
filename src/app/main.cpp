// Program entry of the Quenlox window.

#include <QApplication>

#include <cstdio>
#include <optional>
#include <string_view>

#include "AppException.h"
#include "MainForm.h"
#include "ProjectActions.h"
#include "UiServices.h"
#include "UiTexts.h"
#include "util/Messages.h"

namespace {

/// quenlox --version and --help print their text and exit before any window exists, so
/// they work without a display. Returns the exit status, or nothing for a window run.
std::optional<int> AnswerWithoutWindow(int argc, char* argv[]) {
    const char* text = nullptr;
    for (int i = 1; i < argc && text == nullptr; ++i) {
        const std::string_view argument = argv[i];
        if (argument == "--version")
            text = quenlox::app::txt::kVersionText;
        else if (argument == "--help" || argument == "-h")
            text = quenlox::app::txt::kUsageText;
    }
    if (text == nullptr)
        return std::nullopt;
    if (std::fputs(text, stdout) < 0 || std::fflush(stdout) != 0) {
        const std::string_view message = quenlox::msg::kCannotWriteStandardOutput;
        std::fprintf(stderr, "%.*s\n", static_cast<int>(message.size()), message.data());
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char* argv[]) {
    if (const std::optional<int> status = AnswerWithoutWindow(argc, argv))
        return *status;
    QApplication application(argc, argv);
    QApplication::setApplicationName(QString::fromUtf8(quenlox::app::kApplicationTitle));
    quenlox::app::TQtUiServices ui;
    quenlox::app::TfrmMain window(ui);
    window.CentreOnScreen();
    window.show();
    // quenlox FILE.quenlox opens the project.
    if (const QStringList arguments = QApplication::arguments(); arguments.size() > 1)
        window.ProjectActions()->OpenProject(arguments.at(1));
    return QApplication::exec();
}
