// The seven pages of the settings window, in order, with every control named
// as the other parts of the program know it.
#include "ui/UnitSettings.h"

#include "app/GeneralSettings.h"
#include "app/GeneralSettingsRules.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <QVBoxLayout>

using G = GeneralSettings;
namespace L = GeneralSettingsLists;

namespace
{
QWidget *row(QWidget *parent, std::initializer_list<QWidget *> widgets)
{
    auto *box = new QWidget(parent);
    auto *layout = new QHBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    for (QWidget *w : widgets)
        layout->addWidget(w);
    layout->addStretch();
    return box;
}

QWidget *page(QWidget *parent, QVBoxLayout **layout)
{
    auto *result = new QWidget(parent);
    *layout = new QVBoxLayout(result);
    return result;
}

QStringList processCounts()
{
    QStringList items;
    for (int i = 1; i <= L::ProcessCountMax; ++i)
        items.append(QString::number(i));
    return items;
}
} // namespace

QWidget *TSettingsForm::makeGeneralPage()
{
    QVBoxLayout *layout = nullptr;
    QWidget *p = page(this, &layout);

    auto *temp = new QGroupBox(QStringLiteral("Temp Folder:"), p);
    auto *tempLayout = new QHBoxLayout(temp);
    QLineEdit *tempEdit = edit(temp, "TempEdit", &G::tempFolder);
    tempEdit->setReadOnly(true);
    tempLayout->addWidget(tempEdit, 1);
    tempLayout->addWidget(button(temp, "SelectTmpBtn", QStringLiteral("Browse"),
                                 &TSettingsForm::SelectTmpBtnClick));
    tempLayout->addWidget(button(temp, "ResetTmpBtn", QStringLiteral("Reset"),
                                 &TSettingsForm::ResetTmpBtnClick));
    layout->addWidget(temp);

    auto *form = new QFormLayout();
    QComboBox *post = list(p, "PostEncode2List", L::PostEncodeActions(), &G::postEncodeAction);
    connect(post, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index >= 0)
            Q_EMIT postEncodeActionChanged(index);
    });
    form->addRow(QStringLiteral("Post-Encode Action:"), post);
    layout->addLayout(form);

    layout->addWidget(check(p, "CheckUpdateBtn", QStringLiteral("Check updates on start up"),
                            &G::checkUpdates));
    layout->addWidget(check(p, "LogEnableBtn", QStringLiteral("Do not keep encoding logs"),
                            &G::dontKeepLogs));
    layout->addWidget(check(p, "PlayWavBtn", QStringLiteral("Play a sound after encoding is done"),
                            &G::playSoundWhenDone));
    layout->addWidget(check(p, "ClrListAfterEncodeBtn",
                            QStringLiteral("Clear file list after encoding"),
                            &G::clearListAfterEncoding));

    auto *shell = new QGroupBox(QStringLiteral("Shell extension"), p);
    auto *shellLayout = new QHBoxLayout(shell);
    shellLayout->addWidget(button(shell, "ShellRegisterBtn",
                                  QStringLiteral("Register shell extension"),
                                  &TSettingsForm::ShellRegisterBtnClick));
    shellLayout->addWidget(button(shell, "ShellUnregisterBtn",
                                  QStringLiteral("Unregister shell extension"),
                                  &TSettingsForm::ShellUnregisterBtnClick));
    shellLayout->addStretch();
    layout->addWidget(shell);

    layout->addWidget(row(p, {button(p, "SeeLogBtn", QStringLiteral("See Logs"),
                                     &TSettingsForm::SeeLogBtnClick)}));
    layout->addStretch();
    return p;
}

