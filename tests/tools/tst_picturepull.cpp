// The picture tool, run as the picture probes run it: on real tagged files
// from other projects and on files made here, whose pictures were embedded by
// the encoders themselves, by ffmpeg, or byte by byte by the test.

#include "builders/TagFile.h"
#include "common/CommandLine.h"
#include "fixtures/CompanionMedia.h"
#include "fixtures/TestMedia.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

using namespace CompanionMedia;

namespace
{

// The argument strings of the two picture probes.
QString typeArguments(const QString &source)
{
    // Two quoted single blanks come first, then the quoted source path. With nothing after the
    // source, the tests expect the tool to print the picture's type and no more.
    return QStringLiteral(" \" \" \" \" ") + QuoteArg(source);
}

// The type probe's string with one more argument, the path to write to without its extension. The
// tool adds the dot and the type itself: the base "7" becomes "7.png" for a PNG.
QString extractArguments(const QString &source, const QString &destinationBase)
{
    return typeArguments(source) + QLatin1Char(' ') + QuoteArg(destinationBase);
}

// Most significant byte first, as ID3v2 sizes and the numbers of a FLAC picture block are stored:
// 258 gives 00 00 01 02.
QByteArray be32(quint32 value)
{
    QByteArray bytes(4, '\0');
    qToBigEndian(value, bytes.data());
    return bytes;
}

// Least significant byte first, as APEv2 stores its numbers: 258 gives 02 01 00 00.
QByteArray le32(quint32 value)
{
    QByteArray bytes(4, '\0');
    qToLittleEndian(value, bytes.data());
    return bytes;
}

// ID3v2 tag size: seven bits per byte, the top bit clear, filled from the last byte backwards. 300
// is 2 * 128 + 44 and gives 00 00 02 2C. Values from 2^28 on lose their upper bits.
QByteArray syncSafe(quint32 value)
{
    QByteArray bytes(4, '\0');
    for (int i = 3; i >= 0; --i, value >>= 7)
        bytes[i] = char(value & 0x7F);
    return bytes;
}

// An ID3v2.2 tag with one PIC frame whose declared format is "JPG".
QByteArray id3v22WithPicture(const QByteArray &picture)
{
    // Text encoding, three-letter format, picture type, an empty description that is just its
    // closing zero, then the image. The zero bytes are built with QByteArray(1, '\0') because a
    // zero in a plain string literal would end the text there.
    const QByteArray body = QByteArray(1, '\0') + "JPG" + char(3) + QByteArray(1, '\0') + picture;
    // ID3v2.2 frame headers have a three-byte size, so mid(1) drops the top byte of the four: a
    // body of 1000 bytes gives 00 03 E8. The body must stay below 16 MiB for that.
    const QByteArray frame = "PIC" + be32(quint32(body.size())).mid(1) + body;
    // The explicit length 3 keeps the two zero bytes after the version. The size that follows
    // counts the frames but not the ten-byte tag header.
    return "ID3" + QByteArray("\x02\x00\x00", 3) + syncSafe(quint32(frame.size())) + frame;
}

// An ID3v2.3 tag with one APIC frame per picture, in the given order.
QByteArray id3v23WithPictures(const QList<QPair<QByteArray, QByteArray>> &mimeAndPicture)
{
    QByteArray frames;
    for (const auto &p : mimeAndPicture) {
        // Unlike the older PIC frame, APIC holds a MIME type of any length, closed by a zero, in
        // place of the three-letter format.
        const QByteArray body = QByteArray(1, '\0') + p.first + QByteArray(1, '\0') + char(3) +
                                QByteArray(1, '\0') + p.second;
        // In version 2.3 the frame size is a plain big-endian number; only the tag size is
        // sync-safe. Two zero flag bytes stand between the size and the body.
        frames += "APIC" + be32(quint32(body.size())) + QByteArray(2, '\0') + body;
    }
    return "ID3" + QByteArray("\x03\x00\x00", 3) + syncSafe(quint32(frames.size())) + frames;
}

// An APEv2 tag (no header) with one binary front-cover item.
QByteArray apeTagWithCover(const QByteArray &picture, const QByteArray &fileName)
{
    // A binary cover item starts with a file name closed by a zero; the image begins right after
    // it. A reader that does not skip the name would write it in front of the picture.
    const QByteArray value = fileName + QByteArray(1, '\0') + picture;
    // An item is its value size, its flags, the key closed by a zero and the value. The flags
    // value 2 marks the value as binary instead of text.
    const QByteArray item =
        le32(quint32(value.size())) + le32(2) + "Cover Art (Front)" + QByteArray(1, '\0') + value;
    // The footer is 8 + 4 * 4 + 8 = 32 bytes long, and the size field counts it together with the
    // item: an item of 100 bytes gives 132. A reader steps back by that size from the end of the
    // tag to find the first item.
    const QByteArray footer = "APETAGEX" + le32(2000) + le32(quint32(item.size() + 32)) + le32(1) +
                              le32(0) + QByteArray(8, '\0');
    return item + footer;
}

// A FLAC picture block as Vorbis comments carry it (base64).
QByteArray metadataBlockPicture(const QByteArray &picture, const QByteArray &mime)
{
    // The picture type, then the MIME type and its length. The five zeros are the description's
    // length, the width, the height, the colour depth and the number of colours. Last come the
    // length of the image and the image itself.
    const QByteArray block = be32(3) + be32(quint32(mime.size())) + mime + be32(0) + be32(0) +
                             be32(0) + be32(0) + be32(0) + be32(quint32(picture.size())) + picture;
    // The block is full of zero bytes, which neither a text comment nor a program argument can
    // carry; makeSource passes this string to oggenc as an argument.
    return block.toBase64();
}

} // namespace

