#include "app/StartupSteps.h"
#include "app/ToolTable.h"
#include "fixtures/Recorders.h"
#include "fixtures/TestMedia.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

Q_DECLARE_METATYPE(ToolRole)

namespace
{
void makeExecutable(const QString &path, bool executable = true)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("#!/bin/sh\nexit 0\n");
    file.close();
    QFile::Permissions perms = QFile::ReadOwner | QFile::WriteOwner;
    if (executable)
        perms |= QFile::ExeOwner;
    QVERIFY(file.setPermissions(perms));
}

// A program folder with every tool at its own place, except those named.
void fillProgramFolder(const QString &dir, const QList<ToolRole> &missing)
{
    for (const ToolSpec &spec : ToolSpecs()) {
        if (!missing.contains(spec.role))
            makeExecutable(dir + QLatin1Char('/') + spec.relativePath);
    }
}
} // namespace

class ToolTableTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void table_data();
    void table();
    void resolutionOrder_data();
    void resolutionOrder();
    void startupCheck_data();
    void startupCheck();
    void installedTableIsSharedByRole();
    void builtProgramFolderPassesTheCheck();
};

// Each role: its place in the program folder, its command on PATH, its
// stand-in and the file name of its start-up message.
void ToolTableTest::table_data()
{
    QTest::addColumn<ToolRole>("role");
    QTest::addColumn<QString>("relativePath");
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("standIn");
    QTest::addColumn<QString>("message");
    using R = ToolRole;
    auto row = [](R role, const char *rel, const char *command, const char *standIn,
                  const char *message) {
        QTest::newRow(rel) << role << QString::fromLatin1(rel) << QString::fromLatin1(command)
                           << QString::fromLatin1(standIn) << QString::fromLatin1(message);
    };
    row(R::FhgAacEncoder, "tools/fhgaacenc/fhgaacenc", "fhgaacenc", "fhgaacenc",
        "Can't find fhgaacenc. Please re-install.");
    row(R::RenameTool, "namesetter", "", "", "Can't find namesetter. Please re-install.");
    row(R::LossyWavTool, "tools/lossywav/lossywav", "lossywav", "lossywav",
        "Can't find lossywav. Please re-install.");
    row(R::FdkAacEncoder, "tools/fdkaac/fdkaac", "fdkaac", "fdkaac",
        "Can't find fdkaac. Please re-install.");
    row(R::WavPackEncoder, "tools/wavpack/wavpack", "wavpack", "",
        "Can't find wavpack. Please re-install.");
    row(R::NeroAacEncoder, "neroaacenc", "neroAacEnc", "neroAacEnc",
        "Can't find neroaacenc. Please re-install.");
    row(R::DecoderTool, "tools/ffmpeg/ffmpeg", "ffmpeg", "",
        "Can't find ffmpeg. Please re-install.");
    row(R::ProbeTool, "tools/ffmpeg/ffprobe", "ffprobe", "",
        "Can't find ffprobe. Please re-install.");
    row(R::TtaEncoder, "tools/ttaenc/ttaenc", "ttaenc", "ttaenc",
        "Can't find ttaenc. Please re-install.");
    row(R::TagTool, "labelwright", "", "", "Can't find labelwright. Please re-install.");
    row(R::PictureTool, "picturepull", "", "", "Can't find picturepull. Please re-install.");
    row(R::LameEncoder, "tools/lame", "lame", "", "Can't find lame. Please re-install.");
    row(R::DtsEncoder, "tools/dcaenc", "dcaenc", "dcaenc", "Can't find dcaenc. Please re-install.");
    row(R::WmaEncoder, "tools/WMAEncode/WMAEncode", "WMAEncode", "WMAEncode",
        "Can't find WMAEncode. Please re-install.");
    row(R::FlacClEncoder, "tools/flaccl/CUETools.FLACCL.cmd", "CUETools.FLACCL.cmd",
        "CUETools.FLACCL.cmd", "Can't find CUETools.FLACCL.cmd. Please re-install.");
    row(R::MusePackEncoder, "tools/mpc/mpcenc", "mpcenc", "",
        "Can't find mpcenc. Please re-install.");
    row(R::MusePackGainTool, "tools/mpc/mpcgain", "mpcgain", "",
        "Can't find mpcgain. Please re-install.");
    row(R::EffectsTool, "tools/sox/sox", "sox", "", "Can't find sox. Please re-install.");
    row(R::FlacEncoder, "tools/flac", "flac", "", "Can't find flac. Please re-install.");
    row(R::FlacMetadataTool, "tools/metaflac", "metaflac", "",
        "Can't find metaflac. Please re-install.");
    row(R::MonkeysAudioEncoder, "tools/MAC", "mac", "mac", "Can't find MAC. Please re-install.");
    row(R::TakEncoder, "tools/Takc", "takc", "takc", "Can't find Takc. Please re-install.");
    row(R::OpusEncoder, "tools/opusenc", "opusenc", "", "Can't find opusenc. Please re-install.");
    row(R::QaacEncoder, "tools/qaac/qaac", "qaac", "qaac", "Can't find qaac. Please re-install.");
    row(R::OggVorbisEncoder, "tools/oggenc2", "oggenc", "",
        "Can't find oggenc2. Please re-install.");
    row(R::AacGainTool, "tools/aacgain/aacgain", "aacgain", "aacgain",
        "Can't find aacgain. Please re-install.");
    row(R::Mp3GainTool, "tools/mp3gain", "mp3gain", "", "Can't find mp3gain. Please re-install.");
    row(R::VorbisGainTool, "tools/vorbisgain", "vorbisgain", "",
        "Can't find vorbisgain. Please re-install.");
    row(R::WavPackGainTool, "tools/wavpack/wvgain", "wvgain", "",
        "Can't find wvgain. Please re-install.");
}

