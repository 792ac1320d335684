// The CD Ripper tab offscreen: a disc image opened like a drive, its rows,
// the tag boxes' editing rules, "Rip" through the rip view into real FLAC
// and MP3 files, Stop with its question, and the checks of "Rip".

#include "cd/CdRipSession.h"
#include "cd/DiscLookup.h"
#include "cd/DiscLookupServer.h"
#include "cd/LocalHttpServer.h"
#include "fixtures/CdImages.h"
#include "fixtures/MainRunFixture.h"
#include "ui/CdRipperPage.h"
#include "ui/UnitMainCd.h"

#include <QDialog>
#include <QLabel>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>

using namespace MainRunFixture;

namespace {

QByteArray decodedPcm(const QString &path)
{
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"),
                 {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-i"), path,
                  QStringLiteral("-f"), QStringLiteral("s16le"), QStringLiteral("-")});
    ffmpeg.waitForFinished(60000);
    return ffmpeg.readAllStandardOutput();
}

} // namespace

class TestCdRipper : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void ripsAnImage_data();
    void ripsAnImage();
    void stopAsksAndKeepsTheStates();
    void ripChecks();
    void badImageSaysWhy();
    void titlesAndCoverFromTheLookup_data();
    void titlesAndCoverFromTheLookup();
    void failedLookupSaysWhy();
    void severalReleasesAskWhichOne();
    void enhancedCdWithHiddenTrackOne_data();
    void enhancedCdWithHiddenTrackOne();

private:
    void openImage(RunWorld &w, const QString &image, bool lookup = false);
    bool waitForIdle(RunWorld &w);
    QTemporaryDir m_dir;
    QVector<CdImages::Track> m_tracks;
    QString m_cue;
};

void TestCdRipper::initTestCase()
{
    m_tracks = CdImages::ThreeTracks(m_dir.path());
    for (const CdImages::Track &t : std::as_const(m_tracks))
        QVERIFY(!t.pcm.isEmpty());
    m_cue = CdImages::WriteCueImage(m_dir.path(), QStringLiteral("disc"), m_tracks);
}

void TestCdRipper::openImage(RunWorld &w, const QString &image, bool lookup)
{
    w.general.accurateRipHost.clear(); // no network
    if (!lookup) {
        w.general.discLookup = GeneralSettingsLists::LookupCddb;
        w.general.cddbServer.clear();
    }
    w.openWindow();
    w.form->functionPages()->setCurrentIndex(CdRipperTab);
    w.form->cd()->chooseImage = [image](QWidget *) { return image; };
    QTest::mouseClick(w.form->cdRipper()->OpenImageBtn, Qt::LeftButton);
}

bool TestCdRipper::waitForIdle(RunWorld &w)
{
    return QTest::qWaitFor(
        [&] { return !w.form->cd()->session().isRipping() && !w.form->run()->isConverting(); },
        120000);
}

void TestCdRipper::ripsAnImage_data()
{
    QTest::addColumn<int>("codec");
    QTest::addColumn<QString>("extension");
    QTest::newRow("FLAC") << int(etFLAC) << ".flac";
    QTest::newRow("MP3") << int(etLAME) << ".mp3";
}

