#pragma once
// The key filter of the temperature edits: "." and "," become the locale's separator, a
// second separator is refused, other refused keys sound the beep too; a refused key shows
// why beside the edit. Keys without text (arrows, Home, …) pass untouched; a non-ASCII
// character is refused.

#include <QObject>

class QLineEdit;

namespace quenlox::app {

class TUiServices;

class TTemperatureKeyFilter : public QObject {
    Q_OBJECT
  public:
    TTemperatureKeyFilter(TUiServices& ui, char decimalSeparator, QObject* parent);

    /// Filters the keys typed into `edit` from now on.
    void Install(QLineEdit* edit);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    /// True when the key event was handled here (dropped or typed as a replacement).
    bool FilterKey(QLineEdit* edit, const QString& typed);
    static void ShowRefusal(QLineEdit* edit, const QString& reason);

    TUiServices& FUi;
    char FDecimalSeparator;
};

}  // namespace quenlox::app
