/*
 * Exercises codec presets from the file on disk to the settings they change, and the search box
 * that picks one. Most tests write small preset files into a temporary program folder, load them
 * with LoadPresets and apply one by name to a CodecSettings object that was given telling values
 * beforehand. ApplyPreset returns the codec index, or -1 if the preset names no usable one, and
 * changes the settings in place, so the order of two calls on one object matters. The search tests
 * go from typed text to a mask, from the mask to a match, and then to the selected index. The last
 * test runs the same steps on the presets in the real program folder.
 */
#include "builders/CodecList.h"
#include "builders/CodecSettings.h"
#include "builders/UnitPresets.h"
#include "common/IniFile.h"
#include "fixtures/TestMedia.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// A program folder with the given presets (name -> "general" section text).
class PresetFolderFixture
{
public:
    using Preset = std::pair<const char *, const char *>; // file name, keys
    // Writes each file to the profiles subfolder and puts the [general] header in front, so
    // callers list only the keys. A file that cannot be opened is left out without a message here
    // and shows up later as a missing preset.
    explicit PresetFolderFixture(std::initializer_list<Preset> presets)
    {
        QDir(m_dir.path()).mkdir(QStringLiteral("profiles"));
        for (const Preset &preset : presets) {
            QFile file(m_dir.filePath(QStringLiteral("profiles/") + QString::fromUtf8(preset.first)));
            if (file.open(QIODevice::WriteOnly))
                file.write(QByteArray("[general]\n") + preset.second);
        }
    }
    // The folder is deleted together with the fixture, so the fixture must outlive the loading of
    // its presets.
    QString programDir() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
};

// Finds a preset by its exact name, case included. The reference points into the given vector,
// which must stay alive and unchanged meanwhile. A missing name ends the whole test program
// through qFatal, as there is nothing to return.
const TPreset &named(const QVector<TPreset> &presets, const char *name)
{
    for (const TPreset &preset : presets) {
        if (preset.name == QLatin1String(name))
            return preset;
    }
    qFatal("no preset %s", name);
}

QStringList names(const QVector<TPreset> &presets)
{
    QStringList list;
    for (const TPreset &preset : presets)
        list.append(preset.name);
    return list;
}

} // namespace

class TestPresets : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void loadsThePresetFolder();
    void missingFolderGivesNoPresets();
    void presetWithoutSampleResamplesTo44100();
    void appliesTheCodecKeys();
    void otherCodecsChangeOnlyDecoderOptions();
    void presetWithoutEncoder();
    void searchMask_data();
    void searchMask();
    void wildcard_data();
    void wildcard();
    void searchBox();
    void shippedPresets();
};

void TestPresets::loadsThePresetFolder()
{
    // The files are listed out of order to show that the result is sorted by name. notes.txt holds
    // a valid encoder key but lacks the .ini extension, so it is not loaded, and a preset without
    // the key gets -1.
    const PresetFolderFixture folder({{"b lame 128.ini", "encoder=6\n"},
                                      {"A flac.ini", "encoder=13\n"},
                                      {"no encoder.ini", "Sample=1\n"},
                                      {"notes.txt", "encoder=1\n"}});
    const QVector<TPreset> presets = LoadPresets(folder.programDir());
    QCOMPARE(names(presets), QStringList({"A flac", "b lame 128", "no encoder"}));
    QCOMPARE(presets.at(0).codecIndex, 13);
    QCOMPARE(presets.at(1).codecIndex, 6);
    QCOMPARE(presets.at(2).codecIndex, -1);
    QCOMPARE(presets.at(1).path, folder.programDir() + QStringLiteral("/profiles/b lame 128.ini"));
}

void TestPresets::missingFolderGivesNoPresets()
{
    QTemporaryDir dir;
    QVERIFY(LoadPresets(dir.path()).isEmpty());
}

// A missing Sample key means 44100, while an explicit Sample=0 is kept as 0. Missing Channel and
// Depth keys give 0.
void TestPresets::presetWithoutSampleResamplesTo44100()
{
    const PresetFolderFixture folder({{"ogg.ini", "encoder=8\nChannel=2\n"},
                                      {"ogg original.ini", "encoder=8\nSample=0\nDepth=1\n"}});
    const QVector<TPreset> presets = LoadPresets(folder.programDir());
    CodecSettings settings;
    // Values other than the expected ones, so that a key which is merely left alone cannot pass
    // for one that was reset.
    settings.sampleRate = 5;
    settings.bitDepth = 3;
    QCOMPARE(ApplyPreset(named(presets, "ogg"), settings), 8);
    // Compares the text of the list entry, so the check does not depend on the position of 44100
    // in the list.
    QCOMPARE(CodecLists::ItemText(CodecLists::SampleRates(), settings.sampleRate),
             QStringLiteral("44100"));
    QCOMPARE(settings.channels, 2);
    QCOMPARE(settings.bitDepth, 0);

    QCOMPARE(ApplyPreset(named(presets, "ogg original"), settings), 8);
    QCOMPARE(settings.sampleRate, 0);
    QCOMPARE(settings.bitDepth, 1);
    // The first preset set the channels to 2. The second has no Channel key, so they go back to 0
    // and do not carry over.
    QCOMPARE(settings.channels, 0);
}

