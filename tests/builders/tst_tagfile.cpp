// The tag file the builder writes and the tag tool reads: every value comes
// back exactly, plain values are stored in the plain INI form, and line
// breaks travel in a companion key that an old value can never shadow.

#include "builders/TagFile.h"
#include "fixtures/HostileFiles.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// Pushes values through the setters and save(), then opens the same path with a fresh TagFile, so
// a value passes only if it made the trip over disk. toText() and fromText() check the exact
// layout without a file. The slots share no state: those that need a folder make their own
// temporary one, so they can run in any order. Each _data slot supplies the rows that Qt Test
// feeds, one run per row, to the slot of the same name.
class TestTagFile : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void valuesSurviveSaveAndRead_data();
    void valuesSurviveSaveAndRead();
    void plainValuesUseThePlainForm();
    void keysAndSectionsInWritingOrder();
    void readingKeepsKeysNotRewritten();
    void staleCompanionIsIgnored();
    void plainWriterFileReadsAsWritten();
    void onlyABoundedRegularFileIsRead_data();
    void onlyABoundedRegularFileIsRead();
    void familyNames_data();
    void familyNames();
};

void TestTagFile::valuesSurviveSaveAndRead_data()
{
    // The rows aim at what INI readers tend to change: outer blanks, enclosing quotes, backslashes
    // and line ends.
    QTest::addColumn<QString>("value");
    QTest::newRow("plain") << "Song Title";
    QTest::newRow("blanks at both ends") << "  padded  ";
    QTest::newRow("enclosing double quotes") << "\"quoted\"";
    QTest::newRow("enclosing single quotes") << "'quoted'";
    QTest::newRow("one quote") << "say \"hi";
    QTest::newRow("backslashes") << "C:\\Music\\\\x\\";
    QTest::newRow("line feed") << "one\ntwo";
    QTest::newRow("carriage return and line feed") << "one\r\ntwo\r\n";
    QTest::newRow("lone carriage return") << "one\rtwo";
    QTest::newRow("only a line break") << "\n";
    // The backslash and the n are two ordinary characters here. A reader that unescaped the main
    // key would turn them into a line feed.
    QTest::newRow("escape text without a line break") << "a\\nb \\\\ \\r";
    // Holds a written-out backslash-n and a real line feed. Unless the companion escapes the
    // backslash too, both would come back as the same thing.
    QTest::newRow("escape text and a line break") << "a\\nb\nc\\\\";
    QTest::newRow("line break, quotes and blanks") << " \"x\nx\" ";
    // Written raw, the second line would stand in the file as a Title key of its own.
    QTest::newRow("INI syntax") << "[tag]\nTitle=other";
    QTest::newRow("outside ASCII") << "Ärtïst – 日本語 🎵";
    QTest::newRow("tab inside") << "a\tb";
}

void TestTagFile::valuesSurviveSaveAndRead()
{
    QFETCH(QString, value);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("0tag.txt"));
    {
        // The writer goes out of scope before the file is read again, so nothing can be answered
        // from its memory.
        TagFile file(path);
        file.setType(TagFamily::Flac);
        // The same text goes into every field, so even writetag and tool must carry free text
        // unchanged.
        for (TagField field : TagFile::fieldsInWritingOrder())
            file.setValue(field, value);
        QVERIFY(file.save());
    }
    const TagFile read(path);
    QVERIFY(read.exists());
    QCOMPARE(read.typeName(), QStringLiteral("flac"));
    for (TagField field : TagFile::fieldsInWritingOrder())
        QCOMPARE(read.value(field), value);
}

void TestTagFile::plainValuesUseThePlainForm()
{
    TagFile file;
    file.setType(TagFamily::Mp4);
    file.setValue(TagField::Title, QStringLiteral("Plain \\ \"text\""));
    file.setValue(TagField::Comment, QStringLiteral("two\nlines"));
    const QString text = file.toText();
    // The line breaks on both sides pin the whole line: added outer quotes or doubled backslashes
    // would fail the match.
    QVERIFY(text.contains(QStringLiteral("\r\nTitle=Plain \\ \"text\"\r\n")));
    QVERIFY(!text.contains(QStringLiteral("Title.escaped")));
    // A reader that knows nothing of the companion still gets the text, with
    // the break as a blank.
    QVERIFY(text.contains(QStringLiteral("\r\nComment=two lines\r\n")));
    // In the file the break is a backslash and an n, two characters, so the companion still fits
    // on one line.
    QVERIFY(text.contains(QStringLiteral("\r\nComment.escaped=two\\nlines\r\n")));

    // Rewritten without a break, the companion goes.
    file.setValue(TagField::Comment, QStringLiteral("one line"));
    QVERIFY(!file.toText().contains(QStringLiteral("Comment.escaped")));
    QCOMPARE(file.value(TagField::Comment), QStringLiteral("one line"));
}

