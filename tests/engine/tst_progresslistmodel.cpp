/*
 * Drives a ProgressListModel directly, without a view, and watches its signals with QSignalSpy.
 * One test follows rows from adding through updating to clearing, the other counts dataChanged to
 * show which setter calls count as a change.
 */
#include "engine/ProgressListModel.h"

#include <QSignalSpy>
#include <QTest>

// The progress list as a model: rows, the state images, and no change signal
// for an unchanged text.
class TestProgressListModel : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void rowsAndColumns();
    void unchangedValuesSignalNothing();
};

void TestProgressListModel::rowsAndColumns()
{
    ProgressListModel list;
    QSignalSpy inserted(&list, &QAbstractItemModel::rowsInserted);
    QCOMPARE(list.addRow(QStringLiteral("a.flac"), QStringLiteral("Running"), 0), 0);
    QCOMPARE(list.addRow(QStringLiteral("b.flac"), QStringLiteral("Running"), 0), 1);
    QCOMPARE(inserted.count(), 2);
    QCOMPARE(list.rowCount(), 2);
    QCOMPARE(list.columnCount(), 2);
    QCOMPARE(list.headerData(0, Qt::Horizontal).toString(), QStringLiteral("File"));
    QCOMPARE(list.headerData(1, Qt::Horizontal).toString(), QStringLiteral("Status"));
    list.setStatus(1, QStringLiteral("Done encoding"));
    list.setStateImage(1, ProgressListModel::ImageDone);
    QCOMPARE(list.data(list.index(1, 0)).toString(), QStringLiteral("b.flac"));
    QCOMPARE(list.data(list.index(1, 1)).toString(), QStringLiteral("Done encoding"));
    // Compared as a plain number, so this also pins the value of ImageDone to 2. Row 0 still has
    // the image it was added with.
    QCOMPARE(list.data(list.index(1, 0), ProgressListModel::StateImageRole).toInt(), 2);
    QCOMPARE(list.data(list.index(0, 0), ProgressListModel::StateImageRole).toInt(), 0);
    list.clear();
    QCOMPARE(list.rowCount(), 0);
    // Asking for a row that no longer exists must give an empty text.
    QCOMPARE(list.status(0), QString());
}

void TestProgressListModel::unchangedValuesSignalNothing()
{
    ProgressListModel list;
    list.addRow(QStringLiteral("a.flac"), QStringLiteral("Running"), 0);
    QSignalSpy changed(&list, &QAbstractItemModel::dataChanged);
    list.setStatus(0, QStringLiteral("Encoding 5%"));
    list.setStatus(0, QStringLiteral("Encoding 5%"));
    list.setStateImage(0, 0);
    list.setStatus(7, QStringLiteral("no such row"));
    // Only the first "Encoding 5%" counts: the repeat, the image already set by addRow and the
    // missing row 7 add nothing.
    QCOMPARE(changed.count(), 1);
    list.setStatus(0, QStringLiteral("Encoding 6%"));
    list.setStateImage(0, ProgressListModel::ImageError);
    // A new text and a new image signal once each, taking the count from 1 to 3.
    QCOMPARE(changed.count(), 3);
}

QTEST_GUILESS_MAIN(TestProgressListModel)
#include "tst_progresslistmodel.moc"
