// The main window's creation, shown, closing and destruction steps, its
// stored settings and the two ways to end the program.
#include "common/IniFile.h"
#include "engine/RunJournal.h"
#include "fixtures/MainWindowFixture.h"
#include "fixtures/ProcessFolders.h"
#include "ui/Application.h"
#include "ui/MainMenus.h"
#include "ui/UnitMain.h"
#include "ui/UnitMainEncoding.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <QStackedWidget>
#include <QTest>
#include <QTreeWidget>

#include <memory>

#include <unistd.h>

using namespace MainWindowFixture;

// Runs a real TMainForm through start, use, closing and destruction, and checks what is left in
// its widgets, prompts, logs and files. Qt Test calls init and cleanup around each test function
// and data row, so each row has a World of its own. That World carries the state: tests change it
// or write its settings file first, build the window from its context, then read back recorded
// prompts, end requests and log lines. A restart is played by destroying one window and building a
// second on the same World, which is why many tests keep the first window in an inner block.
class TestMainLifecycle : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void defaultsWithoutSettingsFile();
    void settingsSurviveSaveAndLoad_data();
    void settingsSurviveSaveAndLoad();
    void settingsUnderOneSpellingAreRead();
    void loadingFiresDependentHandlers();
    void damagedValuesGiveDefaults();

    void ctrlQEndsAtOnceWithoutSaving();
    void trayExitAsksAndSavesOnYes_data();
    void trayExitAsksAndSavesOnYes();
    void closingRemovesDownloadedCover();
    void startAndCloseCleanLogsAndTemporaryFolder();
    void refusedTemporaryFolderFallsBackToTheDefault();
    void commandLineFileInTheTemporaryFolderIsKept();
    void foreignTemporaryFolderIsRefused_data();
    void foreignTemporaryFolderIsRefused();

    void missingToolEndsStartUp_data();
    void missingToolEndsStartUp();
    void selfUpdateLeftoverIsDeleted();
    void temporaryFolderIsCreatedOrReported_data();
    void temporaryFolderIsCreatedOrReported();
    void commandLineAndHandOverSetLastFolder();
    void placementSurvivesRestart();

private:
    // Builds and shows a window from the World as it is at the time of the call, so settings
    // files, answers and folders must be prepared before it.
    std::unique_ptr<TMainForm> showForm();
    // Finds a widget by its object name at any depth below the window. T may be a base class of
    // the real widget; with no match the result is null, and callers use it unchecked, so names
    // must follow the window's own.
    template <class T>
    static T *child(QWidget &window, const char *name)
    {
        return window.findChild<T *>(QLatin1String(name));
    }

    // Must outlive the windows built from its context. These are locals of the test functions, so
    // they are gone when cleanup runs, even after a check has failed and returned early.
    std::unique_ptr<World> m_world;
};

void TestMainLifecycle::init()
{
    // A fresh World for each row keeps settings, prompts and log lines of one row from deciding
    // the outcome of the next.
    m_world = std::make_unique<World>();
}

void TestMainLifecycle::cleanup()
{
    m_world.reset();
}

std::unique_ptr<TMainForm> TestMainLifecycle::showForm()
{
    // The context is asked for anew on every call, so a second window in the same test sees what
    // the first one stored.
    auto window = std::make_unique<TMainForm>(m_world->context());
    window->show();
    // Only warns, because QVERIFY leaves its function with a bare return, which does not compile
    // in a function that returns a value.
    if (!QTest::qWaitForWindowExposed(window.get()))
        qWarning("main window not exposed");
    return window;
}