// The codec's keys are read; a key the preset lacks takes its default, not the
// value the window held.
void TestPresets::appliesTheCodecKeys()
{
    // The keys are spelled in mixed case, such as LAmeEncode and lamechannel, and must still be
    // found.
    const PresetFolderFixture folder(
        {{"lame.ini", "encoder=6\nLAmeEncode=0\nLameBit=320\nlamechannel=2\nlamelabelwright=0\n"},
         {"mpc.ini", "encoder=7\nMPC=800\n"}});
    const QVector<TPreset> presets = LoadPresets(folder.programDir());
    CodecSettings settings;
    // Neither preset has a key for these three. The two LAME values must return to their defaults
    // 3 and 2, while the Ogg value must survive because its codec is not the one applied.
    settings.lameQuality = QStringLiteral("7");
    settings.lameVbr = QStringLiteral("5");
    settings.oggQuality = QStringLiteral("9");

    QCOMPARE(ApplyPreset(named(presets, "lame"), settings), 6);
    QCOMPARE(settings.lameMethod, int(CodecLists::LameCbr));
    QCOMPARE(settings.lameBitrate, QStringLiteral("320"));
    QCOMPARE(settings.lameChannelMode, 2);
    QCOMPARE(settings.lameUseTagTool, false);
    QCOMPARE(settings.lameQuality, QStringLiteral("3"));
    QCOMPARE(settings.lameVbr, QStringLiteral("2"));
    QCOMPARE(settings.oggQuality, QStringLiteral("9")); // another codec's value stays

    QCOMPARE(ApplyPreset(named(presets, "mpc"), settings), 7);
    // The preset stores the quality in hundredths: 800 is shown as 8.00.
    QCOMPARE(settings.mpcQualityText(), QStringLiteral("8.00"));
}

// For this codec only decoder options such as the sample rate are taken over. Its own bitrate and
// method keys, and the FLAC key, must leave no trace.
void TestPresets::otherCodecsChangeOnlyDecoderOptions()
{
    const PresetFolderFixture folder(
        {{"qaac.ini", "encoder=4\nQaacBitrate=320\nQaacEncode=3\nSample=1\nFlacComp=0\n"}});
    CodecSettings settings;
    // The settings are compared as saved text, which covers all the fields that writeTo stores.
    // The snapshot has to be taken before the preset is applied.
    const QString before = [&] {
        IniFile ini;
        settings.writeTo(ini);
        return ini.toText();
    }();
    QCOMPARE(ApplyPreset(LoadPresets(folder.programDir()).at(0), settings), 4);
    QCOMPARE(settings.sampleRate, 1);
    // Undoes the one expected change. Any other difference from the snapshot is then a value the
    // preset should not have touched.
    settings.sampleRate = 0;
    IniFile after;
    settings.writeTo(after);
    QCOMPARE(after.toText(), before);
}

// A missing encoder and the out-of-range index 21 both return -1, yet the channel setting is still
// applied. LameBit=320 has no effect without an encoder, so the bitrate stays at 128.
void TestPresets::presetWithoutEncoder()
{
    const PresetFolderFixture folder({{"odd.ini", "LameBit=320\nChannel=1\n"},
                                      {"beyond.ini", "encoder=21\nChannel=3\n"}});
    const QVector<TPreset> presets = LoadPresets(folder.programDir());
    CodecSettings settings;
    QCOMPARE(ApplyPreset(named(presets, "beyond"), settings), -1);
    QCOMPARE(settings.channels, 3);
    QCOMPARE(ApplyPreset(named(presets, "odd"), settings), -1);
    QCOMPARE(settings.channels, 1);
    QCOMPARE(settings.lameBitrate, QStringLiteral("128"));
}

// Each blank becomes an asterisk, with one more added at both ends. A leading blank is not
// trimmed, which is why " ogg" starts with two.
void TestPresets::searchMask_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("mask");
    QTest::newRow("two words") << "lame 320" << "*lame*320*";
    QTest::newRow("one word") << "flac" << "*flac*";
    QTest::newRow("leading blank") << " ogg" << "**ogg*";
}

