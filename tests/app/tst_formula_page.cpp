// The formula page driven through the real window: page entry, the range labels and the
// warning, Check Syntax, ShowMessage, presets, the sweep behind the progress window, a
// missing template, and Back from page 3.

#include <QAbstractItemView>
#include <QComboBox>
#include <QCompleter>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QToolTip>
#include <cmath>
#include <memory>

#include "AppTestSupport.h"
#include "FormulaPage.h"
#include "ScriptAdvMemo.h"
#include "WizardWalk.h"
#include "WorkingPath.h"
#include "flow/Flow.h"

using namespace quenlox::app;
using namespace quenlox::app::test;

namespace {

const QString kRangeWarning = QStringLiteral(
    "Warning! Possible lost of accuracy. Possible ADC saturation. Check your formula.");
const QString kNoWarning = QString(27, u' ');

bool IsRed(const QLabel* label) {
    return label->palette().color(QPalette::WindowText) == QColor(255, 0, 0);
}

}  // namespace

class TestFormulaPage : public TWindowFixture {
    Q_OBJECT
  private slots:
    void init() {
        StartWindow();
        FWindow->Flow().SetTemplateFolder(QUENLOX_TEMPLATE_DIR);
    }
    void cleanup() { CloseWindow(); }

    void entryShowsTheConfiguration() {
        QVERIFY(WalkToFormulaPage(*FWindow, *FUi, TCharacteristic::Analytical));
        QCOMPARE(Edit("EditTempMin")->text(), QStringLiteral("-20"));
        QCOMPARE(Edit("EditTempMax")->text(), QStringLiteral("80"));
        QCOMPARE(Edit("EditTempStep")->text(), QStringLiteral("5"));
        QCOMPARE(Combo("ComboBoxADCResolution")->currentText(), QStringLiteral("8 bit"));
        QCOMPARE(Combo("ComboBoxADCResolution")->count(), 11);
        QCOMPARE(Combo("ComboBoxADCType")->currentText(), QStringLiteral("unsigned"));
        QCOMPARE(Combo("ComboBoxResultTemperatureUnits")->currentText(), QStringLiteral("Celsius"));
        QCOMPARE(Label("lblADCMin")->text(), QStringLiteral("NADCMin: 0"));
        QCOMPARE(Label("lblADCMax")->text(), QStringLiteral("NADCMax: 255"));
        QCOMPARE(Editor()->Lines(),
                 QStringList({"R1 = 5000", "K = Rt/(Rt + R1)", "NADC = NADCMax * K", ""}));
        QCOMPARE(FWindow->Flow().Configuration.PartNumber, std::string("PART-NUM"));
        QVERIFY(FUi->boxes.isEmpty());
    }

