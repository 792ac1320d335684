// The source list on the main window, driven through its named controls:
// adding through the menus, the progress window and its Abort button, drops,
// the audio-track chooser, sorting by header clicks, moves, remove, clear and
// Open Directory. After every step the rows of the FileList control must be
// the list's rows, each still carrying its own entry.

#include "fixtures/EngineFakes.h"
#include "fixtures/IntakeMedia.h"
#include "fixtures/MainWindowFixture.h"
#include "fixtures/TestMedia.h"
#include "intake/FileListColumns.h"
#include "intake/FileListModel.h"
#include "ui/AddingFilesForm.h"
#include "ui/ConverterPage.h"
#include "ui/FileListBinding.h"
#include "ui/FileListTree.h"
#include "ui/MainMenus.h"
#include "ui/UnitMain.h"
#include "ui/UnitInfo.h"
#include "ui/UnitMainPlayer.h"
#include "extras/UnitPlayer.h"

#include <QAction>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

#include <memory>

using namespace MainWindowFixture;

class TestFileListBinding : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void addFilesThroughTheMenu();
    void windowIsDisabledWhileAdding();
    void abortButtonStopsAdding();
    void audioTrackChooserFollowsRows();
    void headerClicksSortAndRemoveKeepsEntries();
    void moveButtonsKeepSelection();
    void removingManyRowsAtOnce_data();
    void removingManyRowsAtOnce();
    void listOperationsDuringAPreviewAndAHandOver();
    void listChangesWhileTheInformationIsRead();
    void clearAsksAndEmptiesChooser();
    void droppedFilesAndFolders();
    void openDirectoryShowsTheFile();

private:
    QTreeWidget *list() { return m_form->converter()->FileList; }
    void addThroughMenu(const QStringList &files);
    void clickHeader(int column);
    void selectRows(const QList<int> &rows);
    // The control's rows are the list's rows, each with its own entry.
    void verifyInStep();

    QTemporaryDir m_media;
    QString m_mp3, m_flac, m_mkv;
    std::unique_ptr<World> m_world;
    std::unique_ptr<TMainForm> m_form;
    FileListBinding *m_binding = nullptr;
};

void TestFileListBinding::initTestCase()
{
    qputenv("SONICMILL_AUDIO_OUTPUT", "null");
    QVERIFY(m_media.isValid());
    m_mp3 = m_media.filePath(QStringLiteral("b song.mp3"));
    m_flac = m_media.filePath(QStringLiteral("c tune.flac"));
    m_mkv = m_media.filePath(QStringLiteral("a two.mkv"));
    QVERIFY(TestMedia::MakeWithFfmpeg(m_mp3, 2.0, {"-metadata", "title=Zulu"}));
    QVERIFY(TestMedia::MakeWithFfmpeg(m_flac, 1.0, {"-metadata", "TITLE=Alpha"}));
    QVERIFY(IntakeMedia::MakeVideo(m_mkv, 2, 1.5));
}

void TestFileListBinding::init()
{
    m_world = std::make_unique<World>();
    m_form = std::make_unique<TMainForm>(m_world->context());
    m_binding = m_form->fileList();
    m_binding->setToolPaths(QStandardPaths::findExecutable(QStringLiteral("ffprobe")),
                            TestMedia::ProgramDir() + QStringLiteral("/picturepull"));
    m_world->general.tempFolder = m_world->root() + QStringLiteral("/tmp");
}

void TestFileListBinding::cleanup()
{
    m_form.reset();
    m_world.reset();
}

void TestFileListBinding::addThroughMenu(const QStringList &files)
{
    m_binding->chooseFiles = [files](QWidget *, const QString &) { return files; };
    m_form->menus()->AddFiles1->trigger();
}

void TestFileListBinding::clickHeader(int column)
{
    QHeaderView *header = list()->header();
    if (!m_form->isVisible()) {
        m_form->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
    }
    list()->horizontalScrollBar()->setValue(header->sectionPosition(column));
    const QPoint at(header->sectionViewportPosition(column) + 5, header->height() / 2);
    QVERIFY(header->logicalIndexAt(at) == column);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
}

