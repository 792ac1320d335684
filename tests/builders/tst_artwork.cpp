// The picture an output embeds (both priority orders, the real picture tool
// extracting from files the test makes), the picture switch forms, and the
// artwork placed next to an output.

#include "builders/Artwork.h"
#include "builders/OutputNaming.h"
#include "common/CommandLine.h"
#include "fixtures/CompanionMedia.h"
#include "fixtures/HostileFiles.h"
#include "fixtures/Recorders.h"
#include "fixtures/TagArtFixtures.h"
#include "fixtures/TestMedia.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QtTest>

Q_DECLARE_METATYPE(ArtworkForm)
Q_DECLARE_METATYPE(HostileFiles::Kind)

using namespace TagArtFixtures;

namespace
{

const QSize kEmbeddedSize(64, 48);

// A picture of a given size and colour, written by QImage in the format of
// the extension (by ffmpeg for GIF, which Qt does not write).
bool makePicture(const QString &path, const QSize &size = QSize(32, 32),
                 Qt::GlobalColor colour = Qt::blue)
{
    if (path.endsWith(QLatin1String(".gif"), Qt::CaseInsensitive))
        return CompanionMedia::MakePicture(path);
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    return image.save(path);
}

bool writeText(const QString &path, const QByteArray &text)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
}

} // namespace

class TestArtwork : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void albumPictureNames_data();
    void albumPictureNames();
    void priority_data();
    void priority();
    void settingsThatEmbedNothing();
    void embeddedPictureIsResizedOnlyWhenFirst();
    void stalePictureIsNeverPicked();
    void missingPictureToolFallsBackToTheFolder();
    void forms_data();
    void forms();
    void flacGetsAPathWithoutSeparator();
    void extractBesideTheOutput();
    void noPictureNoExtraction();
    void copyExternalArtwork();
    void nothingBesideTheOutputWhenEmbedding();
    void unusableCandidatesAreSkipped_data();
    void unusableCandidatesAreSkipped();

private:
    // A FLAC source in its own folder, with an embedded PNG when asked.
    QString makeSource(const QString &folder, bool embedded);
    // Pictures beside outputs under "Skip it" (an existing picture stays), the
    // rename lists in a work folder of the test's unless the test names one.
    ArtworkPlacer placer(GeneralSettings general, LogWriter *log = nullptr) const;

    QTemporaryDir m_dir;
    QString m_embeddedPicture; // the PNG the sources embed
    ToolTable m_tools;
    int m_folders = 0;
};

void TestArtwork::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_tools = ToolTable::resolve(TestMedia::ProgramDir());
    QVERIFY(m_tools.has(ToolRole::PictureTool));
    m_embeddedPicture = m_dir.filePath(QStringLiteral("embedded.png"));
    QVERIFY(makePicture(m_embeddedPicture, kEmbeddedSize, Qt::red));
}

ArtworkPlacer TestArtwork::placer(GeneralSettings general, LogWriter *log) const
{
    if (general.tempFolder.isEmpty() || general.tempFolder == GeneralSettings().tempFolder) {
        general.tempFolder = m_dir.filePath(QStringLiteral("work"));
        QDir().mkpath(general.tempFolder);
    }
    return ArtworkPlacer(general, m_tools, SkipIt, log);
}

QString TestArtwork::makeSource(const QString &folder, bool embedded)
{
    const QString wav = m_dir.filePath(QStringLiteral("plain.wav"));
    if (!QFile::exists(wav) && !TestMedia::MakeWav(wav, 1.0))
        return {};
    const QString source = folder + QStringLiteral("/-01 \"track\" ü.flac");
    QStringList args = {QStringLiteral("-s"), QStringLiteral("-f")};
    if (embedded)
        args.append(QStringLiteral("--picture=") + m_embeddedPicture);
    args += {wav, QStringLiteral("-o"), source};
    return TestMedia::Run(QStringLiteral("flac"), args).exitCode == 0 ? source : QString();
}

void TestArtwork::albumPictureNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("album");
    for (const char *name :
         {"front.jpg", "Back.png", "disc1.jpg", "CD.jpg", "inlay.png", "case.jpg", "BOX.jpg",
          "tray.png", "Folder.jpg", "my cover.jpeg", "Album Art.png", "abcd.png"})
        QTest::newRow(name) << QString::fromUtf8(name) << true;
    for (const char *name : {"art.jpg", "scan 01.png", "booklet.jpg", "", "c-d.jpg"})
        QTest::newRow(name) << QString::fromUtf8(name) << false;
}

