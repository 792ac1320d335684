#include "app/AppFolders.h"
#include "builders/CodecList.h"
#include "builders/CodecSettings.h"
#include "builders/CustomOptions.h"
#include "builders/UnitPresets.h"
#include "common/IniFile.h"
#include "fixtures/AppHome.h"
#include "fixtures/Recorders.h"
#include "ui/UnitCodecSettings.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QStackedWidget>
#include <QTabBar>
#include <QTest>

namespace L = CodecLists;

class TestCodecSettingsForm : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void pagesHoldTheirControls_data();
    void pagesHoldTheirControls();
    void sharedControls();
    void freshStartShowsDefaults();
    void openingShowsThePageOfTheCodec_data();
    void openingShowsThePageOfTheCodec();
    void dependentControls_data();
    void dependentControls();
    void qaacHeWarning_data();
    void qaacHeWarning();
    void valuesSurviveCloseAndRestart();
    void customOptionsStayWithTheirCodec();
    void escapeClosesAndSaves();
    void presetFillsTheControls();
    void fraunhoferNoteOpensTheReadme();
    void emptyBitrateBoxesBecome128_data();
    void emptyBitrateBoxesBecome128();

private:
    void createForm();
    QWidget *control(const QString &name) const;
    void act(const QString &action);
    QString valueOf(const QString &name) const;
    QString storedValue(const QString &key) const;

    std::unique_ptr<AppHome> m_home;
    QString m_programDir;
    AppFolders m_folders;
    RecordingPrompt m_prompt;
    RecordingDesktopActions m_desktop;
    CodecSettings m_settings;
    CustomOptions m_custom;
    std::unique_ptr<TCodecSettingsForm> m_form;
};

void TestCodecSettingsForm::init()
{
    m_home = std::make_unique<AppHome>();
    m_programDir = m_home->root() + QStringLiteral("/program");
    QDir().mkpath(m_programDir);
    m_folders = AppFolders::forTitle(QStringLiteral("SonicMill"), m_programDir);
    m_prompt.calls.clear();
    m_desktop.calls.clear();
    createForm();
}

void TestCodecSettingsForm::cleanup()
{
    m_form.reset();
    m_home.reset();
}

// A new window over new models, as at program start.
void TestCodecSettingsForm::createForm()
{
    m_form.reset();
    m_settings = CodecSettings();
    m_custom = CustomOptions();
    m_form = std::make_unique<TCodecSettingsForm>(m_settings, m_custom, m_folders, m_prompt,
                                                  m_desktop);
}

QWidget *TestCodecSettingsForm::control(const QString &name) const
{
    QWidget *widget = m_form->findChild<QWidget *>(name);
    if (!widget)
        qFatal("no control %s", qPrintable(name));
    return widget;
}

// "Name=value" through the control as a person would: a list item index, a
// bar position, "1"/"0" for a click on a check box, text typed into an edit
// and Return.
void TestCodecSettingsForm::act(const QString &action)
{
    const int eq = action.indexOf(QLatin1Char('='));
    QWidget *widget = control(action.left(eq));
    const QString value = action.mid(eq + 1);
    if (auto *box = qobject_cast<QComboBox *>(widget)) {
        if (box->isEditable()) {
            box->lineEdit()->clear();
            QTest::keyClicks(box->lineEdit(), value);
        } else {
            box->setCurrentIndex(value.toInt());
        }
    } else if (auto *bar = qobject_cast<QSlider *>(widget)) {
        bar->setValue(value.toInt());
    } else if (auto *check = qobject_cast<QCheckBox *>(widget)) {
        if (check->isChecked() != (value == QLatin1String("1")))
            check->click();
    } else if (auto *edit = qobject_cast<QLineEdit *>(widget)) {
        edit->clear();
        QTest::keyClicks(edit, value);
        QTest::keyClick(edit, Qt::Key_Return);
    }
}

QString TestCodecSettingsForm::valueOf(const QString &name) const
{
    QWidget *widget = control(name);
    if (auto *box = qobject_cast<QComboBox *>(widget))
        return box->isEditable() ? box->currentText() : QString::number(box->currentIndex());
    if (auto *bar = qobject_cast<QSlider *>(widget))
        return QString::number(bar->value());
    if (auto *check = qobject_cast<QCheckBox *>(widget))
        return check->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
    if (auto *edit = qobject_cast<QLineEdit *>(widget))
        return edit->text();
    return QString();
}

// A value of the model as settings.ini would store it.
QString TestCodecSettingsForm::storedValue(const QString &key) const
{
    IniFile ini;
    m_settings.writeTo(ini);
    const SettingsField<CodecSettings> *field = CodecSettingsField(key);
    return field ? ini.readString(field->section, field->key) : QStringLiteral("?");
}