void TestFileListBinding::selectRows(const QList<int> &rows)
{
    list()->clearSelection();
    for (int row : rows)
        list()->topLevelItem(row)->setSelected(true);
    list()->setCurrentItem(list()->topLevelItem(rows.first()), 0, QItemSelectionModel::NoUpdate);
}

void TestFileListBinding::verifyInStep()
{
    const FileListModel &model = m_binding->model();
    QCOMPARE(list()->topLevelItemCount(), model.count());
    for (int row = 0; row < model.count(); ++row) {
        const QTreeWidgetItem *item = list()->topLevelItem(row);
        const FileListItem &entry = model.item(row);
        QCOMPARE(item->text(ColFileName), entry.Caption);
        QCOMPARE(item->text(ColTitle), entry.Entry.Tags.Title);
        QCOMPARE(item->data(ColBitrate, FileListTree::IndexRole).toInt(), row);
        QCOMPARE(QFileInfo(entry.Entry.SourceFile).fileName(), entry.Caption);
    }
    QCOMPARE(m_form->converter()->FileCountLabel->text(),
             QString::number(model.count()) + QStringLiteral(" file(s)"));
}

void TestFileListBinding::addFilesThroughTheMenu()
{
    addThroughMenu({m_mp3, m_mkv, m_flac});
    QCOMPARE(list()->topLevelItemCount(), 3);
    QCOMPARE(list()->topLevelItem(0)->text(ColFileName), QStringLiteral("b song.mp3"));
    QCOMPARE(list()->topLevelItem(0)->text(ColStart), QStringLiteral("00:00:00.000"));
    QCOMPARE(list()->topLevelItem(1)->data(ColFileName, FileListTree::KindRole).toInt(),
             int(EntryKind::Video));
    QCOMPARE(list()->topLevelItem(0)->data(ColFileName, FileListTree::KindRole).toInt(),
             int(EntryKind::AudioOnly));
    verifyInStep();
    QCOMPARE(m_form->lastFolder(), m_media.path());
    QVERIFY(m_world->log.main.constLast().startsWith(QLatin1String("Added 3 files")));
    QVERIFY(m_form->isEnabled());
    QVERIFY(!m_binding->progressForm().isVisible());

    // A cancelled dialog changes nothing.
    addThroughMenu({});
    QCOMPARE(list()->topLevelItemCount(), 3);
}

void TestFileListBinding::windowIsDisabledWhileAdding()
{
    QStringList seen;
    connect(&m_binding->model(), &FileListModel::rowsAppended, this, [&] {
        AddingFilesForm &progress = m_binding->progressForm();
        seen.append(QStringLiteral("%1 %2 %3 %4")
                        .arg(m_form->isEnabled())
                        .arg(progress.isVisible())
                        .arg(progress.windowTitle(), progress.CurrentFileLabel->text()));
    });
    addThroughMenu({m_flac});
    QCOMPARE(seen, QStringList({"0 1 Adding Files c tune.flac"}));
    QVERIFY(m_form->isEnabled());
}

void TestFileListBinding::abortButtonStopsAdding()
{
    connect(&m_binding->model(), &FileListModel::rowsAppended, this,
            [this] { QTest::mouseClick(m_binding->progressForm().AbortBtn, Qt::LeftButton); });
    addThroughMenu({m_mp3, m_flac, m_mkv});
    QCOMPARE(list()->topLevelItemCount(), 1);
    verifyInStep();
    QVERIFY(m_world->log.main.constLast().startsWith(QLatin1String("Added 1 files")));
    QVERIFY(m_form->isEnabled());
}

void TestFileListBinding::audioTrackChooserFollowsRows()
{
    addThroughMenu({m_mkv, m_mp3});
    QComboBox *chooser = m_form->converter()->AudioTrackList;
    selectRows({0});
    QCOMPARE(chooser->count(), 2);
    QCOMPARE(chooser->currentIndex(), 0);
    chooser->setCurrentIndex(1);
    QCOMPARE(m_binding->model().item(0).Entry.TrackId, QStringLiteral("2"));
    QCOMPARE(m_binding->model().item(0).Entry.TrackCodec, QStringLiteral("AAC"));

    selectRows({1});
    QCOMPARE(chooser->count(), 1);
    QCOMPARE(m_binding->model().item(1).Entry.TrackId, QStringLiteral("0"));
    selectRows({0});
    QCOMPARE(chooser->currentIndex(), 1);
    QVERIFY(chooser->currentText().startsWith(QLatin1String("2, AAC, ")));

    // Empty space: nothing selected, nothing to choose from.
    list()->clearSelection();
    QCOMPARE(chooser->count(), 0);
    QCOMPARE(m_binding->model().item(0).Entry.TrackId, QStringLiteral("2"));
}

