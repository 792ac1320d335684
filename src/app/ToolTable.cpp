#include "app/ToolTable.h"

#include "app/UserPrompt.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace
{

ToolSpec spec(ToolRole role, const char *relativePath, const char *pathCommand, const char *standIn,
              bool checked = true)
{
    return ToolSpec{role, QString::fromLatin1(relativePath), QString::fromLatin1(pathCommand),
                    QString::fromLatin1(standIn), checked};
}

// A tool Debian packages: found on PATH, never a stand-in.
ToolSpec debian(ToolRole role, const char *relativePath, const char *command)
{
    return spec(role, relativePath, command, "");
}

// A tool Debian lacks: a copy the user installed on PATH wins over the stand-in.
ToolSpec foreign(ToolRole role, const char *relativePath, const char *name, bool checked = true)
{
    return spec(role, relativePath, name, name, checked);
}

// One of the program's own companions, beside the executable.
ToolSpec companion(ToolRole role, const char *relativePath)
{
    return spec(role, relativePath, "", "");
}

QVector<ToolSpec> makeSpecs()
{
    using R = ToolRole;
    return {
        foreign(R::FhgAacEncoder, "tools/fhgaacenc/fhgaacenc", "fhgaacenc"),
        companion(R::RenameTool, "namesetter"),
        foreign(R::LossyWavTool, "tools/lossywav/lossywav", "lossywav"),
        foreign(R::FdkAacEncoder, "tools/fdkaac/fdkaac", "fdkaac"),
        debian(R::WavPackEncoder, "tools/wavpack/wavpack", "wavpack"),
        foreign(R::NeroAacEncoder, "neroaacenc", "neroAacEnc", false),
        debian(R::DecoderTool, "tools/ffmpeg/ffmpeg", "ffmpeg"),
        debian(R::ProbeTool, "tools/ffmpeg/ffprobe", "ffprobe"),
        foreign(R::TtaEncoder, "tools/ttaenc/ttaenc", "ttaenc"),
        companion(R::TagTool, "labelwright"),
        companion(R::PictureTool, "picturepull"),
        debian(R::LameEncoder, "tools/lame", "lame"),
        foreign(R::DtsEncoder, "tools/dcaenc", "dcaenc"),
        foreign(R::WmaEncoder, "tools/WMAEncode/WMAEncode", "WMAEncode"),
        foreign(R::FlacClEncoder, "tools/flaccl/CUETools.FLACCL.cmd", "CUETools.FLACCL.cmd"),
        debian(R::MusePackEncoder, "tools/mpc/mpcenc", "mpcenc"),
        debian(R::MusePackGainTool, "tools/mpc/mpcgain", "mpcgain"),
        debian(R::EffectsTool, "tools/sox/sox", "sox"),
        debian(R::FlacEncoder, "tools/flac", "flac"),
        debian(R::FlacMetadataTool, "tools/metaflac", "metaflac"),
        foreign(R::MonkeysAudioEncoder, "tools/MAC", "mac"),
        foreign(R::TakEncoder, "tools/Takc", "takc"),
        debian(R::OpusEncoder, "tools/opusenc", "opusenc"),
        foreign(R::QaacEncoder, "tools/qaac/qaac", "qaac"),
        debian(R::OggVorbisEncoder, "tools/oggenc2", "oggenc"),
        foreign(R::AacGainTool, "tools/aacgain/aacgain", "aacgain"),
        debian(R::Mp3GainTool, "tools/mp3gain", "mp3gain"),
        debian(R::VorbisGainTool, "tools/vorbisgain", "vorbisgain"),
        debian(R::WavPackGainTool, "tools/wavpack/wvgain", "wvgain"),
    };
}

bool isRunnable(const QString &path)
{
    const QFileInfo info(path);
    return info.isFile() && info.isExecutable();
}

// Only absolute PATH entries are searched: an empty or relative entry would
// make the result depend on the working folder.
QStringList searchFolders(const QString &searchPath)
{
    QStringList folders;
    const QStringList entries = searchPath.split(QLatin1Char(':'), Qt::SkipEmptyParts);
    for (const QString &entry : entries) {
        if (QDir::isAbsolutePath(entry))
            folders.append(entry);
    }
    return folders;
}

QString findOnPath(const QString &command, const QStringList &folders)
{
    if (command.isEmpty() || folders.isEmpty())
        return QString();
    const QString found = QStandardPaths::findExecutable(command, folders);
    return found.isEmpty() || !isRunnable(found) ? QString() : QFileInfo(found).absoluteFilePath();
}

QString resolveRole(const ToolSpec &spec, const QString &programDir, const QStringList &folders)
{
    const QString own = programDir + QLatin1Char('/') + spec.relativePath;
    if (isRunnable(own))
        return own;
    const QString onPath = findOnPath(spec.pathCommand, folders);
    if (!onPath.isEmpty())
        return onPath;
    if (!spec.standIn.isEmpty()) {
        const QString standIn = programDir + QStringLiteral("/standins/") + spec.standIn;
        if (isRunnable(standIn))
            return standIn;
    }
    return QString();
}

ToolTable &currentTools()
{
    static ToolTable tools;
    return tools;
}

} // namespace

QString ToolSpec::fileName() const
{
    return relativePath.section(QLatin1Char('/'), -1);
}

const QVector<ToolSpec> &ToolSpecs()
{
    static const QVector<ToolSpec> specs = makeSpecs();
    return specs;
}

const ToolSpec &ToolSpecFor(ToolRole role)
{
    return ToolSpecs().at(int(role));
}

ToolTable::ToolTable() : m_paths(ToolRoleCount) {}

ToolTable ToolTable::resolve(const QString &programDir, const QString &searchPath)
{
    ToolTable table;
    const QStringList folders = searchFolders(searchPath);
    for (const ToolSpec &spec : ToolSpecs())
        table.m_paths[int(spec.role)] = resolveRole(spec, programDir, folders);
    return table;
}

ToolTable ToolTable::resolve(const QString &programDir)
{
    return resolve(programDir, qEnvironmentVariable("PATH"));
}

QString ToolTable::path(ToolRole role) const
{
    const int index = int(role);
    return index >= 0 && index < m_paths.size() ? m_paths.at(index) : QString();
}

QString ToolTable::missingMessage(ToolRole role)
{
    return QStringLiteral("Can't find ") + ToolSpecFor(role).fileName() +
           QStringLiteral(". Please re-install.");
}

bool CheckToolTable(const ToolTable &tools, UserPrompt &prompt)
{
    bool complete = true;
    for (const ToolSpec &spec : ToolSpecs()) {
        if (!spec.checkedAtStart || tools.has(spec.role))
            continue;
        prompt.message(QStringLiteral("Error"), ToolTable::missingMessage(spec.role),
                       UserPrompt::Icon::Error);
        complete = false;
    }
    return complete;
}

const ToolTable &Tools()
{
    return currentTools();
}

void SetTools(const ToolTable &tools)
{
    currentTools() = tools;
}
