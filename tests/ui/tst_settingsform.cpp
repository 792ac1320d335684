#include "app/AppFolders.h"
#include "app/GeneralSettings.h"
#include "app/GeneralSettingsRules.h"
#include "common/IniFile.h"
#include "fixtures/AppHome.h"
#include "fixtures/MainWindowFixture.h"
#include "fixtures/Recorders.h"
#include "ui/UnitCodecSettings.h"
#include "ui/UnitMain.h"
#include "ui/UnitMainCd.h"
#include "ui/UnitMainEncoding.h"
#include "ui/UnitSettings.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <QTreeView>

// The general settings window driven through its named controls.
class TestSettingsForm : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void pagesAndControls();
    void freshStartShowsDefaultsAndStoredPageBeyondTheLastOpensGeneral();
    void dependencies_data();
    void dependencies();
    void valuesRoundTripAndEscapeSaves();
    void handEditedValuesOutOfRange();
    void tempFolderBrowse_data();
    void tempFolderBrowse();
    void resets();
    void helpSeeLogsAndShellEntry();
    void openedFromTheMainWindow();
    void missingTempFolderOpensTheWindowAtStart();

private:
    void createForm();
    QWidget *control(const QString &name) const;
    void act(const QString &action);
    QString valueOf(const QString &name) const;
    IniFile stored() const { return IniFile(m_folders.settingsFile()); }

    std::unique_ptr<AppHome> m_home;
    AppFolders m_folders;
    RecordingPrompt m_prompt;
    RecordingDesktopActions m_desktop;
    GeneralSettings m_settings;
    QString m_folderAnswer;
    QString m_outputFolder;
    std::unique_ptr<TSettingsForm> m_form;
};

void TestSettingsForm::init()
{
    m_home = std::make_unique<AppHome>();
    const QString programDir = m_home->root() + QStringLiteral("/program");
    QDir().mkpath(programDir);
    m_folders = AppFolders::forTitle(QStringLiteral("SonicMill"), programDir);
    m_prompt.calls.clear();
    m_desktop.calls.clear();
    m_folderAnswer.clear();
    m_outputFolder.clear();
    createForm();
}

void TestSettingsForm::cleanup()
{
    m_form.reset();
    m_home.reset();
}

void TestSettingsForm::createForm()
{
    m_form.reset();
    m_settings = GeneralSettings();
    m_form = std::make_unique<TSettingsForm>(
        m_settings, m_folders, m_prompt, m_desktop,
        [this](QWidget *, const QString &) { return m_folderAnswer; });
    m_form->setOutputFolderSource([this] { return m_outputFolder; });
}

QWidget *TestSettingsForm::control(const QString &name) const
{
    QWidget *widget = m_form->findChild<QWidget *>(name);
    if (!widget)
        qFatal("no control %s", qPrintable(name));
    return widget;
}

// "Name=value": a list index, a bar position, "1"/"0" for a check box (by a
// click), text typed into an edit; "Name" alone clicks a button.
void TestSettingsForm::act(const QString &action)
{
    const int eq = action.indexOf(QLatin1Char('='));
    QWidget *widget = control(eq < 0 ? action : action.left(eq));
    const QString value = action.mid(eq + 1);
    if (auto *box = qobject_cast<QComboBox *>(widget)) {
        box->setCurrentIndex(value.toInt());
    } else if (auto *bar = qobject_cast<QSlider *>(widget)) {
        bar->setValue(value.toInt());
    } else if (auto *check = qobject_cast<QCheckBox *>(widget)) {
        if (check->isChecked() != (value == QLatin1String("1")))
            check->click();
    } else if (auto *edit = qobject_cast<QLineEdit *>(widget)) {
        edit->clear();
        QTest::keyClicks(edit, value);
    } else if (auto *button = qobject_cast<QPushButton *>(widget)) {
        button->click();
    }
}

QString TestSettingsForm::valueOf(const QString &name) const
{
    QWidget *widget = control(name);
    if (auto *box = qobject_cast<QComboBox *>(widget))
        return QString::number(box->currentIndex());
    if (auto *bar = qobject_cast<QSlider *>(widget))
        return QString::number(bar->value());
    if (auto *check = qobject_cast<QCheckBox *>(widget))
        return check->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
    if (auto *edit = qobject_cast<QLineEdit *>(widget))
        return edit->text();
    return QString();
}