QWidget *TSettingsForm::makeEncodingPage()
{
    QVBoxLayout *layout = nullptr;
    QWidget *p = page(this, &layout);

    auto *form = new QFormLayout();
    QComboBox *processes = list(p, "ProcessCountList", processCounts(), &G::processIndex);
    form->addRow(QStringLiteral("Number of processes:"),
                 row(p, {processes, button(p, "ResetProcessBtn", QStringLiteral("Reset"),
                                           &TSettingsForm::ResetProcessBtnClick)}));
    form->addRow(QStringLiteral("If file exists at output:"),
                 list(p, "OverWriteList", L::ExistingFileActions(), &G::existingFileAction));
    form->addRow(QStringLiteral("AAC extension:"),
                 list(p, "AACExtList", L::AacExtensions(), &G::aacExtension));
    layout->addLayout(form);

    auto *structure = new QGroupBox(QStringLiteral("Output folder structure"), p);
    auto *sLayout = new QFormLayout(structure);
    sLayout->addRow(check(structure, "FolderStructBtn",
                          QStringLiteral("Create folder structure in output"),
                          &G::folderStructure));
    sLayout->addRow(list(structure, "FolderStructList", L::FolderStructures(),
                         &G::folderStructureMode));
    sLayout->addRow(QStringLiteral("Custom output folder structure:"),
                    edit(structure, "CustomFolderEdit", &G::customFolderStructure));
    sLayout->addRow(QStringLiteral("Custom file name:"),
                    edit(structure, "CustomFileNameEdit", &G::customFileName));
    sLayout->addRow(QStringLiteral("Folder depth:"),
                    edit(structure, "DirDepthEdit", &G::folderDepth, 1));
    sLayout->addRow(row(structure, {button(structure, "sButton1", QStringLiteral("Help"),
                                           &TSettingsForm::sButton1Click)}));
    layout->addWidget(structure);

    layout->addWidget(check(p, "FolderSuffixBtn",
                            QStringLiteral("Add encoder suffix to created folders"),
                            &G::folderEncoderSuffix));
    layout->addWidget(check(p, "RevertDefBtn",
                            QStringLiteral("Revert to default output folder if output folder "
                                           "doesn't exist"),
                            &G::revertToDefaultOutput));
    layout->addStretch();
    return p;
}

QWidget *TSettingsForm::makeArtworkPage()
{
    QVBoxLayout *layout = nullptr;
    QWidget *p = page(this, &layout);

    auto *art = new QGroupBox(QStringLiteral("Artwork"), p);
    auto *aLayout = new QVBoxLayout(art);
    aLayout->addWidget(check(art, "ArtworkBtn", QStringLiteral("Enable artwork"), &G::artwork));
    aLayout->addWidget(list(art, "ArtworkList", L::ArtworkModes(), &G::artworkMode));
    aLayout->addWidget(check(art, "Artwork2Btn", QStringLiteral("Copy external artwork too"),
                             &G::copyExternalArtwork));
    aLayout->addWidget(check(art, "ArtworkSuffixBtn",
                             QStringLiteral("Add file name to artwork (i.e. 1 - song - "
                                            "artist.jpg) when extracting embedded artwork"),
                             &G::artworkFileNameSuffix));
    aLayout->addWidget(
        list(art, "ArtworkPriortyList", L::ArtworkPriorities(), &G::artworkPriority));
    QLineEdit *width = edit(art, "WidthEdit", &G::artworkWidth, 0);
    QLineEdit *height = edit(art, "HeightEdit", &G::artworkHeight, 0);
    aLayout->addWidget(row(art, {check(art, "ResizeArtworkbtn", QStringLiteral("Resize artwork:"),
                                       &G::resizeArtwork),
                                 new QLabel(QStringLiteral("Width:"), art), width,
                                 new QLabel(QStringLiteral("Height:"), art), height}));
    layout->addWidget(art);

    auto *tags = new QGroupBox(QStringLiteral("Tags"), p);
    auto *tLayout = new QVBoxLayout(tags);
    tLayout->addWidget(check(tags, "TagsBtn", QStringLiteral("Copy tags from source"), &G::copyTags));
    tLayout->addWidget(check(tags, "ToolTagBtn", QStringLiteral("Write tag tool when possible"),
                             &G::writeWithTagTool));
    tLayout->addWidget(check(tags, "UseMediaInfoBtn",
                             QStringLiteral("Use MediaInfo to read tags from audio files"),
                             &G::tagsWithMediaInfo));
    layout->addWidget(tags);
    layout->addStretch();
    return p;
}

