#include "common/IniFile.h"
#include "fixtures/MainRunFixture.h"
#include "intake/FileListColumns.h"
#include "ui/TagFormsController.h"
#include "ui/UnitTagEditorForm.h"
#include "ui/UnitTagForm.h"

#include <QApplication>
#include <QProcess>
#include <QCheckBox>
#include <QLineEdit>
#include <QTreeWidget>

using namespace MainRunFixture;

// The three tag windows through their named controls: what they edit, the
// in-place editing of the per-file editor, what reaches the outputs, and
// what survives a restart.
class TestTagForms : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        m_world = std::make_unique<RunWorld>();
        w().openWindow();
    }
    void cleanup() { m_world.reset(); }
    void customTagWindowEditsItsValues();
    void checkBoxesAndTextsSurviveARestart();
    void customTagsSurviveARestartIntoABatchRun();
    void customTagsReachEveryOutput();
    void inPlaceEditing_data();
    void inPlaceEditing();
    void applyKeepsACueTrackACueTrack();
    void cancelWritesNothingAndNoSelectionOpensNothing();
    void longValuesStayWhole();
    void mergeTagWindowAndItsArtworkBox();

private:
    RunWorld &w() { return *m_world; }
    TagFormsController *tags() { return w().form->tagForms(); }
    void select(int row)
    {
        QTreeWidget *list = w().form->converter()->FileList;
        list->clearSelection();
        list->setCurrentItem(list->topLevelItem(row));
        list->topLevelItem(row)->setSelected(true);
    }
    // Clicks the editor's row with this caption (an empty caption: below the rows).
    void clickRow(TTagEditorForm *editor, const QString &caption)
    {
        QTreeWidget *list = editor->TagList;
        QPoint where(list->viewport()->width() / 2, list->viewport()->height() - 2);
        for (int i = 0; i < list->topLevelItemCount(); ++i) {
            if (list->topLevelItem(i)->text(0) == caption) {
                list->scrollToItem(list->topLevelItem(i));
                where = list->visualItemRect(list->topLevelItem(i)).center();
            }
        }
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, where);
    }
    QString rowValue(TTagEditorForm *editor, const QString &caption)
    {
        const QStringList captions = TTagEditorForm::FieldCaptions();
        return editor->TagList->topLevelItem(captions.indexOf(caption))->text(1);
    }
    QString makeCue(const QString &name)
    {
        const QString audio = w().media(QStringLiteral("disc.wav"));
        TestMedia::MakeWav(audio, 6);
        const QString cue = w().media(name);
        QFile sheet(cue);
        sheet.open(QIODevice::WriteOnly);
        sheet.write("PERFORMER \"Band\"\nTITLE \"Album\"\nFILE \"disc.wav\" WAVE\n"
                    "  TRACK 01 AUDIO\n    TITLE \"One\"\n    INDEX 01 00:00:00\n"
                    "  TRACK 02 AUDIO\n    TITLE \"Two\"\n    INDEX 01 00:03:00\n");
        return cue;
    }
    // The window is up and the main window takes no input.
    void verifyModalAndShown(QWidget *window)
    {
        QVERIFY(window->isVisible());
        QCOMPARE(window->windowModality(), Qt::WindowModal);
        QCOMPARE(QApplication::activeModalWidget(), window);
    }
    std::unique_ptr<RunWorld> m_world;
};

void TestTagForms::customTagWindowEditsItsValues()
{
    w().form->menus()->EditCustomTags1->trigger();
    TTagForm *form = tags()->tagForm();
    verifyModalAndShown(form);
    QCOMPARE(form->windowTitle(), QStringLiteral("Tag Editor"));
    QVERIFY(!form->UseValuesBtn->isChecked());
    // Every box starts empty: nothing typed is written.
    for (QLineEdit *box : {form->ArtistEdit, form->AlbumEdit, form->PerformerEdit, form->GenreEdit,
                           form->DateEdit})
        QCOMPARE(box->text(), QString());
    QVERIFY(!form->ArtistEdit->isEnabled());
    QVERIFY(!form->DateEdit->isEnabled());

    QTest::mouseClick(form->UseValuesBtn, Qt::LeftButton);
    QVERIFY(form->ArtistEdit->isEnabled() && form->DateEdit->isEnabled());
    QVERIFY(tags()->customTags().values.useValues);
    form->DateEdit->clear();
    QTest::keyClicks(form->DateEdit, QStringLiteral("19x9y"));
    QCOMPARE(form->DateEdit->text(), QStringLiteral("199"));
    QTest::keyClicks(form->DateEdit, QStringLiteral("9-02-0x3"));
    QCOMPARE(form->DateEdit->text(), QStringLiteral("1999-02-03"));
    QTest::keyClicks(form->PerformerEdit, QStringLiteral("Solo"));
    QCOMPARE(tags()->customTags().values.date, QStringLiteral("1999-02-03"));
    QCOMPARE(tags()->customTags().values.performer, QStringLiteral("Solo"));
    // A date left half typed keeps its complete part when the window closes.
    form->DateEdit->clear();
    QTest::keyClicks(form->DateEdit, QStringLiteral("2001-1"));

    QTest::keyClick(form, Qt::Key_Escape);
    QVERIFY(!form->isVisible());
    QCOMPARE(QApplication::activeModalWidget(), nullptr);
    QVERIFY(IniFile(w().folders().settingsFile()).readBool("settings", "customtag", false));
    QCOMPARE(form->DateEdit->text(), QStringLiteral("2001"));
    QCOMPARE(IniFile(w().folders().settingsFile()).readString("settings", "customdate"),
             QStringLiteral("2001"));
}