void TestPresets::searchMask()
{
    QFETCH(QString, text);
    QFETCH(QString, mask);
    QCOMPARE(PresetSearchMask(text), mask);
}

// The asterisk and the question mark are the only special characters in these masks. "Opus 6"
// fails against "*opus ?6*" because the question mark must use up one character before the 6.
void TestPresets::wildcard_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("mask");
    QTest::addColumn<bool>("matches");
    QTest::newRow("case ignored") << "LAME MP3 CBR 320 kbps" << "*lame*320*" << true;
    QTest::newRow("order counts") << "320 kbps LAME" << "*lame*320*" << false;
    QTest::newRow("question mark") << "Opus 96" << "*opus ?6*" << true;
    QTest::newRow("question mark needs a character") << "Opus 6" << "*opus ?6*" << false;
    QTest::newRow("brackets are plain") << "AAC [HE]" << "*[he]*" << true;
    // Read as a character class, [he] would match the h, so this row fails if the mask is passed
    // on as a pattern with brackets left active.
    QTest::newRow("brackets are not a class") << "AAC h" << "*[he]*" << false;
    QTest::newRow("dots are plain") << "v0.1" << "*0.1*" << true;
    QTest::newRow("dots are not any character") << "v0x1" << "*0.1*" << false;
}

void TestPresets::wildcard()
{
    QFETCH(QString, name);
    QFETCH(QString, mask);
    QFETCH(bool, matches);
    QCOMPARE(WildcardMatches(name, mask), matches);
}

// Typing selects the first matching preset; no match keeps the selection;
// clearing the box returns to the preset selected when the box was entered.
void TestPresets::searchBox()
{
    // The leading digits fix the sort order, so the indices below are 0 to 3 in the order listed.
    const PresetFolderFixture folder({{"1 Opus 320.ini", "encoder=9\n"},
                                      {"2 LAME V0.ini", "encoder=6\n"},
                                      {"3 lame cbr 320.ini", "encoder=6\n"},
                                      {"4 LAME ABR 320.ini", "encoder=6\n"}});
    const QVector<TPreset> presets = LoadPresets(folder.programDir());
    PresetSearch search;
    // Remembers index 1 as the selection to return to. The last argument of indexFor is the
    // current selection, which is handed back when nothing matches, as with "wavpack".
    search.enter(1);
    // The mask is *lame*320*. Index 0 has no lame and index 1 no 320, so index 2 is the first
    // match.
    QCOMPARE(search.indexFor(presets, QStringLiteral("lame 320"), 1), 2);
    QCOMPARE(search.indexFor(presets, QStringLiteral("LAME abr"), 2), 3);
    QCOMPARE(search.indexFor(presets, QStringLiteral("wavpack"), 3), 3);
    // Text made only of blanks counts as a cleared box. Turned into a mask it would consist of
    // asterisks and match the first preset.
    QCOMPARE(search.indexFor(presets, QStringLiteral("   "), 3), 1);
    QCOMPARE(search.indexFor(presets, QString(), 3), 1);
    QCOMPARE(FindPreset(presets, QStringLiteral("320")), 0);
}

// The presets shipped in the program folder load, name a codec and are found
// by their obvious search.
void TestPresets::shippedPresets()
{
    const QVector<TPreset> presets = LoadPresets(TestMedia::ProgramDir());
    // On failure the message shows the folder that was searched, which helps when the program
    // folder is not where the test expects it.
    QVERIFY2(presets.size() >= 8, qPrintable(PresetFolder(TestMedia::ProgramDir())));
    for (const TPreset &preset : presets) {
        TEncoderType kind;
        // Fails for a preset without an encoder key, whose index is -1, and names that preset.
        QVERIFY2(KindForCodecIndex(preset.codecIndex, &kind), qPrintable(preset.name));
    }
    const int lame320 = FindPreset(presets, QStringLiteral("lame 320"));
    QVERIFY(lame320 >= 0);
    CodecSettings settings;
    // The expected index is derived from the encoder kind, so the test does not assume that preset
    // indices and enum values are the same numbers.
    QCOMPARE(ApplyPreset(presets.at(lame320), settings), CodecIndexForKind(etLAME));
    QCOMPARE(settings.lameMethod, int(CodecLists::LameCbr));
    QCOMPARE(settings.lameBitrate, QStringLiteral("320"));
}

QTEST_GUILESS_MAIN(TestPresets)
#include "tst_presets.moc"
