// Breakpoint and indexed tables in the window: the shape's choice beside the step and the
// field that becomes the entries or the index shift, the size chosen for a target error
// behind the progress window and its Cancel, the shaped table in the results grid, the
// chart and the generated texts, and the shape kept by project files.

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <cmath>
#include <cstdint>
#include <optional>
#include <vector>

#include "AccuracyTab.h"
#include "AppTestSupport.h"
#include "CodeEditor.h"
#include "MainForm.h"
#include "ProgressBarForm.h"
#include "ProjectActions.h"
#include "ResultsChartView.h"
#include "ResultsGridView.h"
#include "ScriptAdvMemo.h"
#include "Wizard.h"
#include "WizardWalk.h"
#include "WorkingPath.h"
#include "codegen/TableFormat.h"
#include "flow/Flow.h"
#include "project/ProjectFile.h"

using namespace quenlox::app;
using namespace quenlox::app::test;

namespace {

constexpr int kUniform = 0;
constexpr int kBreakpoints = 1;
constexpr int kIndexed = 2;

/// The start formula's circuit at 10 bits: codes fall as the temperature rises.
constexpr int k10BitItem = 4;

}  // namespace

class TestTableShapes : public TWindowFixture {
    Q_OBJECT
  private slots:
    void init() {
        StartWindow();
        FWindow->Flow().SetTemplateFolder(QUENLOX_TEMPLATE_DIR);
        SetWorkingPath(FOut.path() + u'/');
    }
    void cleanup() { CloseWindow(); }

    void theStepFieldTakesTheShapesSize_data() {
        QTest::addColumn<int>("shape");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("stored");
        QTest::addColumn<QString>("refused");
        QTest::addColumn<QString>("message");
        QTest::newRow("breakpoints") << kBreakpoints << "Entrie&s:"
                                     << "32"
                                     << "20" << 20 << "1"
                                     << "The number of entries must be between 2 and 65535, not 1";
        QTest::newRow("breakpoints, not a whole number")
            << kBreakpoints << "Entrie&s:"
            << "32"
            << "65535" << 65535 << ".5"
            << "The number of entries must be between 2 and 65535, not .5";
        QTest::newRow("indexed") << kIndexed << "Index &shift:"
                                 << "4"
                                 << "0" << 0 << "9"
                                 << "The index shift must be between 0 and 8, not 9";
    }
    /// The field shows the shape's size, stores what is typed, and refuses (red, the
    /// status line, Next) what the shape cannot take; Uniform brings the step back as it was.
    void theStepFieldTakesTheShapesSize() {
        QFETCH(int, shape);
        QFETCH(QString, label);
        QFETCH(QString, shown);
        QFETCH(QString, typed);
        QFETCH(int, stored);
        QFETCH(QString, refused);
        QFETCH(QString, message);
        QVERIFY(WalkToFormulaPage(*FWindow, *FUi, TCharacteristic::Analytical));
        const quenlox::TQuenloxFlow& flow = FWindow->Flow();
        QCOMPARE(Shape()->count(), 3);
        QCOMPARE(Shape()->itemText(kUniform), QStringLiteral("Uniform"));
        QCOMPARE(StepLabel()->text(), QStringLiteral("&Step:"));
        Shape()->setCurrentIndex(shape);
        QCOMPARE(static_cast<int>(flow.Shape()), shape);
        QCOMPARE(StepLabel()->text(), label);
        QCOMPARE(Step()->text(), shown);
        QCOMPARE(Choose()->text(),
                 QString::fromUtf8(shape == kBreakpoints ? "Ch&oose entries" : "Ch&oose shift"));

        Type(Step(), typed);
        QCOMPARE(flow.ShapeSize(), stored);
        QVERIFY(!Step()->property("invalid").toBool());
        // Other units convert the step behind the field, not the size in it.
        Combo("ComboBoxResultTemperatureUnits")->setCurrentIndex(1);
        QCOMPARE(Step()->text(), typed);
        QCOMPARE(static_cast<double>(flow.Configuration.TemperatureSteps), 9.0);
        Combo("ComboBoxResultTemperatureUnits")->setCurrentIndex(0);
        Type(Step(), refused);
        QCOMPARE(flow.ShapeSize(), stored);
        QVERIFY(Step()->property("invalid").toBool());
        QCOMPARE(Child<QLabel>(FWindow.get(), "LabelSweepStatus")->text(), message + u'.');
        FWindow->Wizard()->Next();
        QCOMPARE(FWindow->Wizard()->CurrentIndex(), 1);
        QCOMPARE(FUi->ErrorTexts(), QStringList{message + u'.'});

        // The step was never touched; the size stays for the next time the shape is chosen.
        Shape()->setCurrentIndex(kUniform);
        QCOMPARE(StepLabel()->text(), QStringLiteral("&Step:"));
        QCOMPARE(Step()->text(), QStringLiteral("5"));
        QVERIFY(!Step()->property("invalid").toBool());
        QCOMPARE(static_cast<double>(flow.Configuration.TemperatureSteps), 5.0);
        QCOMPARE(Choose()->text(), QStringLiteral("Ch&oose step"));
        Shape()->setCurrentIndex(shape);
        QCOMPARE(Step()->text(), QString::number(stored));
    }