void TestCodecSettingsForm::pagesHoldTheirControls_data()
{
    // One row per page: "Kind:Name" of each control, a list also giving its
    // items and a check box its caption.
    QTest::addColumn<int>("page");
    QTest::addColumn<QStringList>("controls");
    QTest::addColumn<QVector<QStringList>>("lists");  // items of the lists, in order
    QTest::addColumn<QStringList>("captions");        // check box captions, in order
    const QVector<QStringList> none;
    QTest::newRow("FDK AAC") << 0
        << QStringList{"list:FDKProfileList", "list:FDKMethodList", "edit:FDKBitrateEdit",
                       "bar:FDKVBRBar", "edit:FDKVBREdit", "edit:FDKVBRBitEdit", "list:FDKGaplessList"}
        << QVector<QStringList>{L::FdkProfiles(), L::FdkMethods(), L::FdkGaplessModes()} << QStringList{};
    QTest::newRow("FFMpeg AAC") << 1 << QStringList{"list:FAACBitrateEdit"}
        << QVector<QStringList>{L::FfmpegAacBitrates()} << QStringList{};
    QTest::newRow("Fraunhofer AAC") << 2
        << QStringList{"list:FHGMethodList", "edit:FHGBitrateEdit", "edit:FHGQualityEdit", "list:FHGProfileList"}
        << QVector<QStringList>{{"CBR", "VBR"}, {"Auto", "LC", "HE", "HEV2"}} << QStringList{};
    QTest::newRow("Nero AAC") << 3
        << QStringList{"list:NeroMethodList", "edit:NeroQualityEdit", "bar:NeroQualityBar",
                       "edit:NeroBitrateEdit", "list:NeroProfileList"}
        << QVector<QStringList>{{"Quality", "Bitrate", "CBR"}, {"Auto", "LC", "HE", "HEv2"}} << QStringList{};
    QTest::newRow("QAAC") << 4
        << QStringList{"list:QaacEncodeMethodList", "edit:QaacvQualityEdit", "edit:QaacBitrateEdit",
                       "list:QaacQualityList", "check:QaacHEBtn", "check:QaacNoDelayBtn"}
        << QVector<QStringList>{{"ABR", "TVBR", "CVBR", "CBR"}, {"0", "1", "2"}}
        << QStringList{"HE AAC mode", "No delay"};
    QTest::newRow("FFMpeg AC3") << 5
        << QStringList{"list:AftenEncodeList", "edit:AftenQualityEdit", "bar:AftenQualityBar",
                       "edit:AftenBitrateEdit", "check:AftenDialogBtn", "edit:AftenDialogEdit"}
        << QVector<QStringList>{{"Quality", "CBR"}} << QStringList{"Dialogue Normalization(dB):"};
    QTest::newRow("LAME") << 6
        << QStringList{"list:LameEncodeList", "edit:LameBitrateEdit", "edit:LameVBREdit", "bar:LameVBRBar",
                       "edit:LameQualityEdit", "list:LameTagList", "list:LameChannelList",
                       "check:LameUseLabelwrightBtn"}
        << QVector<QStringList>{{"CBR", "ABR", "VBR"}, {"Create Both", "Id3v1 Only", "Id3v2 Only"},
                                L::LameChannelModes()}
        << QStringList{"Use Labelwright"};
    QTest::newRow("MusePack") << 7 << QStringList{"bar:MPCQualityBar", "edit:MPCQualityEdit"} << none
                              << QStringList{};
    QTest::newRow("Ogg Vorbis") << 8
        << QStringList{"list:OggencodeList", "edit:OggQualityEdit", "edit:OggBitrateEdit",
                       "check:OggManagedBitrateBtn", "edit:OggMinBitrateEdit", "edit:OggMaxBitrateEdit",
                       "check:OggUseLabelwrightBtn"}
        << QVector<QStringList>{{"Quality", "Bitrate"}}
        << QStringList{"Managed bitrate", "Use Labelwright for tag writing"};
    QTest::newRow("Opus") << 9
        << QStringList{"list:OpusEncodeMethodList", "edit:OpusBitrateEdit", "edit:OpusCompEdit",
                       "check:OpusUseLabelwrightBtn"}
        << QVector<QStringList>{{"VBR", "CVBR", "CBR"}} << QStringList{"Use Labelwright for tag writing"};
    QTest::newRow("WMA") << 10
        << QStringList{"list:WMAMethodList", "list:WMAQualityList", "edit:WMABitrateEdit", "list:WMACodecList"}
        << QVector<QStringList>{{"Quality", "Bitrate"}, {"10", "25", "50", "75", "90", "98"},
                                {"Standard", "Professional", "Lossless", "Voice"}}
        << QStringList{};
    QTest::newRow("dcaenc") << 11 << QStringList{"edit:DCABitrateEdit", "bar:DCABitrateBar"} << none
                            << QStringList{};
    QTest::newRow("FLAC") << 13
        << QStringList{"list:FLACCompList", "check:FLACEMSBtn", "check:FLACUseLabelwrightBtn", "check:FLACVerifyBtn"}
        << QVector<QStringList>{{"0 - Worst", "1", "2", "3", "4", "5 - Default", "6", "7", "8 - Best"}}
        << QStringList{"Exhaustive model search", "Use Labelwright for tagging", "Verify"};
    QTest::newRow("FLACCL") << 14 << QStringList{"list:FLACCLLevelList", "check:FLACCLUseLabelwrightBtn"}
        << QVector<QStringList>{{"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11"}}
        << QStringList{"Use Labelwright for tagging"};
    QTest::newRow("Monkey's Audio") << 15 << QStringList{"list:MACLevelList"}
        << QVector<QStringList>{{"Fast", "Normal", "High", "Extra", "Insane"}} << QStringList{};
    QTest::newRow("TAK") << 16
        << QStringList{"list:TAKPresetList", "list:TAKLevelList", "check:TAKMd5Btn", "check:TAKVerifyBtn"}
        << QVector<QStringList>{{"0 - Fastest", "1", "2", "3", "4 - Strongest"}, {"None", "Extra", "Max"}}
        << QStringList{"Add MD5 of the raw wave data", "Verify encoded frames (when encoding)"};
    QTest::newRow("WavPack") << 18
        << QStringList{"list:WavPackMethodList", "edit:WavPackBitrateEdit", "check:WavPackCorrectionBtn",
                       "check:WavPackExtraBtn"}
        << QVector<QStringList>{{"Lossless", "Hybrid"}}
        << QStringList{"Create correction file", "Extra encode processing"};
    for (int page : {12, 17, 19, 20})
        QTest::addRow("no options %d", page) << page << QStringList{} << none << QStringList{};
}