void TestTagFile::keysAndSectionsInWritingOrder()
{
    TagFile file;
    file.setType(TagFamily::Ogg);
    for (TagField field : TagFile::fieldsInWritingOrder())
        file.setValue(field, QStringLiteral("v"));
    // The order is spelled out here instead of taken from fieldsInWritingOrder(), so a change in
    // that list fails the test. The values are set in the same order, so nothing is shown about
    // setting them in another.
    const QString expected = QStringLiteral(
        "[taginfo]\r\ntype=ogg\r\n\r\n[tag]\r\nTitle=v\r\nArtist=v\r\nAlbum=v\r\nGenre=v\r\n"
        "Date=v\r\nTrackNo=v\r\nTrackTotal=v\r\nwritetag=v\r\ntool=v\r\nDiscNo=v\r\n"
        "DiscTotal=v\r\nComment=v\r\nAlbumArtist=v\r\nComposer=v\r\nNameSort=v\r\n"
        "ArtistSort=v\r\nAlbumArtistSort=v\r\nAlbumSort=v\r\nREPLAYGAIN_ALBUM_GAIN=v\r\n"
        "REPLAYGAIN_ALBUM_PEAK=v\r\nREPLAYGAIN_TRACK_GAIN=v\r\nREPLAYGAIN_TRACK_PEAK=v\r\n"
        "Cover=v\r\n");
    QCOMPARE(file.toText(), expected);
}

void TestTagFile::readingKeepsKeysNotRewritten()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("3tag.txt"));
    {
        TagFile first(path);
        first.setType(TagFamily::Id3v2);
        first.setValue(TagField::Title, QStringLiteral("Old title"));
        first.setValue(TagField::Composer, QStringLiteral("Kept\ncomposer"));
        first.setWriteTag(true);
        QVERIFY(first.save());
    }
    // Opening an existing path loads its keys. Only Title is set afterwards, and save() has to
    // write the others back.
    TagFile second(path);
    second.setValue(TagField::Title, QStringLiteral("New title"));
    QVERIFY(second.save());

    const TagFile read(path);
    QCOMPARE(read.value(TagField::Title), QStringLiteral("New title"));
    // The break survives only if the companion key was carried through the second load and save as
    // well.
    QCOMPARE(read.value(TagField::Composer), QStringLiteral("Kept\ncomposer"));
    QVERIFY(read.writeTag());
    QCOMPARE(read.typeName(), QStringLiteral("id3v2"));
    // A key that was not set stays absent; saving does not add it with an empty value.
    QVERIFY(!read.hasValue(TagField::Album));
}

void TestTagFile::staleCompanionIsIgnored()
{
    // Another writer changed the main key and left the companion behind.
    const TagFile file = TagFile::fromText(
        QStringLiteral("[tag]\r\nComment=new text\r\nComment.escaped=old\\ntext\r\n"));
    // With its break turned into a blank the companion would give "old text". That differs from
    // the main key, so the main key wins.
    QCOMPARE(file.value(TagField::Comment), QStringLiteral("new text"));
}

void TestTagFile::plainWriterFileReadsAsWritten()
{
    // A file in the plain form, as any INI writer makes it (here with a
    // byte-order mark and LF line ends).
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("1tag.txt"));
    QFile out(path);
    QVERIFY(out.open(QIODevice::WriteOnly));
    // The byte-order mark sits right before the first section header, so a reader that kept it
    // would miss [taginfo] and the type. The hex escape ends at the bracket because that is no hex
    // digit; a letter from a to f there would be read as part of it.
    out.write("\xEF\xBB\xBF[taginfo]\ntype=APEv2\n[tag]\nTitle=A \"B\" C\nArtist= spaced \n"
              "writetag=0\ntool=WavPack\nTrackNo=7\nCover=/tmp/0.jpg\n");
    out.close();
    const TagFile file(path);
    // typeName() keeps the spelling found in the file, while the family lookup below ignores case.
    QCOMPARE(file.typeName(), QStringLiteral("APEv2"));
    TagFamily family;
    QVERIFY(TagFamilyFromName(file.typeName(), &family));
    QCOMPARE(family, TagFamily::Apev2);
    QCOMPARE(file.value(TagField::Title), QStringLiteral("A \"B\" C"));
    // Unquoted outer blanks are dropped, as usual in INI files. Quotes inside a value, as in
    // Title, stay.
    QCOMPARE(file.value(TagField::Artist), QStringLiteral("spaced"));
    QVERIFY(!file.writeTag());
    QCOMPARE(file.value(TagField::Tool), QStringLiteral("WavPack"));
    QCOMPARE(file.value(TagField::TrackNo), QStringLiteral("7"));
    QCOMPARE(file.value(TagField::Cover), QStringLiteral("/tmp/0.jpg"));
    QCOMPARE(file.value(TagField::Album), QString());
}

