#pragma once
// Steps of the formula and generate-code page tests: a real thermistor on page 1, the
// walk to pages 2 and 3, and an observer of the progress window.

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QStringList>
#include <QTest>

#include "AppTestSupport.h"
#include "MainForm.h"
#include "ProgressBarForm.h"
#include "RadioGroup.h"
#include "StringGridView.h"
#include "Wizard.h"
#include "flow/Flow.h"

namespace quenlox::app::test {

/// A 10 kOhm NTC (1/T = A + B ln R + C ln^3 R).
inline const QStringList kNtc10kCoefficients = {
    QStringLiteral("1.129148e-3"), QStringLiteral("2.34125e-4"), QStringLiteral("8.76741e-8")};

/// How page 1 gets its characteristic.
enum class TCharacteristic { Analytical, Measured };

inline void TypeCoefficients(TfrmMain& window, const QStringList& values) {
    auto* grid = Child<TStringGridView>(&window, "CoefficientsGrid");
    for (int row = 0; row < values.size(); ++row)
        grid->model()->setData(grid->model()->index(row, 1), values.at(row), Qt::EditRole);
}

/// Opens the cell editor of `view` at (row, column) and types `text` over its content;
/// the editor stays open, as when the user goes on with a shortcut.
inline void TypeIntoOpenEditor(QAbstractItemView* view, int row, int column, const QString& text) {
    const QModelIndex index = view->model()->index(row, column);
    view->setFocus();
    view->setCurrentIndex(index);
    view->edit(index);
    auto* editor = qobject_cast<QLineEdit*>(view->indexWidget(index));
    QVERIFY(editor != nullptr);
    editor->setFocus();
    editor->selectAll();
    QTest::keyClicks(editor, text);
    QCOMPARE(QApplication::focusWidget(), editor);
}

/// Fills page 1 and presses Next; true when the wizard reached page 2.
inline bool WalkToFormulaPage(TfrmMain& window, TScriptedUiServices& ui,
                              TCharacteristic characteristic) {
    if (characteristic == TCharacteristic::Analytical) {
        TypeCoefficients(window, kNtc10kCoefficients);
    } else {
        Child<TRadioGroup>(&window, "RadioGroupFunctionForm")->Item(1)->click();
        ui.openAnswers.append(TestDataFile("ntcle100e3103.csv"));
        window.Actions().Action(QStringLiteral("LoadCSV"))->trigger();
    }
    window.Wizard()->Next();
    return window.Wizard()->CurrentIndex() == 1;
}

/// Page 1, then Next on page 2; true when the wizard reached page 3.
inline bool WalkToGeneratePage(TfrmMain& window, TScriptedUiServices& ui,
                               TCharacteristic characteristic = TCharacteristic::Analytical) {
    if (!WalkToFormulaPage(window, ui, characteristic))
        return false;
    window.Wizard()->Next();
    return window.Wizard()->CurrentIndex() == 2;
}

/// Records every show and hide of a progress window, with its text and bar position.
class TProgressObserver : public QObject {
  public:
    TProgressObserver() { qApp->installEventFilter(this); }
    ~TProgressObserver() override { qApp->removeEventFilter(this); }

    QStringList events;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* form = qobject_cast<TProgressBarForm*>(watched);
        if (form != nullptr && (event->type() == QEvent::Show || event->type() == QEvent::Hide)) {
            const auto* label = form->findChild<QLabel*>(QStringLiteral("Label1"));
            events.append(QStringLiteral("%1 '%2' at %3 caption '%4'")
                              .arg(event->type() == QEvent::Show ? "shown" : "hidden",
                                   label != nullptr ? label->text() : QString())
                              .arg(form->Position())
                              .arg(form->windowTitle()));
        }
        return QObject::eventFilter(watched, event);
    }
};

}  // namespace quenlox::app::test

Q_DECLARE_METATYPE(quenlox::app::test::TCharacteristic)