void TestSettingsForm::pagesAndControls()
{
    auto *pages = qobject_cast<QTabWidget *>(control(QStringLiteral("SettingsPages")));
    QStringList captions;
    for (int i = 0; i < pages->count(); ++i)
        captions.append(pages->tabText(i));
    QCOMPARE(captions, (QStringList{"General", "Encoding", "Artwork && Tags", "ReplayGain",
                                    "File Adding", "CD Ripper", "Interface"}));
    QCOMPARE(m_form->windowTitle(), QStringLiteral("Settings [ESC to close]"));
    // Every value's control, and each list with its items.
    const QStringList names = {
        "TempEdit", "CheckUpdateBtn", "PostEncode2List", "ProcessCountList", "TagsBtn",
        "FolderStructBtn", "FolderStructList", "AACExtList", "ArtworkBtn", "Artwork2Btn",
        "ArtworkSuffixBtn", "FolderSuffixBtn", "ArtworkList", "ArtworkPriortyList",
        "ResizeArtworkbtn", "WidthEdit", "HeightEdit", "AlwaysTopBtn", "CustomFolderEdit",
        "CustomFileNameEdit", "LogEnableBtn", "OverWriteList", "PlayWavBtn", "DontTrimBtn",
        "IgnoreCueBtn", "ReplayGainBtn", "ReplayGainBar", "RGAutoLowerBtn", "RGLToLBtn",
        "FileLenghtList", "FileLengthEdit", "ShowExtraColumnsBtn", "ClrListAfterEncodeBtn",
        "ShowTextToolbarBtn", "DirDepthEdit", "ToolTagBtn", "FileExtFilterEdit", "DecodeBtn",
        "UseMediaInfoBtn", "CDParanoidBtn", "CDJitterBtn", "CDServerEdit", "CDEmailEdit",
        "CDDownloadCoverBtn", "RevertDefBtn", "SelectTmpBtn", "ResetTmpBtn", "ResetProcessBtn",
        "RGResetBtn", "ReplayGainEdit", "SeeLogBtn", "sButton1", "sButton3", "ShellRegisterBtn",
        "ShellUnregisterBtn", "DiscLookupList", "MBHostEdit", "CAAHostEdit", "MBContactEdit",
        "MBResetBtn", "CDReadOffsetEdit", "AccurateRipEdit"};
    for (const QString &name : names)
        QVERIFY2(m_form->findChild<QWidget *>(name), qPrintable(name));
    auto items = [this](const char *name) {
        auto *box = qobject_cast<QComboBox *>(control(QLatin1String(name)));
        QStringList texts;
        for (int i = 0; i < box->count(); ++i)
            texts.append(box->itemText(i));
        return texts;
    };
    QCOMPARE(items("PostEncode2List"), GeneralSettingsLists::PostEncodeActions());
    QCOMPARE(items("ProcessCountList").size(), 16);
    QCOMPARE(items("ProcessCountList").last(), QStringLiteral("16"));
    QCOMPARE(items("FileLenghtList"), GeneralSettingsLists::FileLengthFilters());
    QCOMPARE(items("DiscLookupList"), GeneralSettingsLists::DiscLookups());
    // The temporary folder is chosen only through Browse and Reset.
    QVERIFY(qobject_cast<QLineEdit *>(control(QStringLiteral("TempEdit")))->isReadOnly());
    // Always shown disabled.
    QVERIFY(!control(QStringLiteral("RevertDefBtn"))->isEnabled());
}

void TestSettingsForm::freshStartShowsDefaultsAndStoredPageBeyondTheLastOpensGeneral()
{
    QCOMPARE(valueOf("TempEdit"), m_folders.defaultTempDir);
    QCOMPARE(valueOf("ProcessCountList"), QString::number(DefaultProcessIndex(CpuCount())));
    QCOMPARE(valueOf("DontTrimBtn"), QStringLiteral("0"));
    QCOMPARE(valueOf("ReplayGainBar"), QStringLiteral("890"));
    QCOMPARE(valueOf("ReplayGainEdit"), QStringLiteral("89"));
    QCOMPARE(valueOf("CDServerEdit"), DefaultCddbServer);
    QVERIFY(m_prompt.calls.isEmpty());

    // A stored page index of 9 opens the window on "General"; 5 on "CD Ripper".
    for (const auto &[storedPage, shownPage] : {std::pair{9, 0}, std::pair{5, 5}}) {
        IniFile ini(m_folders.settingsFile());
        ini.writeInteger(QStringLiteral("Settings"), QStringLiteral("Settings"), storedPage);
        QDir().mkpath(m_folders.settingsDir);
        QVERIFY(ini.save());
        createForm();
        m_form->showPage();
        QCOMPARE(qobject_cast<QTabWidget *>(control(QStringLiteral("SettingsPages")))->currentIndex(),
                 shownPage);
    }
}