    void theTargetChoosesTheEntriesOrTheShift_data() {
        QTest::addColumn<int>("shape");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("chosenFormat");
        QTest::newRow("breakpoints") << kBreakpoints << "0.2"
                                     << "%1 entries: largest error ";
        QTest::newRow("indexed") << kIndexed << "0.5"
                                 << "Index shift %1: largest error ";
    }
    /// The target error chooses the size behind the progress window; the field and the
    /// flow hold it and the line below the button says what it reaches.
    void theTargetChoosesTheEntriesOrTheShift() {
        QFETCH(int, shape);
        QFETCH(QString, target);
        QFETCH(QString, chosenFormat);
        QVERIFY(WalkToShapeAt10Bits(shape));
        Child<QLineEdit>(FWindow.get(), "EditTargetError")->setText(target);
        TProgressObserver observer;
        Choose()->click();
        QVERIFY2(FUi->boxes.isEmpty(), qPrintable(FUi->ErrorTexts().join(u'\n')));
        QCOMPARE(observer.events.size(), 2);
        const quenlox::TQuenloxFlow& flow = FWindow->Flow();
        QVERIFY(flow.ShapedTable().has_value());
        const long double reached = flow.ShapedTable()->MaxError;
        QVERIFY(reached <= target.toDouble());
        const int size = flow.ShapeSize();
        QCOMPARE(Step()->text(), QString::number(size));
        QVERIFY(!Step()->property("invalid").toBool());
        const QString chosen = Child<QLabel>(FWindow.get(), "LabelChosenStep")->text();
        QVERIFY2(chosen.startsWith(chosenFormat.arg(size)), qPrintable(chosen));
        if (shape == kBreakpoints) {
            QCOMPARE(flow.ShapedTable()->Table.Breakpoints.Codes.size(),
                     static_cast<std::size_t>(size));
            // One entry fewer misses the target: the choice is the fewest, not any.
            Type(Step(), QString::number(size - 1));
            QVERIFY(FWindow->Flow().ChooseTableShape()->MaxError > target.toDouble());
        } else {
            QCOMPARE(flow.ShapedTable()->Table.Indexed.Shift, size);
            QVERIFY(size < 8);
            Type(Step(), QString::number(size + 1));
            QVERIFY(FWindow->Flow().ChooseTableShape()->MaxError > target.toDouble());
        }
    }

