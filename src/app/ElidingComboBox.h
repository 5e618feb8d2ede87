#pragma once
// A drop-down list whose chosen text, when it is wider than the box, ends in "…" instead
// of being cut, with the whole text as the box's hint; the open list shows every item
// whole.

#include <QComboBox>

namespace quenlox::app {

class TElidingComboBox : public QComboBox {
    Q_OBJECT
  public:
    explicit TElidingComboBox(QWidget* parent);

    /// The chosen text as the box shows it now.
    QString ShownText() const;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    void UpdateHint();
    int TextWidth() const;

    /// The hint given by the program, shown while the text fits.
    QString FOwnHint;
    /// The hint this box set last: any other is the program's.
    QString FShownHint;
};

}  // namespace quenlox::app
