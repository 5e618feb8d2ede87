// The keyboard through the real window: Tab runs through each page in the order of its
// layout and leaves every grid and editor, each page's access keys are unique, and the
// real confirmation box answers No to Enter.

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QSet>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolTip>

#include "AppTestSupport.h"
#include "MainForm.h"
#include "ProjectActions.h"
#include "UiServices.h"
#include "Wizard.h"
#include "WizardWalk.h"

using namespace quenlox::app;
using namespace quenlox::app::test;

namespace {

/// The name a user would give the focused control: its own object name, or that of the
/// nearest named parent (a radio button's group, a grid's viewport).
QString NamedFocus() {
    // Focus usually sits on an inner widget without a name of its own, so the walk goes up through
    // the parents until a usable name turns up.
    for (QWidget* widget = QApplication::focusWidget(); widget != nullptr;
         widget = widget->parentWidget()) {
        const QString name = widget->objectName();
        // Names starting with "qt_" belong to Qt's own helper widgets, such as a scroll area's
        // viewport. Skipping them makes a focused grid report the grid's name.
        if (!name.isEmpty() && !name.startsWith(QStringLiteral("qt_")))
            return name;
    }
    return QStringLiteral("<none>");
}

/// The distinct controls Tab visits from `first` until it comes back to it.
QStringList TabCycle(QWidget* first) {
    // Qt reports a focus widget only for the active window, so the window has to be active before
    // setFocus() can show in NamedFocus().
    QApplication::setActiveWindow(first->window());
    first->setFocus(Qt::TabFocusReason);
    // The list starts with the name that really has the focus, not with the name of `first`. If
    // `first` hands the focus elsewhere, the comparison in the test shows it.
    QStringList visited{NamedFocus()};
    // The limit only has to exceed the longest expected cycle, which is the formula page with
    // parameters: 16 + 3 + 5 = 24 stops. It ends the loop when some control never lets the focus
    // go.
    for (int presses = 0; presses < 60; ++presses) {
        QWidget* focused = QApplication::focusWidget();
        if (focused == nullptr)
            return visited << QStringLiteral("<no focus>");
        // The formula editor takes Tab as text, as a code editor does; Ctrl+Tab leaves it.
        const auto* editor = qobject_cast<QPlainTextEdit*>(focused);
        QTest::keyClick(
            focused, Qt::Key_Tab,
            editor != nullptr && !editor->isReadOnly() ? Qt::ControlModifier : Qt::NoModifier);
        const QString name = NamedFocus();
        // This check comes before the append, so the starting control closes the cycle without
        // being listed twice.
        if (name == visited.first())
            return visited;
        // Only neighbouring repeats are merged, for example several presses that stay inside one
        // named control. A control reached again later is listed again and so breaks the expected
        // order.
        if (visited.last() != name)
            visited.append(name);
    }
    // Reached only when the first control never came round again. The marker makes the list differ
    // from every expected order and names the reason in the failure message.
    visited.append(QStringLiteral("<trapped>"));
    return visited;
}

}  // namespace

// Qt Test runs init() and cleanup() around every data row, and GoToPage() counts on this: it walks
// forward from the first page and has no way back. The page numbers in the data tables are
// GoToPage() cases, not plain wizard indexes: 3 is wizard page 1 with a circuit chosen, and 4 is
// wizard page 2 with the error budget shown.
class TestKeyboard : public TWindowFixture {
    Q_OBJECT
  private slots:
    void init() {
        StartWindow();
        FWindow->Flow().SetTemplateFolder(QUENLOX_TEMPLATE_DIR);
        QApplication::setActiveWindow(FWindow.get());
        QVERIFY(QTest::qWaitForWindowActive(FWindow.get()));
    }
    void cleanup() { CloseWindow(); }

