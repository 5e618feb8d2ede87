// Project files in the window: Open (Ctrl+O) replaces every input and returns to page 1,
// the same four files as quenlox-cli generate --project, errors that change nothing, the
// title's unsaved mark, Save/Discard/Cancel on Exit, Save as and the recent projects.

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QLineSeries>
#include <QProcess>
#include <QPushButton>
#include <QScatterSeries>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include "AppTestSupport.h"
#include "MainForm.h"
#include "ProjectActions.h"
#include "RadioGroup.h"
#include "ResistanceChartView.h"
#include "ScriptAdvMemo.h"
#include "StringGridView.h"
#include "Wizard.h"
#include "WizardWalk.h"
#include "WorkingPath.h"
#include "flow/Flow.h"
#include "project/ProjectFile.h"

using namespace quenlox::app;
using namespace quenlox::app::test;

namespace {

// Drives the real main window through project files: a test writes one into a temporary folder,
// opens it by shortcut or direct call, then reads the widgets, the flow's project and the bytes on
// disk. The fixture's FUi stands in for the user, so file names and unsaved-changes answers must
// be queued before the action that asks for them, and the boxes shown are recorded for checking.
// Most inputs derive from this one analytical project, so changing its text shifts the expected
// values in several tests.
const QByteArray kAnalytical = R"(format = 1
[characteristic]
form = "analytical"
coefficients = [1.129148e-3, 2.34125e-4, 8.76741e-8]
[formula]
text = '''
R1 = 10000
NADC = NADCMax * Rt / (Rt + R1)
'''
[adc]
bits = 10
[sweep]
min = -10
max = 60
step = 2.5
[code]
identifier = "NtcTable"
part_number = "NTC-10K"
out = "gui/NtcTable"
)";

/// The analytical project's pipeline with the characteristic of another form.
QByteArray WithCharacteristic(const QByteArray& characteristic) {
    // Only the keys under [characteristic] are swapped; its heading stays, so the argument must
    // hold bare key lines and end with a line break. Searching for "form = " with the space and
    // equals sign skips "format = 1" on the first line.
    QByteArray project = kAnalytical;
    const qsizetype start = project.indexOf("form = ");
    const qsizetype end = project.indexOf("[formula]");
    return project.replace(start, end - start, characteristic);
}

// Leaves out [formula] and [adc], so this project also covers opening with those sections at their
// defaults. Its out matches the analytical project's, which lets one test check the same file
// names for every row.
QByteArray MeasuredProject() {
    return "format = 1\n[characteristic]\nform = \"table\"\ndata_file = \"" +
           TestDataFile("ntcle100e3103.csv").toUtf8() +
           "\"\n[sweep]\nunits = \"f\"\n[code]\nidentifier = \"Measured\"\nout = "
           "\"gui/NtcTable\"\n";
}

}  // namespace

class TestProject : public TWindowFixture {
    Q_OBJECT
  private slots:
    // Qt Test runs this before every test function and every data row, so each starts with a new
    // window. The template folder belongs to that window's flow and has to be set again each time.
    void init() {
        StartWindow();
        FWindow->Flow().SetTemplateFolder(QUENLOX_TEMPLATE_DIR);
        SetWorkingPath(FOut.path() + u'/');
        // The output folders are made up front, so no test relies on saving to create them.
        QDir().mkpath(FOut.filePath(QStringLiteral("gui")));
        QDir().mkpath(FOut.filePath(QStringLiteral("cli")));
    }
    // Runs after each test or row even when a check has failed, so a window never carries over
    // into the next one.
    void cleanup() { CloseWindow(); }

