#include "ui/FileListBinding.h"

#include "app/GeneralSettings.h"
#include "app/ToolTable.h"
#include "app/UserPrompt.h"
#include "intake/FileListAdder.h"
#include "intake/FileListFilters.h"
#include "intake/FileListModel.h"
#include "intake/FileListStreams.h"
#include "ui/AddingFilesForm.h"
#include "ui/ConverterPage.h"
#include "ui/FileListTree.h"
#include "ui/MainMenus.h"
#include "ui/UnitMain.h"
#include "ui/UnitMainPlayer.h"

#include <QAction>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QSignalBlocker>
#include <QToolButton>
#include <QTreeWidget>

#include <utility>

FileListBinding::FileListBinding(TMainForm &form)
    : QObject(&form), m_form(form), m_model(new FileListModel(this)),
      m_adder(new FileListAdder(*m_model, form.context().log, form.context().prompt, this)),
      m_tree(new FileListTree(*m_model, *form.converter()->FileList, this)),
      m_progressForm(
          new AddingFilesForm(&form, form.converter()->FileList, [this] { m_adder->abort(); }))
{
    chooseFiles = [](QWidget *parent, const QString &start) {
        return QFileDialog::getOpenFileNames(parent, QString(), start,
                                             AddFilesNameFilters().join(QStringLiteral(";;")));
    };
    m_adder->setProgress(m_progressForm);
    form.setAcceptDrops(true);
    form.installEventFilter(this);
    connectSignals();
}

FileListBinding::~FileListBinding()
{
    delete m_progressForm;
}

void FileListBinding::connectSignals()
{
    ConverterPage *c = m_form.converter();
    MainMenus *m = m_form.menus();
    for (QAction *a : {m->AddFiles1, m->AddFiles2, m->AddFiles3})
        connect(a, &QAction::triggered, this, &FileListBinding::AddFiles1Click);
    for (QAction *a : {m->AddFolder1, m->AddFolder2, m->AddFolder3})
        connect(a, &QAction::triggered, this, &FileListBinding::AddFolder1Click);
    for (QAction *a : {m->AddFolderTree1, m->AddFolderTree2, m->AddFolderTree3})
        connect(a, &QAction::triggered, this, &FileListBinding::AddFolderTree1Click);
    connect(c->UpBtn, &QToolButton::clicked, this, &FileListBinding::UpBtnClick);
    connect(m->Up1, &QAction::triggered, this, &FileListBinding::UpBtnClick);
    connect(c->DownBtn, &QToolButton::clicked, this, &FileListBinding::DownBtnClick);
    connect(m->Down1, &QAction::triggered, this, &FileListBinding::DownBtnClick);
    for (QAction *a : {m->Remove1, m->Remove3})
        connect(a, &QAction::triggered, this, &FileListBinding::RemoveBtnClick);
    connect(c->RemoveBtn, &QToolButton::clicked, this, &FileListBinding::RemoveBtnClick);
    for (QAction *a : {m->Clear1, m->Clear3})
        connect(a, &QAction::triggered, this, &FileListBinding::RemoveAllBtnClick);
    connect(c->RemoveAllBtn, &QToolButton::clicked, this, &FileListBinding::RemoveAllBtnClick);
    // Selection changes cover clicks on rows and on empty space alike.
    connect(c->FileList, &QTreeWidget::itemSelectionChanged, this, &FileListBinding::FileListClick);
    connect(c->FileList->header(), &QHeaderView::sectionClicked, this,
            &FileListBinding::FileListColumnClick);
    connect(c->AudioTrackList, &QComboBox::currentIndexChanged, this,
            &FileListBinding::AudioTrackListChange);
    connect(m->OpenDirectory1, &QAction::triggered, this, &FileListBinding::OpenDirectory1Click);
    connect(c->FileList, &QTreeWidget::customContextMenuRequested, this,
            &FileListBinding::ListMenuPopup);
    connect(m_model, &FileListModel::countChanged, this, &FileListBinding::showCount);
    connect(m_adder, &FileListAdder::lastDirChanged, this,
            [this](const QString &folder) { m_form.setLastFolder(folder); });
    connect(m_adder, &FileListAdder::sourceLeftOut, this,
            [this](const QString &path, const QString &reason) {
                m_leftOut.append({path, reason});
            });
    // Said from the event loop once the adds in a row have ended: a
    // message box opened inside a hand-over would hold back the paths
    // handed over after it, and each of them would get a box of its own.
    connect(m_adder, &FileListAdder::addingFinished, this, [this] {
        if (std::exchange(m_leftOutReportQueued, true))
            return;
        QMetaObject::invokeMethod(this, &FileListBinding::reportLeftOut, Qt::QueuedConnection);
    });
}

void FileListBinding::reportLeftOut()
{
    m_leftOutReportQueued = false;
    if (m_adder->isAdding())
        return; // said when the add in progress ends
    const QString text = LeftOutSummary(std::exchange(m_leftOut, {}));
    if (!text.isEmpty() && m_form.context().prompt)
        m_form.context().prompt->message(QStringLiteral("Add Files"), text,
                                         UserPrompt::Icon::Warning);
}

