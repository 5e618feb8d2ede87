// Page 1 driven through the real window: the analytical and the table form, Next checks,
// the resistance chart, the measured-data file, the key filter of the chart range edits
// and the grid keys.

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QLogValueAxis>
#include <QPushButton>
#include <QRadioButton>
#include <QScatterSeries>
#include <QTemporaryDir>
#include <QTest>
#include <QValueAxis>
#include <cmath>
#include <string>

#include "AppTestSupport.h"
#include "MainForm.h"
#include "ProjectActions.h"
#include "RadioGroup.h"
#include "ResistanceChartView.h"
#include "StringGridView.h"
#include "Wizard.h"
#include "WorkingPath.h"
#include "flow/Flow.h"

using namespace quenlox::app;
using namespace quenlox::app::test;

namespace {

// Reads what the view displays, so the tests compare texts as a user sees them. An index outside
// the model gives an empty string, which fitReport relies on when it asks for row 29 of a 29-row
// table.
QString Cell(TStringGridView* grid, int row, int column) {
    return grid->model()->index(row, column).data().toString();
}

// Writes straight to the model with the edit role, as a committed cell editor would, but opens no
// editor and sends no key. The result of setData is dropped, so a refused edit shows up only in a
// later comparison.
void Edit(TStringGridView* grid, int row, int column, const QString& text) {
    grid->model()->setData(grid->model()->index(row, column), text, Qt::EditRole);
}

/// Ohms of "100K" or "850".
double Ohms(QString text) {
    const double multiplier = text.endsWith(u'K', Qt::CaseInsensitive) ? 1000 : 1;
    if (multiplier > 1)
        text.chop(1);
    return text.toDouble() * multiplier;
}

/// Titles and cells of the first `columns` columns (all when -1).
QStringList GridTexts(TStringGridView* grid, int columns = -1) {
    // The count is taken from the model at the moment of the call, so a residual column that a fit
    // has added is included unless the caller limits the columns. csvRoundTrip passes 2 for that
    // reason.
    if (columns < 0)
        columns = grid->model()->columnCount();
    // The list is flat: first the column titles from left to right, then the cells row by row. A
    // two-column grid with rows A and B gives title, title, "A", value, "B", value, which is how
    // the expected lists in the tests are written.
    QStringList texts;
    for (int column = 0; column < columns; ++column)
        texts.append(grid->model()->headerData(column, Qt::Horizontal).toString());
    for (int row = 0; row < grid->model()->rowCount(); ++row)
        for (int column = 0; column < columns; ++column) texts.append(Cell(grid, row, column));
    return texts;
}

}  // namespace

// Qt Test runs each private slot as a test, with init and cleanup around every data row, so each
// case starts with its own window. A test drives FWindow through its named child widgets and
// actions, and reads message boxes, beeps and file requests from FUi. Answers for file dialogs
// must be put into FUi before the action that opens the dialog is triggered. The grids and the
// chart are reached through the private accessors at the end of the class.
class TestCharacteristicPage : public TWindowFixture {
    Q_OBJECT
  private slots:
    void init() { StartWindow(); }
    // Runs after a failed test as well. The default locale is process-wide and csvRoundTrip
    // changes it, so without the reset the numbers in the following tests could be shown and read
    // with a decimal comma.
    void cleanup() {
        CloseWindow();
        QLocale::setDefault(QLocale::c());
    }

