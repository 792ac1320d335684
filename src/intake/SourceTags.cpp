/*
 * Fills a TTagInfo for one source by one of two routes: the tag reader, or the media library for
 * sources with video when that option is on. Both routes then share the artist fall-backs, text
 * normalising and the lossless check. After a successful library read, external probes add the
 * picture type and, for lossless sources, the gain values.
 */
#include "intake/SourceTags.h"

#include "common/UnitTagTypes.h"
#include "intake/MediaInfoLibrary.h"
#include "intake/MediaQueries.h"
#include "intake/ProbeProcess.h"
#include "intake/TagTextRules.h"
#include "intake/UnitImageTypeExtractor.h"
#include "intake/UnitRGInfoExtractor.h"
#include "intake/UnitTagReader.h"

#include <QFileInfo>

bool ReadTagsWithMediaInfo(const QString &path, TTagInfo &info)
{
    MediaInfoFile file;
    // Checked before the first assignment, so a false result leaves info as it was.
    if (!file.hasInstance())
        return false;
    file.open(path);
    auto general = [&file](const char *parameter) {
        return file.get(MediaStream::General, 0, QString::fromLatin1(parameter));
    };
    info.Artist = general("Performer");
    info.Genre = general("Genre");
    info.Performer = general("Album/Performer");
    info.AlbumArtist = info.Performer;
    info.Album = general("Album");
    info.Date = general("Recorded_Date");
    info.Title = general("Title");
    info.TrackNumber = general("Track/Position");
    info.TotalTracks = general("Track/Position_Total");
    info.Composer = general("Composer");
    info.AlbumComposer = general("Album/Composer");
    info.Comment = general("Comment");
    info.ArtistSort = general("ARTISTSORT");
    info.AlbumSort = general("ALBUMSORT");
    info.ComposerSort = general("COMPOSERSORT");
    info.AlbumArtistSort = general("ALBUMARTISTSORT");
    info.TitleSort = general("NAMESORT");
    // The Debian library keeps the disc number of some containers in "Part"
    // and the disc total only in "Part/Position_Total".
    info.DiscNumber = general("Part/Position");
    // The position field is preferred; "Part" is asked when it is empty. The total below follows
    // the same pattern with its own two names.
    if (info.DiscNumber.isEmpty())
        info.DiscNumber = general("Part");
    info.TotalDiscs = general("Part/Total");
    if (info.TotalDiscs.isEmpty())
        info.TotalDiscs = general("Part/Position_Total");
    return true;
}

static void readWithTools(const QString &path, const SourceTagOptions &options, TTagInfo &info)
{
    TImageTypeExtractor picture(path, options.pictureToolPath);
    // A picture tool that cannot start or runs out of time gives the same marker as a source
    // without a picture.
    info.ImageType = RunProbe(picture, options.log) ? picture.ImageType : NoPictureMarker();
    if (!info.Lossless)
        return;
    TRGInfoExtractor gains(path, options.probeToolPath);
    // A failed run leaves the gains already in info.
    if (RunProbe(gains, options.log))
        info.Gains = gains.Values;
}

void ReadSourceTags(TTagReader &reader, const QString &path, bool audioOnly,
                    const SourceTagOptions &options, TTagInfo &info)
{
    if (!QFileInfo(path).isFile())
        return;
    const bool byLibrary = options.useMediaInfoForVideo && !audioOnly;
    bool libraryFilled = false;
    if (byLibrary)
        libraryFilled = ReadTagsWithMediaInfo(path, info);
    else
        reader.ReadTags(path, info);

    ApplyArtistFallbacks(info);
    NormalizeTagTexts(info);
    // Must come before readWithTools(), which reads info.Lossless to decide whether the gain probe
    // runs.
    info.Lossless = options.openFile ? IsLosslessSource(*options.openFile, path)
                                     : IsLosslessSource(path);
    info.SourceKind = QStringLiteral("audio");

    // False on the tag reader route and also when the library had no instance, so neither case
    // starts the tools.
    if (libraryFilled)
        readWithTools(path, options, info);
}
