// The run's progress on the desktop launcher: a real run through the window
// while a private session bus of this test listens for the launcher-entry
// signals.
#include "fixtures/MainRunFixture.h"

#include <QDBusConnection>
#include <QProcess>
#include <QVariantMap>

using namespace MainRunFixture;

namespace
{
const char LauncherInterface[] = "com.canonical.Unity.LauncherEntry";
}

class TestMainRunLauncher : public QObject
{
    Q_OBJECT
public Q_SLOTS:
    void update(const QString &appUri, const QVariantMap &properties)
    {
        m_uris << appUri;
        m_updates << properties;
    }

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void runShowsAndHidesLauncherProgress();

private:
    QProcess m_bus;
    QString m_address;
    QStringList m_uris;
    QVector<QVariantMap> m_updates;
};

void TestMainRunLauncher::initTestCase()
{
    m_bus.start(QStringLiteral("dbus-daemon"),
                {QStringLiteral("--session"), QStringLiteral("--nofork"),
                 QStringLiteral("--print-address")});
    if (!m_bus.waitForStarted())
        QSKIP("dbus-daemon is not installed");
    QVERIFY(m_bus.waitForReadyRead(10000));
    m_address = QString::fromUtf8(m_bus.readLine()).trimmed();
    QVERIFY(!m_address.isEmpty());
}

void TestMainRunLauncher::cleanupTestCase()
{
    m_bus.terminate();
    m_bus.waitForFinished();
}

void TestMainRunLauncher::runShowsAndHidesLauncherProgress()
{
    RunWorld world;
    // The program's bus is this test's bus from here on.
    qputenv("DBUS_SESSION_BUS_ADDRESS", m_address.toUtf8());
    QDBusConnection watcher = QDBusConnection::connectToBus(m_address, QStringLiteral("watcher"));
    QVERIFY(watcher.isConnected());
    // The bus delivers signals by slot name; there is no member-pointer form.
    QVERIFY(watcher.connect(QString(), QString(), QLatin1String(LauncherInterface),
                            QStringLiteral("Update"), this, SLOT(update(QString, QVariantMap))));

    const QString wav = world.media("tone.wav");
    QVERIFY(TestMedia::MakeWav(wav, 1));
    world.openWindow();
    world.chooseCodec(etWAV);
    world.addFiles({wav});
    QVERIFY2(world.startAndWait(), qPrintable(world.report()));
    // The last signal, sent at the end of the run, has arrived.
    QVERIFY(QTest::qWaitFor([this] {
        return !m_updates.isEmpty() &&
               m_updates.last().value(QStringLiteral("progress-visible")) == false;
    }));

    QCOMPARE(m_updates.first().value(QStringLiteral("progress-visible")), QVariant(true));
    QList<double> progress;
    for (const QVariantMap &update : std::as_const(m_updates)) {
        if (update.contains(QStringLiteral("progress")))
            progress << update.value(QStringLiteral("progress")).toDouble();
    }
    // Rising to the whole while the run goes, back to nothing at its end.
    QVERIFY(progress.contains(1.0));
    QCOMPARE(progress.last(), 0.0);
    for (int i = 1; i < progress.indexOf(1.0); ++i)
        QVERIFY(progress.at(i) >= progress.at(i - 1));
    QCOMPARE(QSet<QString>(m_uris.begin(), m_uris.end()).size(), 1);
    QVERIFY(m_uris.first().startsWith(QLatin1String("application://")));
    QVERIFY(m_uris.first().endsWith(QLatin1String(".desktop")));
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
}

QTEST_MAIN(TestMainRunLauncher)
#include "tst_mainrunlauncher.moc"
