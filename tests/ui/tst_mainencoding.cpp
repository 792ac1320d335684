// The main window's codec and preset choosers together with the codec
// settings window.
#include "builders/CodecList.h"
#include "builders/CodecSummary.h"
#include "builders/RunAssembly.h"
#include "common/IniFile.h"
#include "fixtures/MainWindowFixture.h"
#include "ui/BottomControls.h"
#include "ui/MainMenus.h"
#include "ui/UnitCodecSettings.h"
#include "ui/UnitMain.h"
#include "ui/UnitMainCommands.h"
#include "ui/UnitMainEncoding.h"
#include "ui/UnitMainRun.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <memory>

using namespace MainWindowFixture;

class TestMainEncoding : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void presetsAreListedByName();
    void shownChoiceIsWhatStartUses_data();
    void shownChoiceIsWhatStartUses();
    void choosingAPresetSelectsItsCodec_data();
    void choosingAPresetSelectsItsCodec();
    void searchSelectsFirstMatchAndClearingReturns();
    void summaryFollowsCodecAndMethod();
    void codecOptionsOpenTheChosenCodecsPage();
    void summaryDoubleClickOpensOnlyWhenEncoding_data();
    void summaryDoubleClickOpensOnlyWhenEncoding();
    void closingSavesCodecSettings();

private:
    void writePreset(const QString &name, const QByteArray &text);
    void showWindows();
    BottomControls *bottom() { return m_form->bottom(); }

    std::unique_ptr<World> m_world;
    std::unique_ptr<TMainForm> m_form;
    TCodecSettingsForm *m_codecWindow = nullptr;
};

void TestMainEncoding::init()
{
    m_world = std::make_unique<World>();
    writePreset(QStringLiteral("LAME MP3 CBR 320 kbps"),
                "[general]\nencoder=6\nLAmeEncode=0\nLameBit=320\n");
    writePreset(QStringLiteral("FLAC level 8"), "[general]\nencoder=13\nFlacComp=8\n");
    writePreset(QStringLiteral("No codec"), "[general]\nSample=3\n");
    // For the search: "320" before "lame" does not match "lame 320"; a later
    // name that matches is not the first.
    writePreset(QStringLiteral("Ogg from 320 lame"), "[general]\nencoder=8\n");
    writePreset(QStringLiteral("Vorbis lame 128 then 320"), "[general]\nencoder=8\n");
}

void TestMainEncoding::cleanup()
{
    m_form.reset();
    m_world.reset();
}