void TestCdRipper::ripsAnImage()
{
    QFETCH(int, codec);
    QFETCH(QString, extension);
    RunWorld w;
    openImage(w, m_cue);
    w.chooseCodec(TEncoderType(codec));
    CdRipperPage *p = w.form->cdRipper();
    QTreeWidget *list = p->TracksList;
    QCOMPARE(list->topLevelItemCount(), 3);
    QCOMPARE(p->DriversList->currentData().toString(), m_cue);
    const QStringList row0 = {list->topLevelItem(0)->text(0), list->topLevelItem(0)->text(1),
                              list->topLevelItem(0)->text(2), list->topLevelItem(0)->text(3),
                              list->topLevelItem(0)->text(4)};
    // An unknown disc: "Track NN" titles and empty fields, never made-up text.
    QCOMPARE(row0, (QStringList{"1", "Track 01", "", "", "00:03:23"}));
    QCOMPARE(list->topLevelItem(2)->text(4), QStringLiteral("00:04:08"));
    QVERIFY(!p->TitleEdit->isEnabled());
    QVERIFY(p->HiddenTrackLabel->isHidden()); // track 1 starts at sector 0

    // The disc's boxes name every track at once.
    QVERIFY(p->DiscArtistEdit->isEnabled());
    QTest::keyClicks(p->DiscAlbumEdit, QStringLiteral("Disc Album"));
    QTest::keyClicks(p->DiscArtistEdit, QStringLiteral("Band"));
    QTest::keyClicks(p->DiscYearEdit, QStringLiteral("2001"));
    QTest::keyClicks(p->DiscGenreEdit, QStringLiteral("Rock"));
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(list->topLevelItem(i)->text(2), QStringLiteral("Disc Album"));
        QCOMPARE(list->topLevelItem(i)->text(3), QStringLiteral("Band"));
    }

    // The album box edits every highlighted row; the title box the focused one.
    list->setCurrentItem(list->topLevelItem(0));
    list->topLevelItem(0)->setSelected(true);
    list->topLevelItem(2)->setSelected(true);
    list->setCurrentItem(list->topLevelItem(0), 0, QItemSelectionModel::NoUpdate);
    w.form->cd()->TracksListClick();
    QVERIFY(p->TitleEdit->isEnabled());
    p->AlbumEdit->selectAll();
    QTest::keyClicks(p->AlbumEdit, QStringLiteral("Album X"));
    p->TitleEdit->selectAll();
    QTest::keyClicks(p->TitleEdit, QStringLiteral("First"));
    QCOMPARE(list->topLevelItem(0)->text(1), QStringLiteral("First"));
    QCOMPARE(list->topLevelItem(0)->text(2), QStringLiteral("Album X"));
    QCOMPARE(list->topLevelItem(1)->text(2), QStringLiteral("Disc Album"));
    QCOMPARE(list->topLevelItem(2)->text(2), QStringLiteral("Album X"));
    QCOMPARE(list->topLevelItem(2)->text(1), QStringLiteral("Track 03"));

    QTest::mouseClick(w.form->bottom()->RipBtn, Qt::LeftButton);
    QVERIFY(w.form->cd()->session().isRipping());
    QVERIFY2(waitForIdle(w), qPrintable(w.report()));
    QVERIFY2(w.prompt.calls.filter(QStringLiteral("message|")).isEmpty(), qPrintable(w.report()));
    const QStringList expected = {
        w.output(QStringLiteral("01 - Band - Album X - First") + extension),
        w.output(QStringLiteral("02 - Band - Disc Album - Track 02") + extension),
        w.output(QStringLiteral("03 - Band - Album X - Track 03") + extension)};
    for (int i = 0; i < 3; ++i) {
        QVERIFY2(QFileInfo::exists(expected.at(i)), qPrintable(w.report()));
        if (extension == QLatin1String(".flac"))
            QVERIFY2(decodedPcm(expected.at(i)) == m_tracks.at(i).pcm, "samples differ");
    }
    QCOMPARE(TestMedia::ProbeTag(expected.at(0), QStringLiteral("title")), QStringLiteral("First"));
    QCOMPARE(TestMedia::ProbeTag(expected.at(2), QStringLiteral("album")), QStringLiteral("Album X"));
    QCOMPARE(TestMedia::ProbeTag(expected.at(1), QStringLiteral("artist")), QStringLiteral("Band"));
    QCOMPARE(TestMedia::ProbeTag(expected.at(1), QStringLiteral("genre")), QStringLiteral("Rock"));
    QVERIFY(TestMedia::ProbeTag(expected.at(1), QStringLiteral("date")).startsWith(QLatin1String("2001")));
    QTreeWidget *progress = w.form->ripProgressView()->CDPRogressList;
    QCOMPARE(progress->topLevelItem(0)->text(0), QStringLiteral("01 - Album X - Band - First"));
    QCOMPARE(progress->topLevelItem(1)->text(1), QStringLiteral("Ripped"));
    QCOMPARE(w.form->windowTitle(), QString(Title));
}

