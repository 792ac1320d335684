#include "intake/TagTextRules.h"

#include "common/TextHelpers.h"
#include "common/UnitTagTypes.h"

#include <initializer_list>

QString StripQuotes(const QString &text)
{
    QString stripped = text;
    stripped.remove(QLatin1Char('"'));
    return stripped.isEmpty() ? text : stripped;
}

QString PadTwoDigits(const QString &text)
{
    return text.size() == 1 ? QLatin1Char('0') + text : text;
}

QString MimeToImageType(const QString &mime)
{
    if (mime == QLatin1String("image/jpeg") || mime == QLatin1String("image/jpg"))
        return QStringLiteral("jpg");
    if (mime == QLatin1String("image/png"))
        return QStringLiteral("png");
    if (mime == QLatin1String("image/bmp"))
        return QStringLiteral("bmp");
    if (mime == QLatin1String("image/gif"))
        return QStringLiteral("gif");
    return QString();
}

QString GainText(const QString &text)
{
    QString value = text;
    value.remove(QLatin1String("dB"), Qt::CaseInsensitive);
    return value.trimmed();
}

void SplitTrackAndTotal(TTagInfo &info)
{
    const int numberSlash = info.TrackNumber.indexOf(QLatin1Char('/'));
    const QString totalFromNumber =
        numberSlash >= 0 ? info.TrackNumber.mid(numberSlash + 1) : QString();
    if (numberSlash >= 0)
        info.TrackNumber.truncate(numberSlash);
    const int totalSlash = info.TotalTracks.indexOf(QLatin1Char('/'));
    if (totalSlash >= 0)
        info.TotalTracks = info.TotalTracks.mid(totalSlash + 1);
    if (info.TotalTracks.isEmpty())
        info.TotalTracks = totalFromNumber;
}

static QString firstNonEmpty(std::initializer_list<const QString *> texts)
{
    for (const QString *text : texts) {
        if (!text->isEmpty())
            return *text;
    }
    return QString();
}

void FillEmptyTagFields(TTagInfo &into, const TTagInfo &from)
{
    static constexpr QString TTagInfo::*fields[] = {
        &TTagInfo::Title,           &TTagInfo::Artist,     &TTagInfo::Genre,
        &TTagInfo::TrackNumber,     &TTagInfo::Performer,  &TTagInfo::Date,
        &TTagInfo::Composer,        &TTagInfo::Album,      &TTagInfo::Comment,
        &TTagInfo::ArtistSort,      &TTagInfo::AlbumSort,  &TTagInfo::ComposerSort,
        &TTagInfo::AlbumArtistSort, &TTagInfo::TitleSort,  &TTagInfo::TotalTracks,
        &TTagInfo::AlbumArtist,     &TTagInfo::DiscNumber, &TTagInfo::TotalDiscs,
        &TTagInfo::AlbumComposer};
    for (QString TTagInfo::*field : fields) {
        if ((into.*field).isEmpty())
            into.*field = from.*field;
    }
    static constexpr QString TRGInfo::*gains[] = {&TRGInfo::AlbumGain, &TRGInfo::AlbumPeak,
                                                  &TRGInfo::TrackGain, &TRGInfo::TrackPeak};
    for (QString TRGInfo::*gain : gains) {
        if ((into.Gains.*gain).isEmpty())
            into.Gains.*gain = from.Gains.*gain;
    }
}

// An empty album artist sort name is filled only from a name that is the
// album artist's: the artist's sort name (or the artist's name) when the
// album artist is the artist, the album composer's name when it is the album
// composer. An album artist of its own (a compilation's "Various Artists")
// never gets the track artist's name as its sort name.
void ApplyArtistFallbacks(TTagInfo &info)
{
    if (info.Artist.isEmpty())
        info.Artist = firstNonEmpty({&info.AlbumArtist, &info.Performer, &info.Composer});
    if (info.AlbumArtist.isEmpty())
        info.AlbumArtist = firstNonEmpty({&info.Artist, &info.AlbumComposer});
    if (!info.AlbumArtistSort.isEmpty() || info.AlbumArtist.isEmpty())
        return;
    if (info.AlbumArtist == info.Artist)
        info.AlbumArtistSort = firstNonEmpty({&info.ArtistSort, &info.Artist});
    else if (info.AlbumArtist == info.AlbumComposer)
        info.AlbumArtistSort = info.AlbumComposer;
}

// Tag texts keep their double quotes: every value is quoted for the command
// line and written to the tag file so that it reads back byte for byte, so
// removing them would only change the user's data (a title such as
// 'The "Best" Of'). The file-name-safe forms drop them as before.
void NormalizeTagTexts(TTagInfo &info)
{
    for (QString *text : {&info.TrackNumber, &info.TotalTracks, &info.DiscNumber, &info.TotalDiscs})
        *text = PadTwoDigits(*text);
    info.SafeTitle = RemoveInvalidFileNameChars(info.Title);
    info.SafeArtist = RemoveInvalidFileNameChars(info.Artist);
    info.SafeAlbum = RemoveInvalidFileNameChars(info.Album);
}
