// The formula page driven through the real window: page entry, the range labels and the
// warning, Check Syntax, ShowMessage, presets, the sweep behind the progress window, a
// missing template, and Back from page 3.

#include <QAbstractItemView>
#include <QComboBox>
#include <QCompleter>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStringListModel>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QThread>
#include <QTimer>
#include <QToolButton>
#include <QToolTip>
#include <atomic>
#include <cmath>
#include <functional>
#include <memory>
#include <stdexcept>

#include "AppTestSupport.h"
#include "BackgroundJob.h"
#include "FormulaPage.h"
#include "ScriptAdvMemo.h"
#include "SyntaxHighlighters.h"
#include "WizardWalk.h"
#include "WorkingPath.h"
#include "flow/Flow.h"
#include "formula/FormulaEvaluator.h"

using namespace quenlox::app;
using namespace quenlox::app::test;

namespace {

/// The formula the editor starts with.
const QStringList kStartLines{"R1 = 5000", "K = Rt/(Rt + R1)", "NADC = NADCMax * K", ""};

// The label tests compare this text whole, so a change of wording in the page has to be made here
// too.
const QString kRangeWarning = QStringLiteral(
    "Warning! Possible loss of accuracy. Possible ADC saturation. Check your formula.");
// With no warning the label holds 27 blanks, not an empty string. Comparing with QString() would
// fail on a label that shows nothing.
const QString kNoWarning = QString(27, u' ');

// Reads the colour from the palette's WindowText role and wants pure red, 255,0,0. Another shade,
// or red applied through another role, counts as not red.
bool IsRed(const QLabel* label) {
    return label->palette().color(QPalette::WindowText) == QColor(255, 0, 0);
}

/// Runs `seen` whenever `watched` receives an event of `type`, before the object handles it.
class TEventWatch : public QObject {
  public:
    // The watch has no parent, so the caller owns it and has to keep it alive for as long as it
    // should see events. What `seen` captures by reference must outlive it too; declaring the
    // watch after those variables gives that order.
    TEventWatch(QObject* watched, QEvent::Type type, std::function<void()> seen)
        : FType(type), FSeen(std::move(seen)) {
        watched->installEventFilter(this);
    }
    // Returning false passes the event on to the watched object. Since FSeen runs first and in the
    // same thread, a callback that blocks holds back the handling of that event.
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == FType)
            FSeen();
        return false;
    }

  private:
    QEvent::Type FType;
    std::function<void()> FSeen;
};

}  // namespace

// QTest runs init and cleanup around each test function and again around each data row, so a test
// starts with a fresh window and leaves nothing to the next one. Wizard indexes count from 0: page
// 1 is index 0, the formula page is index 1 and the generated page is index 2. Widgets are looked
// up by object name, so renaming one in the window breaks the lookups here.
class TestFormulaPage : public TWindowFixture {
    Q_OBJECT
  private slots:
    // The template folder can be set only once StartWindow has made the window. Next reads
    // ctemplate.c from that folder, so without this line the tests that go on to page 3 would stop
    // at a file error.
    void init() {
        StartWindow();
        FWindow->Flow().SetTemplateFolder(QUENLOX_TEMPLATE_DIR);
    }
    void cleanup() { CloseWindow(); }

    // Pins the defaults that the other tests build on: a sweep from -20 to 80 in steps of 5 and an
    // unsigned 8 bit ADC, whose largest code is 2^8 - 1 = 255.
    void entryShowsTheConfiguration() {
        QVERIFY(WalkToFormulaPage(*FWindow, *FUi, TCharacteristic::Analytical));
        QCOMPARE(Edit("EditTempMin")->text(), QStringLiteral("-20"));
        QCOMPARE(Edit("EditTempMax")->text(), QStringLiteral("80"));
        QCOMPARE(Edit("EditTempStep")->text(), QStringLiteral("5"));
        QCOMPARE(Combo("ComboBoxADCResolution")->currentText(), QStringLiteral("8 bit"));
        // The resolutions are picked by index elsewhere in these tests: 0 is 8 bit, 4 is 10 bit, 6
        // is 12 bit and 10, the last entry, is 16 bit. Adding or moving an entry shifts those
        // numbers.
        QCOMPARE(Combo("ComboBoxADCResolution")->count(), 11);
        QCOMPARE(Combo("ComboBoxADCType")->currentText(), QStringLiteral("unsigned"));
        QCOMPARE(Combo("ComboBoxResultTemperatureUnits")->currentText(), QStringLiteral("Celsius"));
        QCOMPARE(Label("lblADCMin")->text(), QStringLiteral("NADCMin: 0"));
        QCOMPARE(Label("lblADCMax")->text(), QStringLiteral("NADCMax: 255"));
        QCOMPARE(Editor()->Lines(),
                 QStringList({"R1 = 5000", "K = Rt/(Rt + R1)", "NADC = NADCMax * K", ""}));
        QCOMPARE(FWindow->Flow().Configuration.PartNumber, std::string("PART-NUM"));
        // Checks boxes of every kind, not just errors: entering the page must not ask or tell the
        // user anything.
        QVERIFY(FUi->boxes.isEmpty());
    }

    // The unit is chosen on page 1 before the walk, because the result unit is expected to have
    // been taken over by the time the formula page is shown.
    void fahrenheitInputSelectsFahrenheitResults() {
        Child<TRadioGroup>(FWindow.get(), "RadioGroupTemperatureUnits")->Item(1)->click();
        QVERIFY(WalkToFormulaPage(*FWindow, *FUi, TCharacteristic::Analytical));
        QCOMPARE(Combo("ComboBoxResultTemperatureUnits")->currentText(),
                 QStringLiteral("Fahrenheit"));
    }

    // The two integers are combo box indexes. Index 6 is 12 bit, so the unsigned maximum is 2^12 -
    // 1 = 4095; index 10 is 16 bit, and signed it runs from -2^15 = -32768 to 2^15 - 1 = 32767.
    void adcChangeRunsTheRangeCheck_data() {
        QTest::addColumn<int>("resolution");
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("adcMin");
        QTest::addColumn<QString>("adcMax");
        QTest::newRow("12 bit unsigned") << 6 << 0 << "NADCMin: 0"
                                         << "NADCMax: 4095";
        QTest::newRow("16 bit signed") << 10 << 1 << "NADCMin: -32768"
                                       << "NADCMax: 32767";
    }
    void adcChangeRunsTheRangeCheck() {
        QFETCH(int, resolution);
        QFETCH(int, type);
        QFETCH(QString, adcMin);
        QFETCH(QString, adcMax);
        QVERIFY(WalkToFormulaPage(*FWindow, *FUi, TCharacteristic::Analytical));
        Combo("ComboBoxADCResolution")->setCurrentIndex(resolution);
        // In the unsigned row this sets the index that is already current, and Qt then sends no
        // change signal. The change of resolution alone has to bring the labels up to date there.
        Combo("ComboBoxADCType")->setCurrentIndex(type);
        QCOMPARE(Label("lblADCMin")->text(), adcMin);
        QCOMPARE(Label("lblADCMax")->text(), adcMax);
        // No button was clicked, so a value here shows that the combo boxes started the range
        // check themselves. The " = " matters: a cleared label reads "Nadc Min:" and would not
        // match.
        QVERIFY(Label("LblNadcMin")->text().startsWith(QStringLiteral("Nadc Min = ")));
        // The configuration keeps the index of the combo box, not the number of bits: 6 for 12
        // bit.
        QCOMPARE(FWindow->Flow().Configuration.ADCResolution, resolution);
        QVERIFY(FUi->ErrorTexts().isEmpty());
    }

