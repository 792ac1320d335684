#include "ui/UnitMainCd.h"
#include "ui/UnitSettings.h"

#include "app/GeneralSettings.h"
#include "app/LogWriter.h"
#include "app/TempFolderGuard.h"
#include "app/ToolTable.h"
#include "app/UserPrompt.h"
#include "builders/RunAssembly.h"
#include "cd/CdDisc.h"
#include "cd/CdJobBuilder.h"
#include "cd/CdRipSession.h"
#include "cd/CdTrackRecords.h"
#include "common/Debug.h"
#include "engine/ProgressListModel.h"
#include "engine/RunScheduler.h"
#include "ui/BottomControls.h"
#include "ui/CdRipperPage.h"
#include "ui/FloatingPanels.h"
#include "ui/MainMenus.h"
#include "ui/UnitMainPlayer.h"
#include "ui/ReleaseChoiceForm.h"
#include "ui/UnitMain.h"
#include "ui/UnitMainRun.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QStyle>
#include <QToolButton>
#include <QTreeWidget>

#include <algorithm>

namespace {

enum Column { NumberColumn = 0, TitleColumn, AlbumColumn, ArtistColumn, DurationColumn };

QString ripCaption(int percent)
{
    return QString::number(percent) + QStringLiteral("% [Rip to WAV] [") + ApplicationTitle() +
           QLatin1Char(']');
}

QIcon stateIcon(QWidget *w, int image)
{
    static const QStyle::StandardPixmap icons[] = {QStyle::SP_MediaPlay, QStyle::SP_MediaPause,
                                                   QStyle::SP_DialogApplyButton,
                                                   QStyle::SP_MessageBoxCritical};
    return w->style()->standardIcon(icons[qBound(0, image, 3)]);
}

bool folderUsable(const QString &folder)
{
    return !folder.trimmed().isEmpty() && (QFileInfo(folder).isDir() || QDir().mkpath(folder));
}

} // namespace

CdRipperController::CdRipperController(TMainForm &form)
    : QObject(&form), m_form(form), m_session(std::make_unique<CdRipSession>(form.context().log))
{
    chooseImage = [](QWidget *parent) {
        return QFileDialog::getOpenFileName(parent, QStringLiteral("Open disc image"), QString(),
                                            QStringLiteral("Disc images (*.cue *.toc)"));
    };
    m_progressTimer.setInterval(500);
    connect(&m_progressTimer, &QTimer::timeout, this, &CdRipperController::CDProgressTimerTimer);
    connect(m_session.get(), &CdRipSession::ripProgress, this, &CdRipperController::onRipProgress);
    connect(m_session.get(), &CdRipSession::ripFinished, this, &CdRipperController::onRipFinished);
    connectSignals();
}

CdRipperController::~CdRipperController()
{
    m_session->StopRip();
}

