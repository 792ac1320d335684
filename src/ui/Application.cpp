#include "ui/Application.h"

#include "app/AppFolders.h"
#include "app/GeneralSettings.h"
#include "app/SettingsFolderCheck.h"
#include "app/SingleInstance.h"
#include "app/StartupSteps.h"
#include "app/ToolTable.h"
#include "app/UnitLog.h"
#include "app/VersionReport.h"
#include "common/Debug.h"
#include "extras/UnitPlayer.h"
#include "ui/DesktopServiceActions.h"
#include "ui/LogForm.h"
#include "ui/UiFont.h"
#include "ui/UnitCodecSettings.h"
#include "ui/UnitFilters.h"
#include "ui/UnitInfo.h"
#include "ui/UnitMainEncoding.h"
#include "ui/LogindPowerActions.h"
#include "ui/MainFormContext.h"
#include "ui/MessageBoxPrompt.h"
#include "ui/UnitMain.h"
#include "ui/UnitSettings.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QIcon>

#include <clocale>
#include <memory>

namespace {
// Test hook: when set, the first instance appends every path handed over to
// it to this file, one per line, so a test can see what arrived.
constexpr char HandOverReportVariable[] = "SONICMILL_TEST_HANDOVER_FILE";

void reportHandOver(const QString &path)
{
    const QString reportFile = qEnvironmentVariable(HandOverReportVariable);
    if (reportFile.isEmpty())
        return;
    QFile file(reportFile);
    if (file.open(QIODevice::Append))
        file.write(path.toUtf8() + '\n');
}

QString chooseFolder(QWidget *parent, const QString &start)
{
    return QFileDialog::getExistingDirectory(parent, QString(), start);
}


// The finishing sound plays on a player of its own, made at the first sound,
// so that it neither waits for nor stops a preview.
DesktopServiceActions::SoundPlayer finishingSoundPlayer()
{
    auto player = std::make_shared<std::unique_ptr<TPlayer>>();
    return [player](const QString &wavFile) {
        if (!*player)
            *player = std::make_unique<TPlayer>(TPlayer::Options::fromEnvironment());
        TPlayer &sound = **player;
        if (!sound.initialised())
            return;
        sound.FileName = wavFile;
        sound.StartSeconds = 0;
        sound.EndSeconds = 0;
        sound.Play();
    };
}
} // namespace

void CreateOtherWindows(TMainForm &mainForm, const MainFormContext &context)
{
    auto *logForm = new TLogForm(context.folders.logDir, *context.prompt, &mainForm);
    mainForm.setLogForm(logForm);
    const AppFolders &folders = context.folders;
    logForm->setBundleExtras({folders.settingsFile(), folders.customFile(), folders.placementFile()},
                             [programDir = folders.programDir] {
                                 return VersionReportLines(programDir, Tools());
                             });
    if (auto *fileLog = dynamic_cast<FileLogWriter *>(context.log))
        QObject::connect(fileLog, &FileLogWriter::outputLineAdded, logForm,
                         &TLogForm::AddOutputLine);

    auto *infoForm = new TInfoForm(*context.prompt, context.log, &mainForm);
    mainForm.setInfoForm(infoForm);

    // The settings window reads its values at its place in the order.
    TSettingsForm *settingsForm = nullptr;
    if (context.general)
        settingsForm = new TSettingsForm(*context.general, context.folders, *context.prompt,
                                         *context.desktop, context.chooseFolder);

    EncodingControls *encoding = mainForm.encoding();
    auto *codecSettingsForm =
        new TCodecSettingsForm(encoding->codecSettings(), encoding->customOptions(),
                               context.folders, *context.prompt, *context.desktop, &mainForm);
    encoding->setCodecSettingsForm(codecSettingsForm);

    auto *filtersForm =
        new TFiltersForm(mainForm.effects(), context.folders.settingsFile(), &mainForm);
    mainForm.setFiltersForm(filtersForm);
    mainForm.setSettingsForm(settingsForm);

    for (QWidget *window :
         std::initializer_list<QWidget *>{logForm, infoForm, codecSettingsForm, filtersForm,
                                          settingsForm})
        if (window)
            ApplyUiFont(window, UiFontFace());
}

int RunMainWindow(const MainFormContext &context, SingleInstance *instance)
{
    TMainForm mainForm(context);
    CreateOtherWindows(mainForm, context);
    if (mainForm.endRequested())
        return 1;
    if (auto *boxes = dynamic_cast<MessageBoxPrompt *>(context.prompt)) {
        boxes->setParentWindow(&mainForm);
        boxes->setTrayIcon(mainForm.trayIcon());
    }

    if (instance) {
        QObject::connect(instance, &SingleInstance::pathReceived, &mainForm,
                         [&mainForm](const QString &path) {
                             reportHandOver(path);
                             mainForm.ReceiveHandedOverPath(path);
                         });
        QObject::connect(instance, &SingleInstance::activationRequested, &mainForm,
                         &TMainForm::BringToFront);
    }
    mainForm.show();
    return QApplication::exec();
}

int RunSonicMill(int argc, char **argv)
{
    QApplication app(argc, argv);
    // The playback library needs the "C" number format.
    std::setlocale(LC_NUMERIC, "C");

    // Paths are made absolute here: a first instance handed them over would
    // read a relative one against its own working folder.
    // Everything is a file or folder; a first "--" only ends the options.
    QStringList arguments = QApplication::arguments().mid(1);
    arguments.removeOne(QStringLiteral("--"));
    QStringList paths;
    for (const QString &argument : std::as_const(arguments))
        paths << (argument.isEmpty() ? argument
                                     : QDir::cleanPath(QDir::current().absoluteFilePath(argument)));
    SingleInstance instance;
    if (instance.start(paths) == SingleInstance::Outcome::HandedOver)
        return 0;

    MessageBoxPrompt prompt;
    DesktopServiceActions desktop;
    desktop.setSoundPlayer(finishingSoundPlayer());
    LogindPowerActions power;
    GeneralSettings general;

    MainFormContext context;
    context.folders.programDir = QApplication::applicationDirPath();
    StartupStatus brandingStatus;
    if (!LoadBrandingAtStart(context.folders.programDir, prompt, &context.branding, brandingStatus))
        return 1;
    QApplication::setApplicationName(context.branding.name);
    QApplication::setWindowIcon(QIcon(context.folders.programDir + QStringLiteral("/icon.png")));

    context.folders = AppFolders::forRunningProgram(ApplicationTitle());
    const SettingsFolderCheck settingsCheck =
        CheckSettingsFolder(context.folders, ApplicationTitle());
    context.folders.logDir = settingsCheck.logDir;
    context.startupWarnings = settingsCheck.warnings;
    for (const QString &warning : settingsCheck.warnings)
        DebugMessage(warning);
    FileLogWriter log(context.folders.logDir);
    context.commandLinePaths = paths;
    context.toolSearchPath = qEnvironmentVariable("PATH");
    context.prompt = &prompt;
    context.desktop = &desktop;
    context.power = &power;
    context.log = &log;
    context.general = &general;
    context.endApplication = [] { QCoreApplication::exit(0); };
    context.chooseFolder = chooseFolder;
    return RunMainWindow(context, &instance);
}