// Qt Test runs initTestCase first, and the other tests rely on the sound, the tagless MP3 and the
// covers it leaves in m_dir. Sources are made by makeSource, or taken from the shared test data,
// and go through checkExtraction, which compares the tool's output with the picture known to be
// inside. The remaining tests cover files without a picture and a destination that cannot be
// written.
class TestPicturepull : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void sharedFilesGiveTheirFirstPicture_data();
    void sharedFilesGiveTheirFirstPicture();
    void containersMadeHere_data();
    void containersMadeHere();
    void nothingWithoutAPicture_data();
    void nothingWithoutAPicture();
    void failedWriteIsReported();

private:
    bool run(const QString &program, const QStringList &args);
    // The text in how selects the writer. The result is false as soon as one step of the chosen
    // recipe fails.
    bool makeSource(const QString &how, const QString &picture, const QString &path);
    // A failed QCOMPARE or QVERIFY returns from this helper and not from the test that called it.
    // Both callers therefore have it as their last statement; code placed after it would still run
    // following a failure.
    void checkExtraction(const QString &source, const QString &extension,
                         const QByteArray &picture);

    // Holds the files shared by the tests and is deleted with its contents when the test object
    // goes.
    QTemporaryDir m_dir;
    QString m_wav;
    QString m_mp3; // without tags
};

void TestPicturepull::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // A tool that was not built stops the whole run here, instead of failing in each row with a
    // less telling message.
    QVERIFY(QFileInfo(TestMedia::ProgramDir() + QStringLiteral("/picturepull")).isExecutable());
    m_wav = m_dir.filePath(QStringLiteral("source.wav"));
    QVERIFY(TestMedia::MakeWav(m_wav, 1.0));
    m_mp3 = m_dir.filePath(QStringLiteral("plain.mp3"));
    // This file must stay free of tags: makeSource puts its own ID3v2 tags in front of it, and
    // nothingWithoutAPicture expects no picture in it.
    QVERIFY(run(QStringLiteral("lame"), {QStringLiteral("--quiet"), m_wav, m_mp3}));
    // The rows name these files, and containersMadeHere takes the expected type from their suffix.
    for (const char *name : {"cover.jpg", "cover.png", "cover.gif", "cover.bmp"})
        QVERIFY(MakePicture(m_dir.filePath(QLatin1String(name))));
}

// Reduces a program run to success or failure; what the program printed is dropped.
bool TestPicturepull::run(const QString &program, const QStringList &args)
{
    return TestMedia::Run(program, args).exitCode == 0;
}

