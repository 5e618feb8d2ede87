#pragma once
// The identifier box's key filter: a typed character passes only when IsIdentifierKey
// accepts it for the box's text; a refused key types nothing and sounds the beep. Keys
// without text (arrows, Home, …) pass; pasted text is not filtered.

#include <QObject>

namespace quenlox::app {

class TUiServices;

class TIdentifierKeyFilter : public QObject {
    Q_OBJECT
  public:
    TIdentifierKeyFilter(TUiServices& ui, QObject* parent) : QObject(parent), FUi(ui) {}

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    TUiServices& FUi;
};

}  // namespace quenlox::app
