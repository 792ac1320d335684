// The effects settings (keys, defaults, enabling rules, the Filters button)
// and the effects stage's arguments.

#include "builders/EffectsSettings.h"
#include "builders/EffectsStage.h"
#include "common/CommandLine.h"
#include "common/IniFile.h"

#include <QTemporaryDir>
#include <QTest>

// Checks how the effects settings are read, saved and turned into sox arguments, without running
// sox. The slots are independent: each builds its own settings, and the one that needs a file uses
// a temporary folder. Percentages stay as the typed text in the settings and become factors only
// when the arguments are built, so storage and conversion are tested apart. The metatype
// declaration lets whole settings be a column of the argument rows.
Q_DECLARE_METATYPE(EffectsSettings)

class TestEffects : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The guard is the only switch that is on by default, so a test that wants no option at all
    // has to turn it off.
    void defaultsWhenNothingIsStored()
    {
        const EffectsSettings s = EffectsSettings::readFrom(IniFile::fromText(QString()));
        QVERIFY(!s.enabled);
        QVERIFY(!s.volume);
        QCOMPARE(s.volumeText, QStringLiteral("100"));
        QVERIFY(!s.normalize);
        QVERIFY(!s.multiThreaded);
        QVERIFY(s.guard);
        QCOMPARE(s.speedText, QStringLiteral("100"));
    }

    void storedKeys()
    {
        // Each value differs from its default, so a key that was not read would show. The spelling
        // "enable" and "vol" also differs from the "Enable" and "Vol" that saving writes, so
        // reading has to ignore case.
        const EffectsSettings s = EffectsSettings::readFrom(IniFile::fromText(QStringLiteral(
            "[SOX]\nenable=1\nvol=1\nVolEdit2=150\nNorm=1\nThread=1\nguard=0\nspeed=87,5\n")));
        QVERIFY(s.enabled);
        QVERIFY(s.volume);
        QCOMPARE(s.volumeText, QStringLiteral("150"));
        QVERIFY(s.normalize);
        QVERIFY(s.multiThreaded);
        QVERIFY(!s.guard);
        // The comma is kept as typed; it is read as a decimal separator only when the factor is
        // made.
        QCOMPARE(s.speedText, QStringLiteral("87,5"));
    }

    void saveAndLoad()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("settings.ini"));
        {
            // Puts a foreign section in the file first. The inner scope ends this object before
            // the effects are saved to the same path.
            IniFile other(file);
            other.writeString(QStringLiteral("Settings"), QStringLiteral("OutDir"), QStringLiteral("/o"));
            QVERIFY(other.save());
        }
        EffectsSettings s;
        s.enabled = true;
        s.volumeText = QStringLiteral("33");
        s.guard = false;
        s.speedText = QStringLiteral("200.5");
        QVERIFY(SaveEffectsSettings(file, s));
        const EffectsSettings back = LoadEffectsSettings(file);
        QVERIFY(back.enabled);
        QCOMPARE(back.volumeText, QStringLiteral("33"));
        QVERIFY(!back.guard);
        QCOMPARE(back.speedText, QStringLiteral("200.5"));
        const IniFile ini(file);
        // Saving has to add to the file, not replace it: the section written earlier must still be
        // there.
        QCOMPARE(ini.readString(QStringLiteral("Settings"), QStringLiteral("OutDir")), QStringLiteral("/o"));
        // All seven keys are written in this order, including those whose value was left at its
        // default.
        QCOMPARE(ini.keys(QStringLiteral("sox")),
                 (QStringList{"Enable", "Vol", "VolEdit2", "Norm", "Thread", "guard", "speed"}));
    }

    void enablingRules_data()
    {
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<bool>("volume");
        QTest::addColumn<QString>("control");
        QTest::addColumn<bool>("expected");
        // The switch itself stays usable while effects are off; otherwise they could not be turned
        // on again.
        QTest::newRow("Enable itself") << false << false << "EnableBtn" << true;
        // The "off" rows set volume to true and the "on" rows to false, so the result follows the
        // enabled flag alone.
        for (const char *name : {"VolumeBtn", "NormBtn", "ThreadBtn", "GuardBtn", "SpeedEdit"}) {
            QTest::addRow("%s off", name) << false << true << name << false;
            QTest::addRow("%s on", name) << true << false << name << true;
        }
        // The volume text needs both flags; these three rows show that neither one is enough by
        // itself.
        QTest::newRow("volume edit without volume") << true << false << "VolumeEdit" << false;
        QTest::newRow("volume edit with volume") << true << true << "VolumeEdit" << true;
        QTest::newRow("volume edit while disabled") << false << true << "VolumeEdit" << false;
    }
    void enablingRules()
    {
        QFETCH(bool, enabled);
        QFETCH(bool, volume);
        QFETCH(QString, control);
        QFETCH(bool, expected);
        EffectsSettings s;
        s.enabled = enabled;
        s.volume = volume;
        QCOMPARE(s.controlEnabled(control), expected);
    }

    void filtersButton()
    {
        QCOMPARE(FiltersButtonImage(true), 0);
        QCOMPARE(FiltersButtonImage(false), 1);
        QCOMPARE(FiltersButtonHint(true), QStringLiteral("Audio Effects/Filters are enabled"));
        QCOMPARE(FiltersButtonHint(false), QStringLiteral("Audio Effects/Filters are disabled"));
        QCOMPARE(EffectsTexts::SpeedHint,
                 QStringLiteral("200% will double the playback speed but halve the duration"));
    }

    // Both factors are the percentage divided by 100, but they are written differently: a whole
    // volume keeps one decimal, "1.0", while a whole speed has none, "1".
    void factors_data()
    {
        QTest::addColumn<QString>("volume");
        QTest::addColumn<QString>("volumeFactor");
        QTest::addColumn<QString>("speed");
        QTest::addColumn<QString>("speedFactor");
        QTest::newRow("100 %") << "100" << "1.0" << "100" << "1";
        QTest::newRow("150 %") << "150" << "1.5" << "150" << "1.5";
        QTest::newRow("small") << "1" << "0.01" << "0.5" << "0.005";
        QTest::newRow("zero") << "0" << "0.0" << "0" << "0";
        // A comma counts as the decimal point and no digits are lost: 87,125 / 100 = 0.87125.
        QTest::newRow("comma and three decimals") << "200" << "2.0" << "87,125" << "0.87125";
        // The largest signed 32-bit number must come out with both decimals intact, which single
        // precision could not hold.
        QTest::newRow("largest volume") << "2147483647" << "21474836.47" << "1000" << "10";
        // Text that is no number counts as 100 percent, so the sound stays unchanged instead of
        // being silenced by a zero.
        QTest::newRow("unreadable reads 100") << "abc" << "1.0" << "fast" << "1";
    }
    void factors()
    {
        QFETCH(QString, volume);
        QFETCH(QString, volumeFactor);
        QFETCH(QString, speed);
        QFETCH(QString, speedFactor);
        QCOMPARE(EffectsVolumeFactor(volume), volumeFactor);
        QCOMPARE(EffectsSpeedFactor(speed), speedFactor);
    }

    void arguments_data()
    {
        QTest::addColumn<EffectsSettings>("settings");
        QTest::addColumn<bool>("applies");
        QTest::addColumn<QString>("arguments");
        // The part each row shares, with its leading space. The rows compare exact text, so the
        // double spaces in some expectations count too.
        const QString tail = QStringLiteral(" \"/t/in.wav\" -V6 --show-progress \"/t/sox_3.wav\" speed ");
        EffectsSettings none;
        none.enabled = true;
        // Needed for an empty case: with the default guard left on, the stage would apply, as the
        // last row shows.
        none.guard = false;
        QTest::newRow("nothing to do") << none << false << tail + "1";
        EffectsSettings off;
        off.volume = true;
        // The arguments still contain the volume and the guard. Whether the stage runs is decided
        // separately, by EffectsStageApplies.
        QTest::newRow("window disabled") << off << false << " -v 1.0 -G " + tail + "1";
        EffectsSettings volume = none;
        volume.volume = true;
        // The volume switch alone makes the stage apply, even though a factor of 1.0 changes
        // nothing.
        QTest::newRow("volume 100 % alone") << volume << true << " -v 1.0" + tail + "1";
        EffectsSettings speed = none;
        speed.speedText = QStringLiteral("150");
        // No option comes before the input here, so the text begins with the quoted path;
        // arguments() checks that splitting still yields that path.
        QTest::newRow("speed alone keeps its input") << speed << true << tail + "1.5";
        EffectsSettings all;
        all.enabled = true;
        all.normalize = true;
        all.volume = true;
        all.volumeText = QStringLiteral("150");
        all.multiThreaded = true;
        all.speedText = QStringLiteral("99,9");
        QTest::newRow("every option in its order")
            << all << true << " --norm  -v 1.5 --multi-threaded  -G " + tail + "0.999";
        EffectsSettings guard;
        guard.enabled = true;
        QTest::newRow("default guard") << guard << true << " -G " + tail + "1";
    }
    void arguments()
    {
        QFETCH(EffectsSettings, settings);
        QFETCH(bool, applies);
        QFETCH(QString, arguments);
        QCOMPARE(EffectsStageApplies(settings), applies);
        const QString built = EffectsArguments(settings, QStringLiteral("/t/in.wav"),
                                               QStringLiteral("/t/sox_3.wav"));
        // The text is compared in each row, also where the stage does not apply.
        QCOMPARE(built, arguments);
        // The input is never taken for the program name.
        QVERIFY(SplitArguments(built).contains(QStringLiteral("/t/in.wav")));
    }

    // Follows the values into a finished stage: folder "/t" and number "3" give the output
    // "/t/sox_3.wav", and the default speed gives the closing factor 1.
    void stageValues()
    {
        EffectsSettings s;
        s.enabled = true;
        const JobValues job{QStringLiteral("/s/a.flac"), QStringLiteral("3"), QStringLiteral("a.flac"),
                            QStringLiteral("200")};
        const EncoderStage stage = EffectsStage(s, QStringLiteral("/t/in.wav"),
                                                EffectsOutputPath(QStringLiteral("/t"), "3"), job,
                                                QStringLiteral("/usr/bin/sox"));
        QCOMPARE(stage.label, QStringLiteral("Applying effects"));
        QCOMPARE(stage.kind, etSox);
        QCOMPARE(stage.duration, QStringLiteral("1"));
        QCOMPARE(stage.executable, QStringLiteral("/usr/bin/sox"));
        // The stage lists no files to delete, not even its own input.
        QCOMPARE(stage.tempFiles, QString());
        QVERIFY(stage.arguments.endsWith(QStringLiteral("\"/t/sox_3.wav\" speed 1")));
    }
};

QTEST_GUILESS_MAIN(TestEffects)
#include "tst_effects.moc"
