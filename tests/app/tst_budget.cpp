// The error budget where the user sees it, driven through the real window: the accuracy
// tab's tolerance table, the budget limit, the figures and the two charts; and the formula
// page's choice of a standard value for a parameter.

#include <QApplication>
#include <QAreaSeries>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include "AccuracyTab.h"
#include "AppTestSupport.h"
#include "BudgetPanel.h"
#include "MainForm.h"
#include "ProgressBarForm.h"
#include "ScriptAdvMemo.h"
#include "WizardWalk.h"
#include "flow/ChooseValue.h"
#include "flow/Flow.h"

using namespace quenlox::app;
using namespace quenlox::app::test;

namespace {

/// The warning colour of the pages.
const QColor kRed(255, 0, 0);

}  // namespace

// Most tests start from WalkToResults, which leaves the wizard on page 3 with a finished report.
// They then change a cell or the limit as a user would and wait for the next ReportShown before
// reading figures, warning or charts. A refused entry gives its error at once, so no wait follows
// it. The tests of the standard value stay on page 2, where click() returns only when the choice
// has ended.
class TestBudget : public TWindowFixture {
    Q_OBJECT
  private slots:
    void init() {
        StartWindow();
        FWindow->Flow().SetTemplateFolder(QUENLOX_TEMPLATE_DIR);
    }
    void cleanup() { CloseWindow(); }

    // Follows two typed tolerances through the figures and both charts to the project, which must
    // keep them as they were typed.
    void tolerancesTypedShowTheBudget() {
        QVERIFY(WalkToResults());
        QTableWidget* table = Panel()->ToleranceTable();
        QVERIFY(table != nullptr);
        QCOMPARE(Panel()->Figures()->text(),
                 QStringLiteral("Give a tolerance to see what a reading through real parts is "
                                "worth."));
        // The start formula declares nothing: the reserved sources only.
        QStringList sources;
        for (int row = 0; row < table->rowCount(); ++row) sources << table->item(row, 0)->text();
        QCOMPARE(sources,
                 (QStringList{"r0", "b", "t0", "class", "offset", "gain", "inl", "dissipation"}));

        // Created after the walk, so the first report, which had no tolerances, is not among the
        // recorded signals.
        QSignalSpy shown(Tab(), &TAccuracyTab::ReportShown);
        // Changing an item's text makes the table emit its change signal, the same one that
        // follows an edit in the cell.
        table->item(RowOf("r0"), 1)->setText(QStringLiteral("1%"));
        // wait() returns at the next emission after it is called. Waiting after each edit gives
        // each tolerance its own finished report, so the texts below come from one that knows
        // both.
        QVERIFY(shown.wait(10000));
        table->item(RowOf("offset"), 1)->setText(QStringLiteral("2"));
        QVERIFY(shown.wait(10000));
        QVERIFY2(FUi->ErrorTexts().isEmpty(), qPrintable(FUi->ErrorTexts().join(u'\n')));
        const QString figures = Panel()->Figures()->text();
        QVERIFY2(figures.startsWith(QStringLiteral("Worst case: ")), qPrintable(figures));
        QVERIFY2(figures.contains(QStringLiteral("\nr0: ")), qPrintable(figures));
        QVERIFY2(figures.contains(QStringLiteral("\noffset: ")), qPrintable(figures));
        QCOMPARE(Panel()->Warning()->text(), QString());

        // The bands: the worst case and the RSS, either side of zero; the shares stacked.
        const QList<QAreaSeries*> bands = Panel()->BandsChart()->Areas();
        // The first area is the worst case and the second the RSS. A root sum of squares cannot
        // exceed the plain sum: shares of 3 and 4 give 5 against 7. A larger RSS would mean
        // swapped areas or a wrong sum.
        QCOMPARE(bands.size(), 2);
        // One point for each table row: -40 to 125 in steps of 1 gives 166.
        QCOMPARE(bands[0]->upperSeries()->count(), 166);
        for (int i = 0; i < bands[0]->upperSeries()->count(); ++i) {
            const QPointF worst = bands[0]->upperSeries()->at(i);
            QCOMPARE(bands[0]->lowerSeries()->at(i).y(), -worst.y());
            QVERIFY(bands[1]->upperSeries()->at(i).y() <= worst.y());
        }
        const QList<QAreaSeries*> layers = Panel()->ShareChart()->Areas();
        // Two typed tolerances give four layers, because the stack also holds errors that have no
        // cell in the table, such as the lookup's own.
        QCOMPARE(layers.size(), 4);
        QCOMPARE(layers[0]->name(), QStringLiteral("r0"));
        QCOMPARE(layers[3]->name(), QStringLiteral("lookup"));
        // The shares are stacked, so the upper edge of the last layer is their sum and must meet
        // the worst case of the other chart at each row.
        for (int i = 0; i < layers[3]->upperSeries()->count(); ++i)
            QCOMPARE(layers[3]->upperSeries()->at(i).y(), bands[0]->upperSeries()->at(i).y());

        const quenlox::TProject project = FWindow->Flow().CurrentProject();
        // The settings hold the text as typed, "1%" with its sign, and only the sources that were
        // given a value.
        QCOMPARE(project.Tolerance.Settings,
                 (quenlox::TToleranceSettings{{"r0", "1%"}, {"offset", "2"}}));
    }

