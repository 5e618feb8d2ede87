// The accuracy of the generated lookup where the user sees it: the generate-code page's
// accuracy tab (computed in the background, its warnings, results of an older table
// dropped) and the formula page's Choose step button, driven through the real window.

#include <QAreaSeries>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QPushButton>
#include <QRegularExpression>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <memory>

#include "AccuracyTab.h"
#include "AppTestSupport.h"
#include "ScriptAdvMemo.h"
#include "WizardWalk.h"
#include "accuracy/AccuracyReport.h"
#include "flow/Flow.h"
#include "util/StopToken.h"

using namespace quenlox::app;
using namespace quenlox::app::test;

namespace {

/// The 10 kOhm NTC whose lookup errors the accuracy module's own tests establish
/// independently: 0.309 at step 1 and 0.55 at step 10 (10 bit, -40..125 C).
const QStringList kIssueNtc = {QStringLiteral("1.009249522e-3"), QStringLiteral("2.378405444e-4"),
                               QStringLiteral("2.019202697e-7")};

// Reads the palette's WindowText role, the colour a QLabel draws its text with, so the check works
// on a label that is not on screen. Only pure red passes; another shade of red gives false.
bool IsRed(const QLabel* label) {
    return label->palette().color(QPalette::WindowText) == QColor(255, 0, 0);
}

/// A report function that holds its first call until Open(): that call then ignores its
/// stop token, so the report it returns is a complete one of the older table.
struct TGate {
    // Starts with no permit, so the first call blocks in acquire() until a test releases one. The
    // counters beside it are atomic because the report function runs in the background while the
    // test reads them.
    QSemaphore open;
    std::atomic<int> calls{0};
    std::atomic<int> returned{0};
    std::atomic<bool> firstAskedToStop{false};

    // Wraps the tab's own job, so the reports are real ones and only their timing changes. The
    // lambda keeps a pointer to this gate, so the gate must outlive the calls made through it.
    TAccuracyTab::TReportFunction Function() {
        return [this](const TAccuracyTab::TReportJob& job) {
            // fetch_add returns the count before the addition: 0 marks the first call, and later
            // calls pass without waiting.
            const bool first = calls.fetch_add(1) == 0;
            if (first) {
                open.acquire();
                // Read after the wait, so that a stop requested while the call was held is seen,
                // and before the scope below replaces the current token.
                firstAskedToStop = quenlox::CurrentStopToken()->StopRequested();
            }
            // With a null token the first job runs to its end although a stop was requested. Later
            // calls get their own token again, so they can still be stopped.
            const quenlox::TStopScope ignoreStop(first ? nullptr : quenlox::CurrentStopToken());
            quenlox::TAccuracyReport report = job();
            // Counted after the job, so a test that sees the number rise knows that the report is
            // complete.
            ++returned;
            return report;
        };
    }
};

}  // namespace

// Each test walks the real wizard to page 2 with a chosen sweep, presses Next and waits for the
// accuracy tab's ReportShown signal, since the report is computed in the background and arrives
// through the event loop. The spy is created and a gate installed before that Next, because
// entering page 3 is what sets the report going. The step button's tests stay on page 2 and read
// the result as soon as click() returns.
class TestAccuracy : public TWindowFixture {
    Q_OBJECT
  private slots:
    // Qt Test runs init and cleanup around each test function and each data row, so no sweep,
    // formula or recorded error carries over from one row to the next.
    void init() {
        StartWindow();
        FWindow->Flow().SetTemplateFolder(QUENLOX_TEMPLATE_DIR);
    }
    void cleanup() { CloseWindow(); }

