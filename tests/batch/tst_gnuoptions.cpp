/*
 * Checks what the program answers on its command line: exit code, stdout and stderr, mostly to the
 * letter. Most tests make a short WAV in a BatchHome of their own, run the program there and
 * compare the result. The window's argument rules are also checked by calling FirstStrayOption in
 * the test's own process, which needs no window. The terminal test starts the program through
 * script instead and so builds its environment by hand. No state passes from one test to another.
 */
#include "batch/BatchOptions.h"
#include "fixtures/BatchHome.h"
#include "fixtures/TestMedia.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

// The GNU rules of the command line against the built program: a stray
// option is an error with exit 2 and a hint in both modes (and no window
// starts), a file whose name starts with "-" is a source, --version names the
// licence, --quiet and --verbose, and the speed said once.
class TestGnuOptions : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void strayOptionsAreErrors_data();
    void strayOptionsAreErrors();
    void strayOptionOfTheWindow_data();
    void strayOptionOfTheWindow();
    void fileNamedLikeAnOptionIsASource();
    void versionNamesTheLicence();
    void quietVerboseAndOneSpeed();
    void terminalGetsOneStatusLine();
};

// Each row holds the arguments and the complete first line expected on stderr, so a change of
// wording in the program has to be made here too.
void TestGnuOptions::strayOptionsAreErrors_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("firstLine");
    // Starts with the quote that closes the option's name. unrecognized() already adds that quote,
    // so the rows append window.mid(1): "-v" gives "sonicmill: unrecognized option '-v' (the
    // window takes ...".
    const QString window = QStringLiteral(
        "' (the window takes files and folders; the options of batch mode need --batch)");
    // The return type is written out so that the lambda yields a real QString even where Qt's +
    // builds a lazy expression that refers to temporaries.
    const auto unrecognized = [](const char *option) -> QString {
        return QStringLiteral("sonicmill: unrecognized option '") + QLatin1String(option) +
               QLatin1Char('\'');
    };
    QTest::newRow("window: --bogus") << QStringList{"--bogus", "tone.wav"}
                                     << unrecognized("--bogus") + window.mid(1);
    QTest::newRow("window: -v") << QStringList{"-v"} << unrecognized("-v") + window.mid(1);
    // The stray option follows a file here: the first plain argument must not end the search for
    // options.
    QTest::newRow("window: -V") << QStringList{"tone.wav", "-V"} << unrecognized("-V") + window.mid(1);
    QTest::newRow("window: a lone -") << QStringList{"-"} << unrecognized("-") + window.mid(1);
    // The option is known to batch mode, yet without --batch it counts as stray. The error names
    // the option and not its value "flac".
    QTest::newRow("window: a batch option without --batch")
        << QStringList{"--codec", "flac", "tone.wav"} << unrecognized("--codec") + window.mid(1);
    // One Qt option takes its value from the next argument, the other carries it after "=". Both
    // must be stepped over before --bogus is reached.
    QTest::newRow("window: Qt's own option passes, the stray one is named")
        << QStringList{"-style", "fusion", "--platform=offscreen", "--bogus"}
        << unrecognized("--bogus") + window.mid(1);
    QTest::newRow("batch: --bogus") << QStringList{"--batch", "--bogus", "tone.wav"}
                                    << unrecognized("--bogus");
    QTest::newRow("batch: -v") << QStringList{"--batch", "-v", "tone.wav"} << unrecognized("-v");
    QTest::newRow("batch: -V after the source") << QStringList{"--batch", "tone.wav", "-V"}
                                                << unrecognized("-V");
    QTest::newRow("batch: a lone -") << QStringList{"--batch", "-"} << unrecognized("-");
    // Both options are known, so the error is about the pair and has neither the "unrecognized"
    // wording nor the window's addition.
    QTest::newRow("batch: --quiet with --verbose")
        << QStringList{"--batch", "--quiet", "--verbose", "tone.wav"}
        << QStringLiteral("sonicmill: --quiet and --verbose exclude each other.");
}