    void openedProjectWritesWhatTheCommandLineWrites_data() {
        QTest::addColumn<QByteArray>("project");
        QTest::newRow("analytical") << kAnalytical;
        QTest::newRow("measured data file") << MeasuredProject();
        // With units = "f" the reference temperature is given in Fahrenheit: 77 °F is (77 - 32) /
        // 1.8 = 25 °C, the usual reference point for 10 kOhm.
        QTest::newRow("beta, 10 kOhm B25/85 = 3435, in Fahrenheit") << WithCharacteristic(
            "form = \"beta\"\nunits = \"f\"\nbeta = { r0 = 10000, t0 = 77, "
            "b = 3435 }\n");
        QTest::newRow("three points") << WithCharacteristic(
            "form = \"points\"\npoints = [[0, 32554], [25, 10000], "
            "[50, 3605]]\n");
    }
    // Compares two routes from one project file: the window opens it and saves its code under gui,
    // then the command line generates under cli. Both use the same template folder and base name,
    // so the texts can be compared byte for byte.
    void openedProjectWritesWhatTheCommandLineWrites() {
        QFETCH(QByteArray, project);
        const QString cli = QCoreApplication::applicationDirPath() + QStringLiteral("/quenlox-cli");
        // Without the command line program there is nothing to compare with, so the row is skipped
        // rather than failed.
        if (!QFile::exists(cli))
            QSKIP("quenlox-cli is not built beside the tests");
        const QString path = FOut.filePath(QStringLiteral("ntc.quenlox"));
        WriteFile(path, project);
        // Start away from page 1 with other inputs: opening replaces them all.
        QVERIFY(WalkToGeneratePage(*FWindow, *FUi, TCharacteristic::Measured));
        FUi->openAnswers.append(path);
        // The walk has changed inputs, so opening asks about them first; without Discard queued
        // the project would not replace them.
        FUi->unsavedAnswers = {TUnsavedChoice::Discard};
        PressShortcut(Qt::Key_O);
        QVERIFY2(FUi->ErrorTexts().isEmpty(), qPrintable(FUi->ErrorTexts().join('\n')));
        QCOMPARE(FWindow->Wizard()->CurrentIndex(), 0);
        QVERIFY(FWindow->windowTitle().startsWith(QStringLiteral("ntc.quenlox - ")));

        // Two steps lead from page index 0 to index 2, where the results can be saved. Nothing is
        // typed on the way, so the output depends on the opened project alone.
        FWindow->Wizard()->Next();
        FWindow->Wizard()->Next();
        QCOMPARE(FWindow->Wizard()->CurrentIndex(), 2);
        // The project says only "gui/NtcTable"; the field shows it as a full path below the folder
        // that holds the project.
        QCOMPARE(Edit("FilenameEditResultFileName")->text(),
                 FOut.filePath(QStringLiteral("gui/NtcTable")));
        FWindow->Actions().Action(QStringLiteral("SaveAllGeneratedCode"))->trigger();
        QVERIFY2(FUi->ErrorTexts().isEmpty(), qPrintable(FUi->ErrorTexts().join('\n')));

        QProcess process;
        // --out takes the place of the project's own out, which would otherwise send these files
        // over the ones the window has just saved in gui.
        process.start(cli, {"generate", "--project", path, "--templates", QUENLOX_TEMPLATE_DIR,
                            "--out", FOut.filePath(QStringLiteral("cli/NtcTable"))});
        QVERIFY(process.waitForFinished(60000));
        QVERIFY2(process.exitCode() == 0, process.readAllStandardError().constData());
        for (const char* extension : {".c", ".h", ".asm", ".inc"}) {
            const QString name = QStringLiteral("/NtcTable") + QString::fromUtf8(extension);
            const QByteArray gui = FileBytes(FOut.path() + QStringLiteral("/gui") + name);
            // Two empty results would compare equal, so a minimum size is required before the
            // comparison counts.
            QVERIFY(gui.size() > 100);
            QCOMPARE(gui, FileBytes(FOut.path() + QStringLiteral("/cli") + name));
        }
    }

    void openingShowsEveryInput() {
        const QString path = FOut.filePath(QStringLiteral("ntc.quenlox"));
        WriteFile(path, kAnalytical);
        QVERIFY(FWindow->ProjectActions()->OpenProject(path));
        auto* grid = Child<TStringGridView>(FWindow.get(), "CoefficientsGrid");
        // The file always writes a point, while the grid follows the locale: with a decimal comma
        // the cell reads 1,129148e-3. The digits and exponent stay as typed in the project instead
        // of being reformatted.
        QCOMPARE(grid->model()->index(0, 1).data().toString(),
                 QStringLiteral("1") + QLocale().decimalPoint() + QStringLiteral("129148e-3"));
        QCOMPARE(Edit("LabeledEditIdentName")->text(), QStringLiteral("NtcTable"));
        QCOMPARE(Edit("EditPartNum")->text(), QStringLiteral("NTC-10K"));
        FWindow->Wizard()->Next();
        QCOMPARE(Edit("EditTempStep")->text(),
                 QStringLiteral("2") + QLocale().decimalPoint() + QStringLiteral("5"));
        QCOMPARE(Edit("EditTempMin")->text(), QStringLiteral("-10"));
        QCOMPARE(
            FWindow->findChild<QComboBox*>(QStringLiteral("ComboBoxADCResolution"))->currentText(),
            QStringLiteral("10 bit"));
        // The line break right after the opening ''' is not part of the formula, so the first line
        // is the assignment and not an empty one.
        QCOMPARE(FWindow->Flow().FormulaLines().front(), std::string("R1 = 10000"));
        // Opening puts the project at the head of the recent list, stored as an absolute path.
        QCOMPARE(TProjectActions::RecentProjects().value(0), QFileInfo(path).absoluteFilePath());
    }

