// The formula page's "Circuit" drop-down and parameter table, driven through the real
// window: picking each shipped circuit, the question before unsaved text is replaced, and
// values typed into the table reaching the range check.

#include <QAbstractItemView>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>

#include "AppTestSupport.h"
#include "MainForm.h"
#include "ProjectActions.h"
#include "ScriptAdvMemo.h"
#include "WizardWalk.h"
#include "flow/Flow.h"
#include "presets/CircuitPresets.h"
#include "project/ProjectFile.h"

using namespace quenlox::app;
using namespace quenlox::app::test;

namespace {

// Reads the preset from the folder beside the template folder, so the expected texts come from the
// shipped files and a change to a preset needs no edit here. QUENLOX_TEMPLATE_DIR has to be a
// string literal, because the path is joined to it at compile time.
quenlox::TCircuitPreset ShippedPreset(const QString& name) {
    const std::string folder = QUENLOX_TEMPLATE_DIR "/../presets";
    return quenlox::FindCircuitPreset(folder, name.toStdString());
}

// Converts the preset's lines to the type that Editor()->Lines() is compared with, so a mismatch
// is reported line by line.
QStringList PresetLines(const QString& name) {
    QStringList lines;
    for (const std::string& line : ShippedPreset(name).Lines) lines << QString::fromStdString(line);
    return lines;
}

}  // namespace

// Each test, and each data row, gets a fresh window already on the formula page, so no row sees
// text or parameter values left by another. The tests act through the drop-down, the editor, the
// table and the named actions, then compare what the widgets show with the state held by the
// window's Flow().
class TestCircuitPresets : public TWindowFixture {
    Q_OBJECT
  private slots:
    void init() {
        StartWindow();
        FWindow->Flow().SetTemplateFolder(QUENLOX_TEMPLATE_DIR);
        QVERIFY(WalkToFormulaPage(*FWindow, *FUi, TCharacteristic::Analytical));
    }
    void cleanup() { CloseWindow(); }

    // The parameter lists are in table row order, since the test compares them as whole lists. A
    // parameter added to, removed from or moved within a shipped preset has to be changed here
    // too.
    void pickingACircuitShowsItsFormulaAndParameters_data() {
        QTest::addColumn<QString>("preset");
        QTest::addColumn<QStringList>("parameters");
        QTest::newRow("pull-up divider") << "pullup-divider" << QStringList{"R_PULLUP", "V_REF"};
        QTest::newRow("pull-down divider")
            << "pulldown-divider" << QStringList{"R_PULLDOWN", "V_REF"};
        QTest::newRow("parallel resistor")
            << "parallel-divider" << QStringList{"R_PULLUP", "R_PARALLEL", "V_REF"};
        QTest::newRow("series resistor")
            << "series-divider" << QStringList{"R_PULLUP", "R_SERIES", "V_REF"};
        QTest::newRow("own supply")
            << "supply-divider" << QStringList{"R_PULLUP", "V_SUPPLY", "V_REF"};
        QTest::newRow("current source") << "current-source" << QStringList{"I_SOURCE", "V_REF"};
        QTest::newRow("bridge") << "bridge-amplifier"
                                << QStringList{"R_BRIDGE", "R_REF_HIGH", "R_REF_LOW",
                                               "GAIN",     "V_OFFSET",   "V_REF"};
        QTest::newRow("amplified divider")
            << "divider-amplifier" << QStringList{"R_PULLUP", "GAIN", "V_OFFSET", "V_REF"};
    }
    void pickingACircuitShowsItsFormulaAndParameters() {
        QFETCH(QString, preset);
        QFETCH(QStringList, parameters);
        // The start formula shows no table, so its appearance after the pick is the circuit's
        // doing.
        QVERIFY(!Table()->isVisible());
        PickFromPopup(preset);
        // The start formula has not been edited, so replacing it must raise no question.
        QVERIFY(FUi->boxes.isEmpty());
        QCOMPARE(Editor()->Lines(), PresetLines(preset));
        QCOMPARE(Circuit()->currentText(),
                 QString::fromStdString(ShippedPreset(preset).Description));
        // The flow keeps the preset's key, while the drop-down shows its description, so the two
        // are checked against different strings.
        QCOMPARE(FWindow->Flow().FormulaPreset(), preset.toStdString());
        QVERIFY(!FWindow->Flow().FormulaModified());
        QVERIFY(Table()->isVisible());
        QStringList shown;
        for (int row = 0; row < Table()->rowCount(); ++row) shown << Table()->item(row, 0)->text();
        QCOMPARE(shown, parameters);
        // Only the first row's value is compared; for the other rows the test checks the names
        // alone.
        QCOMPARE(Table()->item(0, 1)->text(),
                 QString::fromStdString(ShippedPreset(preset).Parameters[0].ValueText));
        // The circuit's code fits the 8-bit ADC over the default sweep range.
        FWindow->Actions().Action(QStringLiteral("CheckRange"))->trigger();
        QVERIFY2(FUi->ErrorTexts().isEmpty(), qPrintable(FUi->ErrorTexts().join(u'\n')));
    }