void TestFileListBinding::headerClicksSortAndRemoveKeepsEntries()
{
    addThroughMenu({m_mp3, m_flac, m_mkv});
    QTreeWidgetItem *header = list()->headerItem();
    clickHeader(ColTitle);
    verifyInStep();
    QCOMPARE(m_binding->model().item(0).Entry.Tags.Title, QString()); // the video has none
    QCOMPARE(list()->topLevelItem(1)->text(ColTitle), QStringLiteral("Alpha"));
    QCOMPARE(header->data(ColTitle, FileListTree::ImageRole).toInt(), 1);
    QCOMPARE(header->data(ColFileName, FileListTree::ImageRole).toInt(), -1);

    clickHeader(ColTitle);
    QCOMPARE(list()->topLevelItem(0)->text(ColTitle), QStringLiteral("Zulu"));
    QCOMPARE(header->data(ColTitle, FileListTree::ImageRole).toInt(), 0);
    QVERIFY(!header->icon(ColTitle).isNull());

    selectRows({1});
    QTest::mouseClick(m_form->converter()->RemoveBtn, Qt::LeftButton);
    verifyInStep();
    QCOMPARE(list()->topLevelItemCount(), 2);
    QCOMPARE(list()->topLevelItem(0)->text(ColTitle), QStringLiteral("Zulu"));
    QCOMPARE(m_binding->model().item(1).Entry.SourceFile, m_mkv);
}

void TestFileListBinding::moveButtonsKeepSelection()
{
    addThroughMenu({m_mp3, m_flac, m_mkv});
    selectRows({0, 1});
    QTest::mouseClick(m_form->converter()->DownBtn, Qt::LeftButton);
    verifyInStep();
    QCOMPARE(list()->topLevelItem(0)->text(ColFileName), QStringLiteral("a two.mkv"));
    QCOMPARE(list()->topLevelItem(1)->text(ColFileName), QStringLiteral("b song.mp3"));
    QCOMPARE(list()->selectedItems().size(), 2);
    QVERIFY(list()->topLevelItem(1)->isSelected() && list()->topLevelItem(2)->isSelected());

    // At the bottom the block stays as it is.
    m_form->menus()->Down1->trigger();
    QCOMPARE(list()->topLevelItem(2)->text(ColFileName), QStringLiteral("c tune.flac"));
    m_form->menus()->Up1->trigger();
    m_form->menus()->Up1->trigger();
    m_form->menus()->Up1->trigger();
    verifyInStep();
    QCOMPARE(list()->topLevelItem(0)->text(ColFileName), QStringLiteral("b song.mp3"));
    QCOMPARE(list()->topLevelItem(1)->text(ColFileName), QStringLiteral("c tune.flac"));
}

// Select All then Delete (and a partial selection) on lists of many rows,
// with a two-stream video row current: each row leaving the control must
// not make the audio-track chooser read an entry that is already gone.
void TestFileListBinding::removingManyRowsAtOnce_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<bool>("everyOther");
    for (int rows : {1, 2, 16, 100}) {
        QTest::addRow("select all, %d rows", rows) << rows << false;
        QTest::addRow("every other row, %d rows", rows) << rows << true;
    }
}

