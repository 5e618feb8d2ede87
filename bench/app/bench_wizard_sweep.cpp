// Next on the formula page to the generate-code page shown, in the real window on the
// offscreen platform: a 100 001-row sweep (-50 to 50 in steps of 0.001, 16-bit ADC)
// with the progress window, the results grid and chart and the four generated texts;
// against the bare sweep (BuildCodeTable with the formula evaluator) of the same rows. At
// the end the program prints Next as a ratio to the bare sweep, from the same run.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

#include "BenchSupport.h"
#include "MainForm.h"
#include "StringGridView.h"
#include "UiServices.h"
#include "Wizard.h"
#include "flow/Flow.h"
#include "formula/FormulaEvaluator.h"
#include "model/Configuration.h"
#include "model/TableData.h"
#include "model/Thermistor.h"

using namespace quenlox::app;

namespace {

/// No box may open during the benchmark: any box ends it with the box's text.
class TFailingUiServices : public TUiServices {
  public:
    void ShowError(QWidget*, const QString&, const QString& text) override { Fail(text); }
    void ShowInformation(QWidget*, const QString&, const QString& text) override { Fail(text); }
    bool Confirm(QWidget*, const QString&, const QString&) override { return false; }
    QString GetOpenFileName(QWidget*, const TFileDialogRequest&) override { return {}; }
    QString GetSaveFileName(QWidget*, const TFileDialogRequest&) override { return {}; }
    void Beep() override {}

  private:
    static void Fail(const QString& text) { qFatal("unexpected box: %s", qPrintable(text)); }
};

void TypeCoefficients(TfrmMain& window) {
    auto* grid = window.findChild<TStringGridView*>(QStringLiteral("CoefficientsGrid"));
    const QStringList values = {QStringLiteral("1.129148e-3"), QStringLiteral("2.34125e-4"),
                                QStringLiteral("8.76741e-8")};
    for (int row = 0; row < values.size(); ++row)
        grid->model()->setData(grid->model()->index(row, 1), values.at(row), Qt::EditRole);
}

/// The window on page 2 with the 100 001-row sweep set up.
std::unique_ptr<TfrmMain> WindowOnFormulaPage(TUiServices& ui) {
    auto window = std::make_unique<TfrmMain>(ui);
    window->Flow().SetTemplateFolder(QUENLOX_TEMPLATE_DIR);
    window->show();
    if (!QTest::qWaitForWindowExposed(window.get()))
        qFatal("the main window was not exposed");
    TypeCoefficients(*window);
    window->Wizard()->Next();
    const auto edit = [&window](const char* name) {
        return window->findChild<QLineEdit*>(QString::fromUtf8(name));
    };
    edit("EditTempMin")->setText(QStringLiteral("-50"));
    edit("EditTempMax")->setText(QStringLiteral("50"));
    edit("EditTempStep")->setText(QStringLiteral("0.001"));
    window->findChild<QComboBox*>(QStringLiteral("ComboBoxADCResolution"))->setCurrentIndex(10);
    return window;
}

/// What the window benchmark works in, made after the QApplication and destroyed before
/// it: settings in a folder of its own (removed at the end), the window on page 2.
class TWizardBench {
  public:
    TWizardBench() {
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, FSettings.path());
        FWindow = WindowOnFormulaPage(FUi);
    }
    TfrmMain& Window() { return *FWindow; }

  private:
    QTemporaryDir FSettings;
    TFailingUiServices FUi;
    std::unique_ptr<TfrmMain> FWindow;
};

TWizardBench* gBench = nullptr;

/// Each run is one Next from page 2; the ADC resolution alternates between 16 and 15 bits
/// so that every run shows new codes and new texts. Medians of single runs, as a user
/// meets them after the first (which also builds the window's caches).
void BM_NextToGeneratePage100001Rows(benchmark::State& state) {
    TfrmMain& window = gBench->Window();
    auto* resolution = window.findChild<QComboBox*>(QStringLiteral("ComboBoxADCResolution"));
    for (auto _ : state) {
        window.Wizard()->Next();
        QCoreApplication::processEvents();  // page 3 laid out and painted
        state.PauseTiming();
        if (window.Wizard()->CurrentIndex() != 2)
            state.SkipWithError("the wizard did not reach page 3");
        window.Wizard()->Back();
        resolution->setCurrentIndex(resolution->currentIndex() == 10 ? 9 : 10);
        // Page entry writes the same sweep back into the edits.
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["rows"] = window.Flow().ResultTable().Count;
}
BENCHMARK(BM_NextToGeneratePage100001Rows)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(9)
    ->ComputeStatistics("min", [](const std::vector<double>& v) {
        return *std::min_element(v.begin(), v.end());
    });

/// The reference: the same sweep as the window's, through BuildCodeTable alone.
void BM_BareBuildCodeTable100001Rows(benchmark::State& state) {
    quenlox::TThermistorConfiguration configuration;
    const long double coefficients[] = {1.129148e-3L, 2.34125e-4L, 8.76741e-8L};
    for (int i = 0; i < 3; ++i) configuration.SetCoefficientValue(i, coefficients[i]);
    configuration.TempratureMin = -50;
    configuration.TempratureMax = 50;
    configuration.TemperatureSteps = 0.001L;
    configuration.SetADCResolution(10);
    configuration.ADCType = 0;
    quenlox::TTableData measured(100);
    quenlox::TFormulaEvaluator evaluator(configuration);
    evaluator.SetFormulaLines(quenlox::kStartFormulaLines);
    quenlox::TThermistor thermistor(configuration, evaluator.AsCodeFunction(), measured);
    for (auto _ : state) {
        thermistor.BuildCodeTable();
        benchmark::DoNotOptimize(thermistor.ResultTable.GetValue(100000));
    }
    state.counters["rows"] = thermistor.ResultTable.Count;
}
BENCHMARK(BM_BareBuildCodeTable100001Rows)->Unit(benchmark::kMillisecond)->Repetitions(3);

void PrintNextRatio(const bench::TRunFigures& figures, std::FILE* out) {
    std::fprintf(out, "\n");
    bench::PrintRatio(figures, out, "BM_NextToGeneratePage100001Rows",
                      "BM_BareBuildCodeTable100001Rows");
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Without a runtime folder Qt makes one in the temporary folder and leaves it there.
    QTemporaryDir runtime;
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR"))
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    QApplication application(argc, argv);
    TWizardBench wizard;
    gBench = &wizard;
    const int status = bench::RunBenchmarks(argc, argv, PrintNextRatio);
    gBench = nullptr;
    return status;
}