void TestSettingsForm::dependencies_data()
{
    QTest::addColumn<QStringList>("actions");
    QTest::addColumn<QStringList>("enabled");
    QTest::addColumn<QStringList>("disabled");
    auto row = [](const char *name, QStringList actions, QStringList on, QStringList off) {
        QTest::newRow(name) << actions << on << off;
    };
    // Artwork.
    row("artwork off", {"ArtworkBtn=0"}, {},
        {"ArtworkList", "Artwork2Btn", "ArtworkSuffixBtn", "ArtworkPriortyList"});
    row("artwork extract", {"ArtworkBtn=1", "ArtworkList=0"},
        {"ArtworkList", "Artwork2Btn", "ArtworkSuffixBtn"}, {"ArtworkPriortyList"});
    row("artwork embed", {"ArtworkBtn=1", "ArtworkList=1"}, {"ArtworkList", "ArtworkPriortyList"},
        {"Artwork2Btn", "ArtworkSuffixBtn"});
    row("artwork embed then off", {"ArtworkBtn=1", "ArtworkList=1", "ArtworkBtn=0"}, {},
        {"ArtworkList", "Artwork2Btn", "ArtworkSuffixBtn", "ArtworkPriortyList"});
    // Folder structure.
    row("full tree", {"FolderStructBtn=1", "FolderStructList=0"}, {"FolderStructList"},
        {"CustomFolderEdit", "CustomFileNameEdit", "DirDepthEdit"});
    row("one parent", {"FolderStructBtn=1", "FolderStructList=1"}, {"FolderStructList"},
        {"CustomFolderEdit", "CustomFileNameEdit", "DirDepthEdit"});
    row("custom tree", {"FolderStructBtn=1", "FolderStructList=2"},
        {"FolderStructList", "CustomFolderEdit", "CustomFileNameEdit"}, {"DirDepthEdit"});
    row("custom depth", {"FolderStructBtn=1", "FolderStructList=3"},
        {"FolderStructList", "DirDepthEdit"}, {"CustomFolderEdit", "CustomFileNameEdit"});
    row("structure off", {"FolderStructBtn=1", "FolderStructList=2", "FolderStructBtn=0"}, {},
        {"FolderStructList", "CustomFolderEdit", "CustomFileNameEdit", "DirDepthEdit"});
    // File length.
    row("all files", {"FileLenghtList=0"}, {}, {"FileLengthEdit"});
    row("longer than", {"FileLenghtList=1"}, {"FileLengthEdit"}, {});
    row("shorter than", {"FileLenghtList=2"}, {"FileLengthEdit"}, {});
    // ReplayGain, resize, tags.
    row("replaygain on", {"ReplayGainBtn=1"},
        {"ReplayGainBar", "ReplayGainEdit", "RGAutoLowerBtn", "RGResetBtn"}, {});
    row("replaygain off", {"ReplayGainBtn=1", "ReplayGainBtn=0"}, {},
        {"ReplayGainBar", "ReplayGainEdit", "RGAutoLowerBtn", "RGResetBtn"});
    row("resize on", {"ResizeArtworkbtn=1"}, {"WidthEdit", "HeightEdit"}, {});
    row("resize off", {"ResizeArtworkbtn=0"}, {}, {"WidthEdit", "HeightEdit"});
    row("tags on", {"TagsBtn=1"}, {"ToolTagBtn"}, {});
    row("tags off", {"TagsBtn=0"}, {}, {"ToolTagBtn"});
    row("revert stays disabled", {"TagsBtn=0", "TagsBtn=1"}, {}, {"RevertDefBtn"});
}

