#include "extras/UnitPlayer.h"
#include "fixtures/MainRunFixture.h"
#include "ui/FileListTree.h"
#include "ui/UnitMainPlayer.h"

#include <QHeaderView>
#include <QLabel>
#include <QSlider>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

#include <climits>

using namespace MainRunFixture;

// The preview through the window's named controls, with libmpv's null audio
// output: ranges of cue tracks, pause and resume, seeking, what goes to the
// default application, the played row's image and index, and what stops it.
class TestMainPlayer : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init() { m_world = std::make_unique<RunWorld>(); }
    void cleanup() { m_world.reset(); }
    void cueTrackPlaysItsRangeAndStopsAtItsEnd();
    void pauseFreezesTheLabelAndResumeRestoresTheVolume();
    void seekingByTheBarMovesThePosition();
    void filesThatCannotPlayHere();
    void playingAnotherRowRestoresTheFirst();
    void playedRowFollowsMovesSortsAndRemoval();
    void startStopsPlayback();
    void missingAudioOutputIsHarmless();

private:
    RunWorld &w() { return *m_world; }
    void open(double speed = 1.0);
    void play(int row);
    int rowImage(int row) const;
    TPlayer &player() { return w().form->player()->player(); }
    QTimer *timer() { return w().form->player()->playbackTimer(); }
    ConverterPage *page() { return w().form->converter(); }
    QString label() { return page()->PositionLabel->text(); }
    bool waitIdle(int timeoutMs = 60000)
    {
        return QTest::qWaitFor([this] { return !timer()->isActive(); }, timeoutMs);
    }
    // A mono 8 kHz WAV: quick to make, minutes long.
    QString wav(const QString &name, double seconds)
    {
        const QString path = w().media(name);
        if (!QFileInfo::exists(path))
            TestMedia::MakeWav(path, seconds, 8000, 1);
        return path;
    }

    std::unique_ptr<RunWorld> m_world;
};

void TestMainPlayer::initTestCase()
{
    qputenv("SONICMILL_AUDIO_OUTPUT", "null");
}

void TestMainPlayer::open(double speed)
{
    w().openWindow();
    QVERIFY2(player().initialised(), qPrintable(player().ErrorText));
    player().setSpeed(speed);
}

void TestMainPlayer::play(int row)
{
    QTreeWidget *list = page()->FileList;
    list->clearSelection();
    list->setCurrentItem(list->topLevelItem(row));
    list->topLevelItem(row)->setSelected(true);
    QTest::mouseClick(page()->PlayBtn, Qt::LeftButton);
}

int TestMainPlayer::rowImage(int row) const
{
    return m_world->form->converter()->FileList->topLevelItem(row)->data(0, FileListTree::KindRole).toInt();
}

void TestMainPlayer::cueTrackPlaysItsRangeAndStopsAtItsEnd()
{
    open(20);
    wav(QStringLiteral("long.wav"), 600);
    const QString cue = w().media(QStringLiteral("album.cue"));
    QFile sheet(cue);
    QVERIFY(sheet.open(QIODevice::WriteOnly));
    sheet.write("PERFORMER \"Band\"\nTITLE \"Album\"\nFILE \"long.wav\" WAVE\n"
                "  TRACK 01 AUDIO\n    TITLE \"One\"\n    INDEX 01 00:00:00\n"
                "  TRACK 02 AUDIO\n    TITLE \"Two\"\n    INDEX 01 02:00:00\n"
                "  TRACK 03 AUDIO\n    TITLE \"Three\"\n    INDEX 01 05:00:00\n");
    sheet.close();
    w().addFiles({cue});
    QCOMPARE(w().list().count(), 3);
    QCOMPARE(w().list().item(1).Entry.StartMs, qint64(120000));
    QCOMPARE(w().list().item(1).Entry.EndMs, qint64(300000));

    play(1);
    QCOMPARE(label(), QStringLiteral("00:00:00/00:05:00"));
    QCOMPARE(rowImage(1), 4);
    QVERIFY(timer()->isActive());
    QCOMPARE(timer()->interval(), 200);
    QVERIFY2(player().PositionMs() >= 119000, qPrintable(QString::number(player().PositionMs())));

    // Follow the label until the playback ends by itself.
    QStringList labels;
    QVERIFY(QTest::qWaitFor([&] {
        if (labels.isEmpty() || labels.constLast() != label())
            labels.append(label());
        return !timer()->isActive();
    }, 60000));
    QVERIFY2(labels.size() > 2, qPrintable(labels.join(' ')));
    for (const QString &text : labels.mid(1, labels.size() - 2)) {
        QVERIFY2(text.endsWith(QLatin1String("/00:05:00")), qPrintable(text));
        QVERIFY2(text >= QLatin1String("00:02:00") && text < QLatin1String("00:06:00"),
                 qPrintable(text));
    }
    // It stopped at the track's end (give or take a late tick), not at the file's.
    QVERIFY2(player().PositionSeconds >= 300 && player().PositionSeconds < 360,
             qPrintable(QString::number(player().PositionSeconds)));
    QCOMPARE(player().GetStatus(), quint8(TPlayer::Stopped));
    QCOMPARE(label(), QStringLiteral("00:00:00/00:00:00"));
    QCOMPARE(page()->PositionBar->value(), 0);
    QCOMPARE(rowImage(1), int(EntryKind::CueTrack));
    QCOMPARE(w().form->player()->playingIndex(), -1);
}