void TestCodecSettingsForm::pagesHoldTheirControls()
{
    QFETCH(int, page);
    QFETCH(QStringList, controls);
    QFETCH(QVector<QStringList>, lists);
    QFETCH(QStringList, captions);
    auto *pages = qobject_cast<QStackedWidget *>(control(QStringLiteral("CodecPages")));
    QVERIFY(pages);
    QCOMPARE(pages->count(), CodecListEntries().size());
    QWidget *pageWidget = pages->widget(page);
    QVector<QStringList> listItems;
    QStringList checkCaptions;
    for (const QString &entry : controls) {
        const QString kind = entry.section(QLatin1Char(':'), 0, 0);
        const QString name = entry.section(QLatin1Char(':'), 1);
        QWidget *widget = pageWidget->findChild<QWidget *>(name);
        QVERIFY2(widget, qPrintable(name + " on page " + QString::number(page)));
        QCOMPARE(m_form->findChildren<QWidget *>(name).size(), 1);
        if (kind == QLatin1String("list")) {
            auto *box = qobject_cast<QComboBox *>(widget);
            QVERIFY2(box, qPrintable(name));
            QStringList items;
            for (int i = 0; i < box->count(); ++i)
                items.append(box->itemText(i));
            listItems.append(items);
        } else if (kind == QLatin1String("check")) {
            QVERIFY2(qobject_cast<QCheckBox *>(widget), qPrintable(name));
            checkCaptions.append(static_cast<QCheckBox *>(widget)->text());
        } else if (kind == QLatin1String("bar")) {
            QVERIFY2(qobject_cast<QSlider *>(widget), qPrintable(name));
        } else {
            QVERIFY2(qobject_cast<QLineEdit *>(widget), qPrintable(name));
        }
    }
    QCOMPARE(listItems, lists);
    QCOMPARE(checkCaptions, captions);
    if (controls.isEmpty()) {
        const QList<QLabel *> labels = pageWidget->findChildren<QLabel *>();
        QCOMPARE(labels.size(), 1);
        QCOMPARE(labels.first()->text().toLower(), QStringLiteral("no options"));
    }
}

void TestCodecSettingsForm::sharedControls()
{
    QCOMPARE(m_form->windowTitle(), QStringLiteral("Codec Settings"));
    // The page tabs are never shown.
    QVERIFY(m_form->findChildren<QTabBar *>().isEmpty());
    auto *pages = control(QStringLiteral("CodecPages"));
    const QStringList outside{"CustomCodecOptionsEdit", "LossyWAVQualityList",
                              "LossyWAVEncoderOptBtn", "SampleList", "ChannelList",
                              "BitDepthList", "CloseBtn"};
    for (const QString &name : outside)
        QVERIFY2(!pages->isAncestorOf(control(name)), qPrintable(name));
    auto items = [this](const char *name) {
        QStringList list;
        auto *box = static_cast<QComboBox *>(control(QString::fromLatin1(name)));
        for (int i = 0; i < box->count(); ++i)
            list.append(box->itemText(i));
        return list;
    };
    QCOMPARE(items("LossyWAVQualityList"),
             (QStringList{"Don't use", "Insane", "Extreme", "High", "Standart", "Economic",
                          "Portable", "Extraportable"}));
    QCOMPARE(items("SampleList"), (QStringList{"Original", "48000", "44100", "32000", "22050",
                                               "11025", "8000", "96000", "192000"}));
    QCOMPARE(items("ChannelList"), (QStringList{"Original", "Mono", "Stereo", "5.1"}));
    QCOMPARE(items("BitDepthList"), (QStringList{"Original", "16", "24", "32"}));
    QCOMPARE(static_cast<QCheckBox *>(control("LossyWAVEncoderOptBtn"))->text(),
             QStringLiteral("Extra encoder options for lossyWAV"));
    QCOMPARE(static_cast<QPushButton *>(control("CloseBtn"))->text(), QStringLiteral("Close"));
}