    // Each row names a widget by its object name and gives the exact tool tip and help number
    // expected. The hints are compared character by character, so a change of wording in the
    // window must be repeated here.
    void controls_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("hint");
        QTest::addColumn<int>("helpContext");
        QTest::newRow("form") << "RadioGroupFunctionForm"
                              << "Function representation radio button." << 163;
        QTest::newRow("type") << "ThermistorTypeRadio"
                              << "Thermistor type radio button." << 104;
        QTest::newRow("units") << "RadioGroupTemperatureUnits"
                               << "Temperature units of input data and X axis of chart." << 166;
        QTest::newRow("coefficients") << "CoefficientsGrid"
                                      << "Steinhart-Hart coefficients" << 161;
        QTest::newRow("data grid")
            << "DataGrid"
            << "Resistance vs. Temperature characteristics Grid. To insert new row press "
               "\"Ins\" key, to remove row pres \"Del\" key"
            << 159;
        QTest::newRow("chart") << "ResistanceChart"
                               << "Thermistor resistance versus temperature graph." << 176;
        QTest::newRow("chart min")
            << "EditChartTempMin"
            << "Denoted minimal temperature range in which we approximate curve." << 177;
        QTest::newRow("chart max")
            << "EditChartTempMax"
            << "Denoted maximum temperature range in which we approximate curve." << 178;
    }
    void controls() {
        QFETCH(QString, name);
        QFETCH(QString, hint);
        QFETCH(int, helpContext);
        // The lookup uses the object name, and QVERIFY leaves the function when nothing is found,
        // so the pointer is not dereferenced below.
        auto* widget = Child<QWidget>(FWindow.get(), qPrintable(name));
        QVERIFY(widget != nullptr);
        QCOMPARE(widget->toolTip(), hint);
        QCOMPARE(widget->property("helpContext").toInt(), helpContext);
    }

    // Pins the state of a window nobody has touched: the analytical form is selected, the
    // coefficients are zero and the data grid has nine rows. An ampersand in the expected texts
    // marks the keyboard mnemonic and belongs to the string.
    void startTexts() {
        auto* form = Child<TRadioGroup>(FWindow.get(), "RadioGroupFunctionForm");
        QCOMPARE(form->title(), QStringLiteral("Function representation:"));
        QCOMPARE(form->ItemIndex(), 0);
        QCOMPARE(Child<TRadioGroup>(FWindow.get(), "ThermistorTypeRadio")->Item(0)->text(),
                 QStringLiteral("NT&C "));
        QCOMPARE(Child<TRadioGroup>(FWindow.get(), "RadioGroupTemperatureUnits")->Item(1)->text(),
                 QStringLiteral("Fahr&enheit"));
        // The zeros carry two leading blanks. They are part of the shown text, which is why
        // loadRealThermistor trims a cell before turning it into a number.
        QCOMPARE(GridTexts(Coefficients()),
                 (QStringList{"Name", "Value", "A", "  0", "B", "  0", "C", "  0"}));
        QCOMPARE(Coefficients()->columnWidth(0), 45);
        QCOMPARE(Coefficients()->columnWidth(1), 170);
        QCOMPARE(Data()->model()->rowCount(), 9);
        QCOMPARE(Data()->columnWidth(0), 60);
        QCOMPARE(Data()->columnWidth(1), 96);
        QCOMPARE(Data()->model()->index(0, 0).data(Qt::ToolTipRole).toString(),
                 QStringLiteral("Temperature"));
        QCOMPARE(Coefficients()->model()->index(0, 1).data(Qt::ToolTipRole).toString(),
                 QStringLiteral("Steinhart-Hart coefficient value"));
        // Shown with the locale's decimal separator, as every other number.
        QCOMPARE(Child<QLineEdit>(FWindow.get(), "EditChartTempMin")->text(),
                 QStringLiteral("-40") + QLocale().decimalPoint() + u'0');
        QCOMPARE(Child<QLabel>(FWindow.get(), "LabelChartTempMax")->text(),
                 QStringLiteral("M&ax temp, \u00B0C"));
        QCOMPARE(Child<QAction>(FWindow.get(), "CopyToClipBoardItem")->text(),
                 QStringLiteral("Copy to ClipBoard"));
    }

    // An empty error stands for input that Next accepts. The cellB column holds the text expected
    // in the B cell afterwards, which equals the typed text in each row, whether or not it was
    // accepted.
    void analyticalNext_data() {
        QTest::addColumn<QStringList>("values");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("cellB");
        QTest::addColumn<int>("selectedRow");  // the value cell selected; -1 none
        // A zero C alone is allowed: 1/T = A + B ln R is still a usable curve. The next row has
        // zeros in A and B instead and is refused, although its C is not zero.
        QTest::newRow("C = 0 is the two-term curve") << QStringList{"1e-3", "2e-4", "0"} << ""
                                                     << "2e-4" << -1;
        QTest::newRow("A and B = 0 are refused")
            << QStringList{"0", "0", "1e-7"}
            << "Please enter all non-zero Steinhart-Hart coefficients."
            << "0" << -1;
        QTest::newRow("decimal comma accepted, the typed text kept")
            << QStringList{"1,129e-3", "2,341e-4", "8,775e-8"} << ""
            << "2,341e-4" << -1;
        // Text that cannot be read is tied to one cell, so the value cell of row 1 gets the
        // selection and the focus. The zero coefficients above are readable numbers, and their row
        // expects no selection check, hence -1.
        QTest::newRow("bad B is named, kept and selected")
            << QStringList{"1e-3", "abc", "1e-7"} << "Incorrect value at B coefficient."
            << "abc" << 1;
    }
    void analyticalNext() {
        QFETCH(QStringList, values);
        QFETCH(QString, error);
        QFETCH(QString, cellB);
        // Rows 0, 1 and 2 are A, B and C, and column 1 holds the values. Column 0 holds the names.
        for (int row = 0; row < 3; ++row) Edit(Coefficients(), row, 1, values.at(row));
        FWindow->Wizard()->NextButton()->click();
        // Comparing the whole list also proves the number of messages: none on success and exactly
        // one on refusal. The page index must agree with it, 1 after moving on and 0 when the
        // wizard stays.
        QCOMPARE(FUi->ErrorTexts(), error.isEmpty() ? QStringList() : QStringList{error});
        QCOMPARE(FWindow->Wizard()->CurrentIndex(), error.isEmpty() ? 1 : 0);
        QCOMPARE(Cell(Coefficients(), 1, 1), cellB);
        QFETCH(int, selectedRow);
        if (selectedRow >= 0) {
            QCOMPARE(Coefficients()->currentIndex(),
                     Coefficients()->model()->index(selectedRow, 1));
            // Selection alone would not let the user type a correction at once, so the grid must
            // hold the keyboard focus too.
            QVERIFY(Coefficients()->hasFocus());
        }
    }

    // Goes from the analytical form to the table form and back. The file and grid actions, the
    // data grid and the type selector must change their enabled state together, since the type
    // follows from the data once a table is fitted.
    void formSwitches() {
        SelectForm(1);
        for (const char* name : {"ClearGrid", "LoadCSV", "SaveAsCSV", "SortCSV"})
            QVERIFY2(FWindow->Actions().Action(QString::fromUtf8(name))->isEnabled(), name);
        QVERIFY(Data()->isEnabled());
        QVERIFY(!Child<QWidget>(FWindow.get(), "ThermistorTypeRadio")->isEnabled());
        // Under the table form the coefficients are a result, and nothing has been fitted yet, so
        // the cells are blank instead of zero.
        QCOMPARE(GridTexts(Coefficients()),
                 (QStringList{"Name", "Value", "A", "", "B", "", "C", ""}));
        Edit(Data(), 0, 0, QStringLiteral("25"));
        Edit(Data(), 0, 1, QStringLiteral("10K"));

        SelectForm(0);
        QVERIFY(!Data()->isEnabled());
        QVERIFY(!FWindow->Actions().Action(QStringLiteral("LoadCSV"))->isEnabled());
        // The typed 25 and 10K are no longer displayed in the analytical form. They are not lost:
        // formsKeepTheirInputs shows that the table form brings its rows back.
        QCOMPARE(Cell(Data(), 0, 0), QString());
        QCOMPARE(Data()->model()->headerData(0, Qt::Horizontal).toString(),
                 QStringLiteral("Temp, \u00B0C"));
        QCOMPARE(Cell(Coefficients(), 2, 1), QStringLiteral("  0"));
    }

    // With an empty table there is nothing to fit, so Next must report it once and stay on the
    // first page.
    void tableNextNeedsData() {
        SelectForm(1);
        FWindow->Wizard()->NextButton()->click();
        QCOMPARE(FUi->ErrorTexts(), QStringList{"Please enter experimental data to table."});
        QCOMPARE(FWindow->Wizard()->CurrentIndex(), 0);
    }

    // The word in the first column picks a branch in the test. An ohmsAt25 of 0 means that no
    // resistance is checked.
    void tableNextFitsTheDataAsItStandsNow_data() {
        QTest::addColumn<QString>("after");  // what happens after a drawn fit
        QTest::addColumn<QString>("error");  // "" when Next goes on
        QTest::addColumn<double>("ohmsAt25");
        // The file has 10000 ohms at 25 °C. Doubling every resistance must therefore give a curve
        // near 20000 ohms there; the old fit would still give about 10000.
        QTest::newRow("rows edited without Refresh Chart") << "double"
                                                           << "" << 20000.0;
        QTest::newRow("units toggled") << "fahrenheit"
                                       << "" << 0.0;
        QTest::newRow("too few rows left after a failed fit")
            << "few"
            << "At least 3 rows are needed to fit the Steinhart-Hart coefficients: type or load at "
               "least 3 measured pairs."
            << 0.0;
    }
    // Loading the file fits and draws a first curve. The data or the units are then changed behind
    // that curve, and Next has to use the present state of the grid instead of the coefficients it
    // already has.
    void tableNextFitsTheDataAsItStandsNow() {
        QFETCH(QString, after);
        QFETCH(QString, error);
        QFETCH(double, ohmsAt25);
        SelectForm(1);
        FUi->openAnswers = {TestDataFile("ntcle100e3103.csv")};
        FWindow->Actions().Action(QStringLiteral("LoadCSV"))->trigger();
        QVERIFY(FUi->ErrorTexts().isEmpty());
        quenlox::TQuenloxFlow& flow = FWindow->Flow();
        // Taken after the load and before the change, so that it belongs to the old fit and can be
        // compared with the coefficient Next leaves behind.
        const long double fittedB = flow.Configuration.CoefficientValue(1);
        const int rows = Data()->model()->rowCount();
        if (after == QStringLiteral("double")) {
            for (int row = 0; row < rows; ++row)
                if (!Cell(Data(), row, 1).isEmpty())
                    Edit(Data(), row, 1, QString::number(2 * Cell(Data(), row, 1).toDouble()));
        } else if (after == QStringLiteral("fahrenheit")) {
            Child<TRadioGroup>(FWindow.get(), "RadioGroupTemperatureUnits")->Item(1)->click();
        } else {
            // Clearing the temperatures from row 2 onwards leaves two complete pairs, one short of
            // the three that a fit of three coefficients needs. The refresh fails first, and its
            // message is then cleared so that the check below sees only what Next reports.
            for (int row = 2; row < rows; ++row) Edit(Data(), row, 0, QString());
            FWindow->Actions().Action(QStringLiteral("RefreshChart"))->trigger();
            FUi->ClearRecords();
        }
        FWindow->Wizard()->NextButton()->click();
        QCOMPARE(FUi->ErrorTexts(), error.isEmpty() ? QStringList() : QStringList{error});
        QCOMPARE(FWindow->Wizard()->CurrentIndex(), error.isEmpty() ? 1 : 0);
        if (!error.isEmpty())
            return;
        // An unchanged B would mean that the first fit was reused. Both cases that get here change
        // it: doubled resistances shift ln R, and a switch to Fahrenheit moves the absolute
        // temperature of every row.
        QVERIFY(flow.Configuration.CoefficientValue(1) != fittedB);
        if (ohmsAt25 > 0) {
            // Makes the 25 on the next line a Celsius temperature whatever was selected. The
            // tolerance is one percent, so for 20000 the result must lie within 200 ohms, since a
            // fitted curve need not pass exactly through a point.
            flow.Configuration.InputTemperatureUnits = quenlox::TTemperatureUnitsEnum::mCelsius;
            QVERIFY(std::fabs(flow.ResistanceAt(25) - ohmsAt25) < 0.01 * ohmsAt25);
        }
    }

    // All coefficients are zero at the start, so there is no curve to draw. Unlike Next, a refresh
    // in this state must stay silent.
    void refreshAtStartDrawsNothing() {
        FWindow->Actions().Action(QStringLiteral("RefreshChart"))->trigger();
        QVERIFY(FUi->boxes.isEmpty());
        QVERIFY(Chart()->chart()->series().isEmpty());
    }

    void loadRealThermistor() {
        // The wrong type is chosen on purpose. The file describes an NTC, so the later check that
        // the selector is back on item 0 proves that the load set the type from the data.
        Child<TRadioGroup>(FWindow.get(), "ThermistorTypeRadio")->Item(1)->click();
        QCOMPARE(FWindow->Flow().Configuration.ThermistorType, quenlox::TThermistorType::ttPTC);
        SelectForm(1);
        FUi->openAnswers = {TestDataFile("ntcle100e3103.csv")};
        FWindow->Actions().Action(QStringLiteral("LoadCSV"))->trigger();
        QCOMPARE(FUi->ErrorTexts(), QStringList());

        // The 29 rows replace the nine empty ones of the start, and the two range edits take the
        // lowest and highest temperature of the file.
        QCOMPARE(Data()->model()->rowCount(), 29);
        QCOMPARE(Child<QLineEdit>(FWindow.get(), "EditChartTempMin")->text(),
                 QStringLiteral("-40"));
        QCOMPARE(Child<QLineEdit>(FWindow.get(), "EditChartTempMax")->text(),
                 QStringLiteral("100"));
        QVERIFY(Chart()->CurveSeries() != nullptr);
        QVERIFY(Chart()->CurveSeries()->count() > 100);
        QCOMPARE(Chart()->MeasuredSeries()->count(), 29);
        QCOMPARE(Chart()->ResistanceAxis()->titleText(), QStringLiteral("Resistance, k\u03A9"));
        // 332094 ohms at -40 °C, drawn in kilo-ohms.
        QCOMPARE(Chart()->MeasuredSeries()->at(0), QPointF(-40, 332.094));

        // Rough magnitudes of A, B and C. Each fitted value only has to lie between 0.3 and 3
        // times its number, so A may be anywhere from 3.3e-4 to 3.3e-3. This catches a wrong unit
        // or a swapped coefficient without tying the test to one fitting method.
        const double expected[] = {1.1e-3, 2.4e-4, 8e-8};
        for (int row = 0; row < 3; ++row) {
            // The cell shows a rounded number, so it is compared with the stored one by relative
            // error, 1e-5 of the fitted value. An absolute limit would not suit coefficients that
            // differ by several powers of ten.
            const double shown = Cell(Coefficients(), row, 1).trimmed().toDouble();
            const double fitted =
                static_cast<double>(FWindow->Flow().Configuration.GetCoefficient(row).Value);
            QVERIFY2(qAbs(shown - fitted) <= qAbs(fitted) * 1e-5,
                     qPrintable(Cell(Coefficients(), row, 1)));
            QVERIFY2(shown > expected[row] * 0.3 && shown < expected[row] * 3,
                     qPrintable(Cell(Coefficients(), row, 1)));
        }
        QVERIFY(Child<TRadioGroup>(FWindow.get(), "ThermistorTypeRadio")->Item(0)->isChecked());
        QCOMPARE(FWindow->Flow().Configuration.ThermistorType, quenlox::TThermistorType::ttNTC);
        // The folder of the chosen file is remembered with a trailing slash, which absolutePath
        // does not give, so one is added here.
        QCOMPARE(FSettingsFolderOfLastLoad(),
                 QFileInfo(TestDataFile("ntcle100e3103.csv")).absolutePath() + u'/');

        // A fit made by the load must be enough to go on, with no separate refresh in between.
        FWindow->Wizard()->NextButton()->click();
        QCOMPARE(FWindow->Wizard()->CurrentIndex(), 1);
    }

    void fitReport_data() {
        QTest::addColumn<int>("units");  // item of the units selector
        QTest::addColumn<QString>("unit");
        QTest::newRow("Celsius") << 0 << QStringLiteral("\u00B0C");
        QTest::newRow("Fahrenheit: the same numbers read as \u00B0F")
            << 1 << QStringLiteral("\u00B0F");
    }
    // Recomputes each residual from the fitted coefficients and compares it with the grid, then
    // checks the summary line, the chart and the saved file against the same report.
    void fitReport() {
        QFETCH(int, units);
        QFETCH(QString, unit);
        SelectForm(1);
        // The units are set before the load. The numbers in the file are not converted, so the
        // Fahrenheit case takes its 25 as 25 °F and fits a different curve to the same digits.
        Child<TRadioGroup>(FWindow.get(), "RadioGroupTemperatureUnits")->Item(units)->click();
        FUi->openAnswers = {TestDataFile("ntcle100e3103.csv")};
        FWindow->Actions().Action(QStringLiteral("LoadCSV"))->trigger();
        QCOMPARE(FUi->ErrorTexts(), QStringList());

        const auto& report = FWindow->Flow().Characteristic.FitReport();
        // The report is dereferenced many times below, so the test has to stop here if the fit
        // left none.
        QVERIFY(report.has_value());
        QCOMPARE(Data()->model()->columnCount(), 3);
        QCOMPARE(Data()->model()->headerData(2, Qt::Horizontal).toString(),
                 QStringLiteral("Residual"));
        // The residual is computed from the other two columns, so the user must not be able to
        // type into it.
        QVERIFY(!(Data()->model()->flags(Data()->model()->index(0, 2)) & Qt::ItemIsEditable));
        // This grid takes the column first and then the row, the opposite of the Cell helper
        // above. Its data begin at row 1, so row 0 of the view is row 1 here.
        const quenlox::TStringGrid& grid = FWindow->Flow().Characteristic.DataGrid;
        // The values are used from index 1: elements 1, 2 and 3 are the constant, the ln R and the
        // cubed ln R terms.
        const auto& coefficients = FWindow->Flow().Thermistor().FittedCoefficients;
        for (int row = 0; row < 29; ++row) {
            // The model's temperature at the row's resistance, minus the row's temperature.
            const double lnR = std::log(std::stod(grid.Cell(1, row + 1)));
            // The Steinhart-Hart equation gives 1/T in kelvin from ln R, so the reciprocal is
            // taken and 273.15 subtracted to get Celsius.
            double model =
                1 / (coefficients[1] + coefficients[2] * lnR + coefficients[3] * lnR * lnR * lnR) -
                273.15;
            // The residual is a difference of two temperatures in the selected unit, so the
            // model's value must be converted before the row's temperature is subtracted. For
            // example 25 °C becomes 25 * 9 / 5 + 32 = 77 °F.
            if (units == 1)
                model = model * 9 / 5 + 32;
            const double residual = model - std::stod(grid.Cell(0, row + 1));
            const double shown = Cell(Data(), row, 2).toDouble();
            // The relative limit leaves room for a cell rounded to two significant digits: 0.1049
            // shown as 0.10 is off by about 4.7 percent. The small absolute term keeps a residual
            // of practically zero from failing.
            QVERIFY2(std::fabs(shown - residual) <= 0.051 * std::fabs(residual) + 1e-12,
                     qPrintable(QStringLiteral("row %1: %2 vs %3")
                                    .arg(row)
                                    .arg(Cell(Data(), row, 2))
                                    .arg(residual)));
        }
        // The expression is 29, one past the last row index of 28.
        QCOMPARE(Cell(Data(), 29 - 1 + 1, 2), QString());  // no such data row

        const QString line = Child<QLabel>(FWindow.get(), "LabelFitReport")->text();
        // The four-argument form of arg replaces all places in one pass, and %2 stands three times
        // for the same unit. The two residual figures have two significant digits, while the
        // temperature keeps the default precision.
        const QString expected = QStringLiteral("rms %1 %2, max %3 %2 at %4 %2")
                                     .arg(QString::number(report->Rms, 'g', 2), unit,
                                          QString::number(report->MaxAbsResidual, 'g', 2),
                                          QString::number(report->MaxAbsResidualTemperature));
        QCOMPARE(line, expected);
        // The Fahrenheit case is left out because reading Celsius numbers as Fahrenheit describes
        // no real part, so no accuracy is promised for it.
        if (units == 0)  // a datasheet table the model describes within a tenth of a degree
            QVERIFY(report->Rms > 0.001 && report->Rms < 0.1);

        QVERIFY(Chart()->ResidualSeries() != nullptr);
        QCOMPARE(Chart()->ResidualSeries()->count(), 29);
        // The chart keeps the order of the report's points, so the first one can be compared
        // directly without a search.
        QCOMPARE(Chart()->ResidualSeries()->at(0),
                 QPointF(report->Points[0].Temperature, report->Points[0].Residual));
        QVERIFY(Chart()->ResidualAxis()->isVisible());
        QCOMPARE(Chart()->ResidualAxis()->titleText(),
                 QString(units == 1 ? QStringLiteral("Residual, \u00B0F")
                                    : QStringLiteral("Residual, \u00B0C")));
        // A smaller axis maximum would cut off the largest residual when it is positive.
        QVERIFY(Chart()->ResidualAxis()->max() >= report->MaxAbsResidual);

        // Saving writes the file's two columns only.
        QTemporaryDir folder;
        // The temporary folder is removed when the test function ends. The file object is declared
        // after it and so destroyed first, which closes the file before its folder is deleted.
        const QString path = folder.filePath(QStringLiteral("saved.csv"));
        FUi->saveAnswers = {path};
        FWindow->Actions().Action(QStringLiteral("SaveAsCSV"))->trigger();
        QFile saved(path);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        const QList<QByteArray> lines = saved.readAll().split('\n');
        QVERIFY(lines.size() > 29);
        for (int i = 1; i <= 29; ++i) QCOMPARE(lines.at(i).count(','), 1);
    }

    // Five ways to make a fit out of date. The first four change the rows of the table, and the
    // last leaves the table form altogether.
    void fitReportClearsWhenTheDataChange_data() {
        QTest::addColumn<QString>("change");
        QTest::newRow("a cell typed") << "edit";
        QTest::newRow("a row deleted") << "delete";
        QTest::newRow("a row inserted") << "insert";
        QTest::newRow("grid cleared") << "clear";
        QTest::newRow("analytical form") << "analytical";
    }
    // A residual belongs to one exact set of rows, so after any of these changes the summary line,
    // the column and the chart series must all be gone before a new fit is made.
    void fitReportClearsWhenTheDataChange() {
        QFETCH(QString, change);
        SelectForm(1);
        FUi->openAnswers = {TestDataFile("ntcle100e3103.csv")};
        FWindow->Actions().Action(QStringLiteral("LoadCSV"))->trigger();
        auto* line = Child<QLabel>(FWindow.get(), "LabelFitReport");
        // Both checks make sure that there is something to clear. Without them the later checks
        // for empty texts would pass even if no fit had ever been reported.
        QVERIFY(!line->text().isEmpty());
        QVERIFY(!Cell(Data(), 3, 2).isEmpty());
        if (change == "edit") {
            Edit(Data(), 3, 1, QStringLiteral("12K"));
        } else if (change == "delete" || change == "insert") {
            // The keys go to the grid, so it needs the focus and a current cell. Row 1 has data,
            // so Delete removes a measured pair and Insert adds an empty row beside it.
            Data()->setFocus();
            Data()->setCurrentIndex(Data()->model()->index(1, 0));
            QTest::keyClick(Data(), change == "delete" ? Qt::Key_Delete : Qt::Key_Insert);
        } else if (change == "clear") {
            FWindow->Actions().Action(QStringLiteral("ClearGrid"))->trigger();
        } else {
            SelectForm(0);
        }
        QCOMPARE(line->text(), QString());
        // The row count is read again because inserting, deleting and clearing change it.
        for (int row = 0; row < Data()->model()->rowCount(); ++row)
            QCOMPARE(Cell(Data(), row, 2), QString());
        QVERIFY(Chart()->ResidualSeries() == nullptr);
        QVERIFY(!Chart()->ResidualAxis()->isVisible());

        // The next fit reports again.
        if (change == "analytical")
            return;
        // A cleared grid has no rows to fit, so the file is loaded again. In the other cases the
        // rows still there are enough, and a refresh makes the new fit. An inserted empty row must
        // not get in its way, as no error is expected.
        if (change == "clear") {
            FUi->openAnswers = {TestDataFile("ntcle100e3103.csv")};
            FWindow->Actions().Action(QStringLiteral("LoadCSV"))->trigger();
        } else {
            FWindow->Actions().Action(QStringLiteral("RefreshChart"))->trigger();
        }
        QCOMPARE(FUi->ErrorTexts(), QStringList());
        QVERIFY(!line->text().isEmpty());
        QVERIFY(Chart()->ResidualSeries() != nullptr);
    }

    // Form 2 takes R0, T0 and B, form 3 three pairs of temperature and resistance. A selectedRow
    // of -1 with an error marks input whose cells can be read but which is refused as a whole.
    void inputForms_data() {
        QTest::addColumn<int>("form");
        QTest::addColumn<int>("units");
        QTest::addColumn<QStringList>("inputs");
        QTest::addColumn<QString>("error");    // "" when Next goes on
        QTest::addColumn<int>("selectedRow");  // the cell selected after the error; -1 none
        QTest::newRow("beta: 10 kOhm, B25/85 = 3435")
            << 2 << 0 << QStringList{"10K", "25", "3435"} << "" << -1;
        // 77 °F is (77 - 32) * 5 / 9 = 25 °C, so the curve is checked at 25 °C like the Celsius
        // row, but against 4700 ohms.
        QTest::newRow("beta: T0 in Fahrenheit, decimal comma")
            << 2 << 1 << QStringList{"4.7k", "77", "3977,5"} << "" << -1;
        QTest::newRow("beta: a bad R0 is named and selected")
            << 2 << 0 << QStringList{"10Q", "25", "3435"} << "Incorrect value at R0." << 0;
        QTest::newRow("beta: B must be above 0")
            << 2 << 0 << QStringList{"10K", "25", "0"}
            << "The beta form needs a B value above 0 K, not 0 (a PTC is given by coefficients "
               "or points)"
            << -1;
        QTest::newRow("three points: an NTC")
            << 3 << 0 << QStringList{"25", "100K", "150", "1641.9", "250", "226.15"} << "" << -1;
        QTest::newRow("three points: a PTC")
            << 3 << 0 << QStringList{"0", "850", "50", "1000", "100", "1.2K"} << "" << -1;
        // The rows alternate T1, R1, T2, R2, T3, R3, so R3 is row 5.
        QTest::newRow("three points: a bad R3 is named and selected")
            << 3 << 0 << QStringList{"0", "32K", "25", "10K", "50", "x"} << "Incorrect value at R3."
            << 5;
        QTest::newRow("three points: two equal temperatures")
            << 3 << 0 << QStringList{"25", "10K", "25", "9K", "50", "3605"}
            << "Two of the three points have the same temperature 25 C: the temperatures must "
               "differ."
            << -1;
        // The resistances fall from 32554 to 3700 to 3605 ohms, so the points alone look like an
        // NTC. The refusal concerns the curve through them, which does not fall all the way
        // between 0 and 50 °C.
        QTest::newRow("three points: a curve that turns back")
            << 3 << 0 << QStringList{"0", "32554", "25", "3700", "50", "3605"}
            << "The Steinhart-Hart curve through the three points turns back between 0 C and "
               "50 C: its resistance does not fall throughout, so the points do not describe a "
               "thermistor there."
            << -1;
    }
    // Checks the layout of the form first, then presses Next with the typed inputs, and for
    // accepted inputs follows the result through the page, the type selector and the chart.
    void inputForms() {
        QFETCH(int, form);
        QFETCH(int, units);
        QFETCH(QStringList, inputs);
        QFETCH(QString, error);
        QFETCH(int, selectedRow);
        Child<TRadioGroup>(FWindow.get(), "RadioGroupTemperatureUnits")->Item(units)->click();
        SelectForm(form);
        auto* formGroup = Child<TRadioGroup>(FWindow.get(), "RadioGroupFunctionForm");
        QCOMPARE(formGroup->ItemIndex(), form);
        QCOMPARE(formGroup->Item(2)->text(), QStringLiteral("Beta (&R0, T0, B)"));
        QCOMPARE(formGroup->Item(3)->text(), QStringLiteral("Three po&ints"));
        const QStringList names = form == 2 ? QStringList{"R0", "T0", "B"}
                                            : QStringList{"T1", "R1", "T2", "R2", "T3", "R3"};
        QCOMPARE(Coefficients()->model()->rowCount(), names.size());
        for (int row = 0; row < names.size(); ++row)
            QCOMPARE(Cell(Coefficients(), row, 0), names[row]);
        // T0 starts as 25 with either unit selected, since both unit rows of the table reach this
        // check.
        if (form == 2)
            QCOMPARE(Cell(Coefficients(), 1, 1), QStringLiteral("25"));
        // Every row is visible: the grid is as tall as its rows.
        QVERIFY(Coefficients()->height() >= (names.size() + 1) * 22);
        QVERIFY(!Child<QWidget>(FWindow.get(), "ThermistorTypeRadio")->isEnabled());
        QVERIFY(!Data()->isVisible());
        auto* resulting = Child<QLabel>(FWindow.get(), "LabelResultingCoefficients");
        QVERIFY(resulting->isVisible());
        // Selecting a form computes nothing by itself. The coefficients appear after the inputs
        // have been read.
        QVERIFY(!resulting->text().contains(QStringLiteral("A = ")));

        TypeInputsAndPressNext(inputs, error, selectedRow);
        // A failed QCOMPARE inside the helper returns from the helper only, so the failure has to
        // be asked for here. Without this the test would go on with a result that was never made.
        if (QTest::currentTestFailed() || !error.isEmpty())
            return;

        // The page shows the coefficients the later pages use, at full precision.
        const quenlox::TThermistorConfiguration& configuration = FWindow->Flow().Configuration;
        // Rebuilds the label text from the stored values. Fifteen significant digits are printed,
        // and the replacement shortens a two-digit exponent: 8.5e-08 becomes 8.5E-8, while e-10
        // would stay as it is.
        QStringList lines;
        for (int i = 0; i < 3; ++i)
            lines.append(QStringLiteral("%1 = %2").arg(
                QString::fromStdString(configuration.CoefficientName(i)),
                QString::number(static_cast<double>(configuration.CoefficientValue(i)), 'g', 15)
                    .replace(QStringLiteral("e-0"), QStringLiteral("E-"))));
        FWindow->Wizard()->BackButton()->click();
        QCOMPARE(resulting->text(), lines.join(u'\n'));
        // The form is tested first because the beta inputs have just three entries and index 5
        // would be out of range. The text 1.2K occurs as R3 only in the PTC row, so it identifies
        // that case.
        const bool rising = form == 3 && inputs[5] == QStringLiteral("1.2K");
        QCOMPARE(Child<TRadioGroup>(FWindow.get(), "ThermistorTypeRadio")->ItemIndex(),
                 rising ? 1 : 0);
        // The beta equation is 1/T = 1/T0 + ln(R/R0)/B. It has no cubed term, so C must be exactly
        // zero.
        if (form == 2)
            QCOMPARE(configuration.CoefficientValue(2), 0.0L);

        // The chart draws the curve of those coefficients, through the given points.
        FWindow->Actions().Action(QStringLiteral("RefreshChart"))->trigger();
        QCOMPARE(FUi->ErrorTexts(), QStringList());
        QVERIFY(Chart()->CurveSeries() != nullptr);
        // The typed points are inputs of the curve and not measured data, so no scatter series is
        // drawn for them.
        QVERIFY(Chart()->MeasuredSeries() == nullptr);
        QVERIFY(Chart()->CurveSeries()->count() > 10);
        // Picks one point the curve has to pass through: T0 and R0 for beta, the first pair for
        // the three points. T0 is 25 °C in both accepted beta rows, and all rows of the points
        // form use Celsius. The limit is relative because the resistances differ widely.
        const double celsius = form == 2 ? 25 : inputs[0].toDouble();
        const double ohms = form == 2 ? (units == 1 ? 4700 : 10000) : Ohms(inputs[1]);
        QVERIFY(std::fabs(FWindow->Flow().ResistanceAt(celsius) / ohms - 1) < 1e-9);

        // Editing an input forgets the result until it is read again.
        Edit(Coefficients(), 0, 1, inputs[0]);
        // This text differs from the one just accepted, for example 250 instead of 25, so the
        // shown coefficients no longer belong to the inputs.
        Edit(Coefficients(), 0, 1, inputs[0] + QStringLiteral("0"));
        QVERIFY(!resulting->text().contains(QStringLiteral("A = ")));

        // Back to the two first forms: their grid, their panel.
        SelectForm(1);
        QVERIFY(Data()->isVisible());
        QVERIFY(!resulting->isVisible());
        QCOMPARE(Coefficients()->model()->rowCount(), 3);
    }

    // The cells are the texts expected in column 1. The beta row expects 1e4 just as the project
    // writes it, not 10000, and the points are flattened to temperature, resistance and so on.
    void openedInputFormProjectsShowTheirForm_data() {
        QTest::addColumn<QByteArray>("characteristic");
        QTest::addColumn<int>("form");
        QTest::addColumn<QStringList>("cells");
        QTest::newRow("beta") << QByteArray(
                                     "form = \"beta\"\nbeta = { r0 = 1e4, t0 = 25, b = 3435 }\n")
                              << 2 << QStringList{"1e4", "25", "3435"};
        QTest::newRow("three points, a PTC")
            << QByteArray("form = \"points\"\npoints = [[0, 850], [50, 1000], [100, 1200]]\n") << 3
            << QStringList{"0", "850", "50", "1000", "100", "1200"};
    }
    void openedInputFormProjectsShowTheirForm() {
        QFETCH(QByteArray, characteristic);
        QFETCH(int, form);
        QFETCH(QStringList, cells);
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("ntc.quenlox"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("format = 1\n[characteristic]\n" + characteristic);
        // Closing writes out what is still buffered, so OpenProject reads the complete project.
        file.close();
        QVERIFY(FWindow->ProjectActions()->OpenProject(path));
        QCOMPARE(FUi->ErrorTexts(), QStringList());
        QCOMPARE(Child<TRadioGroup>(FWindow.get(), "RadioGroupFunctionForm")->ItemIndex(), form);
        QCOMPARE(Coefficients()->model()->rowCount(), cells.size());
        for (int row = 0; row < cells.size(); ++row)
            QCOMPARE(Cell(Coefficients(), row, 1), cells[row]);
        auto* resulting = Child<QLabel>(FWindow.get(), "LabelResultingCoefficients");
        QVERIFY(resulting->isVisible());
        // Opening a project reads its inputs at once, so the coefficients are there without Next,
        // unlike after typing.
        QVERIFY(resulting->text().startsWith(QStringLiteral("A = ")));
        // The resistances of the points project rise from 850 to 1200 ohms, which makes it a PTC.
        // The beta project is an NTC.
        QCOMPARE(Child<TRadioGroup>(FWindow.get(), "ThermistorTypeRadio")->ItemIndex(),
                 form == 3 ? 1 : 0);
        QVERIFY(!Child<QWidget>(FWindow.get(), "ThermistorTypeRadio")->isEnabled());
    }

    // Each form keeps what was typed into it; no switch touches the formula page.
    void formsKeepTheirInputs() {
        // Fills the analytical form and two fields of the second page first, because the later
        // form switches must leave all of these alone.
        const QStringList coefficients{"1.129148e-3", "2.34125e-4", "8.76741e-8"};
        for (int row = 0; row < 3; ++row) Edit(Coefficients(), row, 1, coefficients[row]);
        Child<TRadioGroup>(FWindow.get(), "ThermistorTypeRadio")->Item(1)->click();
        FWindow->Wizard()->NextButton()->click();
        QCOMPARE(FWindow->Wizard()->CurrentIndex(), 1);
        Child<QComboBox>(FWindow.get(), "ComboBoxADCResolution")->setCurrentIndex(6);
        Child<QLineEdit>(FWindow.get(), "EditTempMin")->setText(QStringLiteral("-55"));
        FWindow->Wizard()->BackButton()->click();

        // The 30 differs from the 25 that T0 starts with, so a form that was reset instead of
        // restored would be noticed.
        const QStringList beta{"10K", "30", "3435"};
        const QStringList rows{"0", "32K", "25", "10K", "50", "3K6"};
        const QStringList rtd{"1K", "3.9e-3", "-5.8e-7", "0"};
        SelectForm(2);
        for (int row = 0; row < 3; ++row) Edit(Coefficients(), row, 1, beta[row]);
        SelectForm(1);
        // The list holds pairs, so i / 2 is the row and i % 2 the column: entry 3, "10K", goes to
        // row 1, column 1.
        for (int i = 0; i < rows.size(); ++i) Edit(Data(), i / 2, i % 2, rows[i]);
        SelectForm(4);
        for (int row = 0; row < 4; ++row) Edit(Coefficients(), row, 1, rtd[row]);
        SelectForm(5);
        QCOMPARE(Cell(Coefficients(), 3, 1), QStringLiteral("25"));  // t_ref at the start

        // The first round shows that each form brings its inputs back. The second shows that
        // bringing them back does not use them up or overwrite them.
        for (int round = 0; round < 2; ++round) {
            SelectForm(0);
            for (int row = 0; row < 3; ++row)
                QCOMPARE(Cell(Coefficients(), row, 1), coefficients[row]);
            // The PTC chosen by hand belongs to the analytical form and must come back with it,
            // although the other forms set the type themselves.
            QVERIFY(Child<TRadioGroup>(FWindow.get(), "ThermistorTypeRadio")->Item(1)->isChecked());
            QVERIFY(Child<QWidget>(FWindow.get(), "ThermistorTypeRadio")->isEnabled());
            QCOMPARE(Cell(Data(), 0, 0), QString());
            // The form's kept inputs are drawn at once.
            QVERIFY(Chart()->CurveSeries() != nullptr);
            SelectForm(2);
            for (int row = 0; row < 3; ++row) QCOMPARE(Cell(Coefficients(), row, 1), beta[row]);
            SelectForm(1);
            for (int i = 0; i < rows.size(); ++i) QCOMPARE(Cell(Data(), i / 2, i % 2), rows[i]);
            SelectForm(4);
            for (int row = 0; row < 4; ++row) QCOMPARE(Cell(Coefficients(), row, 1), rtd[row]);
        }
        QVERIFY(FUi->ErrorTexts().isEmpty());
        // Form 4 is the last one selected, so Next moves on with the RTD inputs. The resolution
        // and the minimum temperature set on the second page must still be the ones from the start
        // of the test.
        FWindow->Wizard()->NextButton()->click();
        QCOMPARE(FWindow->Wizard()->CurrentIndex(), 1);
        QCOMPARE(Child<QComboBox>(FWindow.get(), "ComboBoxADCResolution")->currentIndex(), 6);
        QCOMPARE(Child<QLineEdit>(FWindow.get(), "EditTempMin")->text(), QStringLiteral("-55"));
        QCOMPARE(FWindow->Flow().Configuration.TempratureMin, -55);
    }

    // Rows with an error fill the last three columns with placeholders, since the test returns
    // before it reads them.
    void sensorForms_data() {
        QTest::addColumn<int>("form");
        QTest::addColumn<int>("units");
        QTest::addColumn<QStringList>("inputs");  // the first rows typed; the others as shown
        QTest::addColumn<QString>("error");       // "" when Next goes on
        QTest::addColumn<int>("selectedRow");     // the cell selected after the error; -1 none
        QTest::addColumn<QString>("description");
        QTest::addColumn<double>("temperature");  // where the resistance is checked
        QTest::addColumn<double>("ohms");
        // Only R0 is typed and the coefficients keep their start values. At 100 °C this gives 100
        // * (1 + 3.9083e-3 * 100 - 5.775e-7 * 100 * 100) = 138.5055 ohms.
        QTest::newRow("RTD: a Pt100 of IEC 60751")
            << 4 << 0 << QStringList{"100"} << "" << -1 << "Pt100, IEC 60751" << 100.0 << 138.5055;
        // With the typed coefficients the result at 100 °C is 1000 * (1 + 0.385 - 0.0058) = 1379.2
        // ohms. The description then lists the numbers instead of naming the standard curve.
        QTest::newRow("RTD: a Pt1000 typed 1K with coefficients of its own")
            << 4 << 0 << QStringList{"1K", "3.85e-3", "-5.8e-7", "0"} << "" << -1
            << "Platinum RTD R0 = 1000 ohms, Callendar-Van Dusen A = 0.00385, B = -5.8E-7, C = 0"
            << 100.0 << 1379.2;
        // The polynomial runs over the distance from t_ref: 125 - 25 = 100, so the expected value
        // is 2000 * (1 + 0.7874 + 0.1874) = 3949.6 ohms.
        QTest::newRow("KTY81-210")
            << 5 << 0 << QStringList{"2000", "7.874e-3", "1.874e-5"} << "" << -1
            << "Silicon PTC R25 = 2000 ohms, A = 0.007874, B = 1.874E-5, t_ref = 25 C" << 125.0
            << 2000 * (1 + 7.874e-3 * 100 + 1.874e-5 * 100 * 100);
        // 77 °F is 25 °C, so at 25 °C the distance from t_ref is zero and R25 itself must come
        // out. Reading 77 as Celsius would give a different resistance.
        QTest::newRow("KTY in Fahrenheit, t_ref 77 F")
            << 5 << 1 << QStringList{"2K", "7.874e-3", "1.874e-5", "77"} << "" << -1
            << "Silicon PTC R25 = 2000 ohms, A = 0.007874, B = 1.874E-5, t_ref = 77 F" << 25.0
            << 2000.0;
        QTest::newRow("RTD: a bad R0 is named and selected")
            << 4 << 0 << QStringList{"1Q"} << "Incorrect value at R0." << 0 << "" << 0.0 << 0.0;
        QTest::newRow("RTD: R0 must be above 0")
            << 4 << 0 << QStringList{"0"}
            << "The platinum RTD needs a resistance R0 above 0 ohms, not 0." << -1 << "" << 0.0
            << 0.0;
        QTest::newRow("KTY: a bad t_ref is named and selected")
            << 5 << 0 << QStringList{"2000", "7.874e-3", "1.874e-5", "warm"}
            << "Incorrect value at t_ref." << 3 << "" << 0.0 << 0.0;
    }
    // Same course as inputForms, but these forms have formulas of their own, so the result is a
    // description with a range of validity instead of three coefficients.
    void sensorForms() {
        QFETCH(int, form);
        QFETCH(int, units);
        QFETCH(QStringList, inputs);
        QFETCH(QString, error);
        QFETCH(int, selectedRow);
        Child<TRadioGroup>(FWindow.get(), "RadioGroupTemperatureUnits")->Item(units)->click();
        SelectForm(form);
        const QStringList names =
            form == 4 ? QStringList{"R0", "A", "B", "C"} : QStringList{"R25", "A", "B", "t_ref"};
        QCOMPARE(Coefficients()->model()->rowCount(), names.size());
        for (int row = 0; row < names.size(); ++row)
            QCOMPARE(Cell(Coefficients(), row, 0), names[row]);
        // The last RTD coefficient is filled in from the start, which lets the Pt100 row type
        // nothing but its resistance.
        if (form == 4)
            QCOMPARE(Cell(Coefficients(), 3, 1), QStringLiteral("-4.183e-12"));
        QVERIFY(Coefficients()->height() >= (names.size() + 1) * 22);
        QVERIFY(!Child<QWidget>(FWindow.get(), "ThermistorTypeRadio")->isEnabled());
        QVERIFY(!Data()->isVisible());
        auto* panel = Child<QGroupBox>(FWindow.get(), "GroupBoxResultingCoefficients");
        QVERIFY(panel->isVisible());
        QCOMPARE(panel->title(), QStringLiteral("Characteristic"));
        auto* shown = Child<QLabel>(FWindow.get(), "LabelResultingCoefficients");
        QVERIFY(shown->text().contains(form == 4 ? QStringLiteral("Valid from -200 to 850")
                                                 : QStringLiteral("Valid from -55 to 150")));

        TypeInputsAndPressNext(inputs, error, selectedRow);
        if (QTest::currentTestFailed() || !error.isEmpty())
            return;

        QFETCH(QString, description);
        QFETCH(double, temperature);
        QFETCH(double, ohms);
        FWindow->Wizard()->BackButton()->click();
        // The newline makes sure that the description is the whole first line and not just the
        // beginning of a longer one.
        QVERIFY(shown->text().startsWith(description + u'\n'));
        QVERIFY(Child<TRadioGroup>(FWindow.get(), "ThermistorTypeRadio")->Item(1)->isChecked());
        // The resistance of these sensors does not come from the Steinhart-Hart equation, so its
        // three values stay zero.
        for (int i = 0; i < 3; ++i)
            QCOMPARE(FWindow->Flow().Configuration.CoefficientValue(i), 0.0L);  // what A, B, C are
        FWindow->Actions().Action(QStringLiteral("RefreshChart"))->trigger();
        QCOMPARE(FUi->ErrorTexts(), QStringList());
        QVERIFY(Chart()->CurveSeries() != nullptr);
        // More than 100 points are also what makes the access to point 100 below valid.
        QVERIFY(Chart()->CurveSeries()->count() > 100);
        QVERIFY(Chart()->MeasuredSeries() == nullptr);
        // A rising curve: a PTC.
        QVERIFY(Chart()->CurveSeries()->at(0).y() < Chart()->CurveSeries()->at(100).y());
        // The sensor formula is evaluated directly instead of being fitted, so the limit is close
        // to the precision of double.
        QVERIFY(std::fabs(FWindow->Flow().ResistanceAt(temperature) / ohms - 1) < 1e-12);

        // An edit forgets what the inputs gave until they are read again.
        Edit(Coefficients(), 0, 1, QStringLiteral("1.5K"));
        QVERIFY(!shown->text().startsWith(description));
    }

    // The same file as for the fitted table, but the curve now goes through the given points. That
    // is why no residual report is expected and 25 °C gives the 10000 ohms of the file.
    void rtTableIsUsedAsGiven() {
        SelectForm(6);
        QVERIFY(Data()->isEnabled());
        QVERIFY(FWindow->Actions().Action(QStringLiteral("LoadCSV"))->isEnabled());
        QVERIFY(!Child<QWidget>(FWindow.get(), "Coefficients")->isVisible());
        QVERIFY(!Child<QWidget>(FWindow.get(), "ThermistorTypeRadio")->isEnabled());
        FUi->openAnswers = {TestDataFile("ntcle100e3103.csv")};
        FWindow->Actions().Action(QStringLiteral("LoadCSV"))->trigger();
        QCOMPARE(FUi->ErrorTexts(), QStringList());

        // The chart takes the table's range and goes through every point.
        QCOMPARE(Child<QLineEdit>(FWindow.get(), "EditChartTempMin")->text(),
                 QStringLiteral("-40"));
        QCOMPARE(Child<QLineEdit>(FWindow.get(), "EditChartTempMax")->text(),
                 QStringLiteral("100"));
        QCOMPARE(Chart()->MeasuredSeries()->count(), 29);
        QVERIFY(Chart()->CurveSeries()->count() > 100);
        QCOMPARE(Chart()->MeasuredSeries()->at(0), QPointF(-40, 332.094));
        QCOMPARE(Child<QLabel>(FWindow.get(), "LabelCharacteristicDescription")->text(),
                 QStringLiteral("R-T table of 29 points, -40 C to 100 C"));
        QVERIFY(Child<QLabel>(FWindow.get(), "LabelFitReport")->text().isEmpty());
        QCOMPARE(FWindow->Flow().ResistanceAt(25), 10000.0);
        QVERIFY(Child<TRadioGroup>(FWindow.get(), "ThermistorTypeRadio")->Item(0)->isChecked());

        // A chart range beyond the table draws the table's part of it.
        Child<QLineEdit>(FWindow.get(), "EditChartTempMax")->setText(QStringLiteral("150"));
        // Setting the edit redraws the curve without a refresh. It must end at 100 °C, the last
        // point of the table, with no message about the wider range.
        QVERIFY(Chart()->CurveSeries()->at(Chart()->CurveSeries()->count() - 1).x() <= 100);
        QVERIFY(FUi->ErrorTexts().isEmpty());

        FWindow->Wizard()->NextButton()->click();
        QCOMPARE(FWindow->Wizard()->CurrentIndex(), 1);
    }

    void rtTableRefusalsNameTheFileLine() {
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("rt.csv"));
        WriteFile(path, "\"Temp, C\",\"Resistance, Ohm\"\r\n0,32554\r\n25,10000\r\n50,12000\r\n");
        SelectForm(6);
        FUi->openAnswers = {path};
        FWindow->Actions().Action(QStringLiteral("LoadCSV"))->trigger();
        QCOMPARE(
            FUi->ErrorTexts(),
            QStringList{path + ":4: The R-T table's resistance must fall strictly with the "
                               "temperature, but 10000 ohms at 25 C (line 3) is followed by 12000 "
                               "ohms at 50 C (line 4)"});
        QCOMPARE(Cell(Data(), 2, 1), QStringLiteral("12000"));  // the file stays in the grid
        QVERIFY(Chart()->chart()->series().isEmpty());
        // Edited, the points are named by their place among the rows.
        Edit(Data(), 2, 1, QStringLiteral("12001"));
        FUi->ClearRecords();
        FWindow->Wizard()->NextButton()->click();
        QCOMPARE(FUi->ErrorTexts(),
                 QStringList{"The R-T table's resistance must fall strictly with the temperature, "
                             "but 10000 ohms at 25 C (point 2) is followed by 12001 ohms at 50 C "
                             "(point 3)"});
        QCOMPARE(FWindow->Wizard()->CurrentIndex(), 0);
    }

    // The projects for the RTD and the KTY leave out values that the cells nevertheless expect:
    // the three RTD coefficients and t_ref are filled in with their start values.
    void openedSensorProjectsShowTheirForm_data() {
        QTest::addColumn<QByteArray>("characteristic");
        QTest::addColumn<int>("form");
        QTest::addColumn<QStringList>("cells");  // the coefficient grid's, or the data grid's
        QTest::addColumn<QString>("description");
        QTest::newRow("Pt100") << QByteArray("form = \"rtd\"\nr0 = 100\n") << 4
                               << QStringList{"100", "3.9083e-3", "-5.775e-7", "-4.183e-12"}
                               << "Pt100, IEC 60751";
        QTest::newRow("KTY81-210")
            << QByteArray("form = \"kty\"\nr25 = 2000\na = 7.874e-3\nb = 1.874e-5\n") << 5
            << QStringList{"2000", "7.874e-3", "1.874e-5", "25"}
            << "Silicon PTC R25 = 2000 ohms, A = 0.007874, B = 1.874E-5, t_ref = 25 C";
        QTest::newRow("R-T table")
            << QByteArray(
                   "form = \"rt-table\"\ndata = [[-40, 332094], [25, 10000], [100, 677.3]]\n")
            << 6 << QStringList{"-40", "332094", "25", "10000", "100", "677.3"}
            << "R-T table of 3 points, -40 C to 100 C";
    }
    void openedSensorProjectsShowTheirForm() {
        QFETCH(QByteArray, characteristic);
        QFETCH(int, form);
        QFETCH(QStringList, cells);
        QFETCH(QString, description);
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("sensor.quenlox"));
        WriteFile(path, "format = 1\n[characteristic]\n" + characteristic);
        QVERIFY(FWindow->ProjectActions()->OpenProject(path));
        QCOMPARE(FUi->ErrorTexts(), QStringList());
        QCOMPARE(Child<TRadioGroup>(FWindow.get(), "RadioGroupFunctionForm")->ItemIndex(), form);
        // A table project lists its cells as pairs for the data grid, while the sensor forms list
        // the value column of the coefficient grid.
        for (int i = 0; i < cells.size(); ++i)
            QCOMPARE(form == 6 ? Cell(Data(), i / 2, i % 2) : Cell(Coefficients(), i, 1), cells[i]);
        const QString shown =
            Child<QLabel>(FWindow.get(), form == 6 ? "LabelCharacteristicDescription"
                                                   : "LabelResultingCoefficients")
                ->text();
        QVERIFY2(shown.startsWith(description), qPrintable(shown));
        QVERIFY(Chart()->CurveSeries() != nullptr);
        if (form == 6) {
            QCOMPARE(Child<QLineEdit>(FWindow.get(), "EditChartTempMin")->text(),
                     QStringLiteral("-40"));
            QCOMPARE(Chart()->MeasuredSeries()->count(), 3);
        }
        // Saved again, the project holds the form as it was read.
        const QString saved = folder.filePath(QStringLiteral("saved.quenlox"));
        FUi->saveAnswers = {saved};
        QVERIFY(FWindow->ProjectActions()->SaveProjectAs());
        QCOMPARE(FUi->ErrorTexts(), QStringList());
        // Compares just the first line of the section, such as form = "rtd" with its newline. The
        // remaining values may be written differently from the way they were read.
        QVERIFY(FileBytes(saved).contains(characteristic.left(characteristic.indexOf('\n') + 1)));
    }

    // A range 40 degrees below the first measured point is allowed but marked: the edit and its
    // label turn red, the curve is still drawn from there, and no message box appears.
    void chartRangeFarFromTheDataTurnsRed() {
        SelectForm(1);
        FUi->openAnswers = {TestDataFile("ntcle100e3103.csv")};
        FWindow->Actions().Action(QStringLiteral("LoadCSV"))->trigger();
        auto* edit = Child<QLineEdit>(FWindow.get(), "EditChartTempMin");
        QCOMPARE(edit->palette().color(QPalette::Text) == QColor(Qt::red), false);
        edit->setText(QStringLiteral("-80"));
        QCOMPARE(edit->palette().color(QPalette::Text), QColor(Qt::red));
        QCOMPARE(Child<QLabel>(FWindow.get(), "LabelChartTempMin")
                     ->palette()
                     .color(QPalette::WindowText),
                 QColor(Qt::red));
        // The first point may be slightly off the typed -80, so the limit leaves a tenth of a
        // degree.
        QVERIFY(Chart()->CurveSeries()->at(0).x() <= -79.9);
        QVERIFY(FUi->boxes.isEmpty());
    }

    void badCellInLoadedFileIsReported() {
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("bad.csv"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("\"Temp, C\",\"Resistance, Ohm\"\r\n0,32K\r\n25,1K5M\r\n50,3K6\r\n");
        file.close();
        SelectForm(1);
        FUi->openAnswers = {path};
        FWindow->Actions().Action(QStringLiteral("LoadCSV"))->trigger();
        // The file's line 3 named, and the cell at row 2, column 2 of the grid selected.
        QCOMPARE(FUi->ErrorTexts(),
                 QStringList{path + ":3: K and M suffixes simultaneous using are not enabled."});
        // The refused text stays in the grid and its cell is selected, so the user can correct it
        // in place. Nothing is drawn, even though the other two rows can be read.
        QCOMPARE(Cell(Data(), 1, 1), QStringLiteral("1K5M"));
        QCOMPARE(Data()->currentIndex(), Data()->model()->index(1, 1));
        QVERIFY(Data()->hasFocus());
        QVERIFY(Chart()->chart()->series().isEmpty());
        // The folder is remembered although the contents of the file were refused.
        QCOMPARE(FSettingsFolderOfLastLoad(), folder.path() + u'/');
    }

    // Draws a curve from typed coefficients and switches the resistance axis between linear and
    // logarithmic. There are no measured points in this form, so only the curve is expected.
    void analyticalChartAndScale() {
        Edit(Coefficients(), 0, 1, QStringLiteral("1.129e-3"));
        Edit(Coefficients(), 1, 1, QStringLiteral("2.341e-4"));
        Edit(Coefficients(), 2, 1, QStringLiteral("8.775e-8"));
        FWindow->Actions().Action(QStringLiteral("RefreshChart"))->trigger();
        QCOMPARE(FUi->ErrorTexts(), QStringList());
        QVERIFY(Chart()->CurveSeries() != nullptr);
        QVERIFY(Chart()->MeasuredSeries() == nullptr);
        QCOMPARE(Chart()->CurveSeries()->pen().color(), QColor(Qt::red));
        QVERIFY(qobject_cast<QValueAxis*>(Chart()->ResistanceAxis()) != nullptr);

        FWindow->Actions().Action(QStringLiteral("ScaleResistanceLogarithmicAxis"))->trigger();
        FWindow->Actions().Action(QStringLiteral("RefreshChart"))->trigger();
        QVERIFY(qobject_cast<QLogValueAxis*>(Chart()->ResistanceAxis()) != nullptr);
        // A series is scaled by the axes it is attached to. After the axis has been replaced the
        // curve must hang on the new one, or it would be drawn to a scale that is not shown.
        QVERIFY(Chart()->CurveSeries()->attachedAxes().contains(Chart()->ResistanceAxis()));
        QVERIFY(FWindow->Actions()
                    .Action(QStringLiteral("ScaleResistanceLogarithmicAxis"))
                    ->isChecked());
        QVERIFY(
            !FWindow->Actions().Action(QStringLiteral("ScaleResistanceLinearAxis"))->isChecked());

        FWindow->Actions().Action(QStringLiteral("ScaleResistanceLinearAxis"))->trigger();
        // No refresh is triggered this time, so choosing the scale has to replace the axis by
        // itself.
        QVERIFY(qobject_cast<QValueAxis*>(Chart()->ResistanceAxis()) != nullptr);
        QVERIFY(
            FWindow->Actions().Action(QStringLiteral("ScaleResistanceLinearAxis"))->isChecked());
    }

    void csvRoundTrip_data() {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("decimal");
        QTest::newRow("decimal point") << "C"
                                       << ".";
        QTest::newRow("decimal comma") << "de_DE"
                                       << ",";
    }
    void csvRoundTrip() {
        QFETCH(QString, locale);
        QFETCH(QString, decimal);
        // The window from init was built under the previous locale. It is destroyed before the
        // default changes, and a new one is created that uses the new separator from the start.
        FWindow.reset();
        QLocale::setDefault(QLocale(locale));
        FWindow = CreateMainWindow(*FUi);
        SelectForm(1);
        // Mixes a negative number, a decimal fraction, suffixes in both cases and plain digits.
        // With the comma locale the first and fourth entries read -10,5 and 32,6k.
        const QStringList rows{"-10" + decimal + "5", "55000", "0",
                               "32" + decimal + "6k", "25",    "10K"};
        for (int i = 0; i < rows.size(); ++i) Edit(Data(), i / 2, i % 2, rows.at(i));
        // The two columns of the file; the residual column beside them is not saved.
        const QStringList before = GridTexts(Data(), 2);

        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("thermistor.csv"));
        FUi->saveAnswers = {path};
        FWindow->Actions().Action(QStringLiteral("SaveAsCSV"))->trigger();
        // The grid is emptied and checked before loading. Otherwise the comparison could succeed
        // on the cells still there from typing.
        FWindow->Actions().Action(QStringLiteral("ClearGrid"))->trigger();
        QCOMPARE(Cell(Data(), 0, 0), QString());
        FUi->openAnswers = {path};
        FWindow->Actions().Action(QStringLiteral("LoadCSV"))->trigger();

        QCOMPARE(FUi->ErrorTexts(), QStringList());
        QCOMPARE(GridTexts(Data(), 2), before);
        QFile saved(path);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        // The comma also separates the fields of the file, so a number with a decimal comma has to
        // be quoted to stay one field: "-10,5",55000.
        const QByteArray firstRow = decimal == "," ? "\"-10,5\",55000\r\n" : "-10.5,55000\r\n";
        QVERIFY(saved.readAll().startsWith("\"Temp, C\",\"Resistance, Ohm\"\r\n" + firstRow));
        QCOMPARE(FUi->saveRequests.first().proposedFileName, QStringLiteral("thermistor"));
    }

    // A key of 0 means that the first character of the typed column is sent instead. The caret
    // column matters because the filter judges a minus by its position.
    void keyFilter_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("caret");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("result");
        QTest::addColumn<int>("beeps");
        QTest::newRow("comma becomes the point") << "25" << 2 << 0 << ","
                                                 << "25." << 0;
        QTest::newRow("second separator dropped silently") << "25." << 3 << 0 << "."
                                                           << "25." << 0;
        QTest::newRow("letter beeps") << "25" << 2 << 0 << "a"
                                      << "25" << 1;
        QTest::newRow("minus after the first character beeps") << "25" << 1 << 0 << "-"
                                                               << "25" << 1;
        QTest::newRow("minus at the start") << "25" << 0 << 0 << "-"
                                            << "-25" << 0;
        QTest::newRow("digit") << "2" << 1 << 0 << "7"
                               << "27" << 0;
        QTest::newRow("backspace always works") << "25" << 2 << int(Qt::Key_Backspace) << ""
                                                << "2" << 0;
    }
    void keyFilter() {
        QFETCH(QString, text);
        QFETCH(int, caret);
        QFETCH(int, key);
        QFETCH(QString, typed);
        QFETCH(QString, result);
        QFETCH(int, beeps);
        // Both range edits must behave alike. The records are cleared in each pass, so the beep
        // count covers a single key press.
        for (const char* name : {"EditChartTempMin", "EditChartTempMax"}) {
            auto* edit = Child<QLineEdit>(FWindow.get(), name);
            edit->setFocus();
            edit->setText(text);
            edit->setCursorPosition(caret);
            FUi->ClearRecords();
            // The backspace row has no typed text, so it must take this branch; at(0) on an empty
            // string is not allowed.
            if (key != 0)
                QTest::keyClick(edit, Qt::Key(key));
            else
                QTest::keyClick(edit, typed.at(0).toLatin1());
            QCOMPARE(edit->text(), result);
            QCOMPARE(FUi->beeps, beeps);
        }
    }

    // Sends real key events through the view, unlike the Edit helper, so the cell editor and the
    // key handling of the grid are part of the test.
    void gridKeys() {
        SelectForm(1);
        Data()->setFocus();
        // Typing edits the current cell and marks the data as entered.
        QVERIFY(!FWindow->Flow().Characteristic.DataChanged());
        Data()->setCurrentIndex(Data()->model()->index(0, 0));
        // The first key opens the cell editor, which takes the following keys.
        QTest::keyClick(Data(), '1');
        // The first key opens an editor widget that takes the focus. The following keys must be
        // sent there, as the test delivers them to the widget it names.
        QWidget* editor = QApplication::focusWidget();
        QVERIFY(editor != nullptr && editor != Data());
        QTest::keyClick(editor, '0');
        QTest::keyClick(editor, Qt::Key_Return);
        // Qt may commit the editor's text after the key press has returned, so the comparison is
        // repeated while events are processed.
        QTRY_COMPARE(Cell(Data(), 0, 0), QStringLiteral("10"));
        QVERIFY(FWindow->Flow().Characteristic.DataChanged());

        // The focus may still be with the closed editor or elsewhere, and Insert and Delete are
        // handled by the grid.
        Data()->setFocus();
        Data()->setCurrentIndex(Data()->model()->index(0, 0));
        // Insert puts an empty row at the current one and moves the rest down, so the 10 goes from
        // row 0 to row 1. The current cell is then on the empty row, and Delete takes away just
        // that one.
        QTest::keyClick(Data(), Qt::Key_Insert);
        QCOMPARE(Data()->model()->rowCount(), 10);
        QCOMPARE(Cell(Data(), 0, 0), QString());
        QCOMPARE(Cell(Data(), 1, 0), QStringLiteral("10"));
        QTest::keyClick(Data(), Qt::Key_Delete);
        QCOMPARE(Data()->model()->rowCount(), 9);
        QCOMPARE(Cell(Data(), 0, 0), QStringLiteral("10"));

        // Down arrow appends a row on the last row only.
        Data()->setCurrentIndex(Data()->model()->index(7, 1));
        QTest::keyClick(Data(), Qt::Key_Down);
        QCOMPARE(Data()->model()->rowCount(), 9);
        QTest::keyClick(Data(), Qt::Key_Down);
        QCOMPARE(Data()->model()->rowCount(), 10);
        QCOMPARE(Data()->currentIndex().row(), 9);
    }

    // Changing the unit relabels the column, the range edit and the chart axis but leaves the
    // number alone: a typed 25 stays 25 and now means °F.
    void temperatureUnits() {
        SelectForm(1);
        Edit(Data(), 0, 0, QStringLiteral("25"));
        Child<TRadioGroup>(FWindow.get(), "RadioGroupTemperatureUnits")->Item(1)->click();
        QCOMPARE(Data()->model()->headerData(0, Qt::Horizontal).toString(),
                 QStringLiteral("Temp, \u00B0F"));
        QCOMPARE(Cell(Data(), 0, 0), QStringLiteral("25"));
        QCOMPARE(Child<QLabel>(FWindow.get(), "LabelChartTempMin")->text(),
                 QStringLiteral("&Min temp, \u00B0F"));
        QCOMPARE(Chart()->TemperatureAxis()->titleText(), QStringLiteral("Temperature, \u00B0F"));
    }

  private:
    // This accessor and the two below search the window on every call instead of keeping a
    // pointer. csvRoundTrip replaces the window in the middle of a test, and a stored pointer
    // would then refer to a destroyed widget.
    TStringGridView* Coefficients() const {
        return Child<TStringGridView>(FWindow.get(), "CoefficientsGrid");
    }
    TStringGridView* Data() const { return Child<TStringGridView>(FWindow.get(), "DataGrid"); }
    TResistanceChartView* Chart() const {
        return Child<TResistanceChartView>(FWindow.get(), "ResistanceChart");
    }
    /// Types the first rows of the coefficient grid and presses Next, which shows `error`
    /// ("" when the wizard goes on) and selects row `selectedRow`'s value (-1: none).
    void TypeInputsAndPressNext(const QStringList& inputs, const QString& error, int selectedRow) {
        // Rows beyond the given inputs keep what they show, which lets a sensor case rely on the
        // start values of its remaining cells.
        for (int row = 0; row < inputs.size(); ++row) Edit(Coefficients(), row, 1, inputs[row]);
        FWindow->Wizard()->NextButton()->click();
        // A failure here returns only from this helper, so callers that go on afterwards must ask
        // QTest::currentTestFailed themselves.
        QCOMPARE(FUi->ErrorTexts(), error.isEmpty() ? QStringList() : QStringList{error});
        QCOMPARE(FWindow->Wizard()->CurrentIndex(), error.isEmpty() ? 1 : 0);
        if (selectedRow >= 0) {
            QCOMPARE(Coefficients()->currentIndex(),
                     Coefficients()->model()->index(selectedRow, 1));
            QVERIFY(Coefficients()->hasFocus());
        }
    }
    void SelectForm(int index) {
        // Clicks the button as a user would, so the handlers of the window run. The indexes used
        // in the tests are 0 analytical, 1 measured table, 2 beta, 3 three points, 4 RTD, 5 KTY
        // and 6 R-T table.
        Child<TRadioGroup>(FWindow.get(), "RadioGroupFunctionForm")->Item(index)->click();
    }
    static QString FSettingsFolderOfLastLoad() { return WorkingPath(); }
};

// Supplies main with the application object that widgets need. The moc file is included below
// because the class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(TestCharacteristicPage)
#include "tst_characteristicpage.moc"
