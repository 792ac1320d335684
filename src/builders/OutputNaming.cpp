#include "builders/OutputNaming.h"

#include "app/GeneralSettings.h"
#include "app/LogWriter.h"
#include "builders/CodecList.h"
#include "builders/CopyStage.h"
#include "builders/ExistingFileIndex.h"
#include "common/Debug.h"
#include "common/UnitTagTypes.h"
#include "intake/FileListEntry.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

const QChar Separator = QLatin1Char('/');

QString removeChars(const QString &text, const QString &chars)
{
    QString result;
    result.reserve(text.size());
    for (QChar c : text) {
        if (!chars.contains(c))
            result.append(c);
    }
    return result;
}

bool onlyDots(const QString &text)
{
    if (text.isEmpty())
        return false;
    for (QChar c : text) {
        if (c != QLatin1Char('.'))
            return false;
    }
    return true;
}

QString withoutTrailingSeparators(QString path)
{
    while (path.endsWith(Separator))
        path.chop(1);
    return path;
}

QString sourceFolder(const QString &source)
{
    return withoutTrailingSeparators(QFileInfo(source).path());
}

QString sourceFileName(const QString &source)
{
    return QFileInfo(source).fileName();
}

int depthFrom(const QString &text)
{
    bool ok = false;
    const int depth = text.trimmed().toInt(&ok);
    return ok && depth >= 1 ? depth : 1;
}

// The last `depth` folder names of dir, each preceded by "/"; all of dir
// when it is shallower.
QString lastFolders(const QString &dir, int depth)
{
    int taken = 0;
    for (int i = dir.size() - 1; i >= 0; --i) {
        if (dir.at(i) == Separator && ++taken == depth)
            return dir.mid(i);
    }
    return dir;
}

// A name that would put the file beside its folder's name (empty, or a
// folder path ending in "/") takes the source's base name.
QString completeName(const QString &name, const QString &source)
{
    if (name.isEmpty() || name.endsWith(Separator))
        return name + QFileInfo(source).completeBaseName();
    return name;
}

struct PatternValues {
    QString title, artist, album, genre, date, trackNumber, discNumber, albumArtist, performer;
};

// A value as names may use it: no folder separator of either kind, and never
// a text of dots alone.
QString nameValue(const QString &text)
{
    const QString value = removeChars(text, QStringLiteral("/\\")).trimmed();
    return onlyDots(value) ? QString() : value;
}

QString padded(const QString &text)
{
    return text.size() == 1 ? QLatin1Char('0') + text : text;
}

PatternValues patternValues(const TTagInfo &tags, const NamingTagWindow &custom)
{
    const CustomTagValues &window = custom.values;
    // A box of the window in use stands for the entry's value; an empty box
    // leaves the entry's own.
    auto pick = [&window](const QString &box, const QString &own) {
        return window.useValues && !box.isEmpty() ? box : own;
    };
    PatternValues v;
    v.title = nameValue(tags.SafeTitle);
    v.artist = nameValue(pick(CustomTagText(window.artist), tags.SafeArtist));
    v.album = nameValue(pick(CustomTagText(window.album), tags.SafeAlbum));
    v.genre = nameValue(pick(CustomTagText(window.genre), tags.Genre));
    v.date = nameValue(pick(CustomTagDate(window.date), tags.Date));
    v.trackNumber = nameValue(padded(tags.TrackNumber.trimmed()));
    v.discNumber = nameValue(padded(tags.DiscNumber.trimmed()));
    v.albumArtist = nameValue(StripInvalidNameChars(tags.AlbumArtist));
    v.performer = nameValue(pick(CustomTagText(window.performer), tags.Performer));
    if (v.artist.isEmpty() && !v.performer.isEmpty())
        v.artist = v.performer;
    if (v.albumArtist.isEmpty())
        v.albumArtist = v.artist;
    return v;
}

bool allEmpty(const PatternValues &v)
{
    return v.title.isEmpty() && v.artist.isEmpty() && v.album.isEmpty() && v.genre.isEmpty() &&
           v.date.isEmpty() && v.trackNumber.isEmpty() && v.discNumber.isEmpty() &&
           v.albumArtist.isEmpty();
}

QString valueOf(const PatternValues &v, const QString &placeholder)
{
    const QString name = placeholder.toLower();
    if (name == QLatin1String("title"))
        return v.title;
    if (name == QLatin1String("artist"))
        return v.artist;
    if (name == QLatin1String("album"))
        return v.album;
    if (name == QLatin1String("genre"))
        return v.genre;
    if (name == QLatin1String("date"))
        return v.date;
    if (name == QLatin1String("tracknumber"))
        return v.trackNumber;
    if (name == QLatin1String("discnumber"))
        return v.discNumber;
    return v.albumArtist;
}

// One pass over the pattern, so that a value holding a placeholder's text is
// never expanded again.
QString substitute(const QString &pattern, const PatternValues &values)
{
    static const QRegularExpression placeholder(
        QStringLiteral("%(title|artist|album|genre|date|tracknumber|discnumber|albumartist)%"),
        QRegularExpression::CaseInsensitiveOption);
    QString result;
    int last = 0;
    auto it = placeholder.globalMatch(pattern);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        result += pattern.mid(last, match.capturedStart() - last);
        result += valueOf(values, match.captured(1));
        last = match.capturedEnd();
    }
    result += pattern.mid(last);
    return result;
}

} // namespace