void TestCodecSettingsForm::freshStartShowsDefaults()
{
    const QStringList expected{
        "FDKMethodList=0",       "FDKBitrateEdit=128",   "FDKVBRBar=3",
        "FDKVBREdit=3",          "FDKVBRBitEdit=48-56 kbps/channel",
        "FAACBitrateEdit=128",   "FHGQualityEdit=6",     "NeroQualityBar=50",
        "NeroQualityEdit=50",    "QaacvQualityEdit=64",  "QaacQualityList=2",
        "AftenQualityEdit=240",  "AftenQualityBar=240",  "AftenBitrateEdit=320",
        "AftenDialogEdit=-31",   "LameEncodeList=2",     "LameVBREdit=2",
        "LameVBRBar=200",        "LameQualityEdit=3",    "LameUseLabelwrightBtn=1",
        "MPCQualityBar=500",     "MPCQualityEdit=5.00",  "OggQualityEdit=6",
        "OggMinBitrateEdit=112", "OggMaxBitrateEdit=160", "OpusCompEdit=8",
        "WMAMethodList=1",       "WMAQualityList=3",     "DCABitrateEdit=1504",
        "DCABitrateBar=1504",    "FLACCompList=5",       "FLACUseLabelwrightBtn=1",
        "FLACCLLevelList=7",     "MACLevelList=1",       "TAKPresetList=4",
        "WavPackBitrateEdit=256", "WavPackCorrectionBtn=1", "WavPackExtraBtn=1",
        "LossyWAVQualityList=0", "SampleList=0",         "ChannelList=0",
        "BitDepthList=0"};
    for (const QString &pair : expected) {
        const QString name = pair.section(QLatin1Char('='), 0, 0);
        QCOMPARE(name + QLatin1Char('=') + valueOf(name), pair);
    }
    // The rules ran once at creation: LAME VBR has no bitrate, Ogg quality no limits.
    QVERIFY(!control("LameBitrateEdit")->isEnabled());
    QVERIFY(!control("OggMinBitrateEdit")->isEnabled());
    QVERIFY(!control("AftenDialogEdit")->isEnabled());
}

void TestCodecSettingsForm::openingShowsThePageOfTheCodec_data()
{
    QTest::addColumn<int>("codec");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<bool>("lossyWav");
    const QStringList names{"FDKAAC", "FFMpeg AAC", "FHGAAC", "NeroAAC", "QAAC", "AC3", "MP3",
                            "Musepack", "Ogg Vorbis", "Opus", "WMA", "dcaenc", "ALAC", "FLAC",
                            "FLACCL", "Monkey's Audio", "TAK", "TTA", "WavPack", "AIFF", "WAV"};
    const QList<int> lossyWavCodecs{12, 13, 14, 15, 16, 17, 18};
    for (int i = 0; i < names.size(); ++i)
        QTest::addRow("%d", i) << i << QStringLiteral("Settings for  ") + names.at(i)
                               << lossyWavCodecs.contains(i);
}

void TestCodecSettingsForm::openingShowsThePageOfTheCodec()
{
    QFETCH(int, codec);
    QFETCH(QString, caption);
    QFETCH(bool, lossyWav);
    QVERIFY(m_form->editCodec(codec));
    QVERIFY(m_form->isVisible());
    QCOMPARE(m_form->windowModality(), Qt::WindowModal);
    QCOMPARE(m_form->windowTitle(), caption);
    QCOMPARE(m_form->shownCodec(), codec);
    QCOMPARE(static_cast<QStackedWidget *>(control("CodecPages"))->currentIndex(), codec);
    QCOMPARE(control("LossyWAVQualityList")->isEnabled(), lossyWav);
    // "Don't use" leaves the extra options off everywhere.
    QVERIFY(!control("LossyWAVEncoderOptBtn")->isEnabled());
}