void TestMainLifecycle::defaultsWithoutSettingsFile()
{
    // Makes sure of the premise: with a settings file present, the values below would not have to
    // be the defaults.
    QVERIFY(!QFile::exists(m_world->settingsFile()));
    auto window = showForm();
    auto *codecs = child<QComboBox>(*window, "AudioCodecList");
    QCOMPARE(codecs->currentText(), QStringLiteral("[Lossy] [*.mp3] Lame"));
    // The text shown and the encoder behind it are checked apart, as a list in the wrong order
    // could still show the right text.
    QCOMPARE(int(window->encoding()->currentEncoder()), int(etLAME));
    QCOMPARE(child<QComboBox>(*window, "AudioMethodList")->currentText(),
             QStringLiteral("Encode Audio"));
    QCOMPARE(child<QSlider>(*window, "VolumeBar")->value(), 50);
    QCOMPARE(child<QLabel>(*window, "VolumeLabel")->text(), QStringLiteral("50%"));
    // The output folder ends in a slash, while the last folder checked below is stored without
    // one.
    QCOMPARE(child<QLineEdit>(*window, "DirectoryEdit")->text(),
             m_world->documentsDir() + QStringLiteral("/SonicMill/"));
    QVERIFY(child<QLineEdit>(*window, "DirectoryEdit")->isEnabled());
    QVERIFY(!child<QCheckBox>(*window, "SameAsSourceBtn")->isChecked());
    QCOMPARE(child<QComboBox>(*window, "PostEncodeList")->currentIndex(), 0);
    QCOMPARE(child<QComboBox>(*window, "ModeSelectionList")->currentIndex(), 0);
    QCOMPARE(window->lastFolder(), m_world->documentsDir());
    // Column 3 is the one that a stored extracol=0 hides; without the key it is shown.
    QVERIFY(!child<QTreeWidget>(*window, "FileList")->isColumnHidden(3));
    // A first start without settings is normal, so it must not raise any message.
    QVERIFY(m_world->prompt.calls.isEmpty());
}

void TestMainLifecycle::settingsSurviveSaveAndLoad_data()
{
    // codec, method, post and modePage are list indexes, not encoder or method constants.
    QTest::addColumn<QString>("outDir");
    QTest::addColumn<int>("codec");
    QTest::addColumn<int>("method");
    QTest::addColumn<bool>("sameAsSource");
    QTest::addColumn<int>("post");
    QTest::addColumn<int>("volume");
    QTest::addColumn<int>("modePage");

    // Index 13 is FLAC, as loadingFiresDependentHandlers shows, and volume 0 must come back as 0
    // and not as the default 50.
    QTest::newRow("FLAC, copy, same as source") << "/music/out" << 13 << 1 << true << 2 << 0 << 1;
    // Blanks and both kinds of quotes in the path must come through the settings file unchanged.
    QTest::newRow("WAV, merge") << "/x y/\"quoted\" 'name'" << 20 << 2 << false << 5 << 100 << 0;
    // The leading blank would be lost if values were trimmed on reading. Codec 0 tells a stored
    // zero from a missing value: the fallback index is 6, so treating 0 as "not set" would show up
    // here.
    QTest::newRow("FDK AAC") << " leading blank" << 0 << 0 << false << 1 << 37 << 1;
}

