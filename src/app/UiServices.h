#pragma once
// Everything the window asks of the user outside its own controls: message boxes, file
// dialogs and the beep. The window talks to this interface only, so tests install a
// scripted implementation that records the boxes and answers the dialogs.

#include <QString>
#include <QStringList>

class QWidget;

namespace quenlox::app {

/// Settings of an open or save dialog.
struct TFileDialogRequest {
    QString caption;
    QString filter;            ///< e.g. "Comma separated values files (*.csv);;All files (*)"
    QString proposedFileName;  ///< e.g. "thermistor"
    QString initialFolder;     ///< the working folder
    QString defaultSuffix;     ///< appended when the user types a name without extension
};

/// The answers to leaving unsaved changes.
enum class TUnsavedChoice { Save, Discard, Cancel };

class TUiServices {
  public:
    virtual ~TUiServices() = default;

    /// Error box with one OK button, captioned with the application title.
    virtual void ShowError(QWidget* parent, const QString& caption, const QString& text) = 0;
    /// Information box with one OK button.
    virtual void ShowInformation(QWidget* parent, const QString& caption, const QString& text) = 0;
    /// Confirmation box with "&Yes" and "&No"; true for Yes.
    virtual bool Confirm(QWidget* parent, const QString& caption, const QString& text) = 0;
    /// The chosen path, or an empty text when the dialog was cancelled.
    virtual QString GetOpenFileName(QWidget* parent, const TFileDialogRequest& request) = 0;
    virtual QString GetSaveFileName(QWidget* parent, const TFileDialogRequest& request) = 0;
    /// The system's default beep.
    virtual void Beep() = 0;
    /// Question box with "&Save", "&Discard" and "Cancel" (the default, and Esc).
    virtual TUnsavedChoice AskUnsavedChanges(QWidget* parent, const QString& caption,
                                             const QString& text);
    /// The messages a formula showed during one command, in one box: a single message as an
    /// information box, more in a scrollable list.
    virtual void ShowMessageList(QWidget* parent, const QString& caption,
                                 const QStringList& messages);
};

/// The real boxes and dialogs.
class TQtUiServices : public TUiServices {
  public:
    void ShowError(QWidget* parent, const QString& caption, const QString& text) override;
    void ShowInformation(QWidget* parent, const QString& caption, const QString& text) override;
    bool Confirm(QWidget* parent, const QString& caption, const QString& text) override;
    QString GetOpenFileName(QWidget* parent, const TFileDialogRequest& request) override;
    QString GetSaveFileName(QWidget* parent, const TFileDialogRequest& request) override;
    void Beep() override;
};

}  // namespace quenlox::app