// Runs both probes and checks the printed type and the written picture.
void TestPicturepull::checkExtraction(const QString &source, const QString &extension,
                                      const QByteArray &picture)
{
    // The type probe gets no destination, so the printed line is all there is to check.
    const TestMedia::ToolResult type =
        RunCompanion(QStringLiteral("picturepull"), typeArguments(source));
    QCOMPARE(type.exitCode, 0);
    QCOMPARE(type.output, extension + QLatin1Char('\n'));

    // A new, empty folder for each check, so that its listing shows exactly what this one run
    // wrote.
    QTemporaryDir out;
    const QString base = out.filePath(QStringLiteral("7"));
    const TestMedia::ToolResult extract =
        RunCompanion(QStringLiteral("picturepull"), extractArguments(source, base));
    QCOMPARE(extract.exitCode, 0);
    QCOMPARE(extract.output, extension + QLatin1Char('\n'));
    // Comparing the whole listing also catches a second picture, a leftover temporary file or a
    // doubled extension.
    QCOMPARE(FolderEntries(out.path()), QStringList{QStringLiteral("7.") + extension});
    // Byte for byte: the picture has to be copied out as it was embedded, not decoded and encoded
    // again.
    QVERIFY(ReadAll(base + QLatin1Char('.') + extension) == picture);
}

// The first two files hold more than one picture, so they show that the tool stops at the first.
void TestPicturepull::sharedFilesGiveTheirFirstPicture_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("extension");
    QTest::newRow("MP3 with two APIC frames") << "mediafile-image.mp3"
                                              << "png";
    QTest::newRow("M4A with two covr pictures") << "mediafile-image.m4a"
                                                << "png";
    QTest::newRow("FLAC with a PICTURE block") << "taglib-silence-44-s.flac"
                                               << "png";
    QTest::newRow("MP3 written by iTunes") << "taglib-itunes10.mp3"
                                           << "png";
}

void TestPicturepull::sharedFilesGiveTheirFirstPicture()
{
    QFETCH(QString, file);
    QFETCH(QString, extension);
    const QString data = TestMedia::SharedTestDataDir();
    // The shared data is optional: without it the rows are skipped and do not fail.
    if (data.isEmpty())
        QSKIP("../shared/testdata is not here");
    const QString source = data + QStringLiteral("/tags/") + file;
    // ffmpeg supplies the expected bytes, so the tool is measured against an independent reader.
    const QList<QByteArray> pictures = PicturesByFfmpeg(source);
    // Without this check, first() on an empty list would be undefined behaviour.
    QVERIFY(!pictures.isEmpty());
    checkExtraction(source, extension, pictures.first());
}

// The first column is a recipe for makeSource, the second the suffix of the audio file, the third
// one of the covers from initTestCase.
void TestPicturepull::containersMadeHere_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("extension");
    QTest::addColumn<QString>("picture");

    QTest::newRow("MP3, ID3v2.3 by lame") << "lame"
                                          << "mp3"
                                          << "cover.jpg";
    QTest::newRow("MP3, ID3v2.4 by ffmpeg") << "ffmpeg"
                                            << "mp3"
                                            << "cover.png";
    // The frame says JPG but the bytes are PNG, and png is the expected answer: the type has to
    // come from the image data, not from the tag.
    QTest::newRow("MP3, ID3v2.2 declaring JPG, holding PNG") << "id3v2.2"
                                                             << "mp3"
                                                             << "cover.png";
    // A WebP picture stands before the GIF. The tool has to pass over the one it does not know and
    // go on to the next, so gif is expected.
    QTest::newRow("MP3, first picture of an unknown format") << "unknown first"
                                                             << "mp3"
                                                             << "cover.gif";
    QTest::newRow("M4A covr by ffmpeg") << "ffmpeg"
                                        << "m4a"
                                        << "cover.jpg";
    QTest::newRow("FLAC PICTURE by flac") << "flac"
                                          << "flac"
                                          << "cover.gif";
    QTest::newRow("Ogg Vorbis METADATA_BLOCK_PICTURE") << "oggenc"
                                                       << "ogg"
                                                       << "cover.jpg";
    QTest::newRow("Opus picture by opusenc") << "opusenc"
                                             << "opus"
                                             << "cover.png";
    QTest::newRow("WavPack binary APEv2 item") << "wavpack"
                                               << "wv"
                                               << "cover.bmp";
    QTest::newRow("MusePack APEv2 cover") << "mpcenc"
                                          << "mpc"
                                          << "cover.gif";
    QTest::newRow("TTA APEv2 cover") << "tta"
                                     << "tta"
                                     << "cover.jpg";
    // No independent writer of these here: the tag tool embeds them (its own
    // tests check its pictures with ffmpeg).
    QTest::newRow("WMA WM/Picture") << "labelwright:wma:wmav2"
                                    << "wma"
                                    << "cover.png";
    // The recipe has three parts divided by colons: the tag tool, the type name for the tag file
    // and the ffmpeg codec for the sound.
    QTest::newRow("WAV ID3v2 chunk") << "labelwright:wav:pcm_s16le"
                                     << "wav"
                                     << "cover.jpg";
}

