// The main window and its wizard: start state, page buttons, Next refusal and page
// entry, Esc and Exit without a question while nothing changed, the error box, the remembered
// working folder and help.

#include <QAction>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>
#include <QTextBrowser>
#include <QToolButton>
#include <QtCharts/QChart>

#include "AppTestSupport.h"
#include "HelpSystem.h"
#include "MainForm.h"
#include "RadioGroup.h"
#include "ResistanceChartView.h"
#include "StringGridView.h"
#include "Wizard.h"
#include "WizardPage.h"
#include "WorkingPath.h"

using namespace quenlox::app;
using namespace quenlox::app::test;

namespace {

/// A wizard page that records its handler calls and accepts Next as told.
class TRecordingPage : public TWizardPage {
  public:
    // The page keeps a reference to the log, so the list must outlive the page. Several pages
    // share one log, which is what shows the order of calls between them.
    TRecordingPage(int helpContext, QStringList& log) : FHelpContext(helpContext), FLog(log) {}
    void PageEntered() override { FLog.append(QStringLiteral("entered %1").arg(FHelpContext)); }
    bool NextPressed() override {
        // The call is logged before the answer is given, so a refused Next leaves its entry too.
        FLog.append(QStringLiteral("next %1").arg(FHelpContext));
        return acceptNext;
    }
    int PageHelpContext() const override { return FHelpContext; }
    bool acceptNext = true;

  private:
    int FHelpContext;
    QStringList& FLog;
};

// Writes the values into column 1 from the top row down, straight through the model and without
// opening an editor. Rows beyond the given values keep what they have.
void TypeCoefficients(TfrmMain& window, const QStringList& values) {
    auto* grid = Child<TStringGridView>(&window, "CoefficientsGrid");
    for (int row = 0; row < values.size(); ++row)
        grid->model()->setData(grid->model()->index(row, 1), values.at(row), Qt::EditRole);
}

void ChooseTableForm(TfrmMain& window) {
    Child<TRadioGroup>(&window, "RadioGroupFunctionForm")->Item(1)->click();
}

// Lists the visible buttons from left to right, each with "(off)" added when disabled. On the
// first page Back is hidden, which gives "&Next > E&xit &Help". The wizard must be shown first,
// because a child of a hidden window never counts as visible.
QString ButtonState(const TWizard& wizard) {
    QString state;
    for (QPushButton* button :
         {wizard.BackButton(), wizard.NextButton(), wizard.ExitButton(), wizard.HelpButton()})
        if (button->isVisible())
            state +=
                button->text() + (button->isEnabled() ? QString() : QStringLiteral("(off)")) + u' ';
    return state.trimmed();
}

}  // namespace

// init() and cleanup() run around each test function and data row. The tests that need a restart
// replace FWindow themselves but keep the same FUi, so its recorded requests span both windows.
class TestMainWindow : public TWindowFixture {
    Q_OBJECT
  private slots:
    void init() { StartWindow(); }
    void cleanup() { CloseWindow(); }

    void startState() {
        QCOMPARE(FWindow->windowTitle(),
                 QStringLiteral("Temperature sensor lookup table generation tool"));
        QCOMPARE(FWindow->size(), QSize(kClientWidth, kClientHeight));
        QCOMPARE(FWindow->Wizard()->CurrentIndex(), 0);
        QCOMPARE(ButtonState(*FWindow->Wizard()), QStringLiteral("&Next > E&xit &Help"));
        // Each action has a tool button named after it, "LoadCSV" with "LoadCSVButton", and both
        // must be disabled while the analytical form is chosen.
        for (const char* name : {"ClearGrid", "LoadCSV", "SaveAsCSV", "SortCSV"}) {
            QVERIFY2(!FWindow->Actions().Action(QString::fromUtf8(name))->isEnabled(), name);
            auto* button =
                Child<QToolButton>(FWindow.get(), (std::string(name) + "Button").c_str());
            QVERIFY2(button && !button->isEnabled(), name);
        }
        QVERIFY(
            FWindow->Actions().Action(QStringLiteral("ScaleResistanceLinearAxis"))->isChecked());
        QVERIFY(!FWindow->Actions().Action(QStringLiteral("ShowPoints"))->isChecked());
        auto* chart = Child<TResistanceChartView>(FWindow.get(), "ResistanceChart");
        QVERIFY(chart->chart()->series().isEmpty());
        QCOMPARE(chart->TemperatureAxis()->titleText(), QStringLiteral("Temperature, \u00B0C"));
        QVERIFY(!Child<QWidget>(FWindow.get(), "DataGrid")->isEnabled());
        // FUi records each box instead of showing it, so an empty list means that the start raised
        // no message.
        QVERIFY(FUi->boxes.isEmpty());
    }

