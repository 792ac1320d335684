#include "builders/TagSwitches.h"

#include "common/CommandLine.h"

namespace
{

// ␣<switch>␣"<value>"
QString option(const char *name, const QString &value)
{
    return QLatin1Char(' ') + QLatin1String(name) + QLatin1Char(' ') + QuoteArg(value);
}

// ␣<switch>␣"<prefix><value>": a Vorbis comment "name=value" as one argument.
QString comment(const char *name, const char *field, const QString &value)
{
    return option(name, QLatin1String(field) + value);
}

// ␣--tag=<field>="<value>"
QString flacTag(const char *field, const QString &value)
{
    return QStringLiteral(" --tag=") + QLatin1String(field) + QLatin1Char('=') + QuoteArg(value);
}

QString lameSwitches(const TagSwitchValues &v)
{
    return QStringLiteral(" --id3v2-ucs2") + option("--ta", v.artist) + option("--tt", v.title) +
           option("--tg", v.genre) + option("--tl", v.album) + option("--ty", v.date) +
           option("--tn", v.track) + option("--tc", v.comment);
}

QString musePackSwitches(const TagSwitchValues &v)
{
    return QStringLiteral(" --ape2") + option("--artist", v.artist) + option("--title", v.title) +
           option("--album", v.album) + option("--year", v.date) + option("--track", v.track) +
           option("--genre", v.genre) + option("--comment", v.comment);
}

QString oggSwitches(const TagSwitchValues &v)
{
    return option("-a", v.artist) + option("-t", v.title) + option("-l", v.album) +
           option("--genre", v.genre) + option("-d", v.date) + option("-N", v.track) +
           comment("-c", "comment=", v.comment);
}

QString opusSwitches(const TagSwitchValues &v)
{
    return option("--artist", v.artist) + option("--title", v.title) +
           comment("--comment", "genre=", v.genre) + comment("--comment", "composer=", v.composer) +
           comment("--comment", "album=", v.album) + comment("--comment", "date=", v.date) +
           comment("--comment", "TRACKNUMBER=", v.track) +
           comment("--comment", "comment=", v.comment);
}

QString flacSwitches(const TagSwitchValues &v)
{
    QString text =
        flacTag("artist", v.artist) + flacTag("title", v.title) + flacTag("genre", v.genre) +
        flacTag("composer", v.composer) + flacTag("album", v.album) + flacTag("date", v.date) +
        flacTag("TRACKNUMBER", v.track) + flacTag("comment", v.comment) + QLatin1Char(' ');
    if (v.albumArtist.size() > 1)
        text += flacTag("ALBUMARTIST", v.albumArtist);
    if (v.gains) {
        text += flacTag("REPLAYGAIN_ALBUM_GAIN", v.gains->AlbumGain) +
                flacTag("REPLAYGAIN_ALBUM_PEAK", v.gains->AlbumPeak) +
                flacTag("REPLAYGAIN_TRACK_GAIN", v.gains->TrackGain) +
                flacTag("REPLAYGAIN_TRACK_PEAK", v.gains->TrackPeak) + QLatin1Char(' ');
    }
    return text;
}

bool takesOwnValues(TEncoderType kind)
{
    return kind == etFLAC || kind == etFLACCL;
}

// The switch set followed by the picture switch.
QString withArtwork(TEncoderType kind, const TagSwitchValues &values, const QString &artwork)
{
    return TagSwitchText(kind, values) + artwork;
}

} // namespace

TagRoute TagRouteFor(TEncoderType kind, const CodecSettings &codec)
{
    switch (kind) {
    case etFFMpegAC3:
    case etAIFF:
    case etDCA:
        return TagRoute::None;
    case etMPC:
        return TagRoute::Switches;
    default:
        break;
    }
    if (kind < etFDKAAC || kind >= CodecCount)
        return TagRoute::None;
    return CodecUsesTagTool(kind, codec) ? TagRoute::TagTool : TagRoute::Switches;
}

