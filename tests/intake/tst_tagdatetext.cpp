#include "intake/TagDateText.h"

#include <QTest>

// The dates the tag boxes take, while typed and when done.
class TestTagDateText : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void dateTexts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("fit");
        QTest::addColumn<QString>("complete");
        const int C = int(DateTextFit::Complete);
        const int P = int(DateTextFit::Partial);
        const int R = int(DateTextFit::Refused);
        QTest::newRow("empty: no date") << "" << C << "";
        QTest::newRow("year") << "2001" << C << "2001";
        QTest::newRow("year and month") << "2001-02" << C << "2001-02";
        QTest::newRow("whole date") << "2001-02-03" << C << "2001-02-03";
        QTest::newRow("leap day") << "2000-02-29" << C << "2000-02-29";
        QTest::newRow("half a year") << "20" << P << "";
        QTest::newRow("year and dash") << "2001-" << P << "2001";
        QTest::newRow("half a month") << "2001-1" << P << "2001";
        QTest::newRow("half a day") << "2001-12-3" << P << "2001-12";
        QTest::newRow("month 13") << "2001-13" << R << "2001";
        QTest::newRow("day 32") << "2001-01-32" << R << "2001-01";
        QTest::newRow("no 30 February") << "2001-02-30" << R << "2001-02";
        QTest::newRow("not a leap year") << "2001-02-29" << R << "2001-02";
        QTest::newRow("five digits") << "20011" << R << "";
        QTest::newRow("letters") << "x" << R << "";
        QTest::newRow("a year and words") << "2001 live" << R << "2001";
        QTest::newRow("slashes") << "2001/02/03" << R << "2001";
        QTest::newRow("a time after the date") << "2001-02-03T10:00" << R << "2001-02-03";
        QTest::newRow("blanks around") << " 2001-02 " << R << "2001-02";
    }
    void dateTexts()
    {
        QFETCH(QString, text);
        QFETCH(int, fit);
        QFETCH(QString, complete);
        QCOMPARE(int(FitOfDateText(text)), fit);
        QCOMPARE(CompleteDatePart(text), complete);
    }
};

QTEST_APPLESS_MAIN(TestTagDateText)
#include "tst_tagdatetext.moc"