void ToolTableTest::table()
{
    QFETCH(ToolRole, role);
    QFETCH(QString, relativePath);
    QFETCH(QString, command);
    QFETCH(QString, standIn);
    QFETCH(QString, message);
    QCOMPARE(ToolTable::missingMessage(role), message);

    QTemporaryDir program, onPath;
    const QString searchPath = onPath.path();
    QCOMPARE(ToolTable::resolve(program.path(), searchPath).path(role), QString());

    const QString own = program.path() + QLatin1Char('/') + relativePath;
    makeExecutable(own);
    QCOMPARE(ToolTable::resolve(program.path(), searchPath).path(role), own);
    QFile::remove(own);

    if (!command.isEmpty()) {
        makeExecutable(onPath.path() + QLatin1Char('/') + command);
        QCOMPARE(ToolTable::resolve(program.path(), searchPath).path(role),
                 onPath.path() + QLatin1Char('/') + command);
        QFile::remove(onPath.path() + QLatin1Char('/') + command);
    }

    // Every role tries the stand-ins folder only under its stand-in name.
    const QString standInPath = program.path() + QStringLiteral("/standins/") +
                                (standIn.isEmpty() ? QFileInfo(relativePath).fileName() : standIn);
    makeExecutable(standInPath);
    QCOMPARE(ToolTable::resolve(program.path(), searchPath).path(role),
             standIn.isEmpty() ? QString() : standInPath);
}

// Program folder first, then PATH, then the stand-ins.
void ToolTableTest::resolutionOrder_data()
{
    QTest::addColumn<ToolRole>("role");
    QTest::addColumn<QStringList>("present"); // "own", "path", "standin", "own-noexec", "cwd"
    QTest::addColumn<QString>("winner");      // one of those, or "" for none
    using R = ToolRole;
    QTest::newRow("own before PATH") << R::EffectsTool << QStringList{"own", "path"} << "own";
    QTest::newRow("PATH when not own") << R::EffectsTool << QStringList{"path"} << "path";
    QTest::newRow("no stand-in for a Debian tool")
        << R::EffectsTool << QStringList{"standin"} << "";
    QTest::newRow("own before everything")
        << R::FdkAacEncoder << QStringList{"own", "path", "standin"} << "own";
    QTest::newRow("installed before stand-in")
        << R::FdkAacEncoder << QStringList{"path", "standin"} << "path";
    QTest::newRow("stand-in last") << R::FdkAacEncoder << QStringList{"standin"} << "standin";
    QTest::newRow("not executable is not there")
        << R::LameEncoder << QStringList{"own-noexec", "path"} << "path";
    QTest::newRow("only not executable") << R::LameEncoder << QStringList{"own-noexec"} << "";
    QTest::newRow("companion never from PATH") << R::TagTool << QStringList{"path"} << "";
    QTest::newRow("working folder is not searched") << R::EffectsTool << QStringList{"cwd"} << "";
}