    void cancelKeepsTheEarlierTable_data() {
        QTest::addColumn<bool>("atNext");
        QTest::newRow("the target's choice") << false;
        QTest::newRow("Next's choice, after its sweep") << true;
    }
    /// Cancel stops the choice: the size, the table, the texts and page 3 stay as they were,
    /// without a box; the target's line says the choice was cancelled.
    void cancelKeepsTheEarlierTable() {
        QFETCH(bool, atNext);
        QVERIFY(WalkToFormulaPage(*FWindow, *FUi, TCharacteristic::Analytical));
        Shape()->setCurrentIndex(kBreakpoints);
        Type(Step(), QStringLiteral("16"));
        FWindow->Wizard()->Next();
        QCOMPARE(FWindow->Wizard()->CurrentIndex(), 2);
        const quenlox::TQuenloxFlow& flow = FWindow->Flow();
        const std::vector<std::int32_t> codes = flow.ShapedTable()->Table.Breakpoints.Codes;
        const std::string header = flow.CHeaderText();
        auto* shownHeader = Child<QPlainTextEdit>(FWindow.get(), "CHeaderLangAdvMemo");
        const QString shown = shownHeader->toPlainText();
        FWindow->Wizard()->Back();
        // Some milliseconds an evaluation: the sweep's 21 rows are soon done, the choice's
        // thousands are not.
        Child<TScriptAdvMemo>(FWindow.get(), "ScriptAdvMemo")
            ->setPlainText(QStringLiteral("X = 0\nFOR I = 1 TO 100000\n  X = Sqrt(X + I)\n"
                                          "NEXT I\nNADC = NADCMax * Rt / (Rt + 5000)\n"));
        Type(Step(), QStringLiteral("20"));
        Child<QLineEdit>(FWindow.get(), "EditTargetError")->setText(QStringLiteral("0.01"));
        FUi->ClearRecords();
        // Next's bar gives its sweep the first tenth of the work's 80 %: its last rows reach
        // 7, and the choice follows them at once.
        const int choiceFrom = atNext ? 7 : 0;
        int cancelledAt = -1;
        QElapsedTimer reached;
        QTimer poll;
        connect(&poll, &QTimer::timeout, this, [&] {
            for (QWidget* top : QApplication::topLevelWidgets()) {
                auto* progress = qobject_cast<TProgressBarForm*>(top);
                if (progress == nullptr || !progress->isVisible() || cancelledAt >= 0 ||
                    progress->Position() < choiceFrom)
                    continue;
                if (!reached.isValid())
                    reached.start();
                if (reached.elapsed() < 300)
                    continue;
                cancelledAt = progress->Position();
                progress->findChild<QPushButton*>("ProgressCancelButton")->click();
            }
        });
        poll.start(10);
        if (atNext)
            FWindow->Wizard()->Next();
        else
            Choose()->click();
        poll.stop();
        QVERIFY(cancelledAt >= choiceFrom);
        QVERIFY(cancelledAt < 100);
        QCOMPARE(FWindow->Wizard()->CurrentIndex(), 1);
        QCOMPARE(FUi->boxes.size(), 0);
        if (!atNext)
            QCOMPARE(Child<QLabel>(FWindow.get(), "LabelChosenStep")->text(),
                     QStringLiteral("The sweep was cancelled"));
        QCOMPARE(flow.Entries(), 20);
        QCOMPARE(Step()->text(), QStringLiteral("20"));
        QCOMPARE(flow.ShapedTable()->Table.Breakpoints.Codes, codes);
        QCOMPARE(flow.Results().RowCount(), 16);
        QCOMPARE(flow.CHeaderText(), header);
        QCOMPARE(shownHeader->toPlainText(), shown);
    }