    // Tk runs from -20 to 80 and the ADC takes 0 to 255, so the ends can be worked out by hand:
    // 100 + Tk gives 80 to 180, 200 + Tk gives 180 to 280 and passes 255, and Tk alone starts
    // below 0. The elementType numbers are TCType values: 80 to 180 is too large for a signed
    // byte, 280 is too large for a byte of either sort, and -20 needs a sign.
    void checkRangeLabelsAndWarning_data() {
        QTest::addColumn<QString>("formula");
        QTest::addColumn<QString>("nadcMin");
        QTest::addColumn<QString>("nadcMax");
        QTest::addColumn<bool>("minRed");
        QTest::addColumn<bool>("maxRed");
        QTest::addColumn<QString>("warning");
        QTest::addColumn<int>("elementType");
        // Rt at -20 °C is about 97 kOhm, at 80 °C about 1.25 kOhm.
        QTest::newRow("inside the range") << "NADC = 100 + Tk"
                                          << "Nadc Min = 80"
                                          << "Nadc Max = 180" << false << false << kNoWarning << 1;
        QTest::newRow("above NADCMax") << "NADC = 200 + Tk"
                                       << "Nadc Min = 180"
                                       << "Nadc Max = 280" << false << true << kRangeWarning << 2;
        QTest::newRow("below NADCMin") << "NADC = Tk"
                                       << "Nadc Min = -20"
                                       << "Nadc Max = 80" << true << false << kRangeWarning << 0;
    }
    void checkRangeLabelsAndWarning() {
        QFETCH(QString, formula);
        QVERIFY(WalkToFormulaPage(*FWindow, *FUi, TCharacteristic::Analytical));
        Editor()->setPlainText(formula);
        // click() runs the connected slots before it returns, so the labels can be read straight
        // away without waiting for the event loop.
        Child<QPushButton>(FWindow.get(), "BitBtn2")->click();
        QVERIFY(FUi->ErrorTexts().isEmpty());
        // QTEST fetches the expected value from the named column of the current row, which is why
        // these columns have no QFETCH above.
        QTEST(Label("LblNadcMin")->text(), "nadcMin");
        QTEST(Label("LblNadcMax")->text(), "nadcMax");
        QTEST(IsRed(Label("LblNadcMin")), "minRed");
        QTEST(IsRed(Label("LblNadcMax")), "maxRed");
        QTEST(Label("LabelRangeWarning")->text(), "warning");
        QTEST(static_cast<int>(FWindow->Flow().Configuration.ElementType), "elementType");
    }

    // In the first row the largest value is 100000000000 * 80 = 8000000000000, and the label still
    // shows it although the check ends in an error. An empty error column means that one error box
    // is required but its wording is left open.
    void checkRangeErrors_data() {
        QTest::addColumn<QString>("formula");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("nadcMax");
        QTest::newRow("no element type holds the codes") << "NADC = 100000000000 * Tk"
                                                         << "We can not represent all values range."
                                                         << "Nadc Max = 8000000000000";
        // The labels of the formula before must not pass for this one's.
        QTest::newRow("formula error clears the labels") << "NADC = " << QString() << "Nadc Max:";
    }
    void checkRangeErrors() {
        QFETCH(QString, formula);
        QFETCH(QString, error);
        QVERIFY(WalkToFormulaPage(*FWindow, *FUi, TCharacteristic::Analytical));
        // A good formula is checked first so that there is something to lose: it fills the labels
        // and sets the element type. The checks further down can then tell a cleared label or a
        // kept type from one that was not set in the first place.
        Editor()->setPlainText(QStringLiteral("NADC = 100 + Tk"));
        Child<QPushButton>(FWindow.get(), "BitBtn2")->click();
        Editor()->setPlainText(formula);
        Child<QPushButton>(FWindow.get(), "BitBtn2")->click();
        // One error in total also proves that the first, valid formula raised none.
        QCOMPARE(FUi->ErrorTexts().size(), 1);
        if (!error.isEmpty())
            QCOMPARE(FUi->ErrorTexts().first(), error);
        QTEST(Label("LblNadcMax")->text(), "nadcMax");
        // Still the type found for 100 + Tk, whose codes 80 to 180 fit a byte: a failed check
        // leaves the configuration's type alone.
        QCOMPARE(FWindow->Flow().Configuration.ElementType, quenlox::TCType::ctByte);
        // The formula that failed the range check must stop Next as well, so the wizard stays on
        // page 2.
        FWindow->Wizard()->Next();
        QCOMPARE(FWindow->Wizard()->CurrentIndex(), 1);
    }

    // An empty formula leaves the start formula in the editor. Exactly one of information and
    // error is filled in a row, and that choice also decides which kind of box is expected.
    void checkSyntax_data() {
        QTest::addColumn<QString>("formula");
        QTest::addColumn<bool>("sweptFirst");
        QTest::addColumn<QString>("information");
        QTest::addColumn<QString>("error");
        QTest::newRow("start formula, nothing swept")
            << QString() << false << "Formula syntax is correct" << QString();
        QTest::newRow("start formula after a sweep")
            << QString() << true << "Formula syntax is correct" << QString();
        QTest::newRow("no Nadc") << "X = Rt" << false << QString()
                                 << "NADC is never assigned at 1:1.";
        // The run names the Rt and Tk it was given: the curve's first point here.
        QTest::newRow("Nadc not reached")
            << "IF Rt < 0 THEN Nadc = 1" << false << QString()
            << "Can't calculate formula, please check it correctness (at -40 \u00B0C, Rt = "
               "336097)";
    }
    void checkSyntax() {
        QFETCH(QString, formula);
        QFETCH(bool, sweptFirst);
        QFETCH(QString, information);
        QFETCH(QString, error);
        // The walk to page 3 runs a sweep, and Back then returns to the formula page with its
        // results still there. The syntax check has to give the same answer with and without them.
        if (sweptFirst) {
            QVERIFY(WalkToGeneratePage(*FWindow, *FUi));
            FWindow->Wizard()->Back();
        } else {
            QVERIFY(WalkToFormulaPage(*FWindow, *FUi, TCharacteristic::Analytical));
        }
        if (!formula.isEmpty())
            Editor()->setPlainText(formula);
        // Drops what the walk recorded, so the single box counted below belongs to Check Syntax.
        FUi->ClearRecords();
        FWindow->Actions().Action(QStringLiteral("CheckSyntax"))->trigger();
        QCOMPARE(FUi->boxes.size(), 1);
        const TShownBox& box = FUi->boxes.first();
        QCOMPARE(box.kind,
                 information.isEmpty() ? TShownBox::Kind::Error : TShownBox::Kind::Information);
        QCOMPARE(box.text, information.isEmpty() ? error : information);
    }