void TestCodecSettingsForm::dependentControls_data()
{
    // The codec page opened, the actions taken on its controls, and what
    // follows: "Name:on"/"Name:off" for enabled, "Name=value" for what a
    // control shows, "@Key=value" for what settings.ini would store.
    QTest::addColumn<int>("codec");
    QTest::addColumn<QStringList>("actions");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("FDK CBR") << 0 << QStringList{"FDKMethodList=0"}
        << QStringList{"FDKBitrateEdit:on", "FDKVBREdit:off", "FDKVBRBar:off", "FDKVBRBitEdit:off"};
    QTest::newRow("FDK VBR bar") << 0 << QStringList{"FDKMethodList=1", "FDKVBRBar=5"}
        << QStringList{"FDKBitrateEdit:off", "FDKVBREdit:on", "FDKVBRBar:on", "FDKVBRBitEdit:on",
                       "FDKVBREdit=5", "FDKVBRBitEdit=80-96 kbps/channel", "@FDKVBR=5"};
    QTest::newRow("FDK VBR bar low") << 0 << QStringList{"FDKMethodList=1", "FDKVBRBar=1"}
        << QStringList{"FDKVBREdit=1", "FDKVBRBitEdit=32 kbps/channel"};
    QTest::newRow("Fraunhofer CBR") << 2 << QStringList{"FHGMethodList=0"}
        << QStringList{"FHGBitrateEdit:on", "FHGProfileList:on", "FHGQualityEdit:off"};
    QTest::newRow("Fraunhofer VBR") << 2 << QStringList{"FHGMethodList=1", "FHGQualityEdit=4"}
        << QStringList{"FHGBitrateEdit:off", "FHGProfileList:off", "FHGQualityEdit:on", "@FHGQuality=4"};
    QTest::newRow("Fraunhofer quality held in its range") << 2
        << QStringList{"FHGMethodList=1", "FHGQualityEdit=9"}
        << QStringList{"FHGQualityEdit=6", "@FHGQuality=6"};
    QTest::newRow("Opus bitrate held in its range") << 9 << QStringList{"OpusBitrateEdit=5120"}
        << QStringList{"OpusBitrateEdit=512"};
    QTest::newRow("Nero quality bar") << 3 << QStringList{"NeroMethodList=0", "NeroQualityBar=73"}
        << QStringList{"NeroQualityEdit:on", "NeroQualityBar:on", "NeroBitrateEdit:off",
                       "NeroQualityEdit=73", "@NeroQuality2=73"};
    for (int method : {1, 2})
        QTest::addRow("Nero method %d", method) << 3 << QStringList{"NeroMethodList=" + QString::number(method)}
            << QStringList{"NeroQualityEdit:off", "NeroQualityBar:off", "NeroBitrateEdit:on"};
    QTest::newRow("QAAC TVBR") << 4 << QStringList{"QaacEncodeMethodList=1"}
        << QStringList{"QaacvQualityEdit:on", "QaacBitrateEdit:off"};
    for (int method : {0, 2, 3})
        QTest::addRow("QAAC method %d", method) << 4
            << QStringList{"QaacEncodeMethodList=1", "QaacEncodeMethodList=" + QString::number(method)}
            << QStringList{"QaacvQualityEdit:off", "QaacBitrateEdit:on"};
    QTest::newRow("AC3 quality bar") << 5 << QStringList{"AftenEncodeList=0", "AftenQualityBar=512"}
        << QStringList{"AftenQualityEdit:on", "AftenQualityBar:on", "AftenBitrateEdit:off",
                       "AftenQualityEdit=512", "@AftenQuality=512"};
    QTest::newRow("AC3 CBR") << 5 << QStringList{"AftenEncodeList=1", "AftenBitrateEdit=448"}
        << QStringList{"AftenQualityEdit:off", "AftenQualityBar:off", "AftenBitrateEdit:on",
                       "@AftenBitrate=448"};
    QTest::newRow("AC3 dialogue on") << 5 << QStringList{"AftenDialogBtn=1", "AftenDialogEdit=-20"}
        << QStringList{"AftenDialogEdit:on", "@aftendlg2=1", "@AfternDlg=-20"};
    QTest::newRow("AC3 dialogue off again") << 5 << QStringList{"AftenDialogBtn=1", "AftenDialogBtn=0"}
        << QStringList{"AftenDialogEdit:off", "@aftendlg2=0"};
    QTest::newRow("LAME VBR bar") << 6 << QStringList{"LameEncodeList=2", "LameVBRBar=450"}
        << QStringList{"LameVBREdit:on", "LameVBRBar:on", "LameBitrateEdit:off",
                       "LameVBREdit=4.5", "@LameVBR2=4.5", "@LameQBar=450"};
    QTest::newRow("LAME bar at zero") << 6 << QStringList{"LameVBRBar=0"} << QStringList{"LameVBREdit=0"};
    for (int method : {0, 1})
        QTest::addRow("LAME method %d", method) << 6
            << QStringList{"LameEncodeList=" + QString::number(method), "LameBitrateEdit=320"}
            << QStringList{"LameVBREdit:off", "LameVBRBar:off", "LameBitrateEdit:on", "@LameBit=320",
                           "@LAmeEncode=" + QString::number(method)};
    QTest::newRow("LAME tags by the encoder") << 6 << QStringList{"LameUseLabelwrightBtn=0"}
        << QStringList{"LameTagList:on", "@lamelabelwright=0"};
    QTest::newRow("LAME tags by the tag tool") << 6 << QStringList{"LameUseLabelwrightBtn=1"}
        << QStringList{"LameTagList:off"};
    QTest::newRow("MusePack bar") << 7 << QStringList{"MPCQualityBar=725"}
        << QStringList{"MPCQualityEdit=7.25", "@MPC=725"};
    QTest::newRow("Ogg quality") << 8 << QStringList{"OggencodeList=0"}
        << QStringList{"OggQualityEdit:on", "OggBitrateEdit:off", "OggManagedBitrateBtn:off",
                       "OggMinBitrateEdit:off", "OggMaxBitrateEdit:off"};
    QTest::newRow("Ogg bitrate") << 8 << QStringList{"OggencodeList=1"}
        << QStringList{"OggQualityEdit:off", "OggBitrateEdit:on", "OggManagedBitrateBtn:on",
                       "OggMinBitrateEdit:on", "OggMaxBitrateEdit:on"};
    QTest::newRow("Ogg managed") << 8 << QStringList{"OggencodeList=1", "OggManagedBitrateBtn=1"}
        << QStringList{"OggBitrateEdit:on", "OggMinBitrateEdit:off", "OggMaxBitrateEdit:off",
                       "@OggManaged=1"};
    // The bitrate bounds the limits: a minimum above it cannot be typed, a
    // maximum left below it is raised to it.
    QTest::newRow("Ogg limits follow the bitrate") << 8
        << QStringList{"OggencodeList=1", "OggBitrateEdit=192", "OggMaxBitrateEdit=256",
                       "OggMinBitrateEdit=128"}
        << QStringList{"OggMaxBitrateEdit=256", "OggMinBitrateEdit=128", "@OggMax=256", "@OggMin=128"};
    QTest::newRow("Ogg maximum above the bitrate only") << 8
        << QStringList{"OggencodeList=1", "OggBitrateEdit=192", "OggMaxBitrateEdit=9"}
        << QStringList{"OggMaxBitrateEdit=192", "@OggMax=192"};
    QTest::newRow("Ogg minimum below the bitrate only") << 8
        << QStringList{"OggencodeList=1", "OggBitrateEdit=96", "OggMinBitrateEdit=112"}
        << QStringList{"OggMinBitrateEdit=11"};
    QTest::newRow("WMA quality") << 10 << QStringList{"WMAMethodList=0"}
        << QStringList{"WMAQualityList:on", "WMABitrateEdit:off"};
    QTest::newRow("WMA bitrate") << 10 << QStringList{"WMAMethodList=1"}
        << QStringList{"WMAQualityList:off", "WMABitrateEdit:on"};
    QTest::newRow("dcaenc bar moves the edit") << 11 << QStringList{"DCABitrateBar=2000"}
        << QStringList{"DCABitrateEdit=2000"};
    QTest::newRow("dcaenc edit moves the bar") << 11 << QStringList{"DCABitrateEdit=640"}
        << QStringList{"DCABitrateBar=640"};
    QTest::newRow("WavPack hybrid") << 18 << QStringList{"WavPackMethodList=1", "WavPackBitrateEdit=320"}
        << QStringList{"WavPackBitrateEdit:on", "WavPackCorrectionBtn:on", "LossyWAVQualityList:off",
                       "LossyWAVEncoderOptBtn:off", "@WPBitrate=320"};
    QTest::newRow("WavPack lossless") << 18 << QStringList{"WavPackMethodList=0"}
        << QStringList{"WavPackBitrateEdit:off", "WavPackCorrectionBtn:off", "LossyWAVQualityList:on"};
    QTest::newRow("lossyWAV chosen") << 13 << QStringList{"LossyWAVQualityList=3", "LossyWAVEncoderOptBtn=1"}
        << QStringList{"LossyWAVQualityList:on", "LossyWAVEncoderOptBtn:on", "@lossywav=3", "@lossyextra=1"};
    QTest::newRow("lossyWAV back to Don't use") << 13
        << QStringList{"LossyWAVQualityList=3", "LossyWAVQualityList=0"}
        << QStringList{"LossyWAVEncoderOptBtn:off"};
    QTest::newRow("decoder options") << 6 << QStringList{"SampleList=2", "ChannelList=2", "BitDepthList=1"}
        << QStringList{"@Sample=2", "@Channel=2", "@Depth=1"};
    QTest::newRow("FFMpeg AAC typed bitrate") << 1 << QStringList{"FAACBitrateEdit=200"}
        << QStringList{"@FAACBitrate=200"};
}