// Sets every value in one window, closes it, and expects a second window to show the same. The
// stored file is looked at in between, so that a wrong section or key is noticed even if saving
// and loading agree with each other.
void TestMainLifecycle::settingsSurviveSaveAndLoad()
{
    QFETCH(QString, outDir);
    QFETCH(int, codec);
    QFETCH(int, method);
    QFETCH(bool, sameAsSource);
    QFETCH(int, post);
    QFETCH(int, volume);
    QFETCH(int, modePage);
    {
        // The block ends the first window completely before the file is read and the second window
        // is built.
        auto window = showForm();
        child<QLineEdit>(*window, "DirectoryEdit")->setText(outDir);
        child<QComboBox>(*window, "AudioCodecList")->setCurrentIndex(codec);
        child<QComboBox>(*window, "AudioMethodList")->setCurrentIndex(method);
        child<QCheckBox>(*window, "SameAsSourceBtn")->setChecked(sameAsSource);
        child<QComboBox>(*window, "PostEncodeList")->setCurrentIndex(post);
        child<QSlider>(*window, "VolumeBar")->setValue(volume);
        child<QComboBox>(*window, "ModeSelectionList")->setCurrentIndex(modePage);
        window->setLastFolder(QStringLiteral("/last/folder"));
        // Closing is the step that saves. Destruction alone does not, as
        // ctrlQEndsAtOnceWithoutSaving checks.
        QVERIFY(window->close());
    }
    // "modesliderindex" lives in its own, differently spelt section.
    const IniFile ini(m_world->settingsFile());
    // The fallback -1 is no valid index, so a key that was never written cannot pass as a match.
    QCOMPARE(ini.readInteger(QStringLiteral("seetings"), QStringLiteral("modesliderindex"), -1),
             modePage);
    QCOMPARE(ini.readInteger(QStringLiteral("Settings"), QStringLiteral("Codec"), -1), codec);

    auto window = showForm();
    QCOMPARE(child<QLineEdit>(*window, "DirectoryEdit")->text(), outDir);
    QCOMPARE(child<QComboBox>(*window, "AudioCodecList")->currentIndex(), codec);
    QCOMPARE(child<QComboBox>(*window, "AudioMethodList")->currentIndex(), method);
    QCOMPARE(child<QCheckBox>(*window, "SameAsSourceBtn")->isChecked(), sameAsSource);
    QCOMPARE(child<QComboBox>(*window, "PostEncodeList")->currentIndex(), post);
    QCOMPARE(child<QSlider>(*window, "VolumeBar")->value(), volume);
    // The label is not set by the test itself; it has to follow the restored slider, so volume 37
    // must give "37%".
    QCOMPARE(child<QLabel>(*window, "VolumeLabel")->text(), QString::number(volume) + "%");
    QCOMPARE(child<QComboBox>(*window, "ModeSelectionList")->currentIndex(), modePage);
    // Restoring the list index must also turn the page, not just change the selected entry.
    QCOMPARE(child<QStackedWidget>(*window, "EncodeModePages")->currentIndex(), modePage);
    QCOMPARE(window->lastFolder(), QStringLiteral("/last/folder"));
}

// The program saves Codec under "Settings" and volume under "settings". A file that holds both
// under a single spelling must still be read in full.
void TestMainLifecycle::settingsUnderOneSpellingAreRead()
{
    // QFile does not create missing folders, and no window has run yet that could have made this
    // one.
    QDir().mkpath(m_world->folders().settingsDir);
    QFile file(m_world->settingsFile());
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The last key is a decoy: it sits in a section from which the mode page is not read, so its 1
    // must have no effect.
    file.write("[Settings]\nOutDir=/stored/out\nCodec=9\nvolume=70\nextracol=0\n"
               "modesliderindex=1\n");
    // Closing writes out the buffered text; the window built next reads the file from disk.
    file.close();
    auto window = showForm();
    QCOMPARE(child<QLineEdit>(*window, "DirectoryEdit")->text(), QStringLiteral("/stored/out"));
    QCOMPARE(child<QComboBox>(*window, "AudioCodecList")->currentIndex(), 9);
    QCOMPARE(child<QSlider>(*window, "VolumeBar")->value(), 70);
    QVERIFY(child<QTreeWidget>(*window, "FileList")->isColumnHidden(3));
    // Read only from "seetings": stays on the first page.
    QCOMPARE(child<QComboBox>(*window, "ModeSelectionList")->currentIndex(), 0);
}

// Checks states that have no key of their own in the file. They come right only if setting the
// loaded values also runs the code that reacts to a user's change.
void TestMainLifecycle::loadingFiresDependentHandlers()
{
    QDir().mkpath(m_world->folders().settingsDir);
    QFile file(m_world->settingsFile());
    QVERIFY(file.open(QIODevice::WriteOnly));
    // All three values differ from the defaults, since a widget set to the value it already has
    // would send no change signal.
    file.write("[Settings]\nSameAsSource=1\nAudioMethod=1\nCodec=13\n");
    file.close();
    auto window = showForm();
    QVERIFY(!child<QLineEdit>(*window, "DirectoryEdit")->isEnabled());
    // Looked up as a plain QWidget, because only the enabled state matters here.
    QVERIFY(!child<QWidget>(*window, "CodecSettingsBtn")->isEnabled());
    QCOMPARE(child<QLabel>(*window, "SummaryLabel")->text(), QStringLiteral("Copying audio"));
    QCOMPARE(int(window->encoding()->currentEncoder()), int(etFLAC));
}