    void gridChartAndTextsShowTheShapedTable_data() {
        QTest::addColumn<int>("shape");
        QTest::addColumn<QString>("size");
        QTest::newRow("breakpoints") << kBreakpoints << "16";
        QTest::newRow("indexed") << kIndexed << "5";
    }
    /// Page 3 shows the pairs of a breakpoint table or the knots of an indexed one in the
    /// grid and the lookup through them in the chart.
    void gridChartAndTextsShowTheShapedTable() {
        QFETCH(int, shape);
        QFETCH(QString, size);
        QVERIFY(WalkToShapeAt10Bits(shape));
        Type(Step(), size);
        FWindow->Wizard()->Next();
        QVERIFY2(FUi->boxes.isEmpty(), qPrintable(FUi->ErrorTexts().join(u'\n')));
        QCOMPARE(FWindow->Wizard()->CurrentIndex(), 2);

        const quenlox::TShapedTable& table = FWindow->Flow().ShapedTable()->Table;
        std::vector<std::int32_t> codes;
        const quenlox::TStoredTemperatures& temperatures =
            shape == kBreakpoints ? table.Breakpoints.Temperatures : table.Indexed.Temperatures;
        for (std::size_t i = 0; i < temperatures.Size(); ++i)
            codes.push_back(shape == kBreakpoints ? table.Breakpoints.Codes[i]
                                                  : table.Indexed.KnotCode(i));
        if (shape == kBreakpoints) {
            QCOMPARE(codes.size(), static_cast<std::size_t>(16));
        } else {
            // Knots every 32 codes, from below the lowest code in range to above the highest.
            QVERIFY(codes.size() > 2);
            for (std::int32_t code : codes) QCOMPARE(code % 32, 0);
        }

        auto* grid = Child<TResultsGridView>(FWindow.get(), "ResultsGrid");
        QAbstractItemModel* model = grid->model();
        QCOMPARE(model->rowCount(), static_cast<int>(codes.size()));
        auto* chart = FWindow->findChild<TResultsChartView*>();
        QVERIFY(chart != nullptr);
        QCOMPARE(chart->PointCount(), static_cast<qsizetype>(codes.size()));
        for (int row = 0; row < model->rowCount(); ++row) {
            const auto i = static_cast<std::size_t>(row);
            QCOMPARE(
                model->index(row, 1).data().toString(),
                QString::fromStdString(quenlox::FormatTableValue(
                    FWindow->Flow().Configuration.ElementType, static_cast<double>(codes[i]))));
            QVERIFY(std::abs(model->index(row, 0).data().toString().toDouble() -
                             temperatures.DegreesAt(i)) < 1e-5);
            QCOMPARE(chart->Series()->at(row).y(), static_cast<double>(codes[i]));
            QVERIFY(std::abs(chart->Series()->at(row).x() - temperatures.DegreesAt(i)) < 1e-5);
            if (row > 0)
                QVERIFY(codes[i] > codes[i - 1]);
        }
    }

    void theTextsAreTheShapes_data() {
        QTest::addColumn<int>("shape");
        QTest::addColumn<QString>("define");
        QTest::newRow("breakpoints") << kBreakpoints << "QUENLOX_SHAPE_BREAKPOINTS";
        QTest::newRow("indexed") << kIndexed << "QUENLOX_SHAPE_INDEXED";
    }
    /// The generate page shows the texts of the shape's own templates, its table in them.
    void theTextsAreTheShapes() {
        QFETCH(int, shape);
        QFETCH(QString, define);
        QVERIFY(WalkToShapeAt10Bits(shape));
        FWindow->Wizard()->Next();
        QVERIFY2(FUi->boxes.isEmpty(), qPrintable(FUi->ErrorTexts().join(u'\n')));
        QCOMPARE(FWindow->Wizard()->CurrentIndex(), 2);
        const quenlox::TQuenloxFlow& flow = FWindow->Flow();
        const QString header = ShownText("CHeaderLangAdvMemo");
        QCOMPARE(header, GeneratedTextForEditor(flow.CHeaderText()));
        QVERIFY2(
            QRegularExpression(QStringLiteral("#define ResistanceLookupTable_SHAPE +") + define)
                .match(header)
                .hasMatch(),
            qPrintable(header));
        // The source holds the table's codes or its knots' temperatures, as the results grid.
        const QString source = ShownText("CLangAdvMemo");
        QCOMPARE(source, GeneratedTextForEditor(flow.CSourceText()));
        const quenlox::TShapedTable& table = flow.ShapedTable()->Table;
        QStringList values;
        if (shape == kBreakpoints)
            for (std::int32_t code : table.Breakpoints.Codes) values.append(QString::number(code));
        else
            for (std::int16_t centi : table.Indexed.Temperatures.Hundredths)
                values.append(QString::number(centi));
        const QString array = source.section(u'{', 1, 1).section(u'}', 0, 0);
        QCOMPARE(array.simplified().remove(u' ').split(u','), values);
    }

