// A short run of the window monkey (tests/fixtures/WindowMonkey.h) on fixed
// seeds: a few hundred random steps of the main window's real commands, the
// window checked after each one. bench/ui/bench_windowmonkey runs it long,
// on any seed.
#include "fixtures/WindowMonkey.h"

#include <QTest>

class TestWindowMonkey : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        WindowMonkey::InstallCrashNote();
        QVERIFY(m_fixtures.make());
    }
    void windowStaysSound_data();
    void windowStaysSound();

private:
    WindowMonkey::Fixtures m_fixtures;
};

void TestWindowMonkey::windowStaysSound_data()
{
    QTest::addColumn<quint32>("seed");
    QTest::addColumn<int>("steps");
    for (quint32 seed : {1u, 2u, 3u})
        QTest::addRow("seed %u", seed) << seed << 120;
}

void TestWindowMonkey::windowStaysSound()
{
    QFETCH(quint32, seed);
    QFETCH(int, steps);
    WindowMonkey::Monkey monkey(m_fixtures, seed);
    const QString fault = monkey.run(steps);
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
    qInfo("%s", qPrintable(monkey.summary()));
}

QTEST_MAIN(TestWindowMonkey)
#include "tst_windowmonkey.moc"
