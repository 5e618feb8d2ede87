// What the user typed reaches every command through the real window: a cell editor still
// open is committed by the commands that read it, one unsaved-changes question guards
// every way out (Exit, Esc, the close button, Open), and a switch of the result units
// converts the sweep instead of relabelling its numbers.

#include <QAbstractItemView>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QScatterSeries>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

#include "AppTestSupport.h"
#include "MainForm.h"
#include "ProjectActions.h"
#include "ResistanceChartView.h"
#include "WizardWalk.h"
#include "flow/Flow.h"
#include "project/ProjectFile.h"

using namespace quenlox::app;
using namespace quenlox::app::test;

namespace {

enum class TCommand { AltN, CtrlS, RefreshChart, Close };

}  // namespace

// Lets the enum be a column of test data. The macro specialises a Qt template, so it has to stand
// outside the unnamed namespace.
Q_DECLARE_METATYPE(TCommand)

class TestWindowInput : public TWindowFixture {
    Q_OBJECT
  private slots:
    // Shortcuts and QApplication::focusWidget() work only in an active window, so the window is
    // activated and waited for before any test sends keys.
    void init() {
        StartWindow();
        FWindow->Flow().SetTemplateFolder(QUENLOX_TEMPLATE_DIR);
        QApplication::setActiveWindow(FWindow.get());
        QVERIFY(QTest::qWaitForWindowActive(FWindow.get()));
        QVERIFY(FOut.isValid());
    }
    void cleanup() { CloseWindow(); }

    void openCellEditIsCommittedByEveryCommand_data() {
        QTest::addColumn<TCommand>("command");
        QTest::newRow("Alt+N") << TCommand::AltN;
        QTest::newRow("Ctrl+S") << TCommand::CtrlS;
        QTest::newRow("Refresh Chart") << TCommand::RefreshChart;
        QTest::newRow("closing the window") << TCommand::Close;
    }
    // Saves the project first, then types a new third coefficient into a cell editor and leaves it
    // open. Each command must then act on 9.5e-8 and not on the value saved before.
    void openCellEditIsCommittedByEveryCommand() {
        QFETCH(TCommand, command);
        TypeCoefficients(*FWindow, kNtc10kCoefficients);
        const QString path = FOut.filePath(QStringLiteral("typed.quenlox"));
        FUi->saveAnswers = {path};
        FWindow->ProjectActions()->SaveProject();
        // The 16 characters are the 13 of the file name and the 3 of the separator, so any mark
        // placed before the name would fail the comparison.
        QCOMPARE(FWindow->windowTitle().left(16), QStringLiteral("typed.quenlox - "));

        auto* grid = Child<QAbstractItemView>(FWindow.get(), "CoefficientsGrid");
        TypeIntoOpenEditor(grid, 2, 1, QStringLiteral("9.5e-8"));
        // The open editor has the focus, so the shortcuts below arrive where a user's keys would,
        // and must get past the editor.
        QWidget* focused = QApplication::focusWidget();
        switch (command) {
            case TCommand::AltN:
                QTest::keyClick(focused, Qt::Key_N, Qt::AltModifier);
                // Polls instead of checking once, so a page change that needs the event loop is
                // still seen.
                QTRY_COMPARE(FWindow->Wizard()->CurrentIndex(), 1);
                break;
            case TCommand::CtrlS:
                QTest::keyClick(focused, Qt::Key_S, Qt::ControlModifier);
                // Reads the file back and compares the text of the coefficient, so the value must
                // be saved as it was typed and not in another number format.
                QCOMPARE(quenlox::LoadProjectFile(path.toStdString())
                             .Characteristic.Coefficients[2]
                             .Text,
                         std::string("9.5e-8"));
                QVERIFY(!FWindow->ProjectActions()->Modified());
                QCOMPARE(FWindow->windowTitle().left(16), QStringLiteral("typed.quenlox - "));
                // The file has already shown the value, so the check of the configuration after
                // the switch is left to Alt+N and Refresh Chart.
                return;
            case TCommand::RefreshChart:
                FWindow->Actions().Action(QStringLiteral("RefreshChart"))->trigger();
                break;
            case TCommand::Close:
                FUi->unsavedAnswers = {TUnsavedChoice::Save};
                QVERIFY(FWindow->close());
                // The project was saved just before the edit, so a question appears only if the
                // value in the open editor counts as a change. Exactly one box also rules out a
                // second question or an error message.
                QCOMPARE(FUi->boxes.size(), 1);
                QCOMPARE(quenlox::LoadProjectFile(path.toStdString())
                             .Characteristic.Coefficients[2]
                             .Text,
                         std::string("9.5e-8"));
                return;
        }
        // Reached by Alt+N and Refresh Chart, which write no file; index 2 is the grid row edited
        // above.
        QCOMPARE(double(FWindow->Flow().Configuration.CoefficientValue(2)), 9.5e-8);
        QCOMPARE(FUi->ErrorTexts(), QStringList());
    }