void TestTagForms::checkBoxesAndTextsSurviveARestart()
{
    w().form->menus()->EditCustomTags1->trigger();
    TTagForm *custom = tags()->tagForm();
    custom->UseValuesBtn->setChecked(true);
    custom->ArtistEdit->setText(QStringLiteral("Typed"));
    QTest::mouseClick(custom->CloseBtn, Qt::LeftButton);
    w().form->menus()->E5->trigger();
    TMergeTagForm *merge = tags()->mergeTagForm();
    verifyModalAndShown(merge);
    merge->UseValuesBtn->setChecked(true);
    merge->TitleEdit->setText(QStringLiteral("Typed"));
    QTest::keyClick(merge, Qt::Key_Escape);

    // Reopened in the same session: the values are still there.
    w().form->menus()->EditCustomTags1->trigger();
    QCOMPARE(tags()->tagForm()->ArtistEdit->text(), QStringLiteral("Typed"));
    tags()->tagForm()->close();

    // A new start of the program.
    w().form.reset();
    w().openWindow();
    QVERIFY(tags()->customTags().values.useValues);
    QVERIFY(tags()->mergeTags().useValues);
    w().form->menus()->EditCustomTags1->trigger();
    QVERIFY(tags()->tagForm()->UseValuesBtn->isChecked());
    QCOMPARE(tags()->tagForm()->ArtistEdit->text(), QStringLiteral("Typed"));
    QCOMPARE(tags()->tagForm()->AlbumEdit->text(), QString());
    tags()->tagForm()->close();
    w().form->menus()->E5->trigger();
    QVERIFY(tags()->mergeTagForm()->UseValuesBtn->isChecked());
    QCOMPARE(tags()->mergeTagForm()->TitleEdit->text(), QStringLiteral("Typed"));
    QCOMPARE(tags()->mergeTagForm()->DateEdit->text(), QString());
    QCOMPARE(tags()->mergeTags().title, QStringLiteral("Typed"));
}

