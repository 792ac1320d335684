#include "app/SingleInstance.h"
#include "fixtures/AppHome.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QDir>
#include <QFileInfo>
#include <QLocalSocket>
#include <QProcess>
#include <QTest>

#include <unistd.h>

namespace
{
const QStringList Paths = {
    QStringLiteral("/music/first track.flac"),
    QStringLiteral("/music/line\nbreak/Ünïcødé ♪ 曲.mp3"),
    QStringLiteral("/music/\"quoted\" 'name' \\ back.wav"),
};

QString helper()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/singleinstance_helper");
}

QString uniqueName()
{
    static int counter = 0;
    return QStringLiteral("AUniqueName-test-%1-%2")
        .arg(QCoreApplication::applicationPid())
        .arg(++counter);
}

// The events an instance reports, as the helper prints them.
QStringList expectedEvents(const QStringList &paths)
{
    QStringList events;
    for (const QString &path : paths)
        events.append(QStringLiteral("path ") + QString::fromLatin1(path.toUtf8().toHex()));
    events.append(QStringLiteral("activate"));
    return events;
}

void record(SingleInstance &instance, QStringList *events)
{
    QObject::connect(
        &instance, &SingleInstance::pathReceived, &instance, [events](const QString &p) {
            events->append(QStringLiteral("path ") + QString::fromLatin1(p.toUtf8().toHex()));
        });
    QObject::connect(&instance, &SingleInstance::activationRequested, &instance,
                     [events] { events->append(QStringLiteral("activate")); });
}

// Starts the helper as the first instance and waits until it listens.
bool startServer(QProcess &server, const QString &name)
{
    server.start(helper(), {QStringLiteral("serve"), name});
    if (!server.waitForStarted())
        return false;
    for (int i = 0; i < 600; ++i) {
        if (server.peek(4096).contains("listening\n"))
            return true;
        if (server.state() == QProcess::NotRunning)
            return false;
        server.waitForReadyRead(50);
    }
    return false;
}

QStringList outputLines(QProcess &process)
{
    return QString::fromLatin1(process.readAllStandardOutput())
        .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}
} // namespace

class SingleInstanceTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void secondProcessHandsOverToThisOne();
    void thisProcessHandsOverToARunningOne();
    void socketLeftByACrashedInstance();
    void damagedClientIsDropped();
    void twoStartsAtOnce();
};

void SingleInstanceTest::initTestCase()
{
    QVERIFY2(QFileInfo(helper()).isExecutable(), qPrintable(helper()));
    AppHome home;
    QCOMPARE(SingleInstance::defaultServerName(),
             home.runtime() + QStringLiteral("/AUniqueName-") + QString::number(::getuid()));
}

void SingleInstanceTest::secondProcessHandsOverToThisOne()
{
    AppHome home;
    const QString name = uniqueName();
    SingleInstance first(name);
    QCOMPARE(first.start({}), SingleInstance::Outcome::Primary);
    QVERIFY(first.isListening());
    QStringList events;
    record(first, &events);

    QProcess second;
    second.start(helper(), QStringList{QStringLiteral("send"), name} + Paths);
    QVERIFY(second.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(second.state() == QProcess::NotRunning, 30000);
    QCOMPARE(outputLines(second), QStringList{QStringLiteral("handed-over")});
    QCOMPARE(second.exitCode(), 0);
    QCOMPARE(events, expectedEvents(Paths));
}

void SingleInstanceTest::thisProcessHandsOverToARunningOne()
{
    AppHome home;
    const QString name = uniqueName();
    QProcess first;
    QVERIFY(startServer(first, name));
    first.readAllStandardOutput();

    SingleInstance second(name);
    QCOMPARE(second.start(Paths), SingleInstance::Outcome::HandedOver);
    QVERIFY(!second.isListening());
    QVERIFY(first.waitForFinished(30000));
    QCOMPARE(outputLines(first), expectedEvents(Paths));
}

void SingleInstanceTest::socketLeftByACrashedInstance()
{
    AppHome home;
    const QString name = uniqueName();
    const QString socketFile = QDir::tempPath() + QLatin1Char('/') + name;
    {
        QProcess crashed;
        QVERIFY(startServer(crashed, name));
        crashed.kill(); // SIGKILL: no chance to close the server
        QVERIFY(crashed.waitForFinished());
    }
    QVERIFY2(QFileInfo::exists(socketFile), "the crashed instance left no socket behind");

    // A new start finds nobody behind the socket and becomes the first instance.
    SingleInstance next(name);
    QCOMPARE(next.start({QStringLiteral("/music/own.flac")}), SingleInstance::Outcome::Primary);
    QVERIFY(next.isListening());
    QStringList events;
    record(next, &events);

    QProcess later;
    later.start(helper(), QStringList{QStringLiteral("send"), name} + Paths);
    QVERIFY(later.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(later.state() == QProcess::NotRunning, 30000);
    QCOMPARE(later.exitCode(), 0);
    QCOMPARE(events, expectedEvents(Paths));
}

void SingleInstanceTest::damagedClientIsDropped()
{
    AppHome home;
    const QString name = uniqueName();
    SingleInstance first(name);
    QCOMPARE(first.start({}), SingleInstance::Outcome::Primary);
    QStringList events;
    record(first, &events);

    QLocalSocket bad;
    bad.connectToServer(name);
    QVERIFY(bad.waitForConnected(5000));
    QByteArray block;
    QDataStream out(&block, QIODevice::WriteOnly);
    out << quint8(1) << QStringLiteral("/kept/back.flac") << quint8(77) << quint8(2);
    bad.write(block);
    bad.flush();
    QTRY_COMPARE_WITH_TIMEOUT(bad.state(), QLocalSocket::UnconnectedState, 10000);
    QVERIFY(events.isEmpty()); // nothing of a broken hand-over is delivered

    QProcess second;
    second.start(helper(), {QStringLiteral("send"), name, QStringLiteral("/after.flac")});
    QVERIFY(second.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(second.state() == QProcess::NotRunning, 30000);
    QCOMPARE(events, expectedEvents({QStringLiteral("/after.flac")}));
}

// Two programs started at the same moment: exactly one becomes the first
// instance and receives the other's paths.
void SingleInstanceTest::twoStartsAtOnce()
{
    AppHome home;
    const QString name = uniqueName();
    QProcess a, b;
    a.start(helper(), {QStringLiteral("serve"), name, QStringLiteral("/from/a.flac")});
    b.start(helper(), {QStringLiteral("serve"), name, QStringLiteral("/from/b.flac")});
    QVERIFY(a.waitForStarted());
    QVERIFY(b.waitForStarted());
    // The first instance ends after the other's activation request.
    QVERIFY(a.waitForFinished(30000));
    QVERIFY(b.waitForFinished(30000));
    const QStringList outA = outputLines(a);
    const QStringList outB = outputLines(b);
    const bool aFirst = outB == QStringList{QStringLiteral("handed-over")};
    const QStringList firstOut = aFirst ? outA : outB;
    const QString otherPath =
        aFirst ? QStringLiteral("/from/b.flac") : QStringLiteral("/from/a.flac");
    QVERIFY2((aFirst ? outB : outA) == QStringList{QStringLiteral("handed-over")},
             qPrintable(outA.join(',') + QStringLiteral(" / ") + outB.join(',')));
    QCOMPARE(firstOut, QStringList{QStringLiteral("listening")} + expectedEvents({otherPath}));
}

QTEST_GUILESS_MAIN(SingleInstanceTest)
#include "tst_singleinstance.moc"
