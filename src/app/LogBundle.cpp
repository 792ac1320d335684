#include "app/LogBundle.h"

#include "app/LogFiles.h"
#include "app/UserPrompt.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <zip.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <optional>

namespace {

struct StagedFile {
    QString name; // bare file name inside "bugs" and inside the archive
    QString path;
};

using StagedFiles = QVector<StagedFile>;

// Writes one page into the staging folder as a log file is written (UTF-8,
// LF) and lists it.
void StagePage(const QDir &bugs, const QString &name, const QStringList &lines, StagedFiles &files)
{
    const QString path = bugs.filePath(name);
    if (WriteLogText(path, lines))
        files.append({name, path});
}

// Upper bound for one enclosed file; a log beyond it is cut.
constexpr qint64 MaxEnclosedBytes = 256LL * 1024 * 1024;

// The bytes of a regular file, or nothing. The file is opened without
// waiting (a FIFO put in its place must not block) and checked to be a
// regular file on the open descriptor itself.
std::optional<QByteArray> ReadRegularFile(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    struct stat info = {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return std::nullopt;
    }
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return std::nullopt;
    }
    return file.read(MaxEnclosedBytes);
}

void StageBytes(const QDir &bugs, const QString &name, const QByteArray &data, StagedFiles &files)
{
    QFile file(bugs.filePath(name));
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(data) == data.size())
        files.append({name, file.fileName()});
}

// Copies a regular file of the settings folder into the staging folder.
void StageCopy(const QDir &bugs, const QString &source, const QString &name, StagedFiles &files)
{
    if (const auto data = ReadRegularFile(source))
        StageBytes(bugs, name, *data, files);
}

void StagePreviousLogs(const QDir &bugs, const QDir &settings, StagedFiles &files)
{
    for (const QString &log : AllLogFileNames()) {
        const QString name = PreviousLogFileName(log);
        StageCopy(bugs, settings.filePath(name), name, files);
    }
}

void StageSettingsFiles(const QDir &bugs, const QStringList &paths, StagedFiles &files)
{
    for (const QString &path : paths) {
        if (const auto data = ReadRegularFile(path))
            StageBytes(bugs, QFileInfo(path).fileName(), MaskPrivateSettings(*data), files);
    }
}

StagedFiles StageFiles(const QDir &bugs, const LogBundlePages &pages,
                       const QString &settingsFolder, const QString &title)
{
    StagedFiles files;
    StagePage(bugs, title + QStringLiteral(".txt"), pages.main, files);
    const QDir settings(settingsFolder);
    for (int slot = 1; slot <= LogSlotCount; ++slot) {
        const QString source = settings.filePath(SlotLogFileName(slot));
        const QString name = QStringLiteral("encoder") + QString::number(slot) + QStringLiteral(".txt");
        StageCopy(bugs, source, name, files);
    }
    StagePage(bugs, QStringLiteral("deleted.txt"), pages.deleted, files);
    StagePage(bugs, QStringLiteral("cmd.txt"), pages.commands, files);
    StagePage(bugs, QStringLiteral("comp.txt"), pages.compression, files);
    StagePage(bugs, QStringLiteral("merge.txt"), pages.merge, files);
    StagePreviousLogs(bugs, settings, files);
    StageSettingsFiles(bugs, pages.settingsFiles, files);
    if (!pages.versions.isEmpty())
        StagePage(bugs, QStringLiteral("versions.txt"), pages.versions, files);
    return files;
}

bool AddEntry(zip_t *archive, const StagedFile &file)
{
    zip_source_t *source = zip_source_file(archive, QFile::encodeName(file.path).constData(), 0, -1);
    if (!source)
        return false;
    const zip_int64_t index =
        zip_file_add(archive, file.name.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8);
    if (index < 0) {
        zip_source_free(source);
        return false;
    }
    return zip_set_file_compression(archive, zip_uint64_t(index), ZIP_CM_DEFLATE, 0) == 0;
}

// Writes the archive; on any failure the half-made archive is discarded and
// no file is left.
void WriteArchive(const QString &zipPath, const StagedFiles &files)
{
    int error = 0;
    zip_t *archive = zip_open(QFile::encodeName(zipPath).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!archive)
        return;
    for (const StagedFile &file : files) {
        if (!AddEntry(archive, file)) {
            zip_discard(archive);
            return;
        }
    }
    if (zip_close(archive) != 0)
        zip_discard(archive);
}

} // namespace

QStringList PrivateSettingKeys()
{
    return {QStringLiteral("cdemail")};
}

QByteArray MaskPrivateSettings(const QByteArray &text)
{
    const QStringList keys = PrivateSettingKeys();
    QList<QByteArray> lines = text.split('\n');
    for (QByteArray &line : lines) {
        const qsizetype equals = line.indexOf('=');
        if (equals < 0)
            continue;
        const QString key = QString::fromUtf8(line.left(equals)).trimmed();
        if (keys.contains(key, Qt::CaseInsensitive))
            line = line.left(equals + 1) + "(removed)" + (line.endsWith('\r') ? "\r" : "");
    }
    return lines.join('\n');
}

QString DefaultDesktopFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
}

QString LogBundleFileName()
{
    return QStringLiteral("logs.zip");
}

bool CreateLogBundle(const LogBundlePages &pages, const QString &settingsFolder,
                     const QString &desktopFolder, const QString &title, UserPrompt &prompt)
{
    // A desktop folder that is named by the system but not made yet is
    // created, so that the bundle has somewhere to go.
    if (desktopFolder.isEmpty() || !QDir().mkpath(desktopFolder))
        return false;
    const QDir desktop(desktopFolder);
    // Only a staging folder made here is filled and removed again.
    if (!desktop.mkdir(QStringLiteral("bugs")))
        return false;
    const QDir bugs(desktop.filePath(QStringLiteral("bugs")));
    const StagedFiles files = StageFiles(bugs, pages, settingsFolder, title);

    const QString zipPath = desktop.filePath(LogBundleFileName());
    if (QFileInfo::exists(zipPath))
        QFile::remove(zipPath);
    WriteArchive(zipPath, files);

    QDir(bugs).removeRecursively();

    if (!QFileInfo(zipPath).isFile())
        return false;
    prompt.message(QStringLiteral("Info"), QStringLiteral("Created logs.zip in desktop folder."),
                   UserPrompt::Icon::Information);
    return true;
}