    // The answer is false in both rows that expect no question but do expect a replacement. If a
    // question did appear there, the queued No would keep the old text and the row would fail.
    void theTextIsReplacedOnlyWhenTheUserAgrees_data() {
        QTest::addColumn<bool>("edited");
        QTest::addColumn<bool>("saved");
        QTest::addColumn<bool>("answer");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<bool>("replaced");
        QTest::newRow("start formula: no question") << false << false << false << false << true;
        QTest::newRow("edited, Yes replaces") << true << false << true << true << true;
        QTest::newRow("edited, No keeps the text") << true << false << false << true << false;
        QTest::newRow("edited and saved: no question") << true << true << false << false << true;
    }
    void theTextIsReplacedOnlyWhenTheUserAgrees() {
        QFETCH(bool, edited);
        QFETCH(bool, saved);
        QFETCH(bool, answer);
        QFETCH(bool, asked);
        QFETCH(bool, replaced);
        QTemporaryDir folder;
        if (edited) {
            // The typed text goes after the existing formula, which stays in place and becomes
            // part of the text compared later.
            Editor()->moveCursor(QTextCursor::End);
            QTest::keyClicks(Editor(), QStringLiteral("' mine"));
        }
        // The file name is queued before the action is triggered, because the save dialog takes
        // its answer from this list. Saving clears the unsaved state, so the last row expects no
        // question although the text was edited.
        if (saved) {
            FUi->saveAnswers << folder.filePath(QStringLiteral("mine.f"));
            FWindow->Actions().Action(QStringLiteral("SaveAsPreset"))->trigger();
        }
        // Taken after the edit and the save, so a refused replacement must leave the user's own
        // addition intact as well.
        const QStringList before = Editor()->Lines();
        FUi->confirmAnswers << answer;
        PickFromPopup(QStringLiteral("series-divider"));
        const bool wasAsked =
            !FUi->boxes.isEmpty() && FUi->boxes.last().kind == TShownBox::Kind::Confirmation;
        QCOMPARE(wasAsked, asked);
        if (asked)
            QCOMPARE(FUi->boxes.last().text,
                     QStringLiteral("The formula has changes that are not saved. Replace it "
                                    "with the circuit \"%1\"?")
                         .arg(QString::fromStdString(ShippedPreset("series-divider").Description)));
        QCOMPARE(Editor()->Lines(), replaced ? PresetLines("series-divider") : before);
        // Index 0 is the entry for no circuit. After a No the drop-down must return to it rather
        // than stay on the circuit that was clicked.
        QCOMPARE(Circuit()->currentIndex() > 0, replaced);
        QCOMPARE(Table()->isVisible(), replaced);
    }