    // Check Syntax really runs the formula, so the message box appears during the run and comes
    // before the check's own result, which is the second box. The NADC line is needed because a
    // formula that does not assign it ends in an error.
    void showMessageShowsAnInformationBox() {
        QVERIFY(WalkToFormulaPage(*FWindow, *FUi, TCharacteristic::Analytical));
        Editor()->setPlainText(QStringLiteral("ShowMessage(\"Rt is positive\")\nNADC = 10"));
        FWindow->Actions().Action(QStringLiteral("CheckSyntax"))->trigger();
        QCOMPARE(FUi->boxes.size(), 2);
        QCOMPARE(FUi->boxes.at(0).kind, TShownBox::Kind::Information);
        QCOMPARE(FUi->boxes.at(0).text, QStringLiteral("Rt is positive"));
    }

    void nextSweepsBehindTheProgressWindow_data() {
        QTest::addColumn<TCharacteristic>("characteristic");
        QTest::newRow("analytical") << TCharacteristic::Analytical;
        QTest::newRow("measured") << TCharacteristic::Measured;
    }
    void nextSweepsBehindTheProgressWindow() {
        QFETCH(TCharacteristic, characteristic);
        QVERIFY(WalkToFormulaPage(*FWindow, *FUi, characteristic));
        // Has to exist before Next: the progress window is shown and hidden within that call, and
        // an observer made later would have missed both events.
        TProgressObserver observer;
        FWindow->Wizard()->Next();
        // Next returns when the sweep is over, so the page can be compared at once instead of
        // being polled.
        QCOMPARE(FWindow->Wizard()->CurrentIndex(), 2);
        QVERIFY2(FUi->ErrorTexts().isEmpty(), qPrintable(FUi->ErrorTexts().join(u'\n')));
        // The bar reaches 100 only when page 3's views are filled too.
        const int rows = FWindow->Flow().ResultTable().Count;
        // Guards the row comparison below, which would also hold for two empty tables.
        QVERIFY(rows > 1);
        QCOMPARE(observer.events,
                 QStringList({"shown 'Calculating values please wait...' at 0 caption ''",
                              "hidden 'Calculating values please wait...' at 100 caption ''"}));
        // The window has to be destroyed after the sweep, not just hidden: a hidden form would
        // still be found among the main window's children.
        QVERIFY(FWindow->findChildren<TProgressBarForm*>().isEmpty());
        QCOMPARE(FWindow->Flow().Results().RowCount(), rows);
        // K = Rt/(Rt + R1) lies between 0 and 1, so NADC stays within 0 to 255 and one unsigned
        // byte per entry is enough. The generated header has to name the same type.
        QCOMPARE(FWindow->Flow().Configuration.ElementType, quenlox::TCType::ctByte);
        QVERIFY(FWindow->Flow().CHeaderText().find("BYTE") != std::string::npos);
    }

    /// The window beneath waits for the work to repaint, until the progress window goes,
    /// closed or destroyed.
    void theWindowBeneathRepaintsWhenTheProgressWindowGoes() {
        auto progress = std::make_unique<TProgressBarForm>(FWindow.get());
        progress->ShowAndPaint();
        QVERIFY(!FWindow->updatesEnabled());
        // close() alone must give the updates back, while the form object still exists.
        progress->close();
        QVERIFY(FWindow->updatesEnabled());
        // The assignment destroys the closed form after the new one is built but before the new
        // one is shown. The old destructor therefore can't switch the updates on again behind the
        // new form's back.
        progress = std::make_unique<TProgressBarForm>(FWindow.get());
        progress->ShowAndPaint();
        // This time the form goes without close(), as it would when an exception unwinds the
        // stack. Its destructor has to restore the updates, or the main window would stay frozen.
        progress.reset();
        QVERIFY(FWindow->updatesEnabled());
    }

    /// The work runs while the progress window paints for the first time; a work that ends
    /// before that paint is over still ends the job.
    void theWorkRunsWhileTheProgressWindowFirstPaints() {
        TProgressBarForm progress(FWindow.get());
        // Atomic because the worker sets it while the calling thread polls it. The two plain flags
        // below are touched only by the paint callback and the test, both on the calling thread.
        std::atomic<bool> ended{false};
        bool endedAtFirstPaint = false;
        bool painted = false;
        // The callback holds the first paint open until the work has ended, for at most 5 seconds.
        // That can succeed only if the worker was started before the paint; if the work came after
        // it, the wait would run out and endedAtFirstPaint would stay false instead of the test
        // hanging.
        TEventWatch watch(&progress, QEvent::Paint, [&] {
            // Later paints pass straight through, so the wait and the recorded result belong to
            // the first one.
            if (painted)
                return;
            painted = true;
            QElapsedTimer waited;
            waited.start();
            while (!ended.load() && waited.elapsed() < 5000) QThread::msleep(1);
            endedAtFirstPaint = ended.load();
            // Time for the worker to post its last message, which this paint then handles.
            QThread::msleep(50);
        });
        // The work reports once and then sets the flag, so the report precedes the end that the
        // paint is waiting for. RunInBackground must still return although the end came while the
        // calling thread was busy in that paint.
        RunInBackground(progress, 20, 60, [&](const quenlox::TProgressCallback& report) {
            report(50);
            ended.store(true);
        });
        QVERIFY(painted);
        QVERIFY(endedAtFirstPaint);
        // The job leaves the window open when it ends; closing it is up to the caller, who may
        // have a further stage to run in it.
        QVERIFY(progress.isVisible());
        // The job was given the stretch from 20 to 60, and the work's 50 is half of it: 20 + 40 *
        // 50 / 100 = 40. The end of the work does not push the bar on to 60.
        QCOMPARE(progress.Position(), 40);
    }