void ToolTableTest::resolutionOrder()
{
    QFETCH(ToolRole, role);
    QFETCH(QStringList, present);
    QFETCH(QString, winner);
    const ToolSpec &spec = ToolSpecFor(role);
    QTemporaryDir program, onPath, cwd;
    const QString command = spec.pathCommand.isEmpty() ? spec.fileName() : spec.pathCommand;
    const QString standIn = spec.standIn.isEmpty() ? spec.fileName() : spec.standIn;
    QMap<QString, QString> places = {
        {"own", program.path() + QLatin1Char('/') + spec.relativePath},
        {"own-noexec", program.path() + QLatin1Char('/') + spec.relativePath},
        {"path", onPath.path() + QLatin1Char('/') + command},
        {"standin", program.path() + QStringLiteral("/standins/") + standIn},
        {"cwd", cwd.path() + QLatin1Char('/') + command},
    };
    for (const QString &p : present)
        makeExecutable(places.value(p), p != QLatin1String("own-noexec"));

    const QString oldCwd = QDir::currentPath();
    QDir::setCurrent(cwd.path());
    // Empty and relative PATH entries would both mean the working folder.
    const ToolTable table = ToolTable::resolve(
        program.path(), QStringLiteral("::.:") + onPath.path() + QStringLiteral(":bin"));
    QDir::setCurrent(oldCwd);
    QCOMPARE(table.path(role), winner.isEmpty() ? QString() : places.value(winner));
    QCOMPARE(table.has(role), !winner.isEmpty());
}

void ToolTableTest::startupCheck_data()
{
    QTest::addColumn<QList<ToolRole>>("missing");
    QTest::addColumn<QStringList>("messages");
    using R = ToolRole;
    QTest::newRow("all there") << QList<ToolRole>{} << QStringList{};
    QTest::newRow("sox missing") << QList<ToolRole>{R::EffectsTool}
                                 << QStringList{"message|Error|Can't find sox. Please re-install."};
    QTest::newRow("Nero AAC is not checked") << QList<ToolRole>{R::NeroAacEncoder} << QStringList{};
    QTest::newRow("several, in table order")
        << QList<ToolRole>{R::WavPackGainTool, R::OggVorbisEncoder, R::FhgAacEncoder,
                           R::NeroAacEncoder}
        << QStringList{"message|Error|Can't find fhgaacenc. Please re-install.",
                       "message|Error|Can't find oggenc2. Please re-install.",
                       "message|Error|Can't find wvgain. Please re-install."};
}

void ToolTableTest::startupCheck()
{
    QFETCH(QList<ToolRole>, missing);
    QFETCH(QStringList, messages);
    QTemporaryDir program, emptyPath;
    fillProgramFolder(program.path(), missing);
    const ToolTable tools = ToolTable::resolve(program.path(), emptyPath.path());
    RecordingPrompt prompt;
    StartupStatus status;
    CheckToolsAtStart(tools, prompt, status);
    QCOMPARE(prompt.calls, messages);
    QCOMPARE(status.endRequested, !messages.isEmpty());
    QCOMPARE(CheckToolTable(tools, prompt), messages.isEmpty());
}

void ToolTableTest::installedTableIsSharedByRole()
{
    QTemporaryDir program, emptyPath;
    makeExecutable(program.path() + QStringLiteral("/tools/sox/sox"));
    SetTools(ToolTable::resolve(program.path(), emptyPath.path()));
    QCOMPARE(Tools().path(ToolRole::EffectsTool),
             program.path() + QStringLiteral("/tools/sox/sox"));
    QCOMPARE(Tools().path(ToolRole::DecoderTool), QString());
    SetTools(ToolTable());
    QCOMPARE(Tools().path(ToolRole::EffectsTool), QString());
}

// The build tree is a complete program folder: with the Debian tools on PATH
// every checked role resolves, the companions beside the executable and the
// tools Debian lacks from the stand-ins (unless the user installed one).
void ToolTableTest::builtProgramFolderPassesTheCheck()
{
    const QString program = TestMedia::ProgramDir();
    const ToolTable tools = ToolTable::resolve(program);
    RecordingPrompt prompt;
    QVERIFY2(CheckToolTable(tools, prompt), qPrintable(prompt.calls.join(QLatin1Char('\n'))));
    QCOMPARE(tools.path(ToolRole::TagTool), program + QStringLiteral("/labelwright"));
    QCOMPARE(tools.path(ToolRole::RenameTool), program + QStringLiteral("/namesetter"));
    QCOMPARE(tools.path(ToolRole::PictureTool), program + QStringLiteral("/picturepull"));
    QCOMPARE(QFileInfo(tools.path(ToolRole::EffectsTool)).fileName(), QStringLiteral("sox"));
    QCOMPARE(QFileInfo(tools.path(ToolRole::OggVorbisEncoder)).fileName(),
             QStringLiteral("oggenc"));
    for (const ToolSpec &spec : ToolSpecs()) {
        const QString found = tools.path(spec.role);
        QVERIFY2(QFileInfo(found).isExecutable(), qPrintable(spec.relativePath));
        if (!spec.standIn.isEmpty() && QStandardPaths::findExecutable(spec.pathCommand).isEmpty())
            QCOMPARE(found, program + QStringLiteral("/standins/") + spec.standIn);
    }
}

QTEST_GUILESS_MAIN(ToolTableTest)
#include "tst_tooltable.moc"