    // Accepted text stays in the cell exactly as typed, so "2,2K" is not rewritten as "2.2K".
    // Rejected text is reported once and the cell goes back to the preset's 4.7K, which is also
    // the value the range check must then use.
    void valuesTypedIntoTheTable_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<double>("pullup");
        QTest::newRow("multiplier") << "10k"
                                    << ""
                                    << "10k" << 10000.0;
        QTest::newRow("comma as decimal point") << "2,2K"
                                                << ""
                                                << "2,2K" << 2200.0;
        QTest::newRow("code of IEC 60062") << "4K7"
                                           << ""
                                           << "4K7" << 4700.0;
        QTest::newRow("unit") << QStringLiteral("4.7 k\u03A9") << ""
                              << QStringLiteral("4.7 k\u03A9") << 4700.0;
        QTest::newRow("not a number")
            << "abc"
            << "'abc' is not a resistance: use a number with K or M (4.7K), or the 4K7 form."
            << "4.7K" << 4700.0;
        QTest::newRow("a second multiplier")
            << "4.7KK"
            << "'4.7KK' is not a resistance: use a number with K or M (4.7K), or the 4K7 form."
            << "4.7K" << 4700.0;
        QTest::newRow("two multipliers") << "2k2M"
                                         << "K and M suffixes simultaneous using are not enabled."
                                         << "4.7K" << 4700.0;
    }
    void valuesTypedIntoTheTable() {
        QFETCH(QString, typed);
        QFETCH(QString, error);
        QFETCH(QString, shown);
        QFETCH(double, pullup);
        PickFromPopup(QStringLiteral("pullup-divider"));
        QTableWidget* table = Table();
        table->setCurrentCell(0, 1);
        // Opens the cell's editor as a child of the table's viewport, where the next lookup finds
        // it.
        table->editItem(table->item(0, 1));
        // The delegate deletes its editor once the edit is committed.
        const QPointer<QLineEdit> editor = table->viewport()->findChild<QLineEdit*>();
        QVERIFY(editor != nullptr);
        // With the old value selected, the first key replaces it; otherwise the typed text would
        // be added to "4.7K".
        editor->selectAll();
        // Key by key, as a keyboard types them; Ω has no key code of its own.
        for (const QChar c : typed)
            QTest::sendKeyEvent(QTest::Click, editor, Qt::Key_unknown, QString(c), Qt::NoModifier);
        QTest::keyClick(editor, Qt::Key_Return);
        // The delegate commits the edit from the event loop.
        QTRY_VERIFY(editor.isNull() || !editor->isVisible());
        QCOMPARE(FUi->ErrorTexts(), error.isEmpty() ? QStringList{} : QStringList{error});
        QCOMPARE(table->item(0, 1)->text(), shown);
        // The range check runs the formula with the value in effect: at -20 C the NTC has
        // about 97 kOhm, at 80 C about 1.25 kOhm (the test's own Steinhart-Hart solution).
        FWindow->Actions().Action(QStringLiteral("CheckRange"))->trigger();
        // The lowest code belongs to the hottest end, where the NTC's resistance is smallest. With
        // 4.7K at 80 C it is 256 * 1250 / (1250 + 4700), about 54. The code is compared unrounded,
        // so even a small error in the parsed value shows.
        const double low = 256 * Ohms(80) / (Ohms(80) + pullup);
        const double codeMin = static_cast<double>(FWindow->Flow().Thermistor().CodeMin);
        QVERIFY2(
            std::abs(codeMin - low) < 1e-9 * low,
            qPrintable(QString::number(codeMin, 'g', 17) + " != " + QString::number(low, 'g', 17)));
        // A new parameter value is not an edit of the formula text, so it must not lead to the
        // question about unsaved changes.
        QVERIFY(!FWindow->Flow().FormulaModified());
    }

    void theTableFollowsTheDeclarationsTyped() {
        QVERIFY(!Table()->isVisible());
        Editor()->SetLines({QStringLiteral("' param R1 = 5K ohm \"Top resistor\""),
                            QStringLiteral("Nadc = NADCMax * Rt / (Rt + R1)")});
        QVERIFY(Table()->isVisible());
        QCOMPARE(Table()->rowCount(), 1);
        QCOMPARE(Table()->item(0, 2)->text(), QStringLiteral("ohm"));
        QCOMPARE(Table()->item(0, 3)->text(), QStringLiteral("Top resistor"));
        QCOMPARE(Circuit()->currentIndex(), 0);
        // Without the '=' the declaration is no longer valid, so its row goes and the table hides.
        // The syntax check gives line and column counted from 1: the apostrophe is column 1, R1
        // starts at 9, and the 5 found in place of '=' is at 12.
        Editor()->SetLines(
            {QStringLiteral("' param R1 5K ohm \"Top resistor\""), QStringLiteral("Nadc = 1")});
        QVERIFY(!Table()->isVisible());
        FWindow->Actions().Action(QStringLiteral("CheckSyntax"))->trigger();
        QCOMPARE(FUi->ErrorTexts(),
                 QStringList{QStringLiteral("Expected '=' after the parameter name at 1:12.")});
    }

    void aProjectBringsItsCircuitAndValuesAndSavesEdits() {
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("hotend.quenlox"));
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(
                "format = 1\n[characteristic]\n"
                "coefficients = [1.129148e-3, 2.34125e-4, 8.76741e-8]\n"
                "[formula]\npreset = \"pullup-divider\"\n"
                "[formula.parameters]\nr_pullup = \"10K\"\n[adc]\nbits = 10\n");
        }
        // The block above has closed the file by now, so its text is on disk before the project is
        // opened.
        QVERIFY(FWindow->ProjectActions()->OpenProject(path));
        QVERIFY2(FUi->ErrorTexts().isEmpty(), qPrintable(FUi->ErrorTexts().join(u'\n')));
        QCOMPARE(Circuit()->currentData().toString(), QStringLiteral("pullup-divider"));
        // The project's 10K takes the place of the preset's 4.7K, and the lower-case r_pullup in
        // the file still reaches R_PULLUP.
        QCOMPARE(Table()->item(0, 1)->text(), QStringLiteral("10K"));
        QVERIFY(!FWindow->ProjectActions()->Modified());

        FWindow->Wizard()->Next();
        QCOMPARE(FWindow->Wizard()->CurrentIndex(), 1);
        // Moving through the wizard must not mark the project as changed; only the table edit
        // below does.
        QVERIFY(!FWindow->ProjectActions()->Modified());
        Table()->item(0, 1)->setText(QStringLiteral("22K"));
        QVERIFY(FWindow->ProjectActions()->Modified());
        QVERIFY(FWindow->ProjectActions()->SaveProject());
        const quenlox::TProject saved = quenlox::LoadProjectFile(path.toStdString());
        QCOMPARE(saved.Formula.Preset, std::string("pullup-divider"));
        // The circuit also has V_REF, but only the parameter that differs from the preset is
        // written to the project.
        QCOMPARE(saved.Formula.Parameters.size(), std::size_t{1});
        QCOMPARE(saved.Formula.Parameters[0].Text, std::string("22K"));
    }

  private:
    /// Opens the drop-down and clicks the circuit's item, as the user does.
    void PickFromPopup(const QString& preset) {
        QComboBox* box = Circuit();
        // On the toolbar itself, not behind its extension button.
        QVERIFY(box->isVisible());
        const int index = box->findData(preset);
        // Rejects both -1, when the key is not in the list, and 0, the entry for no circuit.
        QVERIFY(index > 0);
        box->showPopup();
        QAbstractItemView* view = box->view();
        // The click needs the popup on screen and laid out, since its position comes from the
        // item's rectangle.
        QVERIFY(QTest::qWaitForWindowExposed(view->window()));
        const QRect item = view->visualRect(view->model()->index(index, 0));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, item.center());
        QTRY_VERIFY(!view->isVisible());
    }

    // Solves 1/T = a + b ln R + c (ln R)^3 for R, with T in kelvin; 25 C gives about 10 kOhm. The
    // coefficients must match those of the thermistor the window is using, or the expected codes
    // in the table test will be off.
    static double Ohms(double celsius) {
        const double a = 1.129148e-3, b = 2.34125e-4, c = 8.76741e-8;
        const double y = (a - 1 / (celsius + 273.15)) / c;
        const double x = std::sqrt(std::pow(b / (3 * c), 3) + y * y / 4);
        return std::exp(std::cbrt(x - y / 2) - std::cbrt(x + y / 2));
    }

    // The widgets are looked up by object name on each call, so renaming one in the form breaks
    // these tests.
    QComboBox* Circuit() const { return Child<QComboBox>(FWindow.get(), "ComboBoxCircuit"); }
    QTableWidget* Table() const { return Child<QTableWidget>(FWindow.get(), "ParameterTable"); }
    TScriptAdvMemo* Editor() const { return Child<TScriptAdvMemo>(FWindow.get(), "ScriptAdvMemo"); }
};

// The class has Q_OBJECT and is defined in a .cpp file, so its moc output has to be included here,
// after the class.
QTEST_MAIN(TestCircuitPresets)
#include "tst_circuit_presets.moc"