    // An accepted value comes first, so that the test can tell putting back the last good text
    // from merely clearing the cell.
    void aRefusedToleranceIsShownAndPutBack() {
        QVERIFY(WalkToResults());
        QTableWidget* table = Panel()->ToleranceTable();
        QSignalSpy shown(Tab(), &TAccuracyTab::ReportShown);
        table->item(RowOf("r0"), 1)->setText(QStringLiteral("1%"));
        QVERIFY(shown.wait(10000));
        // Needed for the exact comparison of the whole error list below.
        FUi->ClearRecords();
        table->item(RowOf("r0"), 1)->setText(QStringLiteral("1"));
        // No wait here: the refusal and the restored cell must be in place when setText returns.
        QCOMPARE(FUi->ErrorTexts(),
                 QStringList{"The tolerance r0 needs a percentage such as 1%, not '1'"});
        QCOMPARE(table->item(RowOf("r0"), 1)->text(), QStringLiteral("1%"));
        table->item(RowOf("class"), 1)->setText(QStringLiteral("A"));
        // The list has not been cleared since the first refusal, so 2 means exactly one more
        // error.
        QCOMPARE(FUi->ErrorTexts().size(), 2);
        // No class was accepted before, so putting back means an empty cell.
        QCOMPARE(table->item(RowOf("class"), 1)->text(), QString());
        // The refused entries must leave no trace here, not even a class with an empty value.
        QCOMPARE(FWindow->Flow().Tolerances().Settings,
                 (quenlox::TToleranceSettings{{"r0", "1%"}}));
    }

    void aLimitBelowTheWorstCaseWarnsInRed() {
        QVERIFY(WalkToResults());
        QSignalSpy shown(Tab(), &TAccuracyTab::ReportShown);
        Panel()->ToleranceTable()->item(RowOf("offset"), 1)->setText(QStringLiteral("2"));
        QVERIFY(shown.wait(10000));
        QLineEdit* limit = Panel()->LimitEdit();
        limit->setText(QStringLiteral("0.5"));
        // setText does not emit editingFinished, which QLineEdit sends when the user presses Enter
        // or leaves the field, so the test emits it. A changed limit then brings a new report,
        // which the next line waits for.
        emit limit->editingFinished();
        QVERIFY(shown.wait(10000));
        // The core's message, naming the row's largest source.
        const QString warning = Panel()->Warning()->text();
        // The worst case's number is left out of the comparison; the fixed words on either side of
        // it are checked instead.
        QVERIFY2(
            warning.startsWith(QStringLiteral("The error budget is exceeded: the worst case is ")),
            qPrintable(warning));
        QVERIFY2(warning.contains(QStringLiteral(
                     ", above the limit of 0.5; the largest source there is offset (")),
                 qPrintable(warning));
        QCOMPARE(Panel()->Warning()->palette().color(QPalette::WindowText), kRed);
        // A limit far above the worst case must clear the warning that the previous report left.
        limit->setText(QStringLiteral("100"));
        emit limit->editingFinished();
        QVERIFY(shown.wait(10000));
        QCOMPARE(Panel()->Warning()->text(), QString());
        QCOMPARE(FWindow->Flow().Tolerances().MaxBudget->Value, 100.0L);
    }

    void chooseValueTakesTheBestStandardValue() {
        QVERIFY(WalkToFormulaPage(*FWindow, *FUi, TCharacteristic::Analytical));
        auto* choose = Child<QPushButton>(FWindow.get(), "ButtonChooseValue");
        QVERIFY(choose != nullptr);
        // The start formula declares no parameter, so there is nothing to choose a value for and
        // the button stays hidden until the text below declares R1.
        QVERIFY(!choose->isVisible());
        auto* editor = Child<TScriptAdvMemo>(FWindow.get(), "ScriptAdvMemo");
        editor->setPlainText(
            QStringLiteral("' param R1 = 5K ohm \"divider\"\n"
                           "Nadc = NADCMax * Rt / (Rt + R1)\n"));
        QVERIFY(choose->isVisible());
        // Entry 0 is the E12 series, the same one passed to ChooseStandardValue below.
        Child<QComboBox>(FWindow.get(), "ComboBoxValueSeries")->setCurrentIndex(0);
        // Taken before the click, because the click changes R1 in the project and the expected
        // value must be worked out from the same starting point.
        const quenlox::TProject before = FWindow->Flow().CurrentProject();
        // The expected value comes from calling the choice directly. The test therefore proves
        // that the page passes on the right project and series and shows the result, not that the
        // value itself is the best.
        const long double expected =
            quenlox::ChooseStandardValue(before, {"R1", quenlox::TStandardSeries::ssE12});
        choose->click();
        QVERIFY2(FUi->ErrorTexts().isEmpty(), qPrintable(FUi->ErrorTexts().join(u'\n')));
        // QString::arg has no overload for long double, so the value is converted for the text.
        // The stored setting below is compared at full precision.
        QCOMPARE(Child<QLabel>(FWindow.get(), "LabelChosenValue")->text(),
                 QStringLiteral("R1 = %1 ohm (E12)").arg(static_cast<double>(expected)));
        QCOMPARE(FWindow->Flow().ParameterSettings().back().Value, expected);
        auto* parameters = Child<QTableWidget>(FWindow.get(), "ParameterTable");
        QCOMPARE(parameters->item(0, 1)->text(),
                 QStringLiteral("%1").arg(static_cast<double>(expected)));
    }