    /// A follow-up's Then runs on the worker while its Meanwhile runs here, whose wait for
    /// Then raises Then's error, as the job does; a failed work runs neither.
    void aFollowUpRunsBesideTheCallingThreadAfterAWorkThatSucceeded() {
        TProgressBarForm progress(FWindow.get());
        std::atomic<bool> meanwhileStarted{false};
        bool thenSawMeanwhile = false;
        QString awaited;
        int followUps = 0;
        TBackgroundFollowUp followUp;
        // Then waits until it sees Meanwhile started. If the two ran one after the other with Then
        // first, the flag would stay false for the full 5 seconds and thenSawMeanwhile would
        // record that instead of blocking for good.
        followUp.Then = [&] {
            ++followUps;
            QElapsedTimer waited;
            waited.start();
            while (!meanwhileStarted.load() && waited.elapsed() < 5000) QThread::msleep(1);
            thenSawMeanwhile = meanwhileStarted.load();
            // Thrown after the wait, so the error exists only once both sides have run. It has to
            // arrive twice: from awaitThen inside Meanwhile and from RunInBackground itself.
            throw std::runtime_error("no template");
        };
        followUp.Meanwhile = [&](const std::function<void()>& awaitThen) {
            ++followUps;
            meanwhileStarted.store(true);
            // Catching the error here does not settle it: the job is still expected to raise it to
            // its own caller, which the first comparison below checks.
            try {
                awaitThen();
            } catch (const std::exception& error) {
                awaited = QString::fromUtf8(error.what());
            }
        };
        // Runs the job and turns its exception into text, with an empty string for none, so that a
        // raised error can be compared like a value. The same follow-up is passed on both calls.
        const auto raised =
            [&](const std::function<void(const quenlox::TProgressCallback&)>& work) {
                try {
                    RunInBackground(progress, 0, 50, work, followUp);
                } catch (const std::exception& error) {
                    return QString::fromUtf8(error.what());
                }
                return QString();
            };
        QCOMPARE(raised([](const quenlox::TProgressCallback&) {}), QStringLiteral("no template"));
        QVERIFY(thenSawMeanwhile);
        QCOMPARE(awaited, QStringLiteral("no template"));
        QCOMPARE(followUps, 2);
        // The work fails with a text of its own, which tells its error apart from the "no
        // template" that Then would have thrown.
        QCOMPARE(
            raised([](const quenlox::TProgressCallback&) { throw std::runtime_error("row 7"); }),
            QStringLiteral("row 7"));
        QCOMPARE(followUps, 2);
    }

    // Position() gives the value last set, while the bar may lag behind it until the event loop
    // runs. That is why the bar is polled with QTRY_COMPARE and Position() is compared directly.
    void positionsSetSoonAfterAPaintReachTheBarFromTheEventLoop() {
        TProgressBarForm progress(FWindow.get());
        progress.ShowAndPaint();
        auto* bar = progress.findChild<QProgressBar*>(QStringLiteral("ProgressBar"));
        progress.SetPosition(30);
        progress.SetPosition(60);
        QCOMPARE(progress.Position(), 60);
        QTRY_COMPARE(bar->value(), 60);
        // A position beyond the end is cut to 100, both in the stored value and on the bar.
        progress.SetPosition(120);
        QCOMPARE(progress.Position(), 100);
        QTRY_COMPARE(bar->value(), 100);
    }

    void missingTemplateKeepsTheWizardOnPage2() {
        QVERIFY(WalkToFormulaPage(*FWindow, *FUi, TCharacteristic::Analytical));
        QTemporaryDir empty;
        // The folder exists but holds no template, so the failure comes from opening the file
        // during Next and not from anything on the formula page.
        FWindow->Flow().SetTemplateFolder(empty.path().toStdString());
        TProgressObserver observer;
        FWindow->Wizard()->Next();
        QCOMPARE(FWindow->Wizard()->CurrentIndex(), 1);
        QCOMPARE(FUi->ErrorTexts().size(), 1);
        const QString path = empty.path() + QStringLiteral("/ctemplate.c");
        // Compares just the start of the message, up to the quoted path. What follows is the
        // reason for the failure, which may differ between systems.
        QVERIFY2(FUi->ErrorTexts().first().startsWith(
                     QStringLiteral("Cannot open file \"%1\". ").arg(path)),
                 qPrintable(FUi->ErrorTexts().first()));
        // One shown and one hidden event: the progress window has to go when the job fails, just
        // as it does after a sweep that succeeds.
        QCOMPARE(observer.events.size(), 2);
        QVERIFY(observer.events.at(1).startsWith(QStringLiteral("hidden")));
        // The error leaves Next by another way than success does, and the main window must be able
        // to repaint there too.
        QVERIFY(FWindow->updatesEnabled());
    }

    // A rejected text leaves the configuration at its last valid value, hence -20 and 5 in the
    // rows with a status. In the first row the text passes through a lone "-", which is invalid,
    // so the mark has to disappear again once "-2" and "-25" are typed.
    void sweepEditsAreCheckedWhileTyping_data() {
        QTest::addColumn<QString>("edit");
        QTest::addColumn<QString>("typed");   // over the selected text; "" empties the edit
        QTest::addColumn<QString>("status");  // "" when every field is valid
        QTest::addColumn<double>("stored");   // the configuration's value afterwards
        QTest::newRow("-20 typed over a value") << "EditTempMin"
                                                << "-25" << QString() << -25.0;
        QTest::newRow("a lone minus is marked")
            << "EditTempMin"
            << "-"
            << "Minimum: '-' is not a valid floating point value." << -20.0;
        QTest::newRow("an empty step is marked")
            << "EditTempStep" << QString() << "Step: '' is not a valid floating point value."
            << 5.0;
        QTest::newRow("step 0 names the Step field") << "EditTempStep"
                                                     << "0"
                                                     << "Step must not be 0." << 5.0;
        QTest::newRow("maximum") << "EditTempMax"
                                 << "7x" << QString() << 7.0;  // the key filter drops "x"
    }
    void sweepEditsAreCheckedWhileTyping() {
        QFETCH(QString, edit);
        QFETCH(QString, typed);
        QFETCH(QString, status);
        QFETCH(double, stored);
        QVERIFY(WalkToFormulaPage(*FWindow, *FUi, TCharacteristic::Analytical));
        // The bytes behind qPrintable live until the end of this statement, which is long enough
        // for the lookup by name. Don't keep that pointer for later use.
        QLineEdit* field = Edit(qPrintable(edit));
        field->setFocus();
        // The first key then replaces the old value. Real key events are used because setText
        // would bypass the key filter that the maximum row relies on.
        field->selectAll();
        if (typed.isEmpty())
            QTest::keyClick(field, Qt::Key_Backspace);
        else
            QTest::keyClicks(field, typed);
        // No box while typing: the field is marked and the status line names it.
        QCOMPARE(FUi->boxes.size(), 0);
        // The mark shows in two ways, the dynamic property and the red in the style sheet, and
        // both have to follow the status line in either direction.
        QCOMPARE(field->property("invalid").toBool(), !status.isEmpty());
        QCOMPARE(field->styleSheet().contains(QStringLiteral("red")), !status.isEmpty());
        QCOMPARE(Label("LabelSweepStatus")->text(), status);
        // A reference, so the comparison below reads what the typing has stored. The fields are
        // wider than double and are narrowed for it; the expected values are whole numbers, which
        // both types hold exactly.
        const quenlox::TThermistorConfiguration& c = FWindow->Flow().Configuration;
        const long double value = edit == QStringLiteral("EditTempMin")   ? c.TempratureMin
                                  : edit == QStringLiteral("EditTempMax") ? c.TempratureMax
                                                                          : c.TemperatureSteps;
        QCOMPARE(static_cast<double>(value), stored);
        // Next is refused while a field is invalid, with the same message.
        FWindow->Wizard()->Next();
        // Valid rows run a full sweep with the new limits and reach page 3. For the maximum row
        // this works because 7 is still above the minimum of -20.
        QCOMPARE(FWindow->Wizard()->CurrentIndex(), status.isEmpty() ? 2 : 1);
        if (!status.isEmpty())
            QCOMPARE(FUi->ErrorTexts(), QStringList{status});
    }