    void tabShowsComputingThenTheReport() {
        QVERIFY(WalkToSweep(10, "-40", "125", "1"));
        TGate gate;
        Tab()->SetReportFunction(gate.Function());
        QSignalSpy shown(Tab(), &TAccuracyTab::ReportShown);
        FWindow->Wizard()->Next();
        QCOMPARE(FWindow->Wizard()->CurrentIndex(), 2);
        auto* tabs = Child<QTabWidget>(FWindow.get(), "PageControlSequence");
        QCOMPARE(tabs->tabText(1), QStringLiteral("&Accuracy"));
        QCOMPARE(tabs->widget(1), Tab());
        // The accuracy tab is not the one in front here, so its text has to be right before the
        // user opens it.
        QCOMPARE(tabs->currentIndex(), 0);
        QCOMPARE(Tab()->Summary()->text(), QStringLiteral("computing\u2026"));
        // Computing() covers both the delay before the start and the calculation itself, so it
        // holds here whether or not the gate has been reached yet.
        QVERIFY(Tab()->Computing());

        // The semaphore keeps the permit, so this works even if the background call has not
        // arrived at acquire() yet.
        gate.open.release();
        // QTRY_COMPARE keeps the event loop running while it polls, which the delayed start and
        // the delivery of the report need.
        QTRY_COMPARE(shown.count(), 1);
        QVERIFY(!Tab()->Computing());
        // The figures agree with each other: -40 to 125 in steps of 1 is 165 steps, so 166 rows,
        // and at 2 bytes a row the table takes 332 bytes.
        QCOMPARE(Tab()->Summary()->text(),
                 QStringLiteral("Largest error: 0.3092 \u00B0C at -36.69 \u00B0C\n"
                                "RMS error: 0.05151 \u00B0C over 913 ADC codes, 166 rows\n"
                                "Integer lookup: largest error 0.3092 \u00B0C\n"
                                "Coarsest resolution: 0.7542 \u00B0C per count\n"
                                "Shape: uniform, table of 332 bytes"));
        QCOMPARE(Tab()->Warnings()->text(), QString());

        // One point for each ADC code counted in the summary, with the temperature as x and the
        // error as y.
        const QList<QPointF> errors = Tab()->Chart()->ErrorSeries()->points();
        QCOMPARE(errors.size(), 913);
        // Compares absolute values, because the largest error may lie below zero. It must then
        // match the summary in both size and place.
        const auto largest = std::max_element(errors.begin(), errors.end(), [](auto& p, auto& q) {
            return std::fabs(p.y()) < std::fabs(q.y());
        });
        QVERIFY(std::fabs(std::fabs(largest->y()) - 0.3092) < 1e-4);
        QVERIFY(std::fabs(largest->x() + 36.69) < 0.01);
        // A line series joins its points in the order given, so points out of temperature order
        // would draw a line that runs back and forth.
        QVERIFY(std::is_sorted(errors.begin(), errors.end(),
                               [](auto& p, auto& q) { return p.x() < q.x(); }));
        // The band has one point for each table row, not for each code, hence 166 here against 913
        // above.
        const QList<QPointF> upper = Tab()->Chart()->BandSeries()->upperSeries()->points();
        const QList<QPointF> lower = Tab()->Chart()->BandSeries()->lowerSeries()->points();
        QCOMPARE(upper.size(), 166);
        QCOMPARE(lower.size(), 166);
        double widest = 0;
        for (qsizetype i = 0; i < upper.size(); ++i) {
            QVERIFY(upper[i].y() > 0);
            QCOMPARE(lower[i].y(), -upper[i].y());
            // The band reaches half a count's resolution to either side of zero, so its full width
            // is twice the upper value. The widest place, 0.7542, is an upper edge of about 0.3771
            // and equals the summary's coarsest resolution.
            widest = std::max(widest, 2 * upper[i].y());
        }
        QVERIFY(std::fabs(widest - 0.7542) < 1e-4);
        QVERIFY(FUi->ErrorTexts().isEmpty());
    }

    /// Behind another tab the report waits a moment after Next, so that it does not slow
    /// page 3 down; showing the tab starts it at once.
    void reportStartsWhenShownOrAfterAMoment_data() {
        QTest::addColumn<bool>("showTab");
        QTest::newRow("the tab shown") << true;
        QTest::newRow("another tab kept") << false;
    }
    // Both rows must end with the same report; they differ only in what ends the wait. The check
    // right after the tab change runs no event loop, so the start has to happen inside
    // setCurrentIndex.
    void reportStartsWhenShownOrAfterAMoment() {
        QFETCH(bool, showTab);
        QVERIFY(WalkToSweep(10, "-40", "125", "1"));
        QSignalSpy shown(Tab(), &TAccuracyTab::ReportShown);
        FWindow->Wizard()->Next();
        QCOMPARE(FWindow->Wizard()->CurrentIndex(), 2);
        QVERIFY(Tab()->Waiting());
        QVERIFY(Tab()->Computing());
        if (showTab) {
            Child<QTabWidget>(FWindow.get(), "PageControlSequence")->setCurrentIndex(1);
            QVERIFY(!Tab()->Waiting());
        }
        // With the other tab kept in front, only the delay running out can start the report, and
        // this must happen within the default time limit of QTRY_COMPARE.
        QTRY_COMPARE(shown.count(), 1);
        QVERIFY(!Tab()->Waiting());
        QVERIFY(Tab()->Summary()->text().startsWith(QStringLiteral("Largest error: 0.3092")));
    }