    void analyticalNextWithZeroCIsRefused() {
        // The coefficients are untouched and still zero, so Next must stay on the page and give
        // exactly one message.
        FWindow->Wizard()->NextButton()->click();
        QCOMPARE(FWindow->Wizard()->CurrentIndex(), 0);
        QCOMPARE(FUi->boxes.size(), 1);
        QCOMPARE(FUi->boxes.first().caption,
                 QStringLiteral("Temperature sensor lookup table generation tool"));
        QCOMPARE(FUi->boxes.first().text,
                 QStringLiteral("Please enter all non-zero Steinhart-Hart coefficients."));
    }

    void pageButtonsAlongTheFlow() {
        TypeCoefficients(*FWindow, {QStringLiteral("1.129e-3"), QStringLiteral("2.341e-4"),
                                    QStringLiteral("8.775e-8")});
        FWindow->Wizard()->NextButton()->click();
        // Comparing the error texts first makes a refused Next report its message rather than only
        // a wrong page index.
        QCOMPARE(FUi->ErrorTexts(), QStringList());
        QCOMPARE(FWindow->Wizard()->CurrentIndex(), 1);
        QCOMPARE(ButtonState(*FWindow->Wizard()), QStringLiteral("< &Back &Next > E&xit &Help"));
        FWindow->Wizard()->BackButton()->click();
        QCOMPARE(FWindow->Wizard()->CurrentIndex(), 0);
        // Back keeps what page 1 showed.
        auto* grid = Child<TStringGridView>(FWindow.get(), "CoefficientsGrid");
        // Row 2 is the third coefficient. It must come back exactly as typed, not as a reformatted
        // number.
        QCOMPARE(grid->model()->index(2, 1).data().toString(), QStringLiteral("8.775e-8"));
    }

    void wizardRunsNextAndPageEnteredHandlers() {
        // Declared before the wizard so that it is destroyed after it; the pages write to it by
        // reference.
        QStringList log;
        TWizard wizard;
        auto* first = new TRecordingPage(184, log);
        auto* second = new TRecordingPage(185, log);
        wizard.AddPage(first);
        wizard.AddPage(second);
        wizard.AddPage(new TRecordingPage(186, log));
        // ButtonState() counts visible buttons only, so the wizard has to be shown.
        wizard.show();

        // The refused Next logs "next 184" with no "entered" after it, and the page index stays 0.
        first->acceptNext = false;
        wizard.NextButton()->click();
        QCOMPARE(wizard.CurrentIndex(), 0);
        first->acceptNext = true;
        wizard.NextButton()->click();
        wizard.NextButton()->click();
        // The last page has no Next button at all, rather than a disabled one.
        QCOMPARE(ButtonState(wizard), QStringLiteral("< &Back E&xit &Help"));
        // Going back calls PageEntered() on the page reached but never NextPressed() on the page
        // left, so the log ends with two "entered" lines. The first page is logged as entered only
        // on this return, not when the wizard is first shown.
        wizard.BackButton()->click();
        wizard.BackButton()->click();
        QCOMPARE(log, (QStringList{"next 184", "next 184", "entered 185", "next 185", "entered 186",
                                   "entered 185", "entered 184"}));
        QSignalSpy help(&wizard, &TWizard::HelpRequested);
        wizard.HelpButton()->click();
        // The signal carries the help context of the current page, which is the first one again
        // after the two steps back.
        QCOMPARE(help.takeFirst().at(0).toInt(), 184);
    }