    // The rows with true change something the range was computed from, so the old values no longer
    // hold. The last row is the counterpart: moving between the pages alone must not throw the
    // result away.
    void nadcLabelsFollowTheirInputs_data() {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("cleared");
        QTest::newRow("formula edited") << "formula" << true;
        QTest::newRow("minimum edited") << "minimum" << true;
        QTest::newRow("characteristic changed on page 1") << "characteristic" << true;
        QTest::newRow("Back and Next with nothing changed") << "nothing" << false;
    }
    void nadcLabelsFollowTheirInputs() {
        QFETCH(QString, change);
        QFETCH(bool, cleared);
        QVERIFY(WalkToFormulaPage(*FWindow, *FUi, TCharacteristic::Analytical));
        // This formula is chosen to go over the range: 200 + 80 = 280 is above 255. It leaves a
        // value, the red colour and the warning behind, and all of them have to be cleared
        // together.
        Editor()->setPlainText(QStringLiteral("NADC = 200 + Tk"));
        Child<QPushButton>(FWindow.get(), "BitBtn2")->click();
        QCOMPARE(Label("LblNadcMax")->text(), QStringLiteral("Nadc Max = 280"));
        QVERIFY(IsRed(Label("LblNadcMax")));
        if (change == QStringLiteral("formula")) {
            Editor()->setPlainText(QStringLiteral("NADC = 100 + Tk"));
        } else if (change == QStringLiteral("minimum")) {
            // With -30 the smallest code would be 200 - 30 = 170, so the 180 on the label would be
            // out of date.
            Edit("EditTempMin")->setText(QStringLiteral("-30"));
        } else {
            // Serves both remaining rows: each goes to page 1 and back, and only "characteristic"
            // types new coefficients there.
            FWindow->Wizard()->Back();
            if (change == QStringLiteral("characteristic"))
                TypeCoefficients(*FWindow, {"1.1e-3", "2.3e-4", "9e-8"});
            FWindow->Wizard()->Next();
        }
        QCOMPARE(Label("LblNadcMax")->text(),
                 cleared ? QStringLiteral("Nadc Max:") : QStringLiteral("Nadc Max = 280"));
        QCOMPARE(Label("LblNadcMin")->text(),
                 cleared ? QStringLiteral("Nadc Min:") : QStringLiteral("Nadc Min = 180"));
        QCOMPARE(IsRed(Label("LblNadcMax")), !cleared);
        QCOMPARE(Label("LabelRangeWarning")->text(), cleared ? kNoWarning : kRangeWarning);
    }

    // The forms beyond Steinhart-Hart show the formula A = B = C = 0 whatever they are: the
    // labels follow the characteristic itself.
    void nadcLabelsFollowTheSensor_data() {
        // Form 4 uses the coefficients grid and form 6 the table in the data grid. An empty change
        // means going Back and Next without touching the sensor.
        QTest::addColumn<int>("form");
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("cleared");
        QTest::newRow("Pt100 becomes a Pt1000") << 4 << "1000" << true;
        QTest::newRow("Pt100, Back and Next") << 4 << "" << false;
        QTest::newRow("R-T table edited") << 6 << "24000" << true;
        QTest::newRow("R-T table, Back and Next") << 6 << "" << false;
    }
    void nadcLabelsFollowTheSensor() {
        QFETCH(int, form);
        QFETCH(QString, change);
        QFETCH(bool, cleared);
        // Page 1 is filled in by hand here, without WalkToFormulaPage, because each row needs its
        // own function form. The form is chosen before the grid is edited or loaded.
        Child<TRadioGroup>(FWindow.get(), "RadioGroupFunctionForm")->Item(form)->click();
        auto* grid =
            Child<TStringGridView>(FWindow.get(), form == 4 ? "CoefficientsGrid" : "DataGrid");
        // R0, or the resistance at 5 C.
        const auto changed = [&] { return grid->model()->index(form == 4 ? 0 : 9, 1); };
        // changed() looks the cell up afresh on each call. A QModelIndex is meant for immediate
        // use and may no longer be valid after the model has changed, as it does when a table is
        // loaded between two uses.
        if (form == 4) {
            grid->model()->setData(changed(), QStringLiteral("100"), Qt::EditRole);
        } else {
            // The answer has to be in place before the action runs, because the file dialog is
            // replaced by this list of answers.
            FUi->openAnswers = {TestDataFile("ntcle100e3103.csv")};
            FWindow->Actions().Action(QStringLiteral("LoadCSV"))->trigger();
        }
        FWindow->Wizard()->Next();
        QCOMPARE(FWindow->Wizard()->CurrentIndex(), 1);
        // The formula depends on Rt alone, so its range is tied to the resistance of the chosen
        // sensor.
        Editor()->setPlainText(QStringLiteral("NADC = Rt / 1000"));
        Child<QPushButton>(FWindow.get(), "BitBtn2")->click();
        QVERIFY(FUi->ErrorTexts().isEmpty());
        // The value depends on the sensor and is not spelled out; the text is kept and compared
        // with itself later. The prefix check makes sure that it is a computed value and not the
        // bare "Nadc Max:".
        const QString shown = Label("LblNadcMax")->text();
        QVERIFY(shown.startsWith(QStringLiteral("Nadc Max = ")));

        FWindow->Wizard()->Back();
        // The result is checked because a refused edit would leave the sensor as it was, and the
        // failure would then seem to lie with the labels.
        if (!change.isEmpty())
            QVERIFY(grid->model()->setData(changed(), change, Qt::EditRole));
        FWindow->Wizard()->Next();
        QVERIFY(FUi->ErrorTexts().isEmpty());
        QCOMPARE(FWindow->Wizard()->CurrentIndex(), 1);
        QCOMPARE(Label("LblNadcMax")->text(), cleared ? QStringLiteral("Nadc Max:") : shown);
    }