    /// Page 1 shows the opened characteristic's curve at once: over the chart range in the
    /// forms typed in, over the measured range (and with the points) in the table form;
    /// the sweep range stays the project's. A target error that chose the step is shown.
    void openingDrawsTheCurveAndShowsTheTarget_data() {
        QTest::addColumn<QByteArray>("project");
        QTest::addColumn<int>("measuredPoints");
        QTest::addColumn<QString>("target");
        QTest::newRow("analytical") << kAnalytical << 0 << QString();
        // 29 is the number of points expected from the data file; 0 in the other rows means there
        // are no measured points to check.
        QTest::newRow("measured data file") << MeasuredProject() << 29 << QString();
        QByteArray beta = WithCharacteristic(
            "form = \"beta\"\nbeta = { r0 = 10000, t0 = 25, "
            "b = 3435 }\n");
        // Adds max_error beside the step of the shared sweep, so only this row expects text in the
        // target field. The expected text is built with the locale's decimal point, as the field
        // shows it.
        beta.replace("step = 2.5\n", "step = 2.5\nmax_error = 0.25\n");
        QTest::newRow("beta with a target error")
            << beta << 0 << QStringLiteral("0") + QLocale().decimalPoint() + QStringLiteral("25");
    }
    void openingDrawsTheCurveAndShowsTheTarget() {
        QFETCH(QByteArray, project);
        QFETCH(int, measuredPoints);
        QFETCH(QString, target);
        const QString path = FOut.filePath(QStringLiteral("ntc.quenlox"));
        WriteFile(path, project);
        // Read straight from the file, independently of the window, to show later that fitting the
        // chart to the measured range has not moved the sweep's own minimum.
        const long double sweepMin = quenlox::LoadProjectFile(path.toStdString()).Sweep.Min.Value;
        QVERIFY(FWindow->ProjectActions()->OpenProject(path));
        auto* chart = Child<TResistanceChartView>(FWindow.get(), "ResistanceChart");
        QVERIFY(chart->CurveSeries() != nullptr);
        // A series can exist and still be empty; asking for more than ten points proves that a
        // curve was drawn without any visit to page 2.
        QVERIFY(chart->CurveSeries()->count() > 10);
        if (measuredPoints > 0) {
            QCOMPARE(chart->MeasuredSeries()->count(), measuredPoints);
            QCOMPARE(Edit("EditChartTempMin")->text(), QStringLiteral("-40"));
            QCOMPARE(Edit("EditChartTempMax")->text(), QStringLiteral("100"));
        }
        QCOMPARE(FWindow->Flow().Configuration.TempratureMin, sweepMin);
        QCOMPARE(Edit("EditTargetError")->text(), target);
        // Filling the fields and drawing the chart must not count as an edit.
        QVERIFY(!FWindow->windowTitle().contains(u'*'));
    }

