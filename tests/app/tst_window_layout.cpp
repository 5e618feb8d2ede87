// The window uses the screen: it is resizable, shows every text whole at 800 x 600 and at
// its first size, gives extra room to the editor, the grids and the charts, and comes
// back at the size and with the splitters of the last run.

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QSplitter>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

#include "AccuracyTab.h"
#include "AppTestSupport.h"
#include "ElidingComboBox.h"
#include "MainForm.h"
#include "Wizard.h"
#include "WizardPage.h"
#include "WizardWalk.h"
#include "flow/Flow.h"

using namespace quenlox::app;
using namespace quenlox::app::test;

namespace {

/// Inside the viewport of a grid, an editor or a chart a widget may scroll out of sight.
bool InsideAScrolledArea(const QWidget* widget) {
    // A QScrollArea is itself a QAbstractScrollArea, so the second cast is what keeps it out: a
    // widget on a form inside a plain scroll area still counts as one to check.
    for (const QWidget* parent = widget->parentWidget(); parent != nullptr;
         parent = parent->parentWidget())
        if (qobject_cast<const QAbstractScrollArea*>(parent) != nullptr &&
            qobject_cast<const QScrollArea*>(parent) == nullptr)
            return true;
    return false;
}

/// Whether `widget` lies inside every one of its parents up to the window, or up to the
/// content of a scroll area, which shows the rest when scrolled.
bool InsideItsParents(const QWidget* widget) {
    // `rect` stays the widget's own rectangle and is moved into each parent's coordinates in turn,
    // so every ancestor is tested for clipping the widget itself. A label 120 wide at x = 700 ends
    // at 820 and is cut by a panel 800 wide.
    QRect rect = widget->rect();
    for (const QWidget* w = widget; !w->isWindow(); w = w->parentWidget()) {
        const QWidget* parent = w->parentWidget();
        // A scroll area's content is the child of its viewport, and the viewport is the child of
        // the QScrollArea, hence the look two levels up. Parents above the content are then not
        // tested.
        if (parent->parentWidget() != nullptr &&
            qobject_cast<const QScrollArea*>(parent->parentWidget()) != nullptr)
            return true;  // w is the scroll area's content
        rect.translate(w->pos());
        if (!parent->rect().contains(rect))
            return false;
    }
    return true;
}

/// The visible texts of `root` that are shown only in part, with their widget's name.
QStringList CutOffTexts(QWidget* root) {
    QStringList cut;
    // A text fails on either count: the caller found its widget too small, or a parent clips the
    // widget although it is large enough. Both give the same single entry.
    const auto check = [&cut](QWidget* widget, const QString& text, bool whole) {
        if (!whole || !InsideItsParents(widget))
            cut.append(widget->objectName() + QStringLiteral(" '") + text + u'\'');
    };
    for (QLabel* label : root->findChildren<QLabel*>()) {
        if (!label->isVisible() || label->text().trimmed().isEmpty() || InsideAScrolledArea(label))
            continue;
        // A wrapped label can be narrow as long as it is high enough for its present width; a
        // label on one line needs the full width of its hint.
        const bool whole = label->wordWrap()
                               ? label->height() >= label->heightForWidth(label->width())
                               : label->width() >= label->sizeHint().width();
        check(label, label->text(), whole);
    }
    // Qt names its own helper buttons, such as a toolbar's extension button, with the prefix
    // "qt_"; they are not texts of the program and are left out.
    for (QAbstractButton* button : root->findChildren<QAbstractButton*>()) {
        if (!button->isVisible() || button->text().isEmpty() || InsideAScrolledArea(button) ||
            button->objectName().startsWith(QStringLiteral("qt_")))
            continue;
        check(button, button->text(), button->width() >= button->minimumSizeHint().width());
    }
    for (QGroupBox* group : root->findChildren<QGroupBox*>())
        if (group->isVisible())
            check(group, group->title(), group->width() >= group->minimumSizeHint().width());
    // A long choice may end in "…" with the whole text as the hint, never be cut.
    for (QComboBox* box : root->findChildren<QComboBox*>()) {
        if (!box->isVisible())
            continue;
        // The eliding box is judged by the text it really shows, so a narrow one passes if its
        // hint makes up for the "…". An ordinary combo box has no such way out and must be wide
        // enough for its current text.
        if (const auto* eliding = qobject_cast<TElidingComboBox*>(box))
            check(box, box->currentText(),
                  eliding->ShownText() == box->currentText() ||
                      (eliding->ShownText().endsWith(u'\u2026') &&
                       box->toolTip() == box->currentText()));
        else
            check(box, box->currentText(),
                  box->width() >= box->fontMetrics().horizontalAdvance(box->currentText()) + 24);
    }
    // Grid cells that are on screen.
    for (QTableView* grid : root->findChildren<QTableView*>()) {
        if (!grid->isVisible())
            continue;
        // The fine sweep of the results view, -40 to 125 in steps of 0.001, has 165001 points, so
        // only the first 40 rows are measured.
        const int rows = std::min(grid->model()->rowCount(), 40);
        for (int column = 0; column < grid->model()->columnCount(); ++column) {
            if (grid->isColumnHidden(column))
                continue;
            for (int row = 0; row < rows; ++row) {
                const QModelIndex cell = grid->model()->index(row, column);
                const QString text = cell.data().toString();
                // An elided cell ends in "…" and has its whole text as the hint.
                const bool elided = grid->textElideMode() != Qt::ElideNone &&
                                    cell.data(Qt::ToolTipRole).toString() == text;
                if (!elided &&
                    grid->columnWidth(column) < grid->fontMetrics().horizontalAdvance(text) + 6)
                    cut.append(grid->objectName() + QStringLiteral(" cell '") + text + u'\'');
            }
            // A column title gets no allowance for eliding: it must fit the column even where the
            // cells below may be shortened.
            const QString title = grid->model()->headerData(column, Qt::Horizontal).toString();
            if (grid->columnWidth(column) < grid->fontMetrics().horizontalAdvance(title) + 6)
                cut.append(grid->objectName() + QStringLiteral(" title '") + title + u'\'');
        }
    }
    return cut;
}

// Results and Accuracy are two tabs of the same wizard page; Show() turns a view into a page and a
// tab.
enum class TView { Characteristic, Formula, Results, Accuracy };

}  // namespace

