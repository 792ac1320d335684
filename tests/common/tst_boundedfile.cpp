// Reading files the program did not make: only regular files within a bound,
// never waiting on a FIFO, even one swapped in while the file is read.

#include "common/BoundedFile.h"
#include "fixtures/HostileFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <thread>

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

Q_DECLARE_METATYPE(BoundedFileProblem)

namespace
{

constexpr qint64 Limit = 1000;

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace

class TestBoundedFile : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void kinds_data();
    void kinds();
    void copyTakesOnlyWhatReadingTakes();
    void fileSwappedForAFifoIsNotWaitedOn();
    void problemTexts();
};

// What the path is -> what the check says and what a read gives.
void TestBoundedFile::kinds_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<BoundedFileProblem>("problem");
    QTest::addColumn<QByteArray>("data");

    const QByteArray picture("\x89PNG\r\n\x1a\n picture bytes");
    using P = BoundedFileProblem;
    QTest::newRow("regular file") << "regular" << P::None << picture;
    QTest::newRow("empty file") << "empty" << P::None << QByteArray();
    QTest::newRow("exactly at the bound") << "at bound" << P::None << QByteArray(Limit, 'b');
    QTest::newRow("link to a regular file") << "link" << P::None << picture;
    QTest::newRow("one byte over the bound") << "over" << P::TooLarge << QByteArray();
    QTest::newRow("sparse, far over the bound") << "sparse" << P::TooLarge << QByteArray();
    QTest::newRow("FIFO") << "fifo" << P::NotRegular << QByteArray();
    QTest::newRow("link to /dev/zero") << "device" << P::NotRegular << QByteArray();
    QTest::newRow("folder") << "folder" << P::NotRegular << QByteArray();
    QTest::newRow("missing") << "missing" << P::Missing << QByteArray();
    QTest::newRow("dangling link") << "dangling" << P::Missing << QByteArray();
    QTest::newRow("empty path") << "no path" << P::Missing << QByteArray();
}

void TestBoundedFile::kinds()
{
    QFETCH(QString, kind);
    QFETCH(BoundedFileProblem, problem);
    QFETCH(QByteArray, data);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("cover.jpg"));
    const QString other = dir.filePath(QStringLiteral("other.jpg"));
    if (kind == QLatin1String("regular") || kind == QLatin1String("empty") ||
        kind == QLatin1String("at bound")) {
        QVERIFY(writeFile(path, data));
    } else if (kind == QLatin1String("link")) {
        QVERIFY(writeFile(other, data));
        QVERIFY(QFile::link(other, path));
    } else if (kind == QLatin1String("over")) {
        QVERIFY(writeFile(path, QByteArray(Limit + 1, 'o')));
    } else if (kind == QLatin1String("sparse")) {
        QVERIFY(HostileFiles::Make(path, HostileFiles::Kind::Sparse, 1LL << 40));
    } else if (kind == QLatin1String("fifo")) {
        QVERIFY(HostileFiles::Make(path, HostileFiles::Kind::Fifo));
    } else if (kind == QLatin1String("device")) {
        QVERIFY(HostileFiles::Make(path, HostileFiles::Kind::LinkToDevice));
    } else if (kind == QLatin1String("folder")) {
        QVERIFY(QDir().mkpath(path));
    } else if (kind == QLatin1String("dangling")) {
        QVERIFY(QFile::link(other, path));
    }
    const QString asked = kind == QLatin1String("no path") ? QString() : path;
    const HostileFiles::FifoRescue rescue(path);

    QCOMPARE(CheckBoundedFile(asked, Limit), problem);
    const BoundedFileRead read = ReadBoundedFile(asked, Limit);
    QCOMPARE(read.problem, problem);
    QCOMPARE(read.data, data);
    QVERIFY(!rescue.rescued());
}

