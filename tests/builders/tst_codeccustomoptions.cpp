/*
 * Checks that CustomOptions keeps one text per codec index and brings it back through an INI file.
 * One test saves and reloads its own texts, another loads a file written by hand, and the rest try
 * a missing file and indexes past both ends. The tests share only Keys, whose order ties an index
 * to its key, so a codec moved in the list has to move here too.
 */
#include "builders/CustomOptions.h"
#include "common/IniFile.h"

#include <QTemporaryDir>
#include <QtTest>

namespace {
// custom.ini's keys, codec list indexes 0 to 20 in this order.
const QStringList Keys = {"fdk",  "ffmpegaac", "fhg",  "nero",   "qaac", "ac3", "lame",
                          "mpc",  "ogg",       "opus", "wma",    "dcaenc", "alac2", "flac",
                          "flaccl", "ape",     "tak",  "tta",    "wv",   "aiff", "wav"};
} // namespace

class TestCodecCustomOptions : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void everyCodecSurvivesARestart();
    void readsTheStoredKeys();
    void missingFileReadsEmpty();
    void indexesOutsideTheList();
};

// Every codec keeps its own text through save and load, blanks at either end,
// quotes and backslashes included.
void TestCodecCustomOptions::everyCodecSurvivesARestart()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("custom.ini"));
    CustomOptions options;
    QStringList texts;
    for (int i = 0; i < Keys.size(); ++i) {
        QString text = QStringLiteral("--opt%1").arg(i);
        if (i % 3 == 0)
            text.prepend(QLatin1Char(' '));
        // Index 0 meets both conditions and gives a text with a blank in front, quotes inside and
        // a backslash as its last character.
        if (i % 4 == 0)
            text.append(QStringLiteral(" \"x y\" \\"));
        if (i == 14)
            text = QStringLiteral(" --gpu 1 "); // FLACCL, with blanks at both ends
        if (i == 7)
            text = QStringLiteral("\"quoted\"");
        texts.append(text);
        options.setText(i, text);
    }
    QVERIFY(options.save(file));

    const CustomOptions loaded = CustomOptions::load(file);
    for (int i = 0; i < Keys.size(); ++i)
        QCOMPARE(loaded.text(i), texts.at(i));

    // The keys are read without CustomOptions, because a key misspelt alike in save and load would
    // still survive the round trip above.
    const IniFile ini(file);
    QCOMPARE(ini.keys(QStringLiteral("cmd")), Keys);
}

void TestCodecCustomOptions::readsTheStoredKeys()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("custom.ini"));
    QFile out(file);
    QVERIFY(out.open(QIODevice::WriteOnly));
    // The section and LAME are in capitals and the keys are out of list order, so the lookup must
    // ignore case and go by name.
    out.write("[CMD]\nflaccl=-9\nLAME=--preset extreme\nwv=-m\nunknown=1\n");
    out.close();

    const CustomOptions loaded = CustomOptions::load(file);
    QCOMPARE(loaded.text(14), QStringLiteral("-9"));
    QCOMPARE(loaded.text(6), QStringLiteral("--preset extreme"));
    QCOMPARE(loaded.text(18), QStringLiteral("-m"));
    QCOMPARE(loaded.text(13), QString()); // flac has no key here
}

void TestCodecCustomOptions::missingFileReadsEmpty()
{
    QTemporaryDir dir;
    const CustomOptions loaded = CustomOptions::load(dir.filePath(QStringLiteral("none.ini")));
    for (int i = 0; i < Keys.size(); ++i)
        QVERIFY(loaded.text(i).isEmpty());
}

void TestCodecCustomOptions::indexesOutsideTheList()
{
    CustomOptions options;
    options.setText(-1, QStringLiteral("x"));
    // The list ends at 20, so 21 is the first index past it; the text must be dropped, and reading
    // it back gives an empty one.
    options.setText(21, QStringLiteral("x"));
    QVERIFY(options.text(-1).isEmpty());
    QVERIFY(options.text(21).isEmpty());
    options.setText(20, QStringLiteral("-acodec pcm_s24le"));
    QCOMPARE(options.text(20), QStringLiteral("-acodec pcm_s24le"));
}

QTEST_GUILESS_MAIN(TestCodecCustomOptions)
#include "tst_codeccustomoptions.moc"
