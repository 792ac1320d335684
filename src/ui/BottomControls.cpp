#include "ui/BottomControls.h"

#include "app/MainSettings.h"
#include "builders/CodecList.h"
#include "ui/WidgetFactory.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyle>
#include <QToolButton>

BottomControls::BottomControls(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("BottomControls"));
    auto *layout = new QGridLayout(this);
    layout->addWidget(buildDestinationRow(), 0, 0);
    layout->addWidget(buildEncodeModeRow(), 1, 0);

    SummaryLabel = Widgets::label(this, "SummaryLabel", QStringLiteral("Codec info"));
    SummaryLabel->setWordWrap(true);
    layout->addWidget(SummaryLabel, 2, 0);

    // "Start" and "Rip" share one place at the bottom right; the tab decides
    // which one is shown.
    StartBtn = Widgets::pushButton(this, "StartBtn", QStringLiteral("Start"),
                                   QStringLiteral("Start encoding"));
    StartBtn->setIcon(style()->standardIcon(QStyle::SP_MediaPlay));
    RipBtn = Widgets::pushButton(this, "RipBtn", QStringLiteral("Rip"),
                                 QStringLiteral("Start Ripping"));
    RipBtn->setIcon(style()->standardIcon(QStyle::SP_DriveCDIcon));
    RipBtn->hide();
    for (QPushButton *b : {StartBtn, RipBtn}) {
        b->setMinimumSize(110, 48);
        layout->addWidget(b, 0, 1, 3, 1, Qt::AlignRight | Qt::AlignBottom);
    }
    layout->setColumnStretch(0, 1);
}

QWidget *BottomControls::buildDestinationRow()
{
    auto *row = new QWidget(this);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    DirectoryEdit = new QLineEdit(row);
    DirectoryEdit->setObjectName(QStringLiteral("DirectoryEdit"));
    SelectDirBtn = Widgets::pushButton(row, "SelectDirBtn", QStringLiteral("Browse"),
                                       QStringLiteral("Select output folder"));
    OutputBtn = Widgets::toolButton(row, "OutputBtn", QString(),
                                    QStringLiteral("Open output directory"),
                                    style()->standardIcon(QStyle::SP_DirOpenIcon));
    OutputBtn->setToolButtonStyle(Qt::ToolButtonIconOnly);
    SameAsSourceBtn = new QCheckBox(QStringLiteral("Same as source"), row);
    SameAsSourceBtn->setObjectName(QStringLiteral("SameAsSourceBtn"));
    SameAsSourceBtn->setToolTip(QStringLiteral("Output directory will be set to source's directory"));

    layout->addWidget(new QLabel(QStringLiteral("Destination:"), row));
    layout->addWidget(DirectoryEdit, 1);
    layout->addWidget(SelectDirBtn);
    layout->addWidget(OutputBtn);
    layout->addWidget(SameAsSourceBtn);
    return row;
}

QWidget *BottomControls::buildEncodeModeRow()
{
    auto *row = new QWidget(this);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    ModeSelectionList =
        Widgets::comboBox(row, "ModeSelectionList", MainSettingsLists::EncodeModes());
    // A stacked widget has no tab headers: the mode list chooses the page.
    EncodeModePages = new QStackedWidget(row);
    EncodeModePages->setObjectName(QStringLiteral("EncodeModePages"));
    EncodeModePages->insertWidget(PresetsPage, buildPresetsPage());
    EncodeModePages->insertWidget(CodecsPage, buildCodecsPage());
    EncodeModePages->setCurrentIndex(PresetsPage);
    CodecSettingsBtn = Widgets::pushButton(row, "CodecSettingsBtn", QStringLiteral("Codec Options"),
                                           QStringLiteral("Audio codec options"));

    layout->addWidget(new QLabel(QStringLiteral("Convert to:"), row));
    layout->addWidget(ModeSelectionList);
    layout->addWidget(EncodeModePages, 1);
    layout->addWidget(CodecSettingsBtn);
    return row;
}

QWidget *BottomControls::buildPresetsPage()
{
    auto *page = new QWidget(this);
    page->setObjectName(QStringLiteral("PresetsPage"));
    auto *layout = new QHBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    ProfilesList = Widgets::comboBox(page, "ProfilesList");
    EditSearch = new QLineEdit(page);
    EditSearch->setObjectName(QStringLiteral("EditSearch"));
    layout->addWidget(new QLabel(QStringLiteral("Presets:"), page));
    layout->addWidget(ProfilesList, 2);
    layout->addWidget(new QLabel(QStringLiteral("Search:"), page));
    layout->addWidget(EditSearch, 1);
    return page;
}

QWidget *BottomControls::buildCodecsPage()
{
    auto *page = new QWidget(this);
    page->setObjectName(QStringLiteral("CodecsPage"));
    auto *layout = new QHBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    AudioCodecList = Widgets::comboBox(page, "AudioCodecList", CodecListItems());
    AudioCodecList->setCurrentIndex(MainSettings().codecIndex);
    PrevCodecBtn = Widgets::pushButton(page, "PrevCodecBtn", QStringLiteral("<"));
    NextCodecBtn = Widgets::pushButton(page, "NextCodecBtn", QStringLiteral(">"));
    for (QPushButton *b : {PrevCodecBtn, NextCodecBtn})
        b->setMaximumWidth(32);
    layout->addWidget(new QLabel(QStringLiteral("Codec:"), page));
    layout->addWidget(AudioCodecList, 1);
    layout->addWidget(PrevCodecBtn);
    layout->addWidget(NextCodecBtn);
    return page;
}
