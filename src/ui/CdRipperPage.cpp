#include "ui/CdRipperPage.h"

#include "ui/WidgetFactory.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QStyle>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
constexpr int TitleColumn = 1;

QLineEdit *tagBox(QWidget *parent, const char *name)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    edit->setEnabled(false); // until a row is clicked
    return edit;
}
} // namespace

CdRipperPage::CdRipperPage(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("CdRipperPage"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(buildDriveRow());

    auto *middle = new QHBoxLayout;
    TracksList = Widgets::reportList(this, "TracksList",
                                     {{QStringLiteral("#"), 40, false},
                                      {QStringLiteral("Title"), 250, false},
                                      {QStringLiteral("Album"), 150, false},
                                      {QStringLiteral("Artist"), 150, false},
                                      {QStringLiteral("Duration"), 80, true}});
    TracksList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    TracksList->setContextMenuPolicy(Qt::CustomContextMenu);
    PopupMenuCDList = new QMenu(this);
    PopupMenuCDList->setObjectName(QStringLiteral("PopupMenuCDList"));
    SelectAll2 = PopupMenuCDList->addAction(QStringLiteral("&Select all"));
    SelectAll2->setObjectName(QStringLiteral("SelectAll2"));
    S2 = PopupMenuCDList->addAction(QStringLiteral("Select &none"));
    S2->setObjectName(QStringLiteral("S2"));
    SelectInvert1 = PopupMenuCDList->addAction(QStringLiteral("S&elect invert"));
    SelectInvert1->setObjectName(QStringLiteral("SelectInvert1"));
    middle->addWidget(TracksList, 1);
    auto *boxes = new QVBoxLayout;
    HiddenTrackLabel = Widgets::label(this, "HiddenTrackLabel", QString());
    HiddenTrackLabel->setWordWrap(true);
    HiddenTrackLabel->hide();
    boxes->addWidget(HiddenTrackLabel);
    boxes->addWidget(buildDiscBoxes());
    boxes->addWidget(buildTagBoxes());
    boxes->addStretch(1);
    middle->addLayout(boxes);
    layout->addLayout(middle, 1);
}

QWidget *CdRipperPage::buildDriveRow()
{
    auto *row = new QWidget(this);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    QStyle *s = style();
    DriversList = Widgets::comboBox(row, "DriversList");
    RefreshBtn = Widgets::toolButton(row, "RefreshBtn", QStringLiteral("Refresh"), QString(),
                                     s->standardIcon(QStyle::SP_BrowserReload));
    EjectBtn = Widgets::toolButton(row, "EjectBtn", QStringLiteral("Eject"), QString(),
                                   s->standardIcon(QStyle::SP_ArrowUp));
    CloseTrayBtn = Widgets::toolButton(row, "CloseTrayBtn", QStringLiteral("Close Tray"), QString(),
                                       s->standardIcon(QStyle::SP_ArrowDown));
    CDOptionsBtn = Widgets::toolButton(row, "CDOptionsBtn", QStringLiteral("Options"),
                                       QStringLiteral("CD Ripper options"),
                                       s->standardIcon(QStyle::SP_FileDialogContentsView));
    OpenImageBtn = Widgets::toolButton(row, "OpenImageBtn", QStringLiteral("Open disc image..."),
                                       QStringLiteral("Rip a BIN/CUE or cdrdao TOC disc image"),
                                       s->standardIcon(QStyle::SP_DialogOpenButton));
    layout->addWidget(new QLabel(QStringLiteral("Drivers:"), row));
    layout->addWidget(DriversList, 1);
    for (QToolButton *b : {OpenImageBtn, RefreshBtn, EjectBtn, CloseTrayBtn, CDOptionsBtn})
        layout->addWidget(b);
    return row;
}

QWidget *CdRipperPage::buildDiscBoxes()
{
    auto *box = new QGroupBox(QStringLiteral("Disc"), this);
    box->setObjectName(QStringLiteral("DiscBox"));
    auto *form = new QFormLayout(box);
    DiscAlbumEdit = tagBox(box, "DiscAlbumEdit");
    DiscArtistEdit = tagBox(box, "DiscArtistEdit");
    DiscYearEdit = tagBox(box, "DiscYearEdit");
    DiscGenreEdit = tagBox(box, "DiscGenreEdit");
    DiscYearEdit->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), DiscYearEdit));
    form->addRow(QStringLiteral("Album:"), DiscAlbumEdit);
    form->addRow(QStringLiteral("Artist:"), DiscArtistEdit);
    form->addRow(QStringLiteral("Year:"), DiscYearEdit);
    form->addRow(QStringLiteral("Genre:"), DiscGenreEdit);
    return box;
}

