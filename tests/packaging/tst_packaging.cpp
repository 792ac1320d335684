/*
 * Runs the installer, the built program and CPack as child processes and examines the files and
 * texts they leave behind. All of it goes through one helper that turns a program's end into a
 * single number, so a slot just compares with 0. initTestCase stops everything when there is no
 * build tree to work on. After that the slots do not depend on each other: each one that writes
 * has its own folder below a shared temporary directory. Tools that may be absent lead to a
 * warning or a skip, not to a failure.
 */
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

// The installed layout (cmake --install), its desktop entry and AppStream
// metadata checked by their validators, the manual page against the help, the
// licence wherever it is named, and the .deb that CPack builds, checked with
// dpkg-deb and lintian.
class PackagingTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void componentsFileListsTheTools();
    void installLayout();
    void manualPageHoldsTheHelp();
    void licenceIsOneAndTheSameEverywhere();
    void debianPackage();

private:
    // Runs a program to its end; its exit code, and its output in *output.
    static int run(const QString &program, const QStringList &arguments, QString *output,
                   int timeoutMs = 300000,
                   const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment());
    // The build tree under test; the macro is set by the build system. The temporary directory
    // below is removed with its contents when the test object goes.
    QString m_build = QStringLiteral(SONICMILL_PROGRAM_DIR);
    QTemporaryDir m_dir;
};

// Returns -1 for a program that could not be started, ran out of time or crashed, so a comparison
// with 0 fails in all these cases. In the first two *output is not written and keeps what the
// caller had in it.
int PackagingTest::run(const QString &program, const QStringList &arguments, QString *output,
                       int timeoutMs, const QProcessEnvironment &environment)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    // Error messages are merged into the normal output, so a failing check that prints the output
    // shows the reason as well.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    // waitForFinished is also false when the program never started, so a missing program ends here
    // and not in a long wait.
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        // The second wait lets the killed process really end before the QProcess is destroyed.
        process.waitForFinished();
        return -1;
    }
    *output = QString::fromUtf8(process.readAll());
    // After a crash the exit code means nothing, so the exit status is asked first.
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

void PackagingTest::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // This script is what cmake --install runs, so without it nothing can be installed. A skip in
    // initTestCase skips the remaining slots too.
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
    // One line per tool, its name and version parted by a bar. The bar is escaped because it means
    // "or" in a pattern, and the anchor keeps out names that merely end in ffmpeg. Asking for
    // exactly one match also catches a doubled line.
    QVERIFY(lines.filter(QRegularExpression(QStringLiteral("^ffmpeg\\|\\d+\\.\\d+"))).size() == 1);
    QVERIFY(lines.filter(QRegularExpression(QStringLiteral("^lame\\|\\d+\\.\\d+"))).size() == 1);
    QVERIFY(lines.contains(QStringLiteral("labelwright|1.0.0")));
    // Nothing is claimed when mac is found, since the tool on this machine now need not be the one
    // that was there at build time.
    if (QStandardPaths::findExecutable(QStringLiteral("mac")).isEmpty())
        QVERIFY(lines.contains(QStringLiteral("mac|stand-in")));
}

void PackagingTest::installLayout()
{
    const QString prefix = m_dir.filePath(QStringLiteral("prefix"));
    QString out;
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
        "share/icons/hicolor/scalable/apps/sonicmill.svg",
        "share/man/man1/sonicmill.1.gz", "share/doc/sonicmill/copyright",
        "share/doc/sonicmill/changelog.Debian.gz"};
    for (const QString &file : files)
        QVERIFY2(QFileInfo::exists(prefix + QLatin1Char('/') + file), qPrintable(file));
    // Existence is not enough for these three: a file installed without its execute bit would pass
    // the loop above and still not start.
    for (const char *program : {"bin/sonicmill", "lib/sonicmill/sonicmill", "lib/sonicmill/standins/mac"})
        QVERIFY2(QFileInfo(prefix + QLatin1Char('/') + QLatin1String(program)).isExecutable(), program);

    // The launcher starts the installed program from its own folder: its
    // version answers without a display.
    QCOMPARE(run(prefix + QStringLiteral("/bin/sonicmill"), {"--version"}, &out, 60000), 0);
    QVERIFY2(out.contains(QStringLiteral("1.0.0")), qPrintable(out));

    // A missing validator is just a warning, because QSKIP would leave the method and drop the
    // checks that follow.
    const QString desktopValidator =
        QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate"));
    if (desktopValidator.isEmpty())
        qWarning("desktop-file-validate is not installed; the desktop entry is not validated");
    else
        QVERIFY2(run(desktopValidator, {prefix + "/share/applications/sonicmill.desktop"}, &out) == 0,
                 qPrintable(out));
    // Called with --no-net below, so the result does not depend on a network connection.
    const QString appstream = QStandardPaths::findExecutable(QStringLiteral("appstreamcli"));
    if (appstream.isEmpty())
        qWarning("appstreamcli is not installed; the metadata is not validated");
    else
        QVERIFY2(run(appstream, {"validate", "--no-net",
                                 prefix + "/share/metainfo/org.example.SonicMill.metainfo.xml"},
                     &out) == 0,
                 qPrintable(out));
    // Proves that the picture has the size its folder promises. An unreadable file gives a null
    // image of size 0 x 0 and fails here too.
    QImage icon(prefix + QStringLiteral("/share/icons/hicolor/48x48/apps/sonicmill.png"));
    QCOMPARE(icon.size(), QSize(48, 48));

    // Without --prefix the program goes where the desktop and the shell look:
    // /usr/local, its launcher in bin/ (on PATH), its entry, icons and
    // metadata in share/.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // CMake puts DESTDIR in front of the absolute install path, so /usr/local/bin ends up as
    // root/usr/local/bin in the temporary directory. The default prefix is tested without touching
    // the system or needing its rights.
    const QString root = m_dir.filePath(QStringLiteral("root"));
    environment.insert(QStringLiteral("DESTDIR"), root);
    QCOMPARE(run(QStringLiteral("cmake"), {"--install", m_build}, &out, 300000, environment), 0);
    for (const char *file : {"/usr/local/bin/sonicmill", "/usr/local/share/applications/sonicmill.desktop",
                             "/usr/local/share/icons/hicolor/scalable/apps/sonicmill.svg",
                             "/usr/local/share/metainfo/org.example.SonicMill.metainfo.xml",
                             "/usr/local/share/man/man1/sonicmill.1.gz"})
        QVERIFY2(QFileInfo::exists(root + QLatin1String(file)), file);
    QFile entry(root + QStringLiteral("/usr/local/share/applications/sonicmill.desktop"));
    QVERIFY(entry.open(QIODevice::ReadOnly));
    const QByteArray text = entry.readAll();
    // The line breaks at both ends pin the whole line. The name has no path, so the launcher is
    // found through PATH, and %F passes all chosen files to one start.
    QVERIFY(text.contains("\nExec=sonicmill %F\n"));
    QVERIFY(text.contains("\nIcon=sonicmill\n"));
}