    void theAccuracyTabReportsTheShapedTable_data() {
        QTest::addColumn<int>("shape");
        QTest::addColumn<QString>("size");
        QTest::addColumn<QString>("name");
        QTest::newRow("breakpoints") << kBreakpoints << "16"
                                     << "breakpoints";
        QTest::newRow("indexed") << kIndexed << "5"
                                 << "indexed";
    }
    /// The tab reports the breakpoint or indexed table, not the sweep behind it: its
    /// entries, its largest error as the choice found it, its shape and its bytes.
    void theAccuracyTabReportsTheShapedTable() {
        QFETCH(int, shape);
        QFETCH(QString, size);
        QFETCH(QString, name);
        QVERIFY(WalkToShapeAt10Bits(shape));
        Type(Step(), size);
        auto* tab = Child<TAccuracyTab>(FWindow.get(), "TabSheetAccuracy");
        QSignalSpy shown(tab, &TAccuracyTab::ReportShown);
        FWindow->Wizard()->Next();
        QCOMPARE(FWindow->Wizard()->CurrentIndex(), 2);
        Child<QTabWidget>(FWindow.get(), "PageControlSequence")->setCurrentIndex(1);
        QTRY_COMPARE(shown.count(), 1);

        const quenlox::TShapedResult& chosen = *FWindow->Flow().ShapedTable();
        const quenlox::TShapedTable& table = chosen.Table;
        const std::size_t entries = shape == kBreakpoints ? table.Breakpoints.Codes.size()
                                                          : table.Indexed.Temperatures.Size();
        // Codes of a 10-bit ADC are uint16_t; the temperatures are hundredths.
        const std::size_t bytes = shape == kBreakpoints ? entries * 4 : entries * 2;
        const QStringList lines = tab->Summary()->text().split(u'\n');
        QVERIFY2(lines.value(0).startsWith(
                     QStringLiteral("Largest error: %1 \u00B0C at ")
                         .arg(QString::number(static_cast<double>(chosen.MaxError), 'g', 4))),
                 qPrintable(lines.join(u'|')));
        QVERIFY2(lines.value(1).endsWith(QStringLiteral(", %1 rows").arg(entries)),
                 qPrintable(lines.value(1)));
        QCOMPARE(lines.last(), QStringLiteral("Shape: %1, table of %2 bytes").arg(name).arg(bytes));
        QCOMPARE(tab->Warnings()->text(), QString());
    }

    /// The shape and its size are saved, reopened (also from Recent projects) and shown on
    /// page 2; choosing them marks the project changed, choosing back what was saved does not.
    void shapeAndSizeSurviveTheProject() {
        QVERIFY(WalkToFormulaPage(*FWindow, *FUi, TCharacteristic::Analytical));
        Shape()->setCurrentIndex(kBreakpoints);
        Type(Step(), QStringLiteral("20"));
        const QString path = FOut.filePath(QStringLiteral("shaped.quenlox"));
        FUi->saveAnswers.append(path);
        QVERIFY(FWindow->ProjectActions()->SaveProjectAs());
        const quenlox::TProject saved = quenlox::LoadProjectFile(path.toStdString());
        QCOMPARE(saved.Code.Shape, quenlox::TTableShape::tsBreakpoints);
        QCOMPARE(saved.Code.Entries, std::optional<int>(20));
        QVERIFY(!FWindow->ProjectActions()->Modified());

        Shape()->setCurrentIndex(kIndexed);
        QVERIFY(FWindow->ProjectActions()->Modified());
        Shape()->setCurrentIndex(kBreakpoints);
        QVERIFY(!FWindow->ProjectActions()->Modified());
        Shape()->setCurrentIndex(kIndexed);
        Type(Step(), QStringLiteral("6"));

        FUi->unsavedAnswers = {TUnsavedChoice::Discard};
        auto* recent = Child<QMenu>(FWindow.get(), "RecentProjectsMenu");
        emit qobject_cast<QMenu*>(recent->parent())->aboutToShow();
        QCOMPARE(recent->actions().value(0)->text(), QFileInfo(path).absoluteFilePath());
        recent->actions().value(0)->trigger();
        QCOMPARE(FWindow->Wizard()->CurrentIndex(), 0);
        FWindow->Wizard()->Next();
        QCOMPARE(Shape()->currentIndex(), kBreakpoints);
        QCOMPARE(StepLabel()->text(), QStringLiteral("Entrie&s:"));
        QCOMPARE(Step()->text(), QStringLiteral("20"));
        QVERIFY(!FWindow->ProjectActions()->Modified());
    }

