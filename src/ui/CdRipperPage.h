#pragma once

#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QProgressBar;
class QPushButton;
class QToolButton;
class QTreeWidget;

// The second function tab, "CD Ripper": drive list and drive buttons, the
// track list with its tag boxes and the cover picture.
class CdRipperPage : public QWidget
{
    Q_OBJECT
public:
    explicit CdRipperPage(QWidget *parent = nullptr);

    // The "Title" column takes the client width less the widths of the
    // other four columns less 20.
    void fitColumns();

    QComboBox *DriversList = nullptr;
    QToolButton *RefreshBtn = nullptr;
    QToolButton *EjectBtn = nullptr;
    QToolButton *CloseTrayBtn = nullptr;
    QToolButton *CDOptionsBtn = nullptr;
    // Adds a BIN/CUE or cdrdao TOC image to the drive list and selects it.
    QToolButton *OpenImageBtn = nullptr;
    QTreeWidget *TracksList = nullptr;
    QMenu *PopupMenuCDList = nullptr;
    QAction *SelectAll2 = nullptr;
    QAction *S2 = nullptr;
    QAction *SelectInvert1 = nullptr;

    QLineEdit *TitleEdit = nullptr;
    QLineEdit *AlbumEdit = nullptr;
    QLineEdit *ArtistEdit = nullptr;
    QLineEdit *AlbumArtistEdit = nullptr;
    QLineEdit *DateEdit = nullptr;
    QLineEdit *TrackNoEdit = nullptr;
    QLineEdit *GenreEdit = nullptr;
    QLineEdit *CommentEdit = nullptr;
    QLabel *CoverImg = nullptr;
    // Says that the disc holds audio before track 1; hidden otherwise.
    QLabel *HiddenTrackLabel = nullptr;
    // The disc's boxes: their text goes to every track at once (the disc
    // artist to every track's artist and album artist). Enabled while the
    // list has rows.
    QLineEdit *DiscAlbumEdit = nullptr;
    QLineEdit *DiscArtistEdit = nullptr;
    QLineEdit *DiscYearEdit = nullptr;
    QLineEdit *DiscGenreEdit = nullptr;

private:
    QWidget *buildDriveRow();
    QWidget *buildTagBoxes();
    QWidget *buildDiscBoxes();
};

// The view that covers the window while a disc is ripped (ProgressStatePanel).
class RipProgressView : public QWidget
{
    Q_OBJECT
public:
    explicit RipProgressView(QWidget *parent = nullptr);

    // The first column takes the client width less the second column's
    // width less 20.
    void fitColumns();

    QProgressBar *ItemProgressBar = nullptr;
    QProgressBar *RipProgregressBar = nullptr;
    QLabel *StatusLabel = nullptr;
    QPushButton *StopCDBtn = nullptr;
    QTreeWidget *CDPRogressList = nullptr;
};