// The manual page is made from the help at build time: every option of the
// help's table is in it, and its synopsis is the help's usage.
void PackagingTest::manualPageHoldsTheHelp()
{
    QString help;
    QCOMPARE(run(m_build + QStringLiteral("/sonicmill"), {"--help"}, &help, 60000), 0);
    QString page;
    QCOMPARE(run(QStringLiteral("gzip"),
                 {"-dc", m_build + QStringLiteral("/packaging/doc/sonicmill.1.gz")}, &page),
             0);
    // In roff source a hyphen is written as backslash and hyphen. Undoing that lets the option
    // names be compared with the help as they are.
    page.replace(QStringLiteral("\\-"), QStringLiteral("-"));
    QVERIFY2(page.contains(QStringLiteral(".SH NAME\nsonicmill - ")), qPrintable(page));
    // Takes everything after the heading, so options mentioned in the text before the table are
    // not counted.
    const QString table = help.section(QStringLiteral("Options:\n"), 1);
    // Matches a table line with two blanks of indent and an optional short form, and captures the
    // long name: a line starting with "  -h, --help" gives --help.
    const QRegularExpression option(QStringLiteral("^  (?:-\\w, )?(--[a-z-]+)"),
                                    QRegularExpression::MultilineOption);
    int options = 0;
    for (const QRegularExpressionMatch &match : option.globalMatch(table)) {
        ++options;
        // The option must be set in bold, between \fB and \fR. The closing mark also keeps a
        // longer option with the same beginning from passing for it.
        QVERIFY2(page.contains(QStringLiteral("\\fB") + match.captured(1) + QStringLiteral("\\fR")),
                 qPrintable(match.captured(1)));
    }
    // Guards the loop above: if the help changed its layout, the pattern would find nothing and
    // the loop would pass without checking anything.
    QVERIFY2(options >= 10, qPrintable(table));
    QVERIFY2(page.contains(QStringLiteral(".SH SYNOPSIS")), qPrintable(page));
}

// One licence: COPYING holds the GPL version 3 text, and the copyright file,
// the AppStream metadata and --version name GPL 3 or later.
void PackagingTest::licenceIsOneAndTheSameEverywhere()
{
    const QString source = QStringLiteral(SONICMILL_SOURCE_DIR);
    // Gives an empty text for a file that cannot be read, so a missing file fails the contains
    // checks instead of needing a check of its own.
    const auto read = [](const QString &path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    };
    const QString copying = read(source + QStringLiteral("/COPYING"));
    QVERIFY(copying.contains(QStringLiteral("GNU GENERAL PUBLIC LICENSE\n                       Version 3, 29 June 2007")));
    // Debian systems carry this copy. Elsewhere the text is empty and the comparison is left out;
    // where it exists, COPYING must equal it to the last character.
    const QString common = read(QStringLiteral("/usr/share/common-licenses/GPL-3"));
    if (!common.isEmpty())
        QCOMPARE(copying, common);

    const QString copyright = read(source + QStringLiteral("/packaging/copyright"));
    QVERIFY(copyright.startsWith(QStringLiteral(
        "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n")));
    QVERIFY2(copyright.contains(QStringLiteral("Files: *\nCopyright: 2026 The SonicMill developers\n"
                                               "License: GPL-3+\n")),
             qPrintable(copyright));
    QVERIFY(copyright.contains(QStringLiteral("/usr/share/common-licenses/GPL-3")));
    const QString metainfo =
        read(source + QStringLiteral("/packaging/org.example.SonicMill.metainfo.xml"));
    QVERIFY(metainfo.contains(QStringLiteral("<project_license>GPL-3.0-or-later</project_license>")));

    QString version;
    QCOMPARE(run(m_build + QStringLiteral("/sonicmill"), {"--version"}, &version, 60000), 0);
    // The leading line break demands that the licence starts a line of its own.
    QVERIFY2(version.contains(QStringLiteral("\nLicense GPL-3.0-or-later: GNU GPL version 3 or later")),
             qPrintable(version));
}

