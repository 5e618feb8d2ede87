// The generate-code page driven through the real window: page entry, the identifier key
// filter, regeneration on edits, Save all (against quenlox-cli generate too), the results
// grid and chart, and the results file.

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QLogValueAxis>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProcess>
#include <QScrollBar>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QToolButton>
#include <QValueAxis>
#include <QtCharts/QLineSeries>
#include <memory>
#include <stdexcept>

#include <sys/stat.h>

#include "AppTestSupport.h"
#include "CodeEditor.h"
#include "GenerateCodePage.h"
#include "ResultsChartView.h"
#include "ResultsGridView.h"
#include "ScriptAdvMemo.h"
#include "SyntaxHighlighters.h"
#include "WizardWalk.h"
#include "WorkingPath.h"
#include "codegen/SaveGenerated.h"
#include "flow/Flow.h"

using namespace quenlox::app;
using namespace quenlox::app::test;

namespace {

// Lets QCOMPARE set a generated text against the raw bytes of a file, so that line ends and the
// last line end count too. The copy goes by length and would not stop at a zero byte.
QByteArray Bytes(const std::string& text) {
    return QByteArray::fromStdString(text);
}

}  // namespace

// Qt Test runs init() and cleanup() around each test and each data row, so each starts with a
// fresh window. The output folder FOut is not fresh: it belongs to the test object and keeps the
// files of earlier tests and rows.
class TestGeneratePage : public TWindowFixture {
    Q_OBJECT
  private slots:
    // The template folder and the working path are set before a test walks the wizard, because
    // entering the generate page already fills the editors and proposes a base name in the working
    // path. The slash at the end belongs to the form in which the tests also read the path back
    // from WorkingPath().
    void init() {
        StartWindow();
        FWindow->Flow().SetTemplateFolder(QUENLOX_TEMPLATE_DIR);
        SetWorkingPath(FOut.path() + u'/');
    }
    void cleanup() { CloseWindow(); }

    void entryProposesTheBaseNameAndShowsTheOutputs() {
        QVERIFY(WalkToGeneratePage(*FWindow, *FUi));
        QCOMPARE(Edit("FilenameEditResultFileName")->text(),
                 FOut.path() + QStringLiteral("/ADCLookUpTable"));
        QCOMPARE(Edit("EditPartNum")->text(), QStringLiteral("PART-NUM"));
        QCOMPARE(Edit("LabeledEditIdentName")->text(), QStringLiteral("ResistanceLookupTable"));
        auto* tabs = Child<QTabWidget>(FWindow.get(), "PageControlSequence");
        QCOMPARE(tabs->currentIndex(), 0);
        // The captions pin the order of the tabs as well as their wording. TabIndex() relies on
        // this order to turn a code tab's number into a tab position.
        QStringList captions;
        for (int i = 0; i < tabs->count(); ++i) captions.append(tabs->tabText(i));
        QCOMPARE(captions,
                 QStringList({"&Table presentation and chart", "&Accuracy", "C Hea&der file",
                              "C &file", "Assembler fil&e", "Assembler in&clude file"}));
        // An editor holds LF line ends and no last line end, so it is compared with the flow's
        // text as GeneratedTextForEditor() converts it, not with the text as saved.
        const quenlox::TQuenloxFlow& flow = FWindow->Flow();
        QCOMPARE(Editor("CHeaderLangAdvMemo")->toPlainText(),
                 GeneratedTextForEditor(flow.CHeaderText()));
        QCOMPARE(Editor("CLangAdvMemo")->toPlainText(), GeneratedTextForEditor(flow.CSourceText()));
        QCOMPARE(Editor("ASMLangAdvMemo")->toPlainText(),
                 GeneratedTextForEditor(flow.AsmSourceText()));
        QCOMPARE(Editor("ASMIncLangAdvMemo")->toPlainText(),
                 GeneratedTextForEditor(flow.AsmIncludeText()));
        QVERIFY(Editor("CLangAdvMemo")->toPlainText().contains(QStringLiteral("ADCLookUpTable.h")));
        QVERIFY(Editor("CHeaderLangAdvMemo")->isReadOnly());
        QCOMPARE(Editor("CHeaderLangAdvMemo")->lineWrapMode(), QPlainTextEdit::NoWrap);
        QCOMPARE(Editor("CHeaderLangAdvMemo")->GutterWidth(), 0);
        QVERIFY(FUi->ErrorTexts().isEmpty());
    }