// What is typed in the window reaches a batch run after a restart: the
// typed tags replace the source's, an empty box leaves the source's value,
// no date is made up, and the custom folder is named from the same values.
void TestTagForms::customTagsSurviveARestartIntoABatchRun()
{
    const QString source = w().media(QStringLiteral("song.flac"));
    QProcess make;
    make.start(QStringLiteral("ffmpeg"),
               {"-nostdin", "-v", "error", "-f", "lavfi", "-i", "sine=f=440:d=1", "-metadata",
                "title=Song", "-metadata", "artist=Own Artist", "-metadata", "genre=Own Genre",
                "-metadata", "album=Own Album", source});
    QVERIFY(make.waitForFinished(30000) && make.exitCode() == 0);

    w().form->menus()->EditCustomTags1->trigger();
    TTagForm *form = tags()->tagForm();
    QTest::mouseClick(form->UseValuesBtn, Qt::LeftButton);
    QTest::keyClicks(form->ArtistEdit, QStringLiteral("Window Artist"));
    QTest::keyClicks(form->AlbumEdit, QStringLiteral("Window Album"));
    QTest::keyClicks(form->DateEdit, QStringLiteral("2001-02-03"));
    QTest::mouseClick(form->CloseBtn, Qt::LeftButton);

    w().form.reset();
    w().openWindow();
    w().form->menus()->EditCustomTags1->trigger();
    QCOMPARE(tags()->tagForm()->ArtistEdit->text(), QStringLiteral("Window Artist"));
    QCOMPARE(tags()->tagForm()->DateEdit->text(), QStringLiteral("2001-02-03"));
    tags()->tagForm()->close();
    w().form.reset();

    // Outputs go into a folder named from the artist, album, genre and date.
    const QString settings = w().folders().settingsFile();
    GeneralSettings general = LoadGeneralSettings(settings);
    general.folderStructure = true;
    general.folderStructureMode = 2;
    general.customFolderStructure = QStringLiteral("%artist%-%album%-%genre%-%date%");
    QVERIFY(SaveGeneralSettings(settings, general));

    QProcess batch;
    batch.setProcessChannelMode(QProcess::SeparateChannels);
    batch.start(TestMedia::ProgramDir() + QStringLiteral("/sonicmill"),
                {"--batch", "--codec", "lame", "--out", w().outputDir(), source});
    QVERIFY(batch.waitForFinished(120000));
    const QString said = QString::fromUtf8(batch.readAllStandardOutput() + batch.readAllStandardError());
    QVERIFY2(batch.exitCode() == 0, qPrintable(said));
    const QString folder = w().output(QStringLiteral("Window Artist-Window Album-Own Genre-2001-02-03"));
    const QStringList written = QDir(folder).entryList({QStringLiteral("*.mp3")}, QDir::Files);
    QVERIFY2(written.size() == 1, qPrintable(said + QDir(w().outputDir()).entryList().join(' ')));
    const QString out = folder + QLatin1Char('/') + written.first();
    QCOMPARE(TestMedia::ProbeTag(out, QStringLiteral("artist")), QStringLiteral("Window Artist"));
    QCOMPARE(TestMedia::ProbeTag(out, QStringLiteral("album")), QStringLiteral("Window Album"));
    QCOMPARE(TestMedia::ProbeTag(out, QStringLiteral("genre")), QStringLiteral("Own Genre"));
    QCOMPARE(TestMedia::ProbeTag(out, QStringLiteral("title")), QStringLiteral("Song"));
    QCOMPARE(TestMedia::ProbeTag(out, QStringLiteral("date")), QStringLiteral("2001-02-03"));
}

void TestTagForms::customTagsReachEveryOutput()
{
    const QString a = w().media(QStringLiteral("a.wav"));
    const QString b = w().media(QStringLiteral("b.wav"));
    QVERIFY(TestMedia::MakeWav(a, 1));
    QVERIFY(TestMedia::MakeWav(b, 1));
    w().addFiles({a, b});
    w().chooseCodec(etFLAC);
    w().form->menus()->EditCustomTags1->trigger();
    TTagForm *form = tags()->tagForm();
    QTest::mouseClick(form->UseValuesBtn, Qt::LeftButton);
    form->ArtistEdit->setText(QStringLiteral("Custom Artist"));
    form->AlbumEdit->setText(QStringLiteral("Custom Album"));
    form->GenreEdit->setText(QStringLiteral("Jazz"));
    form->DateEdit->setText(QStringLiteral("1999"));
    QTest::mouseClick(form->CloseBtn, Qt::LeftButton);

    QVERIFY2(w().startAndWait(), qPrintable(w().report()));
    for (const QString &name : {QStringLiteral("a.flac"), QStringLiteral("b.flac")}) {
        const QString out = w().output(name);
        QVERIFY2(QFileInfo::exists(out), qPrintable(w().report()));
        QCOMPARE(TestMedia::ProbeTag(out, QStringLiteral("artist")), QStringLiteral("Custom Artist"));
        QCOMPARE(TestMedia::ProbeTag(out, QStringLiteral("album")), QStringLiteral("Custom Album"));
        QCOMPARE(TestMedia::ProbeTag(out, QStringLiteral("genre")), QStringLiteral("Jazz"));
        QCOMPARE(TestMedia::ProbeTag(out, QStringLiteral("date")), QStringLiteral("1999"));
    }
}

void TestTagForms::inPlaceEditing_data()
{
    QTest::addColumn<QString>("row");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("finish"); // enter, escape, otherRow, emptySpace
    QTest::addColumn<QString>("expected");
    QTest::newRow("track refuses letters") << "Track" << "a1b2" << "enter" << "0312";
    QTest::newRow("date refuses letters") << "Date" << "x" << "enter" << "2001";
    QTest::newRow("title takes any text") << "Title" << "x 1!" << "enter" << "Onex 1!";
    QTest::newRow("escape keeps the value") << "Title" << "zzz" << "escape" << "One";
    QTest::newRow("another row keeps the typed value") << "Artist" << "Q" << "otherRow" << "BandQ";
    QTest::newRow("clicking empty space writes") << "Genre" << "Rock" << "emptySpace" << "PopRock";
}

