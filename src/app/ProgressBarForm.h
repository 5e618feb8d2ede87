#pragma once
// The small window shown while the sweep runs: a label and a bar 0..100, repainted at
// once whenever the position changes, because the sweep blocks the event loop.

#include <QWidget>

class QLabel;
class QProgressBar;

namespace quenlox::app {

class TProgressBarForm : public QWidget {
    Q_OBJECT
  public:
    /// A tool window with an empty caption and no title-bar buttons, 224 x 65, centred on
    /// `owner`'s window.
    explicit TProgressBarForm(QWidget* owner);

    /// Shows the window and paints it before the work starts.
    void ShowAndPaint();
    /// The bar's position, clamped to 0..100; a change is painted at once.
    void SetPosition(int position);
    int Position() const;

  private:
    void CentreOn(const QWidget* owner);

    QLabel* FLabel;
    QProgressBar* FBar;
};

}  // namespace quenlox::app