    // Covers two stages of refusal, a file that cannot be read and one that reads well but holds
    // unusable values. After both, the project, title and path must equal those taken from the
    // good file.
    void aBadProjectChangesNothing() {
        const QString good = FOut.filePath(QStringLiteral("ntc.quenlox"));
        WriteFile(good, kAnalytical);
        QVERIFY(FWindow->ProjectActions()->OpenProject(good));
        const quenlox::TProject before = FWindow->Flow().CurrentProject();
        const QString title = FWindow->windowTitle();
        const QString bad = FOut.filePath(QStringLiteral("bad.quenlox"));
        // The misspelt key is on the fourth line at its first column, which is where the ":4:1:"
        // of the expected message comes from.
        WriteFile(bad, "format = 1\ncharacteristic.coefficients = [1, 0, 2]\n[sweep]\nstpe = 5\n");
        QVERIFY(!FWindow->ProjectActions()->OpenProject(bad));
        QCOMPARE(FUi->ErrorTexts(),
                 QStringList({bad + QStringLiteral(":4:1: unknown key 'sweep.stpe'")}));
        // With the misspelt key gone the file can be read, and the zero in the middle of the
        // coefficients is what gets it refused.
        WriteFile(bad, "format = 1\ncharacteristic.coefficients = [1, 0, 2]\n");
        QVERIFY(!FWindow->ProjectActions()->OpenProject(bad));
        // The records are not cleared between the two attempts, so the newer message is the last
        // one.
        QCOMPARE(FUi->ErrorTexts().last(),
                 QStringLiteral("Please enter all non-zero Steinhart-Hart coefficients."));
        QVERIFY(FWindow->Flow().CurrentProject() == before);
        QCOMPARE(FWindow->windowTitle(), title);
        QCOMPARE(FWindow->ProjectActions()->ProjectPath(), good);
    }

    void editsMarkTheTitleAndExitAsksOnce() {
        const QString path = FOut.filePath(QStringLiteral("ntc.quenlox"));
        WriteFile(path, kAnalytical);
        QVERIFY(FWindow->ProjectActions()->OpenProject(path));
        QVERIFY(!FWindow->ProjectActions()->Modified());
        FWindow->Wizard()->Next();  // page entry fills the controls: no change of the user's
        QVERIFY(!FWindow->ProjectActions()->Modified());
        QLineEdit* step = Edit("EditTempStep");
        // Selecting first makes the typed 5 replace 2.5 instead of being added to it.
        step->selectAll();
        QTest::keyClicks(step, QStringLiteral("5"));
        QVERIFY(FWindow->ProjectActions()->Modified());
        // The title may follow the edit a little later, so the check retries. The 15 characters
        // are the 11 of ntc.quenlox plus " * -".
        QTRY_COMPARE(FWindow->windowTitle().left(15), QStringLiteral("ntc.quenlox * -"));

        // Clearing here makes the box counts below start at zero: one after Cancel, two after
        // Save.
        FUi->ClearRecords();
        FUi->unsavedAnswers = {TUnsavedChoice::Cancel};
        FWindow->Wizard()->ExitButton()->click();
        QVERIFY(FWindow->isVisible());
        QCOMPARE(FUi->boxes.size(), 1);
        QCOMPARE(FUi->boxes.at(0).text,
                 QStringLiteral(
                     "The project ntc.quenlox has unsaved changes. Save them before leaving?"));

        FUi->unsavedAnswers = {TUnsavedChoice::Save};
        FWindow->Wizard()->ExitButton()->click();
        QVERIFY(!FWindow->isVisible());
        QCOMPARE(FUi->boxes.size(), 2);  // asked once, no second plain confirmation
        // Reads the file back to show that Save wrote the edited step before the window closed.
        QCOMPARE(quenlox::LoadProjectFile(path.toStdString()).Sweep.Step.Text, std::string("5"));
    }

    void discardLeavesAndCloseAsksToo() {
        const QString path = FOut.filePath(QStringLiteral("ntc.quenlox"));
        WriteFile(path, kAnalytical);
        QVERIFY(FWindow->ProjectActions()->OpenProject(path));
        // Choosing another thermistor type is the edit that makes both closes below ask.
        Child<TRadioGroup>(FWindow.get(), "ThermistorTypeRadio")->Item(1)->click();
        QVERIFY(FWindow->ProjectActions()->Modified());
        FUi->ClearRecords();
        // No answer has been queued yet, and the window has to stay open in that case.
        FWindow->close();  // the title bar's close button asks as Exit does
        QVERIFY(FWindow->isVisible());
        FUi->unsavedAnswers = {TUnsavedChoice::Discard};
        FWindow->close();
        QVERIFY(!FWindow->isVisible());
        QCOMPARE(FUi->boxes.size(), 2);
        // Discard must leave the file byte for byte as it was written at the start.
        QCOMPARE(FileBytes(path), kAnalytical);
    }