void TestArtwork::albumPictureNames()
{
    QFETCH(QString, name);
    QFETCH(bool, album);
    QCOMPARE(IsAlbumPictureName(name), album);
}

void TestArtwork::priority_data()
{
    QTest::addColumn<int>("priority"); // 0 embedded first, 1 external first
    QTest::addColumn<bool>("embedded");
    QTest::addColumn<QStringList>("files"); // a name ending in "/" is a folder
    QTest::addColumn<QString>("expected");  // a file name, "<embedded>" or empty

    const QString E = QStringLiteral("<embedded>");
    auto files = [](std::initializer_list<const char *> names) {
        QStringList list;
        for (const char *n : names)
            list.append(QString::fromUtf8(n));
        return list;
    };
    QTest::newRow("embedded first: the source's picture") << 0 << true << files({"Cover.jpg"}) << E;
    QTest::newRow("embedded first: Cover.jpg without an embedded picture")
        << 0 << false << files({"art.jpg", "Cover.jpg"}) << QStringLiteral("Cover.jpg");
    QTest::newRow("embedded first: art.jpg is not an album picture")
        << 0 << false << files({"art.jpg"}) << QString();
    QTest::newRow("embedded first: Folder.bmp is not taken")
        << 0 << false << files({"Folder.bmp", "cover.gif"}) << QString();
    QTest::newRow("external first: Folder.bmp is taken")
        << 1 << false << files({"Folder.bmp"}) << QStringLiteral("Folder.bmp");
    QTest::newRow("external first: the folder before the embedded picture")
        << 1 << true << files({"front.gif"}) << QStringLiteral("front.gif");
    QTest::newRow("external first: the embedded picture when the folder has none")
        << 1 << true << files({"art.jpg"}) << E;
    QTest::newRow("external first: nothing anywhere")
        << 1 << false << files({"x.png"}) << QString();
    QTest::newRow("the first album picture by name")
        << 0 << false << files({"b cover.png", "a back.jpeg", "0 art.jpg"})
        << QStringLiteral("a back.jpeg");
    QTest::newRow("extension in capitals")
        << 0 << false << files({"COVER.JPG"}) << QStringLiteral("COVER.JPG");
    QTest::newRow("a folder named like a picture")
        << 0 << false << files({"Cover.jpg/"}) << QString();
    QTest::newRow("hostile name") << 1 << false << files({"-Cover \"x\" ü.png"})
                                  << QStringLiteral("-Cover \"x\" ü.png");
}

void TestArtwork::priority()
{
    QFETCH(int, priority);
    QFETCH(bool, embedded);
    QFETCH(QStringList, files);
    QFETCH(QString, expected);

    const QString folder = m_dir.filePath(QStringLiteral("p%1 \"x\"").arg(++m_folders));
    const QString temp = folder + QStringLiteral("/temp");
    QVERIFY(QDir().mkpath(temp));
    const QString source = makeSource(folder, embedded);
    QVERIFY(!source.isEmpty());
    for (const QString &name : files) {
        if (name.endsWith(QLatin1Char('/')))
            QVERIFY(QDir().mkpath(folder + QLatin1Char('/') + name));
        else
            QVERIFY(makePicture(folder + QLatin1Char('/') + name));
    }

    GeneralSettings general;
    general.tempFolder = temp + QLatin1Char('/');
    EmbedArtwork(general, priority);
    const QString imageType = embedded ? QStringLiteral("png") : NoPictureMarker();
    const QString picked = PickArtworkPath(general, m_tools, source, imageType, 3);

    if (expected == QLatin1String("<embedded>")) {
        QCOMPARE(picked, temp + QStringLiteral("/3.png"));
        QCOMPARE(CompanionMedia::ReadAll(picked), CompanionMedia::ReadAll(m_embeddedPicture));
    } else if (expected.isEmpty()) {
        QCOMPARE(picked, QString());
    } else {
        QCOMPARE(picked, folder + QLatin1Char('/') + expected);
    }
}

