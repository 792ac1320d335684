/*
 * Installs the build tree into a temporary prefix and packs it as a .deb, then checks files,
 * launcher, metadata and package dependencies. The work is done by outside programs, started
 * through one helper that hands back exit code and output. A missing build tree skips the whole
 * run, a missing packaging tool skips the package test, and a missing validator only gives a
 * warning. The install and the package go to separate subfolders of one temporary folder, so
 * neither test needs the other to have run.
 */
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

// The installed layout (cmake --install), its desktop entry and AppStream
// metadata checked by their validators, and the .deb that CPack builds,
// checked with dpkg-deb.
class PackagingTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void componentsFileListsTheTools();
    void installLayout();
    void debianPackage();

private:
    // Runs a program to its end; its exit code, and its output in *output.
    static int run(const QString &program, const QStringList &arguments, QString *output,
                   int timeoutMs = 300000);
    // The build folder is fixed at compile time; QStringLiteral needs the macro to expand to a
    // string literal.
    QString m_build = QStringLiteral(SONICMILL_PROGRAM_DIR);
    // Removed with its contents when the test object is destroyed, so the installed tree and the
    // package do not outlive the run.
    QTemporaryDir m_dir;
};

// Returns -1 when the program cannot be started, runs over the time limit or crashes. In the first
// two cases *output keeps what it held before, so a message printed by the caller may come from an
// earlier run. output must not be null.
int PackagingTest::run(const QString &program, const QStringList &arguments, QString *output,
                       int timeoutMs)
{
    QProcess process;
    // Validators may report on standard error; merging the channels puts those lines into the
    // failure message too.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        // Waits for the killed process to be gone before the QProcess object is destroyed.
        process.waitForFinished();
        return -1;
    }
    *output = QString::fromUtf8(process.readAll());
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

void PackagingTest::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // This is the script that "cmake --install" executes. Skipping in initTestCase skips the other
    // tests too.
    if (!QFileInfo::exists(m_build + QStringLiteral("/cmake_install.cmake")))
        QSKIP("no build tree to install from");
}