void TestCodecSettingsForm::dependentControls()
{
    QFETCH(int, codec);
    QFETCH(QStringList, actions);
    QFETCH(QStringList, expected);
    QVERIFY(m_form->editCodec(codec));
    for (const QString &action : actions)
        act(action);
    for (const QString &expectation : expected) {
        if (expectation.startsWith(QLatin1Char('@'))) {
            const QString key = expectation.mid(1).section(QLatin1Char('='), 0, 0);
            QCOMPARE(QLatin1Char('@') + key + QLatin1Char('=') + storedValue(key), expectation);
        } else if (expectation.contains(QLatin1Char('='))) {
            const QString name = expectation.section(QLatin1Char('='), 0, 0);
            QCOMPARE(name + QLatin1Char('=') + valueOf(name), expectation);
        } else {
            const QString name = expectation.section(QLatin1Char(':'), 0, 0);
            const QString state = control(name)->isEnabled() ? QStringLiteral("on") : QStringLiteral("off");
            QCOMPARE(name + QLatin1Char(':') + state, expectation);
        }
    }
    QVERIFY(m_prompt.calls.isEmpty());
}

void TestCodecSettingsForm::qaacHeWarning_data()
{
    QTest::addColumn<QStringList>("actions");
    QTest::addColumn<bool>("warned");
    QTest::addColumn<QString>("method");
    QTest::addColumn<QString>("he");
    QTest::newRow("HE checked while TVBR") << QStringList{"QaacEncodeMethodList=1", "QaacHEBtn=1"}
                                           << true << "1" << "0";
    QTest::newRow("TVBR chosen while HE") << QStringList{"QaacHEBtn=1", "QaacEncodeMethodList=1"}
                                          << true << "1" << "0";
    QTest::newRow("HE with ABR") << QStringList{"QaacEncodeMethodList=0", "QaacHEBtn=1"} << false << "0" << "1";
    QTest::newRow("HE with CVBR, then CBR") << QStringList{"QaacHEBtn=1", "QaacEncodeMethodList=2",
                                                         "QaacEncodeMethodList=3"}
                                            << false << "3" << "1";
    QTest::newRow("HE unchecked under TVBR") << QStringList{"QaacEncodeMethodList=1", "QaacHEBtn=0"}
                                             << false << "1" << "0";
}