    void unchangedInputsLeaveWithoutAQuestion_data() {
        QTest::addColumn<bool>("useEsc");
        QTest::newRow("Exit button") << false;
        QTest::newRow("Esc in an edit") << true;
    }
    void unchangedInputsLeaveWithoutAQuestion() {
        QFETCH(bool, useEsc);
        auto* edit = Child<QLineEdit>(FWindow.get(), "EditChartTempMin");
        // Esc is sent to a focused edit to show that the field does not swallow the key and the
        // window still closes.
        edit->setFocus();
        if (useEsc)
            QTest::keyClick(edit, Qt::Key_Escape);
        else
            FWindow->Wizard()->ExitButton()->click();
        QVERIFY(FUi->boxes.isEmpty());
        QVERIFY(!FWindow->isVisible());
    }

    void closeBoxAsksNothing() {
        // close() returns true only when the window accepts the close event.
        QVERIFY(FWindow->close());
        QVERIFY(FUi->boxes.isEmpty());
    }

    void workingFolderStartsAsProgramFolder() {
        // applicationDirPath() ends without a slash, while the working path is kept with one, so
        // file names can be appended directly.
        const QString programFolder = QCoreApplication::applicationDirPath() + u'/';
        QCOMPARE(WorkingPath(), programFolder);
        QSettings stored(QStringLiteral("Vantrel"), QStringLiteral("Quenlox"));
        QCOMPARE(stored.value(QStringLiteral("WorkingPath")).toString(), programFolder);
    }

    void firstWorkingFolderIsOneTheUserMayWriteIn_data() {
        QTest::addColumn<QString>("programFolder");
        QTest::addColumn<QString>("home");
        QTest::addColumn<QString>("expected");
        // The first row relies on the test's own folder being writable, so it is kept although a
        // home folder is given.
        const QString build = QCoreApplication::applicationDirPath() + u'/';
        QTest::newRow("a build's folder") << build << QStringLiteral("/home/u") << build;
        QTest::newRow("an installed program's folder, not writable")
            << QStringLiteral("/nonexistent/usr/bin/") << QStringLiteral("/home/u")
            << QStringLiteral("/home/u/");
        // With an empty home there is nothing to fall back on, so the program folder stays even
        // though it cannot be written to.
        QTest::newRow("no home known") << QStringLiteral("/nonexistent/usr/bin/") << QString()
                                       << QStringLiteral("/nonexistent/usr/bin/");
    }
    void firstWorkingFolderIsOneTheUserMayWriteIn() {
        QFETCH(QString, programFolder);
        QFETCH(QString, home);
        QFETCH(QString, expected);
        // Both folders are passed in as arguments, so the choice can be tested without touching
        // the stored setting or the user's real home.
        QCOMPARE(FirstWorkingPath(programFolder, home), expected);
    }

    void workingFolderSurvivesRestart() {
        QTemporaryDir other;
        // The CSV actions are disabled in the analytical form, and triggering a disabled action
        // does nothing.
        ChooseTableForm(*FWindow);
        QVERIFY(FWindow->Actions().Action(QStringLiteral("SaveAsCSV"))->isEnabled());
        // Only one answer is queued. The first save uses it, and the second trigger below finds
        // none and counts as cancelled.
        FUi->saveAnswers = {other.path() + QStringLiteral("/data.csv")};
        FWindow->Actions().Action(QStringLiteral("SaveAsCSV"))->trigger();
        QCOMPARE(FUi->saveRequests.size(), 1);
        // The dialog opens in the folder known before the save. Only the chosen file's folder
        // becomes the new working path.
        QCOMPARE(FUi->saveRequests.first().initialFolder,
                 QCoreApplication::applicationDirPath() + u'/');

        // A cancelled dialog changes nothing.
        FWindow->Actions().Action(QStringLiteral("SaveAsCSV"))->trigger();
        QCOMPARE(WorkingPath(), other.path() + u'/');

        // The old window is destroyed before the new one is created, as in a real restart.
        // Assignment alone would build the new window while the old one still exists.
        FWindow.reset();
        FWindow = CreateMainWindow(*FUi);
        // The new window starts in the analytical form again, so the table form has to be chosen a
        // second time.
        ChooseTableForm(*FWindow);
        FWindow->Actions().Action(QStringLiteral("LoadCSV"))->trigger();
        QCOMPARE(FUi->openRequests.size(), 1);
        QCOMPARE(FUi->openRequests.last().initialFolder, other.path() + u'/');
        QCOMPARE(FUi->openRequests.last().proposedFileName, QStringLiteral("thermistor"));
        QCOMPARE(FUi->openRequests.last().defaultSuffix, QStringLiteral("csv"));
    }