// Each ends at once with exit 2, the error and the hint on stderr and nothing
// on stdout; no window started (it would not end, and it would make the
// settings folder and its logs).
void TestGnuOptions::strayOptionsAreErrors()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, firstLine);
    BatchHome home;
    // The source exists, so a missing file can't be what makes the run fail.
    QVERIFY(TestMedia::MakeWav(home.path(QStringLiteral("tone.wav")), 0.5));
    const BatchResult r = home.run(arguments, 20000);
    QVERIFY2(r.exitCode == 2, qPrintable(r.all()));
    // value() gives an empty string for an index past the end, so output that is too short fails
    // the comparison instead of stopping the test with an assertion.
    const QStringList lines = r.err.split(QLatin1Char('\n'));
    QCOMPARE(lines.value(0), firstLine);
    QCOMPARE(lines.value(1), QStringLiteral("Try 'sonicmill --help'."));
    QCOMPARE(r.out, QString());
    QVERIFY(!QFileInfo::exists(home.settingsDir()));
}

// An empty stray means that no argument may be reported.
void TestGnuOptions::strayOptionOfTheWindow_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("stray");
    QTest::newRow("files only") << QStringList{"a.wav", "/music"} << QString();
    // "-x1" looks like an option but is the value of -session and must be consumed with it.
    // -reverse takes no value, so the a.wav after it is still a file.
    QTest::newRow("Qt's options and their values")
        << QStringList{"-platform", "offscreen", "-session", "-x1", "--style=fusion", "-reverse", "a.wav"}
        << QString();
    QTest::newRow("after --, everything is a file") << QStringList{"--", "-x", "--y"} << QString();
    // This row and the next differ only in whether the file exists: the test makes "-tone.wav" and
    // never "-gone.wav", so the first is a file and the second a stray option.
    QTest::newRow("an existing file named like an option") << QStringList{"-tone.wav"} << QString();
    QTest::newRow("a missing one") << QStringList{"-gone.wav"} << QStringLiteral("-gone.wav");
    // Guards against matching by prefix: an argument that merely begins with --help is not --help.
    QTest::newRow("--help's neighbour") << QStringList{"--helpme"} << QStringLiteral("--helpme");
    QTest::newRow("the first of two") << QStringList{"a.wav", "-q", "--bogus"} << QStringLiteral("-q");
}

void TestGnuOptions::strayOptionOfTheWindow()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, stray);
    BatchHome home;
    QVERIFY(TestMedia::MakeWav(home.path(QStringLiteral("-tone.wav")), 0.5));
    // The second argument is the folder in which a name with a leading dash is looked up. Plain
    // names are not looked up: a.wav is never made, and still it is not stray.
    QCOMPARE(FirstStrayOption(arguments, home.path(QString())), stray);
}

// "-tone.wav" names a file: a source in batch mode, given as it is.
void TestGnuOptions::fileNamedLikeAnOptionIsASource()
{
    BatchHome home;
    QVERIFY(TestMedia::MakeWav(home.path(QStringLiteral("-tone.wav")), 1.0));
    home.writeSettings(QStringLiteral("[Settings]\nCodec=20\nfolder=0\n"));
    const QString out = home.path(QStringLiteral("out"));
    // The source is given as a bare name, because a full path would begin with a slash and not put
    // the rule to the test.
    const BatchResult r =
        home.run({QStringLiteral("--batch"), QStringLiteral("--out"), out, QStringLiteral("-tone.wav")});
    QVERIFY2(r.exitCode == 0, qPrintable(r.all()));
    // Compares the full list, so a second output or a leftover intermediate file fails as well.
    QCOMPARE(BatchHome::filesUnder(out), QStringList{out + QStringLiteral("/-tone.wav")});
}