void CdRipperController::connectSignals()
{
    CdRipperPage *p = m_form.cdRipper();
    RipProgressView *r = m_form.ripProgressView();
    connect(m_form.bottom()->RipBtn, &QPushButton::clicked, this, &CdRipperController::RipBtnClick);
    connect(p->RefreshBtn, &QToolButton::clicked, this, &CdRipperController::RefreshBtnClick);
    connect(p->EjectBtn, &QToolButton::clicked, this, &CdRipperController::EjectBtnClick);
    connect(p->CloseTrayBtn, &QToolButton::clicked, this, &CdRipperController::CloseTrayBtnClick);
    connect(p->CDOptionsBtn, &QToolButton::clicked, this, &CdRipperController::CDOptionsBtnClick);
    connect(p->OpenImageBtn, &QToolButton::clicked, this, &CdRipperController::OpenImageBtnClick);
    connect(p->DriversList, &QComboBox::activated, this, &CdRipperController::DriversListChange);
    connect(p->TracksList, &QTreeWidget::itemClicked, this, &CdRipperController::TracksListClick);
    connect(p->SelectAll2, &QAction::triggered, this, &CdRipperController::SelectAll2Click);
    connect(p->S2, &QAction::triggered, this, &CdRipperController::S2Click);
    connect(p->SelectInvert1, &QAction::triggered, this, &CdRipperController::SelectInvert1Click);
    connect(r->StopCDBtn, &QPushButton::clicked, this, &CdRipperController::StopCDBtnClick);
    for (QLineEdit *edit : {p->TitleEdit, p->AlbumEdit, p->ArtistEdit, p->AlbumArtistEdit,
                            p->DateEdit, p->TrackNoEdit, p->GenreEdit, p->CommentEdit})
        connect(edit, &QLineEdit::textEdited, this, &CdRipperController::TrackTagEditChange);
    for (QLineEdit *edit : {p->DiscAlbumEdit, p->DiscArtistEdit, p->DiscYearEdit, p->DiscGenreEdit})
        connect(edit, &QLineEdit::textEdited, this, &CdRipperController::DiscTagEditChange);
    connect(p->TracksList, &QTreeWidget::customContextMenuRequested, this,
            &CdRipperController::TracksListPopup);
    connect(p->DriversList, &QComboBox::currentIndexChanged, this,
            &CdRipperController::updateTrayButtons);
    updateTrayButtons();
}

void CdRipperController::updateTrayButtons()
{
    // Only a drive has a tray; an image (or no source) has nothing to open.
    const QString source = currentSource();
    const bool drive = !source.isEmpty() && !IsDiscImage(source);
    m_form.cdRipper()->EjectBtn->setEnabled(drive);
    m_form.cdRipper()->CloseTrayBtn->setEnabled(drive);
}

QString CdRipperController::currentSource() const
{
    const QComboBox *list = m_form.cdRipper()->DriversList;
    return list->currentIndex() < 0 ? QString() : list->currentData().toString();
}

void CdRipperController::FillDriveList()
{
    QComboBox *list = m_form.cdRipper()->DriversList;
    list->clear();
    for (const QString &drive : ListCdDrives())
        list->addItem(drive, drive);
    // An empty list says why it is empty.
    list->setPlaceholderText(QStringLiteral("No CD drive found"));
    if (list->count() > 0)
        list->setCurrentIndex(0);
}

void CdRipperController::addDiscImage(const QString &path)
{
    QComboBox *list = m_form.cdRipper()->DriversList;
    int index = list->findData(path);
    if (index < 0) {
        list->addItem(QFileInfo(path).fileName() + QStringLiteral(" (") + path + QLatin1Char(')'),
                      path);
        index = list->count() - 1;
    }
    list->setCurrentIndex(index);
}

void CdRipperController::OpenImageBtnClick()
{
    const QString path = chooseImage ? chooseImage(&m_form) : QString();
    if (path.isEmpty())
        return;
    addDiscImage(path);
    ReadDisc();
}

void CdRipperController::RefreshBtnClick()
{
    // A drive connected since the start is found now.
    if (m_form.cdRipper()->DriversList->count() == 0)
        FillDriveList();
    ReadDisc();
}

void CdRipperController::DriversListChange()
{
    ReadDisc();
}

