// Batch mode's temporary folder: a private folder per user, a run folder of
// its own inside it, and nothing of the user's there ever deleted.
#include "engine/RunJournal.h"
#include "fixtures/BatchHome.h"
#include "fixtures/ProcessFolders.h"
#include "fixtures/TestMedia.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

namespace
{
// Stem of a .wav that two tests give to the user. No journal records it there, so a name of this
// form must not be enough for the program to delete the file.
const QString Guid = QStringLiteral("{6F9619FF-8B86-D011-B42D-00C04FC964FF}");

// Makes the parent folders first, because opening a QFile for writing creates the file but not the
// folder above it. WriteOnly truncates, so a second call for a path replaces its content.
void write(const QString &path, const QByteArray &bytes = QByteArrayLiteral("the user's"))
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
}

// Every file below a folder with a checksum of its bytes.
QMap<QString, QByteArray> checksums(const QString &folder)
{
    // Keyed by full path, so comparing two of these maps shows an added, a removed and a changed
    // file alike. Folders are not seen: an empty one leaves no trace in the map.
    QMap<QString, QByteArray> sums;
    for (const QString &path : BatchHome::filesUnder(folder)) {
        QFile file(path);
        if (file.open(QIODevice::ReadOnly))
            sums.insert(path, QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha1));
    }
    return sums;
}


// Picks the direct subfolders whose name yields a process id. A user's folder such as
// "batch-notes" has to give 0 here, or the tests would take it for a leftover. A folder that
// doesn't exist gives an empty list too.
QStringList workFoldersIn(const QString &folder)
{
    QStringList found;
    for (const QString &name : QDir(folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        if (WorkFolderPid(name) != 0)
            found.append(name);
    return found;
}

// lstat looks at the entry itself, so a symbolic link to a private folder fails S_ISDIR. The mask
// 07777 keeps the setuid, setgid and sticky bits in the comparison: 0755 fails, and so does 01700.
bool isPrivateFolderOf(const QString &folder, uint uid)
{
    struct stat st {};
    return ::lstat(QFile::encodeName(folder).constData(), &st) == 0 && S_ISDIR(st.st_mode) &&
           st.st_uid == uid && (st.st_mode & 07777) == 0700;
}
} // namespace

// Keeps no state between tests: each one builds its own BatchHome. A slot ending in _data fills
// the table for the test of the same name, which Qt Test then runs once per row.
class TestBatchTempFolder : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void onlyTheProgramsLeftoversGo();
    void refusedFolderFallsBackToTheDefault_data();
    void refusedFolderFallsBackToTheDefault();
    void sourceInTheDefaultFolderIsKept();
    void folderNotTheUsersOwnStopsTheRun_data();
    void folderNotTheUsersOwnStopsTheRun();
    void secondUsersRunBesideTheFirst();
};

void TestBatchTempFolder::onlyTheProgramsLeftoversGo()
{
    // A temporary folder of the user's choice that holds the user's files,
    // some under names the program once used or gives its scratch files (a
    // GUID-named file no journal names), beside what killed runs of the
    // program left: two work folders.
    BatchHome home;
    const QString scratch = home.path(QStringLiteral("scratch"));
    for (const QString &name : QStringList{QStringLiteral("notes.txt"), QStringLiteral("rename1.txt"),
                                QStringLiteral("fileinfo.ini"), QStringLiteral("RipStage/01.wav"),
                                QStringLiteral("album/02.flac"), QStringLiteral("batch-notes/a.txt"),
                                Guid + QStringLiteral(".wav")})
        write(scratch + QLatin1Char('/') + name);
    // Taken before the two work folders are planted. Equality after the run therefore proves both
    // things at once: the user's files are intact and the planted files are gone.
    const QMap<QString, QByteArray> before = checksums(scratch);
    // A work folder's name carries the id of the process that made it. The id has to belong to a
    // process that has ended, since the folders are meant to look like those of killed runs.
    const qint64 dead = ProcessFolders::EndedProcessId();
    QVERIFY(dead > 0);
    // One leftover of each kind, batch and window. Both hold a file, the second in a nested
    // folder, so removing them takes more than deleting an empty folder.
    write(scratch + QLatin1Char('/') + BatchWorkFolderName(dead) + QStringLiteral("/x.wav"));
    write(scratch + QLatin1Char('/') + WindowWorkFolderName(dead) + QStringLiteral("/RipStage/1.wav"));
    const QString source = home.path(QStringLiteral("in/tone.wav"));
    QDir().mkpath(QFileInfo(source).absolutePath());
    QVERIFY(TestMedia::MakeWav(source, 0.5));
    home.writeSettings(QStringLiteral("[Settings]\nCodec=20\nfolder=0\nTemp=") + scratch +
                       QStringLiteral("/\n"));

    const QString out = home.path(QStringLiteral("out"));
    const BatchResult r = home.run({QStringLiteral("--batch"), QStringLiteral("--out"), out, source});
    QVERIFY2(r.exitCode == 0, qPrintable(r.all()));
    QVERIFY(QFileInfo::exists(out + QStringLiteral("/tone.wav")));
    QCOMPARE(checksums(scratch), before);
    // Needed beside the checksums, which cover files only: a work folder that was emptied but left
    // standing would pass the comparison above.
    QCOMPARE(workFoldersIn(scratch), QStringList());
}