    void formulaErrorMovesTheCursor_data() {
        QTest::addColumn<QString>("formula");
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("line");  // 1-based; 0: the cursor stays
        QTest::addColumn<int>("column");
        QTest::newRow("syntax error, Check Syntax") << "X = 1\nNADC = (Rt + \n"
                                                    << "CheckSyntax" << 2 << 14;
        QTest::newRow("syntax error, Check Range") << "NADC = 5\nX = 1 +\nY = 2 Z"
                                                   << "CheckRange" << 2 << 8;
        QTest::newRow("syntax error, Next") << "X = 1\n  Y = * 2\nNADC = 1"
                                            << "Next" << 2 << 7;
        QTest::newRow("no position, no move") << "X = Rt"
                                              << "CheckSyntax" << 0 << 0;
    }
    void formulaErrorMovesTheCursor() {
        QFETCH(QString, formula);
        QFETCH(QString, action);
        QFETCH(int, line);
        QFETCH(int, column);
        QVERIFY(WalkToFormulaPage(*FWindow, *FUi, TCharacteristic::Analytical));
        Editor()->setPlainText(formula);
        // Starts from a known place: position 0 after the action then means that the cursor was
        // not moved.
        Editor()->moveCursor(QTextCursor::Start);
        // Next belongs to the wizard, while the other two are looked up by name among the window's
        // actions. All three ways have to report the error once and stay on page 2.
        if (action == QStringLiteral("Next"))
            FWindow->Wizard()->Next();
        else
            FWindow->Actions().Action(action)->trigger();
        QCOMPARE(FUi->ErrorTexts().size(), 1);
        QCOMPARE(FWindow->Wizard()->CurrentIndex(), 1);
        const QTextCursor cursor = Editor()->textCursor();
        if (line == 0) {
            QCOMPARE(cursor.position(), 0);
            return;
        }
        QVERIFY2(
            FUi->ErrorTexts().first().contains(QStringLiteral(" at %1:%2").arg(line).arg(column)),
            qPrintable(FUi->ErrorTexts().first()));
        // Qt counts blocks and positions from 0 and the message counts from 1, hence the + 1 on
        // both. Column 14 is position 13 in the block.
        QCOMPARE(cursor.blockNumber() + 1, line);
        QCOMPARE(cursor.positionInBlock() + 1, column);
    }

    // With no edit there is nothing to lose, so no answer is supplied and no question may come.
    // The other rows differ only in the answer and show that No keeps the edited text.
    void newFormulaAsksForUnsavedChanges_data() {
        QTest::addColumn<bool>("edited");
        QTest::addColumn<QList<bool>>("answers");
        QTest::addColumn<int>("questions");
        QTest::addColumn<bool>("restarted");
        QTest::newRow("start formula: no question") << false << QList<bool>{} << 0 << true;
        QTest::newRow("edited, No keeps it") << true << QList<bool>{false} << 1 << false;
        QTest::newRow("edited, Yes starts anew") << true << QList<bool>{true} << 1 << true;
    }
    void newFormulaAsksForUnsavedChanges() {
        QFETCH(bool, edited);
        QFETCH(QList<bool>, answers);
        QFETCH(int, questions);
        QFETCH(bool, restarted);
        QVERIFY(WalkToFormulaPage(*FWindow, *FUi, TCharacteristic::Analytical));
        if (edited) {
            // The start formula ends with an empty line, so the typed text becomes a line of its
            // own.
            Editor()->moveCursor(QTextCursor::End);
            QTest::keyClicks(Editor(), QStringLiteral("X = 1"));
        }
        const QStringList before = Editor()->Lines();
        FUi->confirmAnswers = answers;
        FWindow->Actions().Action(QStringLiteral("NewPreset"))->trigger();
        int asked = 0;
        // Counts the questions alone, so a box of another kind would not be taken for one.
        for (const TShownBox& box : FUi->boxes)
            if (box.kind == TShownBox::Kind::Confirmation) {
                ++asked;
                QCOMPARE(box.text, QStringLiteral("The formula has changes that are not saved. "
                                                  "Discard them?"));
            }
        QCOMPARE(asked, questions);
        // "New formula with defaults" fills the editor with the start formula.
        QCOMPARE(Editor()->Lines(), restarted ? kStartLines : before);
    }

    // The rows, the header text and the displayed header are copied before the second sweep, while
    // `flow` is a reference and shows the state afterwards. A cancelled sweep must not replace any
    // of them, not even in part.
    void cancelStopsTheSweepAndKeepsTheEarlierTable() {
        QVERIFY(WalkToGeneratePage(*FWindow, *FUi));
        const quenlox::TQuenloxFlow& flow = FWindow->Flow();
        const int rows = flow.Results().RowCount();
        const std::string header = flow.CHeaderText();
        const QString shownHeader =
            Child<QPlainTextEdit>(FWindow.get(), "CHeaderLangAdvMemo")->toPlainText();
        FWindow->Wizard()->Back();
        // About half a second per row, in a loop the engine runs without a break.
        Editor()->setPlainText(
            QStringLiteral("X = 0\nFOR I = 1 TO 4000000\n  X = Sqrt(X + I)\nNEXT I\nNADC = 10\n"));
        // From -20 to 80 in steps of 25 there are five points: -20, 5, 30, 55 and 80. At about
        // half a second each the sweep takes some 2.5 seconds, far longer than the 300 ms before
        // the click.
        Edit("EditTempStep")->setText(QStringLiteral("25"));
        FUi->ClearRecords();
        QElapsedTimer clock;
        qint64 clickedAt = -1;
        TProgressObserver observer;
        // Has to be set up before Next, which does not return until the sweep is over. The timer
        // can fire in between because events are still handled while the job runs.
        QTimer::singleShot(300, [&] {
            // Top-level widgets are not children of the application object, so a search from qApp
            // alone can miss the button. The loop then looks through the top-level windows until
            // it finds one.
            auto* cancel = qApp->findChild<QPushButton*>(QStringLiteral("ProgressCancelButton"));
            for (QWidget* top : QApplication::topLevelWidgets())
                if (cancel == nullptr)
                    cancel = top->findChild<QPushButton*>(QStringLiteral("ProgressCancelButton"));
            // A failed QVERIFY leaves this lambda and not the test. clickedAt then stays -1, and
            // the check after Next ends the test.
            QVERIFY(cancel != nullptr);
            clickedAt = clock.elapsed();
            cancel->click();
        });
        clock.start();
        FWindow->Wizard()->Next();
        // The delay is logged and has no limit here, since it depends on the machine.
        qInfo("Next returned %lld ms after Cancel", clock.elapsed() - clickedAt);
        QVERIFY(clickedAt >= 0);
        QCOMPARE(FWindow->Wizard()->CurrentIndex(), 1);
        // Cancelling is the user's own choice and is not reported as an error.
        QCOMPARE(FUi->boxes.size(), 0);
        QCOMPARE(observer.events.size(), 2);
        QCOMPARE(flow.Results().RowCount(), rows);
        QCOMPARE(flow.ResultTable().Count, rows);
        QCOMPARE(flow.CHeaderText(), header);
        QCOMPARE(Child<QPlainTextEdit>(FWindow.get(), "CHeaderLangAdvMemo")->toPlainText(),
                 shownHeader);
    }