TagSwitchValues EntryTagSwitchValues(TEncoderType kind, const TTagInfo &tags,
                                     const CustomTagValues &custom, const GeneralSettings &general)
{
    const TTagInfo used = takesOwnValues(kind) ? tags : ApplyCustomTags(tags, custom);
    TagSwitchValues values;
    values.artist = used.Artist;
    values.title = used.Title;
    values.genre = used.Genre;
    values.album = used.Album;
    values.date = used.Date;
    values.track = used.TrackNumber;
    values.comment = used.Comment;
    values.composer = used.Composer;
    values.albumArtist = used.AlbumArtist;
    if (tags.Lossless && general.replayGainLosslessToLossless)
        values.gains = tags.Gains;
    return values;
}

TagSwitchValues TrackTagSwitchValues(const TrackTagValues &track)
{
    TagSwitchValues values;
    values.artist = track.Artist;
    values.title = track.Title;
    values.genre = track.Genre;
    values.album = track.Album;
    values.date = track.Date;
    values.track = track.TrackNo;
    values.comment = track.Comment;
    values.composer = track.Artist;
    return values;
}

QString TagSwitchText(TEncoderType kind, const TagSwitchValues &values)
{
    switch (kind) {
    case etLAME:
        return lameSwitches(values);
    case etMPC:
        return musePackSwitches(values);
    case etOgg:
        return oggSwitches(values);
    case etOpus:
        return opusSwitches(values);
    case etFLAC:
    case etFLACCL:
        return flacSwitches(values);
    default:
        return {};
    }
}

std::optional<ArtworkForm> SwitchArtworkForm(TEncoderType kind)
{
    switch (kind) {
    case etLAME:
        return ArtworkForm::LameSwitch;
    case etFLAC:
    case etFLACCL:
        return ArtworkForm::FlacSwitch;
    case etOpus:
        return ArtworkForm::OpusSwitch;
    default:
        return std::nullopt;
    }
}

QString BuildTagSwitches(TEncoderType kind, const TagEntry &entry, const TagSettings &settings,
                         LogWriter *log)
{
    const GeneralSettings &general = settings.general;
    auto pick = [&](ArtworkForm form) {
        return PickArtwork(form, general, settings.tools, entry.sourcePath, entry.tags.ImageType,
                           entry.index, log);
    };
    switch (TagRouteFor(kind, settings.codec)) {
    case TagRoute::TagTool: {
        const TTagInfo tags = ApplyCustomTags(entry.tags, settings.custom);
        const QString cover = pick(ArtworkForm::BarePath);
        WriteTagFile(TagFilePath(general.tempFolder, entry.index), *CodecTagFamily(kind),
                     EntryTagFileEntries(kind, tags, general, cover));
        return QStringLiteral(" ");
    }
    case TagRoute::Switches: {
        const TagSwitchValues values =
            EntryTagSwitchValues(kind, entry.tags, settings.custom, general);
        const std::optional<ArtworkForm> form = SwitchArtworkForm(kind);
        return withArtwork(kind, values, form ? pick(*form) : QString());
    }
    case TagRoute::None:
        break;
    }
    return QStringLiteral(" ");
}

QString BuildTrackTagSwitches(TEncoderType kind, const TrackTagValues &track, int trackIndex,
                              int trackCount, const TagSettings &settings)
{
    const GeneralSettings &general = settings.general;
    switch (TagRouteFor(kind, settings.codec)) {
    case TagRoute::TagTool:
        if (TrackGetsTagFile(kind))
            WriteTagFile(TagFilePath(general.tempFolder, trackIndex), *CodecTagFamily(kind),
                         TrackTagFileEntries(kind, track, trackCount, general));
        return QStringLiteral(" ");
    case TagRoute::Switches: {
        const std::optional<ArtworkForm> form = SwitchArtworkForm(kind);
        QString cover;
        const qint64 limit = ArtworkLimitBytes(general);
        if (form && ArtworkIsEmbedded(general) &&
            ArtworkCandidateUsable(track.CoverPath, limit, nullptr)) {
            cover = track.CoverPath;
            if (*form == ArtworkForm::FlacSwitch)
                cover = FlacReadablePicture(cover, general.tempFolder, trackIndex, limit);
        }
        return withArtwork(kind, TrackTagSwitchValues(track),
                           form ? FormatArtwork(*form, cover) : QString());
    }
    case TagRoute::None:
        break;
    }
    return QStringLiteral(" ");
}