void TestCodecSettingsForm::qaacHeWarning()
{
    QFETCH(QStringList, actions);
    QFETCH(bool, warned);
    QFETCH(QString, method);
    QFETCH(QString, he);
    QVERIFY(m_form->editCodec(4));
    for (const QString &action : actions)
        act(action);
    const QStringList warning{QStringLiteral("message|Warning|TVBR is not available with HE AAC mode.")};
    QCOMPARE(m_prompt.calls, warned ? warning : QStringList());
    QCOMPARE(valueOf("QaacEncodeMethodList"), method);
    QCOMPARE(valueOf("QaacHEBtn"), he);
    QCOMPARE(storedValue("QaacHE"), he);
}

void TestCodecSettingsForm::valuesSurviveCloseAndRestart()
{
    QSignalSpy closed(m_form.get(), &TCodecSettingsForm::closed);
    QVERIFY(m_form->editCodec(6));
    act("LameEncodeList=0");
    act("LameBitrateEdit=320");
    act("LameQualityEdit=0");
    act("LameUseLabelwrightBtn=0");
    act("LameTagList=2");
    act("LameChannelList=5");
    act("MPCQualityBar=650");
    act("OggQualityEdit=7.5");
    act("TAKMd5Btn=1");
    act("FLACCLLevelList=11");
    act("SampleList=3");
    act("CustomCodecOptionsEdit=--preset \"insane\" -b 320");
    QTest::mouseClick(static_cast<QPushButton *>(control("CloseBtn")), Qt::LeftButton);
    QVERIFY(!m_form->isVisible());
    QCOMPARE(closed.count(), 1);

    // Stored where they belong.
    const IniFile settings(m_folders.settingsFile());
    QCOMPARE(settings.readString("Settings", "LAmeEncode"), QStringLiteral("0"));
    QCOMPARE(settings.readString("settings", "lamechannel"), QStringLiteral("5"));
    QCOMPARE(settings.readString("tak", "md5"), QStringLiteral("1"));
    QCOMPARE(settings.readString("sox", "Sample"), QStringLiteral("3"));
    QCOMPARE(IniFile(m_folders.customFile()).readString("cmd", "lame"),
             QStringLiteral("--preset \"insane\" -b 320"));

    createForm();
    QVERIFY(m_form->editCodec(6));
    const QStringList expected{"LameEncodeList=0", "LameBitrateEdit=320", "LameQualityEdit=0",
                               "LameUseLabelwrightBtn=0", "LameTagList=2", "LameChannelList=5",
                               "MPCQualityBar=650", "MPCQualityEdit=6.50", "OggQualityEdit=7.5",
                               "TAKMd5Btn=1", "FLACCLLevelList=11", "SampleList=3",
                               "CustomCodecOptionsEdit=--preset \"insane\" -b 320"};
    for (const QString &pair : expected) {
        const QString name = pair.section(QLatin1Char('='), 0, 0);
        QCOMPARE(name + QLatin1Char('=') + valueOf(name), pair);
    }
    // The rules ran on the loaded values.
    QVERIFY(control("LameBitrateEdit")->isEnabled());
    QVERIFY(control("LameTagList")->isEnabled());
    QCOMPARE(m_settings.lameBitrate, QStringLiteral("320"));
}