    void altNTriggersNext() {
        QVERIFY(WalkToFormulaPage(*FWindow, *FUi, TCharacteristic::Analytical));
        // Shortcuts and mnemonics work only in the active window, so the test waits for the
        // activation before it sends the key.
        QApplication::setActiveWindow(FWindow.get());
        QVERIFY(QTest::qWaitForWindowActive(FWindow.get()));
        // The focus is put on an edit that filters its keys: Alt+N has to get past that filter to
        // the button.
        Edit("EditTempMin")->setFocus();
        QTest::keyClick(Edit("EditTempMin"), Qt::Key_N, Qt::AltModifier);
        // A mnemonic clicks its button after a short animation.
        QTRY_COMPARE(FWindow->Wizard()->CurrentIndex(), 2);
    }

    // "a" is refused with a beep, "," becomes the decimal point of the locale and "5" is taken, so
    // "2" turns into 2.5 and the beep count is 1. The expected text is built from QLocale so that
    // the test holds where the decimal point is a comma.
    void sweepEditKeyFilter() {
        QVERIFY(WalkToFormulaPage(*FWindow, *FUi, TCharacteristic::Analytical));
        QLineEdit* step = Edit("EditTempStep");
        step->setFocus();
        step->setText(QStringLiteral("2"));
        step->end(false);
        QTest::keyClicks(step, QStringLiteral("a,5"));
        QCOMPARE(step->text(),
                 QStringLiteral("2") + QLocale().decimalPoint() + QStringLiteral("5"));
        QCOMPARE(FUi->beeps, 1);
        QCOMPARE(static_cast<double>(FWindow->Flow().Configuration.TemperatureSteps), 2.5);
    }

    void backFromPage3RefillsTheControls() {
        QVERIFY(WalkToGeneratePage(*FWindow, *FUi));
        // The configuration is changed behind the controls while page 3 is shown. Page 2 shows
        // these values only if Back reads them from the configuration again.
        FWindow->Flow().Configuration.TempratureMin = -12.5;
        FWindow->Flow().Configuration.ADCResolution = 4;
        Edit("EditTempMax")->setText(QStringLiteral("99"));  // typed before, overwritten
        // Set after the edit on purpose: a change in the edit can store its own value in the
        // configuration, and the 99 would then overwrite the 60 if the order were reversed.
        FWindow->Flow().Configuration.TempratureMax = 60;
        FWindow->Wizard()->Back();
        QCOMPARE(FWindow->Wizard()->CurrentIndex(), 1);
        QCOMPARE(Edit("EditTempMin")->text(),
                 QStringLiteral("-12") + QLocale().decimalPoint() + u'5');
        QCOMPARE(Edit("EditTempMax")->text(), QStringLiteral("60"));
        QCOMPARE(Combo("ComboBoxADCResolution")->currentText(), QStringLiteral("10 bit"));
        // Index 4 is 10 bit, so the label has to be worked out anew as 2^10 - 1 = 1023 and not
        // just the combo box refilled.
        QCOMPARE(Label("lblADCMax")->text(), QStringLiteral("NADCMax: 1023"));
    }

    void presetsSaveAndLoad() {
        QVERIFY(WalkToFormulaPage(*FWindow, *FUi, TCharacteristic::Analytical));
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("mine.f"));
        FUi->saveAnswers.append(path);
        FWindow->Actions().Action(QStringLiteral("SaveAsPreset"))->trigger();
        QFile saved(path);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        // Lines are written with CR LF whatever the platform, and the empty fourth line gets its
        // ending too, which is why the file closes with two of them. The file is read without the
        // Text flag, so the bytes are compared as they are.
        QCOMPARE(saved.readAll(),
                 QByteArray("R1 = 5000\r\nK = Rt/(Rt + R1)\r\nNADC = NADCMax * K\r\n\r\n"));
        QCOMPARE(FUi->saveRequests.size(), 1);
        QCOMPARE(FUi->saveRequests.first().proposedFileName, QStringLiteral("formula"));
        QCOMPARE(FUi->saveRequests.first().defaultSuffix, QStringLiteral("f"));
        QCOMPARE(FUi->saveRequests.first().filter,
                 QStringLiteral("Formula files (*.f);;All files (*)"));
        // Saving makes the chosen folder the working path, with a slash at the end. The open
        // dialog further down has to start there.
        QCOMPARE(WorkingPath(), folder.path() + u'/');