void TestMainEncoding::writePreset(const QString &name, const QByteArray &text)
{
    const QString folder = m_world->programDir() + QStringLiteral("/profiles/");
    QDir().mkpath(folder);
    QFile file(folder + name + QStringLiteral(".ini"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(text);
}

void TestMainEncoding::showWindows()
{
    m_form = std::make_unique<TMainForm>(m_world->context());
    EncodingControls *encoding = m_form->encoding();
    m_codecWindow = new TCodecSettingsForm(encoding->codecSettings(), encoding->customOptions(),
                                           m_world->folders(), m_world->prompt,
                                           m_world->desktop, m_form.get());
    encoding->setCodecSettingsForm(m_codecWindow);
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
}

void TestMainEncoding::presetsAreListedByName()
{
    showWindows();
    QComboBox *list = bottom()->ProfilesList;
    QStringList names;
    for (int i = 0; i < list->count(); ++i)
        names.append(list->itemText(i));
    QCOMPARE(names, (QStringList{"FLAC level 8", "LAME MP3 CBR 320 kbps", "No codec",
                                 "Ogg from 320 lame", "Vorbis lame 128 then 320"}));
    QCOMPARE(list->currentIndex(), 0);
}

void TestMainEncoding::shownChoiceIsWhatStartUses_data()
{
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<int>("codecIndex");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("lameBitrate");
    // A fresh home shows the presets page with the first preset; its codec
    // is the one in force, not the stored default codec (LAME).
    QTest::newRow("fresh home") << QByteArray() << 13 << int(etFLAC) << QString();
    // A stored codec index that disagrees with the stored preset.
    QTest::newRow("presets page")
        << QByteArray("[Settings]\nCodec=13\nprofile2=1\n[seetings]\nmodesliderindex=0\n")
        << 6 << int(etLAME) << "320";
    // On the codecs page the codec list alone decides.
    QTest::newRow("codecs page")
        << QByteArray("[Settings]\nCodec=8\nprofile2=1\n[seetings]\nmodesliderindex=1\n")
        << 8 << int(etOgg) << QString();
}

void TestMainEncoding::shownChoiceIsWhatStartUses()
{
    QFETCH(QByteArray, stored);
    QFETCH(int, codecIndex);
    QFETCH(int, kind);
    QFETCH(QString, lameBitrate);
    if (!stored.isEmpty()) {
        QDir().mkpath(QFileInfo(m_world->settingsFile()).absolutePath());
        QFile file(m_world->settingsFile());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(stored);
    }
    showWindows();
    QCOMPARE(bottom()->AudioCodecList->currentIndex(), codecIndex);
    QCOMPARE(int(m_form->encoding()->currentEncoder()), kind);
    QCOMPARE(bottom()->SummaryLabel->text(),
             CodecSummaryLabel(TEncoderType(kind), m_form->encoding()->codecSettings()));

    // What Start would assemble from the window now.
    const RunInputs inputs = m_form->run()->currentInputs();
    QCOMPARE(int(AssembleRunSettings(inputs).codec), kind);
    QCOMPARE(CodecSummaryLabel(inputs.codecKind(), inputs.codec), bottom()->SummaryLabel->text());
    if (!lameBitrate.isEmpty())
        QCOMPARE(inputs.codec.lameBitrate, lameBitrate);
}

void TestMainEncoding::choosingAPresetSelectsItsCodec_data()
{
    QTest::addColumn<int>("preset");
    QTest::addColumn<int>("codecIndex");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("sampleRate");
    // A preset without "Sample" resamples to 44100.
    QTest::newRow("LAME") << 1 << 6 << int(etLAME) << "44100";
    QTest::newRow("FLAC") << 0 << 13 << int(etFLAC) << "44100";
    // A preset without a codec leaves the codec as it was.
    QTest::newRow("no codec") << 2 << 9 << int(etOpus) << "32000";
}

void TestMainEncoding::choosingAPresetSelectsItsCodec()
{
    QFETCH(int, preset);
    QFETCH(int, codecIndex);
    QFETCH(int, kind);
    QFETCH(QString, sampleRate);
    showWindows();
    bottom()->AudioCodecList->setCurrentIndex(9); // Opus
    bottom()->ProfilesList->setCurrentIndex(preset == 0 ? 1 : 0);
    bottom()->ProfilesList->setCurrentIndex(preset);
    QCOMPARE(bottom()->AudioCodecList->currentIndex(), codecIndex);
    QCOMPARE(int(m_form->encoding()->currentEncoder()), kind);
    QCOMPARE(bottom()->ProfilesList->toolTip(), bottom()->ProfilesList->currentText());
    QCOMPARE(bottom()->SummaryLabel->text(),
             CodecSummaryLabel(TEncoderType(kind), m_form->encoding()->codecSettings()));
    QVERIFY2(bottom()->SummaryLabel->text().startsWith(QStringLiteral("Sample rate: ") +
                                                        sampleRate + QStringLiteral(" | ")),
             qPrintable(bottom()->SummaryLabel->text()));
    if (preset == 1)
        QCOMPARE(m_form->encoding()->codecSettings().lameBitrate, QStringLiteral("320"));
}

void TestMainEncoding::searchSelectsFirstMatchAndClearingReturns()
{
    showWindows();
    QComboBox *list = bottom()->ProfilesList;
    list->setCurrentIndex(2);
    QLineEdit *search = bottom()->EditSearch;
    search->setFocus();
    QTRY_VERIFY(search->hasFocus());
    QTest::keyClicks(search, QStringLiteral("lame 320"));
    QCOMPARE(list->currentText(), QStringLiteral("LAME MP3 CBR 320 kbps"));
    QCOMPARE(bottom()->AudioCodecList->currentIndex(), 6);
    QTest::keyClicks(search, QStringLiteral("zzz")); // no match: the selection stays
    QCOMPARE(list->currentText(), QStringLiteral("LAME MP3 CBR 320 kbps"));
    search->clear();
    QCOMPARE(list->currentIndex(), 2); // the preset chosen when the box was entered
}

void TestMainEncoding::summaryFollowsCodecAndMethod()
{
    showWindows();
    QLabel *summary = bottom()->SummaryLabel;
    bottom()->AudioCodecList->setCurrentIndex(8);
    const QString oggSummary = summary->text();
    QVERIFY(oggSummary.startsWith(QStringLiteral("Sample rate: ")));
    bottom()->AudioCodecList->setCurrentIndex(13);
    QVERIFY(summary->text() != oggSummary);

    auto *method = m_form->findChild<QComboBox *>(QStringLiteral("AudioMethodList"));
    method->setCurrentIndex(1);
    QCOMPARE(summary->text(), QStringLiteral("Copying audio"));
    method->setCurrentIndex(0);
    QCOMPARE(summary->text(), CodecSummaryLabel(etFLAC, m_form->encoding()->codecSettings()));
}

void TestMainEncoding::codecOptionsOpenTheChosenCodecsPage()
{
    showWindows();
    bottom()->AudioCodecList->setCurrentIndex(18);
    bottom()->CodecSettingsBtn->click();
    QTRY_VERIFY(m_codecWindow->isVisible());
    QCOMPARE(m_codecWindow->shownCodec(), 18);
    m_codecWindow->close();
}

void TestMainEncoding::summaryDoubleClickOpensOnlyWhenEncoding_data()
{
    QTest::addColumn<int>("method");
    QTest::addColumn<bool>("opens");
    QTest::newRow("Encode Audio") << 0 << true;
    QTest::newRow("Merge Audio") << 2 << false;
}

void TestMainEncoding::summaryDoubleClickOpensOnlyWhenEncoding()
{
    QFETCH(int, method);
    QFETCH(bool, opens);
    showWindows();
    m_form->findChild<QComboBox *>(QStringLiteral("AudioMethodList"))->setCurrentIndex(method);
    QTest::mouseDClick(bottom()->SummaryLabel, Qt::LeftButton);
    QCOMPARE(m_codecWindow->isVisible(), opens);
    m_codecWindow->close();
}

void TestMainEncoding::closingSavesCodecSettings()
{
    showWindows();
    // Every codec's custom text, FLACCL's included, is stored on closing.
    const int codecs = CodecListEntries().size();
    for (int i = 0; i < codecs; ++i)
        m_form->encoding()->customOptions().setText(i, QStringLiteral(" --opt \"%1\"").arg(i));
    m_form->encoding()->codecSettings().lameBitrate = QStringLiteral("224");
    m_world->prompt.answerYes = true;
    m_form->menus()->E1->trigger();
    QVERIFY(QFile::exists(m_world->folders().customFile()));
    const CustomOptions stored = CustomOptions::load(m_world->folders().customFile());
    for (int i = 0; i < codecs; ++i)
        QCOMPARE(stored.text(i), QStringLiteral(" --opt \"%1\"").arg(i));
    QCOMPARE(LoadCodecSettings(m_world->settingsFile()).lameBitrate, QStringLiteral("224"));
}

QTEST_MAIN(TestMainEncoding)
#include "tst_mainencoding.moc"