void TestSettingsForm::dependencies()
{
    QFETCH(QStringList, actions);
    QFETCH(QStringList, enabled);
    QFETCH(QStringList, disabled);
    for (const QString &action : actions)
        act(action);
    for (const QString &name : enabled)
        QVERIFY2(control(name)->isEnabled(), qPrintable(name));
    for (const QString &name : disabled)
        QVERIFY2(!control(name)->isEnabled(), qPrintable(name));
    // The window and the rule function agree on every dependent control, and
    // a new window over the saved values shows the same states (load runs
    // the rules).
    const QHash<QString, bool> rules = GeneralSettingsEnabledControls(m_settings);
    for (const QString &name : GeneralSettingsDependentControls())
        QCOMPARE(control(name)->isEnabled(), rules.value(name));
    QTest::keyClick(m_form.get(), Qt::Key_Escape);
    createForm();
    for (const QString &name : enabled)
        QVERIFY2(control(name)->isEnabled(), qPrintable(name));
    for (const QString &name : disabled)
        QVERIFY2(!control(name)->isEnabled(), qPrintable(name));
}

void TestSettingsForm::valuesRoundTripAndEscapeSaves()
{
    m_form->showPage(TSettingsForm::ArtworkPage);
    const QStringList actions = {
        "CheckUpdateBtn=0", "PostEncode2List=2", "ProcessCountList=3", "TagsBtn=0",
        "FolderStructBtn=1", "FolderStructList=2", "AACExtList=4", "ArtworkBtn=1",
        "ArtworkList=0", "Artwork2Btn=1", "ArtworkSuffixBtn=1", "FolderSuffixBtn=0",
        "ResizeArtworkbtn=1", "WidthEdit=640", "HeightEdit=480", "AlwaysTopBtn=1",
        "CustomFolderEdit=[artist]/[album]", "CustomFileNameEdit=[track] - [title]",
        "LogEnableBtn=1", "OverWriteList=2", "PlayWavBtn=0", "DontTrimBtn=1", "IgnoreCueBtn=1",
        "ReplayGainBtn=1", "ReplayGainBar=955", "RGAutoLowerBtn=0", "RGLToLBtn=0",
        "FileLenghtList=2", "FileLengthEdit=30", "ShowExtraColumnsBtn=0",
        "ClrListAfterEncodeBtn=1", "ShowTextToolbarBtn=0", "FileExtFilterEdit=mp3;wma",
        "DecodeBtn=0", "UseMediaInfoBtn=1", "CDParanoidBtn=1", "CDJitterBtn=1",
        "CDServerEdit=cddb.example.org", "CDEmailEdit=me@example.org", "CDDownloadCoverBtn=0",
        "DiscLookupList=2", "MBHostEdit=http://mb.example.org",
        "CAAHostEdit=http://caa.example.org", "MBContactEdit=me@example.org",
        "CDReadOffsetEdit=-30", "AccurateRipEdit="};
    for (const QString &action : actions)
        act(action);
    QCOMPARE(valueOf("ReplayGainEdit"), QStringLiteral("95.5"));
    QTest::keyClick(m_form.get(), Qt::Key_Escape);
    QVERIFY(!m_form->isVisible());

    // Stored under the keys of the settings file.
    const IniFile ini = stored();
    QCOMPARE(ini.readString("Settings", "Update", "?"), QStringLiteral("0"));
    QCOMPARE(ini.readString("Settings", "Process", "?"), QStringLiteral("3"));
    QCOMPARE(ini.readString("Settings", "Settings", "?"), QStringLiteral("2"));
    QCOMPARE(ini.readString("settings", "RGvalue", "?"), QStringLiteral("955"));
    QCOMPARE(ini.readString("settings", "folderstr", "?"), QStringLiteral("[artist]/[album]"));
    QCOMPARE(ini.readString("settings", "trimming", "?"), QStringLiteral("1"));
    QCOMPARE(ini.readString("settings", "decode", "?"), QStringLiteral("0"));
    QCOMPARE(ini.readString("settings", "disclookup", "?"), QStringLiteral("2"));
    QCOMPARE(ini.readString("settings", "mbhost", "?"), QStringLiteral("http://mb.example.org"));
    QCOMPARE(ini.readString("settings", "cdreadoffset", "?"), QStringLiteral("-30"));
    QCOMPARE(ini.readString("settings", "accuraterip", "?"), QString());

    // A new window shows every value again.
    createForm();
    for (const QString &action : actions) {
        const int eq = action.indexOf(QLatin1Char('='));
        QCOMPARE(valueOf(action.left(eq)), action.mid(eq + 1));
    }
    // The close box saves too.
    act(QStringLiteral("CDServerEdit=other.example.org"));
    m_form->show();
    m_form->close();
    QCOMPARE(stored().readString("settings", "cdserver", "?"), QStringLiteral("other.example.org"));
}