void PackagingTest::debianPackage()
{
    // dpkg-deb packs and reads the package, and dpkg-shlibdeps works out the library dependencies
    // checked below.
    if (QStandardPaths::findExecutable(QStringLiteral("dpkg-deb")).isEmpty() ||
        QStandardPaths::findExecutable(QStringLiteral("dpkg-shlibdeps")).isEmpty())
        QSKIP("dpkg-deb or dpkg-shlibdeps is not installed");
    const QString out = m_dir.filePath(QStringLiteral("deb"));
    QString log;
    QVERIFY2(run(QStringLiteral("cpack"),
                 {"--config", m_build + "/CPackConfig.cmake", "-B", out}, &log, 600000) == 0,
             qPrintable(log));
    // The -B option sent the package to a fresh folder, so an older one in the build tree is not
    // picked up. The count must be checked before first() is called on the list.
    const QStringList debs = QDir(out).entryList({QStringLiteral("*.deb")}, QDir::Files);
    QCOMPARE(debs.size(), 1);
    const QString deb = out + QLatin1Char('/') + debs.first();

    QString info;
    QCOMPARE(run(QStringLiteral("dpkg-deb"), {"--info", deb}, &info), 0);
    // Takes the text behind the first "Depends:" up to the end of its line. A package without the
    // field gives an empty text, which the next check catches.
    const QString depends = info.section(QStringLiteral("Depends:"), 1, 1).section('\n', 0, 0);
    QVERIFY2(!depends.isEmpty(), qPrintable(info));
    // Development packages are needed to build the program, not to run it.
    QVERIFY2(!depends.contains(QStringLiteral("-dev")), qPrintable(depends));
    // ffmpeg and lame are programs, which a scan for linked libraries does not find, so this also
    // checks the dependencies named by hand.
    for (const char *package : {"libqt6widgets6", "libtag1v5", "ffmpeg", "lame", "libmediainfo0v5", "libmpv2"})
        QVERIFY2(depends.contains(QLatin1String(package)), qPrintable(depends));

    QString contents;
    QCOMPARE(run(QStringLiteral("dpkg-deb"), {"--contents", deb}, &contents), 0);
    // A real extended description below the summary.
    const QString description = info.section(QStringLiteral("Description: "), 1)
                                    .section(QStringLiteral("\n Homepage:"), 0, 0);
    // Five line breaks mean the summary line and at least five lines after it.
    QVERIFY2(description.count(QLatin1Char('\n')) >= 5, qPrintable(info));

    // dpkg-deb lists its contents with a leading "./", so the paths are written that way here.
    for (const char *path : {"./usr/bin/sonicmill", "./usr/lib/sonicmill/sonicmill",
                             "./usr/share/doc/sonicmill/copyright",
                             "./usr/share/doc/sonicmill/changelog.Debian.gz",
                             "./usr/share/man/man1/sonicmill.1.gz",
                             "./usr/lib/sonicmill/brandfile.dll",
                             "./usr/lib/sonicmill/standins/takc",
                             "./usr/share/applications/sonicmill.desktop",
                             "./usr/share/metainfo/org.example.SonicMill.metainfo.xml",
                             "./usr/share/icons/hicolor/128x128/apps/sonicmill.png"})
        QVERIFY2(contents.contains(QLatin1String(path)), path);

    // lintian: no error and no warning (its pedantic notes are not asked for).
    const QString lintian = QStandardPaths::findExecutable(QStringLiteral("lintian"));
    // Stands last on purpose: by now the other checks of the package have run, and the skip leaves
    // out lintian alone.
    if (lintian.isEmpty())
        QSKIP("lintian is not installed (scripts/setup.sh installs it)");
    QString findings;
    const int code = run(lintian, {"--fail-on", "error,warning", deb}, &findings, 600000);
    QVERIFY2(code == 0, qPrintable(findings));
    // Looks for error and warning lines in the text as well, so the result does not rest on the
    // exit code alone.
    const QRegularExpression tag(QStringLiteral("^[EW]: "), QRegularExpression::MultilineOption);
    QVERIFY2(!findings.contains(tag), qPrintable(findings));
}

QTEST_GUILESS_MAIN(PackagingTest)
#include "tst_packaging.moc"
