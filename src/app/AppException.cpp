/*
 * Turns whatever escapes a handler body into one error box and a false result, so that the caller
 * can tell an abandoned step from a finished one.
 */
#include "AppException.h"

#include <exception>

#include "CoreText.h"
#include "UiServices.h"

namespace quenlox::app {

QString FinalStopText(const QString& message) {
    // Codes up to 46 stay as they are: "Stop!" (33) is unchanged, "Stop" becomes "Stop."
    if (message.isEmpty() || message.back().unicode() <= u'.')
        return message;
    return message + u'.';
}

void TAppExceptionHandler::HandleAppException(const QString& message) {
    FUi.ShowError(FParent, QString::fromUtf8(kApplicationTitle), FinalStopText(message));
}

bool TAppExceptionHandler::Guard(const std::function<void()>& body) {
    try {
        body();
        return true;
    } catch (const std::exception& error) {
        HandleAppException(FromCoreText(error.what()));
    } catch (...) {
        HandleAppException(QStringLiteral("Unknown error"));
    }
    return false;
}

}  // namespace quenlox::app
