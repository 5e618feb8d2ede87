#pragma once
// The one place that shows errors escaping an event handler. Qt does not carry
// exceptions through its event loop, so every handler body runs inside Guard().

#include <QString>
#include <functional>

class QWidget;

namespace quenlox::app {

class TUiServices;

/// Application title: the caption of every error box.
inline constexpr const char* kApplicationTitle = "Temperature sensor lookup table generation tool";

/// The message as the error box shows it: "." appended unless the message is empty or
/// ends in a character whose code is not above that of ".".
QString FinalStopText(const QString& message);

class TAppExceptionHandler {
  public:
    TAppExceptionHandler(TUiServices& ui, QWidget* parent) : FUi(ui), FParent(parent) {}

    /// Shows the error box for the message.
    void HandleAppException(const QString& message);
    /// Runs the handler body; any error it raises is shown and the step abandoned.
    /// Returns true when the body finished without an error.
    bool Guard(const std::function<void()>& body);

    TUiServices& Ui() { return FUi; }

  private:
    TUiServices& FUi;
    QWidget* FParent;
};

}  // namespace quenlox::app