    void emptyStoredFolderBecomesProgramFolder() {
        // The window goes first, so that the empty path is in place when the next window is
        // created and reads it.
        FWindow.reset();
        SetWorkingPath(QString());
        FWindow = CreateMainWindow(*FUi);
        QCOMPARE(WorkingPath(), QCoreApplication::applicationDirPath() + u'/');
    }

    void helpButtonOpensThePageTopic() {
        FWindow->Wizard()->HelpButton()->click();
        // The viewer is fetched only after the click, and the null check comes before any use of
        // it.
        QTextBrowser* viewer = FWindow->Help()->Viewer();
        QVERIFY(viewer != nullptr);
        QVERIFY(viewer->isVisible());
        // The topic's address fragment is the help context number, here the one of the first page.
        QCOMPARE(viewer->source().fragment(), QStringLiteral("184"));
        QVERIFY(viewer->toPlainText().contains(
            QStringLiteral("Page 1: the thermistor characteristic")));
    }

    void everyHelpContextHasATopic() {
        QFile file(QString::fromUtf8(QUENLOX_HELP_FILE));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString help = QString::fromUtf8(file.readAll());
        // The list starts with the three page contexts, and the loops add those set as a property
        // on controls and actions. A context found twice is simply checked twice.
        QList<int> contexts{184, 185, 186};
        for (QObject* object : FWindow->findChildren<QObject*>())
            if (object->property("helpContext").toInt() > 0)
                contexts.append(object->property("helpContext").toInt());
        for (QAction* action : FWindow->Actions().Actions())
            if (action->property("helpContext").toInt() > 0)
                contexts.append(action->property("helpContext").toInt());
        // An object without the property gives 0 and is skipped. This lower limit keeps the test
        // from passing when hardly any contexts were found.
        QVERIFY(contexts.size() > 20);
        for (int context : contexts) {
            const QString topic = HelpTopicHtml(help, context);
            // A topic needs at least one paragraph, so a heading alone or an empty result fails
            // and the message gives the context number.
            QVERIFY2(topic.contains(QStringLiteral("<p>")), qPrintable(QString::number(context)));
        }
    }

    void contextHelpFallsBackToTheNearestParent_data() {
        QTest::addColumn<QString>("widget");
        QTest::addColumn<int>("context");
        QTest::newRow("chart range edit") << QStringLiteral("EditChartTempMin") << 177;
        QTest::newRow("coefficient grid") << QStringLiteral("CoefficientsGrid") << 161;
        // The "/0" ending is this test's own notation for the first radio button inside the named
        // group. The expected 163 is the context of the group, as the button has none of its own.
        QTest::newRow("radio button of the form selector")
            << QStringLiteral("RadioGroupFunctionForm/0") << 163;
    }
    void contextHelpFallsBackToTheNearestParent() {
        QFETCH(QString, widget);
        QFETCH(int, context);
        QWidget* target = nullptr;
        if (widget.endsWith(QStringLiteral("/0")))
            target = Child<QWidget>(FWindow.get(), qPrintable(widget.chopped(2)))
                         ->findChild<QRadioButton*>();
        else
            target = Child<QWidget>(FWindow.get(), qPrintable(widget));
        QVERIFY(target != nullptr);
        target->setFocus();
        // F1 goes to the focused control, and the help system records the context it settled on,
        // so no popup text has to be read.
        QTest::keyClick(target, Qt::Key_F1);
        QCOMPARE(FWindow->Help()->LastPopupContext(), context);
    }

  private:
};

// Creates the application object and runs every private slot as a test. The moc include has to
// follow the class because Q_OBJECT stands in this .cpp file.
QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
