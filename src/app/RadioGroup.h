#pragma once
// A captioned group of radio buttons with one selected item, addressed by item index.

#include <QGroupBox>
#include <QList>

class QButtonGroup;
class QRadioButton;

namespace quenlox::app {

class TRadioGroup : public QGroupBox {
    Q_OBJECT
  public:
    /// The items fill `columns` columns top to bottom, then left to right.
    TRadioGroup(const QString& caption, const QStringList& items, QWidget* parent, int columns = 1);

    int ItemIndex() const;
    /// Selects an item without emitting Clicked.
    void SetItemIndex(int index);
    QRadioButton* Item(int index) const { return FItems.at(index); }

  signals:
    /// The user selected item `index`.
    void Clicked(int index);

  private:
    QButtonGroup* FGroup;
    QList<QRadioButton*> FItems;
};

}  // namespace quenlox::app