    // Each expected list is one full turn of the Tab cycle. Its first name is also the control
    // where the test puts the focus, and its last name is the stop just before that control is
    // reached again.
    void tabFollowsTheLayout_data() {
        QTest::addColumn<int>("page");
        QTest::addColumn<bool>("tableForm");
        QTest::addColumn<QStringList>("order");
        const QStringList page1Left{"RadioGroupFunctionForm", "ThermistorTypeRadio",
                                    "CoefficientsGrid", "RadioGroupTemperatureUnits"};
        // These stops follow the left side in both forms of the first page. There is no BackButton
        // among them, because nothing lies before this page.
        const QStringList page1Right{"ResistanceChart", "EditChartTempMin", "EditChartTempMax",
                                     "BitBtn1",         "ProjectButton",    "NextButton",
                                     "ExitButton",      "HelpButton"};
        QTest::newRow("characteristic, analytical: the grid is left by Tab")
            << 0 << false << page1Left + page1Right;
        // The table form drops ThermistorTypeRadio from the cycle and adds the data toolbar and
        // DataGrid, so the left side has eight stops here instead of four.
        QTest::newRow("characteristic, table form") << 0 << true
                                                    << QStringList{"RadioGroupFunctionForm",
                                                                   "CoefficientsGrid",
                                                                   "RadioGroupTemperatureUnits",
                                                                   "ClearGridButton",
                                                                   "LoadCSVButton",
                                                                   "SaveAsCSVButton",
                                                                   "SortCSVButton",
                                                                   "DataGrid"} +
                                                           page1Right;
        const QStringList formulaPage{"ComboBoxADCResolution",
                                      "ComboBoxADCType",
                                      "EditTempMin",
                                      "EditTempMax",
                                      "ComboBoxTableShape",
                                      "EditTempStep",
                                      "ComboBoxResultTemperatureUnits",
                                      "EditTargetError",
                                      "ButtonChooseStep",
                                      "BitBtn2",
                                      "ToolButtonNewPreset",
                                      "ToolButtonLoadPreset",
                                      "ToolButtonSaveAsPreset",
                                      "ToolButtonCheckSyntax",
                                      "ComboBoxCircuit",
                                      "ScriptAdvMemo"};
        const QStringList formulaBar{"ProjectButton", "BackButton", "NextButton", "ExitButton",
                                     "HelpButton"};
        QTest::newRow("formula: toolbar before the editor, Ctrl+Tab leaves it")
            << 1 << false << formulaPage + formulaBar;
        // Choosing a circuit with parameters inserts three stops between the editor and the button
        // bar. The rest of the order must stay the same as in the row above.
        QTest::newRow("formula with parameters: the parameter table is left by Tab")
            << 3 << false
            << formulaPage +
                   QStringList{"ParameterTable", "ComboBoxValueSeries", "ButtonChooseValue"} +
                   formulaBar;
        const QStringList codeFields{
            "LabeledEditIdentName",       "EditPartNum",
            "ComboBoxAsmDialect",         "ComboBoxLineEnds",
            "FilenameEditResultFileName", "FilenameEditResultFileNameBrowse",
            "SpeedButtonSaveAll",         "PageControlSequence"};
        // This is the last wizard page, so the bar has no NextButton.
        const QStringList codeBar{"ProjectButton", "BackButton", "ExitButton", "HelpButton"};
        QTest::newRow("generate code")
            << 2 << false
            << codeFields + QStringList{"SpeedButton1", "ResultsGrid", "ResultChart"} + codeBar;
        // This row starts in the middle of the page, at the tolerance table. Since the order is a
        // cycle, the fields at the top of the page come last, and PageControlSequence leads back
        // to the tolerance table.
        QTest::newRow("generate code, error budget: the tolerance table is left by Tab")
            << 4 << false
            << QStringList{"BudgetToleranceTable", "EditMaxBudget", "BudgetBandsChart",
                           "BudgetShareChart",     "BudgetPanel",   "AccuracyViews"} +
                   codeBar + codeFields;
    }
    void tabFollowsTheLayout() {
        QFETCH(int, page);
        QFETCH(bool, tableForm);
        QFETCH(QStringList, order);
        GoToPage(page, tableForm);
        QWidget* start = FWindow->findChild<QWidget*>(order.first());
        QVERIFY(start != nullptr);
        const QStringList cycle = TabCycle(start);
        // The lists must match exactly, so a missing stop, an extra one or a swapped pair each
        // fail. The message prints the order actually visited.
        QVERIFY2(cycle == order, qPrintable(cycle.join(u' ')));
    }