QWidget *TSettingsForm::makeReplayGainPage()
{
    QVBoxLayout *layout = nullptr;
    QWidget *p = page(this, &layout);
    layout->addWidget(check(p, "ReplayGainBtn", QStringLiteral("Apply ReplayGain"), &G::replayGain));

    m_replayGainBar = new QSlider(Qt::Horizontal, p);
    m_replayGainBar->setObjectName(QStringLiteral("ReplayGainBar"));
    m_replayGainBar->setRange(L::ReplayGainMin, L::ReplayGainMax);
    connect(m_replayGainBar, &QSlider::valueChanged, this, [this](int value) {
        if (m_refreshing)
            return;
        m_settings.replayGainValue = value;
        applyRules();
    });
    m_refreshers.append([this] { m_replayGainBar->setValue(m_settings.replayGainValue); });
    m_replayGainEdit = new QLineEdit(p);
    m_replayGainEdit->setObjectName(QStringLiteral("ReplayGainEdit"));
    m_replayGainEdit->setReadOnly(true);
    m_replayGainEdit->setMaximumWidth(60);
    auto *barRow = new QWidget(p);
    auto *barLayout = new QHBoxLayout(barRow);
    barLayout->setContentsMargins(0, 0, 0, 0);
    barLayout->addWidget(m_replayGainBar, 1);
    barLayout->addWidget(m_replayGainEdit);
    barLayout->addWidget(new QLabel(QStringLiteral("dB"), barRow));
    barLayout->addWidget(button(barRow, "RGResetBtn", QStringLiteral("Reset"),
                                &TSettingsForm::RGResetBtnClick));
    layout->addWidget(barRow);
    layout->addWidget(check(p, "RGAutoLowerBtn", QStringLiteral("Auto lower to prevent clipping"),
                            &G::replayGainAutoLower));
    layout->addWidget(check(p, "RGLToLBtn",
                            QStringLiteral("Copy to lossless output from lossless source"),
                            &G::replayGainLosslessToLossless));
    layout->addStretch();
    return p;
}

QWidget *TSettingsForm::makeFileAddingPage()
{
    QVBoxLayout *layout = nullptr;
    QWidget *p = page(this, &layout);
    layout->addWidget(check(p, "IgnoreCueBtn", QStringLiteral("Ignore cue sheets when adding files"),
                            &G::ignoreCueSheets));
    layout->addWidget(check(p, "DecodeBtn", QStringLiteral("Check if input needs decoding to wav"),
                            &G::checkDecodingNeeded));
    auto *form = new QFormLayout();
    form->addRow(QStringLiteral("File length filter:"),
                 row(p, {list(p, "FileLenghtList", L::FileLengthFilters(), &G::fileLengthFilter),
                         edit(p, "FileLengthEdit", &G::fileLengthSeconds, 0),
                         new QLabel(QStringLiteral("seconds"), p)}));
    QLineEdit *filter = edit(p, "FileExtFilterEdit", &G::excludedExtensions);
    filter->setPlaceholderText(QStringLiteral("mp3;wma;wav"));
    filter->setToolTip(QStringLiteral("Audio types to leave out, separated by \";\""));
    form->addRow(QStringLiteral("Don't add these types:"), filter);
    layout->addLayout(form);
    layout->addStretch();
    return p;
}

