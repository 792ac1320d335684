#include "builders/TagStage.h"

#include "builders/ScratchFile.h"
#include "common/CommandLine.h"
#include "intake/TagDateText.h"

#include <QFile>
#include <QHash>

namespace
{

QString boolText(bool on)
{
    return on ? QStringLiteral("1") : QStringLiteral("0");
}

void replaceWhenSet(QString *value, const QString &custom)
{
    if (!custom.isEmpty())
        *value = custom;
}

// The keys from "TrackTotal" on to "tool": the "writetag" switch, and the
// encoder's name only when it is on.
void appendToolKeys(TagFileEntries *entries, TEncoderType kind, const GeneralSettings &general,
                    TagSource source)
{
    entries->append({TagField::WriteTag, boolText(general.writeWithTagTool)});
    if (general.writeWithTagTool)
        entries->append({TagField::Tool, TagToolEncoderName(kind, source)});
}

// The disc keys. The Ogg family carries the pair in one "DiscNo" ("1/2") and
// nothing when either half is missing; the others carry both keys as they are.
void appendDiscKeys(TagFileEntries *entries, TEncoderType kind, const TTagInfo &tags)
{
    if (CodecTagFamily(kind) != TagFamily::Ogg) {
        entries->append({TagField::DiscNo, tags.DiscNumber});
        entries->append({TagField::DiscTotal, tags.TotalDiscs});
        return;
    }
    if (!tags.DiscNumber.isEmpty() && !tags.TotalDiscs.isEmpty())
        entries->append({TagField::DiscNo, tags.DiscNumber + QLatin1Char('/') + tags.TotalDiscs});
}

void appendGainKeys(TagFileEntries *entries, const TRGInfo &gains)
{
    entries->append({TagField::AlbumGain, gains.AlbumGain});
    entries->append({TagField::AlbumPeak, gains.AlbumPeak});
    entries->append({TagField::TrackGain, gains.TrackGain});
    entries->append({TagField::TrackPeak, gains.TrackPeak});
}

} // namespace

QString CustomTagText(const QString &box)
{
    return box.trimmed();
}

QString CustomTagDate(const QString &box)
{
    return CompleteDatePart(box);
}

TTagInfo ApplyCustomTags(const TTagInfo &tags, const CustomTagValues &custom)
{
    TTagInfo out = tags;
    if (!custom.useValues)
        return out;
    replaceWhenSet(&out.Artist, CustomTagText(custom.artist));
    replaceWhenSet(&out.Genre, CustomTagText(custom.genre));
    replaceWhenSet(&out.Album, CustomTagText(custom.album));
    replaceWhenSet(&out.Date, CustomTagDate(custom.date));
    return out;
}

std::optional<TagFamily> CodecTagFamily(TEncoderType kind)
{
    switch (kind) {
    case etFDKAAC:
    case etFFMpegAAC:
    case etFHGAAC:
    case etNeroAAC:
    case etQAAC:
        return TagFamily::Mp4;
    case etLAME:
        return TagFamily::Id3v2;
    case etOgg:
    case etOpus:
        return TagFamily::Ogg;
    case etWMA:
        return TagFamily::Wma;
    case etFFmpegALAC:
        return TagFamily::Alac;
    case etFLAC:
    case etFLACCL:
        return TagFamily::Flac;
    case etAPE:
    case etTAK:
    case etTTA:
    case etWavPack:
        return TagFamily::Apev2;
    case etWAV:
        return TagFamily::Wav;
    default:
        return std::nullopt;
    }
}

QString TagToolEncoderName(TEncoderType kind, TagSource source)
{
    switch (kind) {
    case etFDKAAC:
        return QStringLiteral("FDKAAC");
    case etFFMpegAAC:
    case etFFMpegAC3:
    case etAIFF:
    case etWAV:
        return QStringLiteral("FFMpeg");
    case etFFmpegALAC:
        return source == TagSource::CdTrack ? QStringLiteral("RefALAC") : QStringLiteral("FFMpeg");
    case etFHGAAC:
        return QStringLiteral("FHGAAC");
    case etNeroAAC:
        return QStringLiteral("NeroAAC");
    case etQAAC:
        return QStringLiteral("QAAC");
    case etLAME:
        return QStringLiteral("Lame");
    case etMPC:
        return QStringLiteral("MPC");
    case etOgg:
    case etOpus:
        return QStringLiteral("OggEnc2");
    case etWMA:
        return QStringLiteral("WMAEncode");
    case etFLAC:
    case etFLACCL:
        return QStringLiteral("FLAC");
    case etAPE:
        return QStringLiteral("MAC");
    case etTAK:
        return QStringLiteral("TAKc");
    case etTTA:
        return QStringLiteral("TTAenc");
    case etWavPack:
        return QStringLiteral("WavPack");
    case etDCA:
        return QStringLiteral("dcaenc");
    default:
        return {};
    }
}

QString TagFilePath(const QString &tempFolder, int entryIndex)
{
    QString folder = tempFolder;
    while (folder.size() > 1 && folder.endsWith(QLatin1Char('/')))
        folder.chop(1);
    return folder + QLatin1Char('/') + QString::number(entryIndex) + QStringLiteral("tag.txt");
}

