// The keyboard through the real window: Tab runs through each page in the order of its
// layout and leaves every grid and editor, each page's access keys are unique, and the
// real confirmation box answers No to Enter.

#include <QAbstractButton>
#include <QApplication>
#include <QKeySequence>
#include <QLabel>
#include <QMap>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QSet>
#include <QTest>
#include <QTimer>

#include "AppTestSupport.h"
#include "MainForm.h"
#include "UiServices.h"
#include "Wizard.h"
#include "WizardWalk.h"

using namespace quenlox::app;
using namespace quenlox::app::test;

namespace {

/// The name a user would give the focused control: its own object name, or that of the
/// nearest named parent (a radio button's group, a grid's viewport).
QString NamedFocus() {
    for (QWidget* widget = QApplication::focusWidget(); widget != nullptr;
         widget = widget->parentWidget()) {
        const QString name = widget->objectName();
        if (!name.isEmpty() && !name.startsWith(QStringLiteral("qt_")))
            return name;
    }
    return QStringLiteral("<none>");
}

/// The distinct controls Tab visits from `first` until it comes back to it.
QStringList TabCycle(QWidget* first) {
    QApplication::setActiveWindow(first->window());
    first->setFocus(Qt::TabFocusReason);
    QStringList visited{NamedFocus()};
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
        if (name == visited.first())
            return visited;
        if (visited.last() != name)
            visited.append(name);
    }
    visited.append(QStringLiteral("<trapped>"));
    return visited;
}

}  // namespace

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

    void tabFollowsTheLayout_data() {
        QTest::addColumn<int>("page");
        QTest::addColumn<bool>("tableForm");
        QTest::addColumn<QStringList>("order");
        const QStringList page1Left{"RadioGroupFunctionForm", "ThermistorTypeRadio",
                                    "CoefficientsGrid", "RadioGroupTemperatureUnits"};
        const QStringList page1Right{"ResistanceChart",  "EditChartTempMin", "BitBtn1",
                                     "EditChartTempMax", "ProjectButton",    "NextButton",
                                     "ExitButton",       "HelpButton"};
        QTest::newRow("characteristic, analytical: the grid is left by Tab")
            << 0 << false << page1Left + page1Right;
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
        QTest::newRow("formula: toolbar before the editor, Ctrl+Tab leaves it")
            << 1 << false
            << QStringList{"ComboBoxADCResolution",
                           "ComboBoxADCType",
                           "EditTempMin",
                           "EditTempMax",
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
                           "ScriptAdvMemo",
                           "ProjectButton",
                           "BackButton",
                           "NextButton",
                           "ExitButton",
                           "HelpButton"};
        QTest::newRow("generate code") << 2 << false
                                       << QStringList{"LabeledEditIdentName",
                                                      "EditPartNum",
                                                      "ComboBoxAsmDialect",
                                                      "ComboBoxLineEnds",
                                                      "FilenameEditResultFileName",
                                                      "FilenameEditResultFileNameBrowse",
                                                      "SpeedButtonSaveAll",
                                                      "PageControlSequence",
                                                      "SpeedButton1",
                                                      "ResultsGrid",
                                                      "ResultChart",
                                                      "ProjectButton",
                                                      "BackButton",
                                                      "ExitButton",
                                                      "HelpButton"};
    }
    void tabFollowsTheLayout() {
        QFETCH(int, page);
        QFETCH(bool, tableForm);
        QFETCH(QStringList, order);
        GoToPage(page, tableForm);
        QWidget* start = FWindow->findChild<QWidget*>(order.first());
        QVERIFY(start != nullptr);
        const QStringList cycle = TabCycle(start);
        QVERIFY2(cycle == order, qPrintable(cycle.join(u' ')));
    }

    void accessKeysAreUniqueOnEveryPage_data() {
        QTest::addColumn<int>("page");
        QTest::addColumn<bool>("tableForm");
        QTest::newRow("characteristic, table form") << 0 << true;
        QTest::newRow("formula") << 1 << false;
        QTest::newRow("generate code") << 2 << false;
    }
    void accessKeysAreUniqueOnEveryPage() {
        QFETCH(int, page);
        QFETCH(bool, tableForm);
        GoToPage(page, tableForm);
        QMap<QString, QStringList> owners;
        for (QAbstractButton* button : FWindow->findChildren<QAbstractButton*>())
            if (button->isVisible() && !button->shortcut().isEmpty())
                owners[button->shortcut().toString()].append(button->objectName());
        for (QLabel* label : FWindow->findChildren<QLabel*>()) {
            const QKeySequence key = QKeySequence::mnemonic(label->text());
            if (label->isVisible() && label->buddy() != nullptr && !key.isEmpty())
                owners[key.toString()].append(label->objectName());
        }
        QVERIFY(owners.contains(QStringLiteral("Alt+H")));
        for (auto it = owners.cbegin(); it != owners.cend(); ++it)
            QVERIFY2(it.value().size() == 1,
                     qPrintable(it.key() + QStringLiteral(": ") + it.value().join(u' ')));
    }

    void confirmationAnswersNoToEnter_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("answer");
        QTest::newRow("Enter on the default button") << int(Qt::Key_Return) << false;
        QTest::newRow("Esc") << int(Qt::Key_Escape) << false;
        QTest::newRow("Yes clicked") << 0 << true;
    }
    void confirmationAnswersNoToEnter() {
        QFETCH(int, key);
        QFETCH(bool, answer);
        TQtUiServices boxes;
        QString caption;
        int width = 0;
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            QVERIFY(box != nullptr);
            caption = box->windowTitle();
            width = box->width();
            if (key == 0) {
                for (QAbstractButton* button : box->buttons())
                    if (button->text() == QStringLiteral("&Yes"))
                        button->click();
            } else {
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
    void GoToPage(int page, bool tableForm) {
        if (tableForm) {
            Child<TRadioGroup>(FWindow.get(), "RadioGroupFunctionForm")->Item(1)->click();
            QApplication::processEvents();
        }
        if (page >= 1)
            QVERIFY(WalkToFormulaPage(*FWindow, *FUi, TCharacteristic::Analytical));
        if (page == 2) {
            FWindow->Wizard()->Next();
            QCOMPARE(FWindow->Wizard()->CurrentIndex(), 2);
        }
        QApplication::setActiveWindow(FWindow.get());
    }
};

QTEST_MAIN(TestKeyboard)
#include "tst_keyboard.moc"
