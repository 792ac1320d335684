// Output names: extensions, suffixes, the final-path table for every
// structure mode, the name patterns and their safety, the existing-file policy.

#include "app/GeneralSettings.h"
#include "builders/ExistingFileIndex.h"
#include "builders/OutputNaming.h"
#include "common/IniFile.h"
#include "fixtures/BuilderFixtures.h"
#include "fixtures/Recorders.h"
#include "intake/FileListEntry.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// Checks how the path of an output file is built from its source path, tags and settings, and what
// happens when that path is already taken. The larger tests are tables: a slot ending in _data
// fills the rows, and the slot of the same name fetches one row per run and compares the result.
// Small helpers build plain settings and entries, which the rows then change a field at a time.
// Rows for pattern naming share one real source in a temporary folder that initTestCase creates
// first, since a missing source gives another name. Declaring the two structures as metatypes lets
// them travel as table columns.
Q_DECLARE_METATYPE(OutputNamingSettings)
Q_DECLARE_METATYPE(FileListEntry)

namespace {

// Folder structure is switched on here, while encoderSuffix keeps its default. The expected paths
// with "_Lame" or "_FLAC" folders therefore also rely on that default being on.
OutputNamingSettings naming(int mode, TEncoderType codec = etLAME,
                            const QString &out = QStringLiteral("/out"))
{
    OutputNamingSettings s;
    s.outputFolder = out;
    s.folderStructure = true;
    s.structureMode = mode;
    s.codec = codec;
    return s;
}

FileListEntry fileEntry(const QString &path)
{
    FileListEntry e;
    e.SourceFile = path;
    // The kind decides where a file name comes from: "audio" entries are named after the source
    // file in the plain modes, while the "cue" rows below get a name built from tags.
    e.Tags.SourceKind = QStringLiteral("audio");
    return e;
}

// Puts the same text in the raw field and in its Safe twin without cleaning it. Separators and
// parent steps given by a test thus reach the naming code unchanged, which the hostile rows depend
// on.
FileListEntry taggedEntry(const QString &path, const QString &artist, const QString &album,
                          const QString &track, const QString &title)
{
    FileListEntry e = fileEntry(path);
    e.Tags.Artist = e.Tags.SafeArtist = artist;
    e.Tags.Album = e.Tags.SafeAlbum = album;
    e.Tags.TrackNumber = track;
    e.Tags.Title = e.Tags.SafeTitle = title;
    return e;
}

void touch(const QString &path)
{
    // The parent folders have to exist first, because opening a QFile for writing creates the file
    // but not the folders above it.
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    // QVERIFY returns only from this helper when it fails. The failure is recorded against the
    // running test, but the caller goes on to its next statement.
    QVERIFY(file.open(QIODevice::WriteOnly));
}

} // namespace

class TestOutputNaming : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_source; // an existing source for the patterns of mode 2