// Each row names a temporary folder the program must refuse and a piece of the reason it must
// print. The paths match the test's own layout, where the source lies in "in" and the output goes
// to "out".
void TestBatchTempFolder::refusedFolderFallsBackToTheDefault_data()
{
    QTest::addColumn<QString>("temp"); // relative to the home
    QTest::addColumn<QString>("reason");
    QTest::newRow("the output folder") << "out" << "other than the output folder";
    QTest::newRow("inside the output folder") << "out/tmp" << "outside the output folder";
    QTest::newRow("a source's folder") << "in" << "other than a source folder";
    QTest::newRow("the home folder") << "." << "your home folder";
}

// The run has to succeed in spite of the refused setting: it says once why the folder is not used,
// names the default folder it takes instead and converts the source there.
void TestBatchTempFolder::refusedFolderFallsBackToTheDefault()
{
    QFETCH(QString, temp);
    QFETCH(QString, reason);
    BatchHome home;
    const QString out = home.path(QStringLiteral("out"));
    const QString source = home.path(QStringLiteral("in/tone.wav"));
    QDir().mkpath(QFileInfo(source).absolutePath());
    QVERIFY(TestMedia::MakeWav(source, 0.5));
    // The user's files where the temporary folder would be, one of them
    // with a name the program gives its scratch files.
    const QString folder = QDir::cleanPath(home.path(temp));
    write(folder + QStringLiteral("/keep.txt"));
    write(folder + QLatin1Char('/') + Guid + QStringLiteral(".wav"));
    home.writeSettings(QStringLiteral("[Settings]\nCodec=20\nfolder=0\nTemp=") + folder +
                       QStringLiteral("/\n"));
    // Covers the whole home and comes after the source, the user's files and the settings are
    // written, so the run may alter none of them.
    const QMap<QString, QByteArray> before = checksums(home.path(QStringLiteral(".")));

    const BatchResult r = home.run({QStringLiteral("--batch"), QStringLiteral("--out"), out, source});
    QVERIFY2(r.exitCode == 0, qPrintable(r.all()));
    // Counted, not just searched for: the refusal must be said exactly once for the run.
    QCOMPARE(r.err.count(QStringLiteral(" is not used. ")), 1);
    QVERIFY2(r.err.contains(reason), qPrintable(r.err));
    // The effective user id ends the name, so user 1000 gets "SonicMill-1000" under the temporary
    // root.
    const QString defaultFolder =
        home.tempRoot() + QStringLiteral("/SonicMill-") + QString::number(::geteuid());
    QVERIFY2(r.err.contains(defaultFolder), qPrintable(r.err));
    // The test never makes this folder itself, so the mode 0700 checked here is the one the
    // program gave it.
    QVERIFY(isPrivateFolderOf(defaultFolder, ::geteuid()));
    // Every file that was there is unchanged; the output came beside them.
    const QMap<QString, QByteArray> after = checksums(home.path(QStringLiteral(".")));
    // Only the old entries are compared, because the run adds files of its own. For a deleted file
    // value() gives an empty array, which never equals a 20-byte SHA-1, so a loss fails here just
    // as a change does.
    for (auto it = before.cbegin(); it != before.cend(); ++it)
        QVERIFY2(after.value(it.key()) == it.value(), qPrintable(it.key()));
    QVERIFY(QFileInfo::exists(out + QStringLiteral("/tone.wav")));
}

// The counterpart of the "a source's folder" row above: there a configured folder is refused for
// holding a source, here no Temp is set and the same situation must pass without that message.
void TestBatchTempFolder::sourceInTheDefaultFolderIsKept()
{
    // A source the user keeps in the default temporary folder is converted
    // and stays; the default has nowhere to fall back to.
    BatchHome home;
    const QString temp =
        home.tempRoot() + QStringLiteral("/SonicMill-") + QString::number(::geteuid());
    const QString source = temp + QStringLiteral("/tone.wav");
    // Made by the test under the normal umask, for example as 0755 with umask 022. The run must
    // therefore also accept a folder of the user's own that did not start out as 0700.
    QDir().mkpath(temp);
    QVERIFY(TestMedia::MakeWav(source, 0.5));
    const QMap<QString, QByteArray> before = checksums(temp);
    home.writeSettings(QStringLiteral("[Settings]\nCodec=20\nfolder=0\n"));
    const QString out = home.path(QStringLiteral("out"));
    const BatchResult r = home.run({QStringLiteral("--batch"), QStringLiteral("--out"), out, source});
    QVERIFY2(r.exitCode == 0, qPrintable(r.all()));
    QVERIFY2(!r.err.contains(QStringLiteral(" is not used. ")), qPrintable(r.err));
    QVERIFY(QFileInfo::exists(out + QStringLiteral("/tone.wav")));
    // The map held only tone.wav before the run, so equality shows that the source is unchanged
    // and that no scratch file stayed beside it.
    QCOMPARE(checksums(temp), before);
}