void TestMainLifecycle::damagedValuesGiveDefaults()
{
    QDir().mkpath(m_world->folders().settingsDir);
    QFile file(m_world->settingsFile());
    QVERIFY(file.open(QIODevice::WriteOnly));
    // Four kinds of damage: an index past the end of the list, text in place of a number, a
    // negative index, and a volume beyond the slider's range.
    file.write("[Settings]\nCodec=57\nAudioMethod=x\nPost=-3\n[settings]\nvolume=400\n");
    file.close();
    auto window = showForm();
    // The fallback is the default entry 6, neither the first entry nor the one nearest to 57.
    QCOMPARE(child<QComboBox>(*window, "AudioCodecList")->currentIndex(), 6);
    QCOMPARE(child<QComboBox>(*window, "AudioMethodList")->currentIndex(), 0);
    QCOMPARE(child<QComboBox>(*window, "PostEncodeList")->currentIndex(), 0);
    // 400 is dropped in favour of the default 50; cutting it down to the slider's limit would give
    // another value.
    QCOMPARE(child<QSlider>(*window, "VolumeBar")->value(), 50);
}

void TestMainLifecycle::ctrlQEndsAtOnceWithoutSaving()
{
    {
        auto window = showForm();
        // Qt matches window shortcuts only in the active window, so without this wait the key
        // presses could go unnoticed.
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        child<QSlider>(*window, "VolumeBar")->setValue(12);
        child<QTreeWidget>(*window, "FileList")->setFocus();
        // Ctrl+X is Cut on Linux: it never quits.
        QTest::keyClick(window.get(), Qt::Key_X, Qt::ControlModifier);
        QCOMPARE(m_world->endRequests, 0);
        QTest::keyClick(window.get(), Qt::Key_Q, Qt::ControlModifier);
        // The World counts the request instead of ending the process, which lets the test look at
        // the window afterwards.
        QCOMPARE(m_world->endRequests, 1);
        QVERIFY(m_world->prompt.calls.isEmpty());
        // Checked while the window still exists, so a save made by the shortcut itself is told
        // apart from one made during destruction.
        QVERIFY(!QFile::exists(m_world->settingsFile()));
        // Only the destruction steps follow.
    }
    // The same check after the destructor has run: destruction must not write the settings either.
    QVERIFY(!QFile::exists(m_world->settingsFile()));
}

void TestMainLifecycle::trayExitAsksAndSavesOnYes_data()
{
    QTest::addColumn<bool>("answerYes");
    QTest::newRow("yes") << true;
    QTest::newRow("no") << false;
}

// Both answers share one set of checks: file, visibility and end request must all follow the
// answer together.
void TestMainLifecycle::trayExitAsksAndSavesOnYes()
{
    QFETCH(bool, answerYes);
    // Has to be set before the action is triggered, as the question is asked and answered within
    // that call.
    m_world->prompt.answerYes = answerYes;
    auto window = showForm();
    child<QSlider>(*window, "VolumeBar")->setValue(12);
    window->menus()->E1->trigger();
    // Comparing the whole list also proves that the question came once and nothing else was shown.
    QCOMPARE(m_world->prompt.calls,
             QStringList{"ask|Warning|Are you sure you want to exit SonicMill"});
    // The file did not exist before, so its presence alone tells whether the exit saved.
    QCOMPARE(QFile::exists(m_world->settingsFile()), answerYes);
    QCOMPARE(window->isVisible(), !answerYes);
    QCOMPARE(m_world->endRequests, answerYes ? 1 : 0);
    if (answerYes) {
        const IniFile ini(m_world->settingsFile());
        // 12 differs from the default 50, so this is the value just set and not a default written
        // out. The key is looked up under the lower-case section name.
        QCOMPARE(ini.readInteger(QStringLiteral("settings"), QStringLiteral("volume"), -1), 12);
    }
}