void TestMainPlayer::pauseFreezesTheLabelAndResumeRestoresTheVolume()
{
    open(4);
    w().addFiles({wav(QStringLiteral("minute.wav"), 60)});
    play(0);
    const QString first = label();
    QVERIFY(QTest::qWaitFor([&] { return label() != first; }, 10000));

    QTest::mouseClick(page()->PauseBtn, Qt::LeftButton);
    QCOMPARE(player().GetStatus(), quint8(TPlayer::Paused));
    QVERIFY(!timer()->isActive());
    const QString frozen = label();
    QTest::qWait(600);
    QCOMPARE(label(), frozen);

    // The volume bar acts while paused, and resuming takes the bar's value.
    page()->VolumeBar->setValue(20);
    QCOMPARE(page()->VolumeLabel->text(), QStringLiteral("20%"));
    QCOMPARE(player().Volume, 20);
    player().SetVolume(90);
    QTest::mouseClick(page()->PauseBtn, Qt::LeftButton);
    QCOMPARE(player().GetStatus(), quint8(TPlayer::Playing));
    QCOMPARE(player().Volume, 20);
    QVERIFY(timer()->isActive());
    QVERIFY(QTest::qWaitFor([&] { return label() != frozen; }, 10000));

    // A press on the volume bar moves it there.
    QSlider *volume = page()->VolumeBar;
    QTest::mousePress(volume, Qt::LeftButton, {}, QPoint(volume->width() * 3 / 4, volume->height() / 2));
    QVERIFY2(qAbs(volume->value() - 75) <= 2, qPrintable(QString::number(volume->value())));
    QCOMPARE(player().Volume, volume->value());
}

void TestMainPlayer::seekingByTheBarMovesThePosition()
{
    open();
    w().addFiles({wav(QStringLiteral("minute.wav"), 60)});
    QSlider *bar = page()->PositionBar;
    QCOMPARE(bar->maximum(), INT_MAX);
    play(0);
    QVERIFY(player().PositionMs() < 5000);
    QTest::mousePress(bar, Qt::LeftButton, {}, QPoint(bar->width() * 3 / 4, bar->height() / 2));
    QVERIFY2(bar->value() > INT_MAX / 10 * 7, qPrintable(QString::number(bar->value())));
    QVERIFY(QTest::qWaitFor([&] { return player().PositionMs() >= 43000; }, 5000));
    QCOMPARE(player().GetStatus(), quint8(TPlayer::Playing));
    QVERIFY(timer()->isActive());
    QVERIFY(QTest::qWaitFor([&] { return label().startsWith(QLatin1String("00:00:4")); }, 5000));

    // Stopped: a press on the bar does nothing.
    QTest::mouseClick(page()->StopPlaybackBtn, Qt::LeftButton);
    QCOMPARE(bar->value(), 0);
    QTest::mousePress(bar, Qt::LeftButton, {}, QPoint(bar->width() / 2, bar->height() / 2));
    QCOMPARE(bar->value(), 0);
    QCOMPARE(player().GetStatus(), quint8(TPlayer::Stopped));
}