void TestSettingsForm::handEditedValuesOutOfRange()
{
    QDir().mkpath(m_folders.settingsDir);
    QFile file(m_folders.settingsFile());
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("[Settings]\nTemp=/\nProcess=99\nfolder3=-1\nSettings=42\nPost=7\n"
               "[settings]\nRGvalue=5000\nartw=abc\ndirdepth=0\nskiplist=3\nfilelength2=-20\n"
               "artworklist=2\n");
    file.close();
    createForm();
    QCOMPARE(valueOf("TempEdit"), m_folders.defaultTempDir);
    QCOMPARE(m_prompt.calls.size(), 1);
    QVERIFY2(m_prompt.calls.first().startsWith(QStringLiteral("message|Warning|The temp folder / ")),
             qPrintable(m_prompt.calls.first()));
    QCOMPARE(valueOf("ProcessCountList"), QString::number(DefaultProcessIndex(CpuCount())));
    QCOMPARE(valueOf("FolderStructList"), QStringLiteral("0"));
    QCOMPARE(valueOf("PostEncode2List"), QStringLiteral("0"));
    QCOMPARE(valueOf("ReplayGainBar"), QStringLiteral("890"));
    QCOMPARE(valueOf("WidthEdit"), QStringLiteral("300"));
    QCOMPARE(valueOf("DirDepthEdit"), QStringLiteral("1"));
    QCOMPARE(valueOf("OverWriteList"), QStringLiteral("0"));
    QCOMPARE(valueOf("FileLengthEdit"), QStringLiteral("1800"));
    QCOMPARE(valueOf("ArtworkList"), QStringLiteral("0"));
    m_form->showPage();
    QCOMPARE(qobject_cast<QTabWidget *>(control(QStringLiteral("SettingsPages")))->currentIndex(), 0);
}

void TestSettingsForm::tempFolderBrowse_data()
{
    QTest::addColumn<QString>("chosen"); // "~" is the test's home folder
    QTest::addColumn<QString>("refusal"); // empty: accepted
    QTest::newRow("an empty folder") << "~/scratch" << "";
    QTest::newRow("cancelled") << "" << "";
    QTest::newRow("program folder") << "~/program"
                                    << "Please select a folder other than SonicMill's program folder.";
    QTest::newRow("output folder") << "~/out" << "other than the output folder";
    QTest::newRow("home") << "~" << "your home folder";
    QTest::newRow("settings folder") << "~/config/SonicMill/" << "the settings folder";
    QTest::newRow("root") << "/" << "other than the root folder";
    QTest::newRow("a link to a folder") << "~/scratch-link" << "is a symbolic link";
}

void TestSettingsForm::tempFolderBrowse()
{
    QFETCH(QString, chosen);
    QFETCH(QString, refusal);
    chosen.replace(QLatin1Char('~'), m_home->root());
    QDir().mkpath(m_home->root() + QStringLiteral("/scratch"));
    QFile::link(m_home->root() + QStringLiteral("/scratch"),
                m_home->root() + QStringLiteral("/scratch-link"));
    m_outputFolder = m_home->root() + QStringLiteral("/out");
    // The program folder would answer first for home and root: put it elsewhere.
    if (!refusal.contains(QStringLiteral("program"))) {
        m_folders.programDir = QStringLiteral("/nonexistent/program");
        createForm();
    }
    const QString before = valueOf(QStringLiteral("TempEdit"));
    m_folderAnswer = chosen;
    act(QStringLiteral("SelectTmpBtn"));
    QVERIFY(m_prompt.calls.size() >= 1);
    QCOMPARE(m_prompt.calls.first(),
             QStringLiteral("message|Warning|You are about to select a temp folder. SonicMill "
                            "keeps its temporary files in a folder of its own there and deletes "
                            "only those. Select a folder of your own that holds no music."));
    if (refusal.isEmpty()) {
        QCOMPARE(m_prompt.calls.size(), 1);
        QCOMPARE(valueOf(QStringLiteral("TempEdit")), chosen.isEmpty() ? before : chosen);
    } else {
        QCOMPARE(m_prompt.calls.size(), 2);
        QVERIFY2(m_prompt.calls.at(1).startsWith(QStringLiteral("message|Warning|")) &&
                     m_prompt.calls.at(1).contains(refusal),
                 qPrintable(m_prompt.calls.at(1)));
        QCOMPARE(valueOf(QStringLiteral("TempEdit")), before);
    }
}