void TestCdRipper::stopAsksAndKeepsTheStates()
{
    RunWorld w;
    openImage(w, m_cue);
    w.chooseCodec(etFLAC);
    CdRipSession &session = w.form->cd()->session();
    bool stopped = false;
    connect(&session, &CdRipSession::ripProgress, this, [&] {
        if (session.queuePosition() == 1 && !stopped) {
            stopped = true;
            w.form->ripProgressView()->StopCDBtn->click();
        }
    });
    w.prompt.answerYes = true;
    QTest::mouseClick(w.form->bottom()->RipBtn, Qt::LeftButton);
    QVERIFY(QTest::qWaitFor([&] { return stopped; }, 60000));
    QVERIFY(w.prompt.calls.contains(QStringLiteral("ask|Stop|Stop ripping to wav?")));
    QVERIFY(!session.isRipping());
    QTest::qWait(300);
    QVERIFY(!w.form->run()->isConverting());
    QCOMPARE(session.tracks().at(0).RipState, quint8(rsRipped));
    QCOMPARE(session.tracks().at(1).RipState, quint8(rsRipping));
    QCOMPARE(session.tracks().at(2).RipState, quint8(rsWaiting));
    QVERIFY(QFileInfo::exists(session.tracks().at(0).WavPath));
    QVERIFY(QDir(w.outputDir()).entryList(QDir::Files).isEmpty());
    QCOMPARE(w.form->windowTitle(), QString(Title));
    QVERIFY(w.form->cdRipper()->TracksList->isVisible());
}

void TestCdRipper::ripChecks()
{
    RunWorld w;
    w.openWindow();
    w.form->functionPages()->setCurrentIndex(CdRipperTab);
    QTest::mouseClick(w.form->bottom()->RipBtn, Qt::LeftButton);
    QCOMPARE(w.prompt.calls,
             QStringList{QStringLiteral(
                 "message|Error|No tracks in the list. Insert the disc and click \"Refresh\".")});
    w.prompt.calls.clear();
    w.form->cd()->chooseImage = [this](QWidget *) { return m_cue; };
    QTest::mouseClick(w.form->cdRipper()->OpenImageBtn, Qt::LeftButton);
    // (A lookup this machine cannot make has said so by now.)
    w.prompt.calls.clear();
    w.form->cdRipper()->S2->trigger(); // untick every row
    QTest::mouseClick(w.form->bottom()->RipBtn, Qt::LeftButton);
    QVERIFY(w.prompt.calls.isEmpty());
    QVERIFY(!w.form->cd()->session().isRipping());
    w.form->cdRipper()->SelectInvert1->trigger();
    QCOMPARE(w.form->cdRipper()->TracksList->topLevelItem(1)->checkState(0), Qt::Checked);
}

void TestCdRipper::badImageSaysWhy()
{
    QTemporaryDir dir;
    QFile cue(dir.filePath(QStringLiteral("lost.cue")));
    QVERIFY(cue.open(QIODevice::WriteOnly));
    cue.write("FILE \"lost.bin\" BINARY\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n");
    cue.close();
    RunWorld w;
    openImage(w, cue.fileName());
    QCOMPARE(w.form->cdRipper()->TracksList->topLevelItemCount(), 0);
    QCOMPARE(w.prompt.calls.size(), 1);
    QVERIFY2(w.prompt.calls.first().startsWith(
                 QStringLiteral("message|Error|Cannot find the disc image's data file")),
             qPrintable(w.prompt.calls.first()));
    QVERIFY(w.form->isEnabled());
}

void TestCdRipper::titlesAndCoverFromTheLookup_data()
{
    QTest::addColumn<bool>("goodCover");
    QTest::newRow("cover embedded") << true;
    QTest::newRow("invalid cover: error box") << false;
}

// A lookup that could not ask its service says so and why; the tracks are
// still listed, without names.
void TestCdRipper::failedLookupSaysWhy()
{
    RunWorld w;
    w.general.discLookup = GeneralSettingsLists::LookupMusicBrainz;
    w.general.musicBrainzHost = LocalHttpServer::closedPortUrl();
    w.general.cdDownloadCover = false;
    openImage(w, m_cue, true);
    QCOMPARE(w.form->cdRipper()->TracksList->topLevelItemCount(), 3);
    const QStringList said = w.prompt.calls.filter(QStringLiteral("message|Disc lookup|"));
    QVERIFY2(said.size() == 1, qPrintable(w.prompt.calls.join(QLatin1Char('\n'))));
    QVERIFY2(said.first().contains(QStringLiteral("could not be looked up")) &&
                 said.first().contains(QStringLiteral("MusicBrainz")),
             qPrintable(said.first()));
}