void TestArtwork::settingsThatEmbedNothing()
{
    const QString folder = m_dir.filePath(QStringLiteral("gates"));
    QVERIFY(QDir().mkpath(folder));
    const QString source = makeSource(folder, true);
    QVERIFY(makePicture(folder + QStringLiteral("/cover.jpg")));

    GeneralSettings general;
    general.tempFolder = folder;
    EmbedArtwork(general, 1);
    QCOMPARE(PickArtworkPath(general, m_tools, source, QStringLiteral("png"), 0),
             folder + QStringLiteral("/cover.jpg"));

    GeneralSettings off = general;
    off.artwork = false;
    QCOMPARE(PickArtworkPath(off, m_tools, source, QStringLiteral("png"), 0), QString());
    GeneralSettings extract = general;
    extract.artworkMode = 0;
    QCOMPARE(PickArtworkPath(extract, m_tools, source, QStringLiteral("png"), 0), QString());
    QCOMPARE(PickArtworkPath(general, m_tools, folder + QStringLiteral("/gone.flac"),
                             QStringLiteral("png"), 0),
             QString());
}

void TestArtwork::embeddedPictureIsResizedOnlyWhenFirst()
{
    const QString folder = m_dir.filePath(QStringLiteral("resize"));
    QVERIFY(QDir().mkpath(folder));
    const QString source = makeSource(folder, true);
    GeneralSettings general;
    general.tempFolder = folder;
    general.resizeArtwork = true;
    general.artworkWidth = QStringLiteral("40");
    general.artworkHeight = QStringLiteral("20");

    EmbedArtwork(general, 0);
    const QString first = PickArtworkPath(general, m_tools, source, QStringLiteral("png"), 1);
    QCOMPARE(QImage(first).size(), QSize(40, 20));

    EmbedArtwork(general, 1);
    const QString fallback = PickArtworkPath(general, m_tools, source, QStringLiteral("png"), 2);
    QCOMPARE(QImage(fallback).size(), kEmbeddedSize);
}

// The entry says the source has a PNG, but the file no longer holds one: a
// picture of that name left in the temporary folder is not the source's.
void TestArtwork::stalePictureIsNeverPicked()
{
    const QString folder = m_dir.filePath(QStringLiteral("stale"));
    QVERIFY(QDir().mkpath(folder));
    const QString source = makeSource(folder, false);
    QVERIFY(makePicture(folder + QStringLiteral("/stale.png")));
    const QString leftOver = folder + QStringLiteral("/4.png");
    QVERIFY(makePicture(leftOver));

    GeneralSettings general;
    general.tempFolder = folder;
    EmbedArtwork(general, 0);
    // Only a non-album picture in the folder: nothing is embedded.
    QCOMPARE(PickArtworkPath(general, m_tools, source, QStringLiteral("png"), 4), QString());
    QVERIFY(!QFile::exists(leftOver));
}

void TestArtwork::missingPictureToolFallsBackToTheFolder()
{
    const QString folder = m_dir.filePath(QStringLiteral("notool"));
    QVERIFY(QDir().mkpath(folder));
    const QString source = makeSource(folder, true);
    QVERIFY(makePicture(folder + QStringLiteral("/Cover.png")));
    GeneralSettings general;
    general.tempFolder = folder;
    EmbedArtwork(general, 0);
    const ToolTable none = ToolTable::resolve(m_dir.filePath(QStringLiteral("none")), QString());
    QCOMPARE(PickArtworkPath(general, none, source, QStringLiteral("png"), 0),
             folder + QStringLiteral("/Cover.png"));
}

void TestArtwork::forms_data()
{
    QTest::addColumn<ArtworkForm>("form");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("expected");
    const QString p = QStringLiteral("/a \"b\"/c.jpg");
    QTest::newRow("bare") << ArtworkForm::BarePath << p << p;
    QTest::newRow("lame") << ArtworkForm::LameSwitch << p
                          << QStringLiteral(" --ti \"/a \\\"b\\\"/c.jpg\"");
    QTest::newRow("flac") << ArtworkForm::FlacSwitch << p
                          << QStringLiteral(" --picture=\"/a \\\"b\\\"/c.jpg\"");
    QTest::newRow("opus") << ArtworkForm::OpusSwitch << p
                          << QStringLiteral(" --picture \"/a \\\"b\\\"/c.jpg\" ");
    QTest::newRow("no picture") << ArtworkForm::LameSwitch << QString() << QString();
}

void TestArtwork::forms()
{
    QFETCH(ArtworkForm, form);
    QFETCH(QString, path);
    QFETCH(QString, expected);
    QCOMPARE(FormatArtwork(form, path), expected);
}

