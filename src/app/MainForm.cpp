#include "MainForm.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>

#include "AppLocale.h"
#include "CoreText.h"
#include "HelpSystem.h"
#include "LayoutMemory.h"
#include "ProjectActions.h"
#include "SelectApproxMethodPage.h"
#include "UiServices.h"
#include "UiTexts.h"
#include "Wizard.h"
#include "WorkingPath.h"
#include "codegen/DataFolder.h"
#include "flow/Flow.h"

// Pages 2 and 3 join the wizard as soon as their classes are part of the build.
#if __has_include("FormulaPage.h")
#include "FormulaPage.h"
#define QUENLOX_HAS_FORMULA_PAGE 1
#endif
#if __has_include("GenerateCodePage.h")
#include "GenerateCodePage.h"
#define QUENLOX_HAS_GENERATE_CODE_PAGE 1
#endif
#if !defined(QUENLOX_HAS_FORMULA_PAGE) || !defined(QUENLOX_HAS_GENERATE_CODE_PAGE)
#include "PendingPage.h"
#endif

namespace quenlox::app {

namespace {

QString ProgramFolder() {
    return QCoreApplication::applicationDirPath() + u'/';
}

/// The folder of the program's data: beside the program, or ../share/quenlox when
/// installed. When neither holds it, the error box says where the program looked and the
/// program's own folder stands in.
QString DataFolder(TAppExceptionHandler& errors) {
    QString folder = ProgramFolder();
    errors.Guard([&folder] { folder = FromCorePath(quenlox::FindDataFolder(ToCorePath(folder))); });
    return folder;
}

}  // namespace

TfrmMain::TfrmMain(TUiServices& ui, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                          Qt::WindowCloseButtonHint | Qt::WindowContextHelpButtonHint),
      FUi(ui),
      FErrors(ui, this),
      FActions(this) {
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(QString::fromUtf8(kApplicationTitle));
    resize(kClientWidth, kClientHeight);
    FormCreate();
    FLayoutRestored = RestoreLayout(this);
}

TfrmMain::~TfrmMain() {
    FormDestroy();
}

void TfrmMain::FormCreate() {
    // The error box handler exists with the window; every handler runs under it.
    FHelp = new THelpSystem(FUi, this);
    const QString dataFolder = DataFolder(FErrors);
    FHelp->SetHelpFile(dataFolder + QFileInfo(DefaultHelpFilePath()).fileName());
    LoadWorkingPath(ProgramFolder());
    // Measured data, configuration and thermistor, then the templates' buffers.
    FFlow =
        std::make_unique<quenlox::TQuenloxFlow>(ToCorePath(dataFolder), LocaleDecimalSeparator());
    BuildWizard();
    FProjectActions =
        new TProjectActions(this, *FFlow, *FWizard, *FCharacteristicPage, FUi, FErrors);
    FActions.Action(QStringLiteral("ShowPoints"))->setChecked(false);
    FCharacteristicPage->ShowStartState();
    // Until a project is opened or saved, the inputs are compared with the start state.
    FFlow->MarkInputsSaved();
}

void TfrmMain::FormDestroy() {
    SaveLayout(this);
    // The pages work on the flow: they go first.
    delete FProjectActions;
    FProjectActions = nullptr;
    delete FWizard;
    FWizard = nullptr;
    FCharacteristicPage = nullptr;
    FFlow.reset();
}

void TfrmMain::BuildWizard() {
    FWizard = new TWizard(this);
    FCharacteristicPage = new TSelectApproxMethodPage(*FFlow, FActions, FErrors, FWizard);
    FWizard->AddPage(FCharacteristicPage);
#ifdef QUENLOX_HAS_FORMULA_PAGE
    auto* formulaPage = new TFormulaPage(*FFlow, FActions, FErrors, FWizard);
    FWizard->AddPage(formulaPage);
#else
    FWizard->AddPage(new TPendingPage(QStringLiteral("WizardEnterParametersPage"),
                                      QString::fromUtf8(txt::kPage2Title), 185, FWizard));
#endif
#ifdef QUENLOX_HAS_GENERATE_CODE_PAGE
    auto* generatePage = new TGenerateCodePage(*FFlow, FActions, FErrors, FWizard);
    FWizard->AddPage(generatePage);
#ifdef QUENLOX_HAS_FORMULA_PAGE
    // Page 3's views are filled behind page 2's progress window, as part of Next.
    formulaPage->SetFillNextPage([generatePage](const std::function<void(int)>& progress,
                                                const std::function<void()>& awaitTexts) {
        generatePage->ShowGeneratedOutputs(progress, awaitTexts);
    });
#endif
#else
    FWizard->AddPage(new TPendingPage(QStringLiteral("WizardGenerateCodePage"),
                                      QString::fromUtf8(txt::kPage3Title), 186, FWizard));
#endif
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(FWizard);
    connect(FWizard, &TWizard::ExitRequested, this, &TfrmMain::WizardMainCancelButtonClick);
    connect(FWizard, &TWizard::HelpRequested, FHelp, &THelpSystem::ShowTopic);
}

void TfrmMain::WizardMainCancelButtonClick() {
    FErrors.Guard([this] { FProjectActions->Leave(); });
}

void TfrmMain::CentreOnScreen() {
    // The last run's place is kept.
    if (FLayoutRestored)
        return;
    const QScreen* screen =
        this->screen() != nullptr ? this->screen() : QGuiApplication::primaryScreen();
    if (screen == nullptr)
        return;
    QRect frame = frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    move(frame.topLeft());
}

}  // namespace quenlox::app