void TestCdRipper::titlesAndCoverFromTheLookup()
{
    QFETCH(bool, goodCover);
    DiscLookupServer server;
    if (!goodCover)
        server.cover = "<html>not a picture</html>";
    RunWorld w;
    w.general.discLookup = GeneralSettingsLists::LookupMusicBrainz;
    w.general.musicBrainzHost = w.general.coverArtArchiveHost = server.http.url();
    w.general.musicBrainzContact = QStringLiteral("tester@example.org");
    w.general.cdDownloadCover = true;
    openImage(w, m_cue, true);
    w.chooseCodec(etFLAC);
    CdRipperPage *p = w.form->cdRipper();
    QTreeWidget *list = p->TracksList;
    QCOMPARE(list->topLevelItemCount(), 3);
    const QStringList row1 = {list->topLevelItem(1)->text(0), list->topLevelItem(1)->text(1),
                              list->topLevelItem(1)->text(2), list->topLevelItem(1)->text(3)};
    QCOMPARE(row1, (QStringList{"2", "Dos", "Lookup Album", "Lookup Band"}));
    QVERIFY(w.form->isEnabled());
    QVERIFY2(!w.log.main.filter(QStringLiteral("MusicBrainz release: ")).isEmpty(),
             qPrintable(w.log.main.join(QLatin1Char('\n'))));
    const QVector<TTrackInfo> &tracks = w.form->cd()->session().tracks();
    const QStringList errors = w.prompt.calls.filter(QStringLiteral("message|"));
    if (!goodCover) {
        QCOMPARE(errors.size(), 1);
        QVERIFY2(errors.first().contains(QStringLiteral(
                     "Cover art downloader error code: 3\nError message: Downloaded image is "
                     "invalid")),
                 qPrintable(errors.first()));
        for (const TTrackInfo &t : tracks)
            QVERIFY(t.CoverPath.isEmpty());
        return;
    }
    QVERIFY2(errors.isEmpty(), qPrintable(errors.join(QLatin1Char('\n'))));
    // The cover lies in the window's own folder, beside the rip's WAVs.
    for (const TTrackInfo &t : tracks)
        QCOMPARE(t.CoverPath, w.form->workFolder() + QStringLiteral("/RipStage/cdcover.jpg"));
    // The red cover is what the picture shows.
    const QImage shown = p->CoverImg->pixmap().toImage();
    QVERIFY(!shown.isNull());
    QVERIFY(shown.pixelColor(shown.width() / 2, shown.height() / 2).red() > 150);

    QTest::mouseClick(w.form->bottom()->RipBtn, Qt::LeftButton);
    QVERIFY2(waitForIdle(w), qPrintable(w.report()));
    const QStringList names = {QStringLiteral("01 - Lookup Band - Lookup Album - Uno.flac"),
                               QStringLiteral("02 - Lookup Band - Lookup Album - Dos.flac"),
                               QStringLiteral("03 - Lookup Band - Lookup Album - Tres.flac")};
    for (int i = 0; i < names.size(); ++i) {
        const QString file = w.output(names.at(i));
        QVERIFY2(QFileInfo::exists(file), qPrintable(w.report()));
        const QString pictures = DiscLookupServer::pictureBlocks(file);
        QVERIFY2(pictures.contains(QStringLiteral("type: 3")), qPrintable(file + pictures));
    }
    QCOMPARE(TestMedia::ProbeTag(w.output(names.at(2)), QStringLiteral("title")),
             QStringLiteral("Tres"));
    QVERIFY(decodedPcm(w.output(names.at(0))) == m_tracks.at(0).pcm);
}

void TestCdRipper::severalReleasesAskWhichOne()
{
    // Two releases hold the disc: the list of releases comes up over the
    // window (which the disc read keeps disabled), takes input, and the
    // release picked there names the rows.
    DiscLookupServer server;
    server.twoReleases = true;
    RunWorld w;
    w.general.discLookup = GeneralSettingsLists::LookupMusicBrainz;
    w.general.musicBrainzHost = w.general.coverArtArchiveHost = server.http.url();
    w.general.cdDownloadCover = false;
    bool asked = false;
    bool enabled = false;
    // Answers the list as soon as it is up; gives up after a while so a
    // list that never comes cannot leave a dialog hanging.
    QTimer answer;
    int polls = 0;
    answer.setInterval(50);
    QObject::connect(&answer, &QTimer::timeout, [&] {
        QWidget *dialog = QApplication::activeModalWidget();
        if (++polls > 600)
            answer.stop();
        if (!dialog || dialog->objectName() != QLatin1String("ReleaseChoiceForm"))
            return;
        answer.stop();
        asked = true;
        enabled = dialog->isEnabled();
        if (!enabled) { // a disabled list takes no click; close it so the test can fail
            qobject_cast<QDialog *>(dialog)->reject();
            return;
        }
        auto *releases = dialog->findChild<QTreeWidget *>(QStringLiteral("ReleaseList"));
        releases->setCurrentItem(releases->topLevelItem(1));
        QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("OkBtn")),
                          Qt::LeftButton);
    });
    answer.start();
    openImage(w, m_cue, true);
    QVERIFY(asked);
    QVERIFY(enabled);
    QVERIFY(w.form->isEnabled());
    QTreeWidget *list = w.form->cdRipper()->TracksList;
    QCOMPARE(list->topLevelItemCount(), 3);
    QCOMPARE(list->topLevelItem(2)->text(1), QStringLiteral("Drei"));
    QCOMPARE(list->topLevelItem(2)->text(2), QStringLiteral("Other Album"));
    QCOMPARE(w.form->cd()->session().tracks().at(0).AlbumArtist, QStringLiteral("Other Band"));
}