// Test data columns keep their values as QVariant, which needs the type declared. The macro
// specialises a Qt template, so it stands outside the unnamed namespace and ahead of the first
// use.
Q_DECLARE_METATYPE(TView)

class TestWindowLayout : public TWindowFixture {
    Q_OBJECT
  private slots:
    // QTest calls this before each test function and each data row, and cleanup() after it, so no
    // row starts on the page or with the inputs that another one left.
    void init() {
        StartWindow();
        FWindow->Flow().SetTemplateFolder(QUENLOX_TEMPLATE_DIR);
    }
    void cleanup() { CloseWindow(); }

    void windowIsResizableAndRemembersItsLayout() {
        QCOMPARE(FWindow->size(), QSize(kClientWidth, kClientHeight));
        // The other tests resize to 800 x 600, which a larger minimum size would prevent.
        QVERIFY(FWindow->minimumSize().width() <= 800);
        QVERIFY(FWindow->minimumSize().height() <= 600);
        QVERIFY(FWindow->maximumSize().width() > 2000);
        QVERIFY(WalkToFormulaPage(*FWindow, *FUi, TCharacteristic::Analytical));
        FWindow->resize(1200, 800);
        auto* splitter = Child<QSplitter>(FWindow.get(), "SplitterFormulaPage");
        QVERIFY(splitter != nullptr);
        splitter->setSizes({420, 700});
        // A splitter may adjust the sizes it is asked for to the room it has, so the sizes it
        // settled on are the ones to compare later, not 420 and 700.
        const QList<int> sizes = splitter->sizes();

        // The first window is destroyed before the second is created, so the size and the
        // splitters must come back from what was kept outside the window object.
        FWindow.reset();
        FWindow = CreateMainWindow(*FUi);
        QCOMPARE(FWindow->size(), QSize(1200, 800));
        QVERIFY(WalkToFormulaPage(*FWindow, *FUi, TCharacteristic::Analytical));
        QCOMPARE(Child<QSplitter>(FWindow.get(), "SplitterFormulaPage")->sizes(), sizes);
    }