bool TestPicturepull::makeSource(const QString &how, const QString &picture, const QString &path)
{
    const QString q = QStringLiteral("--quiet");
    // Needed by the recipes that build the tag here; the encoders are given the picture's path
    // instead.
    const QByteArray bytes = ReadAll(picture);
    if (how == QLatin1String("lame"))
        return run(QStringLiteral("lame"), {q, QStringLiteral("--ti"), picture, m_wav, path});
    // Both inputs are mapped into one file. The picture stream is copied, not encoded, so its
    // bytes stay comparable, and the attached_pic disposition marks it as a cover and not as a
    // video track.
    if (how == QLatin1String("ffmpeg"))
        return run(QStringLiteral("ffmpeg"),
                   {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-i"), m_wav,
                    QStringLiteral("-i"), picture, QStringLiteral("-map"), QStringLiteral("0"),
                    QStringLiteral("-map"), QStringLiteral("1"), QStringLiteral("-c:v"),
                    QStringLiteral("copy"), QStringLiteral("-disposition:v"),
                    QStringLiteral("attached_pic"), path});
    // An ID3v2 tag belongs at the very start of the file, so it goes before the audio.
    if (how == QLatin1String("id3v2.2"))
        return WriteAll(path, id3v22WithPicture(bytes) + ReadAll(m_mp3));
    if (how == QLatin1String("unknown first")) {
        // Only the opening bytes resemble WebP; the rest is filler, since no decoder has to accept
        // it.
        const QByteArray webp = "RIFF" + le32(12) + "WEBPVP8 " + QByteArray(8, '\x01');
        return WriteAll(path, id3v23WithPictures({{"image/webp", webp}, {"image/gif", bytes}}) +
                                  ReadAll(m_mp3));
    }
    if (how == QLatin1String("flac"))
        return run(QStringLiteral("flac"),
                   {QStringLiteral("-s"), QStringLiteral("--picture=") + picture, m_wav,
                    QStringLiteral("-o"), path});
    // The MIME type is fixed to JPEG, which fits the one row that uses this recipe. A row with
    // another cover would need it changed too.
    if (how == QLatin1String("oggenc"))
        return run(QStringLiteral("oggenc"),
                   {QStringLiteral("-Q"), QStringLiteral("-c"),
                    QStringLiteral("METADATA_BLOCK_PICTURE=") +
                        QString::fromLatin1(metadataBlockPicture(bytes, "image/jpeg")),
                    m_wav, QStringLiteral("-o"), path});
    if (how == QLatin1String("opusenc"))
        return run(QStringLiteral("opusenc"),
                   {q, QStringLiteral("--picture"), picture, m_wav, path});
    // The @ makes wavpack read the item's value from the named file rather than take the text
    // itself.
    if (how == QLatin1String("wavpack"))
        return run(QStringLiteral("wavpack"),
                   {QStringLiteral("-q"), QStringLiteral("--write-binary-tag"),
                    QStringLiteral("Cover Art (Front)=@") + picture, m_wav, QStringLiteral("-o"),
                    path});
    // The encoder has to succeed first: its output is then read back and rewritten with the tag at
    // the end, where APEv2 readers look for it.
    if (how == QLatin1String("mpcenc"))
        return run(QStringLiteral("mpcenc"), {QStringLiteral("--silent"), m_wav, path}) &&
               WriteAll(path, ReadAll(path) + apeTagWithCover(bytes, "cover.gif"));
    if (how == QLatin1String("tta"))
        return TestMedia::MakeWithFfmpeg(path, 1.0) &&
               WriteAll(path, ReadAll(path) + apeTagWithCover(bytes, "cover.jpg"));
    // labelwright:<type>:<ffmpeg codec>
    const QString type = how.section(QLatin1Char(':'), 1, 1);
    // For "labelwright:wma:wmav2" section 1 is "wma" and section 2 is "wmav2". Any recipe not
    // matched above ends up here as well.
    const QString codec = how.section(QLatin1Char(':'), 2, 2);
    if (!TestMedia::MakeWithFfmpeg(path, 1.0, {QStringLiteral("-c:a"), codec}))
        return false;
    // The audio exists without a picture at this point. The tag file lies next to it, and the tag
    // tool is run only once that file has been saved.
    TagFile tagFile(path + QStringLiteral(".tag.txt"));
    tagFile.setTypeName(type);
    tagFile.setValue(TagField::Cover, picture);
    return tagFile.save() && RunCompanion(QStringLiteral("labelwright"),
                                          QStringLiteral("\" \" ") + QuoteArg(tagFile.path()) +
                                              QLatin1Char(' ') + QuoteArg(path))
                                     .exitCode == 0;
}