    void editorTextOfTheFileBytes_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("CR LF lines") << QByteArray("a\r\nb\r\n");
        QTest::newRow("lone CR and LF, no last line end") << QByteArray("a\rb\nc\r\r\nd");
        QTest::newRow("empty last line") << QByteArray("a\r\n\r\n");
        QTest::newRow("UTF-8 and a byte-order mark")
            << QByteArray("\xEF\xBB\xBFGr\xC3\xBC\xC3\x9F \xE2\x82\xAC\r\n\xF0\x9F\x98\x80\r\n");
        QTest::newRow("a broken sequence") << QByteArray("a\xC3\r\nb\xFF");
    }
    // The editors' text in one pass: as decoding the bytes whole and replacing their line
    // ends would give it, also when a CR LF or the text's pieces part between two pieces.
    void editorTextOfTheFileBytes() {
        QFETCH(QByteArray, bytes);
        QString expected = QString::fromUtf8(bytes);
        // CR LF must be replaced before the lone CR, or each CR LF would become two line ends.
        // "a\rb\nc\r\r\nd" first becomes "a\rb\nc\r\nd" and then "a\nb\nc\n\nd".
        expected.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        expected.replace(u'\r', u'\n');
        // Only one line end is dropped, the one that closes the last line. "a\r\n\r\n" turns into
        // "a\n\n" and ends as "a\n", so its empty last line stays.
        if (expected.endsWith(u'\n'))
            expected.chop(1);
        const std::string text = bytes.toStdString();
        QCOMPARE(GeneratedTextForEditor(text), expected);
        // The same bytes as a text with an (empty) block before every character, so that
        // every character comes in a piece of its own.
        quenlox::TTableData none(0);
        // A table of no rows gives an empty block, so putting it in at any number of places adds
        // no characters and the expected text stays the same.
        quenlox::TTableTexts empty(none, quenlox::TCType::ctByte);
        std::vector<std::size_t> everywhere;
        // Bytes of the form 10xxxxxx continue a UTF-8 character and get no offset, so no character
        // is cut in two, while CR and LF do come apart. The text's end gets an offset as well: the
        // 6 bytes of "a\r\nb\r\n" give the offsets 0 to 6. Bytes of a broken sequence that do not
        // have this form each get their own.
        for (std::size_t i = 0; i <= text.size(); ++i)
            if (i == text.size() || (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80)
                everywhere.push_back(i);
        QCOMPARE(
            GeneratedTextForEditor(quenlox::TGeneratedText(text, everywhere, empty.CTableBlock())),
            expected);
    }

    void identifierKeyFilter_data() {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("after");
        QTest::addColumn<int>("beeps");
        // A refused key leaves the text as it was and beeps once; an accepted key does not beep. A
        // digit is refused only where it would be the first character, as this row and the next
        // show.
        QTest::newRow("digit into the empty box") << ""
                                                  << "1"
                                                  << "" << 1;
        QTest::newRow("digit after a letter") << "a"
                                              << "1"
                                              << "a1" << 0;
        QTest::newRow("minus always refused") << "ab"
                                              << "-"
                                              << "ab" << 1;
        QTest::newRow("underscore first") << ""
                                          << "_x9"
                                          << "_x9" << 0;
        // 80 characters is the limit: the 81st is refused with a beep, and not cut off silently.
        QTest::newRow("letter into 80 characters")
            << QString(80, u'a') << "b" << QString(80, u'a') << 1;
    }
    void identifierKeyFilter() {
        QFETCH(QString, before);
        QFETCH(QString, typed);
        QFETCH(QString, after);
        QFETCH(int, beeps);
        QVERIFY(WalkToGeneratePage(*FWindow, *FUi));
        QLineEdit* ident = Edit("LabeledEditIdentName");
        // setText() sends no key events and so goes past the key filter, which lets a row start
        // from any content. end(false) then puts the cursor behind the text without selecting it,
        // so that the typed keys append and do not replace.
        ident->setText(before);
        ident->end(false);
        // Clears what the walk through the wizard and the setup recorded, so that the count below
        // holds the beeps of the typed keys alone.
        FUi->ClearRecords();
        QTest::keyClicks(ident, typed);
        QCOMPARE(ident->text(), after);
        QCOMPARE(FUi->beeps, beeps);
        // The flow must agree with the box after refused keys too: in the first row both end up
        // empty.
        QCOMPARE(QString::fromStdString(FWindow->Flow().Configuration.Identifier), after);
    }

    // At the limit of 80 a filter that looked only at the length would refuse every key. Backspace
    // makes the text shorter and has to pass: 79 characters are left and nothing beeps.
    void backspaceWorksInAFullIdentifierBox() {
        QVERIFY(WalkToGeneratePage(*FWindow, *FUi));
        QLineEdit* ident = Edit("LabeledEditIdentName");
        ident->setText(QString(80, u'a'));
        ident->end(false);
        QTest::keyClick(ident, Qt::Key_Backspace);
        QCOMPARE(ident->text().size(), 79);
        QCOMPARE(FUi->beeps, 0);
    }

    void editsRegenerateTheirOutputs() {
        QVERIFY(WalkToGeneratePage(*FWindow, *FUi));
        const QString header = Editor("CHeaderLangAdvMemo")->toPlainText();
        // The extension is kept as part of the base name and .h is appended to it, so the C source
        // includes "probe.txt.h" and not "probe.h". The C header's editor keeps its text through
        // this edit.
        Edit("FilenameEditResultFileName")->setText(FOut.filePath(QStringLiteral("probe.txt")));
        ShowTab(2);
        QCOMPARE(Editor("CHeaderLangAdvMemo")->toPlainText(), header);
        QVERIFY(Editor("CLangAdvMemo")->toPlainText().contains(QStringLiteral("\"probe.txt.h\"")));

        Edit("LabeledEditIdentName")->setText(QStringLiteral("ProbeTable"));
        Edit("EditPartNum")->setText(QStringLiteral("NTC-42"));
        // Each tab is shown before its editor is read, because an edit need not reach the editor
        // of a hidden tab until that tab comes up. The tab number serves as the failure message,
        // as all four checks look alike.
        for (int tab = 1; tab <= 4; ++tab) {
            ShowTab(tab);
            const QString text = CodeEditorOfTab(tab)->toPlainText();
            QVERIFY2(text.contains(QStringLiteral("ProbeTable")), qPrintable(QString::number(tab)));
            QVERIFY2(text.contains(QStringLiteral("NTC-42")), qPrintable(QString::number(tab)));
        }
        QCOMPARE(FWindow->Flow().Configuration.PartNumber, std::string("NTC-42"));
    }

    void typingRegeneratesAfterAPause_data() {
        QTest::addColumn<QString>("then");  // what follows the typing, C header tab visible
        QTest::addColumn<bool>("headerShowsIt");
        QTest::addColumn<bool>("asmShowsIt");
        QTest::addColumn<bool>("savedHasIt");
        // The save row has to stay last. All rows use the same base name in the shared folder, so
        // a typed.asm written by an earlier row would make the later checks for an unsaved file
        // fail.
        QTest::newRow("nothing yet") << "none" << false << false << false;
        QTest::newRow("a pause: the visible tab only") << "pause" << true << false << false;
        QTest::newRow("a tab switch: the tab shown") << "switch" << false << true << false;
        QTest::newRow("Save: every text, shown and saved") << "save" << true << true << true;
    }
    void typingRegeneratesAfterAPause() {
        QFETCH(QString, then);
        QFETCH(bool, headerShowsIt);
        QFETCH(bool, asmShowsIt);
        QFETCH(bool, savedHasIt);
        QVERIFY(WalkToGeneratePage(*FWindow, *FUi));
        const QString base = FOut.filePath(QStringLiteral("typed"));
        Edit("FilenameEditResultFileName")->setText(base);
        // The two editors checked below stand for the two cases: the C header is on screen while
        // the keys arrive, the assembler source is not.
        ShowTab(1);  // C header visible, assembler source hidden
        QLineEdit* ident = Edit("LabeledEditIdentName");
        ident->setFocus();
        ident->end(false);
        QTest::keyClicks(ident, QStringLiteral("Zq"));
        const QString typed = QStringLiteral("ResistanceLookupTableZq");
        // The configuration takes the identifier with the keys themselves; only regenerating the
        // texts waits. This is checked before the branch below, so it holds in every row.
        QCOMPARE(QString::fromStdString(FWindow->Flow().Configuration.Identifier), typed);
        // Waiting twice the delay gives the regeneration timer time to fire. The row "none" takes
        // no branch and reads the editors at once, while they still hold the old identifier. The
        // tab switch also comes before the delay is over, so the C header left behind stays old.
        if (then == QStringLiteral("pause"))
            QTest::qWait(TGenerateCodePage::kRegenerationDelayMs * 2);
        else if (then == QStringLiteral("switch"))
            ShowTab(3);
        else if (then == QStringLiteral("save"))
            Child<QToolButton>(FWindow.get(), "SpeedButtonSaveAll")->click();
        QCOMPARE(Editor("CHeaderLangAdvMemo")->toPlainText().contains(typed), headerShowsIt);
        QCOMPARE(Editor("ASMLangAdvMemo")->toPlainText().contains(typed), asmShowsIt);
        QCOMPARE(FileBytes(base + QStringLiteral(".asm")).contains(typed.toLatin1()), savedHasIt);
        // The include file's tab is not shown in this test, so finding the identifier in the saved
        // .inc means that the save regenerated that text as well.
        if (savedHasIt) {
            const quenlox::TQuenloxFlow& flow = FWindow->Flow();
            QCOMPARE(FileBytes(base + QStringLiteral(".h")), Bytes(flow.CHeaderText()));
            QCOMPARE(FileBytes(base + QStringLiteral(".c")), Bytes(flow.CSourceText()));
            QCOMPARE(FileBytes(base + QStringLiteral(".inc")), Bytes(flow.AsmIncludeText()));
            QVERIFY(FileBytes(base + QStringLiteral(".inc")).contains(typed.toLatin1()));
        }
    }

    void baseNameIsKeptForTheSession_data() {
        // The %1 in the columns is replaced by the output folder when the row runs, and an empty
        // "typed" means that the proposed name is left alone.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("afterReentry");
        QTest::addColumn<QString>("browseFolder");
        QTest::addColumn<QString>("browseName");
        QTest::newRow("the proposal follows the working folder") << QString() << "%1/ADCLookUpTable"
                                                                 << "%1/"
                                                                 << "ADCLookUpTable";
        QTest::newRow("the user's name stays") << "%1/sub/Mine"
                                               << "%1/sub/Mine"
                                               << "%1/sub/"
                                               << "Mine";
    }
    void baseNameIsKeptForTheSession() {
        QFETCH(QString, typed);
        QFETCH(QString, afterReentry);
        QFETCH(QString, browseFolder);
        QFETCH(QString, browseName);
        QVERIFY(WalkToGeneratePage(*FWindow, *FUi));
        QLineEdit* base = Edit("FilenameEditResultFileName");
        if (!typed.isEmpty())
            base->setText(typed.arg(FOut.path()));
        // Back and Next enter the page a second time, which is when a proposal could overwrite the
        // box. Index 2 is the generate page.
        FWindow->Wizard()->Back();
        FWindow->Wizard()->Next();
        QCOMPARE(FWindow->Wizard()->CurrentIndex(), 2);
        QCOMPARE(base->text(), afterReentry.arg(FOut.path()));
        // The browse dialog opens at the current name.
        Child<QToolButton>(FWindow.get(), "FilenameEditResultFileNameBrowse")->click();
        QCOMPARE(FUi->saveRequests.size(), 1);
        // The name is split at its last slash: "%1/sub/Mine" gives the folder "%1/sub/", slash
        // included, and the file name "Mine". This test does not create the folder sub.
        QCOMPARE(FUi->saveRequests.first().initialFolder, browseFolder.arg(FOut.path()));
        QCOMPARE(FUi->saveRequests.first().proposedFileName, browseName);
    }

    void resultsGridShowsTheDecimalsOfTheStep_data() {
        QTest::addColumn<QString>("step");
        QTest::addColumn<QString>("secondRow");
        // The sweep starts at -20, so the second row is -20 plus the step: -15, -19.999 or
        // -19.9375. Two decimals are the least shown, and a finer step shows as many as it needs.
        QTest::newRow("step 5") << "5"
                                << "-15.00";
        QTest::newRow("step 0.001") << "0.001"
                                    << "-19.999";
        QTest::newRow("step 0.0625") << "0.0625"
                                     << "-19.9375";
    }
    void resultsGridShowsTheDecimalsOfTheStep() {
        QFETCH(QString, step);
        QFETCH(QString, secondRow);
        QVERIFY(WalkToFormulaPage(*FWindow, *FUi, TCharacteristic::Analytical));
        // A maximum of -19 keeps the sweep short: at a step of 0.001 it takes about 1000 rows,
        // where a sweep up to 80 would take about 100 000. At step 5 the second row, -15, lies
        // above this maximum and is still expected in the grid.
        Edit("EditTempMax")->setText(QStringLiteral("-19"));
        Edit("EditTempStep")->setText(step);
        FWindow->Wizard()->Next();
        QCOMPARE(FWindow->Wizard()->CurrentIndex(), 2);
        auto* grid = Child<QTableView>(FWindow.get(), "ResultsGrid");
        QCOMPARE(grid->model()->index(1, 0).data().toString().trimmed(), secondRow);
        // The results file keeps two decimals.
        const QString path = FOut.filePath(QStringLiteral("results.csv"));
        // Queues the path with which the fake user interface answers the next save dialog, so it
        // has to be set before the action is triggered.
        FUi->saveAnswers.append(path);
        FWindow->Actions().Action(QStringLiteral("SaveResGrid"))->trigger();
        const QList<QByteArray> lines = FileBytes(path).split('\n');
        QVERIFY(lines.size() > 2);
        QCOMPARE(lines.at(2).left(lines.at(2).indexOf(',')).trimmed(),
                 QByteArray::number(secondRow.toDouble(), 'f', 2));
    }

    void partNumberReachesPage2AndBack() {
        QVERIFY(WalkToGeneratePage(*FWindow, *FUi));
        // The part number has to be in the flow's configuration once the page is left, and
        // entering the page again must show it and not the default PART-NUM.
        Edit("EditPartNum")->setText(QStringLiteral("KEPT"));
        FWindow->Wizard()->Back();
        QCOMPARE(FWindow->Flow().Configuration.PartNumber, std::string("KEPT"));
        FWindow->Wizard()->Next();
        QCOMPARE(FWindow->Wizard()->CurrentIndex(), 2);
        QCOMPARE(Edit("EditPartNum")->text(), QStringLiteral("KEPT"));
    }

    void saveAllWritesTheFourFiles() {
        QVERIFY(WalkToGeneratePage(*FWindow, *FUi));
        // The save does not create folders: without this one it would fail as in
        // saveIntoAMissingFolderFails().
        QDir().mkpath(FOut.filePath(QStringLiteral("sub")));
        const QString base = FOut.filePath(QStringLiteral("sub/ADCLookUpTable"));
        Edit("FilenameEditResultFileName")->setText(base);
        Child<QToolButton>(FWindow.get(), "SpeedButtonSaveAll")->click();
        QVERIFY2(FUi->ErrorTexts().isEmpty(), qPrintable(FUi->ErrorTexts().join(u'\n')));
        QCOMPARE(FUi->boxes.size(), 1);
        QCOMPARE(FUi->boxes.first().kind, TShownBox::Kind::Information);
        // A single arg() call fills all four places, since QString::arg() replaces every
        // occurrence of the lowest numbered marker.
        QCOMPARE(FUi->boxes.first().text,
                 QStringLiteral("Files:\n %1.asm\n %1.inc\n %1.h\n %1.c\nsaved successfully.")
                     .arg(base));
        // Saving moves the working path to the folder of the saved files, written with a slash at
        // its end.
        QCOMPARE(WorkingPath(), FOut.filePath(QStringLiteral("sub")) + u'/');
        const quenlox::TQuenloxFlow& flow = FWindow->Flow();
        QCOMPARE(FileBytes(base + QStringLiteral(".h")), Bytes(flow.CHeaderText()));
        QCOMPARE(FileBytes(base + QStringLiteral(".c")), Bytes(flow.CSourceText()));
        QCOMPARE(FileBytes(base + QStringLiteral(".asm")), Bytes(flow.AsmSourceText()));
        QCOMPARE(FileBytes(base + QStringLiteral(".inc")), Bytes(flow.AsmIncludeText()));
        // The file keeps the last line end that the editor's text leaves out.
        QVERIFY(FileBytes(base + QStringLiteral(".h")).endsWith("\n"));
    }

    /// The drop-downs choose the assembler and the line ends of all four files, and the
    /// project the window saves keeps them.
    void theAssemblerAndTheLineEndsAreChosenOnThePage() {
        QVERIFY(WalkToGeneratePage(*FWindow, *FUi));
        const QString base = FOut.filePath(QStringLiteral("styled"));
        Edit("FilenameEditResultFileName")->setText(base);
        // The entries are chosen by position: 1 is the GNU assembler and 2 is CR LF, as the
        // project below confirms. Reordering a drop-down changes what this test selects.
        Child<QComboBox>(FWindow.get(), "ComboBoxAsmDialect")->setCurrentIndex(1);
        Child<QComboBox>(FWindow.get(), "ComboBoxLineEnds")->setCurrentIndex(2);
        Child<QToolButton>(FWindow.get(), "SpeedButtonSaveAll")->click();
        QVERIFY2(FUi->ErrorTexts().isEmpty(), qPrintable(FUi->ErrorTexts().join(u'\n')));
        const QByteArray assembler = FileBytes(base + QStringLiteral(".asm"));
        // One search covers both choices: the .byte directive comes from the GNU dialect, and the
        // CR LF before it from the chosen line ends.
        QVERIFY2(assembler.contains("\r\n        .byte "), assembler.constData());
        // With all CR LF pairs taken out, an LF that is left would be one without its CR.
        QVERIFY(!FileBytes(base + QStringLiteral(".h")).replace("\r\n", "").contains('\n'));
        const quenlox::TProject project = FWindow->Flow().CurrentProject();
        QCOMPARE(project.Code.Asm, quenlox::TAsmDialect::adGnu);
        QCOMPARE(project.Code.LineEnds, std::optional(quenlox::TLineEnd::leCrLf));
        // The first entry fixes no line end, so the flow holds an empty optional and not one of
        // the enumeration's values.
        Child<QComboBox>(FWindow.get(), "ComboBoxLineEnds")->setCurrentIndex(0);
        QCOMPARE(FWindow->Flow().LineEnds(), std::optional<quenlox::TLineEnd>());
    }

    void saveIntoAMissingFolderFails() {
        QVERIFY(WalkToGeneratePage(*FWindow, *FUi));
        // FOut is shared by all tests, so none of them may create a folder named missing there.
        const QString base = FOut.filePath(QStringLiteral("missing/ADCLookUpTable"));
        Edit("FilenameEditResultFileName")->setText(base);
        FWindow->Actions().Action(QStringLiteral("SaveAllGeneratedCode"))->trigger();
        QCOMPARE(FUi->ErrorTexts().size(), 1);
        // The .c file is the one named in the error, and it is the only error shown for the whole
        // set. Only the start of the message is compared; what follows the full stop is left open.
        QVERIFY(FUi->ErrorTexts().first().startsWith(
            QStringLiteral("Cannot create file \"%1.c\". ").arg(base)));
        // The working path moves to the folder of the base name even though this save failed.
        QCOMPARE(WorkingPath(), FOut.filePath(QStringLiteral("missing")) + u'/');
        QVERIFY(!QFile::exists(base + QStringLiteral(".c")));
    }

    void saveRefusesWhatCannotStandInTheCode_data() {
        QTest::addColumn<QString>("partNumber");
        QTest::addColumn<QString>("baseName");  // below the output folder
        QTest::addColumn<QString>("message");   // %1: the output folder
        const QString comment = QStringLiteral(
            " contains a control character, /* or */, which cannot stand in a comment of the "
            "generated code");
        QTest::newRow("a part number that ends the comment")
            << "*/ int evil; /*"
            << "t" << QStringLiteral("The part number \"*/ int evil; /*\"") + comment;
        // The message shows the tab as the four characters \x09, so the control character itself
        // does not end up in the box.
        QTest::newRow("a part number with a tab")
            << "a\tb"
            << "t" << QStringLiteral("The part number \"a\\x09b\"") + comment;
        QTest::newRow("a base name ending in a slash")
            << "PART-NUM"
            << "sub/"
            << QStringLiteral(
                   "The base file name \"%1/sub/\" names a folder: give the name of "
                   "the files to write in it, such as ADCLookUpTable");
        QTest::newRow("a header that is a pipe")
            << "PART-NUM"
            << "pipe" << QStringLiteral("Cannot write \"%1/pipe.h\": it is not a regular file");
    }
    void saveRefusesWhatCannotStandInTheCode() {
        QFETCH(QString, partNumber);
        QFETCH(QString, baseName);
        QFETCH(QString, message);
        // Each row gets a folder of its own and does not use FOut, because the check at the end
        // lists the whole folder and would find files of other tests.
        const QTemporaryDir out;
        // The pipe exists in every row, but only the base name "pipe" leads to it. Opening a pipe
        // for writing normally blocks until a reader comes, so the save has to refuse it before
        // opening it or the test would hang.
        QVERIFY(::mkfifo(QFile::encodeName(out.filePath(QStringLiteral("pipe.h"))).constData(),
                         0600) == 0);
        QVERIFY(WalkToGeneratePage(*FWindow, *FUi));
        Edit("EditPartNum")->setText(partNumber);
        Edit("FilenameEditResultFileName")->setText(out.filePath(baseName));
        FWindow->Actions().Action(QStringLiteral("SaveAllGeneratedCode"))->trigger();
        // The error box ends its text with a full stop.
        QCOMPARE(FUi->ErrorTexts(), QStringList(message.arg(out.path()) + u'.'));
        // A refused save leaves no file behind, not even part of the set. The pipe does not show
        // in this list, because QDir::Files covers pipes only together with QDir::System.
        QCOMPARE(QDir(out.path()).entryList(QDir::Files | QDir::NoDotAndDotDot), QStringList());
    }

    /// A save of the base name that stopped during its renames is finished by the window's
    /// save before it writes its own set.
    void saveFinishesAnUnfinishedSave() {
        QVERIFY(WalkToGeneratePage(*FWindow, *FUi));
        const QTemporaryDir out;
        const std::string base = out.filePath(QStringLiteral("t")).toStdString();
        // A complete first set, so that the stopped save below is replacing files that exist.
        quenlox::SaveAllGeneratedCode(base, {"h\r\n", "c\r\n", "asm\r\n", "inc\r\n"});
        // The callback throws at the fsRenamed step of index 1, counted from 0, which ends the
        // save in the middle of its renames with the set only partly replaced. The exception is
        // expected and is dropped here.
        try {
            quenlox::SaveAllGeneratedCode(
                base, {"h2\r\n", "c2\r\n", "asm2\r\n", "inc2\r\n"},
                [](quenlox::TFileSetStep step, std::size_t index) {
                    if (step == quenlox::TFileSetStep::fsRenamed && index == 1)
                        throw std::runtime_error("stopped");
                });
        } catch (const std::runtime_error&) {
        }
        // Makes sure that there is something to finish. Without a record the window's save would
        // be an ordinary one and the test would prove nothing.
        QVERIFY(quenlox::UnfinishedSaveRecord(base).has_value());
        Edit("FilenameEditResultFileName")->setText(QString::fromStdString(base));
        FWindow->Actions().Action(QStringLiteral("SaveAllGeneratedCode"))->trigger();
        QVERIFY2(FUi->ErrorTexts().isEmpty(), qPrintable(FUi->ErrorTexts().join(u'\n')));
        // The file must hold the window's own text, neither "asm" of the first set nor "asm2" of
        // the stopped one.
        QCOMPARE(FileBytes(QString::fromStdString(base + ".asm")),
                 Bytes(FWindow->Flow().AsmSourceText()));
        // Besides the four files only t.lock is left in the listing. entryList() sorts by name,
        // which gives the order expected here.
        QCOMPARE(QDir(out.path()).entryList(QDir::Files | QDir::NoDotAndDotDot),
                 QStringList({"t.asm", "t.c", "t.h", "t.inc", "t.lock"}));
    }

    void savedFilesEqualTheCommandLine_data() {
        QTest::addColumn<TCharacteristic>("characteristic");
        QTest::addColumn<QStringList>("characteristicArguments");
        QTest::newRow("analytical")
            << TCharacteristic::Analytical
            << QStringList({"--coefficients", kNtc10kCoefficients.join(u',')});
        QTest::newRow("measured") << TCharacteristic::Measured
                                  << QStringList({"--measured", TestDataFile("ntcle100e3103.csv")});
    }
    void savedFilesEqualTheCommandLine() {
        QFETCH(TCharacteristic, characteristic);
        QFETCH(QStringList, characteristicArguments);
        const QString cli = QCoreApplication::applicationDirPath() + QStringLiteral("/quenlox-cli");
        // The program is looked for beside the test binary. A build without it skips the row and
        // does not fail it.
        if (!QFile::exists(cli))
            QSKIP("quenlox-cli is not built beside the tests");
        QVERIFY(WalkToGeneratePage(*FWindow, *FUi, characteristic));
        const quenlox::TThermistorConfiguration& configuration = FWindow->Flow().Configuration;
        // The runs write to separate folders but under the same file name, because that name
        // stands in the generated C source and different names would make the bytes differ.
        QDir().mkpath(FOut.filePath(QStringLiteral("gui")));
        QDir().mkpath(FOut.filePath(QStringLiteral("cli")));
        Edit("FilenameEditResultFileName")
            ->setText(FOut.filePath(QStringLiteral("gui/ADCLookUpTable")));
        FWindow->Actions().Action(QStringLiteral("SaveAllGeneratedCode"))->trigger();
        QVERIFY(FUi->ErrorTexts().isEmpty());

        QProcess process;
        // The limits and the step are taken from the window's configuration, so both sides compute
        // the same sweep. QString::number() writes six significant digits, so a value that needs
        // more would reach the program rounded and the files could differ.
        process.start(
            cli,
            QStringList({"generate"}) + characteristicArguments +
                QStringList(
                    {"--tmin", QString::number(static_cast<double>(configuration.TempratureMin)),
                     "--tmax", QString::number(static_cast<double>(configuration.TempratureMax)),
                     "--step", QString::number(static_cast<double>(configuration.TemperatureSteps)),
                     "--part-number", "PART-NUM", "--templates", QUENLOX_TEMPLATE_DIR, "--out",
                     FOut.filePath(QStringLiteral("cli/ADCLookUpTable")), "--save-project",
                     FOut.filePath(QStringLiteral("cli.quenlox"))}));
        // Waits at most a minute; a run that takes longer fails here. The same QProcess is started
        // again below, which needs the first run to have ended.
        QVERIFY(process.waitForFinished(60000));
        QVERIFY2(process.exitCode() == 0, process.readAllStandardError().constData());
        // The same inputs once more from the project file the command line saved.
        QDir().mkpath(FOut.filePath(QStringLiteral("project")));
        // This run is told only the project and the output name. The characteristic, the
        // temperature range and the part number are no longer on the command line.
        process.start(cli, {"generate", "--project", FOut.filePath(QStringLiteral("cli.quenlox")),
                            "--out", FOut.filePath(QStringLiteral("project/ADCLookUpTable"))});
        QVERIFY(process.waitForFinished(60000));
        QVERIFY2(process.exitCode() == 0, process.readAllStandardError().constData());
        // The files of the command line are the common reference: the window's and those made from
        // the project are each compared with them byte for byte.
        for (const char* extension : {".c", ".h", ".asm", ".inc"}) {
            const QString name = QStringLiteral("/ADCLookUpTable") + QString::fromUtf8(extension);
            QCOMPARE(FileBytes(FOut.path() + QStringLiteral("/gui") + name),
                     FileBytes(FOut.path() + QStringLiteral("/cli") + name));
            QCOMPARE(FileBytes(FOut.path() + QStringLiteral("/project") + name),
                     FileBytes(FOut.path() + QStringLiteral("/cli") + name));
        }
    }

    void resultsGridShowsTheTable() {
        QVERIFY(WalkToGeneratePage(*FWindow, *FUi));
        auto* grid = Child<TResultsGridView>(FWindow.get(), "ResultsGrid");
        QAbstractItemModel* model = grid->model();
        // The sweep from -20 to 80 in steps of 5 gives 100 / 5 + 1 = 21 rows. Row 5 is therefore
        // -20 + 5 * 5 = 5 and row 20 is 80.
        QCOMPARE(model->rowCount(), 21);
        QCOMPARE(model->columnCount(), 2);
        QCOMPARE(model->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Temp, \u00B0C"));
        QCOMPARE(model->headerData(1, Qt::Horizontal).toString(), QStringLiteral("NADC Code"));
        QCOMPARE(model->index(0, 0).data().toString(), QStringLiteral("-20.00"));
        // Shorter numbers are padded with spaces on the left to six characters, which lines up the
        // decimal points; the codes have the same width.
        QCOMPARE(model->index(5, 0).data().toString(), QStringLiteral("  5.00"));
        QCOMPARE(model->index(20, 0).data().toString(), QStringLiteral(" 80.00"));
        QCOMPARE(model->index(3, 1).data(Qt::ToolTipRole).toString(), QStringLiteral("NADC Code"));
        QCOMPARE(model->index(3, 0).data(Qt::ToolTipRole).toString(),
                 QStringLiteral("Temp, \u00B0C"));
        const QString code = model->index(0, 1).data().toString();
        QCOMPARE(code.size(), 6);
        // Cell() counts one row more than the model: its row 1 is the model's row 0, while the
        // column number is the same.
        QCOMPARE(QString::fromStdString(FWindow->Flow().Results().Cell(1, 1)), code);
        QCOMPARE(grid->columnWidth(0), grid->width() / 3);
    }

    void resultsChart() {
        QVERIFY(WalkToGeneratePage(*FWindow, *FUi));
        auto* chart = Child<TResultsChartView>(FWindow.get(), "ResultChart");
        QLineSeries* series = chart->Series();
        QCOMPARE(series->count(), 21);
        QCOMPARE(series->pen().color(), QColor(0, 0, 255));
        QVERIFY(!series->pointsVisible());
        QCOMPARE(series->at(0).x(), -20.0);
        QCOMPARE(series->at(0).y(), FWindow->Flow().Results().ChartValue(0));
        QCOMPARE(chart->TemperatureAxis()->titleText(), QStringLiteral("Temperature, \u00B0C"));
        QCOMPARE(chart->CodeAxis()->titleText(), QStringLiteral("NADC Code"));
        QVERIFY(chart->TemperatureAxis()->min() <= -20 && chart->TemperatureAxis()->max() >= 80);

        auto* menu = Child<QMenu>(FWindow.get(), "PopupMenuResultChart");
        // Separators are listed as "-", so the comparison covers the grouping of the menu and not
        // just its texts.
        QStringList items;
        for (QAction* action : menu->actions())
            items.append(action->isSeparator() ? "-" : action->text());
        QCOMPARE(items, QStringList({"Scale linear", "Scale logarithmic", "-", "Show points", "-",
                                     "Copy to ClipBoard"}));

        QAction* linear = FWindow->Actions().Action(QStringLiteral("LinearResChart"));
        QAction* logarithmic =
            FWindow->Actions().Action(QStringLiteral("LogarithmicScaleResChart"));
        logarithmic->trigger();
        // The cast gives null for an axis of another class, so it tells which scale is in use.
        // CodeAxis() is asked again after each switch, because an axis object cannot change its
        // class and has to be exchanged for another.
        QVERIFY(qobject_cast<QLogValueAxis*>(chart->CodeAxis()) != nullptr);
        QVERIFY(logarithmic->isChecked() && !linear->isChecked());
        // The curve stays visible because its codes are above 0.
        // logarithmicAxisHidesACurveWithCodesOfZero() covers the other case.
        QVERIFY(series->isVisible());
        // A new sweep keeps the logarithmic axis.
        FWindow->Wizard()->Back();
        FWindow->Wizard()->Next();
        QVERIFY(qobject_cast<QLogValueAxis*>(chart->CodeAxis()) != nullptr);
        linear->trigger();
        QVERIFY(qobject_cast<QValueAxis*>(chart->CodeAxis()) != nullptr);
        QVERIFY(linear->isChecked() && !logarithmic->isChecked());

        QAction* showPoints = FWindow->Actions().Action(QStringLiteral("ShowPoints"));
        // The same action switches the points on and off, and its check mark must follow the
        // series both times.
        showPoints->trigger();
        QVERIFY(showPoints->isChecked() && series->pointsVisible());
        showPoints->trigger();
        QVERIFY(!showPoints->isChecked() && !series->pointsVisible());
    }

    /// 20 001 rows: more points than the chart has pixel columns, more lines than a screen.
    bool WalkToGeneratePageWithALongSweep() {
        // Qt Test takes only slots that return void as tests, so the bool result keeps this helper
        // from being run as one. It also reports a failure to the caller, since QVERIFY cannot be
        // used in a function that returns a value.
        if (!WalkToFormulaPage(*FWindow, *FUi, TCharacteristic::Analytical))
            return false;
        Edit("EditTempMin")->setText(QStringLiteral("-50"));
        Edit("EditTempMax")->setText(QStringLiteral("150"));
        // 200 degrees in steps of 0.01 are 20 000 steps and so 20 001 rows.
        Edit("EditTempStep")->setText(QStringLiteral("0.01"));
        FWindow->Wizard()->Next();
        return FWindow->Wizard()->CurrentIndex() == 2;
    }

    void longCurveIsDrawnThroughEachColumnsExtremes() {
        QVERIFY(WalkToGeneratePageWithALongSweep());
        const quenlox::TResultsView& results = FWindow->Flow().Results();
        QCOMPARE(results.RowCount(), 20001);
        auto* chart = Child<TResultsChartView>(FWindow.get(), "ResultChart");
        QCOMPARE(chart->PointCount(), 20001);
        QLineSeries* series = chart->Series();
        // Two points a pixel column at least: its first and last.
        QVERIFY(series->count() < 20001 && series->count() >= chart->width());
        // Thinning out the points must not shorten the curve: its first and last drawn points are
        // exactly the sweep's, at -50 and 150.
        QCOMPARE(series->at(0), QPointF(results.Temperature(0), results.ChartValue(0)));
        QCOMPARE(series->at(series->count() - 1),
                 QPointF(results.Temperature(20000), results.ChartValue(20000)));
        // The codes fall steadily: every drawn point is one of the curve's, in order.
        for (int i = 1; i < series->count(); ++i)
            QVERIFY(series->at(i).x() > series->at(i - 1).x());
        QVERIFY(chart->TemperatureAxis()->min() <= -50 && chart->TemperatureAxis()->max() >= 150);
        // Showing the points must not bring back the full set of 20 001.
        FWindow->Actions().Action(QStringLiteral("ShowPoints"))->trigger();
        QVERIFY(series->pointsVisible());
        QVERIFY(series->count() < 20001);

        // A wider view is drawn through its own columns.
        const qsizetype narrow = series->count();
        // The count is read straight after resize(), without a run of the event loop, so the
        // points have to be chosen anew within the resize itself. The last point must survive that
        // as well.
        chart->resize(chart->width() * 3, chart->height());
        QVERIFY(series->count() > narrow && series->count() >= chart->width());
        QCOMPARE(series->at(series->count() - 1),
                 QPointF(results.Temperature(20000), results.ChartValue(20000)));
    }

    void longTextsAreColouredAsTheyComeOnScreen() {
        QVERIFY(WalkToGeneratePageWithALongSweep());
        TCodeEditor* editor = Editor("CLangAdvMemo");
        // A long text waits in its hidden tab and is set when the tab is shown.
        const QString generated = GeneratedTextForEditor(FWindow->Flow().CSourceText());
        // Shows that the text is still waiting. If the editor already held it, the check after
        // showing the tab would prove nothing.
        QVERIFY(editor->toPlainText() != generated);
        auto* tabs = Child<QTabWidget>(FWindow.get(), "PageControlSequence");
        // The editor is itself the page of its tab. repaint() then paints at once, where update()
        // would wait for the event loop, so the lines on screen are coloured before they are
        // checked.
        tabs->setCurrentWidget(editor);
        editor->viewport()->repaint();
        QCOMPARE(editor->toPlainText(), generated);
        QTextDocument* document = editor->document();
        // The text has to be much longer than a screen, or the last line would be visible at once
        // and the check that it is not yet coloured would fail.
        QVERIFY(document->blockCount() > 2000);

        // The same text coloured whole, line by line, as the reference.
        QTextDocument reference;
        reference.setPlainText(editor->toPlainText());
        // The highlighter is declared after the document, so it is destroyed first and does not
        // outlive the document it works on.
        TCFamilyHighlighter whole(&reference);
        whole.rehighlight();
        // A highlighter puts its colours into the layout of each block as format ranges. Equal
        // ranges mean equal colours, provided that both documents hold the same text, as they do
        // here.
        const auto sameColours = [&](int blockNumber) {
            return document->findBlockByNumber(blockNumber).layout()->formats() ==
                   reference.findBlockByNumber(blockNumber).layout()->formats();
        };

        // The block at the top left corner of the view is the first one on screen, wherever the
        // editor happens to be scrolled.
        const QTextBlock top = editor->cursorForPosition(QPoint(0, 0)).block();
        const int first = top.blockNumber();
        QVERIFY(TRuleHighlighter::IsColoured(top));
        QVERIFY(sameColours(first) && sameColours(first + 1));
        const QTextBlock last = document->lastBlock();
        // The last line has not been on screen yet and must still be uncoloured. The scroll to the
        // end and the repaint below are what colour it.
        QVERIFY(!TRuleHighlighter::IsColoured(last));

        editor->verticalScrollBar()->setValue(editor->verticalScrollBar()->maximum());
        editor->viewport()->repaint();
        QVERIFY(TRuleHighlighter::IsColoured(last));
        QVERIFY(sameColours(last.blockNumber()) && sameColours(last.blockNumber() - 1));
        // Guards the comparison above: if the last line had no colours in the reference either,
        // two empty lists would be equal and show nothing.
        QVERIFY(!reference.lastBlock().layout()->formats().isEmpty());
    }

    void logarithmicAxisHidesACurveWithCodesOfZero() {
        QVERIFY(WalkToFormulaPage(*FWindow, *FUi, TCharacteristic::Analytical));
        // Codes below 0 are clamped to 0 by the unsigned ADC.
        Child<TScriptAdvMemo>(FWindow.get(), "ScriptAdvMemo")
            ->setPlainText(QStringLiteral("NADC = Tk"));
        FWindow->Wizard()->Next();
        QCOMPARE(FWindow->Wizard()->CurrentIndex(), 2);
        auto* chart = Child<TResultsChartView>(FWindow.get(), "ResultChart");
        // A logarithmic axis has no place for 0, and the curve starts with a code of 0. The whole
        // series is hidden, and the linear scale must bring it back with its points unchanged.
        FWindow->Actions().Action(QStringLiteral("LogarithmicScaleResChart"))->trigger();
        QVERIFY(!chart->Series()->isVisible());
        FWindow->Actions().Action(QStringLiteral("LinearResChart"))->trigger();
        QVERIFY(chart->Series()->isVisible());
        QCOMPARE(chart->Series()->at(0).y(), 0.0);
    }

    void saveResultsGrid() {
        QVERIFY(WalkToGeneratePage(*FWindow, *FUi));
        const QString path = FOut.filePath(QStringLiteral("results.csv"));
        FUi->saveAnswers.append(path);
        Child<QToolButton>(FWindow.get(), "SpeedButton1")->click();
        QCOMPARE(FUi->saveRequests.size(), 1);
        // The dialog proposes the name without an extension and passes csv separately as the
        // default suffix. It starts in the working path that init() set.
        QCOMPARE(FUi->saveRequests.first().proposedFileName, QStringLiteral("thermistor"));
        QCOMPARE(FUi->saveRequests.first().defaultSuffix, QStringLiteral("csv"));
        QCOMPARE(FUi->saveRequests.first().initialFolder, FOut.path() + u'/');
        const QList<QByteArray> lines = FileBytes(path).split('\n');
        // The headings and 21 rows are 22 lines; split() adds an empty piece after the last LF,
        // which makes 23.
        QCOMPARE(lines.size(), 23);  // 22 lines, each ended by CR LF
        // The first heading contains a comma and is therefore quoted, and it is written without
        // the degree sign that the grid shows. Splitting at LF leaves the CR at the end of each
        // line.
        QCOMPARE(lines.first(), QByteArray("\"Temp, C\",NADC Code\r"));
        QVERIFY(lines.at(1).startsWith("-20.00,"));
    }

  private:
    /// 0 is the results tab; 1..4 count the four code tabs, which follow the accuracy tab.
    static int TabIndex(int index) { return index == 0 ? 0 : index + 1; }
    void ShowTab(int index) {
        Child<QTabWidget>(FWindow.get(), "PageControlSequence")->setCurrentIndex(TabIndex(index));
    }
    // Valid for 1 to 4, the tabs whose page is an editor. The cast gives null for a page of
    // another class, and editsRegenerateTheirOutputs() uses the result without checking it.
    QPlainTextEdit* CodeEditorOfTab(int index) {
        return qobject_cast<QPlainTextEdit*>(
            Child<QTabWidget>(FWindow.get(), "PageControlSequence")->widget(TabIndex(index)));
    }
    // Widgets are found by their object names, so renaming one in the window is noticed when the
    // tests run and not when they are compiled.
    QLineEdit* Edit(const char* name) const { return Child<QLineEdit>(FWindow.get(), name); }
    TCodeEditor* Editor(const char* name) const { return Child<TCodeEditor>(FWindow.get(), name); }

    // One folder for the whole run, removed with its content when the test object is destroyed.
    // Tests that need an empty folder make their own.
    QTemporaryDir FOut;
};

QTEST_MAIN(TestGeneratePage)
#include "tst_generate_page.moc"
