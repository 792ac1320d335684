#include "common/CommandLine.h"

#include <QRandomGenerator>
#include <QTest>

class TestCommandLine : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void splitsLikeWindows_data();
    void splitsLikeWindows();
    void quotingRoundTripsAnyValues();
    void plainPathQuotesAsTemplatesShowIt();
};

void TestCommandLine::splitsLikeWindows_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QStringList>("argv");
    QTest::newRow("quoted blank program") << R"(" " "a b" c)" << QStringList{" ", "a b", "c"};
    QTest::newRow("leading blank") << R"( -i "x.wav" -y)" << QStringList{"", "-i", "x.wav", "-y"};
    QTest::newRow("escaped quote") << R"(p a\"b)" << QStringList{"p", "a\"b"};
    QTest::newRow("backslashes literal") << R"(p C:\dir\x)" << QStringList{"p", R"(C:\dir\x)"};
    QTest::newRow("even backslashes before quote") << R"(p "a\\" b)" << QStringList{"p", "a\\", "b"};
    QTest::newRow("odd backslashes before quote") << R"(p "a\\\" b")" << QStringList{"p", "a\\\" b"};
    QTest::newRow("empty argument") << R"(p "" x)" << QStringList{"p", "", "x"};
    QTest::newRow("trailing empty argument") << R"(p x "")" << QStringList{"p", "x", ""};
    QTest::newRow("tabs separate") << "p\ta\t\tb" << QStringList{"p", "a", "b"};
    QTest::newRow("triple quote literal") << R"(p """a""")" << QStringList{"p", "\"a\""};
    QTest::newRow("quote inside word") << R"(p --ta="x y")" << QStringList{"p", "--ta=x y"};
    QTest::newRow("program path with blank") << R"("C:\Program Files\x.exe" a)"
                                             << QStringList{R"(C:\Program Files\x.exe)", "a"};
}

void TestCommandLine::splitsLikeWindows()
{
    QFETCH(QString, line);
    QFETCH(QStringList, argv);
    QCOMPARE(SplitCommandLine(line), argv);
}

// Property: any list of values, each quoted, joined with blanks behind a
// leading quoted blank, splits back into exactly those values.
void TestCommandLine::quotingRoundTripsAnyValues()
{
    const QStringList alphabet = {"\"", "\\", " ", "\t", "\n", "\r", "a", "-", "--",
                                  "'", "=", "é", "東", "\\\"", "\\\\", "*", "$", "%1"};
    QRandomGenerator rng(20261215);
    for (int round = 0; round < 3000; ++round) {
        QStringList values;
        const int count = rng.bounded(1, 6);
        for (int v = 0; v < count; ++v) {
            QString value;
            const int length = rng.bounded(0, 9);
            for (int c = 0; c < length; ++c)
                value += alphabet.at(rng.bounded(alphabet.size()));
            values.append(value);
        }
        QString line = QStringLiteral("\" \"");
        for (const QString &value : values)
            line += QLatin1Char(' ') + QuoteArg(value);
        const QStringList split = SplitArguments(line);
        if (split != values)
            QFAIL(qPrintable(QStringLiteral("round trip failed for line: ") + line));
    }
}

void TestCommandLine::plainPathQuotesAsTemplatesShowIt()
{
    QCOMPARE(QuoteArg(QStringLiteral("/music/a b.flac")), QStringLiteral("\"/music/a b.flac\""));
    QCOMPARE(QuoteArg(QString()), QStringLiteral("\"\""));
    QCOMPARE(QuoteArg(QStringLiteral("dir\\")), QStringLiteral("\"dir\\\\\""));
}

QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_commandline.moc"
