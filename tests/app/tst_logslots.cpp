#include "app/LogFiles.h"
#include "app/SlotLogs.h"
#include "fixtures/LogTestFiles.h"
#include "fixtures/Recorders.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

using namespace LogTestFiles;

namespace {

const QString End = QStringLiteral("===========================End===========================");

SlotOutputs SampleRun(const QString &tag)
{
    SlotOutputs outputs;
    outputs.slotLines.resize(16);
    outputs.slotLines[0] = {QStringLiteral("size=  12kB time=00:00:01.00 ") + tag,
                            QStringLiteral("Écrit: « ♫ »")};
    outputs.slotLines[2] = {QStringLiteral("slot three ") + tag};
    outputs.slotLines[15] = {QString(), QStringLiteral("slot sixteen ") + tag};
    outputs.mergeLines = {QStringLiteral("merge ") + tag};
    return outputs;
}

QStringList Block(const QStringList &lines)
{
    return lines + QStringList{End, QString()};
}

} // namespace

class TestLogSlots : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void twoRunsLeaveTwoBlocksPerSlot();
    void doNotKeepLogsWritesNothing();
    void missingFolderIsReportedInMainLog();
    void windowIsBusyWhileWriting();
    void deleteLogsRemovesOnlyLogFiles();
};

void TestLogSlots::twoRunsLeaveTwoBlocksPerSlot()
{
    QTemporaryDir dir;
    RecordingLog log;
    const SlotOutputs first = SampleRun(QStringLiteral("run1"));
    const SlotOutputs second = SampleRun(QStringLiteral("run2"));
    WriteSlotLogs(dir.path(), first, false, log);
    WriteSlotLogs(dir.path(), second, false, log);

    for (int slot : {1, 3, 16}) {
        const QString path = dir.filePath(QStringLiteral("log_encoder%1.txt").arg(slot));
        QCOMPARE(ReadBytes(path),
                 Utf8Lines(Block(first.slotLines[slot - 1]) + Block(second.slotLines[slot - 1])));
    }
    QCOMPARE(ReadBytes(dir.filePath(QStringLiteral("log_merge.txt"))),
             Utf8Lines(Block(first.mergeLines) + Block(second.mergeLines)));
    // Slots that captured nothing get no file.
    const QStringList expectedFiles{QStringLiteral("log_encoder1.txt"), QStringLiteral("log_encoder16.txt"),
                                    QStringLiteral("log_encoder3.txt"), QStringLiteral("log_merge.txt")};
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files, QDir::Name), expectedFiles);
    QVERIFY(log.main.isEmpty());
}

void TestLogSlots::doNotKeepLogsWritesNothing()
{
    QTemporaryDir dir;
    RecordingLog log;
    int hookCalls = 0;
    LongTaskHooks hooks{[&](const QString &) { ++hookCalls; }, [&] { ++hookCalls; }, [&] { ++hookCalls; }};
    WriteSlotLogs(dir.filePath(QStringLiteral("missing")), SampleRun(QStringLiteral("x")), true, log, hooks);
    WriteSlotLogs(dir.path(), SampleRun(QStringLiteral("x")), true, log, hooks);

    QVERIFY(QDir(dir.path()).entryList(QDir::Files).isEmpty());
    QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("missing"))));
    QVERIFY(log.main.isEmpty());
    QCOMPARE(hookCalls, 0);
}

void TestLogSlots::missingFolderIsReportedInMainLog()
{
    QTemporaryDir dir;
    QVERIFY(WriteBytes(dir.filePath(QStringLiteral("plain")), "x"));
    RecordingLog log;
    QStringList hookCalls;
    LongTaskHooks hooks{[&](const QString &) { hookCalls << QStringLiteral("begin"); }, {},
                        [&] { hookCalls << QStringLiteral("end"); }};
    WriteSlotLogs(dir.filePath(QStringLiteral("plain/logs")), SampleRun(QStringLiteral("x")), false, log, hooks);

    QCOMPARE(log.main, QStringList{QStringLiteral("Couldn't create log folder.")});
    QVERIFY(hookCalls.isEmpty());
}

void TestLogSlots::windowIsBusyWhileWriting()
{
    QTemporaryDir dir;
    RecordingLog log;
    QStringList calls;
    // Each pending-events call notes which slot files exist at that moment, so
    // the order "busy note, one pass per slot, merge, restore" shows.
    LongTaskHooks hooks{
        [&](const QString &text) { calls << QStringLiteral("begin|") + text; },
        [&] { calls << QStringLiteral("events|%1").arg(QDir(dir.path()).entryList(QDir::Files).size()); },
        [&] { calls << QStringLiteral("end"); }};
    WriteSlotLogs(dir.path(), SampleRun(QStringLiteral("x")), false, log, hooks);

    QCOMPARE(calls.first(), QStringLiteral("begin|Creating logs please wait..."));
    QCOMPARE(calls.last(), QStringLiteral("end"));
    // 16 slots and the merge slot, each after the events ran.
    QCOMPARE(calls.size(), 1 + 17 + 1);
    QCOMPARE(calls.at(1), QStringLiteral("events|0"));
    QCOMPARE(calls.at(17), QStringLiteral("events|3"));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), 4);
}

void TestLogSlots::deleteLogsRemovesOnlyLogFiles()
{
    QTemporaryDir dir;
    QStringList logs{QStringLiteral("log_main.txt"), QStringLiteral("log_deleted.txt"),
                     QStringLiteral("log_cmd.txt"), QStringLiteral("log_comp.txt"),
                     QStringLiteral("log_merge.txt")};
    for (int slot = 1; slot <= 16; ++slot)
        logs << QStringLiteral("log_encoder%1.txt").arg(slot);
    const QStringList kept{QStringLiteral("custom.ini"), QStringLiteral("log_encoder17.txt"),
                           QStringLiteral("pos.ini"), QStringLiteral("settings.ini")};
    for (const QString &name : logs + kept)
        QVERIFY(WriteBytes(dir.filePath(name), "x"));

    DeleteLogs(dir.path());
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files, QDir::Name), kept);
    DeleteLogs(dir.path()); // nothing left to delete: no harm
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files, QDir::Name), kept);
}

QTEST_GUILESS_MAIN(TestLogSlots)
#include "tst_logslots.moc"