    void openCellEditIsCommittedInEveryForm_data() {
        QTest::addColumn<int>("form");
        QTest::addColumn<QString>("grid");
        // Indexed by the position of the form in the radio group. Position 1 is a blank
        // placeholder, because that form is edited in the other grid and gets its own row below.
        const char* coefficientForms[] = {"analytical",   "",           "beta", "three points",
                                          "platinum RTD", "silicon PTC"};
        for (int form : {0, 2, 3, 4, 5})
            QTest::newRow(coefficientForms[form]) << form << "CoefficientsGrid";
        QTest::newRow("measured data") << 1 << "DataGrid";
        QTest::newRow("R-T table") << 6 << "DataGrid";
    }
    // Opens an editor in the first row of the grid the form uses and presses Alt+N. Only the
    // commit is checked, not a page change, since a single value of 123 need not complete the
    // form.
    void openCellEditIsCommittedInEveryForm() {
        QFETCH(int, form);
        QFETCH(QString, grid);
        Child<TRadioGroup>(FWindow.get(), "RadioGroupFunctionForm")->Item(form)->click();
        auto* view = FWindow->findChild<QAbstractItemView*>(grid);
        // The data grid is edited in its first column, the coefficients grid in its second, where
        // its values are.
        const int column = grid == QStringLiteral("DataGrid") ? 0 : 1;
        TypeIntoOpenEditor(view, 0, column, QStringLiteral("123"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_N, Qt::AltModifier);
        // indexWidget also returns an open cell editor, so null means the editor has closed. The
        // model is read only after that.
        QTRY_VERIFY(view->indexWidget(view->model()->index(0, column)) == nullptr);
        QCOMPARE(view->model()->index(0, column).data().toString(), QStringLiteral("123"));
    }

    void openParameterEditIsCommittedByBackAndCheckRange_data() {
        QTest::addColumn<bool>("back");
        QTest::newRow("Back") << true;
        QTest::newRow("Check Range") << false;
    }
    // Opens an editor in the parameter table and leaves it by Back or by Check Range; both must
    // bring 2200 into the Flow's settings.
    void openParameterEditIsCommittedByBackAndCheckRange() {
        QFETCH(bool, back);
        QVERIFY(WalkToFormulaPage(*FWindow, *FUi, TCharacteristic::Analytical));
        auto* circuit = Child<QComboBox>(FWindow.get(), "ComboBoxCircuit");
        const int index = circuit->findData(QStringLiteral("pullup-divider"));
        // findData gives -1 for an entry it does not find. Asking for more than 0 also makes sure
        // that the pick differs from the first entry.
        QVERIFY(index > 0);
        circuit->setCurrentIndex(index);
        // Setting the index from code does not emit activated, which Qt sends only for a user's
        // choice, so the test emits it itself.
        emit circuit->activated(index);
        auto* table = Child<QTableWidget>(FWindow.get(), "ParameterTable");
        QTRY_VERIFY(table->isVisible());
        TypeIntoOpenEditor(table, 0, 1, QStringLiteral("2200"));
        if (back)
            FWindow->Wizard()->Back();
        else
            FWindow->Actions().Action(QStringLiteral("CheckRange"))->trigger();
        const quenlox::TParameterSettings& settings = FWindow->Flow().ParameterSettings();
        // The size is checked first because front() on an empty list is undefined.
        QCOMPARE(settings.size(), std::size_t(1));
        QCOMPARE(double(settings.front().Value), 2200.0);
    }

    void unsavedChangesAreAskedForOnEveryWayOut_data() {
        QTest::addColumn<QString>("way");
        for (const char* way : {"Exit", "Esc", "close button", "Ctrl+O"})
            QTest::newRow(way) << QString::fromUtf8(way);
    }
    // Leaves three times by the same way: with nothing changed, with a change and Cancel, and with
    // the same change and Discard.
    void unsavedChangesAreAskedForOnEveryWayOut() {
        QFETCH(QString, way);
        // Unchanged since start: nothing is asked.
        Leave(way);
        QCOMPARE(FUi->boxes.size(), 0);
        // Open only asks for a file and keeps the window, while the other ways close it, so they
        // need a new window for the rest of the test.
        if (way == QStringLiteral("Ctrl+O")) {
            QCOMPARE(FUi->openRequests.size(), 1);
        } else {
            QVERIFY(!FWindow->isVisible());
            // The old window is destroyed before the new one is built. Without this line the
            // assignment would create the second while the first still existed, both using the
            // same FUi.
            FWindow.reset();
            FWindow = CreateMainWindow(*FUi);
            QApplication::setActiveWindow(FWindow.get());
            QVERIFY(QTest::qWaitForWindowActive(FWindow.get()));
        }
        // Drops the file request of the first round, so that the counts below start from zero.
        FUi->ClearRecords();

        Child<TRadioGroup>(FWindow.get(), "ThermistorTypeRadio")->Item(1)->click();
        QVERIFY(FWindow->ProjectActions()->Modified());
        FUi->unsavedAnswers = {TUnsavedChoice::Cancel};
        Leave(way);
        QCOMPARE(FUi->boxes.size(), 1);
        QCOMPARE(FUi->boxes.first().caption, QStringLiteral("Unsaved changes"));
        QVERIFY(FUi->boxes.first().text.startsWith(
            QStringLiteral("The inputs have changes that are not saved in a project.")));
        QVERIFY(FWindow->isVisible());
        // Cancel has to stop Open before its file dialog, not merely after it.
        QCOMPARE(FUi->openRequests.size(), 0);

        FUi->unsavedAnswers = {TUnsavedChoice::Discard};
        Leave(way);
        // The records were not cleared after Cancel, so the count is 2: one question for each
        // attempt.
        QCOMPARE(FUi->boxes.size(), 2);
        if (way == QStringLiteral("Ctrl+O"))
            QCOMPARE(FUi->openRequests.size(), 1);
        else
            QVERIFY(!FWindow->isVisible());
    }

    // Answers Save twice. The first time no file name is queued, which acts as a cancelled file
    // dialog, so the window must stay open with its change; the second time a name is given and
    // the window closes.
    void saveFromTheQuestionAsksForAFileAndLeavesOnlyWhenSaved() {
        Child<TRadioGroup>(FWindow.get(), "ThermistorTypeRadio")->Item(1)->click();
        FUi->unsavedAnswers = {TUnsavedChoice::Save, TUnsavedChoice::Save};
        FWindow->Wizard()->ExitButton()->click();  // the file dialog is cancelled
        QVERIFY(FWindow->isVisible());
        const QString path = FOut.filePath(QStringLiteral("asked.quenlox"));
        FUi->saveAnswers = {path};
        FWindow->Wizard()->ExitButton()->click();
        QVERIFY(!FWindow->isVisible());
        // The saved file must hold the choice clicked at the start, which the cancelled first
        // attempt may not have lost.
        QCOMPARE(quenlox::LoadProjectFile(path.toStdString()).Characteristic.Type,
                 quenlox::TThermistorType::ttPTC);
    }

    // Modified has to compare the inputs with their saved state: a dialog cancelled, or a value
    // changed and typed back, must end up equal to that state.
    void cancelledDialogsAndUndoneEditsLeaveNothingToAsk() {
        auto* form = Child<TRadioGroup>(FWindow.get(), "RadioGroupFunctionForm");
        form->Item(1)->click();
        // Makes the state after the form switch the saved one, so that only the load that follows
        // could set Modified.
        FWindow->Flow().MarkInputsSaved();
        FWindow->Actions().Action(QStringLiteral("LoadCSV"))->trigger();
        QVERIFY(!FWindow->ProjectActions()->Modified());
        form->Item(0)->click();
        QVERIFY(WalkToFormulaPage(*FWindow, *FUi, TCharacteristic::Analytical));
        FWindow->Flow().MarkInputsSaved();
        FWindow->Actions().Action(QStringLiteral("LoadPreset"))->trigger();
        // One request from Load CSV and one from Load Preset. This proves that both dialogs were
        // really opened and left without a file.
        QCOMPARE(FUi->openRequests.size(), 2);
        QVERIFY(!FWindow->ProjectActions()->Modified());
        // An edit typed back to what it was is no change either.
        auto* step = Child<QLineEdit>(FWindow.get(), "EditTempStep");
        step->selectAll();
        // The step goes from 5 to 2 and back to 5. Modified turns true and then false again, which
        // a flag that is only ever set on an edit could not do.
        QTest::keyClicks(step, QStringLiteral("2"));
        QVERIFY(FWindow->ProjectActions()->Modified());
        step->selectAll();
        QTest::keyClicks(step, QStringLiteral("5"));
        QVERIFY(!FWindow->ProjectActions()->Modified());
        FWindow->Wizard()->ExitButton()->click();
        QCOMPARE(FUi->boxes.size(), 0);
        QVERIFY(!FWindow->isVisible());
    }

    void clearAndLoadAreTakenBackByCtrlZ_data() {
        QTest::addColumn<int>("form");
        QTest::newRow("measured data") << 1;
        QTest::newRow("R-T table") << 6;
    }
    // Loads, clears and takes back, then loads a second file over the first and takes that back as
    // well, watching the first row's value in column 1.
    void clearAndLoadAreTakenBackByCtrlZ() {
        QFETCH(int, form);
        Child<TRadioGroup>(FWindow.get(), "RadioGroupFunctionForm")->Item(form)->click();
        auto* grid = Child<QAbstractItemView>(FWindow.get(), "DataGrid");
        const auto firstCell = [grid] { return grid->model()->index(0, 1).data().toString(); };
        // Taken in order: the first file for the first load, the second for the load over the
        // rows.
        FUi->openAnswers = {TestDataFile("ntcle100e3103.csv"), TestDataFile("ncp15wf104f03rc.csv")};
        FWindow->Actions().Action(QStringLiteral("LoadCSV"))->trigger();
        QCOMPARE(firstCell(), QStringLiteral("332094"));
        FWindow->Actions().Action(QStringLiteral("ClearGrid"))->trigger();
        QCOMPARE(firstCell(), QString());
        // Ctrl+Z belongs to the grid here, so the grid gets the focus before the key is sent.
        grid->setFocus();
        QTest::keyClick(grid, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(firstCell(), QStringLiteral("332094"));
        // A load over the rows is taken back too, and the rows are drawn again.
        FWindow->Actions().Action(QStringLiteral("LoadCSV"))->trigger();
        // Shows that the second file really replaced the rows; otherwise the undo check after it
        // would pass without any undo.
        QVERIFY(firstCell() != QStringLiteral("332094"));
        QTest::keyClick(grid, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(firstCell(), QStringLiteral("332094"));
        // The chart has to follow the undo too: 29 is the number of points drawn for the first
        // file.
        QCOMPARE(Child<TResistanceChartView>(FWindow.get(), "ResistanceChart")
                     ->MeasuredSeries()
                     ->count(),
                 29);
        QVERIFY(FUi->ErrorTexts().isEmpty());
    }

    // Switches the result units to Fahrenheit and back, and expects the fields, the configuration
    // and the target error to be converted each time.
    void unitsSwitchConvertsTheSweep() {
        QVERIFY(WalkToFormulaPage(*FWindow, *FUi, TCharacteristic::Analytical));
        const QStringList typed{"-40", "125", "1"};
        for (int i = 0; i < 3; ++i) {
            Edit(i)->selectAll();
            QTest::keyClicks(Edit(i), typed.at(i));
        }
        auto* target = Child<QLineEdit>(FWindow.get(), "EditTargetError");
        target->setText(QStringLiteral("0.5"));
        auto* units = Child<QComboBox>(FWindow.get(), "ComboBoxResultTemperatureUnits");
        units->setCurrentIndex(1);
        // Temperatures convert with the offset: -40 stays -40, and 125 * 1.8 + 32 = 257. The step
        // is a difference and takes only the factor, 1 * 1.8 = 1.8, as does the target error, 0.5
        // to 0.9.
        QCOMPARE(Texts(), (QStringList{"-40", "257", "1.8"}));
        QCOMPARE(target->text(), QStringLiteral("0.9"));
        const quenlox::TThermistorConfiguration& c = FWindow->Flow().Configuration;
        QCOMPARE(double(c.TempratureMax), 257.0);
        QCOMPARE(double(c.TemperatureSteps), 1.8);
        units->setCurrentIndex(0);
        // The way back must give the typed texts exactly, with no rounding left over: (257 - 32) /
        // 1.8 = 125.
        QCOMPARE(Texts(), typed);
        QCOMPARE(target->text(), QStringLiteral("0.5"));
        FWindow->Wizard()->Next();
        // From -40 to 125 in steps of 1, both ends included, makes 165 + 1 = 166 rows. This shows
        // that the sweep calculated is the one typed.
        QCOMPARE(FWindow->Flow().ResultTable().Count, 166);
    }

  private:
    // Takes one way out and reports nothing; the caller checks the window and the records. Esc and
    // Ctrl+O are sent to an input field, so they must work from within a field. Any name not
    // matched earlier is treated as Ctrl+O.
    void Leave(const QString& way) {
        if (way == QStringLiteral("Exit"))
            FWindow->Wizard()->ExitButton()->click();
        else if (way == QStringLiteral("Esc"))
            QTest::keyClick(Child<QWidget>(FWindow.get(), "EditChartTempMin"), Qt::Key_Escape);
        else if (way == QStringLiteral("close button"))
            FWindow->close();
        else
            QTest::keyClick(Child<QWidget>(FWindow.get(), "EditChartTempMin"), Qt::Key_O,
                            Qt::ControlModifier);
    }
    // field is 0 for the minimum, 1 for the maximum and 2 for the step, the order that Texts() and
    // the typed list also use. Other values would read past the array.
    QLineEdit* Edit(int field) const {
        const char* names[] = {"EditTempMin", "EditTempMax", "EditTempStep"};
        return Child<QLineEdit>(FWindow.get(), names[field]);
    }
    QStringList Texts() const { return {Edit(0)->text(), Edit(1)->text(), Edit(2)->text()}; }

    // One folder for the whole run, removed with the test object. Files stay from one test to the
    // next, so the tests use different names, and the rows that share typed.quenlox save it anew
    // before reading it.
    QTemporaryDir FOut;
};

QTEST_MAIN(TestWindowInput)
#include "tst_window_input.moc"