    void saveAsWritesTheInputsInEffect() {
        QVERIFY(WalkToGeneratePage(*FWindow, *FUi));
        const QString path = FOut.filePath(QStringLiteral("mine.quenlox"));
        FUi->saveAnswers.append(path);
        PressShortcut(Qt::Key_S);  // nothing open: Save as
        QCOMPARE(FWindow->ProjectActions()->ProjectPath(), path);
        QVERIFY(FWindow->windowTitle().startsWith(QStringLiteral("mine.quenlox - ")));
        const quenlox::TProject saved = quenlox::LoadProjectFile(path.toStdString());
        QCOMPARE(saved.Characteristic.Coefficients[0].Text, std::string("1.129148e-3"));
        // The inputs come from the walk and not from a project, so the output name is the default
        // one placed in the working path that init set.
        QCOMPARE(saved.Code.Out, (FOut.path() + QStringLiteral("/ADCLookUpTable")).toStdString());
        // Loading the saved file must give a project equal to the one in the window, so no input
        // is lost or altered in writing.
        QVERIFY(saved == FWindow->Flow().CurrentProject());
        QCOMPARE(FWindow->findChild<QToolButton*>(QStringLiteral("ProjectButton"))->text(),
                 QStringLiteral("Pro&ject"));
    }

    /// Texts beyond ASCII cross from the widgets to the core and back as UTF-8: the part
    /// number, a comment of the formula, the names of the data file, of the outputs and of
    /// the project itself are saved, reopened and generated unchanged.
    void textsBeyondAsciiSurviveSavingAndOpening() {
        // The ohm and less-or-equal signs of the comment lie outside Latin-1, so a conversion
        // through that encoding anywhere on the way would damage them and fail the test.
        const QString partNumber = QStringLiteral("NTC-10K-\u00B5");
        const QString comment = QStringLiteral("' at 25 \u00B0C, \u03A9 \u2264 10k");
        const QString data = FOut.filePath(QStringLiteral("Messdaten-\u00B5.csv"));
        const QString base = FOut.filePath(QStringLiteral("Ausgabe-\u00FC/NtcTable"));
        const QString path = FOut.filePath(QStringLiteral("Projekt-\u00E4.quenlox"));
        QVERIFY(QFile::copy(TestDataFile("ntcle100e3103.csv"), data));
        QVERIFY(QDir().mkpath(FOut.filePath(QStringLiteral("Ausgabe-\u00FC"))));

        Child<TRadioGroup>(FWindow.get(), "RadioGroupFunctionForm")->Item(1)->click();
        FUi->openAnswers.append(data);
        FWindow->Actions().Action(QStringLiteral("LoadCSV"))->trigger();
        FWindow->Wizard()->Next();
        Child<TScriptAdvMemo>(FWindow.get(), "ScriptAdvMemo")->appendPlainText(comment);
        FWindow->Wizard()->Next();
        QCOMPARE(FWindow->Wizard()->CurrentIndex(), 2);
        Edit("EditPartNum")->setText(partNumber);
        // The full path is entered here, yet the file is expected to hold only the part relative
        // to the project's folder, as it does for the data file.
        Edit("FilenameEditResultFileName")->setText(base);
        FUi->saveAnswers.append(path);
        PressShortcut(Qt::Key_S);
        QVERIFY2(FUi->ErrorTexts().isEmpty(), qPrintable(FUi->ErrorTexts().join('\n')));
        const QByteArray saved = FileBytes(path);
        for (const QString& text : {QStringLiteral("part_number = \"") + partNumber + u'"', comment,
                                    QStringLiteral("data_file = \"Messdaten-\u00B5.csv\""),
                                    QStringLiteral("out = \"Ausgabe-\u00FC/NtcTable\"")})
            QVERIFY2(saved.contains(text.toUtf8()), qPrintable(text));

        // A new window holds nothing from the first one, so all that is checked below must have
        // come from the file.
        CloseWindow();
        StartWindow();
        FWindow->Flow().SetTemplateFolder(QUENLOX_TEMPLATE_DIR);
        QVERIFY(FWindow->ProjectActions()->OpenProject(path));
        QVERIFY2(FUi->ErrorTexts().isEmpty(), qPrintable(FUi->ErrorTexts().join('\n')));
        QCOMPARE(Edit("EditPartNum")->text(), partNumber);
        QCOMPARE(Edit("FilenameEditResultFileName")->text(), base);
        // The core keeps file names as 8-bit strings; decodeName turns this one back into a
        // QString for the comparison with the full path.
        QCOMPARE(QFile::decodeName(FWindow->Flow().Characteristic.DataFileName().c_str()), data);
        FWindow->Wizard()->Next();
        QVERIFY(Child<TScriptAdvMemo>(FWindow.get(), "ScriptAdvMemo")
                    ->toPlainText()
                    .endsWith(u'\n' + comment));
        FWindow->Wizard()->Next();
        FWindow->Actions().Action(QStringLiteral("SaveAllGeneratedCode"))->trigger();
        QVERIFY2(FUi->ErrorTexts().isEmpty(), qPrintable(FUi->ErrorTexts().join('\n')));
        QVERIFY(FileBytes(base + QStringLiteral(".h")).contains(partNumber.toUtf8()));
        QVERIFY(FWindow->Flow().CurrentProject() == quenlox::LoadProjectFile(path.toStdString()));
    }