    void everyTextIsShownWhole_data() {
        QTest::addColumn<TView>("view");
        QTest::addColumn<QSize>("size");
        // Two sizes with four views each make eight rows; the size is part of the row's name so
        // that a failure tells them apart.
        const QSize small(800, 600), first(kClientWidth, kClientHeight);
        for (const QSize& size : {small, first}) {
            const QByteArray at =
                QByteArray::number(size.width()) + 'x' + QByteArray::number(size.height());
            QTest::newRow("characteristic, measured data, " + at) << TView::Characteristic << size;
            QTest::newRow("formula with a circuit's parameters, " + at) << TView::Formula << size;
            QTest::newRow("results of a fine step, " + at) << TView::Results << size;
            QTest::newRow("accuracy, " + at) << TView::Accuracy << size;
        }
    }
    void everyTextIsShownWhole() {
        QFETCH(TView, view);
        QFETCH(QSize, size);
        FWindow->resize(size);
        Show(view);
        // A page that needs more room could push the window larger, and its texts would then fit
        // for the wrong reason. This comparison, made after the page is shown, rules that out.
        QCOMPARE(FWindow->size(), size);
        const QStringList cut = CutOffTexts(FWindow.get());
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(u'\n')));
        // CutOffTexts() accepts a shortened circuit name with its hint, as may happen at 800 wide;
        // at the first size the name must stand there unshortened.
        if (view == TView::Formula && size.width() == kClientWidth)
            QCOMPARE(Child<TElidingComboBox>(FWindow.get(), "ComboBoxCircuit")->ShownText(),
                     Child<QComboBox>(FWindow.get(), "ComboBoxCircuit")->currentText());
    }

    void everyFormOfTheCharacteristicIsShownWhole_data() {
        QTest::addColumn<int>("form");
        // The row's number is the index of the radio button that gets clicked, so these names must
        // stay in the order of the buttons.
        const char* forms[] = {"analytical",   "measured data", "beta",     "three points",
                               "platinum RTD", "silicon PTC",   "R-T table"};
        for (int form = 0; form < 7; ++form) QTest::newRow(forms[form]) << form;
    }
    void everyFormOfTheCharacteristicIsShownWhole() {
        QFETCH(int, form);
        FWindow->resize(800, 600);
        Child<TRadioGroup>(FWindow.get(), "RadioGroupFunctionForm")->Item(form)->click();
        QTest::qWait(50);  // the relayout of the texts the form shows
        QCOMPARE(FWindow->size(), QSize(800, 600));
        const QStringList cut = CutOffTexts(FWindow.get());
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(u'\n')));
    }

    void extraRoomGoesToTheEditorTheGridsAndTheCharts() {
        // The sizes come in the order of the views and, within a view, of the names. Child()
        // searches the whole window, so visibility decides which of the six belong to the view on
        // show.
        const auto sizesAt = [this](const QSize& size) {
            FWindow->resize(size);
            QList<QSize> sizes;
            for (TView view :
                 {TView::Characteristic, TView::Formula, TView::Results, TView::Accuracy}) {
                Show(view);
                for (const char* name : {"DataGrid", "ResistanceChart", "ScriptAdvMemo",
                                         "ResultsGrid", "ResultChart", "AccuracyChart"})
                    if (auto* widget = Child<QWidget>(FWindow.get(), name); widget->isVisible())
                        sizes.append(widget->size());
            }
            return sizes;
        };
        const QList<QSize> small = sizesAt({800, 600});
        const QList<QSize> large = sizesAt({1600, 1000});
        // Six entries fix the indices used below: 0 DataGrid, 1 ResistanceChart, 2 ScriptAdvMemo,
        // 3 ResultsGrid, 4 ResultChart, 5 AccuracyChart.
        QCOMPARE(small.size(), 6);
        QCOMPARE(large.size(), small.size());
        // The window grows by 800 x 400; each widget must take more than 250 of the height, and
        // the editor and the charts more than 400 of the width.
        for (int i = 0; i < small.size(); ++i) {
            QVERIFY2(large[i].height() > small[i].height() + 250, qPrintable(QString::number(i)));
            // The grids keep the width of their columns; the editor and the charts widen.
            if (i != 0 && i != 3)
                QVERIFY2(large[i].width() > small[i].width() + 400, qPrintable(QString::number(i)));
        }
    }

    /// A shortened item's hint is its whole text; an item that fits has the program's hint,
    /// whichever item came before it.
    void anElidedItemsHintGivesWayToTheProgramsHint() {
        TElidingComboBox box(nullptr);
        box.setToolTip(QStringLiteral("the program's hint"));
        const QString longText = QStringLiteral("a description far too long for the box");
        box.addItems({longText, QStringLiteral("short"), longText + QStringLiteral(" again")});
        // At a width of 80 the long texts have to be shortened while "short" fits, so moving
        // between the items switches between the two kinds of hint.
        box.resize(80, box.sizeHint().height());
        box.setCurrentIndex(2);
        QCOMPARE(box.toolTip(), box.currentText());
        QVERIFY(box.ShownText() != box.currentText());
        box.setCurrentIndex(1);
        QCOMPARE(box.toolTip(), QStringLiteral("the program's hint"));
        box.setCurrentIndex(0);
        QCOMPARE(box.toolTip(), longText);
        // The hint is replaced while a shortened item is current; the box must remember it and
        // bring it out at the next item that fits.
        box.setToolTip(QStringLiteral("a new hint"));
        box.setCurrentIndex(1);
        QCOMPARE(box.toolTip(), QStringLiteral("a new hint"));
    }

  private:
    // The slow preparation runs on the first call for a window; after that the result table is
    // filled, so going through the views again only turns pages.
    void Show(TView view) {
        TPreparedInputs steps{*FWindow, *FUi};
        if (FWindow->Wizard()->CurrentIndex() == 0 && FWindow->Flow().ResultTable().Count == 0)
            steps.Prepare();
        const int page = view == TView::Characteristic ? 0 : view == TView::Formula ? 1 : 2;
        while (FWindow->Wizard()->CurrentIndex() > page) FWindow->Wizard()->Back();
        while (FWindow->Wizard()->CurrentIndex() < page) FWindow->Wizard()->Next();
        QCOMPARE(FWindow->Wizard()->CurrentIndex(), page);
        if (page == 2)
            Child<QTabWidget>(FWindow.get(), "PageControlSequence")
                ->setCurrentIndex(view == TView::Accuracy ? 1 : 0);
        // Delivers the pending show and layout events, so that the caller measures the final
        // sizes.
        QApplication::processEvents();
    }

    /// Measured data on page 1, a circuit with parameters and a fine step on page 2.
    struct TPreparedInputs {
        TfrmMain& window;
        TScriptedUiServices& ui;
        // Leaves the window on page 0 with results computed: the walk ends on page 1, Next() leads
        // to page 2, and Back() is called twice.
        void Prepare() {
            QVERIFY(WalkToFormulaPage(window, ui, TCharacteristic::Measured));
            auto* circuit = Child<QComboBox>(&window, "ComboBoxCircuit");
            const int index = circuit->findData(QStringLiteral("pullup-divider"));
            circuit->setCurrentIndex(index);
            // Qt emits `activated` for a choice by the user, not for setCurrentIndex(), so it is
            // emitted here to have the circuit taken over as if picked by hand.
            emit circuit->activated(index);
            const QStringList range{"-40", "125", "0.001"};
            const char* fields[] = {"EditTempMin", "EditTempMax", "EditTempStep"};
            for (int i = 0; i < 3; ++i) Child<QLineEdit>(&window, fields[i])->setText(range[i]);
            window.Wizard()->Next();
            QCOMPARE(window.Wizard()->CurrentIndex(), 2);
            auto* accuracy = window.findChild<TAccuracyTab*>(QStringLiteral("TabSheetAccuracy"));
            Child<QTabWidget>(&window, "PageControlSequence")->setCurrentIndex(1);
            // Runs the event loop for up to 20 seconds until the accuracy tab has finished, so the
            // views are not measured halfway through its work.
            QTRY_VERIFY_WITH_TIMEOUT(!accuracy->Computing(), 20000);
            window.Wizard()->Back();
            window.Wizard()->Back();
        }
    };
};

QTEST_MAIN(TestWindowLayout)
#include "tst_window_layout.moc"