void TestCdRipper::enhancedCdWithHiddenTrackOne_data()
{
    QTest::addColumn<bool>("ripHidden");
    QTest::newRow("hidden audio reported") << false;
    QTest::newRow("hidden audio ripped as track 00") << true;
}

// An image with audio before track 1 and a closing data track: the tab
// says the hidden audio is there (and lists it as track 00 when the setting
// asks), the data track is listed unticked, and "Rip" converts the audio
// tracks and reports no failure.
void TestCdRipper::enhancedCdWithHiddenTrackOne()
{
    QFETCH(bool, ripHidden);
    QVector<CdImages::Track> tracks = m_tracks;
    tracks[0].pregapSectors = 75;
    tracks[2].data = true;
    QTemporaryDir dir;
    const QString cue = CdImages::WriteCueImage(dir.path(), QStringLiteral("extra"), tracks);
    RunWorld w;
    w.general.cdRipHiddenTrack = ripHidden;
    openImage(w, cue);
    w.chooseCodec(etFLAC);
    CdRipperPage *p = w.form->cdRipper();
    QVERIFY(!p->HiddenTrackLabel->isHidden());
    QCOMPARE(p->HiddenTrackLabel->text(),
             QStringLiteral("Hidden track one audio: 00:01:00 (75 sectors) before track 1 ") +
                 (ripHidden ? QStringLiteral("(ripped as track 00)") : QStringLiteral("(not ripped)")));
    QTreeWidget *list = p->TracksList;
    const int extra = ripHidden ? 1 : 0;
    QCOMPARE(list->topLevelItemCount(), 3 + extra);
    if (ripHidden) {
        QCOMPARE(list->topLevelItem(0)->text(0), QStringLiteral("0"));
        QCOMPARE(list->topLevelItem(0)->text(1), QStringLiteral("Track 00"));
        QCOMPARE(list->topLevelItem(0)->text(4), QStringLiteral("00:01:00"));
    }
    QCOMPARE(list->topLevelItem(extra)->text(0), QStringLiteral("1"));
    QCOMPARE(list->topLevelItem(extra)->checkState(0), Qt::Checked);
    QCOMPARE(list->topLevelItem(2 + extra)->checkState(0), Qt::Unchecked);
    QTest::mouseClick(w.form->bottom()->RipBtn, Qt::LeftButton);
    QVERIFY2(waitForIdle(w), qPrintable(w.report()));
    QVERIFY2(w.prompt.calls.filter(QStringLiteral("message|")).isEmpty(), qPrintable(w.report()));
    QTreeWidget *progress = w.form->ripProgressView()->CDPRogressList;
    QCOMPARE(progress->topLevelItem(extra)->text(1), QStringLiteral("Ripped"));
    QCOMPARE(progress->topLevelItem(2 + extra)->text(1), QStringLiteral("Ignored"));
    const QStringList files = QDir(w.outputDir()).entryList(QDir::Files, QDir::Name);
    QCOMPARE(files.size(), 2 + extra);
    if (ripHidden)
        QVERIFY(decodedPcm(QDir(w.outputDir()).filePath(files.at(0))) ==
                m_tracks.at(0).pcm.left(75 * 2352));
    QVERIFY(decodedPcm(QDir(w.outputDir()).filePath(files.at(1 + extra))) ==
            CdImages::RippedTrackPcm(tracks).at(1));
}

QTEST_MAIN(TestCdRipper)
#include "tst_cdripper.moc"