void TestBatchTempFolder::folderNotTheUsersOwnStopsTheRun_data()
{
    QTest::addColumn<bool>("link"); // a link, else a folder of another user
    QTest::newRow("a symbolic link") << true;
    QTest::newRow("another user's folder") << false;
}

void TestBatchTempFolder::folderNotTheUsersOwnStopsTheRun()
{
    // The default folder made first by someone else: the run does not start
    // and nothing is written into it.
    QFETCH(bool, link);
    // Only the row with another user's folder needs root; the link row runs for everyone. QSKIP
    // leaves out the current row, not the whole test.
    if (!link && ::geteuid() != 0)
        QSKIP("making a folder of another user needs root");
    BatchHome home;
    const QString folder =
        home.tempRoot() + QStringLiteral("/SonicMill-") + QString::number(::geteuid());
    const QString planted = home.path(QStringLiteral("planted"));
    write(planted + QStringLiteral("/bait.txt"));
    // Has to come before the run, so that the program finds its default path already taken. The
    // bait is written earlier still, and in both rows it must be the only entry left at the end.
    QVERIFY(ProcessFolders::PlantForeignFolder(planted, folder, link));
    const QString source = home.path(QStringLiteral("in/tone.wav"));
    QDir().mkpath(QFileInfo(source).absolutePath());
    QVERIFY(TestMedia::MakeWav(source, 0.5));
    home.writeSettings(QStringLiteral("[Settings]\nCodec=20\nfolder=0\n"));

    const QString out = home.path(QStringLiteral("out"));
    const BatchResult r = home.run({QStringLiteral("--batch"), QStringLiteral("--out"), out, source});
    QCOMPARE(r.exitCode, 1);
    // The message has to tell the two cases apart; exit code 1 alone would also fit a failed
    // conversion.
    QVERIFY2(r.err.contains(link ? QStringLiteral("is a symbolic link")
                                 : QStringLiteral("belongs to another user")),
             qPrintable(r.err));
    // In the link row the target is listed, because that is where anything written through the
    // link would land.
    QCOMPARE(QDir(link ? planted : folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
             QStringList{QStringLiteral("bait.txt")});
    QVERIFY(!QFileInfo::exists(out + QStringLiteral("/tone.wav")));
}

void TestBatchTempFolder::secondUsersRunBesideTheFirst()
{
    // Two users share the system's temporary folder (sticky, writable by
    // all); each runs a conversion at the same time in a folder of its own.
    QTemporaryDir shared;
    QVERIFY(shared.isValid());
    // QTemporaryDir makes its folder private to the current user. 01777 lets the second user
    // create entries too, while the sticky bit keeps each from removing or renaming the other's.
    QVERIFY(::chmod(QFile::encodeName(shared.path()).constData(), 01777) == 0);
    BatchHome first;
    BatchHome second;
    // Points at a BatchHome on this function's stack and does not own it.
    struct User {
        BatchHome *home;
        uint uid;
    };
    const uint nobody = 65534;
    const QList<User> users = {{&first, ::geteuid()}, {&second, nobody}};
    for (const User &user : users) {
        const QString source = user.home->path(QStringLiteral("in/tone.wav"));
        QDir().mkpath(QFileInfo(source).absolutePath());
        QVERIFY(TestMedia::MakeWav(source, 1.0));
        user.home->writeSettings(QStringLiteral("[Settings]\nCodec=20\nfolder=0\n"));
        // Replaces the home's own temporary root with the shared one, so both default folders are
        // made side by side. It must be set before the process starts.
        user.home->setEnv(QStringLiteral("TMPDIR"), shared.path());
    }
    // Comes after both homes are filled and before any process exists, so a skip leaves nothing
    // running.
    if (!second.runAs(nobody, nobody))
        QSKIP("running the program as a second user needs root and setpriv");
    QList<QProcess *> processes;
    // Both are started before either is waited for; running them one after the other would not
    // show that they can work side by side.
    for (const User &user : users)
        processes.append(user.home->start({QStringLiteral("--batch"), QStringLiteral("--out"),
                                           user.home->path(QStringLiteral("out")),
                                           user.home->path(QStringLiteral("in/tone.wav"))}));
    // The result is taken out before the process object is deleted, and the checks come last
    // because a failing QVERIFY returns from the function at once.
    for (int i = 0; i < users.size(); ++i) {
        const BatchResult r = BatchHome::finish(*processes.at(i), 60000);
        delete processes.at(i);
        QVERIFY2(r.exitCode == 0, qPrintable(r.all()));
        const User &user = users.at(i);
        QVERIFY(QFileInfo::exists(user.home->path(QStringLiteral("out/tone.wav"))));
        const QString own = shared.path() + QStringLiteral("/SonicMill-") + QString::number(user.uid);
        // Checked before the work folders, since a missing folder would also give the empty list
        // expected next.
        QVERIFY2(isPrivateFolderOf(own, user.uid), qPrintable(own));
        QCOMPARE(workFoldersIn(own), QStringList());
    }
}

// Runs under QCoreApplication, so the test itself needs no display. The .moc is included below
// because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestBatchTempFolder)
#include "tst_batchtempfolder.moc"