    void everyLabelAndButtonHasAWorkingUniqueAccessKey_data() {
        QTest::addColumn<int>("page");
        QTest::addColumn<bool>("tableForm");
        QTest::newRow("characteristic, analytical") << 0 << false;
        QTest::newRow("characteristic, table form") << 0 << true;
        QTest::newRow("formula") << 1 << false;
        QTest::newRow("formula with parameters") << 3 << false;
        QTest::newRow("generate code") << 2 << false;
        QTest::newRow("generate code, error budget") << 4 << false;
    }
    void everyLabelAndButtonHasAWorkingUniqueAccessKey() {
        QFETCH(int, page);
        QFETCH(bool, tableForm);
        GoToPage(page, tableForm);
        // Maps each key to every control that claims it. Buttons, labels and tabs share the one
        // map, so a clash between different kinds of control is found too.
        QMap<QString, QStringList> owners;
        const auto own = [&owners](const QString& text, const QString& owner) {
            // mnemonic() turns the letter after "&" into a key, for example "E&xit" into Alt+X,
            // and returns an empty sequence when the text marks no letter.
            const QKeySequence key = QKeySequence::mnemonic(text);
            QVERIFY2(!key.isEmpty(), qPrintable(owner + QStringLiteral(" has no access key")));
            owners[key.toString()].append(owner);
        };
        // findChildren() also returns the controls of pages and tabs not shown. The visibility
        // test drops them, so a key may serve different controls on different pages.
        for (QAbstractButton* button : FWindow->findChildren<QAbstractButton*>()) {
            if (!button->isVisible() || button->objectName().startsWith(QStringLiteral("qt_")))
                continue;
            const QString owner = button->objectName() + u' ' + button->text();
            own(button->text(), owner);
            // A button works by the key its text shows only when it holds that shortcut.
            QVERIFY2(button->shortcut() == QKeySequence::mnemonic(button->text()),
                     qPrintable(owner));
        }
        for (QLabel* label : FWindow->findChildren<QLabel*>()) {
            // Labels set to rich text are left out of the access key rules.
            if (!label->isVisible() || label->textFormat() == Qt::RichText)
                continue;
            // Without a buddy a label shows its "&" as it stands.
            QVERIFY2(label->buddy() != nullptr || !label->text().contains(u'&'),
                     qPrintable(label->text()));
            // A label's key moves the focus to its buddy, so a label without one needs no key and
            // claims none.
            if (label->buddy() != nullptr)
                own(label->text(), label->text());
        }
        // The visibility test stands in the loop condition, so a hidden tab bar adds no keys.
        for (QTabBar* tabs : FWindow->findChildren<QTabBar*>())
            for (int i = 0; tabs->isVisible() && i < tabs->count(); ++i)
                own(tabs->tabText(i), tabs->tabText(i));
        // The Help button is in the expected bar of each page, so its key must be in the map. This
        // keeps the loop below from passing on an empty map.
        QVERIFY(owners.contains(QStringLiteral("Alt+H")));
        for (auto it = owners.cbegin(); it != owners.cend(); ++it)
            QVERIFY2(it.value().size() == 1,
                     qPrintable(it.key() + QStringLiteral(": ") + it.value().join(u' ')));
    }