        Editor()->setPlainText(QStringLiteral("NADC = 1"));
        // The replaced text has not been saved, so New asks first; the answer lets it discard the
        // text. The same is done again before the preset is loaded.
        FUi->confirmAnswers = {true};
        FWindow->Actions().Action(QStringLiteral("NewPreset"))->trigger();
        QCOMPARE(Editor()->Lines(), kStartLines);
        Editor()->setPlainText(QStringLiteral("NADC = 1"));
        FUi->confirmAnswers = {true};
        FUi->openAnswers.append(path);
        FWindow->Actions().Action(QStringLiteral("LoadPreset"))->trigger();
        QCOMPARE(FUi->openRequests.first().initialFolder, folder.path() + u'/');
        // The round trip gives back four lines: the CR of each line end is gone and the last line
        // break adds no fifth line.
        QCOMPARE(Editor()->Lines(),
                 QStringList({"R1 = 5000", "K = Rt/(Rt + R1)", "NADC = NADCMax * K", ""}));
        QVERIFY(FUi->ErrorTexts().isEmpty());
    }

    void loadingAMissingPresetKeepsTheFormula() {
        QVERIFY(WalkToFormulaPage(*FWindow, *FUi, TCharacteristic::Analytical));
        FUi->openAnswers.append(QStringLiteral("/nonexistent/folder/gone.f"));
        FWindow->Actions().Action(QStringLiteral("LoadPreset"))->trigger();
        QCOMPARE(FUi->ErrorTexts().size(), 1);
        QVERIFY(FUi->ErrorTexts().first().startsWith(
            QStringLiteral("Cannot open file \"/nonexistent/folder/gone.f\". ")));
        // The four lines of the start formula are still there, so the editor was not emptied
        // before the file could be opened.
        QCOMPARE(Editor()->Lines().size(), 4);
    }

    // Runs without a walk: the toolbar and the editor already exist while page 1 is shown.
    void toolbarAndEditor() {
        QCOMPARE(Child<QToolButton>(FWindow.get(), "ToolButtonCheckSyntax")->text(),
                 QStringLiteral("&Check Syntax"));
        QCOMPARE(Child<QToolButton>(FWindow.get(), "ToolButtonNewPreset")->toolTip(),
                 QStringLiteral("New formula"));
        QCOMPARE(Editor()->toolTip(), QStringLiteral("Formula window"));
        // The tab width is derived from the editor's font, so it must be set again if the font
        // changes.
        QCOMPARE(Editor()->tabStopDistance(), 4 * Editor()->fontMetrics().horizontalAdvance(u' '));
        QVERIFY(Editor()->GutterWidth() > 0);
        // The lookup ignores case but returns the declared spelling. The hint is static and needs
        // no editor.
        QCOMPARE(TScriptAdvMemo::ParameterHint(QStringLiteral("showmessage")),
                 QStringLiteral("ShowMessage(string Msg)"));
        const QStringList before = Editor()->Lines();
        Editor()->moveCursor(QTextCursor::End);
        QTest::keyClicks(Editor(), QStringLiteral("X = 1"));
        QCOMPARE(Editor()->Lines().last(), QStringLiteral("X = 1"));
        // Qt joins characters typed one after another into a single undo step, so one undo takes
        // back all five.
        Editor()->undo();
        QCOMPARE(Editor()->Lines(), before);
    }

    // The list offers the words of the core: its 32 functions, the variables a formula is
    // given and the keywords; no routine the library lacks.
    void completionOffersTheLanguagesWords() {
        // The cast gives null if the completer is fed by another kind of model, and the check
        // below stops the test before the pointer is used.
        const auto* model = qobject_cast<const QStringListModel*>(Editor()->Completer()->model());
        QVERIFY(model != nullptr);
        const QStringList words = model->stringList();
        const quenlox::TFormulaWords& core = quenlox::FormulaWords();
        QCOMPARE(core.Functions.size(), std::size_t{32});
        // Comparing the totals catches a word too many or too few, which the spot checks below
        // could miss.
        QCOMPARE(static_cast<std::size_t>(words.size()),
                 core.Functions.size() + core.Variables.size() + core.Keywords.size());
        for (const char* word : {"Sqrt", "Format", "ShowMessage", "ArcTan2", "Rt", "NADCMax",
                                 "Nadc", "A", "IS", "BYVAL", "SELECT"})
            QVERIFY2(words.contains(QString::fromLatin1(word)), word);
        QVERIFY(!words.contains(QStringLiteral("MessageDlg")));
        // Written in lower case here and found as Copy. A keyword or a name the library lacks
        // gives an empty hint instead of an error.
        QCOMPARE(TScriptAdvMemo::ParameterHint(QStringLiteral("copy")),
                 QStringLiteral("Copy(string S; number Index; number Count)"));
        QCOMPARE(TScriptAdvMemo::ParameterHint(QStringLiteral("MessageDlg")), QString());
        QCOMPARE(TScriptAdvMemo::ParameterHint(QStringLiteral("IF")), QString());
    }

    // The colours come from the same words: IS and BYVAL are keywords, Sqrt a function, Rt
    // a variable, and a name the library lacks stays plain.
    void highlighterColoursTheLanguagesWords() {
        QTextDocument document;
        TBasicHighlighter highlighter(&document);
        const QString line =
            QStringLiteral("SELECT CASE Rt: CASE IS > Sqrt(2): x = MessageDlg(1) ' BYVAL");
        // BYVAL stands in a comment on the first line and in code on the second, so the same word
        // must come out in two colours.
        document.setPlainText(line + QStringLiteral("\nFUNCTION F(BYVAL v)"));
        // Does the highlighting at once. Otherwise it could be left to the event loop, which this
        // test does not run, and the formats would not be there yet.
        highlighter.rehighlight();
        // A syntax highlighter stores its formats in the layout of a block, not in the text
        // itself, so they are read from there. The search is case sensitive and takes the first
        // match: "Rt" skips the "rt" in Sqrt. An invalid colour means that no range with a
        // foreground covers the word.
        const auto colourAt = [&](const QTextBlock& block, const QString& word) {
            const qsizetype at = block.text().indexOf(word);
            for (const QTextLayout::FormatRange& range : block.layout()->formats())
                if (range.start <= at && at < range.start + range.length &&
                    range.format.hasProperty(QTextFormat::ForegroundBrush))
                    return range.format.foreground().color();
            return QColor();
        };
        const QTextBlock first = document.firstBlock();
        const QColor keyword(0, 0, 128);
        QCOMPARE(colourAt(first, QStringLiteral("IS")), keyword);
        QCOMPARE(colourAt(first, QStringLiteral("SELECT")), keyword);
        QCOMPARE(colourAt(first, QStringLiteral("Sqrt")), QColor(0, 128, 128));
        QCOMPARE(colourAt(first, QStringLiteral("Rt")), QColor(128, 0, 0));
        QVERIFY(!colourAt(first, QStringLiteral("MessageDlg")).isValid());
        QCOMPARE(colourAt(first, QStringLiteral("BYVAL")), QColor(0, 128, 0));  // a comment
        QCOMPARE(colourAt(first.next(), QStringLiteral("BYVAL")), keyword);
    }

    void completionAndParameterHint() {
        QVERIFY(WalkToFormulaPage(*FWindow, *FUi, TCharacteristic::Analytical));
        TScriptAdvMemo* editor = Editor();
        editor->setFocus();
        // The last line is empty, so "Show" stands alone there and the line can be compared whole
        // after the completion.
        editor->moveCursor(QTextCursor::End);
        QTest::keyClicks(editor, QStringLiteral("Show"));
        QTest::keyClick(editor, Qt::Key_Space, Qt::ControlModifier);
        QAbstractItemView* list = editor->Completer()->popup();
        QVERIFY(list->isVisible());
        // The key goes to the popup, which has taken over the keyboard. Accepting the entry must
        // complete the typed "Show" and not add the whole word after it.
        QTest::keyClick(list, Qt::Key_Return);
        QCOMPARE(editor->Lines().last(), QStringLiteral("ShowMessage"));
        QTest::keyClicks(editor, QStringLiteral("("));
        // Polled because the tip may appear only after the key has been handled.
        QTRY_COMPARE(QToolTip::text(), QStringLiteral("ShowMessage(string Msg)"));
    }

  private:
    // These four look the widget up by name again on each call, so they don't keep pointers that
    // could outlive the window of a test.
    QLineEdit* Edit(const char* name) const { return Child<QLineEdit>(FWindow.get(), name); }
    QComboBox* Combo(const char* name) const { return Child<QComboBox>(FWindow.get(), name); }
    QLabel* Label(const char* name) const { return Child<QLabel>(FWindow.get(), name); }
    TScriptAdvMemo* Editor() const { return Child<TScriptAdvMemo>(FWindow.get(), "ScriptAdvMemo"); }
};

// Makes the main function with a QApplication, which the widgets need. The moc output is included
// below because the class with Q_OBJECT is defined in a .cpp file and not in a header.
QTEST_MAIN(TestFormulaPage)
#include "tst_formula_page.moc"