void TestCodecSettingsForm::customOptionsStayWithTheirCodec()
{
    const int codecs = CodecListEntries().size();
    // Switching codecs while the window is open keeps each text with its codec.
    for (int i = 0; i < codecs; ++i) {
        QVERIFY(m_form->editCodec(i));
        act(QStringLiteral("CustomCodecOptionsEdit=--opt %1").arg(i));
    }
    m_form->close();
    createForm();
    for (int i = 0; i < codecs; ++i) {
        QVERIFY(m_form->editCodec(i));
        QCOMPARE(valueOf("CustomCodecOptionsEdit"), QStringLiteral("--opt %1").arg(i));
        QCOMPARE(m_custom.text(i), QStringLiteral("--opt %1").arg(i));
    }
    QCOMPARE(IniFile(m_folders.customFile()).readString("cmd", "flaccl"), QStringLiteral("--opt 14"));

    // Clearing one codec's text leaves the others.
    act("CustomCodecOptionsEdit=");
    m_form->close();
    createForm();
    QCOMPARE(m_custom.text(codecs - 1), QString());
    QCOMPARE(m_custom.text(codecs - 2), QStringLiteral("--opt %1").arg(codecs - 2));
}

void TestCodecSettingsForm::escapeClosesAndSaves()
{
    QVERIFY(!m_form->editCodec(-1));
    QVERIFY(!m_form->editCodec(CodecListEntries().size()));
    QVERIFY(!m_form->isVisible());

    QSignalSpy closed(m_form.get(), &TCodecSettingsForm::closed);
    QVERIFY(m_form->editCodec(9));
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
    act("OpusBitrateEdit=96");
    QTest::keyClick(control("OpusBitrateEdit"), Qt::Key_Escape);
    QVERIFY(!m_form->isVisible());
    QCOMPARE(closed.count(), 1);
    QCOMPARE(IniFile(m_folders.settingsFile()).readString("Settings", "OpusBitrate"),
             QStringLiteral("96"));
}

void TestCodecSettingsForm::presetFillsTheControls()
{
    const QString folder = m_programDir + QStringLiteral("/profiles");
    QDir().mkpath(folder);
    QFile file(folder + QStringLiteral("/lame 320.ini"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("[general]\nencoder=6\nLAmeEncode=0\nLameBit=320\nlamelabelwright=0\nChannel=2\n");
    file.close();
    QVERIFY(m_form->editCodec(6));
    act("OggQualityEdit=3"); // another codec's value stays
    const int codec = m_form->applyPreset(TPreset::fromFile(file.fileName()));
    QCOMPARE(codec, 6);
    QCOMPARE(valueOf("LameEncodeList"), QStringLiteral("0"));
    QCOMPARE(valueOf("LameBitrateEdit"), QStringLiteral("320"));
    QCOMPARE(valueOf("SampleList"), QStringLiteral("2")); // no "Sample": 44100
    QCOMPARE(valueOf("ChannelList"), QStringLiteral("2"));
    QCOMPARE(valueOf("OggQualityEdit"), QStringLiteral("3"));
    QVERIFY(control("LameBitrateEdit")->isEnabled());
    QVERIFY(!control("LameVBRBar")->isEnabled());
    QVERIFY(control("LameTagList")->isEnabled());
}

void TestCodecSettingsForm::fraunhoferNoteOpensTheReadme()
{
    QVERIFY(m_form->editCodec(2));
    auto *note = m_form->findChild<QLabel *>(QStringLiteral("FHGReadmeLabel"));
    QVERIFY(note);
    Q_EMIT note->linkActivated(QStringLiteral("readme"));
    QVERIFY(m_desktop.calls.isEmpty()); // no read-me: nothing opens

    const QString readme = FhgReadmePath(m_programDir);
    QCOMPARE(readme, m_programDir + QStringLiteral("/tools/fhgaacenc/Readme.txt"));
    QDir().mkpath(QFileInfo(readme).path());
    QFile file(readme);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    Q_EMIT note->linkActivated(QStringLiteral("readme"));
    QCOMPARE(m_desktop.calls, QStringList{"openUrl|" + QUrl::fromLocalFile(readme).toString()});
}

void TestCodecSettingsForm::emptyBitrateBoxesBecome128_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("expected");
    QTest::newRow("LAME bitrate emptied") << "LameBitrateEdit" << "" << "128";
    QTest::newRow("AC3 bitrate emptied") << "AftenBitrateEdit" << "" << "128";
    QTest::newRow("Ogg minimum emptied") << "OggMinBitrateEdit" << "" << "128";
    QTest::newRow("a value stays") << "LameBitrateEdit" << "96" << "96";
    // Not a bitrate box: the rule leaves it alone.
    QTest::newRow("LAME VBR quality") << "LameVBREdit" << "" << "";
}

void TestCodecSettingsForm::emptyBitrateBoxesBecome128()
{
    QFETCH(QString, name);
    QFETCH(QString, typed);
    QFETCH(QString, expected);
    auto *edit = qobject_cast<QLineEdit *>(control(name));
    QVERIFY(edit);
    edit->setText(typed);
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(edit, &leave);
    QCOMPARE(edit->text(), expected);
    // The model the command lines are built from holds the same text.
    if (name == QLatin1String("LameBitrateEdit"))
        QCOMPARE(m_settings.lameBitrate, expected);
}

QTEST_MAIN(TestCodecSettingsForm)
#include "tst_codecsettingsform.moc"