void TestTagFile::onlyABoundedRegularFileIsRead_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("problem"); // after the path
    QTest::newRow("tag file within the bound") << "regular" << QString();
    // A missing file is no problem to report; it reads as a tag file without values.
    QTest::newRow("missing") << "missing" << QString();
    QTest::newRow("FIFO") << "fifo" << " is not a regular file";
    QTest::newRow("link to /dev/zero") << "device" << " is not a regular file";
    QTest::newRow("sparse file over the bound") << "sparse" << " is larger than 1 MB";
}

void TestTagFile::onlyABoundedRegularFileIsRead()
{
    QFETCH(QString, kind);
    QFETCH(QString, problem);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("2tag.txt"));
    // 1024 * 1024 is 1048576 bytes, the bound that the expected message calls 1 MB.
    const qint64 limit = 1024 * 1024;
    // "missing" matches none of the branches, so nothing is created at the path.
    if (kind == QLatin1String("regular")) {
        TagFile written(path);
        written.setType(TagFamily::Ogg);
        written.setValue(TagField::Title, QStringLiteral("Read"));
        QVERIFY(written.save());
    } else if (kind == QLatin1String("fifo")) {
        QVERIFY(HostileFiles::Make(path, HostileFiles::Kind::Fifo));
    } else if (kind == QLatin1String("device")) {
        QVERIFY(HostileFiles::Make(path, HostileFiles::Kind::LinkToDevice));
    } else if (kind == QLatin1String("sparse")) {
        // One byte over the bound, 1048577, so a check that is off by one lets the file through
        // and fails the row.
        QVERIFY(HostileFiles::Make(path, HostileFiles::Kind::Sparse, limit + 1));
    }
    // A plain open of a FIFO for reading blocks until a writer appears, so this must exist before
    // TagFile touches the path. The last check demands that it was not needed.
    const HostileFiles::FifoRescue rescue(path);

    const TagFile file(path, limit);
    QCOMPARE(file.readProblem(), problem.isEmpty() ? QString() : path + problem);
    // A refused file leaves type and values empty, but the object still knows its path.
    QCOMPARE(file.typeName(), kind == QLatin1String("regular") ? QStringLiteral("ogg") : QString());
    QCOMPARE(file.value(TagField::Title),
             kind == QLatin1String("regular") ? QStringLiteral("Read") : QString());
    QCOMPARE(file.path(), path);
    QVERIFY(!rescue.rescued());
}

void TestTagFile::familyNames_data()
{
    QTest::addColumn<QString>("name");
    // An int column, so that -1 can stand for a name without a family.
    QTest::addColumn<int>("family"); // -1: none
    QTest::newRow("mp4") << "mp4" << int(TagFamily::Mp4);
    QTest::newRow("id3v2") << "id3v2" << int(TagFamily::Id3v2);
    QTest::newRow("ogg") << "ogg" << int(TagFamily::Ogg);
    QTest::newRow("wma") << "wma" << int(TagFamily::Wma);
    QTest::newRow("alac") << "alac" << int(TagFamily::Alac);
    QTest::newRow("flac") << "flac" << int(TagFamily::Flac);
    QTest::newRow("apev2") << "apev2" << int(TagFamily::Apev2);
    QTest::newRow("wav") << "wav" << int(TagFamily::Wav);
    QTest::newRow("upper case") << "FLAC" << int(TagFamily::Flac);
    QTest::newRow("unknown") << "mp5" << -1;
    QTest::newRow("empty") << "" << -1;
}

void TestTagFile::familyNames()
{
    QFETCH(QString, name);
    QFETCH(int, family);
    TagFamily parsed = TagFamily::Wav;
    // For unknown names just the return value is checked; what parsed holds then is left open.
    QCOMPARE(TagFamilyFromName(name, &parsed), family >= 0);
    if (family >= 0) {
        QCOMPARE(int(parsed), family);
        // The way back gives lower case: "FLAC" parses to Flac, which is named "flac".
        QCOMPARE(TagFamilyName(parsed), name.toLower());
    }
}

QTEST_GUILESS_MAIN(TestTagFile)
#include "tst_tagfile.moc"