    void fahrenheitInputSelectsFahrenheitResults() {
        Child<TRadioGroup>(FWindow.get(), "RadioGroupTemperatureUnits")->Item(1)->click();
        QVERIFY(WalkToFormulaPage(*FWindow, *FUi, TCharacteristic::Analytical));
        QCOMPARE(Combo("ComboBoxResultTemperatureUnits")->currentText(),
                 QStringLiteral("Fahrengeit"));
    }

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
        Combo("ComboBoxADCType")->setCurrentIndex(type);
        QCOMPARE(Label("lblADCMin")->text(), adcMin);
        QCOMPARE(Label("lblADCMax")->text(), adcMax);
        QVERIFY(Label("LblNadcMin")->text().startsWith(QStringLiteral("Nadc Min = ")));
        QCOMPARE(FWindow->Flow().Configuration.ADCResolution, resolution);
        QVERIFY(FUi->ErrorTexts().isEmpty());
    }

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
        Child<QPushButton>(FWindow.get(), "BitBtn2")->click();
        QVERIFY(FUi->ErrorTexts().isEmpty());
        QTEST(Label("LblNadcMin")->text(), "nadcMin");
        QTEST(Label("LblNadcMax")->text(), "nadcMax");
        QTEST(IsRed(Label("LblNadcMin")), "minRed");
        QTEST(IsRed(Label("LblNadcMax")), "maxRed");
        QTEST(Label("LabelRangeWarning")->text(), "warning");
        QTEST(static_cast<int>(FWindow->Flow().Configuration.ElementType), "elementType");
    }

    void checkRangeErrors_data() {
        QTest::addColumn<QString>("formula");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("nadcMax");
        QTest::newRow("no element type holds the codes") << "NADC = 100000000000 * Tk"
                                                         << "We can not represent all values range."
                                                         << "Nadc Max = 8000000000000";
        QTest::newRow("formula error keeps the labels")
            << "NADC = " << QString() << "Nadc Max = 180";
    }
    void checkRangeErrors() {
        QFETCH(QString, formula);
        QFETCH(QString, error);
        QVERIFY(WalkToFormulaPage(*FWindow, *FUi, TCharacteristic::Analytical));
        Editor()->setPlainText(QStringLiteral("NADC = 100 + Tk"));
        Child<QPushButton>(FWindow.get(), "BitBtn2")->click();
        Editor()->setPlainText(formula);
        Child<QPushButton>(FWindow.get(), "BitBtn2")->click();
        QCOMPARE(FUi->ErrorTexts().size(), 1);
        if (!error.isEmpty())
            QCOMPARE(FUi->ErrorTexts().first(), error);
        QTEST(Label("LblNadcMax")->text(), "nadcMax");
        QCOMPARE(FWindow->Flow().Configuration.ElementType, quenlox::TCType::ctByte);
        FWindow->Wizard()->Next();
        QCOMPARE(FWindow->Wizard()->CurrentIndex(), 1);
    }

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
                                 << "Can't calculate formula, please check it correctness.";
    }
    void checkSyntax() {
        QFETCH(QString, formula);
        QFETCH(bool, sweptFirst);
        QFETCH(QString, information);
        QFETCH(QString, error);
        if (sweptFirst) {
            QVERIFY(WalkToGeneratePage(*FWindow, *FUi));
            FWindow->Wizard()->Back();
        } else {
            QVERIFY(WalkToFormulaPage(*FWindow, *FUi, TCharacteristic::Analytical));
        }
        if (!formula.isEmpty())
            Editor()->setPlainText(formula);
        FUi->ClearRecords();
        FWindow->Actions().Action(QStringLiteral("CheckSyntax"))->trigger();
        QCOMPARE(FUi->boxes.size(), 1);
        const TShownBox& box = FUi->boxes.first();
        QCOMPARE(box.kind,
                 information.isEmpty() ? TShownBox::Kind::Error : TShownBox::Kind::Information);
        QCOMPARE(box.text, information.isEmpty() ? error : information);
    }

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
        TProgressObserver observer;
        FWindow->Wizard()->Next();
        QCOMPARE(FWindow->Wizard()->CurrentIndex(), 2);
        QVERIFY2(FUi->ErrorTexts().isEmpty(), qPrintable(FUi->ErrorTexts().join(u'\n')));
        // The bar is at 0 after the first row and at 100 - round(100 / n) after the last.
        const int rows = FWindow->Flow().ResultTable().Count;
        QVERIFY(rows > 1);
        const int last = 100 - static_cast<int>(std::nearbyint(100.0 / rows));
        QCOMPARE(observer.events,
                 QStringList(
                     {"shown 'Calculating values please wait...' at 0 caption ''",
                      QStringLiteral("hidden 'Calculating values please wait...' at %1 caption ''")
                          .arg(last)}));
        QVERIFY(FWindow->findChildren<TProgressBarForm*>().isEmpty());
        QCOMPARE(FWindow->Flow().Results().RowCount(), rows);
        QCOMPARE(FWindow->Flow().Configuration.ElementType, quenlox::TCType::ctByte);
        QVERIFY(FWindow->Flow().CHeaderText().find("BYTE") != std::string::npos);
    }

    void missingTemplateKeepsTheWizardOnPage2() {
        QVERIFY(WalkToFormulaPage(*FWindow, *FUi, TCharacteristic::Analytical));
        QTemporaryDir empty;
        FWindow->Flow().SetTemplateFolder(empty.path().toStdString());
        TProgressObserver observer;
        FWindow->Wizard()->Next();
        QCOMPARE(FWindow->Wizard()->CurrentIndex(), 1);
        QCOMPARE(FUi->ErrorTexts().size(), 1);
        const QString path = empty.path() + QStringLiteral("/ctemplate.c");
        QVERIFY2(FUi->ErrorTexts().first().startsWith(
                     QStringLiteral("Cannot open file \"%1\". ").arg(path)),
                 qPrintable(FUi->ErrorTexts().first()));
        QCOMPARE(observer.events.size(), 2);
        QVERIFY(observer.events.at(1).startsWith(QStringLiteral("hidden")));
    }

    void badSweepEditShowsTheConversionError() {
        QVERIFY(WalkToFormulaPage(*FWindow, *FUi, TCharacteristic::Analytical));
        Edit("EditTempMin")->setText(QStringLiteral("-"));
        QCOMPARE(FUi->ErrorTexts(), QStringList({"'-' is not a valid floating point value."}));
        QCOMPARE(static_cast<double>(FWindow->Flow().Configuration.TempratureMin), -20.0);
    }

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
        FWindow->Flow().Configuration.TempratureMin = -12.5;
        FWindow->Flow().Configuration.ADCResolution = 4;
        Edit("EditTempMax")->setText(QStringLiteral("99"));  // typed before, overwritten
        FWindow->Flow().Configuration.TempratureMax = 60;
        FWindow->Wizard()->Back();
        QCOMPARE(FWindow->Wizard()->CurrentIndex(), 1);
        QCOMPARE(Edit("EditTempMin")->text(),
                 QStringLiteral("-12") + QLocale().decimalPoint() + u'5');
        QCOMPARE(Edit("EditTempMax")->text(), QStringLiteral("60"));
        QCOMPARE(Combo("ComboBoxADCResolution")->currentText(), QStringLiteral("10 bit"));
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
        QCOMPARE(saved.readAll(),
                 QByteArray("R1 = 5000\r\nK = Rt/(Rt + R1)\r\nNADC = NADCMax * K\r\n\r\n"));
        QCOMPARE(FUi->saveRequests.size(), 1);
        QCOMPARE(FUi->saveRequests.first().proposedFileName, QStringLiteral("formula"));
        QCOMPARE(FUi->saveRequests.first().defaultSuffix, QStringLiteral("f"));
        QCOMPARE(FUi->saveRequests.first().filter,
                 QStringLiteral("Formula files (*.f);;All files (*)"));
        QCOMPARE(WorkingPath(), folder.path() + u'/');

        FWindow->Actions().Action(QStringLiteral("NewPreset"))->trigger();
        QCOMPARE(Editor()->Lines(), QStringList());
        FUi->openAnswers.append(path);
        FWindow->Actions().Action(QStringLiteral("LoadPreset"))->trigger();
        QCOMPARE(FUi->openRequests.first().initialFolder, folder.path() + u'/');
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
        QCOMPARE(Editor()->Lines().size(), 4);
    }

    void toolbarAndEditor() {
        QCOMPARE(Child<QToolButton>(FWindow.get(), "ToolButtonCheckSyntax")->text(),
                 QStringLiteral("&Check Syntax"));
        QCOMPARE(Child<QToolButton>(FWindow.get(), "ToolButtonNewPreset")->toolTip(),
                 QStringLiteral("New formula"));
        QCOMPARE(Editor()->toolTip(), QStringLiteral("Formula window"));
        QCOMPARE(Editor()->tabStopDistance(), 4 * Editor()->fontMetrics().horizontalAdvance(u' '));
        QVERIFY(Editor()->GutterWidth() > 0);
        QCOMPARE(Editor()->Completer()->model()->rowCount(), 2);
        QCOMPARE(TScriptAdvMemo::ParameterHint(QStringLiteral("showmessage")),
                 QStringLiteral("ShowMessage(string Msg)"));
        const QStringList before = Editor()->Lines();
        Editor()->moveCursor(QTextCursor::End);
        QTest::keyClicks(Editor(), QStringLiteral("X = 1"));
        QCOMPARE(Editor()->Lines().last(), QStringLiteral("X = 1"));
        Editor()->undo();
        QCOMPARE(Editor()->Lines(), before);
    }

    void completionAndParameterHint() {
        QVERIFY(WalkToFormulaPage(*FWindow, *FUi, TCharacteristic::Analytical));
        TScriptAdvMemo* editor = Editor();
        editor->setFocus();
        editor->moveCursor(QTextCursor::End);
        QTest::keyClicks(editor, QStringLiteral("Show"));
        QTest::keyClick(editor, Qt::Key_Space, Qt::ControlModifier);
        QAbstractItemView* list = editor->Completer()->popup();
        QVERIFY(list->isVisible());
        QTest::keyClick(list, Qt::Key_Return);
        QCOMPARE(editor->Lines().last(), QStringLiteral("ShowMessage"));
        QTest::keyClicks(editor, QStringLiteral("("));
        QTRY_COMPARE(QToolTip::text(), QStringLiteral("ShowMessage(string Msg)"));
    }

  private:
    QLineEdit* Edit(const char* name) const { return Child<QLineEdit>(FWindow.get(), name); }
    QComboBox* Combo(const char* name) const { return Child<QComboBox>(FWindow.get(), name); }
    QLabel* Label(const char* name) const { return Child<QLabel>(FWindow.get(), name); }
    TScriptAdvMemo* Editor() const { return Child<TScriptAdvMemo>(FWindow.get(), "ScriptAdvMemo"); }
};

QTEST_MAIN(TestFormulaPage)
#include "tst_formula_page.moc"