    /// A project's target error chooses the size as it opens: page 2 shows that size and
    /// the target, unchanged, and saving keeps the target rather than the size.
    void aProjectsTargetChoosesTheSize() {
        const QString path = FOut.filePath(QStringLiteral("target.quenlox"));
        WriteFile(path,
                  "format = 1\n[characteristic]\nform = \"analytical\"\ncoefficients = "
                  "[1.129148e-3, 2.34125e-4, 8.76741e-8]\n[adc]\nbits = 10\n[sweep]\nmin = "
                  "-40\nmax = 125\nmax_error = 0.1\n[code]\nshape = \"breakpoints\"\nout = "
                  "\"shaped/Table\"\n");
        QVERIFY2(FWindow->ProjectActions()->OpenProject(path),
                 qPrintable(FUi->ErrorTexts().join(u'\n')));
        const int entries = FWindow->Flow().Entries();
        QVERIFY(entries > 2);
        QVERIFY(FWindow->Flow().ShapedTable()->MaxError <= 0.1);
        FWindow->Wizard()->Next();
        QCOMPARE(Step()->text(), QString::number(entries));
        QCOMPARE(Child<QLineEdit>(FWindow.get(), "EditTargetError")->text(), QStringLiteral("0.1"));
        QVERIFY(!FWindow->ProjectActions()->Modified());
        QVERIFY(FWindow->ProjectActions()->SaveProject());
        const quenlox::TProject saved = quenlox::LoadProjectFile(path.toStdString());
        QCOMPARE(saved.Code.Entries, std::optional<int>());
        QVERIFY(saved.Sweep.MaxError.has_value());
    }

    /// A project with a shape and no size shows the default size without marking itself
    /// changed; the size it is given is then written.
    void aShapeWithoutItsSizeIsNotChangedByShowingIt() {
        const QString path = FOut.filePath(QStringLiteral("indexed.quenlox"));
        WriteFile(path,
                  "format = 1\n[characteristic]\nform = \"analytical\"\ncoefficients = "
                  "[1.129148e-3, 2.34125e-4, 8.76741e-8]\n[adc]\nbits = 12\n[code]\nshape = "
                  "\"indexed\"\nout = \"shaped/Table\"\n");
        QVERIFY(FWindow->ProjectActions()->OpenProject(path));
        FWindow->Wizard()->Next();
        QCOMPARE(Shape()->currentIndex(), kIndexed);
        QCOMPARE(Step()->text(), QStringLiteral("4"));
        QVERIFY(!FWindow->ProjectActions()->Modified());
        Type(Step(), QStringLiteral("3"));
        QVERIFY(FWindow->ProjectActions()->Modified());
        QVERIFY(FWindow->ProjectActions()->SaveProject());
        QCOMPARE(quenlox::LoadProjectFile(path.toStdString()).Code.IndexShift,
                 std::optional<int>(3));
    }

  private:
    /// The text of a generated code editor of page 3, its tab shown.
    QString ShownText(const char* editor) const {
        auto* text = Child<QPlainTextEdit>(FWindow.get(), editor);
        Child<QTabWidget>(FWindow.get(), "PageControlSequence")->setCurrentWidget(text);
        return text->toPlainText();
    }
    /// Page 2 at 10 bits with the shape chosen.
    bool WalkToShapeAt10Bits(int shape) {
        if (!WalkToFormulaPage(*FWindow, *FUi, TCharacteristic::Analytical))
            return false;
        Combo("ComboBoxADCResolution")->setCurrentIndex(k10BitItem);
        Shape()->setCurrentIndex(shape);
        return true;
    }
    QComboBox* Combo(const char* name) const { return Child<QComboBox>(FWindow.get(), name); }
    QComboBox* Shape() const { return Combo("ComboBoxTableShape"); }
    QLineEdit* Step() const { return Child<QLineEdit>(FWindow.get(), "EditTempStep"); }
    QPushButton* Choose() const { return Child<QPushButton>(FWindow.get(), "ButtonChooseStep"); }
    /// The label whose access key reaches the step field.
    QLabel* StepLabel() const {
        for (auto* label : FWindow->findChildren<QLabel*>())
            if (label->buddy() == Step())
                return label;
        return nullptr;
    }
    static void Type(QLineEdit* edit, const QString& text) {
        edit->selectAll();
        QTest::keyClicks(edit, text);
        QCOMPARE(edit->text(), text);
    }

    QTemporaryDir FOut;
};

QTEST_MAIN(TestTableShapes)
#include "tst_table_shapes.moc"