void TestMainLifecycle::closingRemovesDownloadedCover()
{
    // The cover lies in the window's own folder; a file of the old fixed
    // name in the shared temporary folder is someone else's and stays.
    const QString shared = QDir::tempPath() + QStringLiteral("/cdcover.jpg");
    // Guards the user's machine: the test goes on only if the shared temporary folder lies inside
    // the World's own root, since it writes a file there.
    QVERIFY(shared.startsWith(m_world->root()));
    QVERIFY(writeStubProgram(shared));
    auto window = showForm();
    const QString cover = window->workFolder() + QStringLiteral("/RipStage/cdcover.jpg");
    // Serves here as a plain file maker; the content does not matter, only whether the file is
    // still there after closing.
    QVERIFY(writeStubProgram(cover));
    QVERIFY(window->close());
    QVERIFY(!QFile::exists(cover));
    QVERIFY(QFile::exists(shared));
}

void TestMainLifecycle::startAndCloseCleanLogsAndTemporaryFolder()
{
    // A temporary folder that holds the user's files beside the program's
    // own leftovers: the work folder of a window that was killed. Only the
    // program's go, at start-up and on closing; a GUID-named file that no
    // journal names is not known to be the program's and stays.
    const QString tempFolder = m_world->root() + QStringLiteral("/work-temp/");
    // Set before the window is built, because the clean-up at start-up already works on this
    // folder.
    m_world->general.tempFolder = tempFolder;
    const QString oldLog = m_world->folders().settingsDir + QStringLiteral("log_main.txt");
    const QString guidFile = tempFolder + QStringLiteral("{6F9619FF-8B86-D011-B42D-00C04FC964FF}.wav");
    // Chosen to look much like the program's own files: a rename list, a RipStage folder and a
    // GUID name, but all outside a window's work folder.
    const QStringList userFiles = {tempFolder + QStringLiteral("unrelated.wav"),
                                   tempFolder + QStringLiteral("rename1.txt"),
                                   tempFolder + QStringLiteral("RipStage/01.wav"),
                                   tempFolder + QStringLiteral("album/02.flac"), guidFile};
    // The id of a process that has ended. A work folder named after it must count as abandoned,
    // whereas one named after a running process could still be in use.
    const qint64 dead = ProcessFolders::EndedProcessId();
    QVERIFY(dead > 0);
    const QString deadWork = tempFolder + WindowWorkFolderName(dead);
    const QStringList made =
        userFiles + QStringList{oldLog, deadWork + QStringLiteral("/RipStage/01.wav")};
    // The parent folders are not made here, so the helper has to create them along with each file.
    for (const QString &file : made)
        QVERIFY(writeStubProgram(file));

    auto window = showForm();
    // Checked before closing, which pins these deletions to start-up.
    QVERIFY(!QFile::exists(oldLog));
    QVERIFY(!QFileInfo::exists(deadWork));
    for (const QString &file : userFiles)
        QVERIFY2(QFile::exists(file), qPrintable(file));
    // The window's own folder is private.
    const QString work = window->workFolder();
    // The folder is named after this very process, the reverse of the abandoned one above.
    QCOMPARE(work, tempFolder + WindowWorkFolderName(QCoreApplication::applicationPid()));
    QVERIFY(QFileInfo(work).isDir());
    // Removes the owner's bits and expects nothing to be left. Mode 0700 leaves none, while 0750
    // would leave the group's read and execute bits and fail. Qt reports the owner's rights under
    // both Owner and User, so both sets are taken out.
    QCOMPARE(QFileInfo(work).permissions() & ~(QFile::ReadOwner | QFile::WriteOwner |
                                               QFile::ExeOwner | QFile::ReadUser |
                                               QFile::WriteUser | QFile::ExeUser),
             QFile::Permissions());

    // Made after start-up under a name the program never gave out: closing must clear the folder
    // by what it holds, not by a list of known files.
    const QString later = work + QStringLiteral("/later.tmp");
    const QString laterUser = tempFolder + QStringLiteral("later.txt");
    QVERIFY(writeStubProgram(later));
    QVERIFY(writeStubProgram(laterUser));
    QVERIFY(window->close());
    QVERIFY(!QFile::exists(later));
    QVERIFY(!QFileInfo::exists(work));
    // The deletion log must name the single file, not just the folder that held it.
    QVERIFY(m_world->log.deletion.contains(QStringLiteral("Deleted: ") + later));
    const QStringList kept = userFiles + QStringList{laterUser};
    for (const QString &file : kept)
        QVERIFY2(QFile::exists(file), qPrintable(file));
}