OutputNamingSettings OutputNamingSettings::from(const GeneralSettings &general,
                                                const QString &outputFolder, bool sameAsSource,
                                                TEncoderType codec, RunMethod method,
                                                const NamingTagWindow &customTags)
{
    OutputNamingSettings s;
    s.outputFolder = outputFolder;
    s.sameAsSource = sameAsSource;
    s.folderStructure = general.folderStructure;
    s.structureMode = general.folderStructureMode;
    s.folderDepth = general.folderDepth;
    s.customFolder = general.customFolderStructure;
    s.customFileName = general.customFileName;
    s.encoderSuffix = general.folderEncoderSuffix;
    s.existingFileAction = general.existingFileAction;
    s.aacExtension = general.aacExtension;
    s.codec = codec;
    s.method = method;
    s.customTags = customTags;
    return s;
}

QString OutputExtension(const OutputNamingSettings &settings, const FileListEntry &entry)
{
    if (settings.method == RunMethod::CopyAudio) {
        const QStringList &aac = GeneralSettingsLists::AacExtensions();
        return GetCopyExtension(entry.TrackCodec, aac.value(settings.aacExtension, aac.first()));
    }
    return CodecExtension(settings.codec, settings.aacExtension);
}

QString EncoderSuffix(TEncoderType kind, RunMethod method)
{
    if (method == RunMethod::CopyAudio)
        return QStringLiteral("_COPY");
    static const char *const suffixes[] = {
        "_FDKAAC", "_FFMpegAAC", "_FHGAAC", "_NEROAAC", "_Qaac",  "_AC3",     "_Lame",
        "_MPC",    "_OggVorbis", "_Opus",   "_WMA",     "_ALAC",  "_FLAC",    "_FLACCL",
        "_APE",    "_TAK",       "_TTA",    "_WavPack", "_AIFF",  "_WAV",     "_DCAENC"};
    if (kind < 0 || kind >= CodecCount)
        return QString();
    return QString::fromLatin1(suffixes[kind]);
}

QString OutputFolderFor(const OutputNamingSettings &settings, const QString &sourcePath)
{
    return withoutTrailingSeparators(settings.sameAsSource ? QFileInfo(sourcePath).path()
                                                           : settings.outputFolder);
}

namespace {

// The mirrored tree: the given folder's name and the source's folder below
// it; nothing for a source given by itself.
QString mirroredSubfolder(const OutputNamingSettings &settings, const QString &dir)
{
    const GivenFolder *given = settings.givenFolders.holding(dir);
    if (!given)
        return QString();
    QString top = SafeRelativePath(given->name);
    if (settings.encoderSuffix)
        top += EncoderSuffix(settings.codec, settings.method);
    QString below = SafeRelativePath(QDir::cleanPath(dir).mid(given->path.size()));
    while (below.startsWith(Separator))
        below.remove(0, 1);
    if (below.isEmpty() || top.isEmpty())
        return top + below;
    return top + Separator + below;
}

} // namespace

QString OutputSubfolder(const OutputNamingSettings &settings, const FileListEntry &entry)
{
    if (!settings.folderStructure)
        return QString();
    if (settings.givenFolders.mirrored && !settings.sameAsSource &&
        settings.structureMode == FullFolderTree)
        return CollapseSeparators(mirroredSubfolder(settings, sourceFolder(entry.SourceFile)));
    // A path has no drive letter here: where the structure drops it, the
    // leading "/" goes instead.
    QString dir = sourceFolder(entry.SourceFile);
    QString sub;
    switch (settings.structureMode) {
    case OnlyOneParentFolder:
        sub = dir.mid(dir.lastIndexOf(Separator) + 1);
        break;
    case CustomFolderTree:
        sub = CustomFolderName(settings, entry);
        break;
    case CustomFolderDepth:
        sub = lastFolders(dir.mid(1), depthFrom(settings.folderDepth));
        break;
    default:
        sub = dir.startsWith(Separator) ? dir.mid(1) : dir;
        break;
    }
    sub = SafeRelativePath(sub);
    if (!sub.isEmpty() && settings.encoderSuffix && settings.structureMode != CustomFolderTree)
        sub += EncoderSuffix(settings.codec, settings.method);
    return sub;
}

QString FinalOutputPath(const OutputNamingSettings &settings, const FileListEntry &entry,
                        const QString &extension)
{
    const QString base = OutputFolderFor(settings, entry.SourceFile) + Separator;
    const bool cue = entry.isCueTrack();
    QString path;
    if (!settings.folderStructure) {
        path = base + (cue ? completeName(CueTrackFileName(entry.Tags, settings.customTags),
                                          entry.SourceFile) + extension
                           : ReplaceExtension(sourceFileName(entry.SourceFile), extension));
    } else {
        const QString sub = OutputSubfolder(settings, entry) + Separator;
        if (settings.structureMode == CustomFolderTree)
            path = base + sub + completeName(CustomFileName(settings, entry), entry.SourceFile) +
                   extension;
        else if (cue)
            path = base + sub +
                   completeName(CueTrackFileName(entry.Tags, settings.customTags),
                                entry.SourceFile) +
                   extension;
        else
            path = base + sub + ReplaceExtension(sourceFileName(entry.SourceFile), extension);
    }
    // The rename list carries the path on one line: a line break that a
    // source name or tag brings along becomes a blank.
    const QString relative = path.mid(base.size());
    return CollapseSeparators(base + WithoutLineBreaks(relative));
}