void TestTagForms::inPlaceEditing()
{
    QFETCH(QString, row);
    QFETCH(QString, typed);
    QFETCH(QString, finish);
    QFETCH(QString, expected);
    const QString wav = w().media(QStringLiteral("t.wav"));
    QVERIFY(TestMedia::MakeWav(wav, 1));
    w().addFiles({wav});
    FileListEntry &entry = w().list().values(0);
    entry.Tags.Title = QStringLiteral("One");
    entry.Tags.Artist = QStringLiteral("Band");
    entry.Tags.Genre = QStringLiteral("Pop");
    entry.Tags.Date = QStringLiteral("2001");
    entry.Tags.TrackNumber = QStringLiteral("03");
    select(0);
    w().form->menus()->EditSelectedTags1->trigger();
    TTagEditorForm *editor = tags()->tagEditorForm();
    verifyModalAndShown(editor);
    QCOMPARE(editor->TagList->topLevelItemCount(), 18);

    clickRow(editor, row);
    QVERIFY(editor->TagEditEdit->isVisible());
    QCOMPARE(editor->TagEditEdit->text(), rowValue(editor, row));
    QTest::keyClicks(editor->TagEditEdit, typed);
    if (finish == QLatin1String("enter"))
        QTest::keyClick(editor->TagEditEdit, Qt::Key_Return);
    else if (finish == QLatin1String("escape"))
        QTest::keyClick(editor->TagEditEdit, Qt::Key_Escape);
    else if (finish == QLatin1String("otherRow"))
        clickRow(editor, QStringLiteral("Comment"));
    else
        clickRow(editor, QString());
    QCOMPARE(rowValue(editor, row), expected);
    QCOMPARE(editor->isVisible(), true);
    QCOMPARE(editor->TagEditEdit->isVisible(), finish == QLatin1String("otherRow"));
    // Nothing reaches the entry before Apply.
    QCOMPARE(w().list().item(0).Entry.Tags.Title, QStringLiteral("One"));
    QCOMPARE(w().list().item(0).Entry.Tags.TrackNumber, QStringLiteral("03"));
    editor->close();
}

void TestTagForms::applyKeepsACueTrackACueTrack()
{
    w().addFiles({makeCue(QStringLiteral("album.cue"))});
    QCOMPARE(w().list().count(), 2);
    FileListEntry &entry = w().list().values(1);
    entry.Tags.ImageType = NoPictureMarker();
    entry.Tags.Gains.TrackGain = QStringLiteral("-3.50");
    const FileListEntry before = entry;
    select(1);
    w().form->menus()->EditTags1->trigger(); // the list menu's "Edit tags"
    TTagEditorForm *editor = tags()->tagEditorForm();
    QCOMPARE(editor->entryIndex(), 1);
    QCOMPARE(rowValue(editor, QStringLiteral("Title")), QStringLiteral("Two"));

    clickRow(editor, QStringLiteral("Title"));
    editor->TagEditEdit->setText(QStringLiteral("Re:named"));
    QTest::keyClick(editor->TagEditEdit, Qt::Key_Return);
    QTest::mouseClick(editor->ApplyBtn, Qt::LeftButton);
    QVERIFY(editor->isVisible()); // Apply leaves the editor open
    const FileListEntry &after = w().list().item(1).Entry;
    QCOMPARE(after.Tags.Title, QStringLiteral("Re:named"));
    QCOMPARE(after.Tags.SafeTitle, QStringLiteral("Renamed"));
    QVERIFY(after.isCueTrack());
    QCOMPARE(after.StartMs, before.StartMs);
    QCOMPARE(after.EndMs, before.EndMs);
    QCOMPARE(after.Tags.ImageType, NoPictureMarker());
    QCOMPARE(after.Tags.Gains, before.Tags.Gains);
    QCOMPARE(after.Tags.Album, before.Tags.Album);
    QCOMPARE(w().form->converter()->FileList->topLevelItem(1)->text(ColTitle), QStringLiteral("Re:named"));

    QTest::mouseClick(editor->SaveBtn, Qt::LeftButton);
    QVERIFY(!editor->isVisible());
    QCOMPARE(editor->TagList->topLevelItemCount(), 0);
    QCOMPARE(QApplication::activeModalWidget(), nullptr);

    // The output is still cut to the track, named by the track pattern, and
    // carries the new title.
    w().chooseCodec(etFLAC);
    QVERIFY2(w().startAndWait(), qPrintable(w().report()));
    const QString out = w().output(QStringLiteral("02 - Renamed - Album.flac"));
    QVERIFY2(QFileInfo::exists(out), qPrintable(QDir(w().outputDir()).entryList().join(' ')));
    QCOMPARE(TestMedia::ProbeTag(out, QStringLiteral("title")), QStringLiteral("Re:named"));
    QVERIFY(qAbs(TestMedia::ProbeDuration(out) - 3.0) < 0.1);
    QVERIFY(QFileInfo::exists(w().output(QStringLiteral("01 - One - Album.flac"))));
}