    // Each row lists pieces of text that must occur in the warnings, not the whole text, so a
    // formula may cause further warnings without failing its row.
    void tabWarnsInRed_data() {
        QTest::addColumn<TCharacteristic>("characteristic");
        QTest::addColumn<int>("bits");
        QTest::addColumn<QString>("tmin");
        QTest::addColumn<QString>("tmax");
        QTest::addColumn<QString>("step");
        QTest::addColumn<QString>("formula");
        QTest::addColumn<QStringList>("warnings");
        // The code rises from 440 at -20 to 600 at 20 and falls to 240 at 80. The fall is the
        // larger part, so the rising rows are the ones reported: 20 °C is row (20 + 20) / 5 = 8,
        // which makes rows 0 to 8, nine in all.
        QTest::newRow("a formula that peaks")
            << TCharacteristic::Analytical << 10 << "-20"
            << "80"
            << "5" << QStringLiteral("NADC = 600 - (Tk - 20) * (Tk - 20) / 10")
            << QStringList{
                   "The formula's code is not monotonic over the sweep range (it turns "
                   "near 20), so a temperature cannot be found for each code",
                   "The stored codes are not strictly monotonic at 9 rows, where the lookup "
                   "returns wrong temperatures: 0 (-20 \u00B0C), 1 (-15 \u00B0C), "
                   "2 (-10 \u00B0C), 3 (-5 \u00B0C), 4 (0 \u00B0C), 5 (5 \u00B0C), "
                   "6 (10 \u00B0C), 7 (15 \u00B0C), 8 (20 \u00B0C)"};
        // The same curve at step 1 has more faulty rows than the message lists. Row 19 is -20 + 19
        // = -1 °C, the twentieth entry, and an ellipsis follows it while the count still says 39.
        QTest::newRow("codes that turn: 20 rows listed")
            << TCharacteristic::Analytical << 10 << "-20"
            << "80"
            << "1" << QStringLiteral("NADC = 600 - (Tk - 20) * (Tk - 20) / 10")
            << QStringList{
                   "The stored codes are not strictly monotonic at 39 rows, where the "
                   "lookup returns wrong temperatures: 0 (-20 \u00B0C), ",
                   "18 (-2 \u00B0C), 19 (-1 \u00B0C), \u2026"};
        // The factor 2 drives the code past NADCMax wherever Rt is above 5000. At Rt = 10000, K is
        // 2/3 and the code would be 4/3 of NADCMax, so the cold rows at the start of the table are
        // clamped.
        QTest::newRow("codes clamped to the ADC")
            << TCharacteristic::Analytical << 10 << "-40"
            << "125"
            << "5" << QStringLiteral("R1 = 5000\nK = Rt/(Rt + R1)\nNADC = 2 * NADCMax * K")
            << QStringList{
                   "rows clamped to the ADC range (NADCMin..NADCMax): 0 (-40 \u00B0C), "
                   "1 (-35 \u00B0C),"};
        // The sweep of -50 to 110 goes 10 degrees past either end, so the measured data spans -40
        // to 100. The empty formula leaves the page's start formula in place.
        QTest::newRow("table form beyond the measured data")
            << TCharacteristic::Measured << 10 << "-50"
            << "110"
            << "5" << QString()
            << QStringList{
                   "The table reaches 10 \u00B0C below and 10 \u00B0C above the measured "
                   "data (extrapolated)."};
    }
    void tabWarnsInRed() {
        QFETCH(TCharacteristic, characteristic);
        QFETCH(int, bits);
        QFETCH(QString, formula);
        QFETCH(QStringList, warnings);
        QFETCH(QString, tmin);
        QFETCH(QString, tmax);
        QFETCH(QString, step);
        QVERIFY(WalkToSweep(bits, tmin, tmax, step, characteristic));
        // The formula is set while page 2 is still open, as the Next below builds the table from
        // it.
        if (!formula.isEmpty())
            Child<TScriptAdvMemo>(FWindow.get(), "ScriptAdvMemo")->setPlainText(formula);
        QSignalSpy shown(Tab(), &TAccuracyTab::ReportShown);
        FWindow->Wizard()->Next();
        QCOMPARE(FWindow->Wizard()->CurrentIndex(), 2);
        QTRY_COMPARE(shown.count(), 1);
        const QString text = Tab()->Warnings()->text();
        // The line breaks become bars in the failure message, which keeps a long text with several
        // warnings on one line of the test log.
        for (const QString& warning : warnings)
            QVERIFY2(text.contains(warning), qPrintable(QString(text).replace(u'\n', u'|')));
        QVERIFY(IsRed(Tab()->Warnings()));
    }