void TestPicturepull::containersMadeHere()
{
    QFETCH(QString, how);
    QFETCH(QString, extension);
    QFETCH(QString, picture);
    // The row's name, quotes around it, makes a hostile file name.
    const QString name =
        QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char('/'), QLatin1Char('_'));
    // The row "WMA WM/Picture" becomes "WMA WM_Picture" in quotes, then .wma; with its slash it
    // would name a file in a folder that does not exist.
    const QString source =
        m_dir.filePath(QStringLiteral("\"") + name + QStringLiteral("\".") + extension);
    QVERIFY(makeSource(how, m_dir.filePath(picture), source));
    // The expected type is the picture's suffix, not the container's: an MP3 holding cover.png
    // must give png.
    checkExtraction(source, QFileInfo(picture).suffix(), ReadAll(m_dir.filePath(picture)));
}

void TestPicturepull::nothingWithoutAPicture_data()
{
    QTest::addColumn<QString>("source");
    QTest::newRow("MP3 without tags") << "plain.mp3";
    // An image by itself is not a file with an embedded picture, so the tool must not hand it
    // back.
    QTest::newRow("not audio") << "cover.png";
    QTest::newRow("missing file") << "absent.mp3";
}

void TestPicturepull::nothingWithoutAPicture()
{
    QFETCH(QString, source);
    const QString path = m_dir.filePath(source);
    // Finding no picture is not an error, even for a missing file: the exit code is 0 and the
    // empty output alone tells the caller.
    const TestMedia::ToolResult type =
        RunCompanion(QStringLiteral("picturepull"), typeArguments(path));
    QCOMPARE(type.exitCode, 0);
    QCOMPARE(type.output, QString());

    QTemporaryDir out;
    const TestMedia::ToolResult extract = RunCompanion(
        QStringLiteral("picturepull"), extractArguments(path, out.filePath(QStringLiteral("0"))));
    QCOMPARE(extract.exitCode, 0);
    QCOMPARE(extract.output, QString());
    // No empty or partial file may appear when there is nothing to extract.
    QCOMPARE(FolderEntries(out.path()), QStringList());
}

void TestPicturepull::failedWriteIsReported()
{
    const QString source = m_dir.filePath(QStringLiteral("written.mp3"));
    // The source does hold a picture, so the failure below can only come from writing it.
    QVERIFY(
        makeSource(QStringLiteral("lame"), m_dir.filePath(QStringLiteral("cover.jpg")), source));
    const TestMedia::ToolResult extract =
        RunCompanion(QStringLiteral("picturepull"),
                     extractArguments(source, m_dir.filePath(QStringLiteral("no such folder/0"))));
    QVERIFY(extract.exitCode != 0);
    // The tool has to report the missing folder, not create it.
    QVERIFY(!QFileInfo::exists(m_dir.filePath(QStringLiteral("no such folder"))));
}

// Runs the tests with a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestPicturepull)
#include "tst_picturepull.moc"