void TestGnuOptions::versionNamesTheLicence()
{
    BatchHome home;
    // Without a display the program can answer only if it handles --version before it needs a
    // window system.
    home.unsetDisplay();
    const BatchResult r = home.run({QStringLiteral("--version")});
    QVERIFY2(r.exitCode == 0, qPrintable(r.all()));
    const QStringList lines = r.out.split(QLatin1Char('\n'));
    // SONICMILL_VERSION has to be a string literal, since it is joined to the text before it at
    // compile time.
    QCOMPARE(lines.value(0), QStringLiteral("sonicmill (SonicMill) " SONICMILL_VERSION));
    // Only the beginning is fixed; the rest of this line may change without breaking the test.
    QVERIFY2(lines.value(1).startsWith(QStringLiteral("Copyright ")), qPrintable(r.out));
    QCOMPARE(lines.value(2), QStringLiteral("License GPL-3.0-or-later: GNU GPL version 3 or later "
                                            "<https://gnu.org/licenses/gpl.html>."));
    QCOMPARE(lines.value(3), QStringLiteral("This is free software: you are free to change and "
                                            "redistribute it."));
    QCOMPARE(lines.value(4), QStringLiteral("There is NO WARRANTY, to the extent permitted by law."));
}

// One conversion three ways: --quiet says nothing on success and only the
// errors otherwise; the default says the progress and the summary with the
// speed once; --verbose adds each stage's command line and outcome.
void TestGnuOptions::quietVerboseAndOneSpeed()
{
    BatchHome home;
    const QString source = home.path(QStringLiteral("tone.wav"));
    QVERIFY(TestMedia::MakeWav(source, 1.0));
    home.writeSettings(QStringLiteral("[Settings]\nCodec=6\nfolder=0\n"));
    // Each call gets an output folder of its own, so no run meets the file of an earlier one and
    // has to decide what to do with it.
    const auto convert = [&](const QStringList &options, const QString &folder) {
        return home.run(QStringList{QStringLiteral("--batch"), QStringLiteral("--out"),
                                    home.path(folder)} +
                        options + QStringList{source});
    };

    const BatchResult quiet = convert({QStringLiteral("--quiet")}, QStringLiteral("quiet"));
    QVERIFY2(quiet.exitCode == 0, qPrintable(quiet.all()));
    QCOMPARE(quiet.out, QString());
    QCOMPARE(quiet.err, QString());
    QVERIFY(QFileInfo::exists(home.path(QStringLiteral("quiet/tone.mp3"))));

    // Calls run directly because it needs two sources, one of them missing. A single source left
    // out is enough for exit code 1, even though the other can be converted.
    const BatchResult quietFailing =
        home.run({QStringLiteral("--batch"), QStringLiteral("--quiet"), QStringLiteral("--out"),
                  home.path(QStringLiteral("quiet2")), source, home.path(QStringLiteral("gone.wav"))});
    QCOMPARE(quietFailing.exitCode, 1);
    QCOMPARE(quietFailing.out, QString());
    // The whole of stderr is compared, line end included, so nothing else may be said there.
    QCOMPARE(quietFailing.err, QStringLiteral("Left out: ") + home.path(QStringLiteral("gone.wav")) +
                                   QStringLiteral(": not found\n"));

    const BatchResult normal = convert({}, QStringLiteral("normal"));
    QVERIFY2(normal.exitCode == 0, qPrintable(normal.all()));
    // Progress belongs on stderr and the summary on stdout, which is why the speed is counted in
    // one and ruled out in the other. The search is case-sensitive, so the lower-case "speed"
    // stands for a mention within the progress.
    QVERIFY2(normal.err.contains(QStringLiteral("100% ")), qPrintable(normal.err));
    QCOMPARE(normal.out.count(QStringLiteral("Speed: x")), 1);
    QVERIFY2(!normal.err.contains(QStringLiteral("speed")), qPrintable(normal.err));
    QVERIFY2(!normal.err.contains(QStringLiteral("Encoding: ")), qPrintable(normal.err));

    const BatchResult verbose = convert({QStringLiteral("--verbose")}, QStringLiteral("verbose"));
    QVERIFY2(verbose.exitCode == 0, qPrintable(verbose.all()));
    // The start shared by the lines of the encoding stage: worker, file and stage. filter() keeps
    // the lines that contain it, which must be two, first the command line and then the outcome.
    const QString lame = QStringLiteral("Encoder1: tone.wav: Encoding: ");
    const QStringList lines = verbose.err.split(QLatin1Char('\n'));
    const QStringList encoding = lines.filter(lame);
    QCOMPARE(encoding.size(), 2);
    QVERIFY2(encoding.at(0).contains(QStringLiteral("lame")) &&
                 encoding.at(0).contains(QLatin1Char('"') + source + QLatin1Char('"')),
             qPrintable(encoding.at(0)));
    QCOMPARE(encoding.at(1), lame + QStringLiteral("[lame] Exit code: 0"));
    // contains() on a list matches a whole line, not a part of one.
    QVERIFY2(lines.contains(QStringLiteral("Encoder1: tone.wav: Renaming: [namesetter] Exit code: 0")),
             qPrintable(verbose.err));
    QCOMPARE(verbose.out.count(QStringLiteral("Speed: x")), 1);
}