void TestMainLifecycle::refusedTemporaryFolderFallsBackToTheDefault()
{
    // The stored temporary folder is the output folder, and a file named on
    // the command line lies in it: the default folder is used instead, said
    // once, and nothing in the output folder is deleted.
    const QString music = m_world->root() + QStringLiteral("/music");
    const QStringList files = {music + QStringLiteral("/song.wav"),
                               music + QStringLiteral("/{6F9619FF-8B86-D011-B42D-00C04FC964FF}.wav")};
    for (const QString &file : files)
        QVERIFY(writeStubProgram(file));
    QDir().mkpath(m_world->folders().settingsDir);
    QFile ini(m_world->settingsFile());
    QVERIFY(ini.open(QIODevice::WriteOnly));
    // OutDir is written without a trailing slash, while the temporary folder below has one, so the
    // two must be recognised as the same folder despite the difference. SameAsSource=0 keeps the
    // output folder in force.
    ini.write("[Settings]\nSameAsSource=0\nOutDir=" + QFile::encodeName(music) + "\n");
    ini.close();
    m_world->general.tempFolder = music + QLatin1Char('/');
    MainFormContext context = m_world->context();
    // Changes only this copy of the context. showForm takes its own from the World, so the window
    // is built by hand here.
    context.commandLinePaths = {files.first()};
    TMainForm window(context);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Other prompts are left out, so the count below speaks of warnings alone.
    const QStringList warnings = m_world->prompt.calls.filter(QStringLiteral("message|Warning|"));
    QCOMPARE(warnings.size(), 1);
    QVERIFY2(warnings.first().contains(QStringLiteral("other than the output folder")) &&
                 warnings.first().contains(m_world->folders().defaultTempDir),
             qPrintable(warnings.first()));
    // The fallback must reach the shared settings as well as the window, or the refused folder
    // would stay on record there.
    QCOMPARE(m_world->general.tempFolder, m_world->folders().defaultTempDir);
    QVERIFY(window.workFolder().startsWith(m_world->folders().defaultTempDir));
    QVERIFY(window.close());
    // Looked at after closing, so both clean-ups, at start-up and on closing, have had their
    // chance to delete.
    for (const QString &file : files)
        QVERIFY2(QFile::exists(file), qPrintable(file));
}

void TestMainLifecycle::commandLineFileInTheTemporaryFolderIsKept()
{
    // A file the user keeps in the default temporary folder, named on the
    // command line, and one named like the program's rename lists: both
    // survive start-up and closing; the default has nowhere to fall back to,
    // so nothing is said at start-up.
    const QString temp = m_world->folders().defaultTempDir;
    const QStringList files = {temp + QStringLiteral("song.wav"), temp + QStringLiteral("rename1.txt")};
    for (const QString &file : files)
        QVERIFY(writeStubProgram(file));
    m_world->general.tempFolder = temp;
    MainFormContext context = m_world->context();
    context.commandLinePaths = {files.first()};
    {
        // The block makes the destructor run before the files are checked, so start-up, closing
        // and destruction are all covered.
        TMainForm window(context);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY2(m_world->prompt.calls.filter(QStringLiteral("message|Warning|")).isEmpty(),
                 qPrintable(m_world->prompt.calls.join(QLatin1Char('\n'))));
        // chopped(1) takes off the trailing slash, as the last folder is kept without one:
        // "/x/temp/" becomes "/x/temp".
        QCOMPARE(window.lastFolder(), temp.chopped(1));
        QVERIFY(window.close());
    }
    for (const QString &file : files)
        QVERIFY2(QFile::exists(file), qPrintable(file));
}