QWidget *TSettingsForm::makeCdRipperPage()
{
    QVBoxLayout *layout = nullptr;
    QWidget *p = page(this, &layout);
    layout->addWidget(check(p, "CDParanoidBtn", QStringLiteral("Paranoid mode"), &G::cdParanoid));
    layout->addWidget(check(p, "CDJitterBtn", QStringLiteral("Enable jitter detection"),
                            &G::cdJitterDetection));
    layout->addWidget(check(p, "CDHiddenTrackBtn",
                            QStringLiteral("Rip hidden track one audio as track 00"),
                            &G::cdRipHiddenTrack));
    layout->addWidget(check(p, "CDTestAndCopyBtn", QStringLiteral("Test and copy in paranoid mode"),
                            &G::cdTestAndCopy));
    layout->addWidget(check(p, "CDKeepFailedBtn",
                            QStringLiteral("Keep tracks whose test and copy differ"),
                            &G::cdKeepFailedTracks));

    auto *freedb = new QGroupBox(QStringLiteral("Freedb"), p);
    freedb->setObjectName(QStringLiteral("FreedbGroup"));
    auto *fLayout = new QFormLayout(freedb);
    fLayout->addRow(QStringLiteral("Freedb server:"), edit(freedb, "CDServerEdit", &G::cddbServer));
    fLayout->addRow(QStringLiteral("User email:"), edit(freedb, "CDEmailEdit", &G::cddbEmail));
    fLayout->addRow(row(freedb, {button(freedb, "sButton3", QStringLiteral("Reset"),
                                        &TSettingsForm::sButton3Click)}));
    layout->addWidget(freedb);

    layout->addWidget(check(p, "CDDownloadCoverBtn", QStringLiteral("Download album cover"),
                            &G::cdDownloadCover));

    auto *lookup = new QGroupBox(QStringLiteral("Disc lookup"), p);
    lookup->setObjectName(QStringLiteral("DiscLookupGroup"));
    auto *lLayout = new QFormLayout(lookup);
    lLayout->addRow(QStringLiteral("Look discs up with:"),
                    list(lookup, "DiscLookupList", GeneralSettingsLists::DiscLookups(),
                         &G::discLookup));
    lLayout->addRow(QStringLiteral("MusicBrainz server:"),
                    edit(lookup, "MBHostEdit", &G::musicBrainzHost));
    lLayout->addRow(QStringLiteral("Cover Art Archive server:"),
                    edit(lookup, "CAAHostEdit", &G::coverArtArchiveHost));
    QLineEdit *contact = edit(lookup, "MBContactEdit", &G::musicBrainzContact);
    contact->setToolTip(QStringLiteral("A web address or e-mail address MusicBrainz can reach "
                                       "you at; it is sent with every request"));
    lLayout->addRow(QStringLiteral("Contact:"), contact);
    lLayout->addRow(row(lookup, {button(lookup, "MBResetBtn", QStringLiteral("Reset"),
                                        &TSettingsForm::MBResetBtnClick)}));
    layout->addWidget(lookup);

    auto *verify = new QGroupBox(QStringLiteral("Drive and verification"), p);
    verify->setObjectName(QStringLiteral("AccurateRipGroup"));
    auto *vLayout = new QFormLayout(verify);
    // The read offset is a signed number of samples.
    auto *offset = new QLineEdit(verify);
    offset->setObjectName(QStringLiteral("CDReadOffsetEdit"));
    offset->setValidator(new QIntValidator(-100000, 100000, offset));
    offset->setToolTip(QStringLiteral("The drive's read offset in samples, as AccurateRip "
                                      "lists it for the drive"));
    connect(offset, &QLineEdit::textChanged, this, [this](const QString &text) {
        bool ok = false;
        const int value = text.toInt(&ok);
        if (!m_refreshing)
            m_settings.cdReadOffset = ok ? value : 0;
    });
    m_refreshers.append(
        [this, offset] { offset->setText(QString::number(m_settings.cdReadOffset)); });
    vLayout->addRow(QStringLiteral("Read offset (samples):"), offset);
    QLineEdit *accurateRip = edit(verify, "AccurateRipEdit", &G::accurateRipHost);
    accurateRip->setToolTip(QStringLiteral("Empty: ripped tracks are not verified"));
    vLayout->addRow(QStringLiteral("AccurateRip server:"), accurateRip);
    layout->addWidget(verify);
    layout->addStretch();
    return p;
}

QWidget *TSettingsForm::makeInterfacePage()
{
    QVBoxLayout *layout = nullptr;
    QWidget *p = page(this, &layout);
    layout->addWidget(check(p, "AlwaysTopBtn", QStringLiteral("Always on top"), &G::alwaysOnTop));
    QCheckBox *columns = check(p, "ShowExtraColumnsBtn",
                               QStringLiteral("Show extra columns in file list"),
                               &G::showExtraColumns);
    connect(columns, &QCheckBox::clicked, this, &TSettingsForm::extraColumnsChanged);
    layout->addWidget(columns);
    QCheckBox *toolbar = check(p, "ShowTextToolbarBtn",
                               QStringLiteral("Show text in toolbar buttons"), &G::toolbarText);
    connect(toolbar, &QCheckBox::clicked, this, &TSettingsForm::toolbarTextChanged);
    layout->addWidget(toolbar);
    QCheckBox *trim = check(p, "DontTrimBtn", QStringLiteral("Don't use trimming"),
                            &G::dontUseTrimming);
    connect(trim, &QCheckBox::clicked, this, &TSettingsForm::trimmingChanged);
    layout->addWidget(trim);
    layout->addStretch();
    return p;
}