void CdRipperController::ReadDisc()
{
    CdRipperPage *p = m_form.cdRipper();
    p->TracksList->clear();
    m_session->setTracks({});
    setTagBoxes(-1);
    setDiscBoxes();
    p->HiddenTrackLabel->hide();
    FloatingPanel *wait = m_form.floatingPanels()->WaitPanel;
    m_form.setEnabled(false);
    wait->showCentred();
    const auto guard = qScopeGuard([&] {
        wait->hide();
        m_form.setEnabled(true);
    });
    const QString source = currentSource();
    UserPrompt *prompt = m_form.context().prompt;
    if (source.isEmpty()) {
        if (prompt)
            prompt->message(QStringLiteral("Error"), QStringLiteral("Couldn't find any drivers."),
                            UserPrompt::Icon::Error);
        return;
    }
    const CdTocResult toc = ReadCdTocBounded(source, tocTimeoutMs);
    if (!toc.ok) {
        // A drive without a readable disc leaves the list empty; an image
        // that cannot be read says why.
        if (IsDiscImage(source) && prompt)
            prompt->message(QStringLiteral("Error"), toc.error, UserPrompt::Icon::Error);
        return;
    }
    const GeneralSettings general =
        m_form.context().general ? *m_form.context().general : GeneralSettings();
    m_session->setDisc(toc.toc);
    // Audio before track 1 is not ripped; the tab and the log say so.
    const HiddenTrackOne hidden = FindHiddenTrackOneBounded(source, toc.toc, tocTimeoutMs);
    const bool ripHidden = hidden.found() && general.cdRipHiddenTrack;
    if (hidden.found()) {
        p->HiddenTrackLabel->setText(hidden.text() + (ripHidden ? QStringLiteral(" (ripped as track 00)")
                                                                : QStringLiteral(" (not ripped)")));
        p->HiddenTrackLabel->show();
        if (m_form.context().log)
            m_form.context().log->writeLog(LogChannel::Main, hidden.text());
    }
    // Several releases holding the disc: the person picks one in a list.
    DialogReleaseChooser chooser(&m_form);
    const DiscTrackRecords records = BuildDiscTrackRecords(
        toc.toc, general, m_form.workFolder(), m_form.context().log, &chooser);
    QVector<TTrackInfo> tracks = records.tracks;
    if (ripHidden)
        PrependHiddenTrack(tracks, hidden.sectors, m_form.workFolder());
    m_session->setTracks(tracks);
    const QVector<bool> ticks = DefaultTicks(m_session->tracks());
    for (int i = 0; i < m_session->tracks().size(); ++i) {
        const TTrackInfo &t = m_session->tracks().at(i);
        auto *item = new QTreeWidgetItem(p->TracksList);
        item->setText(NumberColumn, QString::number(t.TrackNumber));
        item->setText(TitleColumn, t.Title);
        item->setText(AlbumColumn, t.Album);
        item->setText(ArtistColumn, t.Artist);
        item->setText(DurationColumn, TrackDurationText(RecordLength(toc.toc, t)));
        // A data track is listed but not ticked: ripping it can only fail.
        item->setCheckState(NumberColumn, ticks.at(i) ? Qt::Checked : Qt::Unchecked);
    }
    setDiscBoxes();
    const QString placeholder = m_form.context().folders.programDir + QStringLiteral("/cd.png");
    QPixmap cover;
    if (!records.coverPath.isEmpty())
        cover.load(records.coverPath);
    if (cover.isNull())
        cover.load(placeholder);
    if (!cover.isNull())
        p->CoverImg->setPixmap(
            cover.scaled(p->CoverImg->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    else
        p->CoverImg->clear();
    if (!records.lookupFailure.isEmpty() && prompt)
        prompt->message(QStringLiteral("Disc lookup"),
                        QStringLiteral("The disc could not be looked up; its tracks are listed "
                                       "without names.\n\n") +
                            records.lookupFailure,
                        UserPrompt::Icon::Warning);
    if (records.coverFailed && prompt)
        prompt->message(QStringLiteral("Error"), records.coverErrorMessage,
                        UserPrompt::Icon::Error);
}

void CdRipperController::EjectBtnClick()
{
    const QString source = currentSource();
    if (!source.isEmpty() && !m_session->isRipping())
        EjectCdTray(source);
}

void CdRipperController::CloseTrayBtnClick()
{
    const QString source = currentSource();
    if (!source.isEmpty() && !m_session->isRipping())
        CloseCdTray(source);
}

void CdRipperController::CDOptionsBtnClick()
{
    m_form.OpenSettingsWindow(TSettingsForm::CdRipperPage);
}

void CdRipperController::setTagBoxes(int row)
{
    CdRipperPage *p = m_form.cdRipper();
    const bool valid = row >= 0 && row < m_session->tracks().size();
    const TTrackInfo t = valid ? m_session->tracks().at(row) : TTrackInfo();
    const QList<QPair<QLineEdit *, QString>> boxes = {
        {p->TitleEdit, t.Title},       {p->AlbumEdit, t.Album}, {p->ArtistEdit, t.Artist},
        {p->AlbumArtistEdit, t.AlbumArtist}, {p->DateEdit, t.Date}, {p->TrackNoEdit, t.TrackNo},
        {p->GenreEdit, t.Genre},       {p->CommentEdit, t.Comment}};
    for (const auto &[box, text] : boxes) {
        box->setText(valid ? text : QString());
        box->setEnabled(valid);
    }
}

void CdRipperController::setDiscBoxes()
{
    CdRipperPage *p = m_form.cdRipper();
    const bool any = !m_session->tracks().isEmpty();
    const TTrackInfo t = any ? m_session->tracks().first() : TTrackInfo();
    const QList<QPair<QLineEdit *, QString>> boxes = {{p->DiscAlbumEdit, t.Album},
                                                      {p->DiscArtistEdit, t.AlbumArtist},
                                                      {p->DiscYearEdit, t.Date},
                                                      {p->DiscGenreEdit, t.Genre}};
    for (const auto &[box, text] : boxes) {
        box->setText(text);
        box->setEnabled(any);
    }
}

void CdRipperController::DiscTagEditChange()
{
    CdRipperPage *p = m_form.cdRipper();
    auto *box = qobject_cast<QLineEdit *>(sender());
    const QList<QPair<QLineEdit *, DiscTagField>> boxes = {{p->DiscAlbumEdit, DiscTagField::Album},
                                                           {p->DiscArtistEdit, DiscTagField::Artist},
                                                           {p->DiscYearEdit, DiscTagField::Date},
                                                           {p->DiscGenreEdit, DiscTagField::Genre}};
    auto found = std::find_if(boxes.begin(), boxes.end(),
                              [box](const auto &pair) { return pair.first == box; });
    if (!box || found == boxes.end())
        return;
    QVector<TTrackInfo> &tracks = m_session->tracks();
    ApplyDiscTagEdit(tracks, found->second, box->text());
    QTreeWidget *list = p->TracksList;
    for (int row = 0; row < tracks.size() && row < list->topLevelItemCount(); ++row) {
        list->topLevelItem(row)->setText(AlbumColumn, tracks.at(row).Album);
        list->topLevelItem(row)->setText(ArtistColumn, tracks.at(row).Artist);
    }
    // The focused row's boxes show what it now holds.
    TracksListClick();
}

void CdRipperController::TracksListClick()
{
    QTreeWidget *list = m_form.cdRipper()->TracksList;
    setTagBoxes(list->currentItem() ? list->indexOfTopLevelItem(list->currentItem()) : -1);
}

void CdRipperController::TrackTagEditChange()
{
    CdRipperPage *p = m_form.cdRipper();
    auto *box = qobject_cast<QLineEdit *>(sender());
    if (!box)
        return;
    const QList<QPair<QLineEdit *, TrackTagField>> boxes = {
        {p->TitleEdit, TrackTagField::Title},     {p->AlbumEdit, TrackTagField::Album},
        {p->ArtistEdit, TrackTagField::Artist},   {p->AlbumArtistEdit, TrackTagField::AlbumArtist},
        {p->DateEdit, TrackTagField::Date},       {p->TrackNoEdit, TrackTagField::TrackNo},
        {p->GenreEdit, TrackTagField::Genre},     {p->CommentEdit, TrackTagField::Comment}};
    auto found = std::find_if(boxes.begin(), boxes.end(),
                              [box](const auto &pair) { return pair.first == box; });
    if (found == boxes.end())
        return;
    QTreeWidget *list = p->TracksList;
    QList<int> selected;
    for (QTreeWidgetItem *item : list->selectedItems())
        selected.append(list->indexOfTopLevelItem(item));
    const int focused = list->currentItem() ? list->indexOfTopLevelItem(list->currentItem()) : -1;
    QVector<TTrackInfo> &tracks = m_session->tracks();
    for (int row : ApplyTrackTagEdit(tracks, found->second, box->text(), focused, selected)) {
        QTreeWidgetItem *item = list->topLevelItem(row);
        item->setText(TitleColumn, tracks.at(row).Title);
        item->setText(AlbumColumn, tracks.at(row).Album);
        item->setText(ArtistColumn, tracks.at(row).Artist);
    }
}

void CdRipperController::SelectAll2Click()
{
    QTreeWidget *list = m_form.cdRipper()->TracksList;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        list->topLevelItem(i)->setCheckState(NumberColumn, Qt::Checked);
}

void CdRipperController::S2Click()
{
    QTreeWidget *list = m_form.cdRipper()->TracksList;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        list->topLevelItem(i)->setCheckState(NumberColumn, Qt::Unchecked);
}

void CdRipperController::SelectInvert1Click()
{
    QTreeWidget *list = m_form.cdRipper()->TracksList;
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        QTreeWidgetItem *item = list->topLevelItem(i);
        item->setCheckState(NumberColumn,
                            item->checkState(NumberColumn) == Qt::Checked ? Qt::Unchecked
                                                                           : Qt::Checked);
    }
}

void CdRipperController::TracksListPopup(const QPoint &pos)
{
    QTreeWidget *list = m_form.cdRipper()->TracksList;
    m_form.cdRipper()->PopupMenuCDList->popup(list->viewport()->mapToGlobal(pos));
}

bool CdRipperController::ripChecks()
{
    UserPrompt *prompt = m_form.context().prompt;
    auto fail = [prompt](const QString &text) {
        if (prompt)
            prompt->message(QStringLiteral("Error"), text, UserPrompt::Icon::Error);
        return false;
    };
    const RunInputs inputs = m_form.run()->currentInputs();
    if (!folderUsable(inputs.general.tempFolder))
        return fail(QStringLiteral("Cannot find and create temp folder1!"));
    const QString notOwn = TempFolderOwnershipRefusal(inputs.general.tempFolder);
    if (!notOwn.isEmpty())
        return fail(notOwn);
    if (!inputs.main.sameAsSource && !folderUsable(inputs.main.outputFolder))
        return fail(QStringLiteral("Cannot create output folder!"));
    if (inputs.codecKind() == etNeroAAC &&
        !QFileInfo::exists(inputs.tools.path(ToolRole::NeroAacEncoder)))
        return fail(QStringLiteral(
            "Cannot find neroaacenc. Please download it and place it in program folder."));
    if (m_form.cdRipper()->TracksList->topLevelItemCount() == 0)
        return fail(QStringLiteral(
            "No tracks in the list. Insert the disc and click \"Refresh\"."));
    return true;
}

void CdRipperController::RipBtnClick()
{
    if (m_session->isRipping() || m_form.run()->isConverting() || !ripChecks())
        return;
    RipProgressView *r = m_form.ripProgressView();
    r->ItemProgressBar->setValue(0);
    r->RipProgregressBar->setValue(0);
    r->StatusLabel->clear();
    r->CDPRogressList->clear();
    // The preview player lets go of the sound device and its file.
    if (PlayerController *player = m_form.player())
        player->StopPlaybackBtnClick();
    const GeneralSettings general =
        m_form.context().general ? *m_form.context().general : GeneralSettings();
    const CdRipOptions options = CdRipOptionsFrom(general, currentSource());
    QVector<bool> ticks;
    QTreeWidget *list = m_form.cdRipper()->TracksList;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        ticks.append(list->topLevelItem(i)->checkState(NumberColumn) == Qt::Checked);
    if (!m_session->StartRip(ticks, options))
        return;
    FillRipProgressList();
    m_form.showRipProgressView();
    m_progressTimer.start();
    m_form.setWindowTitle(ripCaption(0));
    m_form.menus()->setMainMenuEnabled(false);
}

void CdRipperController::FillRipProgressList()
{
    QTreeWidget *progress = m_form.ripProgressView()->CDPRogressList;
    QTreeWidget *list = m_form.cdRipper()->TracksList;
    progress->clear();
    const QVector<TTrackInfo> &tracks = m_session->tracks();
    for (int i = 0; i < list->topLevelItemCount() && i < tracks.size(); ++i) {
        const QTreeWidgetItem *row = list->topLevelItem(i);
        auto *item = new QTreeWidgetItem(progress);
        item->setText(0, TwoDigitNumber(tracks.at(i).TrackNumber) + QStringLiteral(" - ") +
                             row->text(AlbumColumn) +
                             QStringLiteral(" - ") + row->text(ArtistColumn) +
                             QStringLiteral(" - ") + row->text(TitleColumn));
        const bool selected = tracks.at(i).Selected;
        item->setText(1, selected ? QStringLiteral("Waiting") : QStringLiteral("Ignored"));
        item->setIcon(1, stateIcon(progress, selected ? 1 : 3));
        item->setData(1, Qt::UserRole, selected ? 1 : 3);
    }
}

void CdRipperController::CDProgressTimerTimer()
{
    QTreeWidget *progress = m_form.ripProgressView()->CDPRogressList;
    const QVector<TTrackInfo> &tracks = m_session->tracks();
    for (int row = 0; row < tracks.size(); ++row) {
        const TTrackInfo &t = tracks.at(row);
        if (!t.Selected)
            continue;
        // The progress list has one row per track row, in the same order.
        QTreeWidgetItem *item = progress->topLevelItem(row);
        if (!item)
            continue;
        const int image = RipStateImage(t.RipState);
        if (item->data(1, Qt::UserRole).toInt() != image) {
            item->setData(1, Qt::UserRole, image);
            item->setIcon(1, stateIcon(progress, image));
        }
        QString label = RipStateLabel(t.RipState);
        if (!t.accurateRipText.isEmpty())
            label += QStringLiteral(" - ") + t.accurateRipText;
        if (item->text(1) != label)
            item->setText(1, label);
    }
}

void CdRipperController::onRipProgress(int itemPercent, int totalPercent, const QString &status)
{
    RipProgressView *r = m_form.ripProgressView();
    r->ItemProgressBar->setValue(itemPercent);
    r->RipProgregressBar->setValue(totalPercent);
    r->StatusLabel->setText(status);
    m_form.setWindowTitle(ripCaption(totalPercent));
}

void CdRipperController::onRipFinished()
{
    m_progressTimer.stop();
    CDProgressTimerTimer();
    RipProgressView *r = m_form.ripProgressView();
    r->RipProgregressBar->setValue(r->RipProgregressBar->maximum());
    // The ripped tracks go to the engine: one job per ticked track, over the
    // smaller of the ticked count and the process count.
    RunInputs inputs = m_form.run()->currentInputs();
    inputs.general.tempFolder = m_form.workFolder();
    m_builder = std::make_unique<CdJobBuilder>(AssembleFileJobSettings(inputs),
                                               m_session->tracks(), m_form.context().log);
    m_form.run()->scheduler().StartConversion(AssembleRunSettings(inputs), *m_builder);
}

void CdRipperController::leaveRipView()
{
    RipProgressView *r = m_form.ripProgressView();
    r->ItemProgressBar->setValue(0);
    r->RipProgregressBar->setValue(0);
    r->StatusLabel->clear();
    m_form.showMainView();
    m_form.run()->scheduler().progressList()->clear();
    m_form.menus()->setMainMenuEnabled(true);
    m_form.setWindowTitle(m_form.title());
}

void CdRipperController::StopCDBtnClick()
{
    UserPrompt *prompt = m_form.context().prompt;
    if (prompt && !prompt->askYesNo(QStringLiteral("Stop"), QStringLiteral("Stop ripping to wav?"),
                                    UserPrompt::Icon::Question))
        return;
    m_progressTimer.stop();
    m_session->StopRip();
    leaveRipView();
}
