#pragma once

#include <QString>

// The four ReplayGain texts of a source, as read from its tags or the probe
// tool's output, the unit removed ("-7.03", "0.988525").
struct TRGInfo {
    QString AlbumGain;
    QString AlbumPeak;
    QString TrackGain;
    QString TrackPeak;

    bool operator==(const TRGInfo &o) const
    {
        return AlbumGain == o.AlbumGain && AlbumPeak == o.AlbumPeak && TrackGain == o.TrackGain &&
               TrackPeak == o.TrackPeak;
    }
    bool operator!=(const TRGInfo &o) const { return !(*this == o); }
};

// The image type of a source that has no embedded picture. Any other non-empty
// image type is a lower-case file extension: "jpg", "png", "bmp" or "gif".
inline QString NoPictureMarker()
{
    return QStringLiteral("fff");
}

// The tag texts of one list entry, read from its source file or built from a
// cue sheet. Track and disc numbers are kept as text, at least two digits once
// a source has been read.
struct TTagInfo {
    QString Title;
    QString Artist;
    QString Genre;
    QString TrackNumber;
    QString Performer;
    QString Date;
    QString Composer;
    QString Album;
    QString Comment;
    QString ArtistSort;
    QString AlbumSort;
    QString ComposerSort;
    QString AlbumArtistSort;
    QString TitleSort;
    QString TotalTracks;
    QString AlbumArtist;
    QString DiscNumber;
    QString TotalDiscs;
    QString SourceKind; // "audio" for a file, "cue" for a cue track
    QString AlbumComposer;
    QString SafeArtist;
    QString SafeTitle;
    QString SafeAlbum;
    QString ImageType; // "jpg", "png", "bmp", "gif"; "fff" or empty: no picture
    TRGInfo Gains;
    bool Lossless = false;
    QString Spare;
};