QWidget *CdRipperPage::buildTagBoxes()
{
    auto *box = new QWidget(this);
    auto *form = new QFormLayout(box);
    TitleEdit = tagBox(box, "TitleEdit");
    AlbumEdit = tagBox(box, "AlbumEdit");
    ArtistEdit = tagBox(box, "ArtistEdit");
    AlbumArtistEdit = tagBox(box, "AlbumArtistEdit");
    DateEdit = tagBox(box, "DateEdit");
    TrackNoEdit = tagBox(box, "TrackNoEdit");
    GenreEdit = tagBox(box, "GenreEdit");
    CommentEdit = tagBox(box, "CommentEdit");
    // Date and track number take digits only.
    const QRegularExpression digits(QStringLiteral("[0-9]*"));
    DateEdit->setValidator(new QRegularExpressionValidator(digits, DateEdit));
    TrackNoEdit->setValidator(new QRegularExpressionValidator(digits, TrackNoEdit));
    form->addRow(QStringLiteral("Title:"), TitleEdit);
    form->addRow(QStringLiteral("Album:"), AlbumEdit);
    form->addRow(QStringLiteral("Artist:"), ArtistEdit);
    form->addRow(QStringLiteral("Album artist:"), AlbumArtistEdit);
    form->addRow(QStringLiteral("Date:"), DateEdit);
    form->addRow(QStringLiteral("Track:"), TrackNoEdit);
    form->addRow(QStringLiteral("Genre:"), GenreEdit);
    form->addRow(QStringLiteral("Comment:"), CommentEdit);
    CoverImg = Widgets::label(box, "CoverImg", QString());
    CoverImg->setFixedSize(200, 200);
    CoverImg->setAlignment(Qt::AlignCenter);
    form->addRow(CoverImg);
    return box;
}

void CdRipperPage::fitColumns()
{
    int others = 0;
    for (int i = 0; i < TracksList->columnCount(); ++i) {
        if (i != TitleColumn)
            others += TracksList->columnWidth(i);
    }
    TracksList->setColumnWidth(TitleColumn,
                               qMax(0, TracksList->viewport()->width() - others - 20));
}

RipProgressView::RipProgressView(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ProgressStatePanel"));
    auto *layout = new QVBoxLayout(this);
    ItemProgressBar = new QProgressBar(this);
    ItemProgressBar->setObjectName(QStringLiteral("ItemProgressBar"));
    RipProgregressBar = new QProgressBar(this);
    RipProgregressBar->setObjectName(QStringLiteral("RipProgregressBar"));
    StatusLabel = Widgets::label(this, "StatusLabel", QStringLiteral(" Status:"));
    StopCDBtn = Widgets::pushButton(this, "StopCDBtn", QStringLiteral("Stop"));
    CDPRogressList = Widgets::reportList(this, "CDPRogressList",
                                         {{QStringLiteral("Track"), 400, false},
                                          {QStringLiteral("State"), 120, true}});
    layout->addWidget(ItemProgressBar);
    layout->addWidget(RipProgregressBar);
    auto *row = new QHBoxLayout;
    row->addWidget(StatusLabel, 1);
    row->addWidget(StopCDBtn);
    layout->addLayout(row);
    layout->addWidget(CDPRogressList, 1);
}

void RipProgressView::fitColumns()
{
    const int width =
        CDPRogressList->viewport()->width() - CDPRogressList->columnWidth(1) - 20;
    CDPRogressList->setColumnWidth(0, qMax(0, width));
}