void TestFileListBinding::removingManyRowsAtOnce()
{
    QFETCH(int, rows);
    QFETCH(bool, everyOther);
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
    addThroughMenu({m_mkv, m_mp3});
    QCOMPARE(m_binding->model().count(), 2);
    {
        // Each row its own copy of its texts, so that a row removed is freed.
        const QVector<FileListItem> made = m_binding->model().items();
        QVector<FileListItem> many;
        for (int i = 0; i < rows; ++i) {
            FileListItem item = made.at(i % 2);
            for (QString &text : item.Entry.TrackDescriptions)
                text = QString(text.constData(), text.size());
            many.append(item);
        }
        m_binding->model().clear();
        m_binding->model().append(many);
    }
    verifyInStep();

    // Even rows are the video, odd rows the mp3; the last video row chosen
    // is the current row.
    QComboBox *chooser = m_form->converter()->AudioTrackList;
    QList<int> chosen;
    for (int row = 0; row < rows; ++row) {
        if (!everyOther || row % 2 == 0)
            chosen.append(row);
    }
    if (everyOther) {
        selectRows(chosen);
    } else {
        m_form->menus()->SelectAll1->trigger();
        QCOMPARE(list()->selectedItems().size(), rows);
    }
    const int current = (rows - 1) - (rows - 1) % 2;
    list()->setCurrentItem(list()->topLevelItem(current), 0, QItemSelectionModel::NoUpdate);
    m_binding->FileListClick();
    QCOMPARE(chooser->count(), 2);

    m_form->menus()->Remove1->trigger();
    verifyInStep();
    QCOMPARE(m_binding->model().count(), rows - int(chosen.size()));
    for (const FileListItem &left : m_binding->model().items())
        QCOMPARE(left.Entry.SourceFile, m_mp3); // every video row went
    const int focused = m_binding->focusedRow();
    if (focused < 0)
        QCOMPARE(chooser->count(), 0);
    else
        QCOMPARE(chooser->count(), 1);
}

// Sorting, moving and removing while the preview plays a row keep the played
// row with its entry; a hand-over that arrives while Clear's question is
// open is in the list, in step, whatever the answer; Select All and Delete
// with the played row among them stops the preview.
void TestFileListBinding::listOperationsDuringAPreviewAndAHandOver()
{
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
    if (!m_form->player()->player().initialised())
        QSKIP("no preview player");
    addThroughMenu({m_mkv, m_mp3, m_flac});
    {
        const QVector<FileListItem> made = m_binding->model().items();
        QVector<FileListItem> many;
        for (int i = 0; i < 16; ++i)
            many.append(made.at(i % 3));
        m_binding->model().clear();
        m_binding->model().append(many);
    }
    PlayerController *player = m_form->player();
    const auto playedRow = [&] {
        QList<int> rows;
        for (int row = 0; row < list()->topLevelItemCount(); ++row) {
            if (list()->topLevelItem(row)->data(ColFileName, FileListTree::KindRole).toInt() == 4)
                rows.append(row);
        }
        return rows;
    };
    selectRows({4}); // an mp3
    player->Play1Click();
    QCOMPARE(player->playingIndex(), 4);

    clickHeader(ColTitle);
    verifyInStep();
    QCOMPARE(playedRow(), QList<int>{player->playingIndex()});
    QCOMPARE(m_binding->model().item(player->playingIndex()).Entry.SourceFile, m_mp3);

    selectRows({player->playingIndex()});
    const int before = player->playingIndex();
    m_form->menus()->Up1->trigger();
    QCOMPARE(player->playingIndex(), qMax(before - 1, 0));
    QCOMPARE(playedRow(), QList<int>{player->playingIndex()});
    selectRows({0, 1});
    if (player->playingIndex() > 1) {
        const int played = player->playingIndex();
        m_form->menus()->Remove1->trigger();
        QCOMPARE(player->playingIndex(), played - 2);
        QCOMPARE(m_binding->model().item(player->playingIndex()).Entry.SourceFile, m_mp3);
    }
    verifyInStep();

    const int rows = m_binding->model().count();
    m_world->prompt.whileAsking = [this] { m_form->ReceiveHandedOverPath(m_flac); };
    m_world->prompt.answerYes = false;
    m_form->menus()->Clear1->trigger();
    m_world->prompt.whileAsking = nullptr;
    QCOMPARE(m_binding->model().count(), rows + 1);
    QCOMPARE(m_binding->model().items().constLast().Entry.SourceFile, m_flac);
    verifyInStep();

    m_form->menus()->SelectAll1->trigger();
    m_form->menus()->Remove1->trigger();
    verifyInStep();
    QCOMPARE(m_binding->model().count(), 0);
    QCOMPARE(player->playingIndex(), -1);
    QCOMPARE(m_form->converter()->AudioTrackList->count(), 0);
}