void TestSettingsForm::resets()
{
    m_folderAnswer = m_home->root() + QStringLiteral("/scratch");
    QDir().mkpath(m_folderAnswer);
    act(QStringLiteral("SelectTmpBtn"));
    QCOMPARE(valueOf(QStringLiteral("TempEdit")), m_folderAnswer);
    act(QStringLiteral("ResetTmpBtn"));
    QCOMPARE(valueOf(QStringLiteral("TempEdit")), m_folders.defaultTempDir);

    act(QStringLiteral("ProcessCountList=0"));
    act(QStringLiteral("ResetProcessBtn"));
    QCOMPARE(valueOf(QStringLiteral("ProcessCountList")),
             QString::number(qMin(CpuCount(), 16) - 1));

    act(QStringLiteral("ReplayGainBtn=1"));
    act(QStringLiteral("ReplayGainBar=760"));
    QCOMPARE(valueOf(QStringLiteral("ReplayGainEdit")), QStringLiteral("76"));
    act(QStringLiteral("RGResetBtn"));
    QCOMPARE(valueOf(QStringLiteral("ReplayGainBar")), QStringLiteral("890"));
    QCOMPARE(valueOf(QStringLiteral("ReplayGainEdit")), QStringLiteral("89"));

    act(QStringLiteral("CDServerEdit=x.example.org"));
    act(QStringLiteral("CDEmailEdit=x@example.org"));
    act(QStringLiteral("DiscLookupList=2"));
    act(QStringLiteral("MBHostEdit=http://mb.example.org"));
    act(QStringLiteral("sButton3"));
    QCOMPARE(valueOf(QStringLiteral("CDServerEdit")), DefaultCddbServer);
    QCOMPARE(valueOf(QStringLiteral("CDEmailEdit")), DefaultCddbEmail);
    QCOMPARE(valueOf(QStringLiteral("DiscLookupList")), QStringLiteral("0"));
    // The CDDB reset leaves the MusicBrainz hosts; their own reset restores them.
    QCOMPARE(valueOf(QStringLiteral("MBHostEdit")), QStringLiteral("http://mb.example.org"));
    act(QStringLiteral("MBContactEdit=x@example.org"));
    act(QStringLiteral("MBResetBtn"));
    QCOMPARE(valueOf(QStringLiteral("MBHostEdit")), GeneralSettings().musicBrainzHost);
    QCOMPARE(valueOf(QStringLiteral("MBContactEdit")), GeneralSettings().musicBrainzContact);
}

void TestSettingsForm::helpSeeLogsAndShellEntry()
{
    act(QStringLiteral("sButton1"));
    act(QStringLiteral("SeeLogBtn"));
    QCOMPARE(m_desktop.calls,
             (QStringList{"openUrl|file://" + m_folders.programDir + "/custompath.txt",
                          "openFolder|" + m_folders.settingsDir}));
    act(QStringLiteral("ShellUnregisterBtn"));
    act(QStringLiteral("ShellRegisterBtn"));
    act(QStringLiteral("ShellUnregisterBtn"));
    QCOMPARE(m_prompt.calls, (QStringList{"message|Error|Cannot unregister. Error:0",
                                          "message|Info|Register successful.",
                                          "message|Unregister|Unregister succesfull."}));
}

