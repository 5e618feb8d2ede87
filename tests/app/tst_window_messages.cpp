// What the formula says through the real window: a run-time error names the row it ran
// for and is marked in the editor, by Check Range as by Next and word for word as the
// command line prints it; the messages of a sweep come in one list once the work is over.

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include "AppTestSupport.h"
#include "MainForm.h"
#include "ProgressBarForm.h"
#include "ScriptAdvMemo.h"
#include "WizardWalk.h"
#include "flow/Flow.h"

using namespace quenlox::app;
using namespace quenlox::app::test;

namespace {

/// Divides by zero at the row of 25 °C, on line 2.
const QString kFormulaFailingAt25 = QStringLiteral("K = Rt\nNadc = K / (Tk - 25)");

bool ProgressWindowShown() {
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (qobject_cast<TProgressBarForm*>(widget) != nullptr && widget->isVisible())
            return true;
    return false;
}

}  // namespace

class TestWindowMessages : public TWindowFixture {
    Q_OBJECT
  private slots:
    void init() {
        StartWindow();
        FWindow->Flow().SetTemplateFolder(QUENLOX_TEMPLATE_DIR);
        QVERIFY(WalkToFormulaPage(*FWindow, *FUi, TCharacteristic::Analytical));
    }
    void cleanup() { CloseWindow(); }

    void runTimeErrorNamesItsRowAndIsMarked_data() {
        QTest::addColumn<bool>("next");
        QTest::newRow("Check Range runs every row") << false;
        QTest::newRow("Next") << true;
    }
    void runTimeErrorNamesItsRowAndIsMarked() {
        QFETCH(bool, next);
        Editor()->setPlainText(kFormulaFailingAt25);
        if (next)
            FWindow->Wizard()->Next();
        else
            FWindow->Actions().Action(QStringLiteral("CheckRange"))->trigger();
        QCOMPARE(FUi->ErrorTexts(), QStringList{Expected()});
        QCOMPARE(FWindow->Wizard()->CurrentIndex(), 1);
        QCOMPARE(Editor()->MarkedErrorLine(), 2);
        QCOMPARE(Editor()->textCursor().blockNumber(), 1);
        QCOMPARE(Editor()->textCursor().positionInBlock(), 9);
        // The ends of the range are fine: their labels stay.
        QVERIFY(Child<QLabel>(FWindow.get(), "LblNadcMin")->text().contains(u'='));
        // Typing goes on without the mark.
        QTest::keyClicks(Editor(), QStringLiteral(" "));
        QCOMPARE(Editor()->MarkedErrorLine(), 0);
    }

    void theCommandLinePrintsTheSameError() {
        const QString cli = QCoreApplication::applicationDirPath() + QStringLiteral("/quenlox-cli");
        if (!QFile::exists(cli))
            QSKIP("quenlox-cli is not built beside the tests");
        QTemporaryDir folder;
        const QString formula = folder.filePath(QStringLiteral("fails.f"));
        WriteFile(formula, kFormulaFailingAt25.toUtf8());
        QProcess process;
        process.start(
            cli, {"table", "--coefficients", kNtc10kCoefficients.join(u','), "--formula", formula});
        QVERIFY(process.waitForFinished(60000));
        QCOMPARE(process.exitCode(), 1);
        // After the saturation warning, the window's error, placed in the formula's file.
        QCOMPARE(QString::fromUtf8(process.readAllStandardError()).trimmed().split(u'\n').last(),
                 formula + QStringLiteral(":2:10: Division by zero (at 25 \u00B0C, Rt = 9999.85)"));
    }

    void sweepMessagesComeInOneListAfterTheWork() {
        Editor()->setPlainText(QStringLiteral("ShowMessage(\"at \" & Tk)\nNadc = 10"));
        bool shownDuringTheWork = false;
        FUi->onBox = [&shownDuringTheWork] { shownDuringTheWork |= ProgressWindowShown(); };
        FWindow->Wizard()->Next();
        QCOMPARE(FWindow->Wizard()->CurrentIndex(), 2);
        QCOMPARE(FUi->boxes.size(), 1);
        QCOMPARE(FUi->boxes.first().kind, TShownBox::Kind::Information);
        // The range check's two ends, then the 21 rows of -20..80 in steps of 5.
        const QStringList lines = FUi->boxes.first().text.split(u'\n');
        QCOMPARE(lines.size(), 23);
        QCOMPARE(lines.at(2), QStringLiteral("at -20"));
        QCOMPARE(lines.last(), QStringLiteral("at 80"));
        QVERIFY(!shownDuringTheWork);
    }

    void reservedVariablesSayTkIsInCelsius() {
        bool found = false;
        for (QLabel* label : FWindow->findChildren<QLabel*>())
            if (label->text().startsWith(QStringLiteral("Tk ")))
                found = label->text().contains(QStringLiteral("\u00B0C"));
        QVERIFY(found);
    }

  private:
    TScriptAdvMemo* Editor() const { return Child<TScriptAdvMemo>(FWindow.get(), "ScriptAdvMemo"); }
    /// The error at the row of 25 °C, where the 10 kOhm NTC has about its 10 kOhm.
    static QString Expected() {
        return QStringLiteral("Division by zero at 2:10 (at 25 \u00B0C, Rt = 9999.85)");
    }
};

QTEST_MAIN(TestWindowMessages)
#include "tst_window_messages.moc"