private Q_SLOTS:
    // Qt Test runs this slot once before the other tests and their data slots, so m_source is
    // already filled in when finalPaths_data builds its rows. If a check fails directly in this
    // slot, the remaining tests are not run.
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_source = m_dir.filePath(QStringLiteral("music/rock/album/01.flac"));
        touch(m_source);
    }

    void extensions_data()
    {
        QTest::addColumn<int>("kind");
        // Index into the choice of AAC extensions. The rows pin 1 to .m4b, 3 to .mp4 and 4 to .m4r
        // for the encoders that honour it.
        QTest::addColumn<int>("aac");
        QTest::addColumn<QString>("extension");
        QTest::newRow("FDK takes the AAC list") << int(etFDKAAC) << 1 << ".m4b";
        QTest::newRow("QAAC M4R") << int(etQAAC) << 4 << ".m4r";
        QTest::newRow("ALAC MP4") << int(etFFmpegALAC) << 3 << ".mp4";
        // The same index 1 that gives FDK .m4b gives .m4a here, so the choice is not shared by
        // every AAC encoder.
        QTest::newRow("FFmpeg AAC ignores M4B") << int(etFFMpegAAC) << 1 << ".m4a";
        QTest::newRow("LAME") << int(etLAME) << 1 << ".mp3";
        QTest::newRow("FLACCL") << int(etFLACCL) << 0 << ".flac";
        QTest::newRow("WAV") << int(etWAV) << 0 << ".wav";
    }
    void extensions()
    {
        QFETCH(int, kind);
        QFETCH(int, aac);
        QFETCH(QString, extension);
        OutputNamingSettings s = naming(0, TEncoderType(kind));
        s.aacExtension = aac;
        QCOMPARE(OutputExtension(s, fileEntry(QStringLiteral("/m/a.flac"))), extension);
    }

    // When audio is copied, the extension comes from the entry's TrackCodec and not from the
    // chosen encoder. The settings still say LAME, yet an AAC stream gets .m4b, and the AAC choice
    // applies to it. An unknown codec name gives an empty extension, not a guess.
    void copyExtensionFollowsTheStream()
    {
        OutputNamingSettings s = naming(0);
        s.method = RunMethod::CopyAudio;
        s.aacExtension = 1; // "M4B"
        FileListEntry e = fileEntry(QStringLiteral("/m/a.mp4"));
        e.TrackCodec = QStringLiteral("AAC");
        QCOMPARE(OutputExtension(s, e), QStringLiteral(".m4b"));
        e.TrackCodec = QStringLiteral("MPEG Audio Layer 3");
        QCOMPARE(OutputExtension(s, e), QStringLiteral(".mp3"));
        e.TrackCodec = QStringLiteral("Something new");
        QCOMPARE(OutputExtension(s, e), QString());
    }

    void suffixes()
    {
        // The order must match the numeric values of TEncoderType, because the loop uses the enum
        // value as the index. A codec inserted in the middle of the enum needs its suffix at the
        // same place here, or every later entry is compared with the wrong text.
        const QStringList expected = {
            "_FDKAAC", "_FFMpegAAC", "_FHGAAC", "_NEROAAC", "_Qaac", "_AC3",     "_Lame",
            "_MPC",    "_OggVorbis", "_Opus",   "_WMA",     "_ALAC", "_FLAC",    "_FLACCL",
            "_APE",    "_TAK",       "_TTA",    "_WavPack", "_AIFF", "_WAV",     "_DCAENC"};
        for (int kind = 0; kind < CodecCount; ++kind) {
            QCOMPARE(EncoderSuffix(TEncoderType(kind), RunMethod::EncodeAudio), expected.at(kind));
            // Copying replaces the encoder's suffix for every codec, so "_COPY" must not depend on
            // the kind.
            QCOMPARE(EncoderSuffix(TEncoderType(kind), RunMethod::CopyAudio), QStringLiteral("_COPY"));
        }
    }

    // Two fields change their name on the way: customFolderStructure arrives as customFolder and
    // folderEncoderSuffix as encoderSuffix. The output folder, the same-as-source flag, the codec
    // and the run method come from the arguments, not from the general settings.
    void settingsFromGeneral()
    {
        GeneralSettings g;
        g.folderStructure = false;
        g.folderStructureMode = 3;
        g.folderDepth = QStringLiteral("2");
        g.customFolderStructure = QStringLiteral("%artist%");
        g.customFileName = QStringLiteral("%title%");
        g.folderEncoderSuffix = false;
        g.existingFileAction = 2;
        g.aacExtension = 4;
        const OutputNamingSettings s = OutputNamingSettings::from(
            g, QStringLiteral("/o"), true, etFLAC, RunMethod::CopyAudio, NamingTagWindow());
        QCOMPARE(s.outputFolder, QStringLiteral("/o"));
        QVERIFY(s.sameAsSource);
        QVERIFY(!s.folderStructure);
        QCOMPARE(s.structureMode, 3);
        QCOMPARE(s.folderDepth, QStringLiteral("2"));
        QCOMPARE(s.customFolder, QStringLiteral("%artist%"));
        QCOMPARE(s.customFileName, QStringLiteral("%title%"));
        QVERIFY(!s.encoderSuffix);
        QCOMPARE(s.existingFileAction, 2);
        QCOMPARE(s.aacExtension, 4);
        QCOMPARE(s.codec, etFLAC);
        QCOMPARE(s.method, RunMethod::CopyAudio);
    }

    void finalPaths_data()
    {
        QTest::addColumn<OutputNamingSettings>("settings");
        QTest::addColumn<FileListEntry>("entry");
        QTest::addColumn<QString>("extension");
        QTest::addColumn<QString>("expected");

        // Three folders deep, so that the modes can be told apart: the full tree keeps
        // music/rock/album, one parent keeps album, and depth 2 keeps rock/album. The encoder
        // suffix goes on the last folder, never on the file name.
        const FileListEntry plain = fileEntry(QStringLiteral("/music/rock/album/01.flac"));
        const QString mp3 = QStringLiteral(".mp3");

        QTest::newRow("mode 0, full tree") << naming(FullFolderTree) << plain << mp3
                                           << "/out/music/rock/album_Lame/01.mp3";
        QTest::newRow("mode 1, one parent") << naming(OnlyOneParentFolder) << plain << mp3
                                            << "/out/album_Lame/01.mp3";
        OutputNamingSettings depth2 = naming(CustomFolderDepth);
        // The depth is text, as in the general settings, so out-of-range numbers are also tested
        // as text.
        depth2.folderDepth = QStringLiteral("2");
        QTest::newRow("mode 3, depth 2") << depth2 << plain << mp3 << "/out/rock/album_Lame/01.mp3";
        OutputNamingSettings depth9 = naming(CustomFolderDepth);
        // Asks for nine folders where the source has three. The depth is cut to what exists, so
        // the result equals that of the full tree.
        depth9.folderDepth = QStringLiteral("9");
        QTest::newRow("mode 3, deeper than the source")
            << depth9 << plain << mp3 << "/out/music/rock/album_Lame/01.mp3";
        OutputNamingSettings depthBad = naming(CustomFolderDepth);
        depthBad.folderDepth = QStringLiteral("0");
        QTest::newRow("mode 3, depth below 1 reads 1")
            << depthBad << plain << mp3 << "/out/album_Lame/01.mp3";

        // Serves as the base for several rows below. Each one takes a copy before changing a
        // field, so a change in one row does not reach the others.
        OutputNamingSettings off = naming(FullFolderTree);
        off.folderStructure = false;
        QTest::newRow("structure off") << off << plain << mp3 << "/out/01.mp3";
        OutputNamingSettings slash = off;
        slash.outputFolder = QStringLiteral("/out//");
        QTest::newRow("trailing separators of the destination") << slash << plain << mp3
                                                                 << "/out/01.mp3";
        OutputNamingSettings same = off;
        // The output folder is still "/out" here, but the flag wins and the file lands beside its
        // source. No suffix folder is added either.
        same.sameAsSource = true;
        QTest::newRow("same as source") << same << plain << mp3 << "/music/rock/album/01.mp3";
        OutputNamingSettings noSuffix = naming(OnlyOneParentFolder);
        noSuffix.encoderSuffix = false;
        QTest::newRow("no encoder suffix") << noSuffix << plain << mp3 << "/out/album/01.mp3";
        OutputNamingSettings copy = naming(OnlyOneParentFolder);
        // The codec stays LAME, but the run method decides the suffix, which gives album_COPY.
        copy.method = RunMethod::CopyAudio;
        QTest::newRow("copy suffix") << copy << plain << ".m4a" << "/out/album_COPY/01.m4a";
        // A source at the root has no parent folder to keep. The suffix has nothing to attach to,
        // so no folder named "_Lame" appears.
        QTest::newRow("a source at the root, mode 1")
            << naming(OnlyOneParentFolder) << fileEntry(QStringLiteral("/01.flac")) << mp3
            << "/out/01.mp3";
        // Forbidden characters are removed, not replaced: a:b?*|<c>" shrinks to abc before the
        // suffix is added.
        QTest::newRow("invalid characters of folders")
            << naming(FullFolderTree)
            << fileEntry(QStringLiteral("/music/a:b?*|<c>\"/01.flac")) << mp3
            << "/out/music/abc_Lame/01.mp3";
        // Each line break character becomes one space. The single \n in the folder gives one
        // space, while the \r\n in the file name gives two.
        QTest::newRow("line breaks in names")
            << naming(OnlyOneParentFolder)
            << fileEntry(QStringLiteral("/music/two\nlines/a\r\nb.flac")) << mp3
            << "/out/two lines_Lame/a  b.mp3";
        QTest::newRow("a name without extension")
            << off << fileEntry(QStringLiteral("/music/track")) << mp3 << "/out/track.mp3";

        // A cue track shares its image file with the other tracks, so its name comes from the tags
        // as "track - title - album". The dot in "Mr. Blue" checks that a title is not cut as if
        // it ended in an extension.
        FileListEntry cue = taggedEntry(QStringLiteral("/music/cd/image.flac"), "Artist", "Album",
                                        "03", "Mr. Blue");
        cue.Tags.SourceKind = QStringLiteral("cue");
        OutputNamingSettings flacOff = off;
        flacOff.codec = etFLAC;
        QTest::newRow("cue track, structure off")
            << flacOff << cue << ".flac" << "/out/03 - Mr. Blue - Album.flac";
        // Only the file name comes from the tags. The folder is still the parent of the image,
        // here cd, with the suffix for FLAC.
        QTest::newRow("cue track, mode 1")
            << naming(OnlyOneParentFolder, etFLAC) << cue << ".flac"
            << "/out/cd_FLAC/03 - Mr. Blue - Album.flac";
        FileListEntry hostileCue = cue;
        // Separators are dropped and the dots stay: "../../etc" becomes "....etc" and "a/b\c"
        // becomes "abc". The whole name thus remains a single path segment.
        hostileCue.Tags.SafeTitle = QStringLiteral("../../etc");
        hostileCue.Tags.SafeAlbum = QStringLiteral("a/b\\c");
        QTest::newRow("cue track values never make folders")
            << flacOff << hostileCue << ".flac" << "/out/03 - ....etc - abc.flac";

        // Mode 2 rows work under the temporary folder because their source must really exist. The
        // rows above use invented paths, which is enough for the modes they cover.
        const QString out = m_dir.filePath(QStringLiteral("out"));
        // Builds mode 2 settings from a folder pattern and a name pattern. The encoder suffix is
        // left at its default, yet it does not show up in paths whose folder pattern produced
        // text.
        auto custom = [&](const QString &folder, const QString &name) {
            OutputNamingSettings s = naming(CustomFolderTree, etLAME, out);
            s.customFolder = folder;
            s.customFileName = name;
            return s;
        };
        const FileListEntry tagged = taggedEntry(m_source, "A", "B", "1", "T");
        QTest::newRow("mode 2 patterns, no suffix")
            << custom("%artist%/%album%", "%tracknumber% %title%") << tagged << mp3
            << out + "/A/B/01 T.mp3";
        QTest::newRow("mode 2 placeholders in any case")
            << custom("%ARTIST%", "%TrackNumber%-%Title%") << tagged << mp3 << out + "/A/01-T.mp3";
        QTest::newRow("mode 2 empty folder pattern")
            << custom("", "%title%") << tagged << mp3 << out + "/T.mp3";
        // With no name pattern the whole source name is kept, including its own extension, and the
        // new one is added after it: 01.flac turns into 01.flac.mp3.
        QTest::newRow("mode 2 empty name pattern keeps the source name")
            << custom("%artist%", "") << tagged << mp3 << out + "/A/01.flac.mp3";
        // The file gone/07.flac is never created. Both patterns are then ignored, and the source's
        // file name serves as the folder as well as the name.
        QTest::newRow("mode 2 missing source")
            << custom("%artist%", "%title%")
            << taggedEntry(m_dir.filePath("gone/07.flac"), "A", "B", "7", "T") << mp3
            << out + "/07.flac/07.flac.mp3";
        // When no placeholder has a value, the literal pattern text must not end up on disk. The
        // folder shrinks to the bare suffix "_Lame" and the file takes the source's base name, 01.
        QTest::newRow("mode 2 all values empty")
            << custom("%artist%", "%title%") << taggedEntry(m_source, "", "", "", "") << mp3
            << out + "/_Lame/01.mp3";
        // A value made of nothing but parent steps leaves no folder at all, so the path goes
        // straight from A to the file.
        QTest::newRow("mode 2 parent steps in the album")
            << custom("%artist%/%album%", "%title%") << taggedEntry(m_source, "A", "../..", "1", "T")
            << mp3 << out + "/A/T.mp3";
        // Separators inside a value never split it: AC/DC becomes ACDC, and ..\..\x becomes ....x,
        // an ordinary folder name because it no longer consists of dots alone.
        QTest::newRow("mode 2 separators in values")
            << custom("%artist%/%album%", "%title%")
            << taggedEntry(m_source, "AC/DC", "..\\..\\x", "1", "a/../b") << mp3
            << out + "/ACDC/....x/a..b.mp3";
        // Here the steps are typed in the pattern, where a slash really does separate folders. The
        // "." and ".." segments are dropped one by one, which leaves A/x/T.
        QTest::newRow("mode 2 parent steps typed in the patterns")
            << custom("../../%artist%/./x", "../%title%") << tagged << mp3 << out + "/A/x/T.mp3";
        QTest::newRow("mode 2 absolute folder pattern stays inside")
            << custom("/etc/%artist%", "%title%") << tagged << mp3 << out + "/etc/A/T.mp3";
        // Expansion is a single pass over the pattern. The album's text "%title%" stays as it is
        // in the folder name, while the real placeholder in the name pattern becomes T.
        QTest::newRow("mode 2 a value holding a placeholder is not expanded again")
            << custom("%album%", "%title%") << taggedEntry(m_source, "A", "%title%", "1", "T")
            << mp3 << out + "/%title%/T.mp3";
        // The trailing slash turns the expanded title into one more folder. That leaves the file
        // without a name, so it takes the source's base name.
        QTest::newRow("mode 2 name pattern ending in a folder")
            << custom("%artist%", "%title%/") << tagged << mp3 << out + "/A/T/01.mp3";
    }
    void finalPaths()
    {
        QFETCH(OutputNamingSettings, settings);
        QFETCH(FileListEntry, entry);
        QFETCH(QString, extension);
        QFETCH(QString, expected);
        QCOMPARE(FinalOutputPath(settings, entry, extension), expected);
    }

    // Whatever a tag holds, the result stays inside the output folder.
    void hostileValuesStayInside()
    {
        const QString out = m_dir.filePath(QStringLiteral("out"));
        // Covers parent steps with both kinds of slash, bare and absolute separators, dots mixed
        // with blanks, and a value made only of forbidden characters, which is empty once cleaned.
        const QStringList hostile = {"..", "../..", "../../..", "/", "//", "/etc", "a/../../b",
                                     "..\\..", ". .", " .. ", "...", "\\", "~", "*?:|<>\""};
        const QStringList patterns = {"%artist%/%album%/%title%", "%title%%album%",
                                      "%genre%/%date%", "%albumartist%"};
        for (int mode = 0; mode < 4; ++mode) {
            for (const QString &value : hostile) {
                for (const QString &pattern : patterns) {
                    OutputNamingSettings s = naming(mode, etLAME, out);
                    // The same pattern serves as folder and as name, so a value has to be harmless
                    // in both places.
                    s.customFolder = pattern;
                    s.customFileName = pattern;
                    FileListEntry e = taggedEntry(m_source, value, value, value, value);
                    e.Tags.Genre = e.Tags.Date = e.Tags.AlbumArtist = value;
                    // Cue entries take their file name from the tags even in the modes without
                    // patterns, so each combination runs as both kinds.
                    for (bool cue : {false, true}) {
                        e.Tags.SourceKind = cue ? QStringLiteral("cue") : QStringLiteral("audio");
                        const QString path = FinalOutputPath(s, e, QStringLiteral(".mp3"));
                        const QString why = QStringLiteral("mode %1, value \"%2\", pattern %3: %4")
                                                .arg(mode).arg(value, pattern, path);
                        // The added slash matters: without it a sibling folder whose name merely
                        // begins with "out" would pass.
                        QVERIFY2(path.startsWith(out + QLatin1Char('/')), qPrintable(why));
                        // The prefix check alone would accept out/../x. Requiring the path to
                        // equal its cleaned form rules out leftover "." and ".." steps and doubled
                        // separators, so the two checks together prove that the path stays inside.
                        QVERIFY2(QDir::cleanPath(path) == path, qPrintable(why));
                    }
                }
            }
        }
    }

    void patternValues_data()
    {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<bool>("custom");
        QTest::addColumn<QString>("expected");
        QTest::newRow("track and disc get two digits")
            << "%tracknumber%-%discnumber%" << false << "07-02";
        QTest::newRow("album artist falls back to the artist")
            << "%albumartist%" << false << "Band";
        QTest::newRow("values are trimmed") << "[%genre%]" << false << "[Rock]";
        QTest::newRow("the result is trimmed") << "  %date%  " << false << "1999";
        // The window's values replace the tags only where a box holds text. The date box is empty,
        // so 1999 still comes from the entry.
        QTest::newRow("the window's values") << "%artist%|%album%|%genre%|%date%" << true
                                             << "W|WA|WG|1999"; // the date box left empty
        QTest::newRow("the title and numbers stay the entry's with the window")
            << "%tracknumber% %title%" << true << "07 Song";
        // A placeholder the code does not know is kept as typed, not replaced by nothing.
        QTest::newRow("unknown placeholders stay") << "%composer%" << false << "%composer%";
    }
    void patternValues()
    {
        QFETCH(QString, pattern);
        QFETCH(bool, custom);
        QFETCH(QString, expected);
        TTagInfo tags;
        tags.SafeTitle = QStringLiteral("Song");
        tags.SafeArtist = QStringLiteral("Band");
        tags.SafeAlbum = QStringLiteral("Record");
        // The blanks around Rock are there for the trimming row. The brackets in its pattern show
        // that the value itself is trimmed and not just the whole result.
        tags.Genre = QStringLiteral("  Rock ");
        tags.Date = QStringLiteral("1999");
        tags.TrackNumber = QStringLiteral("7");
        tags.DiscNumber = QStringLiteral("2");
        NamingTagWindow window;
        window.values.useValues = custom;
        window.values.artist = QStringLiteral("W");
        window.values.album = QStringLiteral("WA");
        window.values.genre = QStringLiteral("WG");
        QCOMPARE(ExpandNamePattern(pattern, tags, window), expected);
    }

    void performerFallbackAndEmptyValues()
    {
        TTagInfo tags;
        tags.Performer = QStringLiteral("Perf");
        // Starts with the opposite of the expected answer, so the check further down proves that
        // the call writes the flag.
        bool empty = true;
        // The artist is missing, so the performer stands in for it. One placeholder with a value
        // is enough to clear the flag.
        QCOMPARE(ExpandNamePattern(QStringLiteral("%artist%"), tags, NamingTagWindow(), &empty),
                 QStringLiteral("Perf"));
        QVERIFY(!empty);
        TTagInfo none;
        // With no value for any placeholder the pattern comes back unexpanded and the flag turns
        // true. Callers need the flag to tell this from a real name, since the returned text is
        // not empty.
        QCOMPARE(ExpandNamePattern(QStringLiteral("%artist% x"), none, NamingTagWindow(), &empty),
                 QStringLiteral("%artist% x"));
        QVERIFY(empty);
        QCOMPARE(CueTrackFileName(none, NamingTagWindow()), QString());
    }

    void traceOfExpandedNames()
    {
        TTagInfo tags;
        tags.SafeTitle = QStringLiteral("T");
        // The capture must exist before the expansion runs, because the line is written to stderr
        // during that call.
        BuilderStderrCapture capture;
        QCOMPARE(ExpandNamePattern(QStringLiteral("x %title%"), tags, NamingTagWindow()),
                 QStringLiteral("x T"));
        const QStringList lines = capture.lines();
        // Compares a whole line, so the prefix and the wording are both fixed, but other lines in
        // the output are allowed.
        QVERIFY2(lines.contains(QStringLiteral("[]: Output file name: x T")),
                 qPrintable(lines.join('\n')));
    }

    void customTagWindowValues()
    {
        // Every box starts empty; the texts are stored beside the check box.
        const NamingTagWindow window;
        QVERIFY(!window.values.useValues);
        for (const QString &box : {window.values.artist, window.values.album,
                                   window.values.performer, window.values.genre,
                                   window.values.date})
            QVERIFY(box.isEmpty());
        CustomTagValues values;
        values.useValues = true;
        // A semicolon and an equals sign both have a meaning in INI syntax. The round trip through
        // text shows that they survive inside a value.
        values.artist = QStringLiteral("A; =x");
        values.date = QStringLiteral("2001-02");
        IniFile ini;
        WriteCustomTags(values, ini);
        // Fixes the key names as well as their order. All six are written even though only the
        // check box, the artist and the date were set.
        QCOMPARE(ini.keys(QStringLiteral("settings")),
                 (QStringList{"customtag", "customartist", "customalbum", "customperformer",
                              "customgenre", "customdate"}));
        const CustomTagValues back = ReadCustomTags(IniFile::fromText(ini.toText()));
        QVERIFY(back.useValues);
        QCOMPARE(back.artist, values.artist);
        QCOMPARE(back.date, values.date);
        QVERIFY(back.album.isEmpty());

        // An empty box (or blanks alone) leaves the entry's value; a typed
        // one is used without its blanks.
        TTagInfo tags;
        tags.SafeArtist = QStringLiteral("Own");
        tags.SafeAlbum = QStringLiteral("Record");
        tags.Date = QStringLiteral("1999");
        // Three boxes, three cases: blanks alone keep the album Record, the untouched date keeps
        // 1999, and " Typed" replaces Own without its leading blank.
        NamingTagWindow on;
        on.values.useValues = true;
        on.values.album = QStringLiteral("  ");
        on.values.artist = QStringLiteral(" Typed");
        QCOMPARE(ExpandNamePattern(QStringLiteral("%artist%-%album%-%date%"), tags, on),
                 QStringLiteral("Typed-Record-1999"));
        TTagInfo none;
        bool empty = false;
        // Switching the window on is not a value in itself. With every box empty and no tags, the
        // pattern still counts as empty.
        NamingTagWindow blank;
        blank.values.useValues = true;
        QCOMPARE(ExpandNamePattern(QStringLiteral("%artist%-%album%"), none, blank, &empty),
                 QStringLiteral("%artist%-%album%"));
        QVERIFY(empty);
        // The performer fallback also works from the window: its performer box fills %artist% when
        // neither the artist box nor the tags have one.
        blank.values.performer = QStringLiteral("P");
        QCOMPARE(ExpandNamePattern(QStringLiteral("%artist%"), none, blank), QStringLiteral("P"));
    }

    // Columns: the policy, the output's name, the companions its job writes
    // beside it (a WavPack correction file), the files present, the name that
    // comes back (empty: skipped) and the log line's file and text.
    void existingOutputs_data()
    {
        QTest::addColumn<int>("action");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("companions");
        QTest::addColumn<QStringList>("present");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QString>("logged");
        QTest::addColumn<QString>("logLine");
        const QStringList none;
        const QStringList wvc{QStringLiteral(".wvc")};
        // Takes plain literals so that each case reads as one line. An empty expected name means
        // skipped, and an empty log line means that nothing may be logged.
        auto row = [](const char *tag, int action, const char *name, const QStringList &companions,
                      const QStringList &present, const char *expected, const char *logged,
                      const char *logLine) {
            QTest::newRow(tag) << action << QString::fromLatin1(name) << companions << present
                               << QString::fromLatin1(expected) << QString::fromLatin1(logged)
                               << QString::fromLatin1(logLine);
        };
        const int index = AddIndexToNewFiles;
        row("free name", index, "x.mp3", none, {}, "x.mp3", "", "");
        // The index is added to the last name tried, not to the original one: x is taken, x_1 is
        // taken, so the next try is x_1_2 and not x_2.
        row("index after two", index, "x.mp3", none, {"x.mp3", "x_1.mp3"}, "x_1_2.mp3", "", "");
        row("index after one", index, "x.mp3", none, {"x.mp3"}, "x_1.mp3", "", "");
        row("skip", SkipIt, "x.mp3", none, {"x.mp3"}, "", "x.mp3",
            " already exists, so it is skipped.");
        row("skip nothing there", SkipIt, "x.mp3", none, {}, "x.mp3", "", "");
        row("overwrite", OverwriteIt, "x.mp3", none, {"x.mp3"}, "x.mp3", "x.mp3",
            " already exists, overwriting.");
        // A correction file takes a name as its output does: the pair never
        // lands beside another file's half.
        row("pair after a pair", index, "x.wv", wvc, {"x.wv", "x.wvc"}, "x_1.wv", "", "");
        // No x.wv exists, but x.wvc blocks the name because this job would write that file too.
        // x_1.wv is also taken, so the search ends at x_1_2.wv.
        row("stray correction file takes the name", index, "x.wv", wvc, {"x.wvc", "x_1.wv"},
            "x_1_2.wv", "", "");
        // The same stray file is no obstacle when the job writes no correction file of its own.
        row("stray correction file without one of our own", index, "x.wv", none, {"x.wvc"},
            "x.wv", "", "");
        // The log names the file that is really in the way, the .wvc, and not the output that was
        // asked for.
        row("skip for a stray correction file", SkipIt, "x.wv", wvc, {"x.wvc"}, "", "x.wvc",
            " already exists, so it is skipped.");
        // Two files are replaced but only one line is logged, and it names the output.
        row("overwrite the pair", OverwriteIt, "x.wv", wvc, {"x.wv", "x.wvc"}, "x.wv", "x.wv",
            " already exists, overwriting.");
    }
    void existingOutputs()
    {
        QFETCH(int, action);
        QFETCH(QString, name);
        QFETCH(QStringList, companions);
        QFETCH(QStringList, present);
        QFETCH(QString, expected);
        QFETCH(QString, logged);
        QFETCH(QString, logLine);
        // Each row gets its own folder, so files created for one row cannot take names in the
        // next.
        QTemporaryDir dir;
        for (const QString &file : present)
            touch(dir.filePath(file));
        RecordingLog log;
        const QString path = dir.filePath(name);
        // An empty optional means that the file is to be skipped. Otherwise the result is the full
        // path to write to, with any index placed before the extension.
        const std::optional<QString> result =
            ResolveExistingOutput(path, FileExtension(path), action, &log, companions);
        if (expected.isEmpty())
            QVERIFY(!result.has_value());
        else
            QCOMPARE(result.value_or(QString()), dir.filePath(expected));
        // Compares the complete log, so an extra line fails the test just as a missing one does.
        QCOMPARE(log.main,
                 logLine.isEmpty() ? QStringList() : QStringList{dir.filePath(logged) + logLine});
    }
};

// Runs the tests with a QCoreApplication, so no display is needed. The include after it brings in
// the moc output, which Q_OBJECT requires for a class defined in a source file.
QTEST_GUILESS_MAIN(TestOutputNaming)
#include "tst_outputnaming.moc"