void FileListBinding::setToolPaths(const QString &probeTool, const QString &pictureTool)
{
    m_probeTool = probeTool;
    m_pictureTool = pictureTool;
}

void FileListBinding::prepareAdding()
{
    const QString probe = m_probeTool.isEmpty() ? Tools().path(ToolRole::ProbeTool) : m_probeTool;
    const QString picture =
        m_pictureTool.isEmpty() ? Tools().path(ToolRole::PictureTool) : m_pictureTool;
    GeneralSettings general =
        m_form.context().general ? *m_form.context().general : GeneralSettings();
    general.tempFolder = m_form.workFolder(); // the probes' output files
    m_adder->setSettings(AddSourceSettings::from(general, probe, picture));
    m_adder->setLastDir(m_form.lastFolder());
}

QString FileListBinding::chooseFolder()
{
    const MainFormContext &ctx = m_form.context();
    if (ctx.chooseFolder)
        return ctx.chooseFolder(&m_form, m_form.lastFolder());
    return QFileDialog::getExistingDirectory(&m_form, QString(), m_form.lastFolder());
}

void FileListBinding::AddFiles1Click()
{
    const QStringList files = chooseFiles(&m_form, m_form.lastFolder());
    prepareAdding();
    m_adder->addFiles(files);
}

void FileListBinding::AddFolder1Click()
{
    const QString folder = chooseFolder();
    prepareAdding();
    m_adder->addFolder(folder);
}

void FileListBinding::AddFolderTree1Click()
{
    const QString folder = chooseFolder();
    prepareAdding();
    m_adder->addFolderTree(folder);
}

void FileListBinding::AddSource(const QString &path)
{
    prepareAdding();
    m_adder->addCommandLine({path});
}

void FileListBinding::DragDropDrop(const QStringList &paths)
{
    prepareAdding();
    m_adder->addDropped(paths);
}

int FileListBinding::focusedRow() const
{
    return m_tree->focusedRow();
}

void FileListBinding::UpBtnClick()
{
    m_tree->selectRows(m_model->moveUp(m_tree->selectedRows()));
}

void FileListBinding::DownBtnClick()
{
    m_tree->selectRows(m_model->moveDown(m_tree->selectedRows()));
}

// Removing the row being previewed stops the preview (the player follows
// the list's changes).
void FileListBinding::RemoveBtnClick()
{
    m_model->remove(m_tree->selectedRows());
    FileListClick();
}

void FileListBinding::RemoveAllBtnClick()
{
    if (!AskAndClearFileList(*m_model, *m_form.context().prompt))
        return;
    m_form.converter()->AudioTrackList->clear();
    m_form.player()->StopPlaybackBtnClick();
}

void FileListBinding::FileListClick()
{
    QComboBox *chooser = m_form.converter()->AudioTrackList;
    const QSignalBlocker quiet(chooser);
    chooser->clear();
    const int row = m_tree->focusedRow();
    if (row < 0)
        return;
    const FileListEntry &entry = m_model->item(row).Entry;
    chooser->addItems(AudioTrackItems(entry));
    chooser->setCurrentIndex(ChosenAudioTrackItem(entry));
}

void FileListBinding::FileListColumnClick(int column)
{
    if (m_model->isEmpty())
        return;
    m_form.setEnabled(false);
    int played = m_form.player()->playingIndex();
    m_model->sortByColumn(column, played >= 0 ? &played : nullptr);
    m_form.player()->playedRowMoved(played);
    m_form.setEnabled(true);
}

void FileListBinding::AudioTrackListChange()
{
    const int row = m_tree->focusedRow();
    if (row < 0)
        return;
    if (ChooseAudioTrack(m_model->values(row), m_form.converter()->AudioTrackList->currentIndex()))
        m_model->notifyEntryChanged(row);
}

void FileListBinding::OpenDirectory1Click()
{
    if (m_form.context().desktop)
        OpenEntryDirectory(*m_model, m_tree->focusedRow(), *m_form.context().desktop);
}

void FileListBinding::showCount()
{
    m_form.converter()->FileCountLabel->setText(m_model->countText());
}

bool FileListBinding::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != &m_form)
        return false;
    if (event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove) {
        auto *drag = static_cast<QDropEvent *>(event);
        if (drag->mimeData()->hasUrls()) {
            drag->acceptProposedAction();
            return true;
        }
    } else if (event->type() == QEvent::Drop) {
        auto *drop = static_cast<QDropEvent *>(event);
        QStringList paths;
        for (const QUrl &url : drop->mimeData()->urls()) {
            if (url.isLocalFile())
                paths.append(url.toLocalFile());
        }
        drop->acceptProposedAction();
        // Added once the drop has finished, outside the drag's own loop.
        QMetaObject::invokeMethod(
            this, [this, paths] { DragDropDrop(paths); }, Qt::QueuedConnection);
        return true;
    }
    return false;
}

void FileListBinding::ListMenuPopup(const QPoint &pos)
{
    QTreeWidget *list = m_form.converter()->FileList;
    m_form.menus()->ListMenu->popup(list->viewport()->mapToGlobal(pos));
}
