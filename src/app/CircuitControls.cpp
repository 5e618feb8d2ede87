/*
 * Keeps the circuit drop-down and the parameter table in step with the formula held by the flow. A
 * picked preset goes to the flow, then FormulaReplaced is emitted, then both widgets are filled
 * again from the flow. A typed value also goes to the flow first and is signalled only if the flow
 * takes it; otherwise the cell gets back the value in effect. Since the flow is the one source of
 * what is shown, ShowFormulaState can be called after a change to the formula from elsewhere.
 */
#include "CircuitControls.h"

#include <algorithm>

#include <QAbstractItemView>
#include <QComboBox>
#include <QCoreApplication>
#include <QHeaderView>
#include <QLabel>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStandardItemModel>
#include <QTableWidget>

#include "AppException.h"
#include "ElidingComboBox.h"
#include "PageHelpers.h"
#include "StringGridView.h"
#include "UiTexts.h"
#include "flow/Flow.h"
#include "util/Error.h"

namespace quenlox::app {

namespace {

constexpr int kCircuitHelpContext = 230;
constexpr int kParameterTableHelpContext = 231;
constexpr int kValueColumn = 1;
constexpr int kVisibleRows = 4;
constexpr int kShownCharacters = 14;

enum TColumn { kNameColumn = 0, kUnitColumn = 2, kDescriptionColumn = 3 };

QTableWidgetItem* ReadOnlyItem(const std::string& text) {
    auto* item = new QTableWidgetItem(FromCoreText(text));
    item->setFlags(item->flags() & ~Qt::ItemIsEditable);
    return item;
}

/// What the drop-down shows for a preset: its description, or its name without one.
const std::string& ShownName(const TCircuitPreset& preset) {
    return preset.Description.empty() ? preset.Name : preset.Description;
}

/// The value the formula runs with, as its setting or declaration wrote it.
std::string ValueText(const TFormulaParameter& parameter, const TParameterSettings& settings) {
    std::string text = parameter.ValueText;
    // The list searched holds this parameter alone, so index 0 means that the setting names it, by
    // FindParameter's own rule for matching names. The loop runs on after a match: the last
    // matching setting wins over earlier ones and over the declaration.
    for (const TParameterSetting& setting : settings)
        if (FindParameter({parameter}, setting.Name) == 0)
            text = setting.Text;
    return text;
}

}  // namespace

TCircuitControls::TCircuitControls(quenlox::TQuenloxFlow& flow, TAppExceptionHandler& errors,
                                   QWidget* parent)
    : QObject(parent), FFlow(flow), FErrors(errors) {
    FLabel = new QLabel(QString::fromUtf8(txt::kCircuitLabel), parent);
    FCircuit = new TElidingComboBox(parent);
    Describe(FCircuit, "ComboBoxCircuit", txt::kCircuitHint, kCircuitHelpContext);
    // As wide as its row allows, at least a few words; the list opens as wide as its
    // descriptions.
    FCircuit->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    FCircuit->setMinimumContentsLength(kShownCharacters);
    FCircuit->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    FLabel->setBuddy(FCircuit);

    FTable = new TTabLeavingView<QTableWidget>(
        0, static_cast<int>(std::size(txt::kParameterTableTitles)), parent);
    FTable->setTabKeyNavigation(false);
    Describe(FTable, "ParameterTable", txt::kParameterTableHint, kParameterTableHelpContext);
    QStringList titles;
    for (const char* title : txt::kParameterTableTitles) titles << QString::fromUtf8(title);
    FTable->setHorizontalHeaderLabels(titles);
    FTable->verticalHeader()->hide();
    FTable->horizontalHeader()->setStretchLastSection(true);
    FTable->setSelectionMode(QAbstractItemView::SingleSelection);
    FTable->setWordWrap(false);
    FTable->hide();

    LoadPresets();
    // activated comes from the user's choice, not from setCurrentIndex, and comes even when the
    // current item is chosen again. itemChanged also comes from changes made in code, so code that
    // writes cells has to block the table's signals.
    connect(FCircuit, &QComboBox::activated, this, &TCircuitControls::CircuitChosen);
    connect(FTable, &QTableWidget::itemChanged, this, &TCircuitControls::ParameterEdited);
}

void TCircuitControls::LoadPresets() {
    FCircuit->addItem(QString::fromUtf8(txt::kCircuitOwnFormulaItem));
    // The first item names a formula of the user's own: it shows, it is not picked.
    if (auto* model = qobject_cast<QStandardItemModel*>(FCircuit->model()))
        model->item(0)->setEnabled(false);
    try {
        const std::string programFolder = ToCorePath(QCoreApplication::applicationDirPath() + u'/');
        FPresets = LoadCircuitPresets(FindPresetsFolder(programFolder));
    } catch (const Error& error) {
        // FPresets is still empty here and the own-formula item is the only one in the list; the
        // parameter table works without presets.
        FCircuit->setEnabled(false);
        FCircuit->setToolTip(FromCoreText(error.message()));
        return;
    }
    // Listed by what they are, as the user reads them.
    std::stable_sort(FPresets.begin(), FPresets.end(),
                     [](const TCircuitPreset& a, const TCircuitPreset& b) {
                         return FromCoreText(ShownName(a))
                                    .compare(FromCoreText(ShownName(b)), Qt::CaseInsensitive) < 0;
                     });
    // The items must follow FPresets in its sorted order, because CircuitChosen turns an item's
    // index back into a preset. The name goes along as the item's data, by which ShowFormulaState
    // finds it.
    for (const TCircuitPreset& preset : FPresets) {
        FCircuit->addItem(FromCoreText(ShownName(preset)), FromCoreText(preset.Name));
        FCircuit->setItemData(FCircuit->count() - 1, FromCoreText(preset.Name), Qt::ToolTipRole);
    }
    // The scroll bar's width is added so that it does not cover the end of the widest description.
    FCircuit->view()->setMinimumWidth(FCircuit->view()->sizeHintForColumn(0) +
                                      FCircuit->view()->verticalScrollBar()->sizeHint().width());
}

void TCircuitControls::ShowFormulaState() {
    {
        const QSignalBlocker blocker(FCircuit);
        const int index = FCircuit->findData(FromCoreText(FFlow.FormulaPreset()));
        // findData gives -1 for a name that no item carries; the own-formula item then shows.
        // Being disabled keeps the user from picking that item, not the code from selecting it.
        FCircuit->setCurrentIndex(index > 0 ? index : 0);
    }
    FillParameterTable();
}

void TCircuitControls::CircuitChosen(int index) {
    // Item 0 is the own formula, so item n stands for FPresets[n - 1]: with 3 presets the indexes
    // 1 to 3 pass, and 3 takes FPresets[2].
    if (index <= 0 || index > static_cast<int>(FPresets.size()))
        return;
    const TCircuitPreset& preset = FPresets[static_cast<std::size_t>(index - 1)];
    if (FFlow.FormulaModified() &&
        !FErrors.Ui().Confirm(
            FCircuit, QString::fromUtf8(txt::kConfirmCaption),
            QString::fromUtf8(txt::kCircuitReplaceText).arg(FCircuit->itemText(index)))) {
        // The drop-down already shows the refused circuit by now, so it is set back to what the
        // flow still holds.
        ShowFormulaState();
        return;
    }
    // The flow must hold the new lines before the signal, as receivers read them from there. The
    // controls are filled last, from the flow as the receivers leave it.
    FFlow.PickCircuitPreset(preset);
    emit FormulaReplaced();
    ShowFormulaState();
}

void TCircuitControls::FillParameterTable() {
    TFormulaParameters parameters;
    try {
        parameters = FFlow.FormulaParameters();
    } catch (const Error&) {
        // A declaration being typed: the check of the formula reports it.
    }
    // Setting a cell raises itemChanged; without the blocker each value filled in would reach
    // ParameterEdited as if the user had typed it.
    const QSignalBlocker blocker(FTable);
    FTable->setRowCount(static_cast<int>(parameters.size()));
    for (int row = 0; row < FTable->rowCount(); ++row) {
        const TFormulaParameter& parameter = parameters[static_cast<std::size_t>(row)];
        FTable->setItem(row, kNameColumn, ReadOnlyItem(parameter.Name));
        FTable->setItem(
            row, kValueColumn,
            new QTableWidgetItem(FromCoreText(ValueText(parameter, FFlow.ParameterSettings()))));
        FTable->setItem(row, kUnitColumn, ReadOnlyItem(parameter.Unit));
        QTableWidgetItem* description = ReadOnlyItem(parameter.Description);
        description->setToolTip(description->text());
        FTable->setItem(row, kDescriptionColumn, description);
    }
    FTable->resizeColumnToContents(kNameColumn);
    FitTableHeight();
    FTable->setVisible(!parameters.empty());
}

void TCircuitControls::FitTableHeight() {
    // As high as its rows, up to a few: the editor keeps the rest of the column.
    const int rows = std::clamp(FTable->rowCount(), 1, kVisibleRows);
    // With 2 parameters the table is 2 rows high, with 6 it stays at 4 and scrolls. The lower
    // bound of 1 matters only while the table is empty and thus hidden.
    FTable->setFixedHeight(FTable->horizontalHeader()->sizeHint().height() +
                           rows * FTable->verticalHeader()->defaultSectionSize() +
                           2 * FTable->frameWidth());
}

void TCircuitControls::ParameterEdited(QTableWidgetItem* item) {
    if (item->column() != kValueColumn)
        return;
    // The name column is read-only, so its text is still the declared name; the search after a
    // refusal relies on that too.
    const std::string name = ToCoreText(FTable->item(item->row(), kNameColumn)->text());
    const std::string text = ToCoreText(item->text());
    if (FErrors.Guard([&] { FFlow.SetParameterValue(name, text); })) {
        // `item` is not touched after the signal: a receiver that fills the table anew replaces
        // the cell's item, and the table deletes the old one.
        emit ParameterValueChanged();
        return;
    }
    // The value in effect stays, and the cell shows it again.
    for (const TFormulaParameter& parameter : FFlow.FormulaParameters())
        if (parameter.Name == name) {
            // Without the blocker, putting the text back would raise itemChanged and enter this
            // method again.
            const QSignalBlocker blocker(FTable);
            item->setText(FromCoreText(ValueText(parameter, FFlow.ParameterSettings())));
        }
}

}  // namespace quenlox::app