QString WithoutLineBreaks(const QString &text)
{
    QString result = text;
    result.replace(QLatin1Char('\r'), QLatin1Char(' '));
    result.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return result;
}

QString ExpandNamePattern(const QString &pattern, const TTagInfo &tags,
                          const NamingTagWindow &customTags, bool *everythingEmpty)
{
    const PatternValues values = patternValues(tags, customTags);
    const bool empty = allEmpty(values);
    if (everythingEmpty)
        *everythingEmpty = empty;
    const QString result = empty ? pattern : substitute(pattern, values).trimmed();
    DebugMessage(QStringLiteral("Output file name: ") + result);
    return result;
}

QString CueTrackFileName(const TTagInfo &tags, const NamingTagWindow &customTags)
{
    bool empty = false;
    const QString expanded = ExpandNamePattern(CueTrackNamePattern, tags, customTags, &empty);
    if (empty)
        return QString();
    const QString name = StripInvalidNameChars(expanded.trimmed()).trimmed();
    return onlyDots(name) ? QString() : name;
}

QString CustomFileName(const OutputNamingSettings &settings, const FileListEntry &entry)
{
    if (!settings.folderStructure || settings.customFileName.isEmpty() ||
        !QFileInfo::exists(entry.SourceFile))
        return sourceFileName(entry.SourceFile);
    bool empty = false;
    const QString expanded =
        ExpandNamePattern(settings.customFileName, entry.Tags, settings.customTags, &empty);
    if (empty)
        return QString();
    return SafeRelativePath(expanded.trimmed()).trimmed();
}

QString CustomFolderName(const OutputNamingSettings &settings, const FileListEntry &entry)
{
    if (settings.customFolder.isEmpty())
        return QString(Separator);
    if (!QFileInfo::exists(entry.SourceFile))
        return sourceFileName(entry.SourceFile);
    bool empty = false;
    const QString expanded =
        ExpandNamePattern(settings.customFolder, entry.Tags, settings.customTags, &empty);
    if (empty) {
        DebugMessage(QStringLiteral("output short"));
        return settings.encoderSuffix ? EncoderSuffix(settings.codec, settings.method) : QString();
    }
    return expanded.trimmed();
}

QString StripInvalidNameChars(const QString &text)
{
    return removeChars(text, QStringLiteral("\"*/:<>?|"));
}

QString SafeRelativePath(const QString &text)
{
    QStringList parts = removeChars(text, QStringLiteral("\"*:<>?|")).split(Separator);
    for (QString &part : parts) {
        if (onlyDots(part.trimmed()))
            part.clear();
    }
    return parts.join(Separator);
}

QString CollapseSeparators(const QString &path)
{
    QString result;
    result.reserve(path.size());
    for (QChar c : path) {
        if (c == Separator && result.endsWith(Separator))
            continue;
        result.append(c);
    }
    return result;
}

std::optional<QString> ResolveExistingOutput(const QString &finalPath, const QString &extension,
                                             int existingFileAction, LogWriter *log,
                                             const QStringList &companionExtensions,
                                             const ClaimCheck &claimedBy,
                                             const ExistsCheck &exists, QString *skippedLine)
{
    auto claim = [&](const QString &path) { return claimedBy ? claimedBy(path) : QString(); };
    const ExistsCheck nameExists = exists ? exists : ExistsCheck(OutputNameExists);
    const QString existing = ExistingOutputName(finalPath, companionExtensions, nameExists);
    const QString claimed = claim(finalPath);
    if (existing.isEmpty() && claimed.isEmpty())
        return finalPath;
    auto writeMain = [log](const QString &line) {
        if (log)
            log->writeLog(LogChannel::Main, line);
    };
    if (existingFileAction == SkipIt && !existing.isEmpty()) {
        const QString line = existing + QStringLiteral(" already exists, so it is skipped.");
        writeMain(line);
        if (skippedLine)
            *skippedLine = line;
        return std::nullopt;
    }
    if (existingFileAction == OverwriteIt && claimed.isEmpty()) {
        writeMain(existing + QStringLiteral(" already exists, overwriting."));
        return finalPath;
    }
    if (!claimed.isEmpty()) {
        writeMain(finalPath + QStringLiteral(" is ") + claimed +
                  QStringLiteral(", so the output gets an index."));
    }
    return FirstFreeIndexedPath(finalPath, extension, [&](const QString &candidate) {
        return !ExistingOutputName(candidate, companionExtensions, nameExists).isEmpty() ||
               !claim(candidate).isEmpty();
    });
}