    /// Neither the project nor the generated files are ever written over an input: the
    /// open project file itself, a formula file, or one of the other.
    void nothingIsSavedOverAnInput() {
        const QString formula = FOut.filePath(QStringLiteral("own.f"));
        WriteFile(formula, "NADC = NADCMax * Rt / (Rt + 10000)\r\n");
        const QString project = FOut.filePath(QStringLiteral("proj.inc"));
        // The project is named proj.inc and its out is "proj", so the generated .inc would land on
        // the open project itself. Everything from [formula] on is replaced, which makes own.f a
        // second input to protect.
        WriteFile(project, kAnalytical.left(kAnalytical.indexOf("[formula]")) +
                               "[formula]\nfile = \"own.f\"\n[code]\nout = \"proj\"\n");
        const QByteArray before = FileBytes(project);
        FUi->openAnswers.append(project);
        PressShortcut(Qt::Key_O);
        QVERIFY2(FUi->ErrorTexts().isEmpty(), qPrintable(FUi->ErrorTexts().join('\n')));
        FWindow->Wizard()->Next();
        FWindow->Wizard()->Next();
        FWindow->Actions().Action(QStringLiteral("SaveAllGeneratedCode"))->trigger();
        // One answer for each of the two Save as calls, used in order: first the formula file,
        // then a name the generated .asm would take.
        FUi->saveAnswers = {formula, FOut.filePath(QStringLiteral("proj.asm"))};
        FWindow->ProjectActions()->SaveProjectAs();
        FWindow->ProjectActions()->SaveProjectAs();
        const QString replace = QStringLiteral(
            "Writing \"%1\" would replace the input file \"%1\": "
            "choose another name.");
        // One arg call fills every %1, so the path appears twice in each message. The order is
        // that of the attempts: generating, then the two saves.
        QCOMPARE(FUi->ErrorTexts(),
                 QStringList({replace.arg(project), replace.arg(formula),
                              QStringLiteral("The project file \"%1\" would replace the "
                                             "generated file \"%1\": choose another name.")
                                  .arg(FOut.filePath(QStringLiteral("proj.asm")))}));
        QCOMPARE(FileBytes(project), before);
        QCOMPARE(FileBytes(formula), QByteArray("NADC = NADCMax * Rt / (Rt + 10000)\r\n"));
        // The refused generation must not leave its other files behind either, and the second Save
        // as must not have created this one.
        QVERIFY(!QFile::exists(FOut.filePath(QStringLiteral("proj.asm"))));
    }

  private:
    /// Ctrl + key on whatever page control has the focus.
    void PressShortcut(Qt::Key key) {
        // Shortcuts and keyboard focus need an active window, so activation is awaited before the
        // focus is looked up.
        FWindow->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(FWindow.get()));
        QWidget* focus = QApplication::focusWidget();
        // When no widget has the focus the key goes to the window itself.
        QTest::keyClick(focus != nullptr ? focus : FWindow.get(), key, Qt::ControlModifier);
    }
    QLineEdit* Edit(const char* name) const { return Child<QLineEdit>(FWindow.get(), name); }

    // Created once with the test object and removed with it, so all tests share the folder. Files
    // of earlier tests remain: a test has to write its own inputs again, and a name expected to be
    // absent must not be used by another test.
    QTemporaryDir FOut;
};

// Supplies main with a QApplication, which the widgets need. The .moc include must follow because
// the Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestProject)
#include "tst_project.moc"
