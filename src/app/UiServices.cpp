/*
 * Puts up the modal boxes and file dialogs and hands the user's answers back as plain values. The
 * error, information and confirmation boxes are widened by FitCaption before they run, and both
 * file dialogs go through RunFileDialog. AskUnsavedChanges and ShowMessageList are implemented in
 * the interface class itself, so other implementations inherit them unless they override them.
 * Every dialog lives on the stack and is gone when its method returns.
 */
#include "UiServices.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "UiTexts.h"

namespace quenlox::app {

namespace {

QString RunFileDialog(QWidget* parent, const TFileDialogRequest& request,
                      QFileDialog::AcceptMode mode) {
    QFileDialog dialog(parent, request.caption, request.initialFolder, request.filter);
    dialog.setAcceptMode(mode);
    // Opening accepts only a file that exists; saving must also allow a name that is new.
    dialog.setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile
                                                       : QFileDialog::AnyFile);
    dialog.setDefaultSuffix(request.defaultSuffix);
    if (!request.proposedFileName.isEmpty())
        dialog.selectFile(request.proposedFileName);
    // A cancelled dialog gives an empty text, so callers have to test for that before using the
    // path.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().first();
}

/// A box sized for its text only cuts a long caption: the box is made at least as wide
/// as the caption needs in the title bar.
void FitCaption(QMessageBox& box) {
    // The layout belongs to QMessageBox and its kind is Qt's affair; if it is not a grid, the box
    // keeps its normal width.
    auto* layout = qobject_cast<QGridLayout*>(box.layout());
    if (layout == nullptr)
        return;
    // The title bar's buttons and margins take about this much beside the text.
    constexpr int kTitleBarExtra = 140;
    const int width = box.fontMetrics().horizontalAdvance(box.windowTitle()) + kTitleBarExtra;
    // The spacer gets a new row below the others and spans all columns, so it widens the box
    // without moving its contents. A caption 300 pixels wide asks for 440. The layout takes
    // ownership of the item.
    layout->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Expanding),
                    layout->rowCount(), 0, 1, layout->columnCount());
}

void ShowBox(QWidget* parent, QMessageBox::Icon icon, const QString& caption, const QString& text) {
    QMessageBox box(icon, caption, text, QMessageBox::Ok, parent);
    FitCaption(box);
    box.exec();
}

}  // namespace

void TQtUiServices::ShowError(QWidget* parent, const QString& caption, const QString& text) {
    ShowBox(parent, QMessageBox::Critical, caption, text);
}

void TQtUiServices::ShowInformation(QWidget* parent, const QString& caption, const QString& text) {
    ShowBox(parent, QMessageBox::Information, caption, text);
}

TUnsavedChoice TUiServices::AskUnsavedChanges(QWidget* parent, const QString& caption,
                                              const QString& text) {
    QMessageBox box(QMessageBox::Question, caption, text, QMessageBox::NoButton, parent);
    QPushButton* save = box.addButton(QStringLiteral("&Save"), QMessageBox::AcceptRole);
    QPushButton* discard = box.addButton(QStringLiteral("&Discard"), QMessageBox::DestructiveRole);
    QPushButton* cancel = box.addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
    // Enter and Esc both land on Cancel, the answer that neither saves nor drops anything.
    box.setDefaultButton(cancel);
    box.setEscapeButton(cancel);
    box.exec();
    if (box.clickedButton() == save)
        return TUnsavedChoice::Save;
    // Whatever is neither Save nor Discard counts as Cancel, a closed box included.
    return box.clickedButton() == discard ? TUnsavedChoice::Discard : TUnsavedChoice::Cancel;
}

void TUiServices::ShowMessageList(QWidget* parent, const QString& caption,
                                  const QStringList& messages) {
    // Goes through the virtual ShowInformation, so an implementation that overrides it also
    // receives single messages. An empty list does not stop here and opens the list box with a
    // count of 0.
    if (messages.size() == 1) {
        ShowInformation(parent, caption, messages.first());
        return;
    }
    QDialog box(parent);
    box.setObjectName(QStringLiteral("FormulaMessages"));
    box.setWindowTitle(caption);
    auto* list = new QPlainTextEdit(&box);
    list->setReadOnly(true);
    // Without wrapping, a line in the list is a line of a message; long ones scroll sideways.
    list->setLineWrapMode(QPlainTextEdit::NoWrap);
    list->setPlainText(messages.join(u'\n'));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, &box);
    // A button box only emits accepted; this connection is what makes OK close the dialog.
    QObject::connect(buttons, &QDialogButtonBox::accepted, &box, &QDialog::accept);
    auto* layout = new QVBoxLayout(&box);
    layout->addWidget(
        new QLabel(QString::fromUtf8(txt::kFormulaMessagesIntro).arg(messages.size()), &box));
    layout->addWidget(list);
    layout->addWidget(buttons);
    box.resize(560, 360);
    box.exec();
}

bool TQtUiServices::Confirm(QWidget* parent, const QString& caption, const QString& text) {
    QMessageBox box(QMessageBox::Question, caption, text, QMessageBox::NoButton, parent);
    QPushButton* yes = box.addButton(QStringLiteral("&Yes"), QMessageBox::YesRole);
    QPushButton* no = box.addButton(QStringLiteral("&No"), QMessageBox::NoRole);
    // Enter must never confirm by accident: No is the default, and Esc answers No too.
    box.setDefaultButton(no);
    box.setEscapeButton(no);
    FitCaption(box);
    box.exec();
    // Only a click on Yes confirms, so closing the box in another way answers No.
    return box.clickedButton() == yes;
}

QString TQtUiServices::GetOpenFileName(QWidget* parent, const TFileDialogRequest& request) {
    return RunFileDialog(parent, request, QFileDialog::AcceptOpen);
}

QString TQtUiServices::GetSaveFileName(QWidget* parent, const TFileDialogRequest& request) {
    // In save mode QFileDialog itself asks before an existing file is replaced, as that option is
    // left at its default.
    return RunFileDialog(parent, request, QFileDialog::AcceptSave);
}

void TQtUiServices::Beep() {
    QApplication::beep();
}

}  // namespace quenlox::app