void TestArtwork::flacGetsAPathWithoutSeparator()
{
    const QString folder = m_dir.filePath(QStringLiteral("pipe|folder"));
    const QString temp = m_dir.filePath(QStringLiteral("pipe temp"));
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(QDir().mkpath(temp));
    const QString picture = folder + QStringLiteral("/cover.jpg");
    QVERIFY(makePicture(picture));

    const qint64 limit = ArtworkLimitBytes(GeneralSettings());
    QCOMPARE(FlacReadablePicture(temp + QStringLiteral("/x.jpg"), temp, 2, limit),
             temp + QStringLiteral("/x.jpg"));
    const QString copy = FlacReadablePicture(picture, temp + QLatin1Char('/'), 2, limit);
    QCOMPARE(copy, temp + QStringLiteral("/2cover.jpg"));
    QCOMPARE(CompanionMedia::ReadAll(copy), CompanionMedia::ReadAll(picture));
    // No folder free of the separator: no picture rather than a failing encode.
    QCOMPARE(FlacReadablePicture(picture, folder, 2, limit), QString());
}

void TestArtwork::extractBesideTheOutput()
{
    const QString folder = m_dir.filePath(QStringLiteral("x src"));
    const QString out = m_dir.filePath(QStringLiteral("x out \"q\".d"));
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(QDir().mkpath(out));
    const QString source = makeSource(folder, true);
    GeneralSettings general;
    general.artwork = true;
    general.artworkMode = 0;
    const QString finalOutput = out + QStringLiteral("/01 - \"song\".v2.mp3");
    placer(general).placeBeside(source, QStringLiteral("png"), out, finalOutput);
    const QString picture = out + QStringLiteral("/01 - \"song\".v2.png");
    QCOMPARE(CompanionMedia::ReadAll(picture), CompanionMedia::ReadAll(m_embeddedPicture));
    QCOMPARE(CompanionMedia::FolderEntries(out),
             QStringList{QStringLiteral("01 - \"song\".v2.png")});
}

void TestArtwork::noPictureNoExtraction()
{
    const QString folder = m_dir.filePath(QStringLiteral("fff src"));
    const QString out = m_dir.filePath(QStringLiteral("fff out"));
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(QDir().mkpath(out));
    const QString source = makeSource(folder, true);
    GeneralSettings general;
    general.artwork = true;
    general.artworkMode = 0;
    // The entry's type decides: "fff" means no picture, whatever the file holds.
    placer(general).placeBeside(source, NoPictureMarker(), out, out + QStringLiteral("/a.mp3"));
    placer(general).placeBeside(source, QString(), out, out + QStringLiteral("/b.mp3"));
    QCOMPARE(CompanionMedia::FolderEntries(out), QStringList());
}

void TestArtwork::copyExternalArtwork()
{
    const QString folder = m_dir.filePath(QStringLiteral("ext src"));
    const QString out = m_dir.filePath(QStringLiteral("ext out"));
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(QDir().mkpath(out));
    const QString source = makeSource(folder, false);
    for (const char *name : {"Cover.jpg", "back.png", "disc.jpeg", "art.jpg", "Folder.bmp"})
        QVERIFY(makePicture(folder + QLatin1Char('/') + QString::fromUtf8(name)));
    QVERIFY(writeText(out + QStringLiteral("/back.png"), "old"));

    GeneralSettings general;
    general.artwork = true;
    general.artworkMode = 0;
    general.copyExternalArtwork = true;
    placer(general).placeBeside(source, NoPictureMarker(), out, out + QStringLiteral("/01.mp3"));
    QCOMPARE(CompanionMedia::FolderEntries(out),
             (QStringList{QStringLiteral("Cover.jpg"), QStringLiteral("back.png"),
                          QStringLiteral("disc.jpeg")}));
    QCOMPARE(CompanionMedia::ReadAll(out + QStringLiteral("/back.png")), QByteArray("old"));
    QCOMPARE(CompanionMedia::ReadAll(out + QStringLiteral("/Cover.jpg")),
             CompanionMedia::ReadAll(folder + QStringLiteral("/Cover.jpg")));

    // Into its own folder: nothing is copied over itself.
    // Into its own folder: nothing is copied over itself; into the other
    // one, each picture once per run.
    ArtworkPlacer again = placer(general);
    QCOMPARE(again.copyExternal(folder, folder), QStringList());
    QCOMPARE(again.copyExternal(folder, out), QStringList());
    QCOMPARE(again.copyExternal(folder, out), QStringList());
}