    void accessKeysDoWhatTheyShow() {
        // The second item is the table form, which enables the data toolbar. A disabled Clear
        // button would not react to its key.
        Child<TRadioGroup>(FWindow.get(), "RadioGroupFunctionForm")->Item(1)->click();
        auto* data = Child<QAbstractItemView>(FWindow.get(), "DataGrid");
        data->model()->setData(data->model()->index(0, 0), QStringLiteral("25"));
        PressAlt(Qt::Key_L);  // Clear, on the data toolbar
        // A button's shortcut plays an animated click, and the action runs only when the button is
        // released a moment later. Checks after button keys therefore wait with QTRY, while a
        // label's key moves the focus at once and is compared directly.
        QTRY_COMPARE(data->model()->index(0, 0).data().toString(), QString());
        // ThermistorTypeRadio takes part only in the analytical form, so the page goes back to it
        // before the next key.
        Child<TRadioGroup>(FWindow.get(), "RadioGroupFunctionForm")->Item(0)->click();
        PressAlt(Qt::Key_P);
        QTRY_VERIFY(Child<TRadioGroup>(FWindow.get(), "ThermistorTypeRadio")->Item(1)->isChecked());
        PressAlt(Qt::Key_M);
        QCOMPARE(NamedFocus(), QStringLiteral("EditChartTempMin"));

        GoToPage(1, false);
        PressAlt(Qt::Key_T);
        QCOMPARE(NamedFocus(), QStringLiteral("EditTargetError"));
        // Alt+P chose a radio button on the first page and reaches a label's buddy here: keys need
        // to be unique only within the page shown.
        PressAlt(Qt::Key_P);
        QCOMPARE(NamedFocus(), QStringLiteral("ComboBoxTableShape"));
        PressAlt(Qt::Key_K);  // Check Range
        // The range check writes its result into this label, and the "=" shows that it ran.
        QTRY_VERIFY(Child<QLabel>(FWindow.get(), "LblNadcMin")->text().contains(u'='));

        FWindow->Wizard()->Next();
        QCOMPARE(FWindow->Wizard()->CurrentIndex(), 2);
        // The keyboard goes on in the page shown.
        QTRY_COMPARE(NamedFocus(), QStringLiteral("LabeledEditIdentName"));
        // The key of a tab selects that tab, here the second one with index 1.
        PressAlt(Qt::Key_A);
        QTRY_COMPARE(Child<QTabWidget>(FWindow.get(), "PageControlSequence")->currentIndex(), 1);
    }

    void tabInAnOpenCellEditorMovesOnAndLeavesAfterTheLastCell_data() {
        QTest::addColumn<bool>("tableForm");
        QTest::addColumn<QString>("grid");
        QTest::addColumn<QString>("after");
        QTest::newRow("coefficients: the names are skipped") << false << "CoefficientsGrid"
                                                             << "RadioGroupTemperatureUnits";
        QTest::newRow("measured data: the residuals are skipped") << true << "DataGrid"
                                                                  << "ResistanceChart";
    }
    void tabInAnOpenCellEditorMovesOnAndLeavesAfterTheLastCell() {
        QFETCH(bool, tableForm);
        QFETCH(QString, grid);
        QFETCH(QString, after);
        GoToPage(0, tableForm);
        auto* view = FWindow->findChild<QAbstractItemView*>(grid);
        const int rows = view->model()->rowCount();
        // Column 0 of the coefficient grid holds the names, so editing starts in column 1 there.
        // The data table is edited from column 0.
        const int first = tableForm ? 0 : 1;
        QModelIndex cell = view->model()->index(0, first);
        view->setFocus();
        view->setCurrentIndex(cell);
        view->edit(cell);
        QStringList visited;
        // The loop runs while the current cell has an open editor, which indexWidget() returns. In
        // the data table two columns are edited, so 2 * rows presses are just enough for one press
        // per cell, the last of which leaves the grid.
        for (int presses = 0; presses < 2 * rows && view->indexWidget(cell) != nullptr; ++presses) {
            QTest::keyClick(view->indexWidget(cell), Qt::Key_Tab);
            cell = view->currentIndex();
            visited.append(QStringLiteral("%1,%2").arg(cell.row()).arg(cell.column()));
        }
        // The starting cell is not expected, because a position is recorded only after each Tab.
        // With three coefficient rows the list is "1,1", "2,1" and then "2,1" again.
        QStringList expected;
        for (int row = 0; row < rows; ++row)
            for (int column = first; column <= (tableForm ? 1 : 1); ++column)
                if (row != 0 || column != first)
                    expected.append(QStringLiteral("%1,%2").arg(row).arg(column));
        expected.append(expected.last());  // the last cell stays current as the focus leaves
        QCOMPARE(visited, expected);
        QCOMPARE(NamedFocus(), after);
    }