TagFileEntries EntryTagFileEntries(TEncoderType kind, const TTagInfo &tags,
                                   const GeneralSettings &general, const QString &cover)
{
    TagFileEntries entries;
    if (general.copyTags) {
        entries = {{TagField::Title, tags.Title},
                   {TagField::Artist, tags.Artist},
                   {TagField::Album, tags.Album},
                   {TagField::Genre, tags.Genre},
                   {TagField::Date, tags.Date},
                   {TagField::TrackNo, tags.TrackNumber},
                   {TagField::TrackTotal, tags.TotalTracks}};
        appendToolKeys(&entries, kind, general, TagSource::FileEntry);
        appendDiscKeys(&entries, kind, tags);
        entries += TagFileEntries{{TagField::Comment, tags.Comment},
                                  {TagField::AlbumArtist, tags.AlbumArtist},
                                  {TagField::Composer, tags.Composer},
                                  {TagField::NameSort, tags.TitleSort},
                                  {TagField::ArtistSort, tags.ArtistSort},
                                  {TagField::AlbumArtistSort, tags.AlbumArtistSort},
                                  {TagField::AlbumSort, tags.AlbumSort}};
        const bool copyGains = tags.Lossless && general.replayGainLosslessToLossless;
        appendGainKeys(&entries, copyGains ? tags.Gains : TRGInfo());
    }
    entries.append({TagField::Cover, cover});
    return entries;
}

TagFileEntries TrackTagFileEntries(TEncoderType kind, const TrackTagValues &track, int trackCount,
                                   const GeneralSettings &general)
{
    TagFileEntries entries;
    if (general.copyTags) {
        entries = {{TagField::Title, track.Title},
                   {TagField::Artist, track.Artist},
                   {TagField::Album, track.Album},
                   {TagField::Genre, track.Genre},
                   {TagField::Date, track.Date},
                   {TagField::TrackNo, track.TrackNo},
                   {TagField::TrackTotal, QString::number(trackCount)}};
        appendToolKeys(&entries, kind, general, TagSource::CdTrack);
        entries += TagFileEntries{
            {TagField::Comment, track.Comment}, {TagField::AlbumArtist, track.AlbumArtist},
            {TagField::Composer, QString()},    {TagField::NameSort, QString()},
            {TagField::ArtistSort, QString()},  {TagField::AlbumArtistSort, QString()},
            {TagField::AlbumSort, QString()}};
        appendGainKeys(&entries, TRGInfo());
    }
    entries.append({TagField::Cover, track.CoverPath});
    return entries;
}

QString NewTagFileText(TagFamily family, const TagFileEntries &entries)
{
    const QLatin1String lineEnd("\r\n");
    QString text = QLatin1Char('[') + TagFile::InfoSection + QLatin1Char(']') + lineEnd +
                   TagFile::TypeKey + QLatin1Char('=') + IniFile::quoteValue(TagFamilyName(family)) +
                   lineEnd;
    if (entries.isEmpty())
        return text;
    // The "tag" section's lines; a key set again keeps its place, a deleted
    // one is dropped (keys compare ignoring case, as the file's reader does).
    struct Line {
        QString text;
        bool dropped = false;
    };
    QList<Line> lines;
    lines.reserve(entries.size() + 4);
    QHash<QString, qsizetype> lineOfKey;
    auto write = [&](const QString &key, const QString &value) {
        QString line = key + QLatin1Char('=') + IniFile::quoteValue(value);
        const QString folded = key.toLower();
        const auto found = lineOfKey.constFind(folded);
        if (!key.isEmpty() && found != lineOfKey.cend()) {
            lines[*found].text = std::move(line);
            return;
        }
        if (!key.isEmpty())
            lineOfKey.insert(folded, lines.size());
        lines.append({std::move(line)});
    };
    for (const auto &entry : entries) {
        const QString key = TagFile::keyName(entry.first);
        write(key, entry.second);
        const QString escapedKey = key + TagFile::EscapedSuffix;
        const QString &value = entry.second;
        if (value.contains(QLatin1Char('\n')) || value.contains(QLatin1Char('\r'))) {
            write(escapedKey, TagFile::escapeLineBreaks(value));
        } else if (const auto found = lineOfKey.find(escapedKey.toLower());
                   found != lineOfKey.end()) {
            lines[*found].dropped = true;
            lineOfKey.erase(found);
        }
    }
    text += lineEnd + QLatin1Char('[') + TagFile::TagSection + QLatin1Char(']') + lineEnd;
    for (const Line &line : std::as_const(lines)) {
        if (!line.dropped)
            text += line.text + lineEnd;
    }
    return text;
}

bool WriteTagFile(const QString &path, TagFamily family, const TagFileEntries &entries)
{
    return WriteScratchFile(path, NewTagFileText(family, entries).toUtf8());
}

bool TrackGetsTagFile(TEncoderType kind)
{
    return kind != etWAV && CodecTagFamily(kind).has_value();
}

bool TagToolStageFollows(TEncoderType kind, const CodecSettings &codec,
                         const GeneralSettings &general, const ToolTable &tools)
{
    return CodecUsesTagTool(kind, codec) && tools.has(ToolRole::TagTool) && general.copyTags;
}

QString TagToolArguments(const QString &tagFilePath, const QString &output)
{
    return QStringLiteral("\" \" ") + QuoteArg(tagFilePath) + QLatin1Char(' ') + QuoteArg(output);
}

EncoderStage TagToolStage(const QString &tagFilePath, const QString &output,
                          const JobStageValues &job, const ToolTable &tools)
{
    EncoderStage stage;
    stage.arguments = TagToolArguments(tagFilePath, output);
    stage.executable = tools.path(ToolRole::TagTool);
    stage.source = job.source;
    stage.kind = etLabelwright;
    stage.duration = QStringLiteral("1");
    stage.label = QStringLiteral("Writing Tags");
    stage.fileIndex = job.fileIndex;
    stage.displayName = job.displayName;
    return stage;
}