    /// A step finer than a count repeats stored codes: counted in the report's lines, no
    /// warning of wrong temperatures, as the largest error shows.
    void repeatedCodesAreNoReversal() {
        // 165 / 0.00165 is 100000 steps, so 100001 rows. A 16 bit ADC has only 65536 codes, so
        // more than 34000 rows must share a code with another; the test asks for a modest 1000.
        QVERIFY(WalkToSweep(16, "-40", "125", "0.00165"));
        QSignalSpy shown(Tab(), &TAccuracyTab::ReportShown);
        FWindow->Wizard()->Next();
        QCOMPARE(FWindow->Wizard()->CurrentIndex(), 2);
        QCOMPARE(FWindow->Flow().ResultTable().Count, 100001);
        // Opening the tab starts the report without the delay.
        Child<QTabWidget>(FWindow.get(), "PageControlSequence")->setCurrentIndex(1);
        // A table of this size can take longer than the default limit of five seconds.
        QTRY_COMPARE_WITH_TIMEOUT(shown.count(), 1, 60000);
        const QString summary = Tab()->Summary()->text();
        const QRegularExpression repeated(QStringLiteral(
            "\nRepeated codes: (\\d+) rows store the code of the row before \\(the lookup "
            "takes the first\\)\n"));
        const QRegularExpressionMatch match = repeated.match(summary);
        QVERIFY2(match.hasMatch(), qPrintable(QString(summary).replace(u'\n', u'|')));
        QVERIFY(match.captured(1).toInt() > 1000);
        // A largest error below one degree shows that the repeated codes do not lead the lookup to
        // wrong temperatures.
        QVERIFY(summary.startsWith(QStringLiteral("Largest error: 0.")));
        QVERIFY(summary.endsWith(QStringLiteral("Shape: uniform, table of 200002 bytes")));
        QCOMPARE(Tab()->Warnings()->text(), QString());
    }

    // The first report is held in the gate while the user goes back and changes the step. The
    // second table's report must appear meanwhile, and the first one, complete but late, must not
    // replace it.
    void resultOfAnOlderTableIsDropped() {
        QVERIFY(WalkToSweep(10, "-40", "125", "1"));
        TGate gate;
        Tab()->SetReportFunction(gate.Function());
        QSignalSpy shown(Tab(), &TAccuracyTab::ReportShown);
        FWindow->Wizard()->Next();
        // Waits until the first report is really running. Going back earlier could end it during
        // the delay, and then there would be no late result to drop.
        QTRY_COMPARE(gate.calls.load(), 1);

        FWindow->Wizard()->Back();
        SetSweep(QStringLiteral("-40"), QStringLiteral("125"), QStringLiteral("10"));
        FWindow->Wizard()->Next();
        QCOMPARE(FWindow->Wizard()->CurrentIndex(), 2);
        // Only the first call is held, so the second report can arrive while the first still
        // blocks. Step 10 gives 17 rows from -40 to 120 and one more to cover 125, hence 18.
        QTRY_COMPARE(shown.count(), 1);
        const QString newer = Tab()->Summary()->text();
        QVERIFY2(newer.contains(QStringLiteral("913 ADC codes, 18 rows")), qPrintable(newer));

        gate.open.release();
        // The second report has returned already, so the count of 2 means that the released first
        // one has now finished too.
        QTRY_COMPARE(gate.returned.load(), 2);
        // Gives the event loop time to deliver the late result. Without this wait the checks below
        // could pass simply because it had not arrived yet.
        QTest::qWait(100);
        // Confirms that the older run was asked to stop, although the gate made it carry on.
        QVERIFY(gate.firstAskedToStop);
        QCOMPARE(shown.count(), 1);
        QCOMPARE(Tab()->Summary()->text(), newer);
    }