void TestMainLifecycle::foreignTemporaryFolderIsRefused_data()
{
    QTest::addColumn<bool>("link"); // a link to a folder, else another user's folder
    QTest::newRow("a symbolic link") << true;
    QTest::newRow("another user's folder") << false;
}

void TestMainLifecycle::foreignTemporaryFolderIsRefused()
{
    // The default folder made first by someone else: refused with the
    // reason, nothing is made or cleaned in it, the settings window opens.
    QFETCH(bool, link);
    // Only root can give a folder to another user. The link row needs no such right and runs for
    // everyone.
    if (!link && ::geteuid() != 0)
        QSKIP("making a folder of another user needs root");
    const QString folder = m_world->folders().defaultTempDir;
    const QString target = m_world->root() + QStringLiteral("/planted");
    // The file is put in place beforehand, as a trace that a clean-up would remove.
    QVERIFY(writeStubProgram(target + QStringLiteral("/{6F9619FF-8B86-D011-B42D-00C04FC964FF}.wav")));
    // A link is created under a name without a trailing slash; with one, the path would mean a
    // folder that does not exist yet.
    QVERIFY(ProcessFolders::PlantForeignFolder(target, link ? folder.chopped(1) : folder, link));
    m_world->general.tempFolder = folder;
    auto window = showForm();
    const QStringList warnings = m_world->prompt.calls.filter(QStringLiteral("message|Warning|"));
    QCOMPARE(warnings.size(), 1);
    QVERIFY2(warnings.first().contains(link ? QStringLiteral("is a symbolic link")
                                            : QStringLiteral("belongs to another user")),
             qPrintable(warnings.first()));
    // For the link row the target itself is read, so the check does not depend on what has become
    // of the link.
    const QDir inside(link ? target : folder);
    // An exact list works both ways: a deleted file and a newly made work folder would each break
    // it.
    QCOMPARE(inside.entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
             QStringList{QStringLiteral("{6F9619FF-8B86-D011-B42D-00C04FC964FF}.wav")});
}

void TestMainLifecycle::missingToolEndsStartUp_data()
{
    QTest::addColumn<QStringList>("missing");
    QTest::addColumn<QStringList>("messages");
    QTest::newRow("effects tool") << QStringList{"sox"}
                                  << QStringList{"message|Error|Can't find sox. Please re-install."};
    // Shown in the order of the tool table, not of the list given here.
    QTest::newRow("two tools") << QStringList{"wvgain", "ffmpeg"}
                               << QStringList{"message|Error|Can't find ffmpeg. Please re-install.",
                                              "message|Error|Can't find wvgain. Please re-install."};
}

// Start-up reports each missing tool and then returns an exit code, with no window left to use.
void TestMainLifecycle::missingToolEndsStartUp()
{
    QFETCH(QStringList, missing);
    QFETCH(QStringList, messages);
    const QString programDir = m_world->root() + QStringLiteral("/incomplete");
    // Builds a program folder that lacks just the listed tools; all others are present and must
    // not be reported.
    QVERIFY(makeProgramFolder(programDir, missing));
    MainFormContext context = m_world->context();
    // Only the copied context points to the incomplete folder; the World keeps its complete one.
    context.folders = AppFolders::forTitle(Title, programDir);
    // Never reaches the event loop: the program ends after the creation steps.
    QCOMPARE(RunMainWindow(context, nullptr), 1);
    QCOMPARE(m_world->prompt.calls, messages);
    // The program ends through the return value here, not through an end request.
    QCOMPARE(m_world->endRequests, 0);
    QVERIFY(!QFile::exists(m_world->settingsFile()));
}

