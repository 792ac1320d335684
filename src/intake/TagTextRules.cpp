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

void ApplyArtistFallbacks(TTagInfo &info)
{
    if (info.Artist.isEmpty())
        info.Artist = firstNonEmpty({&info.AlbumArtist, &info.Performer, &info.Composer});
    if (info.AlbumArtist.isEmpty())
        info.AlbumArtist = firstNonEmpty({&info.Artist, &info.AlbumComposer});
    if (info.AlbumArtistSort.isEmpty())
        info.AlbumArtistSort = firstNonEmpty({&info.Artist, &info.AlbumComposer});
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