void TestMainPlayer::filesThatCannotPlayHere()
{
    open();
    const QString mka = w().media(QStringLiteral("clip.mka"));
    QVERIFY(TestMedia::MakeWithFfmpeg(mka, 2, {QStringLiteral("-c:a"), QStringLiteral("flac")}));
    const QString mp3 = w().media(QStringLiteral("song.mp3"));
    QVERIFY(TestMedia::MakeWithFfmpeg(mp3, 20, {QStringLiteral("-c:a"), QStringLiteral("libmp3lame")}));
    const QString broken = w().media(QStringLiteral("broken.mp3"));
    QVERIFY(QFile::copy(mp3, broken));
    w().addFiles({mka, mp3, broken});
    QCOMPARE(w().list().count(), 3);
    // Damaged after they were added.
    for (const QString &path : {mka, broken}) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(QByteArray(2048, 'z'));
    }

    // Not a preview type, and the library cannot open it: the default application.
    play(0);
    QCOMPARE(w().desktop.calls, QStringList{QStringLiteral("openUrl|") +
                                            QUrl::fromLocalFile(mka).toString()});
    QVERIFY(waitIdle());
    QCOMPARE(rowImage(0), int(EntryKind::AudioOnly));

    // A later ".mp3" still plays here.
    play(1);
    QCOMPARE(player().GetStatus(), quint8(TPlayer::Playing));
    QCOMPARE(rowImage(1), 4);
    QCOMPARE(w().desktop.calls.size(), 1);

    // A damaged ".mp3" plays nowhere, and the log says why.
    play(2);
    QCOMPARE(w().desktop.calls.size(), 1);
    QVERIFY(waitIdle());
    QCOMPARE(rowImage(1), int(EntryKind::AudioOnly));
    QCOMPARE(rowImage(2), int(EntryKind::AudioOnly));
    bool logged = false;
    for (const QString &line : std::as_const(w().log.main))
        logged = logged || (line.startsWith(QLatin1String("Cannot play ")) && line.contains(broken));
    QVERIFY2(logged, qPrintable(w().log.main.join('\n')));
    // The user who pressed Play reads it too.
    QVERIFY2(w().prompt.calls.size() == 1, qPrintable(w().prompt.calls.join('\n')));
    QVERIFY2(w().prompt.calls.at(0).startsWith(QLatin1String("message|Preview|Cannot play ") +
                                               broken),
             qPrintable(w().prompt.calls.at(0)));
}

void TestMainPlayer::playingAnotherRowRestoresTheFirst()
{
    open();
    w().addFiles({wav(QStringLiteral("a.wav"), 30), wav(QStringLiteral("b.wav"), 30)});
    play(0);
    QCOMPARE(rowImage(0), 4);
    // The list menu's "Play" and a double click play the focused row too.
    page()->FileList->setCurrentItem(page()->FileList->topLevelItem(1));
    w().form->menus()->Play1->trigger();
    QCOMPARE(rowImage(0), int(EntryKind::AudioOnly));
    QCOMPARE(rowImage(1), 4);
    QCOMPARE(w().form->player()->playingIndex(), 1);
    QCOMPARE(player().FileName, w().media(QStringLiteral("b.wav")));

    QTreeWidget *list = page()->FileList;
    const QRect first = list->visualItemRect(list->topLevelItem(0));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, first.center());
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, first.center());
    QCOMPARE(w().form->player()->playingIndex(), 0);
    QCOMPARE(rowImage(1), int(EntryKind::AudioOnly));
    QCOMPARE(rowImage(0), 4);

    QTest::mouseClick(page()->StopPlaybackBtn, Qt::LeftButton);
    QCOMPARE(rowImage(0), int(EntryKind::AudioOnly));
    QCOMPARE(label(), QStringLiteral("00:00:00/00:00:00"));
    QVERIFY(!timer()->isActive());
}

