/*
 * Runs the main window in tests without a user: dialogs are recorded and answered from queues that
 * the test fills beforehand. The fixture redirects the settings first, then builds the scripted
 * services and last the window that uses them; closing goes the other way round. Each answer is
 * taken off its queue, so a test must queue one per expected question, in order.
 */
#include "AppTestSupport.h"

#include <QFile>
#include <QSettings>
#include <QTest>

#include "HelpSystem.h"
#include "MainForm.h"

namespace quenlox::app::test {

namespace {

QString TakeFirstOrEmpty(QStringList& answers) {
    return answers.isEmpty() ? QString() : answers.takeFirst();
}

}  // namespace

void TScriptedUiServices::ShowError(QWidget*, const QString& caption, const QString& text) {
    // The callback runs before the box is recorded, so it sees only the earlier boxes.
    if (onBox)
        onBox();
    boxes.append({TShownBox::Kind::Error, caption, text});
}

void TScriptedUiServices::ShowInformation(QWidget*, const QString& caption, const QString& text) {
    if (onBox)
        onBox();
    boxes.append({TShownBox::Kind::Information, caption, text});
}

void TScriptedUiServices::ShowMessageList(QWidget* parent, const QString& caption,
                                          const QStringList& messages) {
    // Going through ShowInformation also runs onBox.
    ShowInformation(parent, caption, messages.join(u'\n'));
}

bool TScriptedUiServices::Confirm(QWidget*, const QString& caption, const QString& text) {
    boxes.append({TShownBox::Kind::Confirmation, caption, text});
    return confirmAnswers.isEmpty() ? false : confirmAnswers.takeFirst();
}

TUnsavedChoice TScriptedUiServices::AskUnsavedChanges(QWidget*, const QString& caption,
                                                      const QString& text) {
    boxes.append({TShownBox::Kind::Confirmation, caption, text});
    return unsavedAnswers.isEmpty() ? TUnsavedChoice::Cancel : unsavedAnswers.takeFirst();
}

QString TScriptedUiServices::GetOpenFileName(QWidget*, const TFileDialogRequest& request) {
    openRequests.append(request);
    return TakeFirstOrEmpty(openAnswers);
}

QString TScriptedUiServices::GetSaveFileName(QWidget*, const TFileDialogRequest& request) {
    saveRequests.append(request);
    return TakeFirstOrEmpty(saveAnswers);
}

QStringList TScriptedUiServices::ErrorTexts() const {
    QStringList texts;
    for (const TShownBox& box : boxes)
        if (box.kind == TShownBox::Kind::Error)
            texts.append(box.text);
    return texts;
}

// The callback in onBox stays set as well.
void TScriptedUiServices::ClearRecords() {
    boxes.clear();
    openRequests.clear();
    saveRequests.clear();
    beeps = 0;
}

TTemporarySettings::TTemporarySettings() {
    // QSettings applies a path only to objects created afterwards, so this must come before the
    // window is built.
    for (QSettings::Format format : {QSettings::NativeFormat, QSettings::IniFormat})
        QSettings::setPath(format, QSettings::UserScope, FDir.path());
}

std::unique_ptr<TfrmMain> CreateMainWindow(TUiServices& ui) {
    auto window = std::make_unique<TfrmMain>(ui);
    window->Help()->SetHelpFile(QString::fromUtf8(QUENLOX_HELP_FILE));
    window->show();
    // A window that is not exposed in time gives only a warning, and the test goes on with it.
    if (!QTest::qWaitForWindowExposed(window.get()))
        qWarning("the main window was not exposed");
    return window;
}

// Defined here, where TfrmMain is a complete type, because the unique_ptr member needs that to
// delete the window.
TWindowFixture::TWindowFixture() = default;
TWindowFixture::~TWindowFixture() = default;

void TWindowFixture::StartWindow() {
    FSettings = std::make_unique<TTemporarySettings>();
    FUi = std::make_unique<TScriptedUiServices>();
    FWindow = CreateMainWindow(*FUi);
}

// The window goes first because it was given a reference to the services. Resetting an empty
// pointer does nothing, so a call without StartWindow is harmless.
void TWindowFixture::CloseWindow() {
    FWindow.reset();
    FUi.reset();
    FSettings.reset();
}

QString TestDataFile(const char* name) {
    return QString::fromUtf8(QUENLOX_TEST_DATA_DIR) + u'/' + QString::fromUtf8(name);
}

QByteArray FileBytes(const QString& path) {
    QFile file(path);
    // The marker tells a file that cannot be opened from an empty one, which gives no bytes.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

void WriteFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    // QVERIFY returns from this function only; the caller runs on after a failure.
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

}  // namespace quenlox::app::test