void TestArtwork::nothingBesideTheOutputWhenEmbedding()
{
    const QString folder = m_dir.filePath(QStringLiteral("emb src"));
    const QString out = m_dir.filePath(QStringLiteral("emb out"));
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(QDir().mkpath(out));
    const QString source = makeSource(folder, true);
    QVERIFY(makePicture(folder + QStringLiteral("/Cover.jpg")));
    GeneralSettings general;
    EmbedArtwork(general);
    general.copyExternalArtwork = true;
    placer(general).placeBeside(source, QStringLiteral("png"), out, out + QStringLiteral("/01.mp3"));
    general.artwork = false;
    general.artworkMode = 0;
    placer(general).placeBeside(source, QStringLiteral("png"), out, out + QStringLiteral("/01.mp3"));
    QCOMPARE(CompanionMedia::FolderEntries(out), QStringList());
}

// A cover.jpg that is a FIFO, a link to a device or larger than the bound is
// passed over everywhere a picture beside a source is taken: picked for
// embedding, copied beside the output, copied for flac. Nothing waits on it or
// reads it, the main log says why once per place, and the next album picture
// (folder.jpg) is taken instead.
void TestArtwork::unusableCandidatesAreSkipped_data()
{
    QTest::addColumn<HostileFiles::Kind>("kind");
    QTest::addColumn<QString>("reason");
    QTest::newRow("FIFO") << HostileFiles::Kind::Fifo << QStringLiteral("is not a regular file");
    QTest::newRow("link to /dev/zero")
        << HostileFiles::Kind::LinkToDevice << QStringLiteral("is not a regular file");
    QTest::newRow("sparse file over the bound")
        << HostileFiles::Kind::Sparse << QStringLiteral("is larger than 50 MB");
}

void TestArtwork::unusableCandidatesAreSkipped()
{
    QFETCH(HostileFiles::Kind, kind);
    QFETCH(QString, reason);

    // The "|" makes flac's route copy the picture too.
    const QString folder = m_dir.filePath(QStringLiteral("hostile|%1").arg(++m_folders));
    const QString temp = m_dir.filePath(QStringLiteral("hostile temp %1").arg(m_folders));
    const QString out = m_dir.filePath(QStringLiteral("hostile out %1").arg(m_folders));
    for (const QString &path : {folder, temp, out})
        QVERIFY(QDir().mkpath(path));
    const QString source = makeSource(folder, false);
    QVERIFY(!source.isEmpty());
    const QString bad = folder + QStringLiteral("/cover.jpg");
    const QString good = folder + QStringLiteral("/folder.jpg");
    QVERIFY(HostileFiles::Make(bad, kind, 50LL * 1024 * 1024 + 1));
    QVERIFY(makePicture(good));
    const HostileFiles::FifoRescue rescue(bad);

    GeneralSettings general;
    general.tempFolder = temp;
    QCOMPARE(general.artworkLimitMb, 50);
    const QString skipped = QStringLiteral("Artwork skipped: ") + bad + QLatin1Char(' ') + reason;
    RecordingLog log;

    for (int priority : {0, 1}) {
        EmbedArtwork(general, priority);
        QCOMPARE(PickArtworkPath(general, m_tools, source, NoPictureMarker(), 1, &log), good);
    }
    QCOMPARE(FlacReadablePicture(bad, temp, 2, ArtworkLimitBytes(general), &log), QString());
    QCOMPARE(CompanionMedia::FolderEntries(temp), QStringList());

    general.artworkMode = 0;
    general.copyExternalArtwork = true;
    placer(general, &log).placeBeside(source, NoPictureMarker(), out, out + QStringLiteral("/01.mp3"));
    QCOMPARE(CompanionMedia::FolderEntries(out), QStringList{QStringLiteral("folder.jpg")});
    QCOMPARE(CompanionMedia::ReadAll(out + QStringLiteral("/folder.jpg")),
             CompanionMedia::ReadAll(good));

    QCOMPARE(log.main, QStringList(4, skipped));
    QVERIFY2(!rescue.rescued(), "a reader waited on the FIFO");
}

QTEST_MAIN(TestArtwork)
#include "tst_artwork.moc"
