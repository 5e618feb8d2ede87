// The resistance chart through the real window: its range fields zoom the chart and leave
// the sweep alone, a load of measured data sets the sweep only while nobody chose it, the
// extrapolation warning marks only ends beyond the data, and a drawing follows the inputs
// it shows.

#include <QAbstractItemView>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QScatterSeries>
#include <QTemporaryDir>
#include <QTest>
#include <QValueAxis>

#include "AppTestSupport.h"
#include "MainForm.h"
#include "ProjectActions.h"
#include "ResistanceChartView.h"
#include "WizardWalk.h"
#include "flow/Flow.h"

using namespace quenlox::app;
using namespace quenlox::app::test;

namespace {

// Looks only at the Text colour of the widget's palette and compares it exactly, so a different
// shade of red counts as not red.
bool IsRed(const QWidget* widget) {
    return widget->palette().color(QPalette::Text) == QColor(Qt::red);
}

}  // namespace

// Each test row runs in a window of its own: Qt Test calls init before and cleanup after every
// row, so a chosen range or form never carries over to the next one. A slot named with _data fills
// the rows for the slot of the same name.
class TestWindowCharts : public TWindowFixture {
    Q_OBJECT
  private slots:
    void init() {
        StartWindow();
        // The folder is set on the Flow of the window just started, so it has to be set again for
        // each new window.
        FWindow->Flow().SetTemplateFolder(QUENLOX_TEMPLATE_DIR);
    }
    void cleanup() { CloseWindow(); }

    // Narrows the chart to 10 to 50, then goes to page 2 and reads the sweep there. If the chart
    // fields fed the sweep, it would show 10 and 50 instead of -20 and 80.
    void chartRangeZoomsTheChartOnly() {
        TypeCoefficients(*FWindow, kNtc10kCoefficients);
        Edit("EditChartTempMax")->setText(QStringLiteral("50"));
        Edit("EditChartTempMin")->setText(QStringLiteral("10"));
        QCOMPARE(Chart()->CurveSeries()->at(0).x(), 10.0);
        FWindow->Wizard()->Next();
        QCOMPARE(FWindow->Wizard()->CurrentIndex(), 1);
        QCOMPARE(Edit("EditTempMin")->text(), QStringLiteral("-20"));
        QCOMPARE(Edit("EditTempMax")->text(), QStringLiteral("80"));
    }

    void loadedDataSetTheSweepOnlyWhileNobodyChoseIt_data() {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("minimum");
        QTest::addColumn<QString>("maximum");
        QTest::newRow("nothing chosen: the data's range") << ""
                                                          << "-40"
                                                          << "100";
        // Only the maximum is typed, yet the minimum stays at -20 too: one end chosen by the user
        // keeps the whole range from being replaced by the data's -40 to 100.
        QTest::newRow("a range typed on page 2: kept") << "typed"
                                                       << "-20"
                                                       << "60";
        QTest::newRow("a project opened: its range kept") << "project"
                                                          << "0"
                                                          << "60";
    }
    // Puts the window in one of three starting states, then walks to page 2 with measured data and
    // reads which sweep survived.
    void loadedDataSetTheSweepOnlyWhileNobodyChoseIt() {
        QFETCH(QString, before);
        QFETCH(QString, minimum);
        QFETCH(QString, maximum);
        // Declared outside the branch so that the project file exists until the test ends.
        QTemporaryDir folder;
        if (before == QStringLiteral("typed")) {
            QVERIFY(WalkToFormulaPage(*FWindow, *FUi, TCharacteristic::Analytical));
            // Selecting first makes the keys replace the old text; otherwise 60 would be added to
            // the digits already there. Key clicks also count as user edits in Qt (textEdited),
            // which setText does not.
            Edit("EditTempMax")->selectAll();
            QTest::keyClicks(Edit("EditTempMax"), QStringLiteral("60"));
            // Back to the first page, because the walk is taken a second time below, now with
            // measured data.
            FWindow->Wizard()->Back();
        } else if (before == QStringLiteral("project")) {
            const QString path = folder.filePath(QStringLiteral("p.quenlox"));
            // The file holds an analytical characteristic with its own sweep of 0 to 60. The later
            // switch to measured data must not widen that to -40 to 100.
            WriteFile(path,
                      "format = 1\n[characteristic]\ncoefficients = [1.129148e-3, "
                      "2.34125e-4, 8.76741e-8]\n[sweep]\nmin = 0\nmax = 60\n");
            QVERIFY(FWindow->ProjectActions()->OpenProject(path));
        }
        QVERIFY(WalkToFormulaPage(*FWindow, *FUi, TCharacteristic::Measured));
        QCOMPARE(Edit("EditTempMin")->text(), minimum);
        QCOMPARE(Edit("EditTempMax")->text(), maximum);
    }

    void extrapolationWarningMarksOnlyEndsBeyondTheData_data() {
        QTest::addColumn<QString>("minimum");
        QTest::addColumn<QString>("maximum");
        QTest::addColumn<bool>("minimumRed");
        QTest::addColumn<bool>("maximumRed");
        // The data run from -40 to 100 degrees.
        QTest::newRow("the data's range") << "-40"
                                          << "100" << false << false;
        QTest::newRow("inside the data") << "0"
                                         << "60" << false << false;
        // One end at the limit and the other 100 degrees past it: only the field that leaves the
        // data turns red. The first row shows that an end equal to the data's own end is not
        // marked.
        QTest::newRow("far above") << "-40"
                                   << "200" << false << true;
        QTest::newRow("far below") << "-90"
                                   << "100" << true << false;
    }
    void extrapolationWarningMarksOnlyEndsBeyondTheData() {
        QFETCH(QString, minimum);
        QFETCH(QString, maximum);
        QFETCH(bool, minimumRed);
        QFETCH(bool, maximumRed);
        Child<TRadioGroup>(FWindow.get(), "RadioGroupFunctionForm")->Item(1)->click();
        // The answer must be queued before the trigger, since the load asks for its file while the
        // action runs.
        FUi->openAnswers = {TestDataFile("ntcle100e3103.csv")};
        FWindow->Actions().Action(QStringLiteral("LoadCSV"))->trigger();
        Edit("EditChartTempMin")->setText(minimum);
        Edit("EditChartTempMax")->setText(maximum);
        QCOMPARE(IsRed(Edit("EditChartTempMin")), minimumRed);
        QCOMPARE(IsRed(Edit("EditChartTempMax")), maximumRed);
        // The colour is the whole warning; no message box may appear for a range beyond the data.
        QVERIFY(FUi->boxes.isEmpty());
    }