void PackagingTest::componentsFileListsTheTools()
{
    // Written at build time: every tool role with the version the tool itself
    // gave, or that a stand-in takes its place.
    QFile file(m_build + QStringLiteral("/components.txt"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    QVERIFY(lines.contains(QStringLiteral("Qt|6.4")));
    QVERIFY(lines.filter(QRegularExpression(QStringLiteral("^ffmpeg\\|\\d+\\.\\d+"))).size() == 1);
    QVERIFY(lines.filter(QRegularExpression(QStringLiteral("^lame\\|\\d+\\.\\d+"))).size() == 1);
    QVERIFY(lines.contains(QStringLiteral("labelwright|1.0.0")));
    if (QStandardPaths::findExecutable(QStringLiteral("mac")).isEmpty())
        QVERIFY(lines.contains(QStringLiteral("mac|stand-in")));
}

void PackagingTest::installLayout()
{
    const QString prefix = m_dir.filePath(QStringLiteral("prefix"));
    QString out;
    // --prefix overrides the configured prefix, so the install does not touch the system folders.
    QCOMPARE(run(QStringLiteral("cmake"), {"--install", m_build, "--prefix", prefix}, &out), 0);
    const QStringList files = {
        "bin/sonicmill", "lib/sonicmill/sonicmill", "lib/sonicmill/labelwright",
        "lib/sonicmill/namesetter", "lib/sonicmill/picturepull", "lib/sonicmill/brandfile.dll",
        "lib/sonicmill/done.wav", "lib/sonicmill/cd.png", "lib/sonicmill/icon.png",
        "lib/sonicmill/components.txt", "lib/sonicmill/custompath.txt",
        "lib/sonicmill/standins/mac", "lib/sonicmill/standins/fdkaac",
        "share/applications/sonicmill.desktop",
        "share/metainfo/org.example.SonicMill.metainfo.xml",
        "share/icons/hicolor/48x48/apps/sonicmill.png",
        "share/icons/hicolor/128x128/apps/sonicmill.png",
        "share/icons/hicolor/scalable/apps/sonicmill.svg"};
    for (const QString &file : files)
        QVERIFY2(QFileInfo::exists(prefix + QLatin1Char('/') + file), qPrintable(file));
    // Existing is not enough for programs: an install rule that copies them as plain files would
    // lose the execute permission.
    for (const char *program : {"bin/sonicmill", "lib/sonicmill/sonicmill", "lib/sonicmill/standins/mac"})
        QVERIFY2(QFileInfo(prefix + QLatin1Char('/') + QLatin1String(program)).isExecutable(), program);

    // The launcher starts the installed program from its own folder: its
    // version answers without a display.
    QCOMPARE(run(prefix + QStringLiteral("/bin/sonicmill"), {"--version"}, &out, 60000), 0);
    QVERIFY2(out.contains(QStringLiteral("1.0.0")), qPrintable(out));

    const QString desktopValidator =
        QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate"));
    if (desktopValidator.isEmpty())
        qWarning("desktop-file-validate is not installed; the desktop entry is not validated");
    else
        QVERIFY2(run(desktopValidator, {prefix + "/share/applications/sonicmill.desktop"}, &out) == 0,
                 qPrintable(out));
    // --no-net keeps the validator from checking remote addresses, so the result does not depend
    // on a network.
    const QString appstream = QStandardPaths::findExecutable(QStringLiteral("appstreamcli"));
    if (appstream.isEmpty())
        qWarning("appstreamcli is not installed; the metadata is not validated");
    else
        QVERIFY2(run(appstream, {"validate", "--no-net",
                                 prefix + "/share/metainfo/org.example.SonicMill.metainfo.xml"},
                     &out) == 0,
                 qPrintable(out));
    // An image that cannot be loaded is null and has size 0x0, so this also catches a broken file.
    QImage icon(prefix + QStringLiteral("/share/icons/hicolor/48x48/apps/sonicmill.png"));
    QCOMPARE(icon.size(), QSize(48, 48));
}

void PackagingTest::debianPackage()
{
    // CPack can use dpkg-shlibdeps to work out library dependencies, which are checked below; the
    // test is skipped before the slow packing starts.
    if (QStandardPaths::findExecutable(QStringLiteral("dpkg-deb")).isEmpty() ||
        QStandardPaths::findExecutable(QStringLiteral("dpkg-shlibdeps")).isEmpty())
        QSKIP("dpkg-deb or dpkg-shlibdeps is not installed");
    const QString out = m_dir.filePath(QStringLiteral("deb"));
    QString log;
    QVERIFY2(run(QStringLiteral("cpack"),
                 {"--config", m_build + "/CPackConfig.cmake", "-B", out}, &log, 600000) == 0,
             qPrintable(log));
    const QStringList debs = QDir(out).entryList({QStringLiteral("*.deb")}, QDir::Files);
    // A second package would make debs.first() an arbitrary choice.
    QCOMPARE(debs.size(), 1);
    const QString deb = out + QLatin1Char('/') + debs.first();

    QString info;
    QCOMPARE(run(QStringLiteral("dpkg-deb"), {"--info", deb}, &info), 0);
    // Takes the text behind "Depends:" and cuts it at the line end: "Depends: lame, ffmpeg\n
    // Section: sound" gives " lame, ffmpeg". Without such a field the result is empty, which the
    // next check catches.
    const QString depends = info.section(QStringLiteral("Depends:"), 1, 1).section('\n', 0, 0);
    QVERIFY2(!depends.isEmpty(), qPrintable(info));
    // Packages with -dev hold headers for building; a user's installation must not pull them in.
    QVERIFY2(!depends.contains(QStringLiteral("-dev")), qPrintable(depends));
    for (const char *package : {"libqt6widgets6", "libtag1v5", "ffmpeg", "lame", "libmediainfo0v5", "libmpv2"})
        QVERIFY2(depends.contains(QLatin1String(package)), qPrintable(depends));

    QString contents;
    QCOMPARE(run(QStringLiteral("dpkg-deb"), {"--contents", deb}, &contents), 0);
    // dpkg-deb lists paths relative to the root with a leading "./", and the package installs
    // below /usr rather than the temporary prefix used above.
    for (const char *path : {"./usr/bin/sonicmill", "./usr/lib/sonicmill/sonicmill",
                             "./usr/lib/sonicmill/brandfile.dll",
                             "./usr/lib/sonicmill/standins/takc",
                             "./usr/share/applications/sonicmill.desktop",
                             "./usr/share/metainfo/org.example.SonicMill.metainfo.xml",
                             "./usr/share/icons/hicolor/128x128/apps/sonicmill.png"})
        QVERIFY2(contents.contains(QLatin1String(path)), path);
}

QTEST_GUILESS_MAIN(PackagingTest)
#include "tst_packaging.moc"