// On a terminal (script(1) gives the program one) the progress is one line
// rewritten in place, cleared before the summary; off a terminal it is a
// plain line per step (the cases above).
void TestGnuOptions::terminalGetsOneStatusLine()
{
    const QString script = QStandardPaths::findExecutable(QStringLiteral("script"));
    // A missing tool says nothing about the program, so the test is skipped rather than failed.
    if (script.isEmpty())
        QSKIP("script (bsdutils) is not installed");
    BatchHome home;
    const QString source = home.path(QStringLiteral("tone.wav"));
    QVERIFY(TestMedia::MakeWav(source, 1.0));
    home.writeSettings(QStringLiteral("[Settings]\nCodec=6\nfolder=0\n"));
    // The program is started by script here and not by BatchHome, so env has to point it at the
    // test's home, or it would use the real user's settings.
    QStringList command{QStringLiteral("env")};
    // The first element is spelled as a std::pair so that the type of the list can be deduced; the
    // others convert to it. An entry becomes, for example, "TMPDIR=" followed by the path of tmp
    // in the home.
    for (const auto &[name, value] :
         {std::pair{"HOME", QString()}, {"XDG_CONFIG_HOME", QStringLiteral("config")},
          {"XDG_RUNTIME_DIR", QStringLiteral("runtime")}, {"TMPDIR", QStringLiteral("tmp")}})
        command << QLatin1String(name) + QLatin1Char('=') + home.path(value);
    command << TestMedia::ProgramDir() + QStringLiteral("/sonicmill") << QStringLiteral("--batch")
            << QStringLiteral("--out") << home.path(QStringLiteral("out")) << source;
    QProcess run;
    // The command reaches a shell as one string, so none of its parts may contain a space or a
    // shell character. -e hands on the program's exit code, without which the check below would
    // see only that of script; /dev/null takes the recording.
    run.start(script, {QStringLiteral("-qec"), command.join(QLatin1Char(' ')), QStringLiteral("/dev/null")});
    QVERIFY(run.waitForFinished(60000));
    // On a terminal the program's stdout and stderr arrive as one stream, so progress and summary
    // are both found here.
    const QByteArray shown = run.readAllStandardOutput();
    QVERIFY2(run.exitCode() == 0, shown.constData());
    // "\r" goes back to the start of the line and "\x1b[K" erases to its end; without the erasing,
    // a shorter text would leave the tail of a longer one standing.
    QVERIFY2(shown.contains("\r\x1b[K100% | 1 of 1 files"), shown.constData());
    QVERIFY2(!shown.contains("steps of"), shown.constData());
    // The same sequence right before the summary's first words shows that the status line was
    // cleared first and the summary does not run on from it.
    QVERIFY2(shown.contains("\r\x1b[KSources: 1 given, 0 left out"), shown.constData());
}

// No GUI application is needed, since the program runs as a process of its own and
// FirstStrayOption works on plain strings.
QTEST_GUILESS_MAIN(TestGnuOptions)
#include "tst_gnuoptions.moc"