    void drawingsFollowTheInputsTheyShow() {
        TypeCoefficients(*FWindow, kNtc10kCoefficients);
        FWindow->Actions().Action(QStringLiteral("RefreshChart"))->trigger();
        // Taken after a refresh, so the later comparison is between two drawn curves and not
        // between a curve and an empty chart.
        const double before = Chart()->CurveSeries()->at(0).y();
        // A coefficient typed: the curve is drawn anew.
        TypeCoefficients(
            *FWindow, {kNtc10kCoefficients[0], QStringLiteral("2.2e-4"), kNtc10kCoefficients[2]});
        QVERIFY(Chart()->CurveSeries()->at(0).y() != before);
        // The units switched: the axis and the curve in Fahrenheit, where 80 is cooler.
        const QLineSeries* curve = Chart()->CurveSeries();
        // The value is copied out before the units change, and the series is fetched again
        // afterwards, so nothing depends on the old series outliving the redraw.
        const double hottest = curve->at(curve->count() - 1).y();
        Child<TRadioGroup>(FWindow.get(), "RadioGroupTemperatureUnits")->Item(1)->click();
        QCOMPARE(Chart()->TemperatureAxis()->titleText(), QStringLiteral("Temperature, \u00B0F"));
        curve = Chart()->CurveSeries();
        // 80 degrees Fahrenheit is about 26.7 Celsius, where an NTC has several times the
        // resistance it has at 80 Celsius. A curve whose axis was merely relabelled would keep its
        // last value and fail the factor of 3.
        QVERIFY(curve->at(curve->count() - 1).y() > 3 * hottest);

        // The table form: Clear empties the chart of the data cleared.
        Child<TRadioGroup>(FWindow.get(), "RadioGroupTemperatureUnits")->Item(0)->click();
        Child<TRadioGroup>(FWindow.get(), "RadioGroupFunctionForm")->Item(1)->click();
        FUi->openAnswers = {TestDataFile("ntcle100e3103.csv")};
        FWindow->Actions().Action(QStringLiteral("LoadCSV"))->trigger();
        // Makes sure there is data on the chart first, or the check after Clear would prove
        // nothing.
        QVERIFY(Chart()->MeasuredSeries()->count() > 0);
        FWindow->Actions().Action(QStringLiteral("ClearGrid"))->trigger();
        // Both outcomes count as an empty chart: no curve series at all, or one without points.
        QVERIFY(Chart()->CurveSeries() == nullptr || Chart()->CurveSeries()->count() == 0);
        QVERIFY(FUi->ErrorTexts().isEmpty());
    }

    void typedInputsAreDrawnAtOnce_data() {
        QTest::addColumn<int>("form");
        // Each list index is a grid row. The beta row, for example, writes 10K to row 0 and 3435
        // to row 2, and leaves the value of row 1 as the form set it.
        QTest::addColumn<QStringList>("inputs");  // value cells from the first, "" keeps one
        QTest::newRow("analytical") << 0 << kNtc10kCoefficients;
        QTest::newRow("beta") << 2 << QStringList{"10K", "", "3435"};
        QTest::newRow("three points")
            << 3 << QStringList{"0", "32554", "25", "10000", "50", "3605"};
        QTest::newRow("platinum RTD") << 4 << QStringList{"100"};
        QTest::newRow("silicon PTC") << 5 << QStringList{"2000", "7.88e-3", "1.937e-5"};
    }
    // Writes the cells one by one through the model, in column 1, and expects a curve as soon as
    // the last one is in.
    void typedInputsAreDrawnAtOnce() {
        QFETCH(int, form);
        QFETCH(QStringList, inputs);
        Child<TRadioGroup>(FWindow.get(), "RadioGroupFunctionForm")->Item(form)->click();
        auto* grid = Child<QAbstractItemView>(FWindow.get(), "CoefficientsGrid");
        for (int row = 0; row < inputs.size(); ++row)
            if (!inputs.at(row).isEmpty())
                grid->model()->setData(grid->model()->index(row, 1), inputs.at(row));
        // No Refresh Chart: the last input typed draws the curve.
        QVERIFY(Chart()->CurveSeries() != nullptr);
        QVERIFY(Chart()->CurveSeries()->count() > 100);
        // The inputs are incomplete or mixed with old values until the last cell is written; these
        // states must pass without a message.
        QVERIFY(FUi->boxes.isEmpty());
    }

  private:
    // Looked up by object name on every call, because the window is a different one in each test
    // row.
    QLineEdit* Edit(const char* name) const { return Child<QLineEdit>(FWindow.get(), name); }
    TResistanceChartView* Chart() const {
        return Child<TResistanceChartView>(FWindow.get(), "ResistanceChart");
    }
};

// Supplies main with a QApplication. The moc file is included below because the Q_OBJECT class is
// defined in this source file and not in a header.
QTEST_MAIN(TestWindowCharts)
#include "tst_window_charts.moc"