// The information window's probe keeps the event loop running; removing
// every row and a hand-over meanwhile must not leave it reading the entry
// it was opened for from freed memory (AddressSanitizer showed it).
void TestFileListBinding::listChangesWhileTheInformationIsRead()
{
    addThroughMenu({m_mp3, m_flac});
    selectRows({0});
    const QString shown = m_binding->model().item(0).Entry.SourceFile;
    const QString slowProbe = EngineFakes::WriteScript(m_media.path(), QStringLiteral("slowprobe"),
                                                       QStringLiteral("sleep 1\n"));
    auto *info = new TInfoForm(m_world->prompt, &m_world->log, m_form.get());
    m_form->setInfoForm(info);
    info->setProbeToolPath(slowProbe);
    bool changed = false;
    QTimer::singleShot(200, m_form.get(), [&] {
        m_form->menus()->SelectAll1->trigger();
        m_form->menus()->Remove1->trigger();
        for (int i = 0; i < 40; ++i)
            m_form->ReceiveHandedOverPath(m_flac);
        changed = true;
    });
    QTest::mouseClick(m_form->converter()->InfoBtn, Qt::LeftButton);
    QVERIFY(changed);
    QVERIFY(info->isVisible());
    QVERIFY(QFile::exists(shown));
    info->close();
    verifyInStep();
}

void TestFileListBinding::clearAsksAndEmptiesChooser()
{
    addThroughMenu({m_mkv});
    selectRows({0});
    QCOMPARE(m_form->converter()->AudioTrackList->count(), 2);
    m_world->prompt.answerYes = false;
    QTest::mouseClick(m_form->converter()->RemoveAllBtn, Qt::LeftButton);
    QCOMPARE(list()->topLevelItemCount(), 1);
    m_world->prompt.answerYes = true;
    m_form->menus()->Clear1->trigger();
    QCOMPARE(list()->topLevelItemCount(), 0);
    QCOMPARE(m_form->converter()->AudioTrackList->count(), 0);
    QCOMPARE(m_form->converter()->FileCountLabel->text(), QStringLiteral("0 file(s)"));
    QCOMPARE(m_world->prompt.calls.count(QStringLiteral("ask|Remove All|Remove all from list?")),
             2);
}

void TestFileListBinding::droppedFilesAndFolders()
{
    QTemporaryDir folder;
    QVERIFY(QFile::copy(m_flac, folder.filePath(QStringLiteral("inner.flac"))));
    auto *mime = new QMimeData;
    mime->setUrls({QUrl::fromLocalFile(folder.path()), QUrl::fromLocalFile(m_mp3),
                   QUrl::fromLocalFile(m_media.filePath(QStringLiteral("x.txt")))});
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(m_form.get(), &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(m_form.get(), &drop);
    QTRY_COMPARE(list()->topLevelItemCount(), 2);
    QCOMPARE(list()->topLevelItem(0)->text(ColFileName), QStringLiteral("b song.mp3"));
    QCOMPARE(list()->topLevelItem(1)->text(ColFileName), QStringLiteral("inner.flac"));
    QCOMPARE(m_form->lastFolder(), folder.path());
    verifyInStep();
    // What the drop could not add is said once, with the reason.
    QTRY_COMPARE(m_world->prompt.calls,
                 QStringList{"message|Add Files|1 file was not added:\nx.txt: not an audio, video or cue sheet type\n"
                             "See the log for details."});
    delete mime;
}

void TestFileListBinding::openDirectoryShowsTheFile()
{
    addThroughMenu({m_mp3, m_flac});
    selectRows({1});
    m_form->menus()->OpenDirectory1->trigger();
    QCOMPARE(m_world->desktop.calls, QStringList({QStringLiteral("show|") + m_flac}));
}

QTEST_MAIN(TestFileListBinding)
#include "tst_filelistbinding.moc"
