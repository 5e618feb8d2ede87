#pragma once
// The small window shown while page 2's Next works: a label, a bar 0..100 and a Cancel
// button. It has no caption and no border buttons; while it is shown as the modal window
// of a running job the rest of the window takes no input, so only Cancel can be pressed.

#include <QElapsedTimer>
#include <QFrame>
#include <QPointer>

class QLabel;
class QProgressBar;
class QPushButton;

namespace quenlox::app {

class TProgressBarForm : public QFrame {
    Q_OBJECT
  public:
    /// A frameless window, 224 x 97, centred on `owner`'s window, application-modal.
    explicit TProgressBarForm(QWidget* owner);
    ~TProgressBarForm() override;

    /// Shows the window and paints it before the work starts. Until it is hidden the window
    /// beneath is not repainted: it takes no input meanwhile and is repainted as the work
    /// leaves it, instead of first as a window that lost the focus.
    void ShowAndPaint();
    /// The bar's position, clamped to 0..100. A change is painted at once when the last
    /// such paint is a quarter of a second old or more; otherwise with the next paint the
    /// event loop makes.
    void SetPosition(int position);
    int Position() const;
    /// Whether Cancel was pressed since the window was made.
    bool CancelRequested() const { return FCancelRequested; }
    /// Whether the last progress window hidden was the active window as it was hidden: the
    /// user was still in the program, whose window may take the activation back.
    static bool LastClosedWhileActive();

  signals:
    /// Cancel was pressed (once; the button is then disabled).
    void Cancelled();

  protected:
    void hideEvent(QHideEvent* event) override;

  private:
    void CentreOn(const QWidget* owner);
    /// The window beneath is repainted again.
    void Thaw();
    void UpdateBar();

    QLabel* FLabel;
    QProgressBar* FBar;
    QPushButton* FCancel;
    bool FCancelRequested = false;
    int FPosition = 0;
    bool FBarUpdatePosted = false;
    QElapsedTimer FSincePaint;
    QPointer<QWidget> FFrozen;
};

}  // namespace quenlox::app