void TestTagForms::cancelWritesNothingAndNoSelectionOpensNothing()
{
    const QString wav = w().media(QStringLiteral("t.wav"));
    QVERIFY(TestMedia::MakeWav(wav, 1));
    w().addFiles({wav});
    w().form->converter()->FileList->clearSelection();
    w().form->menus()->EditSelectedTags1->trigger();
    QVERIFY(!tags()->tagEditorForm()->isVisible());
    QCOMPARE(QApplication::activeModalWidget(), nullptr);
    QVERIFY(w().form->isEnabled());

    select(0);
    w().form->menus()->EditSelectedTags1->trigger();
    TTagEditorForm *editor = tags()->tagEditorForm();
    clickRow(editor, QStringLiteral("Title"));
    editor->TagEditEdit->setText(QStringLiteral("Never"));
    QTest::keyClick(editor->TagEditEdit, Qt::Key_Return);
    QTest::mouseClick(editor->CancelBtn, Qt::LeftButton);
    QVERIFY(!editor->isVisible());
    QCOMPARE(editor->TagList->topLevelItemCount(), 0);
    QVERIFY(w().list().item(0).Entry.Tags.Title != QLatin1String("Never"));
}

void TestTagForms::longValuesStayWhole()
{
    const QString wav = w().media(QStringLiteral("t.wav"));
    QVERIFY(TestMedia::MakeWav(wav, 1));
    w().addFiles({wav});
    select(0);
    w().form->menus()->EditSelectedTags1->trigger();
    TTagEditorForm *editor = tags()->tagEditorForm();
    const QString big = QString(100 * 1024, QLatin1Char('k'));
    clickRow(editor, QStringLiteral("Comment"));
    editor->TagEditEdit->setText(big);
    QTest::keyClick(editor->TagEditEdit, Qt::Key_Return);
    QTest::mouseClick(editor->SaveBtn, Qt::LeftButton);
    QCOMPARE(w().list().item(0).Entry.Tags.Comment.size(), big.size());
}

void TestTagForms::mergeTagWindowAndItsArtworkBox()
{
    w().form->menus()->E5->trigger();
    TMergeTagForm *form = tags()->mergeTagForm();
    verifyModalAndShown(form);
    QCOMPARE(form->windowTitle(), QStringLiteral("Merge Tag Editor"));
    QVERIFY(!form->ArtworkBtn->isEnabled());
    QTest::mouseClick(form->UseValuesBtn, Qt::LeftButton);
    QVERIFY(form->ArtworkBtn->isEnabled() && form->TitleEdit->isEnabled());

    QStringList starts;
    form->chooseArtwork = [&starts](QWidget *, const QString &start) {
        starts.append(start);
        return QStringLiteral("/pictures/cover.png");
    };
    QTest::mouseClick(form->ArtworkBtn, Qt::LeftButton);
    QCOMPARE(form->ArtworkPathEdit->text(), QStringLiteral("/pictures/cover.png"));
    QTest::mouseClick(form->ArtworkBtn, Qt::LeftButton);
    QCOMPARE(starts, (QStringList{QString(), QStringLiteral("/pictures")}));
    form->chooseArtwork = [](QWidget *, const QString &) { return QString(); }; // cancelled
    QTest::mouseClick(form->ArtworkBtn, Qt::LeftButton);
    QCOMPARE(form->ArtworkPathEdit->text(), QStringLiteral("/pictures/cover.png"));

    QTest::keyClicks(form->TitleEdit, QStringLiteral("Whole Album"));
    QTest::keyClicks(form->DateEdit, QStringLiteral("x2001-0x5"));
    const MergeTagValues &values = tags()->mergeTags();
    QVERIFY(values.useValues);
    QCOMPARE(values.title, QStringLiteral("Whole Album"));
    QCOMPARE(values.date, QStringLiteral("2001-05"));
    QCOMPARE(values.artworkPath, QStringLiteral("/pictures/cover.png"));
    QCOMPARE(values.artist, QString());
    QTest::mouseClick(form->CloseBtn, Qt::LeftButton);
    QVERIFY(!form->isVisible());
    QVERIFY(IniFile(w().folders().settingsFile()).readBool("settings", "mergetag", false));
}

QTEST_MAIN(TestTagForms)
#include "tst_tagforms.moc"