    /// The choice runs behind the progress window, whose Cancel ends it with the value as
    /// it was.
    void chooseValueRunsBehindTheProgressWindow() {
        QVERIFY(WalkToFormulaPage(*FWindow, *FUi, TCharacteristic::Analytical));
        // Some milliseconds an evaluation: the choice's sweeps take seconds.
        Child<TScriptAdvMemo>(FWindow.get(), "ScriptAdvMemo")
            ->setPlainText(QStringLiteral("' param R1 = 5K ohm \"divider\"\n"
                                          "X = 0\nFOR I = 1 TO 2000\n  X = Sqrt(X + I)\n"
                                          "NEXT I\nNadc = NADCMax * Rt / (Rt + R1)\n"));
        const auto before = FWindow->Flow().ParameterSettings();
        bool cancelled = false;
        // The click on the choose button does not return until the choice has ended, so the test
        // cannot press Cancel after it. This timer fires in the event loop that runs meanwhile and
        // presses it from there.
        QTimer poll;
        connect(&poll, &QTimer::timeout, this, [&] {
            for (QWidget* top : QApplication::topLevelWidgets()) {
                auto* progress = qobject_cast<TProgressBarForm*>(top);
                if (progress == nullptr || !progress->isVisible() || cancelled)
                    continue;
                // Set before the click, so that a later tick, even one that arrives while the
                // click is being handled, does not press Cancel again.
                cancelled = true;
                progress->findChild<QPushButton*>("ProgressCancelButton")->click();
            }
        });
        poll.start(50);
        Child<QPushButton>(FWindow.get(), "ButtonChooseValue")->click();
        poll.stop();
        // Shows that the progress window did appear. If the choice ended before a tick found the
        // window, the checks below would say nothing about cancelling.
        QVERIFY(cancelled);
        // Cancelling is the user's wish, so it is reported in the label and not as an error.
        QVERIFY2(FUi->ErrorTexts().isEmpty(), qPrintable(FUi->ErrorTexts().join(u'\n')));
        QCOMPARE(Child<QLabel>(FWindow.get(), "LabelChosenValue")->text(),
                 QStringLiteral("The sweep was cancelled"));
        QVERIFY(FWindow->Flow().ParameterSettings() == before);
    }

  private:
    TAccuracyTab* Tab() { return Child<TAccuracyTab>(FWindow.get(), "TabSheetAccuracy"); }
    TBudgetPanel* Panel() { return Child<TBudgetPanel>(FWindow.get(), "BudgetPanel"); }

    // Finds the row by the name in column 0, so the tests do not depend on the order of the
    // sources. For an unknown name it gives -1, for which the table has no item; callers use the
    // item without a check, so they must pass a source that is listed.
    int RowOf(const char* source) {
        QTableWidget* table = Panel()->ToleranceTable();
        for (int row = 0; row < table->rowCount(); ++row)
            if (table->item(row, 0)->text() == QLatin1String(source))
                return row;
        return -1;
    }

    /// A 10 kOhm NTC on the start formula at 10 bits over -40..125 in steps of 1, on page 3
    /// with the accuracy tab shown.
    bool WalkToResults() {
        if (!WalkToFormulaPage(*FWindow, *FUi, TCharacteristic::Analytical))
            return false;
        // Entry 4 is 10 bits, as the list starts at 6.
        Child<QComboBox>(FWindow.get(), "ComboBoxADCResolution")->setCurrentIndex(4);
        Child<QLineEdit>(FWindow.get(), "EditTempMin")->setText(QStringLiteral("-40"));
        Child<QLineEdit>(FWindow.get(), "EditTempMax")->setText(QStringLiteral("125"));
        Child<QLineEdit>(FWindow.get(), "EditTempStep")->setText(QStringLiteral("1"));
        FWindow->Wizard()->Next();
        if (FWindow->Wizard()->CurrentIndex() != 2)
            return false;
        auto* tabs = Child<QTabWidget>(FWindow.get(), "PageControlSequence");
        // Bringing the tab to the front starts the report without the delay it has behind another
        // tab.
        tabs->setCurrentWidget(Tab());
        QSignalSpy shown(Tab(), &TAccuracyTab::ReportShown);
        // The report may be finished already, and wait() sees only later emissions, so Computing()
        // is asked first. The result is false if ten seconds pass without a report or if an error
        // was shown.
        return (!Tab()->Computing() || shown.wait(10000)) && FUi->ErrorTexts().isEmpty();
    }
};

QTEST_MAIN(TestBudget)
#include "tst_budget.moc"
