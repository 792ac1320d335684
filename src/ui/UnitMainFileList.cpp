#include "ui/UnitMainFileList.h"

#include "ui/ConverterPage.h"
#include "ui/MainMenus.h"
#include "ui/UnitMain.h"

#include <QAction>
#include <QComboBox>
#include <QHeaderView>
#include <QMenu>
#include <QToolButton>
#include <QTreeWidget>

FileListController::FileListController(TMainForm &form) : QObject(&form), m_form(form)
{
    connectSignals();
}

void FileListController::connectSignals()
{
    ConverterPage *c = m_form.converter();
    MainMenus *m = m_form.menus();
    for (QAction *a : {m->AddFiles1, m->AddFiles2, m->AddFiles3})
        connect(a, &QAction::triggered, this, &FileListController::AddFiles1Click);
    for (QAction *a : {m->AddFolder1, m->AddFolder2, m->AddFolder3})
        connect(a, &QAction::triggered, this, &FileListController::AddFolder1Click);
    for (QAction *a : {m->AddFolderTree1, m->AddFolderTree2, m->AddFolderTree3})
        connect(a, &QAction::triggered, this, &FileListController::AddFolderTree1Click);
    connect(c->UpBtn, &QToolButton::clicked, this, &FileListController::UpBtnClick);
    connect(m->Up1, &QAction::triggered, this, &FileListController::UpBtnClick);
    connect(c->DownBtn, &QToolButton::clicked, this, &FileListController::DownBtnClick);
    connect(m->Down1, &QAction::triggered, this, &FileListController::DownBtnClick);
    connect(c->RemoveBtn, &QToolButton::clicked, this, &FileListController::RemoveBtnClick);
    connect(m->Remove1, &QAction::triggered, this, &FileListController::RemoveBtnClick);
    connect(m->Remove3, &QAction::triggered, this, &FileListController::RemoveBtnClick);
    connect(c->RemoveAllBtn, &QToolButton::clicked, this, &FileListController::RemoveAllBtnClick);
    connect(m->Clear1, &QAction::triggered, this, &FileListController::RemoveAllBtnClick);
    connect(m->Clear3, &QAction::triggered, this, &FileListController::RemoveAllBtnClick);
    connect(c->FileList, &QTreeWidget::itemClicked, this, &FileListController::FileListClick);
    connect(c->FileList->header(), &QHeaderView::sectionClicked, this,
            &FileListController::FileListColumnClick);
    connect(c->AudioTrackList, &QComboBox::currentIndexChanged, this,
            &FileListController::AudioTrackListChange);
    connect(m->OpenDirectory1, &QAction::triggered, this, &FileListController::OpenDirectory1Click);
    connect(c->FileList, &QTreeWidget::customContextMenuRequested, this,
            &FileListController::ListMenuPopup);
}

// Adding, moving and removing sources come with the file list model.
void FileListController::AddFiles1Click() {}
void FileListController::AddFolder1Click() {}
void FileListController::AddFolderTree1Click() {}
void FileListController::AddSource(const QString &) {}
void FileListController::UpBtnClick() {}
void FileListController::DownBtnClick() {}
void FileListController::RemoveBtnClick() {}
void FileListController::RemoveAllBtnClick() {}
void FileListController::FileListClick() {}
void FileListController::FileListColumnClick(int) {}
void FileListController::AudioTrackListChange() {}
void FileListController::OpenDirectory1Click() {}

void FileListController::ListMenuPopup(const QPoint &pos)
{
    QTreeWidget *list = m_form.converter()->FileList;
    m_form.menus()->ListMenu->popup(list->viewport()->mapToGlobal(pos));
}