void TestBoundedFile::copyTakesOnlyWhatReadingTakes()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString picture = dir.filePath(QStringLiteral("front.png"));
    const QString fifo = dir.filePath(QStringLiteral("back.png"));
    QVERIFY(writeFile(picture, "picture"));
    QVERIFY(HostileFiles::Make(fifo, HostileFiles::Kind::Fifo));
    const HostileFiles::FifoRescue rescue(fifo);

    const QString copy = dir.filePath(QStringLiteral("copy.png"));
    QCOMPARE(CopyBoundedFile(picture, copy, Limit).problem, BoundedFileProblem::None);
    QFile written(copy);
    QVERIFY(written.open(QIODevice::ReadOnly));
    QCOMPARE(written.readAll(), QByteArray("picture"));
    // A copy never replaces a file that is there.
    const BoundedFileRead again = CopyBoundedFile(picture, copy, Limit);
    QCOMPARE(again.problem, BoundedFileProblem::WriteFailed);
    QVERIFY(!again.errorText.isEmpty());

    const QString none = dir.filePath(QStringLiteral("none.png"));
    QCOMPARE(CopyBoundedFile(fifo, none, Limit).problem, BoundedFileProblem::NotRegular);
    QCOMPARE(CopyBoundedFile(picture, none, 3).problem, BoundedFileProblem::TooLarge);
    QVERIFY(!QFile::exists(none));
    QVERIFY(!rescue.rescued());
}

// The path is switched between a regular file and a FIFO (one atomic
// exchange of two names at a time) while it is read many times over: a read
// that finds the FIFO, at the path check or only once it has opened the path,
// refuses it and returns at once.
void TestBoundedFile::fileSwappedForAFifoIsNotWaitedOn()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QByteArray path = QFile::encodeName(dir.filePath(QStringLiteral("cover.jpg")));
    const QByteArray other = QFile::encodeName(dir.filePath(QStringLiteral("other")));
    const QByteArray fifoLink = QFile::encodeName(dir.filePath(QStringLiteral("fifo link")));
    QVERIFY(writeFile(QFile::decodeName(path), "regular bytes"));
    QVERIFY(HostileFiles::Make(QFile::decodeName(other), HostileFiles::Kind::Fifo));
    QCOMPARE(::link(other.constData(), fifoLink.constData()), 0);
    if (::renameat2(AT_FDCWD, path.constData(), AT_FDCWD, other.constData(), RENAME_EXCHANGE) != 0)
        QSKIP("the file system cannot exchange two names");
    // The rescue keeps a name of its own for the FIFO.
    const HostileFiles::FifoRescue rescue(QFile::decodeName(fifoLink));

    std::atomic<bool> stop{false};
    std::thread swapper([&] {
        while (!stop)
            ::renameat2(AT_FDCWD, path.constData(), AT_FDCWD, other.constData(), RENAME_EXCHANGE);
    });
    int taken = 0;
    int refused = 0;
    bool wrong = false;
    for (int i = 0; i < 200000 && !wrong; ++i) {
        const BoundedFileRead read = ReadBoundedFile(QFile::decodeName(path), Limit);
        if (read.problem == BoundedFileProblem::None) {
            ++taken;
            wrong = read.data != "regular bytes";
        } else {
            ++refused;
            wrong = read.problem != BoundedFileProblem::NotRegular;
        }
    }
    stop = true;
    swapper.join();
    QVERIFY(!wrong);
    QVERIFY(!rescue.rescued());
    QVERIFY(taken > 0 && refused > 0);
}

void TestBoundedFile::problemTexts()
{
    const QString p = QStringLiteral("/music/a/cover.jpg");
    const qint64 fifty = MegabytesToBytes(50);
    QCOMPARE(fifty, 50LL * 1024 * 1024);
    QCOMPARE(BoundedFileProblemText(p, BoundedFileProblem::NotRegular, fifty),
             QStringLiteral("/music/a/cover.jpg is not a regular file"));
    QCOMPARE(BoundedFileProblemText(p, BoundedFileProblem::TooLarge, fifty),
             QStringLiteral("/music/a/cover.jpg is larger than 50 MB"));
    QCOMPARE(BoundedFileProblemText(p, BoundedFileProblem::ReadFailed, fifty,
                                    QStringLiteral("Permission denied")),
             QStringLiteral("/music/a/cover.jpg cannot be read: Permission denied"));
    QCOMPARE(BoundedFileProblemText(p, BoundedFileProblem::None, fifty), QString());
}

QTEST_GUILESS_MAIN(TestBoundedFile)
#include "tst_boundedfile.moc"