void TestMainLifecycle::selfUpdateLeftoverIsDeleted()
{
    const QString leftover = m_world->programDir() + QStringLiteral("/selfupdate");
    QVERIFY(writeStubProgram(leftover));
    // Never shown: the leftover has to be gone once the constructor is done.
    TMainForm window(m_world->context());
    QVERIFY(!QFile::exists(leftover));
    QVERIFY(m_world->prompt.calls.isEmpty());
}

void TestMainLifecycle::temporaryFolderIsCreatedOrReported_data()
{
    QTest::addColumn<QString>("tempFolder"); // under the test folder
    QTest::addColumn<bool>("usable");
    // Only the last level may be created. The root exists, so "/work-temp/" can be made, but
    // "/no/such/parent/" would need several levels and is reported instead.
    QTest::newRow("missing, one level") << "/work-temp/" << true;
    QTest::newRow("missing parent") << "/no/such/parent/" << false;
}

void TestMainLifecycle::temporaryFolderIsCreatedOrReported()
{
    QFETCH(QString, tempFolder);
    QFETCH(bool, usable);
    const QString folder = m_world->root() + tempFolder;
    m_world->general.tempFolder = folder;
    auto window = showForm();
    QCOMPARE(QFileInfo(folder).isDir(), usable);
    const QString report = QStringLiteral("Cannot find temp folder: ") + folder;
    // The log line and the missing folder go together: a folder that could be created leaves no
    // such line.
    QCOMPARE(m_world->log.main.contains(report), !usable);
    if (usable) {
        QVERIFY(m_world->prompt.calls.isEmpty());
    } else {
        QCOMPARE(m_world->prompt.calls,
                 QStringList{"message|Warning|Temporary files folder doesn't exist. Please specify "
                             "a valid path."});
    }
}

void TestMainLifecycle::commandLineAndHandOverSetLastFolder()
{
    const QString folderA = m_world->root() + QStringLiteral("/a");
    const QString folderB = m_world->root() + QStringLiteral("/b");
    QVERIFY(writeStubProgram(folderA + QStringLiteral("/one.wav")));
    QVERIFY(writeStubProgram(folderB + QStringLiteral("/two.wav")));
    MainFormContext context = m_world->context();
    // The missing file comes last on purpose, since taking the last path without looking would
    // then give the wrong folder.
    context.commandLinePaths = {folderA + QStringLiteral("/one.wav"),
                                m_world->root() + QStringLiteral("/missing.wav")};
    TMainForm window(context);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // The last existing file decides; a missing one changes nothing.
    QCOMPARE(window.lastFolder(), folderA);

    // A path handed over later follows the same rule as the command line: an existing file sets
    // the last folder.
    window.ReceiveHandedOverPath(folderB + QStringLiteral("/two.wav"));
    QCOMPARE(window.lastFolder(), folderB);
    window.ReceiveHandedOverPath(folderA); // a folder is not a file
    QCOMPARE(window.lastFolder(), folderB);
}

void TestMainLifecycle::placementSurvivesRestart()
{
    {
        // This window is destroyed without close(), so the placement has to be stored on
        // destruction, unlike the settings, which need a close.
        auto window = showForm();
        window->resize(930, 640);
        // The window system may apply a new size with a delay; QTRY_COMPARE polls until it is
        // there, so the size stored is the one asked for.
        QTRY_COMPARE(window->size(), QSize(930, 640));
    }
    QVERIFY(QFile::exists(m_world->folders().placementFile()));
    auto window = showForm();
    QCOMPARE(window->size(), QSize(930, 640));
}

// Supplies main() with a QApplication. The .moc file has to be included below because the Q_OBJECT
// class is defined in this source file.
QTEST_MAIN(TestMainLifecycle)
#include "tst_mainlifecycle.moc"
