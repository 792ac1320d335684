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
    outputs.slotLines[0] = QStringList{QStringLiteral("size=  12kB time=00:00:01.00 ") + tag,
                                       QStringLiteral("Écrit: « ♫ »")};
    outputs.slotLines[2] = QStringList{QStringLiteral("slot three ") + tag};
    outputs.slotLines[15] = QStringList{QString(), QStringLiteral("slot sixteen ") + tag};
    outputs.mergeLines = QStringList{QStringLiteral("merge ") + tag};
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
    void spooledCaptureIsCopiedFromItsFile();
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
                 LogLines(Block(first.slotLines[slot - 1].lines) +
                           Block(second.slotLines[slot - 1].lines)));
    }
    QCOMPARE(ReadBytes(dir.filePath(QStringLiteral("log_merge.txt"))),
             LogLines(Block(first.mergeLines.lines) + Block(second.mergeLines.lines)));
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

// A slot whose older lines were spooled: the log gets the file's lines (only
// the length the capture names) with the log's line ends, then the lines in
// memory. A spool removed or cut short meanwhile leaves a line saying how
// many lines are missing, never a broken log.
void TestLogSlots::spooledCaptureIsCopiedFromItsFile()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString logs = dir.filePath(QStringLiteral("logs"));
    const QByteArray spooledBytes = QString::fromUtf8("first\nÉcrit: « ♫ »\n\nfourth\n").toUtf8();

    const QString whole = dir.filePath(QStringLiteral("slot1.spool"));
    QVERIFY(WriteBytes(whole, spooledBytes + "written later\n"));
    const QString cut = dir.filePath(QStringLiteral("slot2.spool"));
    QVERIFY(WriteBytes(cut, spooledBytes.left(8)));

    SlotOutputs outputs;
    outputs.slotLines.resize(16);
    outputs.slotLines[0].spoolPath = whole;
    outputs.slotLines[0].spoolBytes = spooledBytes.size();
    outputs.slotLines[0].spoolLines = 4;
    outputs.slotLines[0].lines = QStringList{QStringLiteral("in memory"), QString()};
    outputs.slotLines[1].spoolPath = cut;
    outputs.slotLines[1].spoolBytes = spooledBytes.size();
    outputs.slotLines[1].spoolLines = 4;
    outputs.slotLines[1].lines = QStringList{QStringLiteral("last")};
    outputs.mergeLines.spoolPath = dir.filePath(QStringLiteral("removed.spool"));
    outputs.mergeLines.spoolBytes = 10;
    outputs.mergeLines.spoolLines = 2;
    RecordingLog log;
    int events = 0;
    WriteSlotLogs(logs, outputs, false, log, LongTaskHooks{{}, [&] { ++events; }, {}});

    const QStringList firstSlot{QStringLiteral("first"), QStringLiteral("Écrit: « ♫ »"),
                                QString(), QStringLiteral("fourth"), QStringLiteral("in memory"),
                                QString()};
    QCOMPARE(ReadBytes(logs + QStringLiteral("/log_encoder1.txt")), LogLines(Block(firstSlot)));
    QCOMPARE(ReadBytes(logs + QStringLiteral("/log_encoder2.txt")),
             LogLines(Block({QStringLiteral("first"),
                              QStringLiteral("[... 3 earlier lines not kept ...]"),
                              QStringLiteral("last")})));
    QCOMPARE(ReadBytes(logs + QStringLiteral("/log_merge.txt")),
             LogLines(Block({QStringLiteral("[... 2 earlier lines not kept ...]")})));
    QCOMPARE(outputs.slotLines[0].readAll(), firstSlot);
    QVERIFY(events > 17); // also between the blocks copied from a spool
    QVERIFY(log.main.isEmpty());
}

QTEST_GUILESS_MAIN(TestLogSlots)
#include "tst_logslots.moc"
