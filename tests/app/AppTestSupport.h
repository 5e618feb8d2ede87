#pragma once
// Helpers shared by the GUI tests: a scripted replacement of the message boxes, file
// dialogs and beep, and a temporary settings location so no test touches the user's
// remembered working folder.

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <memory>

#include "UiServices.h"

namespace quenlox::app {
class TfrmMain;
}

namespace quenlox::app::test {

/// One message box the window showed.
struct TShownBox {
    enum class Kind { Error, Information, Confirmation };
    Kind kind;
    QString caption;
    QString text;
};

/// Records every box and answers confirmations and file dialogs from queues. With an
/// empty queue a confirmation answers No and a file dialog is cancelled.
class TScriptedUiServices : public TUiServices {
  public:
    void ShowError(QWidget* parent, const QString& caption, const QString& text) override;
    void ShowInformation(QWidget* parent, const QString& caption, const QString& text) override;
    bool Confirm(QWidget* parent, const QString& caption, const QString& text) override;
    QString GetOpenFileName(QWidget* parent, const TFileDialogRequest& request) override;
    QString GetSaveFileName(QWidget* parent, const TFileDialogRequest& request) override;
    void Beep() override { ++beeps; }
    TUnsavedChoice AskUnsavedChanges(QWidget* parent, const QString& caption,
                                     const QString& text) override;
    /// Recorded as one information box whose text is the messages, one a line.
    void ShowMessageList(QWidget* parent, const QString& caption,
                         const QStringList& messages) override;

    /// Texts of the error boxes shown so far.
    QStringList ErrorTexts() const;
    /// Forgets the boxes, requests and beeps recorded so far (the queues stay).
    void ClearRecords();

    QList<TShownBox> boxes;
    QList<bool> confirmAnswers;
    /// Answers of the unsaved-changes questions, in order; empty answers Cancel.
    QList<TUnsavedChoice> unsavedAnswers;
    QStringList openAnswers;  ///< paths the open dialogs return, in order; "" cancels
    QStringList saveAnswers;  ///< paths the save dialogs return, in order; "" cancels
    QList<TFileDialogRequest> openRequests;
    QList<TFileDialogRequest> saveRequests;
    int beeps = 0;
    /// Runs whenever a box is shown (tests look at the window at that moment).
    std::function<void()> onBox;
};

/// Points QSettings (user scope, every format) at a fresh temporary folder for the
/// lifetime of the object, so the working folder read at start is the test's own.
class TTemporarySettings {
  public:
    TTemporarySettings();
    TTemporarySettings(const TTemporarySettings&) = delete;
    TTemporarySettings& operator=(const TTemporarySettings&) = delete;

    QString Folder() const { return FDir.path(); }

  private:
    QTemporaryDir FDir;
};

/// Creates the main window with the scripted services and the source tree's help file,
/// shows it (on the offscreen platform in the tests) and waits until it is exposed.
std::unique_ptr<TfrmMain> CreateMainWindow(TUiServices& ui);

/// One window under test with its own settings and scripted boxes. Test classes derive
/// from it and call StartWindow() in init() and CloseWindow() in cleanup(), so no
/// window outlives its test.
class TWindowFixture : public QObject {
  protected:
    TWindowFixture();
    ~TWindowFixture() override;
    void StartWindow();
    void CloseWindow();

    std::unique_ptr<TTemporarySettings> FSettings;
    std::unique_ptr<TScriptedUiServices> FUi;
    std::unique_ptr<TfrmMain> FWindow;
};

/// The child of `root` with that object name and type; null when there is none.
template <typename T>
T* Child(QObject* root, const char* objectName) {
    return root->findChild<T*>(QString::fromUtf8(objectName));
}

/// A measured-data file of tests/data.
QString TestDataFile(const char* name);

/// The file's bytes; "<missing>" when it cannot be opened.
QByteArray FileBytes(const QString& path);

/// Replaces the file with the bytes; a file that cannot be opened fails the test.
void WriteFile(const QString& path, const QByteArray& bytes);

}  // namespace quenlox::app::test