void TestMainPlayer::playedRowFollowsMovesSortsAndRemoval()
{
    open();
    w().addFiles({wav(QStringLiteral("a.wav"), 30), wav(QStringLiteral("b.wav"), 30),
                  wav(QStringLiteral("c.wav"), 30)});
    play(2);
    auto index = [this] { return w().form->player()->playingIndex(); };

    QTest::mouseClick(page()->UpBtn, Qt::LeftButton); // c moves above b
    QCOMPARE(index(), 1);
    QCOMPARE(rowImage(1), 4);

    // A sort by file name moves c; the index and the image go with it.
    page()->FileList->header()->sectionClicked(0);
    int c = -1;
    for (int row = 0; row < w().list().count(); ++row) {
        if (w().list().item(row).Caption == QLatin1String("c.wav"))
            c = row;
        else
            QCOMPARE(rowImage(row), int(EntryKind::AudioOnly));
    }
    QVERIFY(c != 1);
    QCOMPARE(index(), c);
    QCOMPARE(rowImage(c), 4);

    // Removing a row above: still playing, one place up.
    play(2);
    page()->FileList->clearSelection();
    page()->FileList->topLevelItem(0)->setSelected(true);
    QTest::mouseClick(page()->RemoveBtn, Qt::LeftButton);
    QCOMPARE(index(), 1);
    QCOMPARE(rowImage(1), 4);
    QCOMPARE(player().GetStatus(), quint8(TPlayer::Playing));

    // Removing the played row stops the playback.
    page()->FileList->clearSelection();
    page()->FileList->topLevelItem(1)->setSelected(true);
    QTest::mouseClick(page()->RemoveBtn, Qt::LeftButton);
    QCOMPARE(w().list().count(), 1);
    QCOMPARE(index(), -1);
    QCOMPARE(player().GetStatus(), quint8(TPlayer::Stopped));
    QVERIFY(!timer()->isActive());
    QCOMPARE(label(), QStringLiteral("00:00:00/00:00:00"));
    QCOMPARE(rowImage(0), int(EntryKind::AudioOnly));
}

void TestMainPlayer::startStopsPlayback()
{
    open();
    w().addFiles({wav(QStringLiteral("minute.wav"), 60)});
    w().chooseCodec(etWAV);
    play(0);
    QCOMPARE(player().GetStatus(), quint8(TPlayer::Playing));
    QVERIFY2(w().startAndWait(), qPrintable(w().report()));
    QVERIFY(QFileInfo::exists(w().output(QStringLiteral("minute.wav"))));
    QCOMPARE(player().GetStatus(), quint8(TPlayer::Stopped));
    QCOMPARE(w().form->player()->playingIndex(), -1);
    QVERIFY(!timer()->isActive());
    QCOMPARE(rowImage(0), int(EntryKind::AudioOnly));
}

void TestMainPlayer::missingAudioOutputIsHarmless()
{
    qputenv("SONICMILL_AUDIO_OUTPUT", "nosuchoutput");
    w().openWindow();
    qputenv("SONICMILL_AUDIO_OUTPUT", "null");
    w().addFiles({wav(QStringLiteral("minute.wav"), 60)});
    play(0);
    QVERIFY(waitIdle(20000));
    QCOMPARE(rowImage(0), int(EntryKind::AudioOnly));
    QCOMPARE(w().desktop.calls, QStringList());
    bool logged = false;
    for (const QString &line : std::as_const(w().log.main))
        logged = logged || line.startsWith(QLatin1String("Preview"));
    QVERIFY2(logged, qPrintable(w().log.main.join('\n')));
    // Said where the user looks, once per Play, with what to do about it.
    QCOMPARE(w().prompt.calls.size(), 1);
    const QString said = w().prompt.calls.at(0);
    QVERIFY2(said.startsWith(QLatin1String("message|Preview|The preview cannot play: no audio "
                                           "output could be opened")),
             qPrintable(said));
    QVERIFY2(said.contains(QLatin1String("Start the sound server")) &&
                 said.contains(QLatin1String("SONICMILL_AUDIO_OUTPUT")),
             qPrintable(said));
    // Every control stays harmless.
    QTest::mouseClick(page()->PauseBtn, Qt::LeftButton);
    QTest::mouseClick(page()->StopPlaybackBtn, Qt::LeftButton);
    QSlider *bar = page()->PositionBar;
    QTest::mousePress(bar, Qt::LeftButton, {}, QPoint(bar->width() / 2, bar->height() / 2));
    QCOMPARE(bar->value(), 0);
    QCOMPARE(label(), QStringLiteral("00:00:00/00:00:00"));
}

QTEST_MAIN(TestMainPlayer)
#include "tst_mainplayer.moc"
