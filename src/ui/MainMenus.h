#pragma once

#include <QObject>

class QAction;
class QMenu;
class QMenuBar;
class QWidget;

// The menus of the main window: the main menu with its keyboard shortcuts,
// the drop-down menus of the "Add" and "Tags" buttons, the file list's pop-up
// menu and the tray menu. Each item is a separate action, as each menu has
// its own items; items of the same caption run the same handler.
class MainMenus : public QObject
{
    Q_OBJECT
public:
    // Fills the menu bar; the other menus are children of owner.
    MainMenus(QMenuBar *menuBar, QWidget *owner);

    // Enables or disables every item of the main menu (and with them their
    // shortcuts), as during a run.
    void setMainMenuEnabled(bool enabled);

    QMenuBar *MainMenu = nullptr;

    // "File"
    QAction *AddFiles1 = nullptr;
    QAction *AddFolder1 = nullptr;
    QAction *AddFolderTree1 = nullptr;
    QAction *Exit1 = nullptr;
    // "Edit"
    QAction *Up1 = nullptr;
    QAction *Down1 = nullptr;
    QAction *Remove1 = nullptr;
    QAction *Clear1 = nullptr;
    QAction *SelectAll1 = nullptr;
    QAction *G1 = nullptr; // "General Settings"
    // "Tools"
    QAction *LogsOutput1 = nullptr;
    QAction *Info1 = nullptr;
    // "Help"
    QAction *Homepage1 = nullptr;
    QAction *Morefreetools1 = nullptr;
    QAction *Contacttechnicalsupport1 = nullptr;
    QAction *CheckUpdate1 = nullptr;
    QAction *CreateLogZip1 = nullptr;
    QAction *SeeLogtxt1 = nullptr;
    QAction *Components1 = nullptr;
    QAction *DownloadNeroAACTools1 = nullptr;
    QAction *About1 = nullptr;

    // Drop-down of the "Add" button.
    QMenu *AddMenu = nullptr;
    QAction *AddFiles2 = nullptr;
    QAction *AddFolder2 = nullptr;
    QAction *AddFolderTree2 = nullptr;

    // Drop-down of the "Tags" button.
    QMenu *TagEditMenu = nullptr;
    QAction *EditCustomTags1 = nullptr;
    QAction *EditSelectedTags1 = nullptr;
    QAction *E5 = nullptr; // "Edit merged file tags"

    // Pop-up menu of the file list.
    QMenu *ListMenu = nullptr;
    QAction *AddFiles3 = nullptr;
    QAction *AddFolder3 = nullptr;
    QAction *AddFolderTree3 = nullptr;
    QAction *SelectAll3 = nullptr;
    QAction *Trim1 = nullptr;
    QAction *Play1 = nullptr;
    QAction *Remove3 = nullptr;
    QAction *Clear3 = nullptr;
    QAction *OpenDirectory1 = nullptr;
    QAction *EditTags1 = nullptr;
    QAction *Info3 = nullptr;

    // Tray menu.
    QMenu *TrayMenu = nullptr;
    QAction *menuTrayOpen = nullptr; // caption "Open %s" formatted with the title
    QAction *E1 = nullptr;           // "Exit" of the tray

private:
    void buildMainMenu();
    void buildButtonMenus(QWidget *owner);
    void buildListMenu(QWidget *owner);
    void buildTrayMenu(QWidget *owner);
};