    void escInAnOpenCellEditorCancelsTheEditOnly() {
        auto* view = Child<QAbstractItemView>(FWindow.get(), "CoefficientsGrid");
        const QModelIndex cell = view->model()->index(0, 1);
        // The cell editor is left open with the new text uncommitted, which is the state Esc has
        // to undo.
        TypeIntoOpenEditor(view, 0, 1, QStringLiteral("7"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QCOMPARE(view->indexWidget(cell), nullptr);
        // This is the text the cell shows before any input, leading spaces included, so the typed
        // 7 never reached the model.
        QCOMPARE(cell.data().toString(), QStringLiteral("  0"));
        // Esc in a plain edit closes the whole window. Here the cell editor must use up the key,
        // so the window stays, asks nothing and counts as unmodified.
        QVERIFY(FWindow->isVisible());
        QVERIFY(FUi->boxes.isEmpty());
        QVERIFY(!FWindow->ProjectActions()->Modified());
    }

    void keysATemperatureFieldRefusesAreExplained() {
        GoToPage(1, false);
        auto* minimum = Child<QLineEdit>(FWindow.get(), "EditTempMin");
        minimum->setFocus();
        minimum->clear();
        // "1e" is no number yet but can become one. The field therefore keeps the text, marks
        // itself invalid and fills the status label instead of refusing the key.
        QTest::keyClicks(minimum, QStringLiteral("1e"));
        QCOMPARE(minimum->text(), QStringLiteral("1e"));
        QVERIFY(minimum->property("invalid").toBool());
        QVERIFY(!Child<QLabel>(FWindow.get(), "LabelSweepStatus")->text().isEmpty());
        QTest::keyClicks(minimum, QStringLiteral("5"));
        QCOMPARE(minimum->text(), QStringLiteral("1e5"));
        QVERIFY(!minimum->property("invalid").toBool());
        // The configuration follows the typing directly; no Enter or change of focus is needed.
        QCOMPARE(double(FWindow->Flow().Configuration.TempratureMin), 1e5);
        // No number can contain "x", so this key is refused outright: the text stays "1e5", and
        // the one beep is the first of the whole test, as "1e" made none.
        QTest::keyClicks(minimum, QStringLiteral("x"));
        QCOMPARE(minimum->text(), QStringLiteral("1e5"));
        QCOMPARE(FUi->beeps, 1);
        QTRY_VERIFY(QToolTip::isVisible());
        QVERIFY(QToolTip::text().startsWith(QStringLiteral("'x' cannot be typed here")));
    }

    void confirmationAnswersNoToEnter_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("answer");
        QTest::newRow("Enter on the default button") << int(Qt::Key_Return) << false;
        QTest::newRow("Esc") << int(Qt::Key_Escape) << false;
        // Key 0 stands for no key at all and tells the test to click the Yes button instead.
        QTest::newRow("Yes clicked") << 0 << true;
    }
    void confirmationAnswersNoToEnter() {
        QFETCH(int, key);
        QFETCH(bool, answer);
        // The real service is used here rather than the recording FUi, so an actual QMessageBox
        // opens.
        TQtUiServices boxes;
        QString caption;
        int width = 0;
        // Confirm() blocks until the box is closed, so the answer has to be queued beforehand. The
        // zero timer fires inside the box's own event loop, and the captured locals stay alive
        // because Confirm() returns before they go out of scope.
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            QVERIFY(box != nullptr);
            // Caption and width are copied now, since the box is about to close, and are compared
            // after Confirm() has returned.
            caption = box->windowTitle();
            width = box->width();
            if (key == 0) {
                for (QAbstractButton* button : box->buttons())
                    if (button->text() == QStringLiteral("&Yes"))
                        button->click();
            } else {
                // The key goes to the box and not to a button, so the box itself picks its default
                // button for Enter and its escape button for Esc.
                QTest::keyClick(box, static_cast<Qt::Key>(key));
            }
        });
        const QString title = QStringLiteral("Temperature sensor lookup table generation tool");
        QCOMPARE(boxes.Confirm(FWindow.get(), title, QStringLiteral("Sure?")), answer);
        QCOMPARE(caption, title);
        // Wide enough for the caption, not only for the short text.
        QVERIFY(width > FWindow->fontMetrics().horizontalAdvance(title));
    }

  private:
    void PressAlt(Qt::Key key) {
        QWidget* focused = QApplication::focusWidget();
        // Qt Test offers a key to the shortcuts before it delivers it to the widget, so any widget
        // in the window will do as target. The window itself stands in when nothing has the focus.
        QTest::keyClick(focused != nullptr ? focused : FWindow.get(), key, Qt::AltModifier);
    }
    // The steps build on each other: page 4 goes through the formula page, then Next, then the two
    // tab changes. `tableForm` is combined only with page 0 in the data tables.
    void GoToPage(int page, bool tableForm) {
        if (tableForm) {
            Child<TRadioGroup>(FWindow.get(), "RadioGroupFunctionForm")->Item(1)->click();
            // Lets the pending layout and visibility changes of the form switch happen before
            // focus or visibility is looked at.
            QApplication::processEvents();
        }
        if (page >= 1)
            QVERIFY(WalkToFormulaPage(*FWindow, *FUi, TCharacteristic::Analytical));
        if (page == 3) {
            // The formula page with a circuit whose parameters show in the table.
            auto* circuit = Child<QComboBox>(FWindow.get(), "ComboBoxCircuit");
            const int index = circuit->findData(QStringLiteral("pullup-divider"));
            // The circuit is looked up by its item data, not by the shown text. findData() gives
            // -1 when it is absent, and index 0 is refused as well.
            QVERIFY(index > 0);
            circuit->setCurrentIndex(index);
            // setCurrentIndex() does not emit activated(), which Qt reserves for a choice made by
            // the user, so the test emits it itself.
            emit circuit->activated(index);
            QTRY_VERIFY(Child<QWidget>(FWindow.get(), "ParameterTable")->isVisible());
        }
        if (page == 2 || page == 4) {
            FWindow->Wizard()->Next();
            QCOMPARE(FWindow->Wizard()->CurrentIndex(), 2);
        }
        if (page == 4) {
            // The generate-code page with the accuracy tab's error budget shown.
            Child<QTabWidget>(FWindow.get(), "PageControlSequence")->setCurrentIndex(1);
            Child<QTabWidget>(FWindow.get(), "AccuracyViews")->setCurrentIndex(1);
            // The table lies in nested tabs, so both tab widgets must have switched before it can
            // be visible and take the focus.
            QTRY_VERIFY(Child<QWidget>(FWindow.get(), "BudgetToleranceTable")->isVisible());
        }
        QApplication::setActiveWindow(FWindow.get());
    }
};

// Q_OBJECT is used in a .cpp file here, so the generated moc code has to be included below, after
// the class definition.
QTEST_MAIN(TestKeyboard)
#include "tst_keyboard.moc"