void TestSettingsForm::openedFromTheMainWindow()
{
    m_form.reset();
    MainWindowFixture::World world;
    TMainForm window(world.context());
    auto *codec = new TCodecSettingsForm(window.encoding()->codecSettings(),
                                         window.encoding()->customOptions(), world.folders(),
                                         world.prompt, world.desktop, &window);
    window.encoding()->setCodecSettingsForm(codec);
    auto *settings = new TSettingsForm(world.general, world.folders(), world.prompt, world.desktop,
                                       world.context().chooseFolder);
    window.setSettingsForm(settings);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto *pages = settings->findChild<QTabWidget *>(QStringLiteral("SettingsPages"));

    // "General Settings": the page shown last, the main window disabled
    // while the window is open.
    QAction *g1 = window.findChild<QAction *>(QStringLiteral("G1"));
    QVERIFY(g1->isEnabled());
    g1->trigger();
    QVERIFY(settings->isVisible());
    QVERIFY(settings->isEnabled());
    QVERIFY(!window.isEnabled());
    QCOMPARE(pages->currentIndex(), 0);
    // Values that the main window follows at once, and on close.
    settings->findChild<QComboBox *>(QStringLiteral("PostEncode2List"))->setCurrentIndex(2);
    QCOMPARE(window.findChild<QComboBox *>(QStringLiteral("PostEncodeList"))->currentIndex(), 2);
    settings->findChild<QCheckBox *>(QStringLiteral("ShowTextToolbarBtn"))->click();
    QCOMPARE(window.findChild<QToolButton *>(QStringLiteral("AddBtn"))->toolButtonStyle(),
             Qt::ToolButtonIconOnly);
    auto *fileList = window.findChild<QTreeView *>(QStringLiteral("FileList"));
    QVERIFY(!fileList->isColumnHidden(7));
    settings->findChild<QCheckBox *>(QStringLiteral("ShowExtraColumnsBtn"))->click();
    QVERIFY(fileList->isColumnHidden(7));
    settings->findChild<QCheckBox *>(QStringLiteral("AlwaysTopBtn"))->click();
    pages->setCurrentIndex(3);
    QTest::keyClick(settings, Qt::Key_Escape);
    QVERIFY(window.isEnabled());
    QVERIFY(window.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    QVERIFY(settings->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    QCOMPARE(IniFile(world.settingsFile()).readString("settings", "ontop", "?"),
             QStringLiteral("1"));
    g1->trigger();
    QCOMPARE(pages->currentIndex(), 3);
    settings->close();

    // The codec settings window's "Encoding settings" closes it and opens the
    // "Encoding" page.
    QVERIFY(codec->editCodec(6));
    codec->findChild<QPushButton *>(QStringLiteral("EncodingSettingsBtn"))->click();
    QVERIFY(!codec->isVisible());
    QVERIFY(settings->isVisible());
    QCOMPARE(pages->currentIndex(), int(TSettingsForm::EncodingPage));
    settings->close();

    // The CD tab's "Options" opens the "CD Ripper" page.
    window.cd()->CDOptionsBtnClick();
    QCOMPARE(pages->currentIndex(), int(TSettingsForm::CdRipperPage));
    QVERIFY(!window.isEnabled());
    settings->close();
    QVERIFY(window.isEnabled());

    // Closing the program with the window open saves its values too.
    g1->trigger();
    settings->findChild<QLineEdit *>(QStringLiteral("CDEmailEdit"))->setText(QStringLiteral("late@example.org"));
    window.close();
    QCOMPARE(IniFile(world.settingsFile()).readString("settings", "cdemail", "?"),
             QStringLiteral("late@example.org"));
}

void TestSettingsForm::missingTempFolderOpensTheWindowAtStart()
{
    m_form.reset();
    MainWindowFixture::World world;
    // A temporary folder whose parent is a file: it cannot be made.
    const QString blocker = world.root() + QStringLiteral("/blocker");
    QFile file(blocker);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    IniFile ini(world.settingsFile());
    ini.writeString(QStringLiteral("Settings"), QStringLiteral("Temp"), blocker + QStringLiteral("/temp/"));
    QDir().mkpath(world.folders().settingsDir);
    QVERIFY(ini.save());

    TMainForm window(world.context());
    auto *settings = new TSettingsForm(world.general, world.folders(), world.prompt, world.desktop,
                                       world.context().chooseFolder);
    window.setSettingsForm(settings);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY(world.prompt.calls.contains(
        QStringLiteral("message|Warning|Temporary files folder doesn't exist. Please specify a "
                       "valid path.")));
    QVERIFY(settings->isVisible());
    QVERIFY(!window.isEnabled());
    QCOMPARE(settings->findChild<QTabWidget *>(QStringLiteral("SettingsPages"))->currentIndex(), 0);
    // A usable folder chosen there is what the next run uses.
    const QString usable = world.root() + QStringLiteral("/usable");
    QDir().mkpath(usable);
    world.folderDialogAnswer = usable;
    settings->findChild<QPushButton *>(QStringLiteral("SelectTmpBtn"))->click();
    settings->close();
    QVERIFY(window.isEnabled());
    QCOMPARE(world.general.tempFolder, usable);
}

QTEST_MAIN(TestSettingsForm)
#include "tst_settingsform.moc"