    // Each sweep starts at step 1. Where a step is found, step and chosen hold the new values;
    // where the choice fails, step stays 1, chosen is empty and error holds the start of the
    // message.
    void chooseStep_data() {
        QTest::addColumn<int>("bits");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("step");
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("error");
        QTest::newRow("10 bit, 0.6: the largest step")
            << 10 << "0.6"
            << "10" << QStringLiteral("Step 10: largest error 0.5498 \u00B0C") << QString();
        // Step 10 has an error of about 0.55 and is too coarse for 0.3, so the choice falls to
        // step 5 with 0.2341.
        QTest::newRow("10 bit, 0.3")
            << 10 << "0.3"
            << "5" << QStringLiteral("Step 5: largest error 0.2341 \u00B0C") << QString();
        QTest::newRow("12 bit, 0.2, comma as decimal point")
            << 12 << "0,2"
            << "5" << QStringLiteral("Step 5: largest error 0.1393 \u00B0C") << QString();
        // Even the best step leaves 0.2137488, above the target of 0.2: a finer table cannot make
        // up for the width of an ADC count.
        QTest::newRow("10 bit, 0.2: the ADC is the limit")
            << 10 << "0.2"
            << "1" << QString()
            << QStringLiteral(
                   "No step from 10 to 0.01 reaches the target error of 0.2: the best is "
                   "0.2137488");
        QTest::newRow("zero")
            << 10 << "0"
            << "1" << QString()
            << QStringLiteral("The target error must be a positive number of degrees, not 0");
        QTest::newRow("empty") << 10 << ""
                               << "1" << QString()
                               << QStringLiteral("'' is not a valid floating point value");
    }
    void chooseStep() {
        QFETCH(int, bits);
        QFETCH(QString, target);
        QVERIFY(WalkToSweep(bits, "-40", "125", "1"));
        auto* targetEdit = Child<QLineEdit>(FWindow.get(), "EditTargetError");
        QVERIFY(targetEdit != nullptr);
        targetEdit->setText(target);
        // Drops what was recorded on the way here, so that the count of one error below belongs to
        // the button alone.
        FUi->ClearRecords();
        Child<QPushButton>(FWindow.get(), "ButtonChooseStep")->click();
        QFETCH(QString, error);
        if (error.isEmpty())
            QVERIFY2(FUi->ErrorTexts().isEmpty(), qPrintable(FUi->ErrorTexts().join(u'\n')));
        else
            QVERIFY2(FUi->ErrorTexts().size() == 1 && FUi->ErrorTexts().first().startsWith(error),
                     qPrintable(FUi->ErrorTexts().join(u'\n')));
        QFETCH(QString, step);
        QCOMPARE(Child<QLineEdit>(FWindow.get(), "EditTempStep")->text(), step);
        // The edit field and the configuration are checked separately, because a step shown on the
        // page but not stored would build a different table.
        QCOMPARE(static_cast<double>(FWindow->Flow().Configuration.TemperatureSteps),
                 step.toDouble());
        // QTEST compares with the data column of that name, so rows that fail also check that the
        // label stays empty.
        QTEST(Child<QLabel>(FWindow.get(), "LabelChosenStep")->text(), "chosen");
    }

  private:
    TAccuracyTab* Tab() { return Child<TAccuracyTab>(FWindow.get(), "TabSheetAccuracy"); }

    void SetSweep(const QString& tmin, const QString& tmax, const QString& step) {
        Child<QLineEdit>(FWindow.get(), "EditTempMin")->setText(tmin);
        Child<QLineEdit>(FWindow.get(), "EditTempMax")->setText(tmax);
        Child<QLineEdit>(FWindow.get(), "EditTempStep")->setText(step);
    }

    /// Page 1 with the NTC above (or the measured data), then page 2 at `bits` with the
    /// sweep given.
    bool WalkToSweep(int bits, const QString& tmin, const QString& tmax, const QString& step,
                     TCharacteristic characteristic = TCharacteristic::Analytical) {
        if (characteristic == TCharacteristic::Analytical) {
            // Types this file's own coefficients instead of calling WalkToFormulaPage, which would
            // enter another NTC with other errors.
            TypeCoefficients(*FWindow, kIssueNtc);
            FWindow->Wizard()->Next();
        } else {
            // The result is not needed, as the index check below serves both branches.
            WalkToFormulaPage(*FWindow, *FUi, characteristic);
        }
        if (FWindow->Wizard()->CurrentIndex() != 1)
            return false;
        // The list starts at 6 bits: 10 bits is entry 4, 12 bits entry 6 and 16 bits entry 10.
        Child<QComboBox>(FWindow.get(), "ComboBoxADCResolution")->setCurrentIndex(bits - 6);
        SetSweep(tmin, tmax, step);
        return FUi->ErrorTexts().isEmpty();
    }
};

QTEST_MAIN(TestAccuracy)
#include "tst_accuracy.moc"
